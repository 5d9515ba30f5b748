// The KX1 page tree: nodes, lists and the tree operations; each node makes its page
// through its factory.
#include "kx1/KX1tree.h"

#include <QPointer>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "core/Globvar.h"
#include "core/Linkedit.h"
#include "core/Vpage.h"
#include "core/Pagetree.h"
#include "kx1/blocks/KX1Frm_blocks.h"
#include "kx1/blocks/Kx1blocks.h"
#include "kx1/fieldbus/KX1Frm_CanDS301.h"
#include "kx1/fieldbus/KX1Frm_CanDS301_Dat_Com.h"
#include "kx1/fieldbus/KX1Frm_CanDS301_Emerg_Store.h"
#include "kx1/fieldbus/KX1Frm_CanDS301_PDO_Map.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/factor/KX1Frm_factor.h"
#include "kx1/pages/KX1Frm_fan_ctrl.h"
#include "kx1/pages/KX1Frm_pid.h"
#include "kx1/pages/KX1Frm_field_bus.h"
#include "kx1/pages/KX1Frm_mem_alarm.h"
#include "kx1/pages/KX1Frm_modo_allarmi.h"
#include "kx1/pages/KX1Frm_output.h"
#include "kx1/pages/KX1Frm_resistenza_fren.h"
#include "kx1/pages/KX1Frm_setup_avanzato.h"
#include "kx1/pages/KX1Frm_soglie_tensione.h"
#include "kx1/pages/KX1Frm_taglia_drive.h"
#include "kx1/pages/KX1Frm_test_I2t.h"
#include "kx1/pages/KX1Frm_input_flt.h"
#include "kx1/pages/KX1Frm_limiti.h"
#include "kx1/pages/KX1Frm_mot_feedback.h"
#include "kx1/pages/KX1Frm_motore.h"

