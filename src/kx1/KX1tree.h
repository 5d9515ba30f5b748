#pragma once
// The KX1 page tree: the node table, the lists the trees are built from, and the tree
// operations of both windows that show it (image 0 the main window, 1 the drive-file
// window). The fieldbus subtree follows the fieldbus type word of the image: 0 the
// I/O-control pages, 1 the Modbus pages, 2 the CANopen DS301 and DS402 pages.
#include <cstdint>

#include "core/Pagenode.h"

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Width of the widest page of every list (the factor pages); a window opens wide enough
// for it at its first start.
constexpr int KX1tree_widest_page = 706;

// General pages.
extern _Page_Node KX1node_field_bus, KX1node_motore, KX1node_mot_feedback, KX1node_setup_avanzato, KX1node_pid_vel,
    KX1node_pid_cor, KX1node_pid_pos, KX1node_mem_alarm, KX1node_modo_allarmi, KX1node_limiti, KX1node_filtro_notch,
    KX1node_fpb_iq, KX1node_output, KX1node_resistenza_fren;
// I/O control and Modbus.
extern _Page_Node KX1node_inout_control, KX1node_mdb_input, KX1node_input_flt, KX1node_mdb_factor, KX1node_mdb_pos_ctrl,
    KX1node_mdb_speed_main, KX1node_mdb_speed_aux, KX1node_mdb_speed_rampe, KX1node_mdb_torque, KX1node_mdb_gearbox,
    KX1node_mdb_gearbox_aggc, KX1node_mdb_gearbox_sgnc, KX1node_mdb_stm, KX1node_mdb_ctrl, KX1node_mdb_control,
    KX1node_mdb_ctrl_var, KX1node_mdb_pos, KX1node_mdb_pos_par, KX1node_mdb_pos_jog, KX1node_mdb_pos_hp,
    KX1node_mdb_pos_in1_tac;
// CANopen DS402 and DS301.
extern _Page_Node KX1node_ds402_stm, KX1node_ds402_ctrl, KX1node_ds402_factor, KX1node_ds402_ctrl_var,
    KX1node_ds402_pos_ctrl, KX1node_ds402_input, KX1node_ds402_position, KX1node_ds402_pos_in1_tac,
    KX1node_ds402_homing, KX1node_ds402_profile_vel, KX1node_ds402_velocity_mode, KX1node_ds402_interp,
    KX1node_ds402_torque, KX1node_ds402_gearbox, KX1node_ds402_gearbox_aggc, KX1node_ds402_gearbox_sgnc, KX1node_ds301,
    KX1node_ds301_dat_com, KX1node_ds301_emerg_store, KX1node_ds301_rpdo_map, KX1node_ds301_tpdo_map;
// Reserved pages.
extern _Page_Node KX1node_taglia_drive, KX1node_test_i2t, KX1node_soglie_tensione, KX1node_fan_ctrl;

// Null-terminated node lists.
extern _Page_Node* const
    KX1tree_root_list[];  // Field Bus, Motor Data, Advanced Setup, Control Set, Main Speed, Reserved Setup
extern _Page_Node* const KX1tree_reserved_list[];  // Reserved Setup
extern _Page_Node* const KX1tree_io_list[];        // fieldbus type 0
extern _Page_Node* const KX1tree_mdb_list[];       // 1
extern _Page_Node* const KX1tree_ds402_list[];     // 2, added first
extern _Page_Node* const KX1tree_ds301_list[];     // 2, then put before DS402

// Gives the diagram blocks their data pages and the block-data dialog (before any
// diagram is shown; the tree views call it).
void KX1tree_bind_block_pages();
// The windows register their trees; null when the window goes.
void KX1tree_set_view(int image, QTreeWidget* tree);
QTreeWidget* KX1tree_get_view(int image);

QTreeWidgetItem* KX1tree_find_node(QTreeWidget* tree, const _Page_Node* node);
void KX1tree_add_child(QTreeWidget* tree, const _Page_Node* parent, _Page_Node* node);
// Adds a node list; the drive-file tree (image 1) has no Alarm Memory.
QTreeWidgetItem* KX1tree_add_list(QTreeWidget* tree, _Page_Node* const* list, QTreeWidgetItem* sibling, int& depth,
                                  int image);
void KX1tree_remove_bus_nodes(QTreeWidget* tree, unsigned kinds);
// Replaces the fieldbus subtree when the image's fieldbus type differs from the one
// the tree was built for; returns the last item added (null: nothing changed).
QTreeWidgetItem* KX1tree_update_bus(int image);
// Builds a window's whole tree, selects the top item and applies the drive line.
void KX1tree_rebuild(QTreeWidget* tree, _Page_Node* const* root_list, QTreeWidgetItem* sibling, int image);
// Drive-line pages: the first line (0) removes Braking resistor and Fan; any other
// line adds Braking resistor under Advanced Setup and Fan under Reserved Setup.
void KX1tree_apply_drive_line(QTreeWidget* tree, unsigned line);
// Called at the end of each rebuild with the tree; the main window sets it.
void KX1tree_set_drive_line_hook(void (*hook)(QTreeWidget* tree));

// The page switch of the window of image k; nothing when the selected item is shown.
void KX1main_show_page(int image, QWidget* parent);
// Destroys the page shown for the image (window closing).
void KX1main_destroy_page(int image);
// show_values of the current node of the current image index.
void KX1main_refresh_page();
// Retitles the tree of an image in a language.
void KX1main_set_node_titles(int image, unsigned language);
