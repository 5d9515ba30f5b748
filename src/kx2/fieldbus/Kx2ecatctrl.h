#pragma once
// EtherCAT texts and decoding shared by the EtherCAT pages.
#include <QString>
#include <cstdint>
#include <cstddef>

// Text of a sync mode (CoE 1C32h/1C33h sub 1, object 2057h): "[0] Free Run",
// "[1] SM2 event", "[2] DC Sync0"; a value outside the table shows "-----".
QString KX2ecat_sync_mode_text(unsigned mode);

// EtherCAT state index of an AL status byte: bit 0 Init (0), bit 1 Pre-Operational
// (1), bit 2 Safe-Operational (2), bit 3 Operational (3), tested in that order; none of
// them gives 1. The error indication bit (4) is not decoded.
int KX2ecat_al_state_index(std::uint8_t al_status);
// Name of a state index 0..3 ("Init" .. "Operational"); "-----" outside.
QString KX2ecat_state_name(int index);
// Text of an AL status code (0000h..0060h); "-----" from 0061h on.
QString KX2ecat_al_status_code_text(unsigned code);

// Watchdog time in whole milliseconds: (divider + 2) x time x 40 ns, truncated.
std::int64_t KX2ecat_watchdog_ms(std::uint16_t divider, std::uint16_t time);
// A 32-bit sign-and-magnitude value (bit 31 the sign, bits 0-30 the magnitude).
std::int64_t KX2ecat_sign_magnitude(std::uint32_t raw);
// Sync manager control register: operation mode (bits 1:0) and direction (bits 3:2).
QString KX2ecat_sm_mode_text(std::uint8_t control);
QString KX2ecat_sm_direction_text(std::uint8_t control);

// Copies a value of the ESC register mirror (`size` bytes; the runtime record is
// packed, so the values are copied bytewise) from its landing field, read under the
// link's data lock, into the shown field when they differ; true when it did.
bool KX2ecat_take(void* field, const void* landing, std::size_t size);

struct _Obj_Item;
// The list read of the watchdog and DC sync pages: when more than `spacing` ms passed
// since the last accepted read, one read alternating between the two lists (the flag
// flips on every attempt: the object list while it is clear, the register list while
// it is set); an accepted read stores the time.
void KX2ecat_poll_alternate(const _Obj_Item* registers, std::uint16_t register_count, const _Obj_Item* objects,
                            std::uint16_t object_count, bool& alternate, std::uint32_t& last_request,
                            std::uint32_t spacing);
// Spacing of those reads.
constexpr std::uint32_t KX2ECAT_SPACING_ALT = 25;