namespace {
// Node titles: Italian, English, French.
#define T3(NAME, IT, EN, FR) const char* const NAME[3] = {IT, EN, FR};
// The position in each array is the language index, so the order of the three strings must stay
// the same on every line. A title may serve several nodes: t_factors and t_control_set each name
// two.
T3(t_field_bus, "Bus di Campo", "Field Bus", "Bus de Terrain")
T3(t_motor_data, "Dati Motore", "Motor Data", "Donn\u00e9es Moteur")
T3(t_feedback, "Feedback", "Feedback", "R\u00e9troaction")
T3(t_advanced, "Setup Avanzato", "Advanced Setup", "Configuration Avanc\u00e9e")
T3(t_speed_reg, "Reg. Velocit\u00e0", "Speed Regulator", "R\u00e9gulateur de Vitesse")
T3(t_current_reg, "Reg. Corrente", "Current Regulator", "R\u00e9gulateur Courant")
T3(t_position_reg, "Reg. Posizione", "Position Regulator", "R\u00e9gulateur Position")
T3(t_alarm_memory, "Memoria Allarmi", "Alarm Memory", "M\u00e9moire Alarmes")
T3(t_alarm_mode, "Modo Allarmi", "Alarm Mode", "Mode Alarmes")
T3(t_limit, "Limiti", "Limit", "Limites")
T3(t_notch, "Filtro Notch", "Notch Filter", "Filtre Notch")
T3(t_iq, "Filtro Iq", "Iq Filter", "Filtre Iq")
T3(t_output, "Output", "Output", "Sortie")
T3(t_braking, "Resist. frenatura", "Braking resistor", "R\u00e9sisatnce freinage")
T3(t_control_set, "Tipo Controllo", "Control Set", "Type Commande")
T3(t_digital_input, "Ingressi Digitali", "Digital Input", "Entr\u00e9es Num\u00e9riques")
T3(t_filter_inputs, "Filtro Ingressi", "Filter Inputs", "Filtre Entr\u00e9es")
T3(t_factors, "Fattori", "Factors", "Facteurs")
T3(t_position_setting, "Pos. Impostazioni", "Position Setting", "R\u00e9glage position")
T3(t_main_speed, "Velocit\u00e0 Principale", "Main Speed", "Vitesse Principal")
T3(t_aux_speed, "Velocit\u00e0 Aux", "Aux Speed", "Vitesse Aux")
T3(t_ramps, "Rampe", "Ramps", "Rampes")
T3(t_torque, "Coppia", "Torque", "Couple")
T3(t_gearbox, "Asse Elettrico", "GearBox Mode", "Axe \u00c9lectrique")
T3(t_engaging, "Aggancio", "Engaging", "Engageant")
T3(t_disengaging, "Sgancio", "Disengaging", "D\u00e9sengager")
T3(t_modbus, "ModBus", "ModBus", "ModBus")
T3(t_control, "Controllo", "Control", "Commande")
T3(t_control_setting, "Impost. Controllo", "Control Setting", "R\u00e9glage commande")
T3(t_position, "Posizionatore", "Position", "Positionneur")
T3(t_pos_parameters, "Parametri Pos", "Pos Parameters", "Param\u00e8tres Pos.")
T3(t_position_jog, "Posizione Jog", "Position Jog", "Position Jog")
T3(t_home_position, "Ricerca Origine", "Home Position", "Position Initiale")
T3(t_pos_input1, "Pos. - Input 1", "Pos. - Input 1", "Pos. - Entr\u00e9e 1")
T3(t_ds402, "CanOpen DS402", "CanOpen DS402", "CanOpen DS402")
T3(t_positioner, "Posizionatore", "Positioner", "Positionneur")
T3(t_homing, "Ricerca Origine", "Homing Mode", "Homing Mode")
T3(t_profile_vel, "Profile Velocity", "Profile Velocity", "Profile Velocity")
T3(t_velocity_mode, "Modo Velocit\u00e0", "Velocity Mode", "Velocity Mode")
T3(t_interp, "Interpolatore", "Interpol. Mode", "Interpol. Mode")
T3(t_torque_mode, "Modo Coppia", "Torque Mode", "Mode Couple ")
T3(t_ds301, "CanOpen DS301", "CanOpen DS301", "CanOpen DS301")
T3(t_com_data, "Dati Comunicazione", "Comunication Data", "Communicat. de donn\u00e9es")
T3(t_alarms, "Allarmi", "Alarms", "Alarmes")
T3(t_rpdo, "RPDO Map", "RPDO Map", "RPDO Map")
T3(t_tpdo, "TPDO Map", "TPDO Map", "TPDO Map")
T3(t_reserved, "Setup Riservato", "Reserved Setup", "Configuration R\u00e9serv\u00e9e")
T3(t_i2t, "Test I2t", "I2t Test", "I2t Test")
T3(t_voltage, "Soglie Tensioni", "Voltage Threshold", "Seuils Tensions")
T3(t_fan, "Ventola", "Fan", "Ventilateur")
#undef T3

constexpr std::uint16_t B1 = PAGE_KIND_BUS1, B2 = PAGE_KIND_BUS2, R = PAGE_RESERVED;

// Child lists.
extern _Page_Node* const motor_children[];
// Nodes hold the address of their child list and the lists hold the addresses of nodes, so the
// lists are declared here and filled in after the nodes. The extern is needed because a const
// array without it would have to be initialised on the spot.
extern _Page_Node* const advanced_children[];
extern _Page_Node* const io_children[];
extern _Page_Node* const input_children[];
extern _Page_Node* const speed_children[];
extern _Page_Node* const gearbox_children[];
extern _Page_Node* const mdb_children[];
extern _Page_Node* const mdb_pos_children[];
extern _Page_Node* const ds402_children[];
extern _Page_Node* const ds402_pos_children[];
extern _Page_Node* const ds402_gearbox_children[];
extern _Page_Node* const ds301_children[];
extern _Page_Node* const reserved_children[];

// QPointer turns null by itself when Qt destroys the tree widget, so a closed view reads as no
// view and not as a dangling pointer.
QPointer<QTreeWidget> views[2];
void (*drive_line_hook)(QTreeWidget*) = nullptr;

// Guards the two-element arrays indexed by image: views, tree_bus_type and cur_node.
bool valid_image(int image) { return image == 0 || image == 1; }
}  // namespace

