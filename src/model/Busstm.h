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
