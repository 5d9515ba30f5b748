// KX1 dictionary lookups.
#include "model/Kx1busx.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/Globvar.h"
#include "model/Kx2busx.h"
#include "model/Kx2tables.h"

_Kx1_Rt KX1rt = {};
std::uint16_t KX1can_emcy_codes[27] = {};

namespace {
_Obj_Rec work_general[KX1dict_general_count];
_Obj_Rec work_modbus[KX1dict_modbus_count];
_Obj_Rec work_canopen[KX1dict_canopen_count];

struct Range {
    std::uint32_t first, last;
};
// Image offsets looked up in the general table whatever the fieldbus type.
Range ranges[3];

std::once_flag init_once;
std::mutex msg_lock;
void default_message(const char*) {}
KX1bus_message_fn message_fn = default_message;
std::string last_message;

void message(const char* text)
{
    KX1bus_message_fn fn;
    {
        std::lock_guard<std::mutex> g(msg_lock);
        last_message = text;
        fn = message_fn;
    }
    fn(text);
}

void ensure_init()
{
    std::call_once(init_once, [] {
        KX1bus_init_ranges();
        KX1bus_sort_tables();
    });
}

std::uint16_t bus_of_image(std::uint16_t image_index)
{
    return Qx.kx1.par[image_index < 7 ? image_index : 0].bus_type;
}

int find_addr(std::uint32_t loc, const _Obj_Rec* t, std::uint16_t n)
{
    if (loc == OBJ_NOT_FOUND)
        return -1;
    const _Obj_Rec* p = std::lower_bound(t, t + n, loc, [](const _Obj_Rec& r, std::uint32_t v) { return r.variable < v; });
    return p < t + n && p->variable == loc ? int(p - t) : -1;
}

const _Obj_Rec* find_row(std::uint16_t bus_type, const void* var, std::uint8_t* cls = nullptr)
{
    int row = -1;
    const _Obj_Rec* t = KX1bus_lookup(bus_type, var, &row, nullptr, cls);
    return t && row >= 0 ? &t[row] : nullptr;
}

void put(char* buf, std::size_t n, const char* s)
{
    if (!buf || n == 0)
        return;
    const std::size_t have = std::strlen(buf);
    std::snprintf(buf + have, n - have, "%s", s);
}

// "[Xh] ", "[Xh,X+1h] " or "[Xh,S] " by the fieldbus type of the image.
void label(const _Obj_Rec& r, std::uint16_t bus_type, bool canopen_plain, char* buf, std::size_t n)
{
    char t[32] = "";
    if (bus_type == 1) {
        if (kx1_obj_half(r.flags) == 1)
            std::snprintf(t, sizeof t, "[%04Xh,%04Xh] ", r.index, unsigned(r.index + 1) & 0xFFFF);
        else
            std::snprintf(t, sizeof t, "[%04Xh] ", r.index);
    } else if (bus_type == 2) {
        if (canopen_plain)
            std::snprintf(t, sizeof t, "[%04Xh] ", r.index);
        else
            std::snprintf(t, sizeof t, "[%04Xh,%u] ", r.index, unsigned(r.subindex & 0xFF));
    }
    put(buf, n, t);
}
} // namespace

void KX1bus_set_message_handler(KX1bus_message_fn fn)
{
    std::lock_guard<std::mutex> g(msg_lock);
    message_fn = fn ? fn : default_message;
}
const char* KX1bus_last_message()
{
    std::lock_guard<std::mutex> g(msg_lock);
    return last_message.c_str();
}
void KX1bus_clear_last_message()
{
    std::lock_guard<std::mutex> g(msg_lock);
    last_message.clear();
}

void KX1bus_init_ranges()
{
    ranges[0] = {0, 27};
    ranges[1] = {28, 53};
    ranges[2] = {64, 119};
    for (int n = 0; n < 26; ++n)
        KX1can_emcy_codes[n + 1] = KX2can_emcy_codes[0][n + 1];
    KX1can_emcy_codes[0] = 0;
}

void KX1bus_sort_tables()
{
    auto sort = [](const _Obj_Rec* tpl, _Obj_Rec* work, std::uint16_t n) {
        std::copy(tpl, tpl + n, work);
        std::stable_sort(work, work + n, [](const _Obj_Rec& a, const _Obj_Rec& b) { return a.variable < b.variable; });
    };
    sort(KX1dict_general, work_general, KX1dict_general_count);
    sort(KX1dict_modbus, work_modbus, KX1dict_modbus_count);
    sort(KX1dict_canopen, work_canopen, KX1dict_canopen_count);
}

std::uint8_t KX1get_bus_dict(std::uint16_t bus_type)
{
    return bus_type <= 1 ? KX1_DICT_MODBUS : bus_type == 2 ? KX1_DICT_CANOPEN : KX1_DICT_GENERAL;
}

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

