#pragma once
// What the Profidrive pages of both buses share: which bus an image serves, the state
// names of the state pages, and the bit names of STW1, ZSW1 and status word 2 by mode.
#include <QString>
#include <cstdint>

#include "controls/Utxgraph.h"

// Whether the image's fieldbus is `bus` (4 Profinet, 5 Profibus). A page of the other
// bus (the drive changed its fieldbus) names, resolves and polls nothing.
bool KX2fb_prf_bus(int image, std::uint16_t bus);
// The same for Profinet / Profibus (a description's `active`).
bool KX2prfnet_bus(int image);
bool KX2prfbus_bus(int image);

// Name of a Profidrive state number (0..6 both buses, 8 the Profibus ramp off) in the
// current language; "" for any other number.
QString KX2prf_state_name(int state);

// Profinet operating mode (PNU 930) <-> list position: mode 1 and 2 are positions 0 and
// 1; any other mode has no position (-1).
int KX2prfnet_mode_to_index(std::int16_t mode);

// Bit names of the Profinet words for an operating mode. Modes 1 and 2 have their own
// tables; any other mode gets a table that names only the bits both modes share, the
// others "Device-specific".
const _Bit_Name* KX2prfnet_ctrl_bits(std::int16_t mode);
const _Bit_Name* KX2prfnet_status1_bits(std::int16_t mode);
const _Bit_Name* KX2prfnet_status2_bits(std::int16_t mode);
// Bit names of the Profibus words for a mode-list position (0..4; others as 0).
const _Bit_Name* KX2prfbus_ctrl_bits(int index);
const _Bit_Name* KX2prfbus_status1_bits(int index);
const _Bit_Name* KX2prfbus_status2_bits(int index);
