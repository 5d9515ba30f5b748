#pragma once
// Fieldbus tables of the KX2 family: CANopen modes of operation and their list
// position, the EMCY codes of the alarms, the Profidrive standard telegram.
#include <cstdint>

// Modes of operation in the order of the mode combo boxes.
extern const std::int8_t KX2can_modes[10];
int KX2can_mode_to_index(int mode);   // 0 for a mode not in the list
int KX2can_index_to_mode(int index);  // 1 for an index not in the list

// EMCY code of alarm n in entry n + 1 (entry 0 is 0; 0 marks an alarm without code);
// one table for product lines 0 and 1, one for line 2.
extern const std::uint16_t KX2can_emcy_codes[2][33];
// Alarm number of an EMCY code reported by the drive, or -1.
int KX2can_emcy_to_alarm(std::uint16_t code);

// Profidrive standard telegram: setpoint and actual-value PNU lists.
struct _Prf_Telegram {
    const std::uint16_t* setpoint;
    std::uint16_t setpoint_bytes;
    const std::uint16_t* actual;
    std::uint16_t actual_bytes;
};
extern const std::uint16_t KX2prfdrv_setpoint_list[8];
extern const std::uint16_t KX2prfdrv_actual_list[7];
extern const _Prf_Telegram KX2prfdrv_telegrams;
