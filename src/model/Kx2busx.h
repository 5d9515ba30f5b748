#pragma once
// KX2 object dictionaries: the five tables, their working copies sorted by
// address, and the lookups that tie an image field or runtime value to its row
// under a fieldbus type (labels, write descriptors, object lists, access state).
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <string>

#include "model/Busdict.h"
#include "model/KX2dict_gen.h"
#include "model/Objrec.h"
#include "model/Kx2rt.h"

// Dictionary class: 0 general, 1 Modbus, 2 CANopen (also EtherCAT), 3 Profinet, 4 Profibus.
enum : std::uint8_t {
    KX2_DICT_GENERAL = 0,
    KX2_DICT_MODBUS = 1,
    KX2_DICT_CANOPEN = 2,
    KX2_DICT_PROFINET = 3,
    KX2_DICT_PROFIBUS = 4
};
// Fieldbus type: 0 none, 1 Modbus, 2 CANopen, 3 EtherCAT, 4 Profinet, 5 Profibus.
enum : std::uint16_t {
    KX2_BUS_NONE = 0,
    KX2_BUS_MODBUS = 1,
    KX2_BUS_CANOPEN = 2,
    KX2_BUS_ETHERCAT = 3,
    KX2_BUS_PROFINET = 4,
    KX2_BUS_PROFIBUS = 5
};

// One entry of a page's object list.
struct _Obj_Item {
    std::uint16_t index = 0;
    std::uint8_t subindex = 0;
    void* variable = nullptr;  // field whose row is looked up (set by the page)
    void* landing = nullptr;   // where the polled value is stored (set by the page)
    std::uint8_t cls = 0;
    std::uint8_t attribute = 0;
    std::uint8_t flags = 0;
};

// Single-object request: an object-list entry plus the expected reply length.
struct _Obj_Req : _Obj_Item {
    std::uint16_t length = 0;
};

// Address ranges of the general dictionary, and the five tables by dictionary class.
extern _Bus_Range KX2bus_ranges[8];
extern const _Bus_Dict KX2bus_dicts[5];
// The KX2 table set of the dictionary core.
extern const _Bus_Family KX2bus_family;

// Counters of the mappable Profinet rows (setpoint and actual-value rows).
extern std::uint16_t KX2bus_mapped_setpoint;
extern std::uint16_t KX2bus_mapped_actual;

// Start-up: range ends, working copies, mappable counters. Lookups run the
// first two themselves when nobody has yet.
void KX2bus_init_ranges();
void KX2bus_init_dicts();
void KX2bus_count_mapped();

// Bus types.
std::uint8_t KX2get_bus_dict(std::uint16_t bus_type);
std::uint16_t KX2get_bus_type_drive();
std::uint16_t KX2get_bus_type(std::uint16_t image_index);
// The fieldbus type the lookups use for the connected drive (image 0). The model
// owns it; the main window sets it whenever it settles the type of image 0.
std::uint16_t KX2bus_current_type();
void KX2bus_set_current_type(std::uint16_t bus_type);
// Drive product ID of the identification reply (787600 is the QEM line); set by the link.
extern std::atomic<std::uint32_t> KX2bus_product_id;  // written by the link thread

// Location code of a pointer (image 0 or 1 field, runtime value, constant byte).
std::uint32_t KX2bus_location(const void* variable);
// Pointer to the value of a row (image 0 for image fields), or null.
std::uint8_t* KX2bus_var_ptr(const _Obj_Rec& rec);

// Lookups. Tables returned are working copies (sorted by address).
const _Obj_Rec* KX2bus_lookup(std::uint16_t bus_type, const void* variable, int* row, std::uint16_t* count,
                              std::uint8_t* cls);
const _Obj_Rec* KX2bus_lookup_loc(std::uint16_t bus_type, std::uint32_t location, int* row, std::uint16_t* count,
                                  std::uint8_t* cls);
const _Obj_Rec* KX2get_bus_ob_rec(const void* variable, int* row, std::uint16_t image_index);
const _Obj_Rec* KX2get_bus_ob_rec2(const void* variable, int* row, std::uint16_t bus_type);
bool KX2get_bus_ob_flg(const void* variable, std::uint8_t* cls, std::uint16_t* attr_flags);
bool KX2get_bus_wr_desc(const void* variable, _Wr_Desc* desc);
void KX2get_bus_ob_list(_Obj_Item* items, std::size_t count);
bool KX2get_bus_ob(_Obj_Req* item);
int KX2find_bus_ob_addr(std::uint32_t location, const _Obj_Rec* table, std::uint16_t count);
int KX2find_bus_ob_index(std::uint16_t index, std::uint16_t subindex, const _Obj_Rec* table, std::uint16_t count);

// Texts into a caller's buffer of n bytes (cleared first, NUL-terminated).
void KX2get_bus_ob_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index);
void KX2get_bus_ob_index_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index);
void KX2get_bus_ob_name(const void* variable, char* buf, std::size_t n, std::uint16_t image_index);
void KX2get_bus_ob_name_unit(const void* variable, char* buf, std::size_t n, std::uint16_t image_index);
void KX2get_bus_ob_str_buf(const void* variable, char* buf, std::size_t n, std::uint16_t image_index, const char* text);
void KX2get_bus_ob_elem_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index, unsigned last);
void KX2bus_array_text(const void* variable, char* buf, std::size_t n, std::uint16_t image_index, unsigned last);

// Access state of a parameter control. Colours are class-library values.
enum : std::uint32_t {
    KX2_CL_BLACK = 0x000000u,
    KX2_CL_NAVY = 0x800000u,
    KX2_CL_WINDOWTEXT = 0xFF000008u,
    KX2_CL_INACTIVECAPTION = 0xFF000003u,
};
bool KX2get_bus_ob_color(const void* variable, std::uint8_t edit_state, std::uint32_t* caption_colour,
                         std::uint32_t* value_colour, bool* enabled);

// Dictionary failures ("1 INDEX NOT EXIST!" ...) go to this handler, shown as a
// modal error box captioned "Attenzione" by the application. The default only
// keeps the last text.
using KX2bus_message_fn = Busdict_message_fn;
void KX2bus_set_message_handler(KX2bus_message_fn fn);
std::string KX2bus_last_message();
void KX2bus_clear_last_message();

// Stable bottom-up merge sort of dictionary rows (exposed for tests).
void KX2bus_sort_by_address(_Obj_Rec* rows, std::uint16_t n);
void KX2bus_sort_by_index(_Obj_Rec* rows, std::uint16_t n);
