#pragma once
// Factories of the KX1 fieldbus pages of the page tree (Modbus, CANopen DS402 and the
// pages that serve every fieldbus: digital inputs and torque).
#include <QString>
#include <cstdint>

#include "core/Vpage.h"

struct _Bit_Name;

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
