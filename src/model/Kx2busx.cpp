// KX2 object dictionaries: the table set of the dictionary core and the family's
// entry points over it.
#include "model/Kx2busx.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"

// Ties the KX2 object dictionaries to the shared busdict functions. KX2bus_family bundles the
// tables, ranges, texts and callbacks; most functions here just pass it on with their arguments,
// and the callbacks let the dictionary core ask for locations, values and bus types. The file also
// holds the state behind this: the runtime block, the working tables and the current bus type,
// which stays 0 until KX2bus_set_current_type is called. Locations are plain offsets for the
// parameter image and tagged offsets for the runtime and constant areas.
_Kx2_Rt KX2rt = {};
// While this is still 0, KX2get_bus_type_drive reports no bus for option board 2.
std::atomic<std::uint32_t> KX2bus_product_id{0};
std::uint16_t KX2bus_mapped_setpoint = 0;
std::uint16_t KX2bus_mapped_actual = 0;

namespace {
_Obj_Rec work_general[KX2dict_general_count];
_Obj_Rec work_modbus[KX2dict_modbus_count];
_Obj_Rec work_canopen[KX2dict_canopen_count];
_Obj_Rec work_profinet[KX2dict_profinet_count];
_Obj_Rec work_profibus[KX2dict_profibus_count];

std::once_flag init_once;
std::atomic<std::uint16_t> current_type{0};
_Bus_Sink sink;

// Builds the same tagged form that KX2bus_location returns for a variable inside KX2rt, so the two
// can be compared.
constexpr std::uint32_t rt_loc(std::size_t off) { return OBJ_AREA_RUNTIME | std::uint32_t(off); }

void ensure_init()
{
    // Runs the set-up once, even with several threads arriving together; the others wait until it
    // is done. Nothing called in here may reach ensure_init again, since a nested call_once on the
    // same flag can deadlock.
    std::call_once(init_once, [] {
        KX2bus_init_ranges();
        KX2bus_init_dicts();
    });
}

// Declared early because the family table needs its address before the definition.
std::uint8_t* value_of(const _Obj_Rec& rec, std::size_t* avail);

std::uint16_t bus_of_image(std::uint16_t image_index)
{
    // Image 0 uses the type stored by KX2bus_set_current_type, not the one KX2get_bus_type_drive
    // derives from the flags and the option board. The other images use the type in their own
    // data.
    return image_index == 0 ? KX2bus_current_type() : KX2get_bus_type(image_index);
}

bool linear_motor(std::uint16_t image_index)
{
    // The index is tested first, so the array is not read past image 5. A larger index counts as
    // not linear.
    return image_index < 6 && rd_le16(&Qx.kx2.par[image_index].raw[218]) == 1;
}

bool bus_active() { return KX2bus_current_type() != 0; }
}  // namespace

// Each constant table is paired with a writable working array sized by the same count, so both
// have equal length.
const _Bus_Dict KX2bus_dicts[5] = {
    {KX2dict_general, work_general, KX2dict_general_count},
    {KX2dict_modbus, work_modbus, KX2dict_modbus_count},
    {KX2dict_canopen, work_canopen, KX2dict_canopen_count},
    {KX2dict_profinet, work_profinet, KX2dict_profinet_count},
    {KX2dict_profibus, work_profibus, KX2dict_profibus_count},
};

// A row starts with a location and has the block's length in bytes as its third number: the second
// row covers 0 to 27 and the first goes on at 28, just as 7740 + 32 leads to 7772.
_Bus_Range KX2bus_ranges[8] = {
    {28, 0, 168, KX2dict_general, work_general, KX2dict_general_count, 0},
    {0, 0, 28, KX2dict_general, work_general, KX2dict_general_count, 0},
    {56, 0, 2, KX2dict_general, work_general, KX2dict_general_count, 0},
    {rt_loc(offsetof(_Kx2_Rt, dc_half_delta)), 0, 2, KX2dict_general, work_general, KX2dict_general_count, 0},
    {rt_loc(offsetof(_Kx2_Rt, esc_al_status_code)), 0, 124, KX2dict_general, work_general, KX2dict_general_count, 0},
    {7740, 0, 32, KX2dict_general, work_general, KX2dict_general_count, 0},
    {7772, 0, 100, KX2dict_general, work_general, KX2dict_general_count, 0},
    {rt_loc(offsetof(_Kx2_Rt, pn_ip)), 0, 128, KX2dict_general, work_general, KX2dict_general_count, 0},
};
// The lengths 128 and 124 in the range table are typed by hand. These checks stop the build when a
// changed _Kx2_Rt no longer matches them.
static_assert(offsetof(_Kx2_Rt, pn_pad) + 1 - offsetof(_Kx2_Rt, pn_ip) == 128, "Profinet identification block");
static_assert(offsetof(_Kx2_Rt, esc_pad) + 2 - offsetof(_Kx2_Rt, esc_al_status_code) == 124, "register mirror block");