// Each node gives its titles, its child list or nullptr, a number, its flag bits and the factory
// of its page. The number does not identify a node, since several share one (48 stands in four
// DS301 nodes); the tree functions look a node up by its address, so each node must exist just
// once.
_Page_Node KX1node_pid_vel = {t_speed_reg, nullptr, 28, 0, &KX1pid_vel_make};
_Page_Node KX1node_pid_cor = {t_current_reg, nullptr, 27, 0, &KX1pid_cor_make};
_Page_Node KX1node_pid_pos = {t_position_reg, nullptr, 29, 0, &KX1pid_pos_make};
_Page_Node KX1node_filtro_notch = {t_notch, nullptr, 31, 0, &KX1filtro_notch_make};
_Page_Node KX1node_fpb_iq = {t_iq, nullptr, 37, 0, &KX1FPB_iq_make};
// Stands at the top when the fieldbus type is 0. It has the title and number of
// KX1node_mdb_control, but its own factory and child list.
_Page_Node KX1node_inout_control = {t_control_set, io_children, 54, B1, &KX1inout_control_make};
_Page_Node KX1node_field_bus = {t_field_bus, nullptr, 32, 0, &KX1field_bus_make};
_Page_Node KX1node_motore = {t_motor_data, motor_children, 1, 0, &KX1motore_make};
_Page_Node KX1node_mot_feedback = {t_feedback, nullptr, 61, 0, &KX1mot_feedback_make};
_Page_Node KX1node_setup_avanzato = {t_advanced, advanced_children, 7, 0, &KX1setup_avanzato_make};
_Page_Node KX1node_mem_alarm = {t_alarm_memory, nullptr, 13, 0, &KX1mem_alarm_make};
_Page_Node KX1node_modo_allarmi = {t_alarm_mode, nullptr, 30, 0, &KX1modo_allarmi_make};
_Page_Node KX1node_limiti = {t_limit, nullptr, 3, 0, &KX1limiti_make};
_Page_Node KX1node_output = {t_output, nullptr, 59, 0, &KX1output_make};
// Stands in no child list. KX1tree_apply_drive_line puts it under the advanced set-up node or
// takes it away, according to the drive line.
_Page_Node KX1node_resistenza_fren = {t_braking, nullptr, 34, R, &KX1resistenza_fren_make};
// One node used in two lists, io_children and mdb_children. That works because a change of
// fieldbus type removes the old subtree before it adds the new one.
_Page_Node KX1node_mdb_input = {t_digital_input, input_children, 6, B2, &KX1mdb_input_make};
_Page_Node KX1node_input_flt = {t_filter_inputs, nullptr, 63, B2, &KX1input_flt_make};
_Page_Node KX1node_mdb_factor = {t_factors, nullptr, 58, B2, &KX1mdb_factor_make};
_Page_Node KX1node_mdb_pos_ctrl = {t_position_setting, nullptr, 47, B2, &KX1mdb_pos_ctrl_make};
_Page_Node KX1node_mdb_speed_main = {t_main_speed, speed_children, 18, B2, &KX1mdb_speed_main_make};
_Page_Node KX1node_mdb_speed_aux = {t_aux_speed, nullptr, 16, B2, &KX1mdb_speed_aux_make};
_Page_Node KX1node_mdb_speed_rampe = {t_ramps, nullptr, 4, B2, &KX1mdb_speed_rampe_make};
_Page_Node KX1node_mdb_torque = {t_torque, nullptr, 19, B2, &KX1mdb_torque_make};
_Page_Node KX1node_mdb_gearbox = {t_gearbox, gearbox_children, 21, B2, &KX1mdb_gearbox_make};
_Page_Node KX1node_mdb_gearbox_aggc = {t_engaging, nullptr, 56, B2, &KX1mdb_gearbox_aggc_make};
_Page_Node KX1node_mdb_gearbox_sgnc = {t_disengaging, nullptr, 57, B2, &KX1mdb_gearbox_sgnc_make};
_Page_Node KX1node_mdb_stm = {t_modbus, mdb_children, 55, B2, &KX1mdb_stm_make};
_Page_Node KX1node_mdb_ctrl = {t_control, nullptr, 17, B2, &KX1mdb_ctrl_make};
_Page_Node KX1node_mdb_control = {t_control_set, nullptr, 54, B1, &KX1mdb_control_make};
_Page_Node KX1node_mdb_ctrl_var = {t_control_setting, nullptr, 51, B2, &KX1mdb_ctrl_var_make};
_Page_Node KX1node_mdb_pos = {t_position, mdb_pos_children, 20, B2, &KX1mdb_pos_make};
_Page_Node KX1node_mdb_pos_par = {t_pos_parameters, nullptr, 35, B2, &KX1mdb_pos_par_make};
_Page_Node KX1node_mdb_pos_jog = {t_position_jog, nullptr, 36, B2, &KX1mdb_pos_jog_make};
_Page_Node KX1node_mdb_pos_hp = {t_home_position, nullptr, 50, B2, &KX1mdb_pos_hp_make};
_Page_Node KX1node_mdb_pos_in1_tac = {t_pos_input1, nullptr, 62, B2, &KX1mdb_pos_in1_tac_make};
_Page_Node KX1node_ds402_stm = {t_ds402, ds402_children, 52, B2, &KX1ds402_stm_make};
_Page_Node KX1node_ds402_ctrl = {t_control, nullptr, 17, B2, &KX1ds402_ctrl_make};
_Page_Node KX1node_ds402_factor = {t_factors, nullptr, 58, B2, &KX1can_factor_make};
_Page_Node KX1node_ds402_ctrl_var = {t_control_setting, nullptr, 51, B2, &KX1ds402_ctrl_var_make};
_Page_Node KX1node_ds402_pos_ctrl = {t_position_setting, nullptr, 35, B2, &KX1ds402_pos_ctrl_make};
// A separate node from KX1node_mdb_input, with its own factory, but both lead to the same input
// filter page through input_children.
_Page_Node KX1node_ds402_input = {t_digital_input, input_children, 6, B2, &KX1ds402_input_make};
_Page_Node KX1node_ds402_position = {t_positioner, ds402_pos_children, 20, B2, &KX1ds402_position_make};
_Page_Node KX1node_ds402_pos_in1_tac = {t_pos_input1, nullptr, 62, B2, &KX1ds402_pos_in1_tac_make};
_Page_Node KX1node_ds402_homing = {t_homing, nullptr, 50, B2, &KX1ds402_homing_make};
_Page_Node KX1node_ds402_profile_vel = {t_profile_vel, nullptr, 18, B2, &KX1ds402_profile_vel_make};
_Page_Node KX1node_ds402_velocity_mode = {t_velocity_mode, nullptr, 18, B2, &KX1ds402_velocity_mode_make};
_Page_Node KX1node_ds402_interp = {t_interp, nullptr, 49, B2, &KX1ds402_interp_make};
_Page_Node KX1node_ds402_torque = {t_torque_mode, nullptr, 19, B2, &KX1ds402_torque_make};
_Page_Node KX1node_ds402_gearbox = {t_gearbox, ds402_gearbox_children, 21, B2, &KX1ds402_gearbox_make};
_Page_Node KX1node_ds402_gearbox_aggc = {t_engaging, nullptr, 56, B2, &KX1ds402_gearbox_aggc_make};
_Page_Node KX1node_ds402_gearbox_sgnc = {t_disengaging, nullptr, 57, B2, &KX1ds402_gearbox_sgnc_make};
_Page_Node KX1node_ds301 = {t_ds301, ds301_children, 53, B1, &KX1can_ds301_make};
_Page_Node KX1node_ds301_dat_com = {t_com_data, nullptr, 48, B1, &KX1can_ds301_comm_make};
_Page_Node KX1node_ds301_emerg_store = {t_alarms, nullptr, 48, B1, &KX1can_ds301_alarm_make};
_Page_Node KX1node_ds301_rpdo_map = {t_rpdo, nullptr, 48, B1, &KX1ds301_rpdo_make};
_Page_Node KX1node_ds301_tpdo_map = {t_tpdo, nullptr, 48, B1, &KX1ds301_tpdo_make};
_Page_Node KX1node_taglia_drive = {t_reserved, reserved_children, 9, R, &KX1taglia_make};
_Page_Node KX1node_test_i2t = {t_i2t, nullptr, 12, R, &KX1test_i2t_make};
_Page_Node KX1node_soglie_tensione = {t_voltage, nullptr, 33, R, &KX1soglie_tensione_make};
// Like the braking resistor node, it is in no list and is added by KX1tree_apply_drive_line, here
// under KX1node_taglia_drive.
_Page_Node KX1node_fan_ctrl = {t_fan, nullptr, 60, R, &KX1fan_ctrl_make};

