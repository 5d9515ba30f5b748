#pragma once
// The nodes of the KX2 page tree and the lists the tree is built from: the general
// root list, the reserved list, the two product-line nodes and one subtree per fieldbus
// type. Nodes are named after the page they lead to; a node that stands in several
// lists is one record, and so is its page.
#include <cstdint>

#include "core/Pagenode.h"

// Width of the widest page of every list (the Profinet positioner); a window opens wide
// enough for it at its first start.
constexpr int KX2tree_widest_page = 871;

// General pages.
extern _Page_Node KX2node_field_bus, KX2node_motore, KX2node_mot_feedback, KX2node_observerpos, KX2node_setup_avanzato,
    KX2node_pid_vel, KX2node_pid_cor, KX2node_pid_pos, KX2node_mem_alarm, KX2node_modo_allarmi, KX2node_limiti,
    KX2node_filtro_notch, KX2node_fpb_iq, KX2node_output, KX2node_data_var;
// Reserved pages.
extern _Page_Node KX2node_taglia_drive, KX2node_test_i2t, KX2node_soglie_tensione, KX2node_fan_ctrl;
// Page reached from the control diagram (in no list).
extern _Page_Node KX2node_pid_flux;
// Pages that the product line adds (in no list).
extern _Page_Node KX2node_resistenza_fren, KX2node_out_analog;

// I/O control (no fieldbus) and Modbus.
extern _Page_Node KX2node_inout_control, KX2node_inout_input, KX2node_input_flt, KX2node_mdb_stm, KX2node_mdb_ctrl,
    KX2node_mdb_control, KX2node_mdb_ctrl_var, KX2node_mdb_input, KX2node_mdb_factor, KX2node_mdb_pos_ctrl,
    KX2node_mdb_pos, KX2node_mdb_pos_par, KX2node_mdb_pos_hp, KX2node_mdb_jog_pos, KX2node_mdb_pos_tac, KX2node_mdb_vel,
    KX2node_mdb_vel_aux, KX2node_mdb_rampe, KX2node_mdb_gearbox, KX2node_mdb_gearbox_aggc, KX2node_mdb_gearbox_sgnc,
    KX2node_mdb_axis_hp, KX2node_mdb_jog_gearbox, KX2node_mdb_torque, KX2node_mdb_cam, KX2node_mdb_cam_set,
    KX2node_mdb_cam_agg, KX2node_mdb_cam_sga, KX2node_mdb_jog_cam;

// CANopen DS301 and DS402, EtherCAT.
extern _Page_Node KX2node_can_ds301, KX2node_ds301_comm, KX2node_ds301_alarm, KX2node_ds301_rpdo, KX2node_ds301_tpdo,
    KX2node_ds402_stm, KX2node_ds402_ctrl, KX2node_ds402_factor, KX2node_ds402_ctrl_var, KX2node_ds402_pos_ctrl,
    KX2node_ds402_input, KX2node_ds402_touch, KX2node_ds402_position, KX2node_ds402_pos_inx, KX2node_ds402_homing,
    KX2node_ds402_profile_vel, KX2node_ds402_vel_mode, KX2node_ds402_interp, KX2node_ds402_torque,
    KX2node_ds402_gearbox, KX2node_ds402_gearbox_aggc, KX2node_ds402_gearbox_sgnc, KX2node_ecat_stm, KX2node_ecat_dc,
    KX2node_ecat_wdog, KX2node_ecat_sm, KX2node_ecat_ds301, KX2node_ecat_sm_pdo, KX2node_ecat_sm_sync;

// Profinet, Profidrive and Profibus.
extern _Page_Node KX2node_prfnet_com, KX2node_prfnet_du_ident, KX2node_prfnet_do_ident, KX2node_prfnet_access,
    KX2node_prfnet_stm, KX2node_prfnet_ctrl, KX2node_prfnet_ctrl_var, KX2node_prfnet_map_active,
    KX2node_prfnet_map_custom, KX2node_prfdrv_alarm, KX2node_prfnet_fault_buffer, KX2node_prfdrv_factor,
    KX2node_prfnet_input, KX2node_prfnet_touch, KX2node_prfnet_vel, KX2node_prfnet_pos, KX2node_prfnet_pos_ctrl,
    KX2node_prfnet_pos_inx, KX2node_prfdrv_homing, KX2node_prfdrv_jog, KX2node_prfbus_du_ident, KX2node_prfbus_stm,
    KX2node_prfbus_ctrl, KX2node_prfbus_ctrl_var, KX2node_prfbus_avg, KX2node_prfbus_input, KX2node_prfbus_vel_dig,
    KX2node_prfbus_vel_an, KX2node_prfbus_pos, KX2node_prfbus_pos_ctrl, KX2node_prfbus_pos_inx, KX2node_prfbus_torque;

// Null-terminated node lists.
extern _Page_Node* const KX2tree_root_list[];      // the general tree
extern _Page_Node* const KX2tree_reserved_list[];  // Reserved Setup alone
extern _Page_Node* const KX2tree_io_list[];        // fieldbus type 0
extern _Page_Node* const KX2tree_mdb_list[];       // 1 Modbus
extern _Page_Node* const KX2tree_ds402_list[];     // 2 CANopen, added first
extern _Page_Node* const KX2tree_ds301_list[];     // 2 CANopen, then put before DS402
extern _Page_Node* const KX2tree_ecat_list[];      // 3 EtherCAT
extern _Page_Node* const KX2tree_prfnet_list[];    // 4 Profinet
extern _Page_Node* const KX2tree_prfbus_list[];    // 5 Profibus

// Number of fieldbus types that have a subtree (0..5).
constexpr std::uint16_t KX2TREE_BUS_TYPES = 6;

// Gives the blocks of the control diagrams the pages their double-click opens.
void KX2tree_bind_block_pages();
