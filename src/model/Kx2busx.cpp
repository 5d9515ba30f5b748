#include "model/Kx2busx.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Setdat.h"

_Kx2_Rt KX2rt = {};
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

void default_message(const char*) {}
std::atomic<KX2bus_message_fn> message_fn{default_message};
std::mutex last_mutex;
std::string last_message;

void message(const char* text)
{
    {
        std::lock_guard<std::mutex> lock(last_mutex);
        last_message = text;
    }
    message_fn.load()(text);
}

constexpr std::uint32_t rt_loc(std::size_t off) { return OBJ_AREA_RUNTIME | std::uint32_t(off); }

void ensure_init()
{
    std::call_once(init_once, [] {
        KX2bus_init_ranges();
        KX2bus_init_dicts();
    });
}
}

const _Bus_Dict KX2bus_dicts[5] = {
    {KX2dict_general, work_general, KX2dict_general_count},
    {KX2dict_modbus, work_modbus, KX2dict_modbus_count},
    {KX2dict_canopen, work_canopen, KX2dict_canopen_count},
    {KX2dict_profinet, work_profinet, KX2dict_profinet_count},
    {KX2dict_profibus, work_profibus, KX2dict_profibus_count},
};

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
static_assert(offsetof(_Kx2_Rt, pn_pad) + 1 - offsetof(_Kx2_Rt, pn_ip) == 128, "Profinet identification block");
static_assert(offsetof(_Kx2_Rt, esc_pad) + 2 - offsetof(_Kx2_Rt, esc_al_status_code) == 124, "register mirror block");

void KX2bus_set_message_handler(KX2bus_message_fn fn) { message_fn = fn ? fn : default_message; }

std::string KX2bus_last_message()
{
    std::lock_guard<std::mutex> lock(last_mutex);
    return last_message;
}

void KX2bus_clear_last_message()
{
    std::lock_guard<std::mutex> lock(last_mutex);
    last_message.clear();
}

// ---- sorting ----

namespace {
template <class Less> void merge_runs(_Obj_Rec* r, unsigned a, unsigned b, unsigned c, Less less)
{
    // Whenever the first row of the right run is strictly smaller than the
    // current row of the left run, lift it out and put it in front.
    while (a < b && b < c) {
        if (less(r[b], r[a])) {
            _Obj_Rec saved = r[b];
            std::memmove(&r[a + 1], &r[a], (b - a) * sizeof(_Obj_Rec));
            r[a] = saved;
            ++b;
        }
        ++a;
    }
}

template <class Less> void merge_sort(_Obj_Rec* r, unsigned n, Less less)
{
    for (unsigned w = 1; w < n; w *= 2) {
        for (unsigned lo = 0; lo < n; lo += 2 * w) {
            unsigned mid = lo + w;
            if (mid >= n)
                break;
            unsigned hi = std::min(mid + w, n);
            // A trailing run shorter than the width joins the last full pair.
            if (hi < n && hi + w >= n) {
                merge_runs(r, mid, hi, n, less);
                hi = n;
            }
            merge_runs(r, lo, mid, hi, less);
        }
    }
}
}

void KX2bus_sort_by_address(_Obj_Rec* rows, std::uint16_t n)
{
    merge_sort(rows, n, [](const _Obj_Rec& x, const _Obj_Rec& y) { return x.variable < y.variable; });
}

void KX2bus_sort_by_index(_Obj_Rec* rows, std::uint16_t n)
{
    merge_sort(rows, n, [](const _Obj_Rec& x, const _Obj_Rec& y) {
        return x.index != y.index ? x.index < y.index : std::uint8_t(x.subindex) < std::uint8_t(y.subindex);
    });
}

// ---- start-up ----

void KX2bus_init_ranges()
{
    for (_Bus_Range& r : KX2bus_ranges)
        r.end = r.first + r.size;
}

void KX2bus_init_dicts()
{
    // The templates are generated in index order; only the working copies need sorting.
    for (const _Bus_Dict& d : KX2bus_dicts) {
        std::copy(d.tpl, d.tpl + d.count, d.work);
        KX2bus_sort_by_address(d.work, d.count);
    }
}

void KX2bus_count_mapped()
{
    KX2bus_mapped_setpoint = 0;
    KX2bus_mapped_actual = 0;
    for (std::uint16_t i = 0; i < KX2dict_profinet_count; ++i) {
        const _Obj_Rec& r = KX2dict_profinet[i];
        if (!(r.attribute & OBJ_ATTR_MAPPABLE))
            continue;
        if (r.flags & OBJ_FLG_SETPOINT)
            ++KX2bus_mapped_setpoint;
        else
            ++KX2bus_mapped_actual;
    }
}