namespace {
// The lists are passed on without a length, so the closing nullptr is what marks the end; a list
// without it would be read past its last entry.
_Page_Node* const motor_children[] = {&KX1node_mot_feedback, nullptr};
_Page_Node* const advanced_children[] = {
    &KX1node_pid_vel, &KX1node_pid_cor,      &KX1node_pid_pos, &KX1node_mem_alarm, &KX1node_modo_allarmi,
    &KX1node_limiti,  &KX1node_filtro_notch, &KX1node_fpb_iq,  &KX1node_output,    nullptr};
_Page_Node* const input_children[] = {&KX1node_input_flt, nullptr};
_Page_Node* const speed_children[] = {&KX1node_mdb_speed_aux, &KX1node_mdb_speed_rampe, nullptr};
_Page_Node* const gearbox_children[] = {&KX1node_mdb_gearbox_aggc, &KX1node_mdb_gearbox_sgnc, nullptr};
// These six pages are in mdb_children as well; that list adds the control pages and the positioner
// to them.
_Page_Node* const io_children[] = {&KX1node_mdb_input,
                                   &KX1node_mdb_factor,
                                   &KX1node_mdb_pos_ctrl,
                                   &KX1node_mdb_speed_main,
                                   &KX1node_mdb_torque,
                                   &KX1node_mdb_gearbox,
                                   nullptr};
_Page_Node* const mdb_children[] = {&KX1node_mdb_ctrl,
                                    &KX1node_mdb_control,
                                    &KX1node_mdb_ctrl_var,
                                    &KX1node_mdb_input,
                                    &KX1node_mdb_factor,
                                    &KX1node_mdb_pos_ctrl,
                                    &KX1node_mdb_pos,
                                    &KX1node_mdb_speed_main,
                                    &KX1node_mdb_gearbox,
                                    &KX1node_mdb_torque,
                                    nullptr};
_Page_Node* const mdb_pos_children[] = {&KX1node_mdb_pos_par, &KX1node_mdb_pos_jog, &KX1node_mdb_pos_hp,
                                        &KX1node_mdb_pos_in1_tac, nullptr};
// The DS402 subtree has nodes of its own even where titles and numbers equal those of the ModBus
// subtree, because the factories differ.
_Page_Node* const ds402_children[] = {&KX1node_ds402_ctrl,
                                      &KX1node_ds402_factor,
                                      &KX1node_ds402_ctrl_var,
                                      &KX1node_ds402_pos_ctrl,
                                      &KX1node_ds402_input,
                                      &KX1node_ds402_position,
                                      &KX1node_ds402_homing,
                                      &KX1node_ds402_profile_vel,
                                      &KX1node_ds402_velocity_mode,
                                      &KX1node_ds402_interp,
                                      &KX1node_ds402_torque,
                                      &KX1node_ds402_gearbox,
                                      nullptr};
_Page_Node* const ds402_pos_children[] = {&KX1node_ds402_pos_in1_tac, nullptr};
_Page_Node* const ds402_gearbox_children[] = {&KX1node_ds402_gearbox_aggc, &KX1node_ds402_gearbox_sgnc, nullptr};
_Page_Node* const ds301_children[] = {&KX1node_ds301_dat_com, &KX1node_ds301_emerg_store, &KX1node_ds301_rpdo_map,
                                      &KX1node_ds301_tpdo_map, nullptr};
_Page_Node* const reserved_children[] = {&KX1node_test_i2t, &KX1node_soglie_tensione, nullptr};
}  // namespace

