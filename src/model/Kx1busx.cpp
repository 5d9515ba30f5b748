// KX1 object dictionaries: the table set of the dictionary core and the family's
// entry points over it.
#include "model/Kx1busx.h"

#include <cstring>
#include <iterator>
#include <mutex>

#include "core/Globvar.h"
#include "core/Linkedit.h"
#include "core/Messaggi.h"
#include "model/Kx2tables.h"

_Kx1_Rt KX1rt = {};
// The link lands polled run-time values here under the image lock, as it does in image 0;
// the window's reads and edits of them take that lock too.
[[maybe_unused]] static const bool kx1rt_guarded =
    (link_guard_record(&KX1rt, sizeof KX1rt, Qx.kx1.link.par_lock), true);
std::uint16_t KX1can_emcy_codes[27] = {};

namespace {
_Obj_Rec work_general[KX1dict_general_count];
_Obj_Rec work_modbus[KX1dict_modbus_count];
_Obj_Rec work_canopen[KX1dict_canopen_count];

const _Bus_Dict dicts[3] = {
    {KX1dict_general, work_general, KX1dict_general_count},
    {KX1dict_modbus, work_modbus, KX1dict_modbus_count},
    {KX1dict_canopen, work_canopen, KX1dict_canopen_count},
};

// Image offsets looked up in the general table whatever the fieldbus type.
_Bus_Range ranges[3] = {
    {0, 0, 28, KX1dict_general, work_general, KX1dict_general_count, KX1_DICT_GENERAL},
    {28, 0, 26, KX1dict_general, work_general, KX1dict_general_count, KX1_DICT_GENERAL},
    {64, 0, 56, KX1dict_general, work_general, KX1dict_general_count, KX1_DICT_GENERAL},
};

std::once_flag init_once;
_Bus_Sink sink;

void ensure_init()
{
    std::call_once(init_once, [] {
        KX1bus_init_ranges();
        KX1bus_sort_tables();
    });
}

const _Kx1_Par& image(std::uint16_t image_index) { return Qx.kx1.par[image_index < 7 ? image_index : 0]; }
// The windows look the drive's objects up in the dictionary of the fieldbus their tree
// was built for: the link can land a newly read image that names another fieldbus at
// any moment, and the pages of the old one stay until the tree follows. Without a tree
// the image's own fieldbus counts.
std::uint16_t current_bus()
{
    const std::uint16_t tree = Qx.kx1.main.tree_bus_type[0];
    return tree != 0xFFFF ? tree : Qx.kx1.par[0].bus_type;
}
std::uint16_t bus_of_image(std::uint16_t image_index)
{
    return image_index == 0 || image_index >= 7 ? current_bus() : image(image_index).bus_type;
}
bool linear_motor(std::uint16_t image_index) { return image(image_index).type_motor == 1; }
// The main window's request byte carries the fieldbus-active flag in bit 4.
bool bus_active() { return (Qx.kx1.link.remote_flags & 0x10) != 0; }

std::uint8_t* value_of(const _Obj_Rec& rec, std::size_t* avail)
{
    return busdict_area_value(rec, {kx1par_bytes(Qx.kx1.par[0]), sizeof(_Kx1_Par)},
                              {reinterpret_cast<std::uint8_t*>(&KX1rt), sizeof KX1rt},
                              {const_cast<std::uint8_t*>(KX1dict_const), sizeof KX1dict_const}, avail);
}
}  // namespace

// KX1 rows: flags bits 0-1 Modbus half, 2-3 lock kind, 4 signed, no valid bit; the image
// is big-endian in the drive (the first register of a 32-bit Modbus value is its high
// word and the row at the variable). An object list goes on past a missing entry.
const _Bus_Family KX1bus_family = {
    dicts,
    3,
    ranges,
    3,
    {KX1_DICT_MODBUS, KX1_DICT_MODBUS, KX1_DICT_CANOPEN, 0, 0, 0, 0, 0},
    0,
    2,
    0x10,
    0,
    true,
    true,
    {"2 INDEX NOT EXIST!", "2 INDEX NOT EXIST!", "KX1get_bus_ob_flg: INDEX PAR Not EXIST!", "1 INDEX NOT EXIST!",
     "2 INDEX NOT EXIST!", "2 INDEX NOT EXIST!", "1 INDEX NOT EXIST!"},
    ensure_init,
    KX1bus_location,
    value_of,
    current_bus,
    bus_of_image,
    linear_motor,
    bus_active,
    &sink,
};

