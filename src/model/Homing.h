#pragma once
// Homing methods as positions of the homing-method lists of the pages.
#include <cstdint>

// KX2: 36 methods in list order: -4..-1, 0, 1..14, 17..30, 33, 34, 35.
extern const std::int8_t KX2homing_methods[36];
// Position of the first entry equal to the method; 4 (method 0) when it is not listed.
int KX2get_homing_index(int method);
// Method at a list position (0..35; others give method 0).
int KX2get_homing_method(int position);

// KX1: the list 0..14, 17..30, 33, 34, 35.
int KX1get_homing_index(int method);
int KX1get_homing_method(int position);