// KX1node_taglia_drive has to be in a root list for the fieldbus subtree to find its place, since
// update_bus_on looks it up as the neighbour of the new nodes. The two nodes before it carry
// fieldbus flags, so they are subject to the removal that update_bus_on makes before it adds the
// subtree for the actual type.
_Page_Node* const KX1tree_root_list[] = {
    &KX1node_field_bus,    &KX1node_motore, &KX1node_setup_avanzato, &KX1node_inout_control, &KX1node_mdb_speed_main,
    &KX1node_taglia_drive, nullptr};
_Page_Node* const KX1tree_reserved_list[] = {&KX1node_taglia_drive, nullptr};
// This list and the three below each hold one top node, whose children come through the node
// itself. update_bus_on picks among them: type 0 takes this one, type 1 the ModBus list, and type
// 2 both CanOpen lists.
_Page_Node* const KX1tree_io_list[] = {&KX1node_inout_control, nullptr};
_Page_Node* const KX1tree_mdb_list[] = {&KX1node_mdb_stm, nullptr};
_Page_Node* const KX1tree_ds402_list[] = {&KX1node_ds402_stm, nullptr};
_Page_Node* const KX1tree_ds301_list[] = {&KX1node_ds301, nullptr};

void KX1tree_bind_block_pages()
{
    // The nodes are matched to the fields of the set by position alone. All are node pointers, so
    // the compiler accepts two swapped entries and a block would then open the wrong page.
    KX1blk_bind_data_pages(KX1blk_page_set{&KX1node_mdb_speed_aux, &KX1node_mdb_speed_main, &KX1node_mdb_speed_rampe,
                                           &KX1node_limiti, &KX1node_pid_vel, &KX1node_filtro_notch, &KX1node_fpb_iq,
                                           &KX1node_pid_cor, &KX1node_motore, &KX1node_mdb_pos, &KX1node_pid_pos,
                                           &KX1node_mdb_gearbox, &KX1node_mdb_torque});
    KX1blk_open_block_page = &KX1blk_open_data_page;
}

