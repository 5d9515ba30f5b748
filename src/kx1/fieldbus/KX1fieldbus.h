#pragma once
// Factories of the KX1 fieldbus pages of the page tree (Modbus, CANopen DS402 and the
// pages that serve every fieldbus: digital inputs and torque).
#include <QString>
#include <cstdint>

#include "core/Vpage.h"

struct _Bit_Name;
class Uimage;

Vpage* KX1mdb_stm_make(const _Page_Node* node, int image);
Vpage* KX1mdb_ctrl_make(const _Page_Node* node, int image);
Vpage* KX1mdb_control_make(const _Page_Node* node, int image);
Vpage* KX1mdb_ctrl_var_make(const _Page_Node* node, int image);
Vpage* KX1mdb_input_make(const _Page_Node* node, int image);
Vpage* KX1mdb_torque_make(const _Page_Node* node, int image);
Vpage* KX1ds402_stm_make(const _Page_Node* node, int image);
Vpage* KX1ds402_ctrl_make(const _Page_Node* node, int image);
Vpage* KX1ds402_ctrl_var_make(const _Page_Node* node, int image);
Vpage* KX1ds402_input_make(const _Page_Node* node, int image);
Vpage* KX1ds402_torque_make(const _Page_Node* node, int image);
Vpage* KX1mdb_speed_rampe_make(const _Page_Node* node, int image);
Vpage* KX1mdb_speed_main_make(const _Page_Node* node, int image);
Vpage* KX1mdb_speed_aux_make(const _Page_Node* node, int image);
Vpage* KX1mdb_pos_make(const _Page_Node* node, int image);
Vpage* KX1mdb_pos_par_make(const _Page_Node* node, int image);
Vpage* KX1mdb_pos_jog_make(const _Page_Node* node, int image);
Vpage* KX1mdb_pos_hp_make(const _Page_Node* node, int image);
Vpage* KX1mdb_pos_ctrl_make(const _Page_Node* node, int image);
Vpage* KX1mdb_pos_in1_tac_make(const _Page_Node* node, int image);
Vpage* KX1ds402_position_make(const _Page_Node* node, int image);
Vpage* KX1ds402_pos_ctrl_make(const _Page_Node* node, int image);
Vpage* KX1ds402_homing_make(const _Page_Node* node, int image);
Vpage* KX1ds402_interp_make(const _Page_Node* node, int image);
Vpage* KX1ds402_pos_in1_tac_make(const _Page_Node* node, int image);
Vpage* KX1ds402_profile_vel_make(const _Page_Node* node, int image);
Vpage* KX1ds402_velocity_mode_make(const _Page_Node* node, int image);
Vpage* KX1mdb_gearbox_make(const _Page_Node* node, int image);
Vpage* KX1mdb_gearbox_aggc_make(const _Page_Node* node, int image);
Vpage* KX1mdb_gearbox_sgnc_make(const _Page_Node* node, int image);
Vpage* KX1ds402_gearbox_make(const _Page_Node* node, int image);
Vpage* KX1ds402_gearbox_aggc_make(const _Page_Node* node, int image);
Vpage* KX1ds402_gearbox_sgnc_make(const _Page_Node* node, int image);

// Items of the engaging and disengaging mode combos: 3 modes x 3 languages.
extern const char* const KX1grbx_mode_items[9];

// The ramp drawing of the ramps page on its picture control (acceleration,
// deceleration and jerk raw; emphasis 0 none, 1 acceleration, 2 deceleration, 3 jerk;
// direction 1 CW, 2 CCW).
void KX1mdb_draw_ramp(Uimage* image, std::uint32_t acc, std::uint32_t dec, std::uint32_t jerk, std::uint8_t emphasis,
                      std::uint8_t direction, bool s_shape);

// State names in the current language: Modbus states 0 to 7, DS402 states 0 to 8 (an
// empty text for any other number).
QString KX1mdb_stm_state_name(int state);
QString KX1can_stm_state_name(int state);

// Bit names of the Modbus words for a control type (outside 0 to 3: type 0): word 0 the
// control word, 1 the status word, 2 the aux status word.
void KX1mdb_word_names(int word, std::uint16_t type, _Bit_Name out[16]);
// Bit names of the DS402 controlword (word 0) and statusword (word 1) for a mode index
// (outside 0 to 6: index 0).
void KX1can_word_names(int word, int mode_index, _Bit_Name out[16]);
