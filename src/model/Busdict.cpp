#include "model/Busdict.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/Setdat.h"

// ---- messages ----

void busdict_message(const _Bus_Family& f, const char* text)
{
    {
        std::lock_guard<std::mutex> g(f.sink->lock);
        f.sink->last = text;
    }
    if (Busdict_message_fn fn = f.sink->fn.load())
        fn(text);
}

void busdict_set_message_handler(const _Bus_Family& f, Busdict_message_fn fn) { f.sink->fn.store(fn); }

std::string busdict_last_message(const _Bus_Family& f)
{
    std::lock_guard<std::mutex> g(f.sink->lock);
    return f.sink->last;
}

void busdict_clear_last_message(const _Bus_Family& f)
{
    std::lock_guard<std::mutex> g(f.sink->lock);
    f.sink->last.clear();
}

// ---- sorting ----

// Stable sorts: rows with equal keys keep their template order.
void busdict_sort_by_address(_Obj_Rec* rows, std::uint16_t n)
{
    std::stable_sort(rows, rows + n, [](const _Obj_Rec& x, const _Obj_Rec& y) { return x.variable < y.variable; });
}

void busdict_sort_by_index(_Obj_Rec* rows, std::uint16_t n)
{
    std::stable_sort(rows, rows + n, [](const _Obj_Rec& x, const _Obj_Rec& y) {
        return x.index != y.index ? x.index < y.index : std::uint8_t(x.subindex) < std::uint8_t(y.subindex);
    });
}

// ---- start-up ----

void busdict_init_ranges(const _Bus_Family& f)
{
    for (std::uint8_t i = 0; i < f.range_count; ++i)
        f.ranges[i].end = f.ranges[i].first + f.ranges[i].size;
}

void busdict_init_dicts(const _Bus_Family& f)
{
    // The templates are generated in index order; only the working copies need sorting.
    for (std::uint8_t i = 0; i < f.dict_count; ++i) {
        const _Bus_Dict& d = f.dicts[i];
        std::copy(d.tpl, d.tpl + d.count, d.work);
        busdict_sort_by_address(d.work, d.count);
    }
}

// ---- searches ----

