// Nodes and node lists of the KX2 page tree; each node makes its page through the
// factory of its page unit.
#include "kx2/main/Kx2treelist.h"

#include "kx2/files/KX2send_drive.h"
#include "kx2/pages/KX2Frm_FPB_iq.h"
#include "kx2/pages/KX2Frm_ObserverPos.h"
#include "kx2/pages/KX2Frm_fan_ctrl.h"
#include "kx2/pages/KX2Frm_inout_control.h"
#include "kx2/pages/KX2Frm_filtro_notch.h"
#include "kx2/pages/KX2Frm_inout_input.h"
#include "kx2/pages/KX2Frm_input_flt.h"
#include "kx2/pages/KX2Frm_limiti.h"
#include "kx2/pages/KX2Frm_out_analog.h"
#include "kx2/pages/KX2Frm_output.h"
#include "kx2/pages/KX2Frm_motore.h"
#include "kx2/pages/KX2Frm_pid_cor.h"
#include "kx2/pages/KX2Frm_pid_flux.h"
#include "kx2/pages/KX2Frm_mot_feedback.h"
#include "kx2/pages/KX2Frm_pid_vel.h"
#include "kx2/pages/KX2Frm_pid_pos.h"
#include "kx2/pages/KX2Frm_resistenza_fren.h"
#include "kx2/pages/KX2Frm_test_I2t.h"
#include "kx2/pages/KX2Frm_field_bus.h"
#include "kx2/pages/KX2Frm_mem_alarm.h"
#include "kx2/pages/KX2Frm_modo_allarmi.h"
#include "kx2/pages/KX2Frm_setup_avanzato.h"
#include "kx2/pages/KX2Frm_soglie_tensione.h"
#include "kx2/pages/KX2Frm_taglia_drive.h"
#include "kx2/main/KX2main_panels.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/service/KX2datavar.h"
#include "kx2/blocks/Kx2blocks_diag.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_ECat_SMSyncro.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_ECat_SyncMan_PDO.h"
#include "kx2/fieldbus/Kx2pdomap.h"
#include "kx2/fieldbus/KX2Frm_CanDS301.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_Pos.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_Dat_Com.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_Emerg_Store.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Alarm.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_factor.h"
#include "kx2/fieldbus/KX2Frm_PrfIdent.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_ComDat.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Ctrl.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Ctrl_Var.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_stm.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_Ctrl.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_Ctrl_Var.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Factor.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_stm.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_GearBox.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Profile_Vel.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Torque.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Velocity_Mode.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Homing.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Interp.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Pos_Crtl.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Pos_Inx_Tac.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Position.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_TouchProbe.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_input.h"
#include "kx2/fieldbus/KX2Frm_Ecat_DC_Sync.h"
#include "kx2/fieldbus/KX2Frm_Ecat_SyncManager.h"
#include "kx2/fieldbus/KX2Frm_Ecat_WatchDog.h"
#include "kx2/fieldbus/KX2Frm_Ecat_bus.h"
#include "kx2/fieldbus/KX2Frm_mdb_control.h"
#include "kx2/fieldbus/KX2Frm_mdb_ctrl.h"
#include "kx2/fieldbus/KX2Frm_mdb_ctrl_var.h"
#include "kx2/fieldbus/KX2Frm_mdb_cam.h"
#include "kx2/fieldbus/KX2Frm_mdb_cam_agg.h"
#include "kx2/fieldbus/KX2Frm_mdb_cam_sga.h"
#include "kx2/fieldbus/KX2Frm_mdb_cam_set.h"
#include "kx2/fieldbus/KX2Frm_mdb_gearbox.h"
#include "kx2/fieldbus/KX2Frm_mdb_factor.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos_ctrl.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos_par.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos_tac.h"
#include "kx2/fieldbus/KX2Frm_mdb_gearbox_aggc.h"
#include "kx2/fieldbus/KX2Frm_mdb_gearbox_sgnc.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos.h"
#include "kx2/fieldbus/KX2Frm_mdb_speed_aux.h"
#include "kx2/fieldbus/KX2Frm_mdb_speed_main.h"
#include "kx2/fieldbus/KX2Frm_mdb_input.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos_hp.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos_jog.h"
#include "kx2/fieldbus/KX2Frm_mdb_speed_rampe.h"
#include "kx2/fieldbus/KX2Frm_mdb_stm.h"
#include "kx2/fieldbus/KX2Frm_mdb_torque.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_MapActive.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_MapCustom.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Motion.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Jog.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Pos.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_TouchProbe.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_input.h"
#include "kx2/main/KX2main_remote.h"

