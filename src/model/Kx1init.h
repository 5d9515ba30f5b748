#pragma once
// KX1 parameter image: defaults, byte-order conversion and the program's data version.
#include <cstdint>

#include "core/Kx1par.h"
#include "core/Kx2par.h"

// The program's KX1 data version, 3.22.
constexpr std::uint8_t KX1_PC_VER_MAJOR = 3;
constexpr std::uint8_t KX1_PC_VER_MINOR = 22;
struct _Kx1_Ver {
    std::uint8_t major;
    std::uint8_t minor;
};
inline _Kx1_Ver KX1ver_pc_version() { return {KX1_PC_VER_MAJOR, KX1_PC_VER_MINOR}; }

// KX1 drive identification records: line codes 1 "PYR" (version 7.0, kept), 2 "KESTA"
// and 3 "BRANOL" (the PC data version, set by KX1ver_set_id_version). The current record
// follows the KX1 drive line of the settings: 0 record 1, any other value record 2;
// record 2 until a main window applies the line.
extern _Drv_Id KX1drv_id[3];
extern _Drv_Id* KX1drv_id_cur;
void KX1ver_set_id_version();
void KX1drv_id_select(unsigned drive_line);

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

// Runtime CANopen values (in KX1rt) set with the communication defaults: device type,
// COB-ID SYNC, identity (vendor, product code 0, revision 0), store record cleared.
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
