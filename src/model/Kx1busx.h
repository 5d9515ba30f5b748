#pragma once
// KX1 object dictionaries: the general, Modbus and CANopen tables, their copies
// sorted by address, and the lookups that tie an image field or runtime value to
// its row under the image's fieldbus type (labels, write payloads, object lists).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Kx1link.h"
#include "model/Busdict.h"
#include "model/KX1dict_gen.h"
#include "model/KX1rt_gen.h"
#include "model/Objrec.h"

// Runtime values of the KX1 drive that the dictionaries describe.
extern _Kx1_Rt KX1rt;

// KX1 fieldbus type (image offset 110): 0 none, 1 Modbus, 2 CANopen.
// Dictionary class: 0 general, 1 Modbus, 2 CANopen.
enum : std::uint8_t { KX1_DICT_GENERAL = 0, KX1_DICT_MODBUS = 1, KX1_DICT_CANOPEN = 2 };

// KX1 flag byte of a row: bits 0-1 Modbus half (1 first register, 2 second), 2-3 lock, 4 signed.
constexpr unsigned kx1_obj_half(std::uint8_t flags) { return flags & 3u; }
constexpr unsigned kx1_obj_lock(std::uint8_t flags) { return (flags >> 2) & 3u; }
constexpr bool kx1_obj_signed(std::uint8_t flags) { return (flags & 0x10) != 0; }

// The KX1 table set of the dictionary core.
extern const _Bus_Family KX1bus_family;

// Start-up: the tables sorted by address (stable), the general address ranges and the
// EMCY table. The lookups run them when nobody has yet.
void KX1bus_sort_tables();
void KX1bus_init_ranges();

// Dictionary class of a fieldbus type: 0 and 1 -> 1, 2 -> 2, otherwise 0.
std::uint8_t KX1get_bus_dict(std::uint16_t bus_type);

// Location code of a pointer (image 0 or 1 field, runtime value, constant byte).
std::uint32_t KX1bus_location(const void* variable);
// Value of a row (image 0 for image fields), or null.
std::uint8_t* KX1bus_var_ptr(const _Obj_Rec& rec);

// Table (sorted by address) and row of a variable under a fieldbus type; null for a
// type without a table. *row is -1 when the variable has no row.
const _Obj_Rec* KX1bus_lookup(std::uint16_t bus_type, const void* variable, int* row, std::uint16_t* count,
                              std::uint8_t* cls);

// Lookups that show their message when the variable has no row.
const _Obj_Rec* KX1get_bus_ob_rec(const void* variable, int* row, std::uint16_t image_index);
const _Obj_Rec* KX1get_bus_ob(const void* variable, int* row, std::uint16_t bus_type);
bool KX1get_bus_ob_flg(const void* variable, std::uint8_t* cls, std::uint16_t* attr_flags);
// Fills the 8-byte write payload of a field of image 0 (index and value low byte first).
int KX1get_bus_wr_desc(const void* variable, std::uint8_t desc[8]);
void KX1get_bus_ob_list(_Kx1_Obj_Item* items, std::size_t count);

// Row found for a variable, or the field of a key (for the drive simulator).
struct _Kx1_Row_Ref {
    std::uint16_t index;
    std::uint8_t subindex;
    std::uint8_t cls;
    std::uint8_t size;  // bytes of the row (a Modbus register: 2)
    std::uint8_t flags;
    std::uint16_t offset;  // image offset; 0xFFFF for runtime and constant rows
};
int KX1bus_find(std::uint16_t bus_type, const void* variable, _Kx1_Row_Ref* out);
int KX1bus_find_key(std::uint8_t cls, std::uint16_t index, std::uint8_t subindex, _Kx1_Row_Ref* out);

// Texts into a caller's buffer of n bytes (NUL-terminated): the label alone, label with
// name and unit, and label followed by the caller's text.
void KX1get_bus_ob_index_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index);
void KX1get_bus_ob_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index);
void KX1get_bus_ob_str_buf(const void* variable, char* buf, std::size_t n, std::uint16_t image_index, const char* text);

// Access state of a parameter control for an edit-state byte (bit 0 editable, bit 1
// locks, bit 2 lock kind 1 allowed, bit 3 fieldbus rows editable): caption and value
// colours (class-library values) and enabled flag; false without a row.
bool KX1get_bus_ob_color(const void* variable, std::uint8_t edit_state, std::uint32_t* caption_colour,
                         std::uint32_t* value_colour, bool* enabled);

// CANopen modes of operation by list position, and the EMCY codes of alarms 0..25.
int KX1can_mode_to_index(int mode);
int KX1can_index_to_mode(int index);
extern std::uint16_t KX1can_emcy_codes[27];
int KX1can_emcy_to_alarm(std::uint16_t code);
// Alarm (0..25) that a stored error of the CANopen error history (1003h) stands for: the
// whole 32-bit value equals an entry's code; -1 for none (0 and values with a high word).
int KX1can_emcy_value_to_alarm(std::uint32_t value);
// Name (UTF-8) of that alarm in a language (0 Italian, 1 English, 2 French), or null.
const char* KX1can_emcy_alarm_name(std::uint32_t value, unsigned language);
// Modbus control type of the KX1 Modbus pages: the value, or 0 above 3.
std::uint16_t KX1mdb_limit_ctrl_type(std::uint16_t value);

// Failures ("1 INDEX NOT EXIST!" ...) go to this handler; the default keeps the text only.
using KX1bus_message_fn = Busdict_message_fn;
void KX1bus_set_message_handler(KX1bus_message_fn fn);
std::string KX1bus_last_message();
void KX1bus_clear_last_message();