void KX1tree_set_view(int image, QTreeWidget* tree)
{
    // Done before the image check, so the block pages are bound even when the image number is
    // refused. A repeated call stores the same addresses again and changes nothing.
    KX1tree_bind_block_pages();
    if (valid_image(image))
        views[image] = tree;
}

// Any number other than 0 selects the second view, so -1 or 5 also returns the view of image 1.
// Callers that must refuse such numbers test valid_image themselves. The result is null when no
// tree was set or the tree has been destroyed.
QTreeWidget* KX1tree_get_view(int image) { return views[image == 0 ? 0 : 1].data(); }

QTreeWidgetItem* KX1tree_find_node(QTreeWidget* tree, const _Page_Node* node) { return pagetree_find_node(tree, node); }

void KX1tree_add_child(QTreeWidget* tree, const _Page_Node* parent, _Page_Node* node)
{
    pagetree_add_child(tree, parent, node);
}

QTreeWidgetItem* KX1tree_add_list(QTreeWidget* tree, _Page_Node* const* list, QTreeWidgetItem* sibling, int& depth,
                                  int image)
{
    // Image 1 alone hands over the alarm memory node as the extra argument. The depth is passed by
    // reference, so that successive calls can carry it on.
    return pagetree_add_list(tree, list, sibling, depth, image == 1 ? &KX1node_mem_alarm : nullptr);
}

