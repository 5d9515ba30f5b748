#pragma once
// CANopen (and EtherCAT) DS402 positioner page: target position, profile velocity,
// acceleration, deceleration, profile type and rounding (jerk or smoothing time), with
// the drive's demand, measured and error positions shown live. Also the flag byte
// shared by the three positioner pages.
#include <cstddef>

#include "core/Vpage.h"

// Flag byte shared by the positioner pages (201Ah) and its bits.
constexpr std::size_t KX2POS_OFF_FLAGS = 7185;
constexpr unsigned KX2POS_BIT_LIMITS = 0, KX2POS_BIT_TORQUE_LIMIT = 1, KX2POS_BIT_ROUNDING_TIME = 2,
                   KX2POS_BIT_INPUT_X = 3;

// Profile type (6086h) and the item of the profile combo: -1, 0, 3 are items 0, 1, 2;
// any other value has no item (-1).
int KX2pos_profile_item(int value);
// The value of a profile item (0 for no item).
int KX2pos_profile_value(int item);

Vpage* KX2can_position_make(const _Page_Node* node, int image);