std::uint8_t* KX1bus_var_ptr(const _Obj_Rec& rec)
{
    const std::uint32_t off = rec.variable & ~OBJ_AREA_MASK;
    switch (rec.variable & OBJ_AREA_MASK) {
    case OBJ_AREA_IMAGE: return off < sizeof(_Kx1_Par) ? kx1par_bytes(Qx.kx1.par[0]) + off : nullptr;
    case OBJ_AREA_RUNTIME: return off < sizeof KX1rt ? reinterpret_cast<std::uint8_t*>(&KX1rt) + off : nullptr;
    case OBJ_AREA_CONST: return off < sizeof KX1dict_const ? const_cast<std::uint8_t*>(&KX1dict_const[off]) : nullptr;
    default: return nullptr;
    }
}

const _Obj_Rec* KX1bus_lookup(std::uint16_t bus_type, const void* variable, int* row, std::uint16_t* count, std::uint8_t* cls)
{
    ensure_init();
    const std::uint32_t loc = KX1bus_location(variable);
    const _Obj_Rec* table = nullptr;
    std::uint16_t n = 0;
    std::uint8_t c = 0;
    bool general = false;
    for (const Range& r : ranges)
        general |= loc >= r.first && loc <= r.last;
    if (general) {
        table = work_general;
        n = KX1dict_general_count;
        c = KX1_DICT_GENERAL;
    } else if (bus_type <= 1) {
        table = work_modbus;
        n = KX1dict_modbus_count;
        c = KX1_DICT_MODBUS;
    } else if (bus_type == 2) {
        table = work_canopen;
        n = KX1dict_canopen_count;
        c = KX1_DICT_CANOPEN;
    }
    if (row)
        *row = table ? find_addr(loc, table, n) : -1;
    if (count)
        *count = n;
    if (cls)
        *cls = c;
    return table;
}

const _Obj_Rec* KX1get_bus_ob_rec(const void* variable, int* row, std::uint16_t image_index)
{
    return KX1get_bus_ob(variable, row, bus_of_image(image_index));
}

const _Obj_Rec* KX1get_bus_ob(const void* variable, int* row, std::uint16_t bus_type)
{
    int r = -1;
    const _Obj_Rec* t = KX1bus_lookup(bus_type, variable, &r, nullptr, nullptr);
    if (row)
        *row = r;
    if (!t || r < 0) {
        message("2 INDEX NOT EXIST!");
        return nullptr;
    }
    return t;
}

bool KX1get_bus_ob_flg(const void* variable, std::uint8_t* cls, std::uint16_t* attr_flags)
{
    std::uint8_t c = 0;
    const _Obj_Rec* r = find_row(bus_of_image(0), variable, &c);
    if (!r) {
        message("KX1get_bus_ob_flg: INDEX PAR Not EXIST!");
        return false;
    }
    if (cls)
        *cls = c;
    if (attr_flags)
        *attr_flags = std::uint16_t(r->attribute | (r->flags << 8));
    return true;
}

int KX1get_bus_wr_desc(const void* variable, std::uint8_t desc[8])
{
    std::memset(desc, 0, 8);
    std::uint8_t c = 0;
    const _Obj_Rec* r = find_row(bus_of_image(0), variable, &c);
    if (!r) {
        message("1 INDEX NOT EXIST!");
        return 0;
    }
    // A Modbus row of the first register of a 32-bit value keeps its own index and
    // carries all four bytes.
    const bool pair = c == KX1_DICT_MODBUS && kx1_obj_half(r->flags) == 1;
    unsigned size = pair ? 4 : obj_size(r->attribute);
    if (size > 4)
        size = 4;
    desc[0] = std::uint8_t(r->index);
    desc[1] = std::uint8_t(r->index >> 8);
    desc[2] = std::uint8_t(r->subindex);
    desc[3] = std::uint8_t((c & 7) | ((size & 7) << 3) | (pair ? 0x40 : 0));
    const std::uint8_t* v = KX1bus_var_ptr(*r);
    const std::uint32_t off = r->variable & ~OBJ_AREA_MASK;
    const std::size_t area = (r->variable & OBJ_AREA_MASK) == OBJ_AREA_IMAGE ? sizeof(_Kx1_Par)
                             : (r->variable & OBJ_AREA_MASK) == OBJ_AREA_RUNTIME ? sizeof KX1rt
                                                                                 : sizeof KX1dict_const;
    if (v && off + size <= area)
        std::memcpy(desc + 4, v, size);
    return 1;
}

void KX1get_bus_ob_list(_Kx1_Obj_Item* items, std::size_t count)
{
    const std::uint16_t bus = bus_of_image(0);
    for (std::size_t i = 0; i < count; ++i) {
        const _Obj_Rec* r = find_row(bus, items[i].var);
        if (!r) {
            message("2 INDEX NOT EXIST!");
            continue;
        }
        items[i].index = r->index;
        items[i].subindex = std::uint8_t(r->subindex);
        items[i].attr = r->attribute;
        items[i].flags = r->flags;
    }
}

