#pragma once
// State numbers of the fieldbus drive profiles: the box of the state drawing that a
// status word stands for (DS402, Modbus, Profidrive), for both families.
#include <cstdint>

// DS402, from the low byte of the statusword: 1 not ready to switch on, 2 switch on
// disabled, 3 ready to switch on, 4 switched on, 5 operation enabled, 6 quick stop
// active, 7 fault reaction active, 8 fault, 0 none of these.
int KX2can_stm_state(std::uint16_t status);
int KX1can_stm_state(std::uint16_t status);
// Modbus: the first of the bits 4, 14, 2, 3, 1, 0 that is set gives 7, 6, 4, 5, 3, 2;
// none of them 1.
int KX2mdb_stm_state(std::uint16_t status);
int KX1mdb_stm_state(std::uint16_t status);
// Profidrive, from the low byte of ZSW1: 1 switching on inhibited, 2 ready for
// switching on, 3 ready for operation, 4 operation enabled, 5 and 6 the two ready
// states with only bit 4 or only bit 5 set, 0 otherwise.
int KX2prfdrv_stm_state(std::uint16_t status);
// Profibus, from the low bytes of ZSW1 and STW1: the Profidrive states 1 to 6, and 8
// (ramp off: ready or running with ON withdrawn in STW1); 0 otherwise.
int KX2prfbus_stm_state(std::uint16_t status, std::uint16_t control);

// Profibus operating modes (PNU 930) and their list positions: 1, 2, -1, -2, -3 are the
// positions 0 to 4. Any other code gives position 0, any other position code 1.
constexpr int KX2PRFBUS_MODES = 5;
int KX2prfbus_mode_to_index(std::int16_t mode);
std::int16_t KX2prfbus_index_to_mode(int index);
// Names of a list position (0..4, others as 0) in a language (0 Italian, 1 English,
// 2 French; others as 1): the long names of the mode list and the short names of the
// main window's control-type panel.
const char* KX2prfbus_mode_name(int index, unsigned language);
const char* KX2prfbus_mode_short_name(int index, unsigned language);