void KX1bus_set_message_handler(KX1bus_message_fn fn) { busdict_set_message_handler(KX1bus_family, fn); }
std::string KX1bus_last_message() { return busdict_last_message(KX1bus_family); }
void KX1bus_clear_last_message() { busdict_clear_last_message(KX1bus_family); }

void KX1bus_init_ranges()
{
    busdict_init_ranges(KX1bus_family);
    for (int n = 0; n < 26; ++n)
        KX1can_emcy_codes[n + 1] = KX2can_emcy_codes[0][n + 1];
    KX1can_emcy_codes[0] = 0;
}

void KX1bus_sort_tables() { busdict_init_dicts(KX1bus_family); }

std::uint8_t KX1get_bus_dict(std::uint16_t bus_type) { return busdict_dict_of_bus(KX1bus_family, bus_type); }

std::uint32_t KX1bus_location(const void* variable)
{
    const auto p = reinterpret_cast<std::uintptr_t>(variable);
    auto in = [p](const void* base, std::size_t size) {
        const auto b = reinterpret_cast<std::uintptr_t>(base);
        return p >= b && p < b + size;
    };
    for (int i = 0; i < 2; ++i)
        if (in(&Qx.kx1.par[i], sizeof(_Kx1_Par)))
            return std::uint32_t(p - reinterpret_cast<std::uintptr_t>(&Qx.kx1.par[i]));
    if (in(&KX1rt, sizeof KX1rt))
        return OBJ_AREA_RUNTIME | std::uint32_t(p - reinterpret_cast<std::uintptr_t>(&KX1rt));
    if (in(KX1dict_const, sizeof KX1dict_const))
        return OBJ_AREA_CONST | std::uint32_t(p - reinterpret_cast<std::uintptr_t>(KX1dict_const));
    return OBJ_NOT_FOUND;
}

std::uint8_t* KX1bus_var_ptr(const _Obj_Rec& rec) { return value_of(rec, nullptr); }

const _Obj_Rec* KX1bus_lookup(std::uint16_t bus_type, const void* variable, int* row, std::uint16_t* count,
                              std::uint8_t* cls)
{
    return busdict_lookup(KX1bus_family, bus_type, variable, row, count, cls);
}

const _Obj_Rec* KX1get_bus_ob_rec(const void* variable, int* row, std::uint16_t image_index)
{
    return busdict_rec(KX1bus_family, bus_of_image(image_index), variable, row, KX1bus_family.texts.rec);
}

const _Obj_Rec* KX1get_bus_ob(const void* variable, int* row, std::uint16_t bus_type)
{
    return busdict_rec(KX1bus_family, bus_type, variable, row, KX1bus_family.texts.rec_bus);
}

bool KX1get_bus_ob_flg(const void* variable, std::uint8_t* cls, std::uint16_t* attr_flags)
{
    return busdict_flags(KX1bus_family, variable, cls, attr_flags);
}

int KX1get_bus_wr_desc(const void* variable, std::uint8_t desc[8])
{
    std::memset(desc, 0, 8);
    _Wr_Desc d{};
    if (!busdict_wr_desc(KX1bus_family, variable, &d))
        return 0;
    // Index low byte first, as the link expects before it puts the frame in drive order.
    desc[0] = std::uint8_t(d.index);
    desc[1] = std::uint8_t(d.index >> 8);
    desc[2] = d.subindex;
    desc[3] = d.flags;
    std::memcpy(desc + 4, d.value, 4);
    return 1;
}