// ---- bus types ----

std::uint8_t KX2get_bus_dict(std::uint16_t bus_type)
{
    switch (bus_type) {
    case 0: case 1: return KX2_DICT_MODBUS;
    case 2: case 3: return KX2_DICT_CANOPEN;
    case 4: return KX2_DICT_PROFINET;
    case 5: return KX2_DICT_PROFIBUS;
    default: return KX2_DICT_GENERAL;
    }
}

std::uint16_t KX2get_bus_type_drive()
{
    std::uint16_t flags = rd_le16(&Qx.kx2.par[0].raw[88]);
    if (!(flags & 0x08))
        return KX2_BUS_NONE;
    switch (Qx.kx2.link.option_board.load()) {
    case 1: return (flags & 0x10) ? KX2_BUS_CANOPEN : KX2_BUS_MODBUS;
    case 2: return KX2bus_product_id == 787600 ? KX2_BUS_PROFIBUS : KX2_BUS_NONE;
    case 3: return KX2_BUS_ETHERCAT;
    case 4: return KX2_BUS_PROFINET;
    default: return KX2_BUS_NONE;
    }
}

std::uint16_t KX2get_bus_type(std::uint16_t image_index)
{
    if (image_index == 0)
        return KX2get_bus_type_drive();
    if (image_index >= 6)
        return KX2_BUS_NONE;
    return rd_le16(&Qx.kx2.par[image_index].raw[90]);
}

std::uint16_t KX2bus_current_type() { return Qx.kx2.app.bus_type[0]; }

namespace {
std::uint16_t bus_of_image(std::uint16_t image_index)
{
    return image_index == 0 ? KX2bus_current_type() : KX2get_bus_type(image_index);
}
}

// ---- locations ----

std::uint32_t KX2bus_location(const void* variable)
{
    auto p = reinterpret_cast<std::uintptr_t>(variable);
    auto in = [p](const void* base, std::size_t size) {
        auto b = reinterpret_cast<std::uintptr_t>(base);
        return p >= b && p < b + size;
    };
    for (int i = 0; i < 2; ++i)
        if (in(Qx.kx2.par[i].raw, sizeof(_Kx2_Par)))
            return std::uint32_t(p - reinterpret_cast<std::uintptr_t>(Qx.kx2.par[i].raw));
    if (in(&KX2rt, sizeof KX2rt))
        return OBJ_AREA_RUNTIME | std::uint32_t(p - reinterpret_cast<std::uintptr_t>(&KX2rt));
    if (in(KX2dict_const, sizeof KX2dict_const))
        return OBJ_AREA_CONST | std::uint32_t(p - reinterpret_cast<std::uintptr_t>(KX2dict_const));
    return OBJ_NOT_FOUND;
}

std::uint8_t* KX2bus_var_ptr(const _Obj_Rec& rec)
{
    std::uint32_t off = rec.variable & ~OBJ_AREA_MASK;
    switch (rec.variable & OBJ_AREA_MASK) {
    case OBJ_AREA_IMAGE:
        return off < sizeof(_Kx2_Par) ? &Qx.kx2.par[0].raw[off] : nullptr;
    case OBJ_AREA_RUNTIME:
        return off < sizeof KX2rt ? reinterpret_cast<std::uint8_t*>(&KX2rt) + off : nullptr;
    case OBJ_AREA_CONST:
        return off < sizeof KX2dict_const ? const_cast<std::uint8_t*>(&KX2dict_const[off]) : nullptr;
    default:
        return nullptr;
    }
}

// ---- searches ----

namespace {
// Narrows [lo, hi] of rows sorted by a key until an end holds the wanted value.
template <class Key> void narrow(const _Obj_Rec* t, std::uint16_t count, std::uint32_t value, Key key, std::uint16_t& lo,
                                 std::uint16_t& hi)
{
    lo = 0;
    hi = std::uint16_t(count - 1);
    while (key(t[hi]) != value && key(t[lo]) != value) {
        std::uint16_t step = std::uint16_t((hi - lo) / 2);
        if (key(t[lo + step]) < value)
            lo = std::uint16_t(lo + step);
        else
            hi = std::uint16_t(lo + step);
        if (step == 0)
            break;
    }
}
}  // namespace