namespace {
// Node titles: Italian, English, French.
#define KX2_TREE_TITLES(X)                                                                                             \
    X(FIELD_BUS, "Bus di Campo", "Field Bus", "Bus de Terrain")                                                        \
    X(MOTOR_DATA, "Dati Motore", "Motor Data",                                                                         \
      "Donn\u00e9"                                                                                                     \
      "es Moteur")                                                                                                     \
    X(FEEDBACK, "Feedback", "Feedback", "R\u00e9troaction")                                                            \
    X(OBSERVER, "Observer", "Observer", "Observateur")                                                                 \
    X(ADVANCED_SETUP, "Setup Avanzato", "Advanced Setup",                                                              \
      "Configuration Avanc\u00e9"                                                                                      \
      "e")                                                                                                             \
    X(SPEED_REG, "Reg. Velocit\xC3\xA0", "Speed Regulator", "R\xC3\xA9gulateur de Vitesse")                            \
    X(CURRENT_REG, "Reg. Corrente", "Current Regulator", "R\xC3\xA9gulateur Courant")                                  \
    X(FLUX_REG, "Reg. flusso", "Flux Regulator", "R\xC3\xA9gulateur Flux")                                             \
    X(POSITION_LOOP, "Anello posizione", "Position loop", "Boucle de Poisiton")                                        \
    X(ALARM_MEMORY, "Memoria Allarmi", "Alarm Memory", "M\u00e9moire Alarmes")                                         \
    X(ALARM_MODE, "Modo Allarmi", "Alarm Mode", "Mode Alarmes")                                                        \
    X(LIMIT, "Limiti", "Limit", "Limites")                                                                             \
    X(NOTCH_FILTER, "Filtro Notch", "Notch Filter", "Filtre Notch")                                                    \
    X(IQ_FILTER, "Filtro Iq", "Iq Filter", "Filtre Iq")                                                                \
    X(OUTPUT, "Output", "Output", "Sortie")                                                                            \
    X(GENERIC_DATA, "Dati generici", "Generic data",                                                                   \
      "Donn\u00e9"                                                                                                     \
      "es g\u00e9n\u00e9riques")                                                                                       \
    X(RESERVED_SETUP, "Setup Riservato", "Reserved Setup",                                                             \
      "Configuration R\u00e9serv\u00e9"                                                                                \
      "e")                                                                                                             \
    X(I2T_TEST, "Test I2t", "I2t Test", "I2t Test")                                                                    \
    X(VOLTAGE_THRESHOLD, "Soglie Tensioni", "Voltage Threshold", "Seuils Tensions")                                    \
    X(FAN, "Ventola", "Fan", "Ventilateur")                                                                            \
    X(BRAKING_RESISTOR, "Resist. frenatura", "Braking resistor", "R\u00e9sisatnce freinage")                           \
    X(ANALOG_OUTS, "Uscite Analogiche", "Analog Outs", "Sorties Analogiques")                                          \
    X(CONTROL_SET, "Tipo Controllo", "Control Set", "Type Commande")                                                   \
    X(CONTROL_SETTING, "Impost. Controllo", "Control Setting", "R\u00e9glage commande")                                \
    X(DIGITAL_INPUT, "Ingressi Digitali", "Digital Input",                                                             \
      "Entr\u00e9"                                                                                                     \
      "es Num\u00e9riques")                                                                                            \
    X(FILTER_INPUTS, "Filtro Ingressi", "Filter Inputs",                                                               \
      "Filtre Entr\u00e9"                                                                                              \
      "es")                                                                                                            \
    X(FACTORS, "Fattori", "Factors", "Facteurs")                                                                       \
    X(POSITION_SETTING, "Pos. Impostazioni", "Position Setting", "R\u00e9glage position")                              \
    X(POSITION, "Posizionatore", "Position", "Positionneur")                                                           \
    X(POSITIONER, "Posizionatore", "Positioner", "Positionneur")                                                       \
    X(POS_PARAMETERS, "Parametri Pos", "Pos Parameters", "Param\u00e8tres Pos.")                                       \
    X(HOME_POSITION, "Ricerca Origine", "Home Position", "Position Initiale")                                          \
    X(POSITION_JOG, "Posizione Jog", "Position Jog", "Position Jog")                                                   \
    X(POS_INPUT_X, "Pos. - Input x", "Pos. - Input x",                                                                 \
      "Pos. - Entr\u00e9"                                                                                              \
      "e x")                                                                                                           \
    X(MAIN_SPEED, "Velocit\u00e0 Principale", "Main Speed", "Vitesse Principal")                                       \
    X(AUX_SPEED, "Velocit\u00e0 Aux", "Aux Speed", "Vitesse Aux")                                                      \
    X(RAMPS, "Rampe", "Ramps", "Rampes")                                                                               \
    X(GEARBOX_MODE, "Asse Elettrico", "GearBox Mode", "Axe \u00c9lectrique")                                           \
    X(ENGAGING, "Aggancio", "Engaging", "Engageant")                                                                   \
    X(DISENGAGING, "Sgancio", "Disengaging", "D\u00e9sengager")                                                        \
    X(GEARBOX_JOG, "Asse Elett. Jog", "GearBox Jog", "Axe \u00c9lectr. Jog")                                           \
    X(TORQUE, "Coppia", "Torque", "Couple")                                                                            \
    X(ELECTRONIC_CAM, "Camma Elettronica", "Eletronic Cam", "Eletronic Cam")                                           \
    X(SYNC_SHIFT, "Sync/Sfasa", "Sync/Shift",                                                                          \
      "Sync/D\u00e9"                                                                                                   \
      "calage")                                                                                                        \
    X(DATA_ENGAGING, "Dati Aggancio", "Data Engaging", "Data Engaging")                                                \
    X(DATA_DISENGAGING, "Dati sgancio", "Data disengaging", "Data disengaging")                                        \
    X(CAM_JOG, "Camma Jog", "Cam Jog", "Cam Jog")                                                                      \
    X(MODBUS, "ModBus", "ModBus", "ModBus")                                                                            \
    X(CONTROL, "Controllo", "Control", "Commande")                                                                     \
    X(CANOPEN_DS301, "CanOpen DS301", "CanOpen DS301", "CanOpen DS301")                                                \
    X(COMMUNICATION_DATA, "Dati Comunicazione", "Comunication Data",                                                   \
      "Communicat. de donn\u00e9"                                                                                      \
      "es")                                                                                                            \
    X(ALARMS, "Allarmi", "Alarms", "Alarmes")                                                                          \
    X(RPDO_MAP, "RPDO Map", "RPDO Map", "RPDO Map")                                                                    \
    X(TPDO_MAP, "TPDO Map", "TPDO Map", "TPDO Map")                                                                    \
    X(CANOPEN_DS402, "CanOpen DS402", "CanOpen DS402", "CanOpen DS402")                                                \
    X(TOUCH_PROBE, "Touch probe", "Touch probe", "Touch probe")                                                        \
    X(HOMING_MODE, "Ricerca Origine", "Homing Mode", "Homing Mode")                                                    \
    X(PROFILE_VELOCITY, "Profile Velocity", "Profile Velocity", "Profile Velocity")                                    \
    X(VELOCITY_MODE, "Modo Velocit\u00e0", "Velocity Mode", "Velocity Mode")                                           \
    X(INTERPOL_MODE, "Interpolatore", "Interpol. Mode", "Interpol. Mode")                                              \
    X(TORQUE_MODE, "Modo Coppia", "Torque Mode", "Mode Couple ")                                                       \
    X(ETHERCAT, "EtherCat", "EtherCat", "EtherCat")                                                                    \
    X(DC_SYNC, "DC Sync", "DC Sync", "DC Sync")                                                                        \
    X(WATCHDOG, "Watchdog", "Watchdog", "Watchdog")                                                                    \
    X(SYNCMANAGER, "SyncManager", "SyncManager", "SyncManager")                                                        \
    X(SYNC_MANAGER_PDO, "Sync Manager PDO", "Sync Manager PDO", "Sync Manager PDO")                                    \
    X(SYNC_MAN_SINCRO, "Sync Man. Sincro.", "Sync Man. Sincro.", "Sync Man. Sincro.")                                  \
    X(PROFINET, "Profinet", "Profinet", "Profinet")                                                                    \
    X(DU_IDENT, "DU Ident", "DU Ident", "DU Ident")                                                                    \
    X(DO_IDENT, "DO Ident", "DO Ident", "DO Ident")                                                                    \
    X(ACCESS_SERVICE, "Access Service", "Access Service", "Access Service")                                            \
    X(PROFIDRIVE, "ProfiDrive", "ProfiDrive", "ProfiDrive")                                                            \
    X(ACTIVE_MAP, "Mappatura attiva", "Active map", "Active map")                                                      \
    X(CUSTOM_MAP, "Mappatura custom", "Custom map",                                                                    \
      "Map personnalis\u00e9"                                                                                          \
      "e")                                                                                                             \
    X(FAULT_BUFFER, "Fault Buffer", "Fault Buffer", "Fault Buffer")                                                    \
    X(JOG, "Jog", "Jog", "Jog")                                                                                        \
    X(MOVING_AVERAGE, "Media mobile", "Moving average", "Moyenne glissante")                                           \
    X(DIGITAL_SPEED, "Velocit\u00e0 digitale", "Digital speed", "Vitesse num\u00e9rique")                              \
    X(ANALOG_SPEED, "Velocit\u00e0 Analogica", "Analog Speed", "Vitesse Analogique")

// First pass over the title table: each entry yields one enum constant T_name, and its three texts
// are ignored. Enum and text table come from the same list, so an entry added, removed or moved
// there changes both alike.
#define KX2_TITLE_ENUM(name, it, en, fr) T_##name,
// Row numbers into titles, counted from 0 in table order: T_FIELD_BUS is 0, T_MOTOR_DATA is 1.
// T_COUNT comes last and so equals the number of entries, which sizes titles.
enum Title { KX2_TREE_TITLES(KX2_TITLE_ENUM) T_COUNT };
#undef KX2_TITLE_ENUM

// Second pass: the same entry now yields its row of texts. Like the macro before it, this one is
// undefined right after use, so neither name remains for later code.
#define KX2_TITLE_ROW(name, it, en, fr) {it, en, fr},
// The first index is a Title, the second the language: 0 Italian, 1 English, 2 French.
// titles[T_FAN][1] is the English text of the fan page. A node stores a pointer to its whole row,
// so another language means reading another column and no change to the node.
const char* const titles[T_COUNT][3] = {KX2_TREE_TITLES(KX2_TITLE_ROW)};
#undef KX2_TITLE_ROW

// No flag: the page needs no service access and stays when the fieldbus subtree is swapped.
constexpr std::uint16_t GEN = 0;
// Marks pages that KX2tree_add_list takes in only with the service access.
constexpr std::uint16_t RES = PAGE_RESERVED;
// Marks the pages of a fieldbus subtree. KX2tree_remove_bus_nodes picks the items to delete by
// their fieldbus kind, so a subtree root without this flag would stay in the tree beside the new
// one after a change of fieldbus.
constexpr std::uint16_t BUS = PAGE_KIND_BUS2;

// Child lists.
_Page_Node* const motore_children[] = {&KX2node_mot_feedback, &KX2node_observerpos, nullptr};
// The alarm memory page listed here is left out for image 1 by KX2tree_add_list. The braking
// resistor and analog output pages are not listed, because KX2tree_apply_product_line adds them
// under this parent for the lines that have them. The null ends the list, as in the other lists
// here, since a list is passed as a bare pointer without a length.
_Page_Node* const setup_avanzato_children[] = {
    &KX2node_pid_vel, &KX2node_pid_cor,      &KX2node_pid_pos, &KX2node_mem_alarm, &KX2node_modo_allarmi,
    &KX2node_limiti,  &KX2node_filtro_notch, &KX2node_fpb_iq,  &KX2node_output,    &KX2node_data_var,
    nullptr};
_Page_Node* const taglia_drive_children[] = {&KX2node_test_i2t, &KX2node_soglie_tensione, &KX2node_fan_ctrl, nullptr};

// One list for five digital input nodes: I/O, Modbus, DS402, Profinet and Profibus. Since the
// filter node is the same in each subtree, update_bus_on can find it again after a change of
// fieldbus and keep that page shown.
_Page_Node* const input_flt_parent_children[] = {&KX2node_input_flt, nullptr};
// The homing page here is KX2node_mdb_pos_hp, while the gearbox and the cam below use
// KX2node_mdb_axis_hp. Both open the same kind of page, but the separate nodes let a search tell
// the positioner's item from theirs.
_Page_Node* const mdb_pos_children[] = {&KX2node_mdb_pos_par, &KX2node_mdb_pos_hp, &KX2node_mdb_jog_pos,
                                        &KX2node_mdb_pos_tac, nullptr};
_Page_Node* const mdb_vel_children[] = {&KX2node_mdb_vel_aux, &KX2node_mdb_rampe, nullptr};
// KX2node_mdb_axis_hp stands here and in mdb_cam_children, so one tree holds two items with this
// node. KX2tree_find_node returns the first in tree order, which is the one under the gearbox, as
// both parent lists name the gearbox before the cam.
_Page_Node* const mdb_gearbox_children[] = {&KX2node_mdb_gearbox_aggc, &KX2node_mdb_gearbox_sgnc, &KX2node_mdb_axis_hp,
                                            &KX2node_mdb_jog_gearbox, nullptr};
_Page_Node* const mdb_cam_children[] = {&KX2node_mdb_cam_set, &KX2node_mdb_cam_agg, &KX2node_mdb_cam_sga,
                                        &KX2node_mdb_axis_hp, &KX2node_mdb_jog_cam, nullptr};
// The nodes of the Modbus subtree under another root, with three differences: KX2node_mdb_ctrl and
// KX2node_mdb_control are left out, and KX2node_inout_input takes the place of KX2node_mdb_input.
// A shared page such as KX2node_mdb_torque therefore stays selected when the type changes between
// 0 and 1.
_Page_Node* const inout_control_children[] = {
    &KX2node_mdb_ctrl_var, &KX2node_inout_input, &KX2node_mdb_factor, &KX2node_mdb_pos_ctrl, &KX2node_mdb_pos,
    &KX2node_mdb_vel,      &KX2node_mdb_gearbox, &KX2node_mdb_torque, &KX2node_mdb_cam,      nullptr};
_Page_Node* const mdb_stm_children[] = {&KX2node_mdb_ctrl,   &KX2node_mdb_control, &KX2node_mdb_ctrl_var,
                                        &KX2node_mdb_input,  &KX2node_mdb_factor,  &KX2node_mdb_pos_ctrl,
                                        &KX2node_mdb_pos,    &KX2node_mdb_vel,     &KX2node_mdb_gearbox,
                                        &KX2node_mdb_torque, &KX2node_mdb_cam,     nullptr};

_Page_Node* const can_ds301_children[] = {&KX2node_ds301_comm, &KX2node_ds301_alarm, &KX2node_ds301_rpdo,
                                          &KX2node_ds301_tpdo, nullptr};
// The same four communication nodes as in can_ds301_children, then the two sync manager pages.
// Because the four are shared, a page such as the RPDO map is found again after a change between
// types 2 and 3.
_Page_Node* const ecat_ds301_children[] = {&KX2node_ds301_comm,
                                           &KX2node_ds301_alarm,
                                           &KX2node_ds301_rpdo,
                                           &KX2node_ds301_tpdo,
                                           &KX2node_ecat_sm_pdo,
                                           &KX2node_ecat_sm_sync,
                                           nullptr};
_Page_Node* const ds402_position_children[] = {&KX2node_ds402_pos_inx, nullptr};
_Page_Node* const ds402_gearbox_children[] = {&KX2node_ds402_gearbox_aggc, &KX2node_ds402_gearbox_sgnc, nullptr};
// Reached from two places: CANopen shows KX2node_ds402_stm at root level, and EtherCAT shows the
// same node as the last child of its own root. A change to this list alters both trees.
_Page_Node* const ds402_stm_children[] = {&KX2node_ds402_ctrl,        &KX2node_ds402_factor,
                                          &KX2node_ds402_ctrl_var,    &KX2node_ds402_pos_ctrl,
                                          &KX2node_ds402_input,       &KX2node_ds402_touch,
                                          &KX2node_ds402_position,    &KX2node_ds402_homing,
                                          &KX2node_ds402_profile_vel, &KX2node_ds402_vel_mode,
                                          &KX2node_ds402_interp,      &KX2node_ds402_torque,
                                          &KX2node_ds402_gearbox,     nullptr};
// DS301 and DS402 hang below the EtherCAT root here, whereas CANopen has them as two separate
// roots. That is why type 3 needs one list in add_bus_subtree and type 2 needs two calls.
_Page_Node* const ecat_stm_children[] = {&KX2node_ecat_dc,    &KX2node_ecat_wdog, &KX2node_ecat_sm,
                                         &KX2node_ecat_ds301, &KX2node_ds402_stm, nullptr};

// The identification and access pages stand under the communication root; Profibus has a single
// identification page and lists it as a root itself.
_Page_Node* const prfnet_com_children[] = {&KX2node_prfnet_du_ident, &KX2node_prfnet_do_ident, &KX2node_prfnet_access,
                                           nullptr};
// The setting and input pages are Profinet's own. The homing and jog nodes are the ones
// prfbus_pos_children lists too, so these two pages stay shown through a change between types 4
// and 5.
_Page_Node* const prfnet_pos_children[] = {&KX2node_prfnet_pos_ctrl, &KX2node_prfnet_pos_inx, &KX2node_prfdrv_homing,
                                           &KX2node_prfdrv_jog, nullptr};
// Only the alarm and factor nodes are shared with prfbus_stm_children. Pages that look alike, such
// as control or digital inputs, have separate nodes because their factories differ.
_Page_Node* const prfnet_stm_children[] = {
    &KX2node_prfnet_ctrl,  &KX2node_prfnet_ctrl_var,     &KX2node_prfnet_map_active, &KX2node_prfnet_map_custom,
    &KX2node_prfdrv_alarm, &KX2node_prfnet_fault_buffer, &KX2node_prfdrv_factor,     &KX2node_prfnet_input,
    &KX2node_prfnet_touch, &KX2node_prfnet_vel,          &KX2node_prfnet_pos,        nullptr};
_Page_Node* const prfbus_pos_children[] = {&KX2node_prfbus_pos_ctrl, &KX2node_prfbus_pos_inx, &KX2node_prfdrv_homing,
                                           &KX2node_prfdrv_jog, nullptr};
// Speed is split into a digital and an analog page here, where Profinet has a single one, and
// torque has a page of its own. This subtree has no fault buffer, map or touch probe page.
_Page_Node* const prfbus_stm_children[] = {&KX2node_prfbus_ctrl,
                                           &KX2node_prfbus_ctrl_var,
                                           &KX2node_prfdrv_alarm,
                                           &KX2node_prfbus_avg,
                                           &KX2node_prfdrv_factor,
                                           &KX2node_prfbus_input,
                                           &KX2node_prfbus_vel_dig,
                                           &KX2node_prfbus_vel_an,
                                           &KX2node_prfbus_pos,
                                           &KX2node_prfbus_torque,
                                           nullptr};
}  // namespace