void KX1tree_remove_bus_nodes(QTreeWidget* tree, unsigned kinds) { pagetree_remove_bus_nodes(tree, kinds); }

namespace {
QTreeWidgetItem* update_bus_on(QTreeWidget* tree, int image)
{
    // Null is returned in three cases: no usable tree or image, an unchanged type, and a type
    // without a subtree. A caller cannot tell from it that something failed.
    if (!tree || !valid_image(image))
        return nullptr;
    // read under the lock the link holds while it copies a newly read image over image 0
    std::uint16_t type;
    link_commit_edit(&type, kx1par_bytes(Qx.kx1.par[image]) + KX1_OFF(bus_type), sizeof type);
    // Compares with the type the tree was last built for, so repeated calls cost one short read
    // and leave the user's selection alone.
    if (type == Qx.kx1.main.tree_bus_type[image])
        return nullptr;
    // The earlier state is kept and put back, not simply set to true: KX1tree_rebuild calls this
    // with updates already off, and they must stay off until it has finished.
    const bool updates = tree->updatesEnabled();
    tree->setUpdatesEnabled(false);
    // Recorded before the tree is touched, so a nested call for the same type, set off by a change
    // of selection, returns at the comparison above.
    Qx.kx1.main.tree_bus_type[image] = type;
    KX1tree_remove_bus_nodes(tree, 2u | 4u);
    // Looked up after the removal, so the pointer belongs to an item that is still in the tree.
    QTreeWidgetItem* sibling = KX1tree_find_node(tree, &KX1node_taglia_drive);
    // Both additions of type 2 share this depth.
    int depth = 0;
    QTreeWidgetItem* last = nullptr;
    switch (type) {
    case 0: last = KX1tree_add_list(tree, KX1tree_io_list, sibling, depth, image); break;
    case 1: last = KX1tree_add_list(tree, KX1tree_mdb_list, sibling, depth, image); break;
    case 2: {
        // DS402 first, then DS301 before it, so that the subtree reads DS301, DS402.
        QTreeWidgetItem* ds402 = KX1tree_add_list(tree, KX1tree_ds402_list, sibling, depth, image);
        last = KX1tree_add_list(tree, KX1tree_ds301_list, ds402, depth, image);
        break;
    }
    // With a type such as 3 the old subtree is gone and last stays null. The type is recorded all
    // the same, so the next call does not repeat the work.
    default: break;  // no fieldbus subtree
    }
    // The page shown belonged to the old fieldbus (its item went with the subtree): it
    // goes, and the new subtree's top page takes its place.
    if (Qx.kx1.main.cur_node[image] && !pagetree_current_item(tree)) {
        // The page is destroyed before another item is selected, so that the old page is not still
        // recorded as current when the selection changes. Without a new subtree the first
        // top-level item is chosen; in an empty tree there is none, and nothing is selected.
        KX1main_destroy_page(image);
        if (QTreeWidgetItem* to = last ? last : tree->topLevelItem(0))
            tree->setCurrentItem(to);
    }
    tree->setUpdatesEnabled(updates);
    return last;
}
}  // namespace

QTreeWidgetItem* KX1tree_update_bus(int image) { return update_bus_on(KX1tree_get_view(image), image); }