int KX2find_bus_ob_addr(std::uint32_t location, const _Obj_Rec* t, std::uint16_t count)
{
    if (!t || count == 0 || location == OBJ_NOT_FOUND)
        return -1;
    std::uint16_t lo, hi;
    narrow(t, count, location, [](const _Obj_Rec& r) { return r.variable; }, lo, hi);
    if (t[hi].variable == location && (t[hi].flags & OBJ_FLG_VALID))
        return hi;
    if (t[lo].variable == location && (t[lo].flags & OBJ_FLG_VALID))
        return lo;
    return -1;
}

int KX2find_bus_ob_index(std::uint16_t index, std::uint16_t subindex, const _Obj_Rec* t, std::uint16_t count)
{
    if (!t || count == 0)
        return -1;
    std::uint16_t lo, hi;
    narrow(t, count, index, [](const _Obj_Rec& r) { return std::uint32_t(r.index); }, lo, hi);
    int r = t[hi].index == index ? hi : t[lo].index == index ? lo : -1;
    if (r < 0)
        return -1;
    int base = r - std::uint8_t(t[r].subindex);
    if (base < 0)
        return -1;
    unsigned s = std::uint8_t(subindex);
    if (s == 0)
        return base;
    if (t[base].maximum < std::int32_t(s))
        return -1;
    // The rows of an object are consecutive; a subindex past the object's last
    // row is refused rather than answered with a row of the next object.
    int want = base + int(s);
    if (want >= count || t[want].index != index || std::uint8_t(t[want].subindex) != s)
        return -1;
    return want;
}

const _Obj_Rec* KX2bus_lookup_loc(std::uint16_t bus_type, std::uint32_t loc, int* row, std::uint16_t* count, std::uint8_t* cls)
{
    ensure_init();
    const _Obj_Rec* table = nullptr;
    std::uint16_t n = 0;
    std::uint8_t c = 0;
    bool ranged = false;
    if (loc != OBJ_NOT_FOUND) {
        for (const _Bus_Range& r : KX2bus_ranges) {
            if (loc >= r.first && loc < r.end) {
                table = r.work;
                n = r.count;
                c = r.cls;
                if (c == 3 && bus_type == 5) {
                    table = work_profibus;
                    n = KX2dict_profibus_count;
                    c = 4;
                }
                ranged = true;
                break;
            }
        }
    }
    if (!ranged) {
        switch (bus_type) {
        case 0: case 1: table = work_modbus; n = KX2dict_modbus_count; c = 1; break;
        case 2: case 3: table = work_canopen; n = KX2dict_canopen_count; c = 2; break;
        case 4: table = work_profinet; n = KX2dict_profinet_count; c = 3; break;
        case 5: table = work_profibus; n = KX2dict_profibus_count; c = 4; break;
        default: table = nullptr; n = 0; c = 0; break;
        }
    }
    int r = table && n ? KX2find_bus_ob_addr(loc, table, n) : -1;
    if (row)
        *row = r;
    if (count)
        *count = n;
    if (cls)
        *cls = c;
    return table;
}

const _Obj_Rec* KX2bus_lookup(std::uint16_t bus_type, const void* variable, int* row, std::uint16_t* count, std::uint8_t* cls)
{
    return KX2bus_lookup_loc(bus_type, KX2bus_location(variable), row, count, cls);
}

namespace {
// Row of a variable under a bus type, or null; no message.
const _Obj_Rec* find_row(std::uint16_t bus_type, const void* variable, std::uint8_t* cls = nullptr)
{
    int row = -1;
    const _Obj_Rec* t = KX2bus_lookup(bus_type, variable, &row, nullptr, cls);
    return t && row >= 0 ? &t[row] : nullptr;
}
}

const _Obj_Rec* KX2get_bus_ob_rec(const void* variable, int* row, std::uint16_t image_index)
{
    int r = -1;
    const _Obj_Rec* t = KX2bus_lookup(bus_of_image(image_index), variable, &r, nullptr, nullptr);
    if (row)
        *row = r;
    if (!t || r < 0) {
        message("1 INDEX NOT EXIST!");
        return nullptr;
    }
    return t;
}

const _Obj_Rec* KX2get_bus_ob_rec2(const void* variable, int* row, std::uint16_t bus_type)
{
    int r = -1;
    const _Obj_Rec* t = KX2bus_lookup(bus_type, variable, &r, nullptr, nullptr);
    if (row)
        *row = r;
    if (!t || r < 0) {
        message("2 INDEX NOT EXIST!");
        return nullptr;
    }
    return t;
}

