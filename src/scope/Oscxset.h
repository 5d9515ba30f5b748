#pragma once
// Scope variables: the variable lists of the drive lines, their start-up regrouping
// and the preset configurations.
#include <cstdint>

#include "core/Setdat.h"

// One scope variable.
struct _Smp_Var {
    std::uint16_t code;             // number sent to the drive
    std::uint16_t group;            // 0 common, 1 in/out, 2 CANopen, 3 Modbus, other: removed at start-up
    const char* const* group_name;  // three languages
    const char* name[3];
    char unit[10];      // rotary motors
    char unit_lin[10];  // linear motors
    std::uint32_t num;
    std::uint32_t den;
    float factor;        // 0 = not used
    std::uint16_t kind;  // filled by the drive's answer to the scope set-up
    std::int32_t range_max;
    std::int32_t range_min;
    std::int32_t def_max;  // default scale, display units x 10^decimals
    std::int32_t def_min;
    std::uint8_t decimals;
};

// A variable list and its count.
struct _Smp_List {
    _Smp_Var* list;
    std::uint16_t count;
};

// The three lists (one per KX2 drive line; KX1 uses lists 0 and 1).
extern _Smp_List oscxset_var_lists[3];

// Group names: "Common", "In Out", "CanOpen", "ModBus", "-----", "Debug".
extern const char* const oscxset_group_names[6][3];

// Regroups a list in place: all of group 0, then 1, 2, 3 in list order; others dropped.
void oscxset_sort_var_list(_Smp_Var* list, std::uint16_t& count);
// Position of the first record with the code (0 when absent).
std::uint16_t oscxset_find_var_code(const _Smp_Var* list, std::uint16_t count, std::uint16_t code);

// Scales the three lists for the connected drive's motor (linear motors show mm and
// mm/s) and refreshes the decimals and trigger range of the configuration.
void oscxset_scale_var_list(_Smp_Var* list, std::uint16_t count);
void oscxset_apply_motor_scaling(_Osc_Cfg& cfg);

// Preset configurations, from the selected variable list of the scope state.
void oscxset_set_default_config(_Osc_Cfg& cfg);
void oscxset_set_speed_wave_config(_Osc_Cfg& cfg);
void oscxset_set_current_wave_config(_Osc_Cfg& cfg);
