#pragma once
// KX1 drive-enable state machines (CANopen DS402 and Modbus), the fault-reset pulse
// and the halt bit. The KX1 main window calls the machine of its fieldbus at every
// status refresh while remote control is on; requests are bits 0 and 1 of the KX1
// remote flags. GUI thread; the writes go through the KX1 send queue.
#include <cstdint>

// Control word of the KX1 image's fieldbus type (1 Modbus 0300h, 2 CANopen 6040h),
// or null.
std::uint16_t* KX1bus_ctrl_word();
// Stores the value and queues its write; nothing for any other fieldbus type.
void KX1bus_write_ctrl_word(std::uint16_t value);

void KX1can_drive_control();
void KX1mdb_drive_control();

// Fault reset: clear, set, nine polls, clear. Halt on or off.
void KX1bus_pulse_ctrl_bit();
void KX1bus_set_ctrl_bit(bool on);