bool KX2get_bus_ob_flg(const void* variable, std::uint8_t* cls, std::uint16_t* attr_flags)
{
    std::uint8_t c = 0;
    const _Obj_Rec* rec = find_row(KX2bus_current_type(), variable, &c);
    if (!rec) {
        message("KX2get_bus_ob_flg: INDEX PAR Not EXIST!");
        return false;
    }
    if (cls)
        *cls = c;
    if (attr_flags)
        *attr_flags = std::uint16_t(rec->attribute | (rec->flags << 8));
    return true;
}

bool KX2get_bus_wr_desc(const void* variable, _Wr_Desc* desc)
{
    std::uint8_t c = 0;
    const _Obj_Rec* rec = find_row(KX2bus_current_type(), variable, &c);
    if (!rec || !desc) {
        message("3 INDEX NOT EXIST!");
        return false;
    }
    unsigned size = obj_size(rec->attribute);
    desc->subindex = std::uint8_t(rec->subindex);
    desc->flags = std::uint8_t((desc->flags & 0x80) | ((size & 7u) << 3) | (c & 7u));
    std::memset(desc->value, 0, sizeof desc->value);
    const std::uint8_t* src = KX2bus_var_ptr(*rec);
    if (c == KX2_DICT_MODBUS && obj_half(rec->flags) == 2) {
        desc->index = std::uint16_t(rec->index - 1);
        desc->flags |= 0x40;
        size = 4;
    } else {
        desc->index = rec->index;
        size = std::min(size, 4u);
    }
    if (src)
        std::memcpy(desc->value, src, size);
    return true;
}

void KX2get_bus_ob_list(_Obj_Item* items, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t c = 0;
        const _Obj_Rec* rec = find_row(KX2bus_current_type(), items[i].variable, &c);
        if (!rec) {
            message("4 INDEX NOT EXIST!");
            return;
        }
        items[i].index = rec->index;
        items[i].subindex = std::uint8_t(rec->subindex);
        items[i].cls = c;
        items[i].attribute = rec->attribute;
        items[i].flags = rec->flags;
    }
}

bool KX2get_bus_ob(_Obj_Req* item)
{
    std::uint8_t c = 0;
    const _Obj_Rec* rec = item ? find_row(KX2bus_current_type(), item->variable, &c) : nullptr;
    if (!rec) {
        message("5 INDEX NOT EXIST!");
        return false;
    }
    item->index = rec->index;
    item->subindex = std::uint8_t(rec->subindex);
    item->cls = c;
    item->attribute = rec->attribute;
    item->flags = rec->flags;
    return true;
}

// ---- texts ----

namespace {
const char* const DIVIDE = "\xC3\xB7";   // the division sign between the first and last key of a range

void put(char* buf, std::size_t n, const std::string& s)
{
    if (!buf || n == 0)
        return;
    std::memset(buf, 0, n);
    std::memcpy(buf, s.data(), std::min(s.size(), n - 1));
}

bool put_if_fits(char* buf, std::size_t n, const std::string& s)
{
    if (!buf || n == 0)
        return false;
    std::memset(buf, 0, n);
    if (s.size() > n - 1)
        return false;
    std::memcpy(buf, s.data(), s.size());
    return true;
}

std::string hex4(unsigned v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFFu);
    return b;
}

std::string label(const _Obj_Rec& r, std::uint16_t bus)
{
    unsigned s = std::uint8_t(r.subindex);
    switch (bus) {
    case 1:
        if (obj_half(r.flags) == 2)
            return "[" + hex4(r.index - 1u) + "h," + hex4(r.index) + "h] ";
        return "[" + hex4(r.index) + "h] ";
    case 2: case 3:
        return "[" + hex4(r.index) + "h," + std::to_string(s) + "] ";
    case 4: case 5:
        return "[" + std::to_string(r.index) + "," + std::to_string(s) + "]";
    default:
        return "";
    }
}

std::string name_of(const _Obj_Rec& r)
{
    const char* n = r.name[set_language()];
    return n ? n : "";
}

std::string unit_of(const _Obj_Rec& r, std::uint16_t image_index)
{
    bool linear = image_index < 6 && rd_le16(&Qx.kx2.par[image_index].raw[218]) == 1;
    const char* u = linear ? r.lin_unit : r.unit;
    return u ? std::string(" [") + u + "]" : std::string();
}