// KX2 rows: flags bit 0 setpoint, 1-2 Modbus half, 3-4 lock kind, 5 signed, 6 valid; the
// image is little-endian (the low word of a 32-bit Modbus value is the row at the variable).
const _Bus_Family KX2bus_family = {
    KX2bus_dicts,
    5,
    KX2bus_ranges,
    8,
    {KX2_DICT_MODBUS, KX2_DICT_MODBUS, KX2_DICT_CANOPEN, KX2_DICT_CANOPEN, KX2_DICT_PROFINET, KX2_DICT_PROFIBUS, 0, 0},
    1,
    3,
    OBJ_FLG_SIGNED,
    OBJ_FLG_VALID,
    false,
    false,
    {"1 INDEX NOT EXIST!", "2 INDEX NOT EXIST!", "KX2get_bus_ob_flg: INDEX PAR Not EXIST!", "3 INDEX NOT EXIST!",
     "4 INDEX NOT EXIST!", "5 INDEX NOT EXIST!", "1 INDEX NOT EXIST!"},
    ensure_init,
    KX2bus_location,
    value_of,
    KX2bus_current_type,
    bus_of_image,
    linear_motor,
    bus_active,
    &sink,
};

void KX2bus_set_message_handler(KX2bus_message_fn fn) { busdict_set_message_handler(KX2bus_family, fn); }
std::string KX2bus_last_message() { return busdict_last_message(KX2bus_family); }
void KX2bus_clear_last_message() { busdict_clear_last_message(KX2bus_family); }

void KX2bus_sort_by_address(_Obj_Rec* rows, std::uint16_t n) { busdict_sort_by_address(rows, n); }
void KX2bus_sort_by_index(_Obj_Rec* rows, std::uint16_t n) { busdict_sort_by_index(rows, n); }

// ---- start-up ----

void KX2bus_init_ranges() { busdict_init_ranges(KX2bus_family); }
void KX2bus_init_dicts() { busdict_init_dicts(KX2bus_family); }

void KX2bus_count_mapped()
{
    // Reset first, so a repeated call does not add to the earlier counts.
    KX2bus_mapped_setpoint = 0;
    KX2bus_mapped_actual = 0;
    for (std::uint16_t i = 0; i < KX2dict_profinet_count; ++i) {
        const _Obj_Rec& r = KX2dict_profinet[i];
        // Rows that cannot be mapped count on neither side; the rest are split by the setpoint
        // flag.
        if (!(r.attribute & OBJ_ATTR_MAPPABLE))
            continue;
        if (r.flags & OBJ_FLG_SETPOINT)
            ++KX2bus_mapped_setpoint;
        else
            ++KX2bus_mapped_actual;
    }
}

// ---- bus types ----

std::uint8_t KX2get_bus_dict(std::uint16_t bus_type) { return busdict_dict_of_bus(KX2bus_family, bus_type); }

std::uint16_t KX2get_bus_type_drive()
{
    // Bit 3 of this word must be set for any bus to be reported. Bit 4 matters only for option
    // board 1: 0x18 gives CANopen and 0x08 gives Modbus.
    std::uint16_t flags = rd_le16(&Qx.kx2.par[0].raw[88]);
    if (!(flags & 0x08))
        return KX2_BUS_NONE;
    switch (Qx.kx2.link.option_board.load()) {
    case 1: return (flags & 0x10) ? KX2_BUS_CANOPEN : KX2_BUS_MODBUS;
    // This board counts as Profibus only with the matching product id, so the id has to be known
    // before the type is asked for.
    case 2: return KX2bus_product_id == 787600 ? KX2_BUS_PROFIBUS : KX2_BUS_NONE;
    case 3: return KX2_BUS_ETHERCAT;
    case 4: return KX2_BUS_PROFINET;
    default: return KX2_BUS_NONE;
    }
}

