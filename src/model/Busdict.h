#pragma once
// The dictionary core of both drive families. A family describes itself with a
// table set (_Bus_Family): its tables by dictionary class, the address ranges of
// its general table, the bus-type to class map, the layout of the row flags, the
// byte order of its image, its failure texts and a few hooks into its state. The
// routines below (sorting, searches, lookups, labels, write payloads, object lists,
// access state, failure messages) are the same for every family; the family
// entry points (KX2get_bus_ob_rec, KX1get_bus_ob_str, ...) are thin wrappers.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "model/Objrec.h"

#pragma pack(push, 1)
// Payload of a parameter write, 8 bytes.
struct _Wr_Desc {
    std::uint16_t index;
    std::uint8_t subindex;
    std::uint8_t flags;  // bits 0-2 class, 3-5 size, 6 32-bit Modbus value, 7 store permanently
    std::uint8_t value[4];
};
#pragma pack(pop)
static_assert(sizeof(_Wr_Desc) == 8);

// A table: the template (index order) and its working copy sorted by variable address.
struct _Bus_Dict {
    const _Obj_Rec* tpl;
    _Obj_Rec* work;
    std::uint16_t count;
};

// Address range looked up in a given table whatever the fieldbus type (location codes,
// end = first + size, set at start-up).
struct _Bus_Range {
    std::uint32_t first;
    std::uint32_t end;
    std::uint32_t size;
    const _Obj_Rec* tpl;
    _Obj_Rec* work;
    std::uint16_t count;
    std::uint8_t cls;
};

using Busdict_message_fn = void (*)(const char* text);

// Failure texts of a family, shown as they stand (they are not translated).
struct _Bus_Texts {
    const char* rec;      // row of a variable under an image's fieldbus type
    const char* rec_bus;  // row of a variable under a given fieldbus type (print lists)
    const char* flg;      // class, attribute and flags
    const char* wr_desc;  // write payload
    const char* list;     // entry of an object list
    const char* single;   // single-object request
    const char* color;    // access state
};

// Where a family's failures go: the handler (swapped atomically; lookups also run on
// the link thread) and the last text, kept under a lock.
struct _Bus_Sink {
    std::atomic<Busdict_message_fn> fn{nullptr};
    std::mutex lock;
    std::string last;
};

struct _Bus_Family {
    const _Bus_Dict* dicts;  // by dictionary class (0 general)
    std::uint8_t dict_count;
    _Bus_Range* ranges;
    std::uint8_t range_count;
    std::uint8_t dict_of_bus[8];  // dictionary class per fieldbus type; 0: no table
    // Layout of the flags byte of a row.
    std::uint8_t half_shift;  // 2-bit Modbus half of a 32-bit value
    std::uint8_t lock_shift;  // 2-bit lock kind
    std::uint8_t signed_mask;
    std::uint8_t valid_mask;  // rows found by address need it; 0: every row is found
    // Byte order of the drive's image. The register row of a 32-bit value that points
    // at the variable itself is the low word (half 2, the high word being the register
    // before it) in a little-endian image, and the high word (half 1, the low word the
    // register after it) in a big-endian one.
    bool big_endian;
    bool list_goes_on;  // an object list skips a missing entry instead of stopping
    _Bus_Texts texts;
    // Hooks into the family's state.
    void (*ensure_init)();                                            // ranges and working copies, once
    std::uint32_t (*location)(const void* variable);                  // location code of a pointer
    std::uint8_t* (*value)(const _Obj_Rec& rec, std::size_t* avail);  // the row's bytes (image 0), or null
    std::uint16_t (*current_bus)();                                   // fieldbus type of the connected drive
    std::uint16_t (*bus_of_image)(std::uint16_t image_index);         // fieldbus type labels of an image use
    bool (*linear_motor)(std::uint16_t image_index);                  // Type Motor of the image is 1
    bool (*bus_active)();                                             // a fieldbus owns its parameters
    _Bus_Sink* sink;
};

// Fields of a row's flags byte under the family's layout.
inline unsigned busdict_half(const _Bus_Family& f, std::uint8_t flags) { return (flags >> f.half_shift) & 3u; }
inline unsigned busdict_lock(const _Bus_Family& f, std::uint8_t flags) { return (flags >> f.lock_shift) & 3u; }
inline bool busdict_signed(const _Bus_Family& f, std::uint8_t flags) { return (flags & f.signed_mask) != 0; }
// The row of a 32-bit Modbus value that points at the variable itself (it carries the
// whole value in a write), and the register number of the value's high word.
inline bool busdict_pair_row(const _Bus_Family& f, const _Obj_Rec& r)
{
    return busdict_half(f, r.flags) == (f.big_endian ? 1u : 2u);
}
inline std::uint16_t busdict_pair_first(const _Bus_Family& f, const _Obj_Rec& r)
{
    return std::uint16_t(f.big_endian ? r.index : r.index - 1u);
}