const _Obj_Rec* rec_of(const void* variable, std::uint16_t image_index)
{
    int row = -1;
    const _Obj_Rec* t = KX2get_bus_ob_rec(variable, &row, image_index);
    return t ? &t[row] : nullptr;
}
}

void KX2get_bus_ob_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index)
{
    put(buf, n, "");
    if (const _Obj_Rec* r = rec_of(variable, image_index))
        put(buf, n, label(*r, bus_of_image(image_index)) + name_of(*r) + unit_of(*r, image_index));
}

void KX2get_bus_ob_index_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index)
{
    put(buf, n, "");
    if (const _Obj_Rec* r = rec_of(variable, image_index))
        put(buf, n, label(*r, bus_of_image(image_index)));
}

void KX2get_bus_ob_name(const void* variable, char* buf, std::size_t n, std::uint16_t image_index)
{
    put(buf, n, "");
    if (const _Obj_Rec* r = rec_of(variable, image_index))
        put(buf, n, name_of(*r));
}

void KX2get_bus_ob_name_unit(const void* variable, char* buf, std::size_t n, std::uint16_t image_index)
{
    put(buf, n, "");
    if (const _Obj_Rec* r = rec_of(variable, image_index))
        put(buf, n, name_of(*r) + unit_of(*r, image_index));
}

void KX2get_bus_ob_str_buf(const void* variable, char* buf, std::size_t n, std::uint16_t image_index, const char* text)
{
    put(buf, n, "");
    const _Obj_Rec* r = rec_of(variable, image_index);
    if (!r)
        return;
    std::string l;
    switch (std::uint16_t bus = bus_of_image(image_index)) {
    case 1: l = label(*r, bus); break;
    case 2: case 3: l = "[" + hex4(r->index) + "h] "; break;
    case 4: case 5: l = "[" + std::to_string(r->index) + "] "; break;
    default: break;
    }
    put_if_fits(buf, n, l + (text ? text : ""));
}

void KX2get_bus_ob_elem_str(const void* variable, char* buf, std::size_t n, std::uint16_t image_index, unsigned e)
{
    put(buf, n, "");
    const _Obj_Rec* r = rec_of(variable, image_index);
    if (!r)
        return;
    unsigned s = std::uint8_t(r->subindex);
    std::string l;
    switch (bus_of_image(image_index)) {
    case 0: case 1: l = "[" + hex4(r->index) + "h" + DIVIDE + hex4(r->index + e / 2) + "h] "; break;
    case 2: case 3: l = "[" + hex4(r->index) + "h," + std::to_string(s) + DIVIDE + std::to_string(e) + "]"; break;
    case 4: case 5: l = "[" + std::to_string(r->index) + "," + std::to_string(s) + DIVIDE + std::to_string(int(e) - 1) + "]"; break;
    default: break;
    }
    put(buf, n, l + name_of(*r));
}

void KX2bus_array_text(const void* variable, char* buf, std::size_t n, std::uint16_t image_index, unsigned e)
{
    put(buf, n, "");
    const _Obj_Rec* r = rec_of(variable, image_index);
    if (!r)
        return;
    unsigned s = std::uint8_t(r->subindex);
    std::string l;
    switch (bus_of_image(image_index)) {
    case 0: case 1: l = "[" + hex4(r->index) + "h" + DIVIDE + hex4(r->index + e) + "h]"; break;
    case 2: case 3: l = "[" + hex4(r->index) + "h," + std::to_string(s) + DIVIDE + std::to_string(s + e) + "]"; break;
    case 4: case 5: l = "[" + std::to_string(r->index) + "," + std::to_string(s) + DIVIDE + std::to_string(s + e) + "]"; break;
    default: break;
    }
    put_if_fits(buf, n, l);
}

// ---- access state ----

bool KX2get_bus_ob_color(const void* variable, std::uint8_t edit_state, std::uint32_t* caption_colour,
                         std::uint32_t* value_colour, bool* enabled)
{
    std::uint8_t c = 0;
    const _Obj_Rec* rec = find_row(KX2bus_current_type(), variable, &c);
    if (!rec) {
        message("1 INDEX NOT EXIST!");
        return false;
    }
    const _Obj_Access a = obj_access_state(edit_state, KX2bus_current_type() != 0, c, obj_lock(rec->flags));
    const std::uint32_t cap = a.caption, val = a.value;
    const bool en = a.enabled;
    if (caption_colour)
        *caption_colour = cap;
    if (value_colour)
        *value_colour = val;
    if (enabled)
        *enabled = en;
    return true;
}
