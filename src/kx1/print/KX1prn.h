#pragma once
// The KX1 parameter lists as they are printed: the line makers that turn one field of
// a KX1 image (or a CANopen object held by the link state) into a print line with its
// code, name, value and unit, the builders of the three print sets (input/output,
// Modbus and CANopen control) over image 0 (the connected drive) or image 1 (the drive
// file), the print-set dialog and the list print.
#include <cstdint>
#include <string>

#include "core/Kx1par.h"

struct _Obj_Rec;
class QWidget;

// Print sets of the list print context.
enum : std::int16_t { KX1PRN_SET_IO = 0, KX1PRN_SET_MODBUS = 1, KX1PRN_SET_CANOPEN = 2 };

// ---- formatting (bus type: 0 none, 1 Modbus, 2 CANopen) ----
// Code text: "----", "[0151h]", "[015Bh,015Ch]" (first register of a pair), "[6040h,0]".
void KX1prn_format_code(const _Obj_Rec& row, std::uint16_t bus, char* buf, unsigned size);
// Value of the field as the row describes it, scaled by 10^decimals.
void KX1prn_format_value(const _Obj_Rec& row, const void* field, std::uint16_t bus, int decimals, char* buf,
                         unsigned size);
// Value in hexadecimal with at least `digits` upper-case digits and "h".
void KX1prn_format_hex(const _Obj_Rec& row, const void* field, std::uint16_t bus, int digits, char* buf, unsigned size);
// Raw value of the field: the row's width (4 bytes for a Modbus register pair under bus
// types 0 and 1), sign-extended for a signed row; other widths read as 0.
std::int64_t KX1prn_read_value(const _Obj_Rec& row, const void* field, std::uint16_t bus);

// ---- line makers ----
// Each looks the field up under the bus type and adds nothing when it has no row (the
// lookup reports it). `image` is the image whose motor type decides the unit.
void KX1prn_add_par(const _Kx1_Par* image, const void* field, int decimals, std::uint16_t bus);
void KX1prn_add_par_named(const _Kx1_Par* image, const void* field, int decimals, std::uint16_t bus, const char* desc,
                          const char* unit);
void KX1prn_add_par_hex(const _Kx1_Par* image, const void* field, int digits, std::uint16_t bus);
void KX1prn_add_par_hex_named(const void* field, int digits, std::uint16_t bus, const char* desc, const char* unit);
void KX1prn_add_value_text(const void* field, std::uint16_t bus, std::uint32_t colour, const char* value);
void KX1prn_add_desc_value(const void* field, std::uint16_t bus, const char* desc, std::uint32_t colour,
                           const char* value);
void KX1prn_add_desc_value_unit(const void* field, std::uint16_t bus, const char* desc, const char* unit,
                                std::uint32_t colour, const char* value);
void KX1prn_add_on_off(const void* field, std::uint16_t bus, const char* desc, bool flag);
void KX1prn_add_bit_field(const void* field, std::uint16_t bus, int first_bit, int bit_count, const char* desc,
                          bool flag);
void KX1prn_add_table_cell(std::int32_t value, int decimals, std::int32_t index, std::int32_t count, std::int16_t cols);

// ---- print sets ----
void KX1prn_add_field_bus(const _Kx1_Par* image);
void KX1prn_add_reserved_setup(const _Kx1_Par* image, std::uint16_t bus);
void KX1prn_add_drive_setup(const _Kx1_Par* image, std::uint16_t bus);
void KX1prn_add_control_setup(const _Kx1_Par* image, std::uint16_t bus);
void KX1prn_add_io_mode(const _Kx1_Par* image);
void KX1prn_add_modbus_mode(const _Kx1_Par* image);
void KX1prn_add_canopen(const _Kx1_Par* image, std::uint16_t image_index);
void KX1prn_add_rpdo(const _Kx1_Par* image, const void* comm, const void* map, const char* label, std::uint16_t bus);
void KX1prn_add_tpdo(const _Kx1_Par* image, const void* comm, const void* map, const char* label, std::uint16_t bus);
// The whole list of a print set (after clearing the list): the fieldbus group, then the
// set; any other set adds the fieldbus group only.
void KX1prn_build_list(const _Kx1_Par* image, std::uint16_t image_index, std::int16_t print_set);

// ---- the print commands ----
// Runs the print-set dialog modally; true when it closed with OK (printer and print set
// are then in the list print context).
bool KX1prn_run_set_dialog(QWidget* owner);
// Builds the list of the print set for an image, paginates it and shows the preview or,
// for a print, the printer dialog and the print job. `image` is image 0 (the connected
// drive) or image 1 (the drive file); file_text: the printed drive file, whose name goes
// in the page footer, empty for the drive.
void KX1main_print(QWidget* window, const _Kx1_Par* image, std::int16_t print_set, bool preview,
                   const std::string& file_text);
// The Print and Print Preview commands of the KX1 main window: the no-printer warning, or
// the drive-information request, the print-set dialog and the print of image 0.
void KX1main_print_command(QWidget* window, bool preview);