// Start-up: range ends; working copies from the templates, sorted by address.
// The value of a row in its memory area (image 0 of the family, runtime values or
// constants), with the bytes left in that area in *avail; null past its end.
struct _Bus_Area {
    std::uint8_t* base;
    std::size_t size;
};
std::uint8_t* busdict_area_value(const _Obj_Rec& rec, _Bus_Area image, _Bus_Area runtime, _Bus_Area constants,
                                 std::size_t* avail);

void busdict_init_ranges(const _Bus_Family& f);
void busdict_init_dicts(const _Bus_Family& f);

// Stable bottom-up merge sort in place (equal keys keep their template order).
void busdict_sort_by_address(_Obj_Rec* rows, std::uint16_t n);
void busdict_sort_by_index(_Obj_Rec* rows, std::uint16_t n);

// Bisection on rows sorted by address; a row needs the valid mask unless it is 0.
int busdict_find_addr(std::uint32_t location, const _Obj_Rec* table, std::uint16_t count, std::uint8_t valid_mask);
// Bisection on rows sorted by index and subindex.
int busdict_find_index(std::uint16_t index, std::uint16_t subindex, const _Obj_Rec* table, std::uint16_t count);

std::uint8_t busdict_dict_of_bus(const _Bus_Family& f, std::uint16_t bus_type);

// Table (working copy) and row of a location or pointer under a fieldbus type; null
// for a type without a table, *row -1 when there is no row. No message.
const _Obj_Rec* busdict_lookup_loc(const _Bus_Family& f, std::uint16_t bus_type, std::uint32_t location, int* row,
                                   std::uint16_t* count, std::uint8_t* cls);
const _Obj_Rec* busdict_lookup(const _Bus_Family& f, std::uint16_t bus_type, const void* variable, int* row,
                               std::uint16_t* count, std::uint8_t* cls);
// The row itself, or null; no message.
const _Obj_Rec* busdict_row(const _Bus_Family& f, std::uint16_t bus_type, const void* variable,
                            std::uint8_t* cls = nullptr);
// Table and row, or null after the message `text`.
const _Obj_Rec* busdict_rec(const _Bus_Family& f, std::uint16_t bus_type, const void* variable, int* row,
                            const char* text);

// Class, attribute (low byte) and flags (high byte) under the current fieldbus type.
bool busdict_flags(const _Bus_Family& f, const void* variable, std::uint8_t* cls, std::uint16_t* attr_flags);
// Write payload of a variable under the current fieldbus type; bit 7 of the flags is the caller's.
bool busdict_wr_desc(const _Bus_Family& f, const void* variable, _Wr_Desc* desc);

// What an object-list entry takes from its row.
struct _Bus_Item {
    std::uint16_t index;
    std::uint8_t subindex;
    std::uint8_t cls;
    std::uint8_t attribute;
    std::uint8_t flags;
};
// Fills entries 0..count-1 under the current fieldbus type: var(i) names the entry's
// variable, put(i, item) stores what was found. A missing entry shows the list text and
// stops the list, or is skipped when the family's lists go on.
void busdict_fill_list(const _Bus_Family& f, std::size_t count, const std::function<const void*(std::size_t)>& var,
                       const std::function<void(std::size_t, const _Bus_Item&)>& put);
// One entry; false after the single-object text.
bool busdict_item(const _Bus_Family& f, const void* variable, _Bus_Item* out);

// Texts into a caller's buffer of n bytes (cleared first, NUL-terminated); the row is
// looked up under the image's fieldbus type with the `rec` text on failure.
enum : unsigned { BUSDICT_LABEL = 1, BUSDICT_NAME = 2, BUSDICT_UNIT = 4 };
void busdict_text(const _Bus_Family& f, const void* variable, char* buf, std::size_t n, std::uint16_t image_index,
                  unsigned parts);
// A shorter label and the caller's text; empty when it does not fit.
void busdict_text_buf(const _Bus_Family& f, const void* variable, char* buf, std::size_t n, std::uint16_t image_index,
                      const char* text);
// Range label and name of an array whose last element is `last`; cut to fit.
void busdict_elem_text(const _Bus_Family& f, const void* variable, char* buf, std::size_t n, std::uint16_t image_index,
                       unsigned last);
// Range label of an array; empty when it does not fit.
void busdict_array_text(const _Bus_Family& f, const void* variable, char* buf, std::size_t n, std::uint16_t image_index,
                        unsigned last);
// The label of a row under a fieldbus type ("[0167h,0168h] ", "[6060h,0] ", "[930,0]", "").
std::string busdict_label(const _Bus_Family& f, const _Obj_Rec& rec, std::uint16_t bus_type);

// Access state of a parameter control under the current fieldbus type; false after the
// colour text, outputs untouched.
bool busdict_color(const _Bus_Family& f, const void* variable, std::uint8_t edit_state, std::uint32_t* caption_colour,
                   std::uint32_t* value_colour, bool* enabled);

// Failures: the text is kept as the last message, then handed to the handler.
void busdict_message(const _Bus_Family& f, const char* text);
void busdict_set_message_handler(const _Bus_Family& f, Busdict_message_fn fn);
std::string busdict_last_message(const _Bus_Family& f);
void busdict_clear_last_message(const _Bus_Family& f);