int KX1bus_find(std::uint16_t bus_type, const void* variable, _Kx1_Row_Ref* out)
{
    std::uint8_t c = 0;
    const _Obj_Rec* r = find_row(bus_type, variable, &c);
    if (!r)
        return 0;
    const bool img = (r->variable & OBJ_AREA_MASK) == OBJ_AREA_IMAGE;
    *out = {r->index, std::uint8_t(r->subindex), c, std::uint8_t(obj_size(r->attribute)), r->flags,
            std::uint16_t(img ? r->variable : 0xFFFF)};
    return 1;
}

int KX1bus_find_key(std::uint8_t cls, std::uint16_t index, std::uint8_t subindex, _Kx1_Row_Ref* out)
{
    const _Obj_Rec* t = cls == 0 ? KX1dict_general : cls == 1 ? KX1dict_modbus : cls == 2 ? KX1dict_canopen : nullptr;
    const std::uint16_t n = cls == 0 ? KX1dict_general_count : cls == 1 ? KX1dict_modbus_count : KX1dict_canopen_count;
    for (std::uint16_t i = 0; t && i < n; ++i) {
        const _Obj_Rec& r = t[i];
        if (r.index != index || (r.subindex & 0xFF) != subindex)
            continue;
        const bool img = (r.variable & OBJ_AREA_MASK) == OBJ_AREA_IMAGE;
        *out = {r.index, subindex, cls, std::uint8_t(obj_size(r.attribute)), r.flags, std::uint16_t(img ? r.variable : 0xFFFF)};
        return 1;
    }
    return 0;
}

void KX1get_bus_ob_index_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index)
{
    if (!buf || n == 0)
        return;
    buf[0] = 0;
    const std::uint16_t bus = bus_of_image(image_index);
    if (const _Obj_Rec* r = find_row(bus, variable))
        label(*r, bus, false, buf, n);
}

void KX1get_bus_ob_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index)
{
    if (!buf || n == 0)
        return;
    buf[0] = 0;
    const std::uint16_t bus = bus_of_image(image_index);
    const _Obj_Rec* r = find_row(bus, variable);
    if (!r)
        return;
    label(*r, bus, false, buf, n);
    const unsigned lang = set_language();
    if (r->name[lang])
        put(buf, n, r->name[lang]);
    const bool linear = Qx.kx1.par[image_index < 7 ? image_index : 0].type_motor == 1;
    const char* unit = linear && r->lin_unit ? r->lin_unit : r->unit;
    if (unit && *unit) {
        put(buf, n, " (");
        put(buf, n, unit);
        put(buf, n, ")");
    }
}

void KX1get_bus_ob_str_buf(const void* variable, char* buf, std::size_t n, std::uint16_t image_index, const char* text)
{
    if (!buf || n == 0)
        return;
    buf[0] = 0;
    const std::uint16_t bus = bus_of_image(image_index);
    if (const _Obj_Rec* r = find_row(bus, variable))
        label(*r, bus, true, buf, n);
    if (text)
        put(buf, n, text);
}

bool KX1get_bus_ob_color(const void* variable, std::uint8_t edit_state, std::uint32_t* caption_colour,
                         std::uint32_t* value_colour, bool* enabled)
{
    std::uint8_t c = 0;
    const _Obj_Rec* rec = find_row(bus_of_image(0), variable, &c);
    if (!rec) {
        message("1 INDEX NOT EXIST!");
        return false;
    }
    const bool fieldbus_active = (Qx.kx1.link.remote_flags & 0x10) != 0;
    std::uint32_t cap, val;
    bool en;
    if (!(edit_state & 0x01)) {
        cap = val = KX2_CL_INACTIVECAPTION;
        en = false;
    } else if ((edit_state & 0x08) || !fieldbus_active || c == KX1_DICT_GENERAL) {
        cap = KX2_CL_BLACK;
        const unsigned lock = kx1_obj_lock(rec->flags);
        en = lock == 0 || !(edit_state & 0x02) || (lock == 1 && !(edit_state & 0x04));
        val = en ? KX2_CL_WINDOWTEXT : KX2_CL_INACTIVECAPTION;
    } else {
        cap = KX2_CL_NAVY;
        val = KX2_CL_INACTIVECAPTION;
        en = false;
    }
    if (caption_colour)
        *caption_colour = cap;
    if (value_colour)
        *value_colour = val;
    if (enabled)
        *enabled = en;
    return true;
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

std::uint16_t KX1mdb_limit_ctrl_type(std::uint16_t value) { return value > 3 ? 0 : value; }