void KX1get_bus_ob_list(_Kx1_Obj_Item* items, std::size_t count)
{
    busdict_fill_list(
        KX1bus_family, count, [items](std::size_t i) -> const void* { return items[i].var; },
        [items](std::size_t i, const _Bus_Item& it) {
            items[i].index = it.index;
            items[i].subindex = it.subindex;
            items[i].attr = it.attribute;
            items[i].flags = it.flags;
        });
}

namespace {
_Kx1_Row_Ref ref_of(const _Obj_Rec& r, std::uint8_t cls)
{
    const bool img = (r.variable & OBJ_AREA_MASK) == OBJ_AREA_IMAGE;
    return {r.index, std::uint8_t(r.subindex),
            cls,     std::uint8_t(obj_size(r.attribute)),
            r.flags, std::uint16_t(img ? r.variable : 0xFFFF)};
}
}  // namespace

int KX1bus_find(std::uint16_t bus_type, const void* variable, _Kx1_Row_Ref* out)
{
    std::uint8_t c = 0;
    const _Obj_Rec* r = busdict_row(KX1bus_family, bus_type, variable, &c);
    if (!r)
        return 0;
    *out = ref_of(*r, c);
    return 1;
}

int KX1bus_find_key(std::uint8_t cls, std::uint16_t index, std::uint8_t subindex, _Kx1_Row_Ref* out)
{
    if (cls >= std::size(dicts))
        return 0;
    const _Bus_Dict& d = dicts[cls];
    for (std::uint16_t i = 0; i < d.count; ++i) {
        const _Obj_Rec& r = d.tpl[i];
        if (r.index != index || (r.subindex & 0xFF) != subindex)
            continue;
        *out = ref_of(r, cls);
        return 1;
    }
    return 0;
}

void KX1get_bus_ob_index_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index)
{
    busdict_text(KX1bus_family, variable, buf, n, image_index, BUSDICT_LABEL);
}

void KX1get_bus_ob_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index)
{
    busdict_text(KX1bus_family, variable, buf, n, image_index, BUSDICT_LABEL | BUSDICT_NAME | BUSDICT_UNIT);
}

void KX1get_bus_ob_str_buf(const void* variable, char* buf, std::size_t n, std::uint16_t image_index, const char* text)
{
    busdict_text_buf(KX1bus_family, variable, buf, n, image_index, text);
}

bool KX1get_bus_ob_color(const void* variable, std::uint8_t edit_state, std::uint32_t* caption_colour,
                         std::uint32_t* value_colour, bool* enabled)
{
    return busdict_color(KX1bus_family, variable, edit_state, caption_colour, value_colour, enabled);
}

namespace {
constexpr int can_modes[7] = {1, 2, 3, 4, 6, 7, -1};
}

int KX1can_mode_to_index(int mode)
{
    for (int i = 0; i < 7; ++i)
        if (can_modes[i] == mode)
            return i;
    return 0;
}

int KX1can_index_to_mode(int index) { return index >= 0 && index < 7 ? can_modes[index] : 1; }

int KX1can_emcy_to_alarm(std::uint16_t code)
{
    ensure_init();
    for (int n = 1; n <= 26; ++n)
        if (KX1can_emcy_codes[n] == code)
            return n - 1;
    return -1;
}

int KX1can_emcy_value_to_alarm(std::uint32_t value)
{
    // The alarms without a code hold 0 in the table: a stored 0 is no alarm.
    if (value == 0 || value > 0xFFFF)
        return -1;
    return KX1can_emcy_to_alarm(std::uint16_t(value));
}

const char* KX1can_emcy_alarm_name(std::uint32_t value, unsigned language)
{
    const int a = KX1can_emcy_value_to_alarm(value);
    if (a < 0 || a >= int(std::size(msg_alarm_names)))
        return nullptr;
    return msg_alarm_names[a][language <= 2 ? language : 1u];
}

std::uint16_t KX1mdb_limit_ctrl_type(std::uint16_t value) { return value > 3 ? 0 : value; }
