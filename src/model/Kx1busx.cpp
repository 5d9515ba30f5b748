// KX1 dictionary lookups. The general table holds the header, drive-limit and
// communication fields that every fieldbus type reaches.
#include "model/Kx1busx.h"

#include <cstring>

#include "core/Globvar.h"

void (*KX1bus_show_message)(const char* text) = nullptr;

namespace {
struct GenRow {
    std::uint16_t index;
    std::uint16_t offset;
    std::uint8_t size;
    std::uint8_t count;
    std::uint8_t flags;
};
// Lock kind 2 in flags bits 2-3.
constexpr GenRow gen_rows[] = {
    {0x0000, 0, 1, 1, 0},    {0x0001, 1, 1, 1, 0},    {0x0002, 2, 1, 1, 0},    {0x0003, 3, 1, 1, 0},
    {0x0004, 4, 1, 16, 0},   {0x0005, 20, 1, 2, 0},   {0x0020, 28, 2, 1, 0},   {0x0021, 30, 2, 1, 0},
    {0x0022, 32, 2, 1, 0},   {0x0023, 34, 2, 1, 0},   {0x0024, 36, 2, 1, 0},   {0x0025, 38, 2, 1, 0},
    {0x0026, 40, 2, 1, 0},   {0x0027, 42, 2, 1, 0},   {0x0028, 44, 2, 1, 0},   {0x0029, 46, 2, 1, 0},
    {0x002A, 48, 2, 1, 0},   {0x002B, 50, 2, 1, 0},   {0x002C, 52, 2, 1, 0},   {0x0032, 64, 2, 1, 0x08},
    {0x0040, 94, 2, 1, 0},   {0x0041, 96, 2, 1, 0},   {0x0042, 98, 2, 1, 0},   {0x0043, 100, 2, 1, 0},
    {0x0044, 102, 2, 1, 0},  {0x0045, 104, 2, 1, 0},  {0x0046, 106, 2, 1, 0},  {0x0047, 108, 2, 1, 0},
    {0x0048, 110, 2, 1, 0x08}, {0x0050, 118, 2, 1, 0x08},
};

// Image offsets whose fields are looked up in the general table.
bool in_general_range(unsigned off) { return off <= 27 || (off >= 28 && off <= 53) || (off >= 64 && off <= 119); }

// Offset of a field in image 0 or 1; -1 outside both.
long image_offset(const void* var)
{
    const auto* p = static_cast<const std::uint8_t*>(var);
    for (int k = 0; k < 2; ++k) {
        const std::uint8_t* base = kx1par_bytes(Qx.kx1.par[k]);
        if (p >= base && p < base + KX1_PAR_SIZE)
            return long(p - base);
    }
    return -1;
}

int find_general(unsigned off, _Kx1_Row_Ref* out)
{
    for (const GenRow& r : gen_rows) {
        if (off >= r.offset && off < unsigned(r.offset + r.size * r.count) && (off - r.offset) % r.size == 0) {
            *out = {r.index, std::uint8_t((off - r.offset) / r.size), 0, r.size, r.flags, std::uint16_t(off)};
            return 1;
        }
    }
    return 0;
}
} // namespace

std::uint8_t KX1get_bus_dict(std::uint16_t bus_type)
{
    return bus_type <= 1 ? 1 : bus_type == 2 ? 2 : 0;
}

int KX1bus_find(std::uint16_t bus_type, const void* var, _Kx1_Row_Ref* out)
{
    (void)bus_type;
    const long off = image_offset(var);
    if (off < 0)
        return 0;
    if (in_general_range(unsigned(off)))
        return find_general(unsigned(off), out);
    return 0;
}

int KX1bus_find_key(std::uint8_t cls, std::uint16_t index, std::uint8_t subindex, _Kx1_Row_Ref* out)
{
    if (cls != 0)
        return 0;
    for (const GenRow& r : gen_rows) {
        if (r.index == index && subindex < r.count) {
            *out = {r.index, subindex, 0, r.size, r.flags, std::uint16_t(r.offset + subindex * r.size)};
            return 1;
        }
    }
    return 0;
}

int KX1get_bus_wr_desc(const void* var, std::uint8_t desc[8])
{
    std::memset(desc, 0, 8);
    _Kx1_Row_Ref r{};
    if (!KX1bus_find(Qx.kx1.par[0].bus_type, var, &r)) {
        if (KX1bus_show_message)
            KX1bus_show_message("1 INDEX NOT EXIST!");
        return 0;
    }
    const bool pair = r.cls == 1 && (r.flags & 3) == 1;
    const unsigned size = pair ? 4 : r.size;
    desc[0] = std::uint8_t(r.index);
    desc[1] = std::uint8_t(r.index >> 8);
    desc[2] = r.subindex;
    desc[3] = std::uint8_t((r.cls & 7) | ((size & 7) << 3) | (pair ? 0x40 : 0));
    const std::uint8_t* src = kx1par_bytes(Qx.kx1.par[0]) + r.offset;
    std::memcpy(desc + 4, src, r.offset + size <= KX1_PAR_SIZE ? size : 0);
    return 1;
}
