#pragma once
// KX1 digital-input functions: what each of the inputs I.0 to I.5 does under a fieldbus
// type and control type, with its name in three languages.
#include <cstdint>

struct KX1in_func {
    const char* name[3];  // Italian, English, French
    bool in_use;          // false: the input does nothing (drawn grey)
};

// The function of input 0 to 5: fieldbus type 0 by the I/O control type (0 to 2), type 1
// by the Modbus control type (0 to 3), type 2 the CANopen set. A control type without a
// set, another fieldbus type or an input outside 0 to 5 gives "Not Used".
const KX1in_func& KX1input_function(std::uint16_t bus_type, std::uint16_t control_type, unsigned input);
// The named functions the CANopen input page shows on its fixed rows.
extern const KX1in_func KX1in_null_off, KX1in_pos_input1, KX1in_home_switch;
