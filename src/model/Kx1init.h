#pragma once
// KX1 parameter image: defaults, byte-order conversion and the program's data version.
#include <cstdint>

#include "core/Kx1par.h"

// The program's KX1 data version, 3.22.
constexpr std::uint8_t KX1_PC_VER_MAJOR = 3;
constexpr std::uint8_t KX1_PC_VER_MINOR = 22;
struct _Kx1_Ver {
    std::uint8_t major;
    std::uint8_t minor;
};
inline _Kx1_Ver KX1ver_pc_version() { return {KX1_PC_VER_MAJOR, KX1_PC_VER_MINOR}; }

// Fills the image with the defaults in PC byte order and returns it. The over-temperature
// value comes from the active drive-size list, the bus-voltage limits from the drive
// line of the settings.
_Kx1_Par& KX1init_drive_data(_Kx1_Par& p, std::uint8_t drive_size, std::uint8_t voltage_class);

void KX1init_head(_Kx1_Par& p);
void KX1init_drive_block(_Kx1_Par& p);
void KX1init_voltage_limits(_Kx1_Par& p);
void KX1init_comm_block(_Kx1_Par& p);
void KX1init_ctrl_mode(_Kx1_Par& p);
void KX1init_motor_data(_Kx1_Par& p);
void KX1init_loop_block(_Kx1_Par& p);
void KX1init_pos_table(_Kx1_Par& p);
void KX1mdb_init_block(_Kx1_Par& p);
void KX1can_init_block(_Kx1_Par& p, std::uint8_t node);
void KX1can_init_ds402(_Kx1_Par& p);

// Runtime CANopen values set with the communication defaults.
struct _Kx1_Can_Runtime {
    std::uint32_t device_type;
    std::uint32_t cob_sync;
    std::uint32_t vendor_id;
    std::uint32_t product_code;
    std::uint32_t revision;
    std::uint8_t block[28];
};
extern _Kx1_Can_Runtime KX1can_runtime;
void KX1can_init_ident();

// Reverses the bytes of every multi-byte field in place (both directions).
void KX1swap_drive_data(_Kx1_Par& p);

// XOR of bytes 1..2411, the value of the check byte.
std::uint8_t kx1par_check(const _Kx1_Par& p);

// One run of the byte-order list: `count` consecutive fields of `width` bytes.
struct _Kx1_Swap_Run {
    std::uint16_t offset;
    std::uint8_t count;
    std::uint8_t width;
};
extern const _Kx1_Swap_Run KX1swap_list[];
extern const unsigned KX1swap_list_len;
