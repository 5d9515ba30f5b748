#pragma once
// Scope variables: the variable lists of the drive lines, their start-up regrouping
// and the preset configurations.
#include <cstdint>

#include "core/Oscxvar.h"
#include "core/Setdat.h"

// A variable list and its count.
struct _Smp_List {
    _Smp_Var* list;
    std::uint16_t count;
};

// The three lists (one per KX2 drive line; KX1 uses lists 0 and 1).
extern _Smp_List oscxset_var_lists[3];

// Variables of the oldest drive product's trace files (names and units only).
extern const _Smp_List oscxset_legacy_var_list;

// Group names: "Common", "In Out", "CanOpen", "ModBus", "-----", "Debug".
extern const char* const oscxset_group_names[6][3];

// Capture lengths a configuration may hold.
constexpr std::uint32_t OSC_LENGTH_MIN = 10;
constexpr std::uint32_t OSC_LENGTH_MAX = 40000;
std::uint32_t oscxset_clamp_length(std::uint32_t length);

// Regroups a list in place: all of group 0, then 1, 2, 3 in list order; others dropped.
void oscxset_sort_var_list(_Smp_Var* list, std::uint16_t& count);
// Position of the first record with the code (0 when absent).
std::uint16_t oscxset_find_var_code(const _Smp_Var* list, std::uint16_t count, std::uint16_t code);

// Scales the three lists for the connected drive's motor (linear motors show mm and
// mm/s) and refreshes the decimals and trigger range of the configuration. The motor
// kind and pole pitch come from the connected drive's image of the family in the
// settings (KX1 image for family 0, KX2 image otherwise).
void oscxset_scale_var_list(_Smp_Var* list, std::uint16_t count);
void oscxset_apply_motor_scaling(_Osc_Cfg& cfg);

// Preset configurations, from the selected variable list of the scope state. The
// capture length ends up within 10..40,000.
void oscxset_set_default_config(_Osc_Cfg& cfg);
void oscxset_set_speed_wave_config(_Osc_Cfg& cfg);
void oscxset_set_current_wave_config(_Osc_Cfg& cfg);
