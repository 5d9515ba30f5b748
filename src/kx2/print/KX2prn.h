#pragma once
// The KX2 parameter lists as they are printed: the line makers that turn one image
// field (or live value) into a print line with its code, name, value and unit, and
// the builders of the four print sets (input/output, Modbus, CANopen, EtherCAT
// control) over image 0 (the connected drive) or image 1 (the drive file).
#include <cstdint>
#include <string>

#include "core/Kx2par.h"

struct _Obj_Rec;

// Value colours (0x00BBGGRR).
enum : std::uint32_t {
    KX2PRN_BLACK = 0x000000,
    KX2PRN_GREEN = 0x008000,
    KX2PRN_RED = 0x0000FF,
    KX2PRN_GREY = 0x808080,
};

// Print sets of the list print context.
enum : std::int16_t { KX2PRN_SET_IO = 0, KX2PRN_SET_MODBUS = 1, KX2PRN_SET_CANOPEN = 2, KX2PRN_SET_ETHERCAT = 3 };

// ---- formatting ----
// Code text of a row under a bus type: "----", "[0165h,0166h]", "[6060h,0]", "[12,3]".
void KX2prn_format_code(const _Obj_Rec& row, std::uint16_t bus, char* buf, unsigned size);
// Value of the variable as the row describes it, scaled by 10^decimals.
void KX2prn_format_value(const _Obj_Rec& row, const void* variable, std::uint16_t bus, unsigned decimals, char* buf,
                         unsigned size);
// Value in hexadecimal with at least `digits` digits and "h".
void KX2prn_format_hex(const _Obj_Rec& row, const void* variable, std::uint16_t bus, unsigned digits, char* buf,
                       unsigned size);
// Raw value of the variable as the row describes it (sign-extended when signed).
std::int64_t KX2prn_read_value(const _Obj_Rec& row, const void* variable, std::uint16_t bus);

// ---- line makers ----
// Each looks the variable up under the bus type and adds nothing when it has no row
// (the lookup reports it). `image` is the image whose motor type decides the unit;
// `unit` stands in for a row that has none.
void KX2prn_add_par(const void* variable, std::uint16_t bus, const _Kx2_Par* image, unsigned decimals,
                    const char* unit = nullptr);
void KX2prn_add_par_named(const void* variable, std::uint16_t bus, const _Kx2_Par* image, unsigned decimals,
                          const char* desc, const char* unit);
void KX2prn_add_par_hex(const void* variable, std::uint16_t bus, const _Kx2_Par* image, unsigned digits);
void KX2prn_add_value_text(const void* variable, std::uint16_t bus, std::uint32_t colour, const char* value);
void KX2prn_add_desc_value(const void* variable, std::uint16_t bus, const char* desc, std::uint32_t colour,
                           const char* value);
void KX2prn_add_desc_value_unit(const void* variable, std::uint16_t bus, const char* desc, const char* unit,
                                std::uint32_t colour, const char* value);
void KX2prn_add_on_off(const void* variable, std::uint16_t bus, const char* desc, bool flag);
void KX2prn_add_table_cell(std::int32_t value, unsigned decimals, std::int32_t index, std::int32_t count,
                           std::int16_t cols);
void KX2prn_add_cam_table(const std::uint16_t* points, std::int32_t count);

// ---- print sets ----
void KX2prn_add_field_bus(const _Kx2_Par* image);
void KX2prn_add_reserved_setup(const _Kx2_Par* image, std::uint16_t bus);
void KX2prn_add_drive_setup(const _Kx2_Par* image, std::uint16_t bus);
void KX2prn_add_control_setup(const _Kx2_Par* image, std::uint16_t image_index, std::uint16_t mode);
void KX2prn_add_io_mode(const _Kx2_Par* image, std::uint16_t image_index);
void KX2prn_add_modbus_mode(const _Kx2_Par* image, std::uint16_t image_index);
void KX2prn_add_canopen_mode(const _Kx2_Par* image, std::uint16_t image_index);
void KX2prn_add_ethercat_mode(const _Kx2_Par* image, std::uint16_t image_index);
// The whole list of a print set for an image (after clearing the list): the fieldbus
// group, then the set. Other sets add the fieldbus group only.
void KX2prn_build_list(const _Kx2_Par* image, std::uint16_t image_index, std::int16_t print_set);

// ---- the print commands ----
class QWidget;
// Runs the print-set dialog modally for an image index; true when it closed with OK
// (printer and print set are then in the list print context).
bool KX2prn_run_set_dialog(QWidget* owner, std::uint16_t image_index);
// Builds the list of the chosen print set for an image, paginates it and shows the
// preview or, for a print, the printer dialog and the print job. file_name: the
// printed drive file (its name goes in the page header), empty for the drive.
void KX2prn_print_image(QWidget* owner, const _Kx2_Par* image, std::uint16_t image_index, bool preview,
                        const std::string& file_name);
