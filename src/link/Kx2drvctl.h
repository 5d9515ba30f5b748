#pragma once
// KX2 drive-enable state machines: the PC plays the fieldbus master and steps the
// drive's control word towards what the Power and Operation requests of the remote
// panel ask for (request bits 0 and 1 of the KX2 remote flags), one value per status
// refresh; the fault-reset pulse and the halt bit. All on the GUI thread; the writes
// go through the send queue.
#include <cstdint>

// Commands of the Modbus command configuration.
enum : unsigned { KX2_MDB_ENABLE = 0, KX2_MDB_RUN = 1, KX2_MDB_RESET = 2, KX2_MDB_HALT = 3 };

// Control word of the current fieldbus type (Modbus 0300h, DS402 6040h, Profidrive
// STW1), or null for no fieldbus.
std::uint16_t* KX2bus_ctrl_word();
// Stores the value in that control word and queues its write (no coalescing, no
// store); nothing for fieldbus type 0 or an unknown type.
void KX2bus_write_ctrl_word(std::uint16_t value);
// Sends the virtual-input word with drive command code 4.
void KX2bus_send_virtual_inputs(std::uint16_t value);

// One step of the machine of a fieldbus profile.
void KX2can_drive_control();     // CANopen, EtherCAT
void KX2mdb_drive_control();     // Modbus
void KX2prfdrv_drive_control();  // Profinet (Profidrive)
void KX2prfbus_drive_control();  // Profibus

// Fault reset: a pulse on the current fieldbus type, ended by the machine after 800 ms.
void KX2bus_ctrl_cmd();
// Halt command on or off.
void KX2bus_set_ctrl_bit(bool on);
