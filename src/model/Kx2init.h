#pragma once
// Defaults of the KX2 parameter image and the KX2 drive identification records.
#include <cstdint>

#include "core/Kx2par.h"

// The three static identification records (product lines 0, 1, 2) and the
// current one; the current record is record 1 until a product line is applied.
extern _Drv_Id KX2drv_id[3];
extern _Drv_Id* KX2drv_id_cur;

// Data version of the image layout this program writes: 4.11.
extern const std::uint8_t KX2par_version[2];

// Copies the data version into bytes 16 and 17 of the three records. Run once at start.
void KX2ver_set_id_version();

// Makes the record of a product line (0..2; other values record 0) the current one.
void KX2drv_id_select(unsigned line);

// Product line of the settings (bits 3..4 of the KX2 flag byte).
unsigned KX2init_product_line();

// Fills one image with the defaults for a drive size and voltage class, for the
// product line of the settings and the active drive-size list; also sets the
// CANopen identity values (KX2can_init_ident).
void KX2init_axis_blocks(_Kx2_Par* p, std::uint8_t drive_size, std::uint8_t voltage_class);
// The same image for a given product line (0..2; other values line 0) with that
// line's drive-size list. Reads no settings and writes nothing but the image, so a
// simulated drive can hold the defaults of its own line.
void KX2init_axis_blocks_line(_Kx2_Par* p, std::uint8_t drive_size, std::uint8_t voltage_class, unsigned line);

// Section routines; each takes the first byte of its section and writes only there.
void KX2init_head(std::uint8_t* s);  // image bytes 2..4, s = image + 0
// Reads the over-temperature threshold of the size record and the class in byte 56.
// Without a line: the product line of the settings and the active size list.
void KX2init_drive_block(std::uint8_t* s, std::uint8_t drive_size);  // 28..87
void KX2init_drive_block(std::uint8_t* s, std::uint8_t drive_size, unsigned line);
void KX2init_voltage_limits(std::uint8_t* s);  // 38..44, s = image + 28
void KX2init_voltage_limits(std::uint8_t* s, unsigned line);
void KX2init_comm_block(std::uint8_t* s);                              // 88..139
void KX2init_control_block(std::uint8_t* s);                           // 140..195
void KX2init_motor_block(std::uint8_t* s);                             // 196..1279
void KX2init_axis_block(std::uint8_t* s, std::uint8_t voltage_class);  // 1280..1543
void KX2init_speed_block(std::uint8_t* s);                             // 1544..1623
void KX2init_homing_block(std::uint8_t* s);                            // 1624..1663
void KX2init_gear_block(std::uint8_t* s);                              // 1664..1727
void KX2init_pos_block(std::uint8_t* s);                               // 1728..3107
void KX2init_cam_block(std::uint8_t* s);                               // 3108..5363
void KX2init_torque_block(std::uint8_t* s);                            // 5364..5371
void KX2mdb_init_block(std::uint8_t* s);                               // 6384..6471
void KX2can_init_block(std::uint8_t* s, std::uint8_t node);            // 6472..7083 and the CANopen identity values
void KX2can_init_ident();
void KX2can_init_ds402(std::uint8_t* s);                    // 7084..7327
void KX2prfdrv_init_block(std::uint8_t* s);                 // 7328..8183
void KX2prfdrv_init_block(std::uint8_t* s, unsigned line);  // station name of the line

// The CANopen vendor number reported in 1018h.1: 0 (no number assigned) until a
// configuration supplies one, as on KX1.
constexpr std::uint32_t KX2CAN_VENDOR_ID = 0;