std::uint16_t KX2get_bus_type(std::uint16_t image_index)
{
    // Image 0 is worked out from its flags and the option board, while images 1 to 5 carry their
    // type as a stored word, returned without a range check.
    if (image_index == 0)
        return KX2get_bus_type_drive();
    if (image_index >= 6)
        return KX2_BUS_NONE;
    return rd_le16(&Qx.kx2.par[image_index].raw[90]);
}

// Atomic, so one thread can set the type while another reads it. Setting it does not look at the
// drive; the caller supplies the value.
std::uint16_t KX2bus_current_type() { return current_type.load(); }
void KX2bus_set_current_type(std::uint16_t bus_type) { current_type.store(bus_type); }

// ---- locations ----

std::uint32_t KX2bus_location(const void* variable)
{
    // The address is compared as an integer, because ordering pointers into different objects has
    // no defined result.
    auto p = reinterpret_cast<std::uintptr_t>(variable);
    auto in = [p](const void* base, std::size_t size) {
        auto b = reinterpret_cast<std::uintptr_t>(base);
        return p >= b && p < b + size;
    };
    // Only images 0 and 1 are searched, and both give the bare offset: raw[90] of either one is
    // location 90. A variable in images 2 to 5 ends as OBJ_NOT_FOUND.
    for (int i = 0; i < 2; ++i)
        if (in(Qx.kx2.par[i].raw, sizeof(_Kx2_Par)))
            return std::uint32_t(p - reinterpret_cast<std::uintptr_t>(Qx.kx2.par[i].raw));
    if (in(&KX2rt, sizeof KX2rt))
        return OBJ_AREA_RUNTIME | std::uint32_t(p - reinterpret_cast<std::uintptr_t>(&KX2rt));
    if (in(KX2dict_const, sizeof KX2dict_const))
        return OBJ_AREA_CONST | std::uint32_t(p - reinterpret_cast<std::uintptr_t>(KX2dict_const));
    return OBJ_NOT_FOUND;
}

namespace {
// The way back from a row to its storage. Only image 0 is offered for parameter locations, so a
// location taken from image 1 leads to the value in image 0.
std::uint8_t* value_of(const _Obj_Rec& rec, std::size_t* avail)
{
    // The const_cast only fits the common area type. KX2dict_const is constant data, so a pointer
    // into it must not be written through.
    return busdict_area_value(rec, {Qx.kx2.par[0].raw, sizeof(_Kx2_Par)},
                              {reinterpret_cast<std::uint8_t*>(&KX2rt), sizeof KX2rt},
                              {const_cast<std::uint8_t*>(KX2dict_const), sizeof KX2dict_const}, avail);
}
}  // namespace

// Passes no place for the available size, so the caller has to know the width of the value from
// the row.
std::uint8_t* KX2bus_var_ptr(const _Obj_Rec& rec) { return value_of(rec, nullptr); }

// ---- lookups ----

int KX2find_bus_ob_addr(std::uint32_t location, const _Obj_Rec* t, std::uint16_t count)
{
    // Hands over the valid flag for the search; the search by index below has no such argument.
    return busdict_find_addr(location, t, count, OBJ_FLG_VALID);
}

int KX2find_bus_ob_index(std::uint16_t index, std::uint16_t subindex, const _Obj_Rec* t, std::uint16_t count)
{
    return busdict_find_index(index, subindex, t, count);
}

const _Obj_Rec* KX2bus_lookup_loc(std::uint16_t bus_type, std::uint32_t loc, int* row, std::uint16_t* count,
                                  std::uint8_t* cls)
{
    return busdict_lookup_loc(KX2bus_family, bus_type, loc, row, count, cls);
}

const _Obj_Rec* KX2bus_lookup(std::uint16_t bus_type, const void* variable, int* row, std::uint16_t* count,
                              std::uint8_t* cls)
{
    return busdict_lookup(KX2bus_family, bus_type, variable, row, count, cls);
}

