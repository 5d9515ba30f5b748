#pragma once
// The drive's alarm word as a list of alarms and warnings, shared by the system-state
// window and the Profidrive alarm page: each set bit 0..27 becomes one entry, in bit
// order, with its name and its code text.
#include <QString>
#include <cstdint>

// Bits that stop the drive; the others are warnings.
constexpr std::uint32_t KX2ALARM_STOP_MASK = 0x1FF23FFF;
// Bits of the alarm word that are listed.
constexpr unsigned KX2ALARM_LISTED_BITS = 28;

// The alarms listed: entry = bit number (bits 0-5), bit 7 set for a stopping alarm.
struct _Alarm_List {
    std::uint8_t entry[KX2ALARM_LISTED_BITS] = {};
    std::uint8_t count = 0;
};

// The list of the set bits 0..27 of an alarm word (higher bits are not listed).
_Alarm_List KX2alarm_list_build(std::uint32_t word);
// Code text of a list entry: "FA - [05]" for the alarm of bit 4, "F  - [15]" for the
// warning of bit 14.
QString KX2allarmi_code_text(std::uint8_t entry);
// Name of the alarm of a list entry in the current language ("-----" for a bit the
// name table does not know).
QString KX2alarm_name(std::uint8_t entry);