namespace {
// Narrows [lo, hi] of rows sorted by a key until an end holds the wanted value.
template <class Key>
void narrow(const _Obj_Rec* t, std::uint16_t count, std::uint32_t value, Key key, std::uint16_t& lo, std::uint16_t& hi)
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

int busdict_find_addr(std::uint32_t location, const _Obj_Rec* t, std::uint16_t count, std::uint8_t valid_mask)
{
    if (!t || count == 0 || location == OBJ_NOT_FOUND)
        return -1;
    std::uint16_t lo, hi;
    narrow(
        t, count, location, [](const _Obj_Rec& r) { return r.variable; }, lo, hi);
    auto holds = [&](std::uint16_t i) { return t[i].variable == location && (t[i].flags & valid_mask) == valid_mask; };
    if (holds(hi))
        return hi;
    if (holds(lo))
        return lo;
    return -1;
}

int busdict_find_index(std::uint16_t index, std::uint16_t subindex, const _Obj_Rec* t, std::uint16_t count)
{
    if (!t || count == 0)
        return -1;
    std::uint16_t lo, hi;
    narrow(
        t, count, index, [](const _Obj_Rec& r) { return std::uint32_t(r.index); }, lo, hi);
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

// ---- lookups ----

std::uint8_t busdict_dict_of_bus(const _Bus_Family& f, std::uint16_t bus_type)
{
    return bus_type < std::size(f.dict_of_bus) ? f.dict_of_bus[bus_type] : 0;
}

const _Obj_Rec* busdict_lookup_loc(const _Bus_Family& f, std::uint16_t bus_type, std::uint32_t loc, int* row,
                                   std::uint16_t* count, std::uint8_t* cls)
{
    f.ensure_init();
    const _Obj_Rec* table = nullptr;
    std::uint16_t n = 0;
    std::uint8_t c = 0;
    bool ranged = false;
    if (loc != OBJ_NOT_FOUND) {
        for (std::uint8_t i = 0; i < f.range_count && !ranged; ++i) {
            const _Bus_Range& r = f.ranges[i];
            if (loc >= r.first && loc < r.end) {
                ranged = true;
                table = r.work;
                n = r.count;
                c = r.cls;
                // A Profinet range reads the Profibus table under Profibus.
                if (c == 3 && busdict_dict_of_bus(f, bus_type) == 4 && f.dict_count > 4) {
                    table = f.dicts[4].work;
                    n = f.dicts[4].count;
                    c = 4;
                }
            }
        }
    }
    if (!ranged) {
        c = busdict_dict_of_bus(f, bus_type);
        if (c != 0 && c < f.dict_count) {
            table = f.dicts[c].work;
            n = f.dicts[c].count;
        } else {
            c = 0;
        }
    }
    const int r = table && n ? busdict_find_addr(loc, table, n, f.valid_mask) : -1;
    if (row)
        *row = r;
    if (count)
        *count = n;
    if (cls)
        *cls = c;
    return table;
}

const _Obj_Rec* busdict_lookup(const _Bus_Family& f, std::uint16_t bus_type, const void* variable, int* row,
                               std::uint16_t* count, std::uint8_t* cls)
{
    return busdict_lookup_loc(f, bus_type, f.location(variable), row, count, cls);
}

const _Obj_Rec* busdict_row(const _Bus_Family& f, std::uint16_t bus_type, const void* variable, std::uint8_t* cls)
{
    int row = -1;
    const _Obj_Rec* t = busdict_lookup(f, bus_type, variable, &row, nullptr, cls);
    return t && row >= 0 ? &t[row] : nullptr;
}

const _Obj_Rec* busdict_rec(const _Bus_Family& f, std::uint16_t bus_type, const void* variable, int* row,
                            const char* text)
{
    int r = -1;
    const _Obj_Rec* t = busdict_lookup(f, bus_type, variable, &r, nullptr, nullptr);
    if (row)
        *row = r;
    if (!t || r < 0) {
        busdict_message(f, text);
        return nullptr;
    }
    return t;
}

bool busdict_flags(const _Bus_Family& f, const void* variable, std::uint8_t* cls, std::uint16_t* attr_flags)
{
    std::uint8_t c = 0;
    const _Obj_Rec* rec = busdict_row(f, f.current_bus(), variable, &c);
    if (!rec) {
        busdict_message(f, f.texts.flg);
        return false;
    }
    if (cls)
        *cls = c;
    if (attr_flags)
        *attr_flags = std::uint16_t(rec->attribute | (rec->flags << 8));
    return true;
}

bool busdict_wr_desc(const _Bus_Family& f, const void* variable, _Wr_Desc* desc)
{
    std::uint8_t c = 0;
    const _Obj_Rec* rec = busdict_row(f, f.current_bus(), variable, &c);
    if (!rec || !desc) {
        busdict_message(f, f.texts.wr_desc);
        return false;
    }
    // A 32-bit Modbus value goes out whole (4 bytes, bit 6) under its high-word register.
    const bool pair = c == 1 && busdict_pair_row(f, *rec);
    const unsigned size = pair ? 4u : std::min(obj_size(rec->attribute), 4u);
    desc->index = pair ? busdict_pair_first(f, *rec) : rec->index;
    desc->subindex = std::uint8_t(rec->subindex);
    desc->flags = std::uint8_t((desc->flags & 0x80) | (size << 3) | (c & 7u) | (pair ? 0x40 : 0));
    std::memset(desc->value, 0, sizeof desc->value);
    std::size_t avail = 0;
    if (const std::uint8_t* src = f.value(*rec, &avail))
        std::memcpy(desc->value, src, std::min<std::size_t>(size, avail));
    return true;
}

namespace {
_Bus_Item item_of(const _Obj_Rec& r, std::uint8_t cls)
{
    return {r.index, std::uint8_t(r.subindex), cls, r.attribute, r.flags};
}
}  // namespace

void busdict_fill_list(const _Bus_Family& f, std::size_t count, const std::function<const void*(std::size_t)>& var,
                       const std::function<void(std::size_t, const _Bus_Item&)>& put)
{
    const std::uint16_t bus = f.current_bus();
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t c = 0;
        const _Obj_Rec* rec = busdict_row(f, bus, var(i), &c);
        if (!rec) {
            busdict_message(f, f.texts.list);
            if (f.list_goes_on)
                continue;
            return;
        }
        put(i, item_of(*rec, c));
    }
}

bool busdict_item(const _Bus_Family& f, const void* variable, _Bus_Item* out)
{
    std::uint8_t c = 0;
    const _Obj_Rec* rec = out ? busdict_row(f, f.current_bus(), variable, &c) : nullptr;
    if (!rec) {
        busdict_message(f, f.texts.single);
        return false;
    }
    *out = item_of(*rec, c);
    return true;
}

// ---- texts ----

namespace {
const char* const DIVIDE = "\u00f7";  // the division sign between the first and last key of a range

void put(char* buf, std::size_t n, const std::string& s)
{
    if (!buf || n == 0)
        return;
    std::memset(buf, 0, n);
    std::memcpy(buf, s.data(), std::min(s.size(), n - 1));
}

void put_if_fits(char* buf, std::size_t n, const std::string& s)
{
    if (!buf || n == 0)
        return;
    std::memset(buf, 0, n);
    if (s.size() <= n - 1)
        std::memcpy(buf, s.data(), s.size());
}

std::string hex4(unsigned v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFFu);
    return b;
}

std::string name_of(const _Obj_Rec& r)
{
    const char* n = r.name[set_language()];
    return n ? n : "";
}

std::string unit_of(const _Bus_Family& f, const _Obj_Rec& r, std::uint16_t image_index)
{
    const char* u = f.linear_motor(image_index) ? r.lin_unit : r.unit;
    return u && *u ? std::string(" [") + u + "]" : std::string();
}

const _Obj_Rec* rec_of(const _Bus_Family& f, const void* variable, std::uint16_t image_index)
{
    int row = -1;
    const _Obj_Rec* t = busdict_rec(f, f.bus_of_image(image_index), variable, &row, f.texts.rec);
    return t ? &t[row] : nullptr;
}

// Label style of a fieldbus type: the class of its dictionary (1 Modbus, 2 CANopen,
// 3 and 4 Profidrive); the labels of the parameter texts show none without a fieldbus.
std::uint8_t style_of(const _Bus_Family& f, std::uint16_t bus_type, bool none_without_bus)
{
    return none_without_bus && bus_type == 0 ? 0 : busdict_dict_of_bus(f, bus_type);
}

std::string modbus_label(const _Bus_Family& f, const _Obj_Rec& r)
{
    if (busdict_pair_row(f, r)) {
        const unsigned first = busdict_pair_first(f, r);
        return "[" + hex4(first) + "h," + hex4(first + 1) + "h] ";
    }
    return "[" + hex4(r.index) + "h] ";
}
}  // namespace