// Chooses the dictionary by image, where KX2get_bus_ob_rec2 takes the bus type directly. The two
// pass different message texts, so a report shows which one was used.
const _Obj_Rec* KX2get_bus_ob_rec(const void* variable, int* row, std::uint16_t image_index)
{
    return busdict_rec(KX2bus_family, bus_of_image(image_index), variable, row, KX2bus_family.texts.rec);
}

const _Obj_Rec* KX2get_bus_ob_rec2(const void* variable, int* row, std::uint16_t bus_type)
{
    return busdict_rec(KX2bus_family, bus_type, variable, row, KX2bus_family.texts.rec_bus);
}

bool KX2get_bus_ob_flg(const void* variable, std::uint8_t* cls, std::uint16_t* attr_flags)
{
    return busdict_flags(KX2bus_family, variable, cls, attr_flags);
}

bool KX2get_bus_wr_desc(const void* variable, _Wr_Desc* desc) { return busdict_wr_desc(KX2bus_family, variable, desc); }

void KX2get_bus_ob_list(_Obj_Item* items, std::size_t count)
{
    // The core reads and writes the items through these two callbacks and so needs no knowledge of
    // _Obj_Item. The variable pointer of an item is left as it was.
    busdict_fill_list(
        KX2bus_family, count, [items](std::size_t i) -> const void* { return items[i].variable; },
        [items](std::size_t i, const _Bus_Item& it) {
            items[i].index = it.index;
            items[i].subindex = it.subindex;
            items[i].cls = it.cls;
            items[i].attribute = it.attribute;
            items[i].flags = it.flags;
        });
}

bool KX2get_bus_ob(_Obj_Req* item)
{
    _Bus_Item it{};
    // The result goes to a local first, so a failed lookup leaves the caller's request unchanged.
    // A null item is passed on as two null pointers.
    if (!busdict_item(KX2bus_family, item ? item->variable : nullptr, item ? &it : nullptr))
        return false;
    item->index = it.index;
    item->subindex = it.subindex;
    item->cls = it.cls;
    item->attribute = it.attribute;
    item->flags = it.flags;
    return true;
}

// ---- texts ----

void KX2get_bus_ob_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index)
{
    // The flags choose the parts of the text: all three here, and a subset in the three functions
    // below. The image index lets the same variable be described for another image.
    busdict_text(KX2bus_family, variable, buf, n, image_index, BUSDICT_LABEL | BUSDICT_NAME | BUSDICT_UNIT);
}

void KX2get_bus_ob_index_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index)
{
    busdict_text(KX2bus_family, variable, buf, n, image_index, BUSDICT_LABEL);
}

void KX2get_bus_ob_name(const void* variable, char* buf, std::size_t n, std::uint16_t image_index)
{
    busdict_text(KX2bus_family, variable, buf, n, image_index, BUSDICT_NAME);
}

void KX2get_bus_ob_name_unit(const void* variable, char* buf, std::size_t n, std::uint16_t image_index)
{
    busdict_text(KX2bus_family, variable, buf, n, image_index, BUSDICT_NAME | BUSDICT_UNIT);
}

void KX2get_bus_ob_str_buf(const void* variable, char* buf, std::size_t n, std::uint16_t image_index, const char* text)
{
    busdict_text_buf(KX2bus_family, variable, buf, n, image_index, text);
}

void KX2get_bus_ob_elem_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index, unsigned last)
{
    busdict_elem_text(KX2bus_family, variable, buf, n, image_index, last);
}

void KX2bus_array_text(const void* variable, char* buf, std::size_t n, std::uint16_t image_index, unsigned last)
{
    busdict_array_text(KX2bus_family, variable, buf, n, image_index, last);
}

// ---- access state ----

bool KX2get_bus_ob_color(const void* variable, std::uint8_t edit_state, std::uint32_t* caption_colour,
                         std::uint32_t* value_colour, bool* enabled)
{
    // No image index is passed, unlike in the text functions, so a caller cannot ask for the state
    // under another image's bus type.
    return busdict_color(KX2bus_family, variable, edit_state, caption_colour, value_colour, enabled);
}