// A node whose page is its own Vpage, made by `make`.
#define KX2_VPAGE_NODE(var, title, children, icon, flags, make)                                                        \
    constinit _Page_Node var = {titles[T_##title], children, icon, flags, &make}

// General pages.
KX2_VPAGE_NODE(KX2node_field_bus, FIELD_BUS, nullptr, 32, GEN, KX2page_make<TKX2Frame_field_bus>);
// constinit makes the compiler refuse a node whose fields are not constants. Nodes and lists,
// which point at each other across the file, are thus complete before dynamic initialisation
// begins in this or another source file. The title argument goes without the T_ prefix, which the
// macro pastes on itself.
KX2_VPAGE_NODE(KX2node_motore, MOTOR_DATA, motore_children, 1, GEN, KX2page_make<TKX2Frame_motore>);
KX2_VPAGE_NODE(KX2node_mot_feedback, FEEDBACK, nullptr, 61, GEN, KX2page_make<TKX2Frame_mot_feedback>);
KX2_VPAGE_NODE(KX2node_observerpos, OBSERVER, nullptr, 0, GEN, KX2observer_pos_make);
// Also the parent that KX2tree_apply_product_line names for the braking resistor and analog output
// pages; without this node in the tree those two are not added.
KX2_VPAGE_NODE(KX2node_setup_avanzato, ADVANCED_SETUP, setup_avanzato_children, 7, GEN,
               KX2page_make<TKX2Frame_setup_avanzato>);
KX2_VPAGE_NODE(KX2node_pid_vel, SPEED_REG, nullptr, 28, GEN, KX2pid_vel_make);
KX2_VPAGE_NODE(KX2node_pid_cor, CURRENT_REG, nullptr, 27, GEN, KX2pid_cor_make);
// Reached from the control diagram, not listed in the tree.
KX2_VPAGE_NODE(KX2node_pid_flux, FLUX_REG, nullptr, 27, GEN, KX2pid_flux_make);
KX2_VPAGE_NODE(KX2node_pid_pos, POSITION_LOOP, nullptr, 29, GEN, KX2page_make<TKX2Frame_pid_pos>);
// KX2tree_add_list passes the address of this node as the one to leave out for image 1, so the
// exclusion rests on the node and not on its title or place in a list.
KX2_VPAGE_NODE(KX2node_mem_alarm, ALARM_MEMORY, nullptr, 13, GEN, KX2page_make<TKX2Frame_mem_alarm>);
KX2_VPAGE_NODE(KX2node_modo_allarmi, ALARM_MODE, nullptr, 30, GEN, KX2page_make<TKX2Frame_modo_allarmi>);
KX2_VPAGE_NODE(KX2node_limiti, LIMIT, nullptr, 3, GEN, KX2limiti_make);
KX2_VPAGE_NODE(KX2node_filtro_notch, NOTCH_FILTER, nullptr, 31, GEN, KX2page_make<TKX2Frame_filtro_notch>);
KX2_VPAGE_NODE(KX2node_fpb_iq, IQ_FILTER, nullptr, 37, GEN, KX2fpb_iq_make);
KX2_VPAGE_NODE(KX2node_output, OUTPUT, nullptr, 59, GEN, KX2page_make<TKX2Frame_output>);
KX2_VPAGE_NODE(KX2node_data_var, GENERIC_DATA, nullptr, 65, GEN, KX2datavar_make);
// This node has two more jobs: update_bus_on puts the fieldbus subtree before its item, and the
// product line adds the fan page under it. Without the service access the item is missing, so the
// subtree goes to the end of the root level and no fan page is added.
KX2_VPAGE_NODE(KX2node_taglia_drive, RESERVED_SETUP, taglia_drive_children, 9, RES,
               KX2page_make<TKX2Frame_taglia_drive>);
// Carries the reserved flag itself, like its parent and the two siblings below, so its access rule
// does not hang on the list it stands in.
KX2_VPAGE_NODE(KX2node_test_i2t, I2T_TEST, nullptr, 12, RES, KX2test_i2t_make);
KX2_VPAGE_NODE(KX2node_soglie_tensione, VOLTAGE_THRESHOLD, nullptr, 33, RES, KX2page_make<TKX2Frame_soglie_tensione>);
KX2_VPAGE_NODE(KX2node_fan_ctrl, FAN, nullptr, 60, RES, KX2fan_ctrl_make);
KX2_VPAGE_NODE(KX2node_resistenza_fren, BRAKING_RESISTOR, nullptr, 34, GEN, KX2res_fren_make);
KX2_VPAGE_NODE(KX2node_out_analog, ANALOG_OUTS, nullptr, 5, GEN, KX2page_make<TKX2Frame_out_analog>);

// I/O control and Modbus.
KX2_VPAGE_NODE(KX2node_inout_control, CONTROL_SET, inout_control_children, 54, BUS,
               KX2page_make<TKX2Frame_inout_control>);
// Differs from KX2node_mdb_input in its factory only: title, filter child, icon index and flag are
// the same. Being another node, it is not found again after a change from type 0 to 1, and the
// first page is shown instead.
KX2_VPAGE_NODE(KX2node_inout_input, DIGITAL_INPUT, input_flt_parent_children, 6, BUS,
               KX2page_make<TKX2Frame_inout_input>);
KX2_VPAGE_NODE(KX2node_input_flt, FILTER_INPUTS, nullptr, 63, BUS, KX2input_flt_make);
// Written out as an aggregate; the five values stand in the order in which the macro fills them:
// title row, children, icon index, flags, factory.
constinit _Page_Node KX2node_mdb_stm = {titles[T_MODBUS], mdb_stm_children, 55, BUS, &KX2mdb_stm_make};
constinit _Page_Node KX2node_mdb_ctrl = {titles[T_CONTROL], nullptr, 17, BUS, &KX2mdb_ctrl_make};
// Same title and icon index as KX2node_inout_control but without children: in the Modbus subtree
// the choice of control is one page among siblings and not the root.
constinit _Page_Node KX2node_mdb_control = {titles[T_CONTROL_SET], nullptr, 54, BUS, &KX2mdb_control_make};
constinit _Page_Node KX2node_mdb_ctrl_var = {titles[T_CONTROL_SETTING], nullptr, 51, BUS, &KX2mdb_ctrl_var_make};
KX2_VPAGE_NODE(KX2node_mdb_input, DIGITAL_INPUT, input_flt_parent_children, 6, BUS, KX2mdb_input_make);
KX2_VPAGE_NODE(KX2node_mdb_factor, FACTORS, nullptr, 58, BUS, KX2mdb_factor_make);
KX2_VPAGE_NODE(KX2node_mdb_pos_ctrl, POSITION_SETTING, nullptr, 47, BUS, KX2mdb_pos_ctrl_make);
// The English title is Position here and Positioner on the DS402 page, while the Italian text is
// the same for both; hence the two title entries.
KX2_VPAGE_NODE(KX2node_mdb_pos, POSITION, mdb_pos_children, 20, BUS, KX2mdb_pos_make);
KX2_VPAGE_NODE(KX2node_mdb_pos_par, POS_PARAMETERS, nullptr, 35, BUS, KX2mdb_pos_par_make);
// Three nodes use this factory: this one for the positioner, KX2node_mdb_axis_hp for gearbox and
// cam, and KX2node_prfdrv_homing for Profinet and Profibus. A change in KX2mdb_pos_hp_make
// therefore reaches the I/O, Modbus, Profinet and Profibus trees.
KX2_VPAGE_NODE(KX2node_mdb_pos_hp, HOME_POSITION, nullptr, 50, BUS, KX2mdb_pos_hp_make);
// The jog factory serves three nodes that differ in title alone, one each for positioner, gearbox
// and cam. Separate nodes give each item its own caption and let a search by node tell them apart.
KX2_VPAGE_NODE(KX2node_mdb_jog_pos, POSITION_JOG, nullptr, 36, BUS, KX2mdb_pos_jog_make);
KX2_VPAGE_NODE(KX2node_mdb_pos_tac, POS_INPUT_X, nullptr, 62, BUS, KX2mdb_pos_tac_make);
KX2_VPAGE_NODE(KX2node_mdb_vel, MAIN_SPEED, mdb_vel_children, 18, BUS, KX2mdb_speed_main_make);
KX2_VPAGE_NODE(KX2node_mdb_vel_aux, AUX_SPEED, nullptr, 16, BUS, KX2mdb_speed_aux_make);
constinit _Page_Node KX2node_mdb_rampe = {titles[T_RAMPS], nullptr, 4, BUS, &KX2mdb_speed_rampe_make};
constinit _Page_Node KX2node_mdb_gearbox = {titles[T_GEARBOX_MODE], mdb_gearbox_children, 21, BUS,
                                            &KX2mdb_gearbox_make};
constinit _Page_Node KX2node_mdb_gearbox_aggc = {titles[T_ENGAGING], nullptr, 56, BUS, &KX2mdb_gearbox_aggc_make};
constinit _Page_Node KX2node_mdb_gearbox_sgnc = {titles[T_DISENGAGING], nullptr, 57, BUS, &KX2mdb_gearbox_sgnc_make};
// Equal to KX2node_mdb_pos_hp in each field; only the address differs. With a single node for
// both, one tree would hold three items of it, and a search would stop at the one under the
// positioner.
KX2_VPAGE_NODE(KX2node_mdb_axis_hp, HOME_POSITION, nullptr, 50, BUS, KX2mdb_pos_hp_make);
KX2_VPAGE_NODE(KX2node_mdb_jog_gearbox, GEARBOX_JOG, nullptr, 36, BUS, KX2mdb_pos_jog_make);
constinit _Page_Node KX2node_mdb_torque = {titles[T_TORQUE], nullptr, 19, BUS, &KX2mdb_torque_make};
KX2_VPAGE_NODE(KX2node_mdb_cam, ELECTRONIC_CAM, mdb_cam_children, 41, BUS, KX2mdb_cam_make);
KX2_VPAGE_NODE(KX2node_mdb_cam_set, SYNC_SHIFT, nullptr, 44, BUS, KX2mdb_cam_set_make);
KX2_VPAGE_NODE(KX2node_mdb_cam_agg, DATA_ENGAGING, nullptr, 42, BUS, KX2mdb_cam_agg_make);
KX2_VPAGE_NODE(KX2node_mdb_cam_sga, DATA_DISENGAGING, nullptr, 43, BUS, KX2mdb_cam_sga_make);
KX2_VPAGE_NODE(KX2node_mdb_jog_cam, CAM_JOG, nullptr, 36, BUS, KX2mdb_pos_jog_make);

// CANopen DS301 and DS402, EtherCAT.
KX2_VPAGE_NODE(KX2node_can_ds301, CANOPEN_DS301, can_ds301_children, 53, BUS, KX2can_ds301_make);
// Shared by the CANopen and EtherCAT trees. The four DS301 pages from here on have the same icon
// index, 48, so only their titles tell them apart.
KX2_VPAGE_NODE(KX2node_ds301_comm, COMMUNICATION_DATA, nullptr, 48, BUS, KX2can_ds301_comm_make);
KX2_VPAGE_NODE(KX2node_ds301_alarm, ALARMS, nullptr, 48, BUS, KX2can_ds301_alarm_make);
KX2_VPAGE_NODE(KX2node_ds301_rpdo, RPDO_MAP, nullptr, 48, BUS, KX2ds301_rpdo_make);
KX2_VPAGE_NODE(KX2node_ds301_tpdo, TPDO_MAP, nullptr, 48, BUS, KX2ds301_tpdo_make);
// A root item under type 2 and a child of KX2node_ecat_stm under type 3. Since the node is the
// same, this page and those below it are found again after a change between the two types.
KX2_VPAGE_NODE(KX2node_ds402_stm, CANOPEN_DS402, ds402_stm_children, 52, BUS, KX2can_stm_make);
KX2_VPAGE_NODE(KX2node_ds402_ctrl, CONTROL, nullptr, 17, BUS, KX2can_ctrl_make);
KX2_VPAGE_NODE(KX2node_ds402_factor, FACTORS, nullptr, 58, BUS, KX2can_factor_make);
KX2_VPAGE_NODE(KX2node_ds402_ctrl_var, CONTROL_SETTING, nullptr, 51, BUS, KX2can_ctrl_var_make);
KX2_VPAGE_NODE(KX2node_ds402_pos_ctrl, POSITION_SETTING, nullptr, 35, BUS, KX2can_pos_ctrl_make);
KX2_VPAGE_NODE(KX2node_ds402_input, DIGITAL_INPUT, input_flt_parent_children, 6, BUS, KX2can_input_make);
KX2_VPAGE_NODE(KX2node_ds402_touch, TOUCH_PROBE, nullptr, 66, BUS, KX2can_touch_make);
KX2_VPAGE_NODE(KX2node_ds402_position, POSITIONER, ds402_position_children, 20, BUS, KX2can_position_make);
KX2_VPAGE_NODE(KX2node_ds402_pos_inx, POS_INPUT_X, nullptr, 62, BUS, KX2can_pos_inx_make);
// HOMING_MODE and HOME_POSITION share the Italian text but differ in English and French, so this
// page cannot take the other entry without changing its caption in those languages.
KX2_VPAGE_NODE(KX2node_ds402_homing, HOMING_MODE, nullptr, 50, BUS, KX2can_homing_make);
KX2_VPAGE_NODE(KX2node_ds402_profile_vel, PROFILE_VELOCITY, nullptr, 18, BUS, KX2can_profile_vel_make);
KX2_VPAGE_NODE(KX2node_ds402_vel_mode, VELOCITY_MODE, nullptr, 18, BUS, KX2can_vel_mode_make);
KX2_VPAGE_NODE(KX2node_ds402_interp, INTERPOL_MODE, nullptr, 49, BUS, KX2can_interp_make);
KX2_VPAGE_NODE(KX2node_ds402_torque, TORQUE_MODE, nullptr, 19, BUS, KX2can_torque_make);
// Has only the engaging and disengaging pages below it, whereas the Modbus gearbox also lists
// homing and jog.
KX2_VPAGE_NODE(KX2node_ds402_gearbox, GEARBOX_MODE, ds402_gearbox_children, 21, BUS, KX2can_gearbox_make);
KX2_VPAGE_NODE(KX2node_ds402_gearbox_aggc, ENGAGING, nullptr, 56, BUS, KX2can_gearbox_aggc_make);
KX2_VPAGE_NODE(KX2node_ds402_gearbox_sgnc, DISENGAGING, nullptr, 57, BUS, KX2can_gearbox_sgnc_make);
// The single root of the type 3 subtree; removing its item takes along what hangs below it, DS301
// and DS402 included.
KX2_VPAGE_NODE(KX2node_ecat_stm, ETHERCAT, ecat_stm_children, 64, BUS, KX2ecat_bus_make);
KX2_VPAGE_NODE(KX2node_ecat_dc, DC_SYNC, nullptr, 64, BUS, KX2ecat_dc_make);
KX2_VPAGE_NODE(KX2node_ecat_wdog, WATCHDOG, nullptr, 64, BUS, KX2ecat_wdog_make);
KX2_VPAGE_NODE(KX2node_ecat_sm, SYNCMANAGER, nullptr, 64, BUS, KX2ecat_sm_make);
// Opens the same page as KX2node_can_ds301 with the same title and icon index. A second node is
// needed because a node has one child list, and this one is longer by the two sync manager pages.
KX2_VPAGE_NODE(KX2node_ecat_ds301, CANOPEN_DS301, ecat_ds301_children, 53, BUS, KX2can_ds301_make);
KX2_VPAGE_NODE(KX2node_ecat_sm_pdo, SYNC_MANAGER_PDO, nullptr, 48, BUS, KX2ecat_sm_pdo_make);
KX2_VPAGE_NODE(KX2node_ecat_sm_sync, SYNC_MAN_SINCRO, nullptr, 48, BUS, KX2ecat_sm_sync_make);

// Profinet, Profidrive and Profibus.
KX2_VPAGE_NODE(KX2node_prfnet_com, PROFINET, prfnet_com_children, 71, BUS, KX2prfnet_com_make);
KX2_VPAGE_NODE(KX2node_prfnet_du_ident, DU_IDENT, nullptr, 69, BUS, KX2prfnet_du_ident_make);
KX2_VPAGE_NODE(KX2node_prfnet_do_ident, DO_IDENT, nullptr, 69, BUS, KX2prfnet_do_ident_make);
KX2_VPAGE_NODE(KX2node_prfnet_access, ACCESS_SERVICE, nullptr, 69, BUS, KX2prfnet_access_make);
// Second root of the type 4 subtree, beside KX2node_prfnet_com. Both carry the fieldbus flag,
// because neither lies below the other and each has to be found on its own when the subtree is
// removed.
KX2_VPAGE_NODE(KX2node_prfnet_stm, PROFIDRIVE, prfnet_stm_children, 70, BUS, KX2prfnet_stm_make);
KX2_VPAGE_NODE(KX2node_prfnet_ctrl, CONTROL, nullptr, 17, BUS, KX2prfnet_ctrl_make);
KX2_VPAGE_NODE(KX2node_prfnet_ctrl_var, CONTROL_SETTING, nullptr, 51, BUS, KX2prfnet_ctrl_var_make);
KX2_VPAGE_NODE(KX2node_prfnet_map_active, ACTIVE_MAP, nullptr, 65, BUS, KX2prfnet_map_active_make);
KX2_VPAGE_NODE(KX2node_prfnet_map_custom, CUSTOM_MAP, nullptr, 65, BUS, KX2prfnet_map_custom_make);
KX2_VPAGE_NODE(KX2node_prfdrv_alarm, ALARMS, nullptr, 13, BUS, KX2prfdrv_alarm_make);
KX2_VPAGE_NODE(KX2node_prfnet_fault_buffer, FAULT_BUFFER, nullptr, 13, BUS, KX2prfnet_fault_buffer_make);
KX2_VPAGE_NODE(KX2node_prfdrv_factor, FACTORS, nullptr, 58, BUS, KX2prfdrv_factor_make);
KX2_VPAGE_NODE(KX2node_prfnet_input, DIGITAL_INPUT, input_flt_parent_children, 6, BUS, KX2prfnet_input_make);
KX2_VPAGE_NODE(KX2node_prfnet_touch, TOUCH_PROBE, nullptr, 66, BUS, KX2prfdrv_touch_make);
KX2_VPAGE_NODE(KX2node_prfnet_vel, VELOCITY_MODE, nullptr, 18, BUS, KX2prfnet_vel_make);
KX2_VPAGE_NODE(KX2node_prfnet_pos, POSITION, prfnet_pos_children, 20, BUS, KX2prfnet_pos_make);
KX2_VPAGE_NODE(KX2node_prfnet_pos_ctrl, POSITION_SETTING, nullptr, 35, BUS, KX2prfnet_pos_ctrl_make);
KX2_VPAGE_NODE(KX2node_prfnet_pos_inx, POS_INPUT_X, nullptr, 62, BUS, KX2prfnet_pos_inx_make);
// Reuses the Modbus homing page for Profinet and Profibus. Its values equal those of
// KX2node_mdb_pos_hp, but it is another node, so a change from Modbus to Profinet does not find
// the old homing page again and shows the first page.
KX2_VPAGE_NODE(KX2node_prfdrv_homing, HOME_POSITION, nullptr, 50, BUS, KX2mdb_pos_hp_make);
KX2_VPAGE_NODE(KX2node_prfdrv_jog, JOG, nullptr, 36, BUS, KX2prfdrv_jog_make);
KX2_VPAGE_NODE(KX2node_prfbus_du_ident, DU_IDENT, nullptr, 73, BUS, KX2prfbus_du_ident_make);
// Shares its title with the Profinet root but not the node. A change between types 4 and 5 keeps
// only pages whose node both subtrees list; from this page the view goes back to the first one.
KX2_VPAGE_NODE(KX2node_prfbus_stm, PROFIDRIVE, prfbus_stm_children, 74, BUS, KX2prfbus_stm_make);
KX2_VPAGE_NODE(KX2node_prfbus_ctrl, CONTROL, nullptr, 17, BUS, KX2prfbus_ctrl_make);
KX2_VPAGE_NODE(KX2node_prfbus_ctrl_var, CONTROL_SETTING, nullptr, 51, BUS, KX2prfbus_ctrl_var_make);
KX2_VPAGE_NODE(KX2node_prfbus_avg, MOVING_AVERAGE, nullptr, 72, BUS, KX2prfbus_avg_make);
KX2_VPAGE_NODE(KX2node_prfbus_input, DIGITAL_INPUT, input_flt_parent_children, 6, BUS, KX2prfbus_input_make);
KX2_VPAGE_NODE(KX2node_prfbus_vel_dig, DIGITAL_SPEED, nullptr, 18, BUS, KX2prfbus_vel_dig_make);
KX2_VPAGE_NODE(KX2node_prfbus_vel_an, ANALOG_SPEED, nullptr, 18, BUS, KX2prfbus_vel_an_make);
KX2_VPAGE_NODE(KX2node_prfbus_pos, POSITION, prfbus_pos_children, 20, BUS, KX2prfbus_pos_make);
KX2_VPAGE_NODE(KX2node_prfbus_pos_ctrl, POSITION_SETTING, nullptr, 35, BUS, KX2prfbus_pos_ctrl_make);
KX2_VPAGE_NODE(KX2node_prfbus_pos_inx, POS_INPUT_X, nullptr, 62, BUS, KX2prfbus_pos_inx_make);
KX2_VPAGE_NODE(KX2node_prfbus_torque, TORQUE, nullptr, 19, BUS, KX2prfbus_torque_make);

// Root lists.
_Page_Node* const KX2tree_root_list[] = {&KX2node_field_bus, &KX2node_motore, &KX2node_setup_avanzato,
                                         &KX2node_taglia_drive, nullptr};
// Holds just the last root of KX2tree_root_list, so that the reserved branch can be added by
// itself to a tree built without it.
_Page_Node* const KX2tree_reserved_list[] = {&KX2node_taglia_drive, nullptr};
// From here on the lists for add_bus_subtree, one for each fieldbus type from 0 to 5, except that
// type 2 uses the two CANopen ones. They go in behind the general root pages, so the field bus
// page stays at top level 0, the item update_bus_on falls back to.
_Page_Node* const KX2tree_io_list[] = {&KX2node_inout_control, nullptr};
_Page_Node* const KX2tree_mdb_list[] = {&KX2node_mdb_stm, nullptr};
_Page_Node* const KX2tree_ds402_list[] = {&KX2node_ds402_stm, nullptr};
_Page_Node* const KX2tree_ds301_list[] = {&KX2node_can_ds301, nullptr};
_Page_Node* const KX2tree_ecat_list[] = {&KX2node_ecat_stm, nullptr};
_Page_Node* const KX2tree_prfnet_list[] = {&KX2node_prfnet_com, &KX2node_prfnet_stm, nullptr};
_Page_Node* const KX2tree_prfbus_list[] = {&KX2node_prfbus_du_ident, &KX2node_prfbus_stm, nullptr};

// Hands page nodes and the callback for the bus buttons to the block diagram code. It leaves the
// tree alone and has to be called, unlike the hooks below, which are set at program start.
void KX2tree_bind_block_pages()
{
    // The 14 nodes are passed without names, so each is known by its position alone and the order
    // has to follow what KX2blk_bind_data_pages takes. Several are Modbus nodes; as static objects
    // they can be bound even while the tree shows another fieldbus.
    KX2blk_bind_data_pages({&KX2node_mdb_vel_aux, &KX2node_mdb_vel, &KX2node_mdb_rampe, &KX2node_limiti,
                            &KX2node_pid_vel, &KX2node_filtro_notch, &KX2node_fpb_iq, &KX2node_pid_cor, &KX2node_motore,
                            &KX2node_mdb_pos, &KX2node_pid_pos, &KX2node_mdb_gearbox, &KX2node_mdb_cam,
                            &KX2node_mdb_torque});
    KX2blk_hooks.update_bus_buttons = KX2main_update_bus_buttons;
}
// The pages reach the tree and the main window's panels through these hooks.
namespace {
// The lambda runs once at program start, as the initialiser of this constant, so no call is needed
// to connect the hooks. The value itself is not read; the variable only gives the lambda something
// to initialise. KX2page_main has to be usable by then, since the order of dynamic initialisation
// between source files is not fixed.
[[maybe_unused]] const bool page_hooks_set = [] {
    // Wrapped in a lambda to drop the item that KX2tree_update_bus returns; the hooks below take
    // their functions directly.
    KX2page_main.update_bus = [](int image) { KX2tree_update_bus(image); };
    KX2page_main.refresh_io_panels = KX2main_refresh_io_panels;
    // A control-type change re-reads the whole image behind the transfer dialog.
    KX2page_main.wait_send = KX2dattxrx_wait_send;
    KX2page_main.clear_bus_ctrl_word = KX2main_clear_bus_ctrl_word;
    return true;
}();
}  // namespace