std::string busdict_label(const _Bus_Family& f, const _Obj_Rec& r, std::uint16_t bus_type)
{
    const std::string s = std::to_string(std::uint8_t(r.subindex));
    switch (style_of(f, bus_type, true)) {
    case 1: return modbus_label(f, r);
    case 2: return "[" + hex4(r.index) + "h," + s + "] ";
    case 3:
    case 4: return "[" + std::to_string(r.index) + "," + s + "]";
    default: return "";
    }
}

void busdict_text(const _Bus_Family& f, const void* variable, char* buf, std::size_t n, std::uint16_t image_index,
                  unsigned parts)
{
    put(buf, n, "");
    const _Obj_Rec* r = rec_of(f, variable, image_index);
    if (!r)
        return;
    std::string s;
    if (parts & BUSDICT_LABEL)
        s += busdict_label(f, *r, f.bus_of_image(image_index));
    if (parts & BUSDICT_NAME)
        s += name_of(*r);
    if (parts & BUSDICT_UNIT)
        s += unit_of(f, *r, image_index);
    put(buf, n, s);
}

void busdict_text_buf(const _Bus_Family& f, const void* variable, char* buf, std::size_t n, std::uint16_t image_index,
                      const char* text)
{
    put(buf, n, "");
    const _Obj_Rec* r = rec_of(f, variable, image_index);
    if (!r)
        return;
    std::string l;
    switch (style_of(f, f.bus_of_image(image_index), true)) {
    case 1: l = modbus_label(f, *r); break;
    case 2: l = "[" + hex4(r->index) + "h] "; break;
    case 3:
    case 4: l = "[" + std::to_string(r->index) + "] "; break;
    default: break;
    }
    put_if_fits(buf, n, l + (text ? text : ""));
}