void KX1tree_rebuild(QTreeWidget* tree, _Page_Node* const* root_list, QTreeWidgetItem* sibling, int image)
{
    if (!tree)
        return;
    {
        // Clearing, filling and selecting would each send selection signals for a tree that is
        // only half built. They stay blocked to the end of this scope, so slots connected to the
        // tree do not learn of the item selected here.
        const QSignalBlocker block(tree);
        const bool updates = tree->updatesEnabled();
        tree->setUpdatesEnabled(false);
        // Deletes the items themselves, so item pointers a caller took from this tree are no
        // longer valid afterwards.
        tree->clear();
        // 0xFFFF differs from types 0, 1 and 2, so update_bus_on builds the subtree even when the
        // type is the same as before the rebuild. With the old value left in place it would return
        // early and the cleared tree would have no fieldbus subtree.
        if (valid_image(image))
            Qx.kx1.main.tree_bus_type[image] = 0xFFFF;
        int depth = 0;
        KX1tree_add_list(tree, root_list, sibling, depth, image);
        // Must follow the root list, because it searches the tree for KX1node_taglia_drive. It
        // also takes the tree as an argument, so a rebuild works on a tree that was not registered
        // as a view.
        update_bus_on(tree, image);
        // Comes after the fieldbus update and so overrides any selection made there: a rebuilt
        // tree starts at its first item.
        if (QTreeWidgetItem* top = tree->topLevelItem(0))
            tree->setCurrentItem(top);
        tree->setUpdatesEnabled(updates);
    }
    // Runs after the blocker is gone, so the tree sends signals again. The nodes that depend on
    // the drive line are in no list, so each rebuild loses them and the hook is the chance to add
    // them again.
    if (drive_line_hook)
        drive_line_hook(tree);
}

void KX1tree_apply_drive_line(QTreeWidget* tree, unsigned line)
{
    if (!tree)
        return;
    if (line == 0) {
        pagetree_remove_node(tree, &KX1node_resistenza_fren);
        pagetree_remove_node(tree, &KX1node_fan_ctrl);
        return;
    }
    if (!KX1tree_find_node(tree, &KX1node_resistenza_fren))
        KX1tree_add_child(tree, &KX1node_setup_avanzato, &KX1node_resistenza_fren);
    if (!KX1tree_find_node(tree, &KX1node_fan_ctrl))
        KX1tree_add_child(tree, &KX1node_taglia_drive, &KX1node_fan_ctrl);
}

// There is one hook for both trees, and a new one replaces the old; nullptr switches it off.
// Setting it does not run it, so trees already built stay as they are until the next rebuild.
void KX1tree_set_drive_line_hook(void (*hook)(QTreeWidget* tree)) { drive_line_hook = hook; }

void KX1main_show_page(int image, QWidget* parent)
{
    // The check has to come first: KX1tree_get_view would accept a wrong number, but cur_node
    // would be read outside its bounds.
    if (valid_image(image))
        pagetree_switch_page(KX1tree_get_view(image), image, parent, Qx.kx1.main.cur_node[image]);
}

void KX1main_destroy_page(int image)
{
    // Also used by update_bus_on when the shown page belonged to the fieldbus that has just been
    // removed.
    if (valid_image(image))
        pagetree_destroy_current(KX1tree_get_view(image), image, Qx.kx1.main.cur_node[image]);
}

void KX1main_refresh_page()
{
    // Read once into a local, so that the range check and both uses below work with the same
    // number.
    const int image = Qx.kx1.cur_image;
    if (!valid_image(image))
        return;
    page_show_values(Qx.kx1.main.cur_node[image], image);
}

// The language is an index into the title arrays: 0 Italian, 1 English, 2 French. No range check
// is made on the image, so any number but 0 retitles the view of image 1.
void KX1main_set_node_titles(int image, unsigned language) { pagetree_retitle(KX1tree_get_view(image), language); }