void busdict_elem_text(const _Bus_Family& f, const void* variable, char* buf, std::size_t n, std::uint16_t image_index,
                       unsigned e)
{
    put(buf, n, "");
    const _Obj_Rec* r = rec_of(f, variable, image_index);
    if (!r)
        return;
    const unsigned s = std::uint8_t(r->subindex);
    std::string l;
    switch (style_of(f, f.bus_of_image(image_index), false)) {
    case 1: l = "[" + hex4(r->index) + "h" + DIVIDE + hex4(r->index + e / 2) + "h] "; break;
    case 2: l = "[" + hex4(r->index) + "h," + std::to_string(s) + DIVIDE + std::to_string(e) + "]"; break;
    case 3:
    case 4:
        l = "[" + std::to_string(r->index) + "," + std::to_string(s) + DIVIDE + std::to_string(int(e) - 1) + "]";
        break;
    default: break;
    }
    put(buf, n, l + name_of(*r));
}

void busdict_array_text(const _Bus_Family& f, const void* variable, char* buf, std::size_t n, std::uint16_t image_index,
                        unsigned e)
{
    put(buf, n, "");
    const _Obj_Rec* r = rec_of(f, variable, image_index);
    if (!r)
        return;
    const unsigned s = std::uint8_t(r->subindex);
    std::string l;
    switch (style_of(f, f.bus_of_image(image_index), false)) {
    case 1: l = "[" + hex4(r->index) + "h" + DIVIDE + hex4(r->index + e) + "h]"; break;
    case 2: l = "[" + hex4(r->index) + "h," + std::to_string(s) + DIVIDE + std::to_string(s + e) + "]"; break;
    case 3:
    case 4: l = "[" + std::to_string(r->index) + "," + std::to_string(s) + DIVIDE + std::to_string(s + e) + "]"; break;
    default: break;
    }
    put_if_fits(buf, n, l);
}

// ---- access state ----

bool busdict_color(const _Bus_Family& f, const void* variable, std::uint8_t edit_state, std::uint32_t* caption_colour,
                   std::uint32_t* value_colour, bool* enabled)
{
    std::uint8_t c = 0;
    const _Obj_Rec* rec = busdict_row(f, f.current_bus(), variable, &c);
    if (!rec) {
        busdict_message(f, f.texts.color);
        return false;
    }
    const _Obj_Access a = obj_access_state(edit_state, f.bus_active(), c, busdict_lock(f, rec->flags));
    if (caption_colour)
        *caption_colour = a.caption;
    if (value_colour)
        *value_colour = a.value;
    if (enabled)
        *enabled = a.enabled;
    return true;
}

std::uint8_t* busdict_area_value(const _Obj_Rec& rec, _Bus_Area image, _Bus_Area runtime, _Bus_Area constants,
                                 std::size_t* avail)
{
    const std::uint32_t off = rec.variable & ~OBJ_AREA_MASK;
    _Bus_Area a{nullptr, 0};
    switch (rec.variable & OBJ_AREA_MASK) {
    case OBJ_AREA_IMAGE: a = image; break;
    case OBJ_AREA_RUNTIME: a = runtime; break;
    case OBJ_AREA_CONST: a = constants; break;
    default: break;
    }
    if (!a.base || off >= a.size)
        return nullptr;
    if (avail)
        *avail = a.size - off;
    return a.base + off;
}
