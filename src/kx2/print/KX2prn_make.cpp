// The KX2 print-line makers: one image field or live value to one print line.
#include <cstdio>
#include <cstring>
#include <string>

#include "controls/MemoUpDwx.h"
#include "kx2/print/KX2prn_int.h"
#include "model/Kx2busx.h"
#include "print/Print_list.h"

namespace {

using kx2prn::put;
using kx2prn::scaled;
using kx2prn::T;

// Finds the dictionary row by the address of the variable, so callers must pass a pointer into the
// image itself and not a copied value. Null means the variable has no row on this bus, and the
// makers below then print no line at all.
const _Obj_Rec* row_of(const void* variable, std::uint16_t bus)
{
    int row = -1;
    const _Obj_Rec* t = KX2get_bus_ob_rec2(variable, &row, bus);
    return t && row >= 0 ? &t[row] : nullptr;
}

// The mask holds the result to four digits, which keeps it within the buffer even when the
// caller's subtraction wraps below zero.
std::string hex4(unsigned v)
{
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v & 0xFFFFu);
    return b;
}

const char* row_name(const _Obj_Rec& r)
{
    const char* n = r.name[set_language()];
    return n ? n : "";
}

// The linear unit replaces the normal one when the motor type at 218 is 1 and the row defines one.
// A null image counts as not linear, and a missing unit becomes an empty text, so callers may test
// the first character.
const char* row_unit(const _Obj_Rec& r, const _Kx2_Par* image)
{
    const bool linear = image && rd_le16(image->raw + 218) == 1;
    const char* u = linear && r.lin_unit ? r.lin_unit : r.unit;
    return u ? u : "";
}

void add_row(const _Obj_Rec& r, std::uint16_t bus, const char* desc, const char* value, const char* unit,
             std::uint32_t colour)
{
    char code[30];
    KX2prn_format_code(r, bus, code, sizeof code);
    print_list_add_line(code, desc, value, unit, 1, colour, 0, 0, 0, PRN_ROW);
}

}  // namespace

namespace kx2prn {
// The buffer is cleared first, so it ends in a zero in both cases. The strict comparison leaves
// one spare byte beyond the terminator: a 30-byte buffer takes at most 28 characters, and a longer
// text is dropped whole, not cut.
void put(char* buf, unsigned size, const std::string& s)
{
    std::memset(buf, 0, size);
    if (s.size() + 1 < size)
        std::memcpy(buf, s.data(), s.size());
}

// With 2 decimals 1234 becomes 12.34. The division uses the full number of decimals, while the
// mask given to the formatter stops at 6.
std::string scaled(std::int64_t v, unsigned decimals)
{
    if (decimals == 0)
        return std::to_string(v);
    double d = double(v);
    for (unsigned i = 0; i < decimals; ++i)
        d /= 10.0;
    return memoupdwx::format_value(d, decimals > 6 ? 6 : decimals).toStdString();
}

// Digits is a minimum width: 0x1F with 4 digits gives "001Fh", and a larger value is not
// shortened. The cap of 16 bounds the text for the local buffer.
std::string hex_text(std::uint64_t v, unsigned digits)
{
    char b[32];
    std::snprintf(b, sizeof b, "%0*llX", int(digits > 16 ? 16 : digits), static_cast<unsigned long long>(v));
    return std::string(b) + "h";
}
}  // namespace kx2prn

// The code depends on the bus. On bus 1 a row with half 2 names a register pair ending at its own
// index, so 0x0011 gives "[0010h,0011h]". Buses 2 and 3 show a hexadecimal index and decimal
// subindex, 4 and 5 show both in decimal, and others show dashes.
void KX2prn_format_code(const _Obj_Rec& r, std::uint16_t bus, char* buf, unsigned size)
{
    std::string s;
    switch (bus) {
    case 1:
        s = obj_half(r.flags) == 2 ? "[" + hex4(r.index - 1u) + "h," + hex4(r.index) + "h]"
                                   : "[" + hex4(r.index) + "h]";
        break;
    case 2:
    case 3: s = "[" + hex4(r.index) + "h," + std::to_string(r.subindex & 0xFF) + "]"; break;
    case 4:
    case 5: s = "[" + std::to_string(r.index) + "," + std::to_string(r.subindex & 0xFF) + "]"; break;
    default: s = "----"; break;
    }
    put(buf, size, s);
}

std::int64_t KX2prn_read_value(const _Obj_Rec& r, const void* variable, std::uint16_t bus)
{
    unsigned width = obj_size(r.attribute);
    // On buses 0 and 1 a half 2 row stands for a 32-bit value, so four bytes are read whatever
    // size its attribute gives.
    if (bus <= 1 && obj_half(r.flags) == 2)
        width = 4;
    const bool sign = (r.flags & OBJ_FLG_SIGNED) != 0;
    const auto* p = static_cast<const std::uint8_t*>(variable);
    // The signed flag decides how the same bytes widen to 64 bits: 0xFFFE reads as -2 or as 65534.
    // Widths other than 1, 2 and 4 read as 0.
    switch (width) {
    case 1: return sign ? std::int64_t(std::int8_t(p[0])) : std::int64_t(p[0]);
    case 2: return sign ? std::int64_t(std::int16_t(rd_le16(p))) : std::int64_t(rd_le16(p));
    case 4: return sign ? std::int64_t(std::int32_t(rd_le32(p))) : std::int64_t(rd_le32(p));
    default: return 0;
    }
}

void KX2prn_format_value(const _Obj_Rec& r, const void* variable, std::uint16_t bus, unsigned decimals, char* buf,
                         unsigned size)
{
    put(buf, size, scaled(KX2prn_read_value(r, variable, bus), decimals));
}

void KX2prn_format_hex(const _Obj_Rec& r, const void* variable, std::uint16_t bus, unsigned digits, char* buf,
                       unsigned size)
{
    put(buf, size, kx2prn::hex_text(std::uint64_t(KX2prn_read_value(r, variable, bus)), digits));
}

void KX2prn_add_par(const void* variable, std::uint16_t bus, const _Kx2_Par* image, unsigned decimals, const char* unit)
{
    if (const _Obj_Rec* r = row_of(variable, bus)) {
        char value[70];
        KX2prn_format_value(*r, variable, bus, decimals, value, sizeof value);
        const char* row = row_unit(*r, image);
        // The dictionary unit wins; the caller's unit is used when the dictionary has none, and
        // with neither the cell stays empty.
        add_row(*r, bus, row_name(*r), value, *row || !unit ? row : unit, KX2PRN_BLACK);
    }
}

// The caller supplies description and unit, and the unit is passed on as it is, so the image is
// not needed to choose a linear one.
void KX2prn_add_par_named(const void* variable, std::uint16_t bus, const _Kx2_Par*, unsigned decimals, const char* desc,
                          const char* unit)
{
    if (const _Obj_Rec* r = row_of(variable, bus)) {
        char value[70];
        KX2prn_format_value(*r, variable, bus, decimals, value, sizeof value);
        add_row(*r, bus, desc, value, unit, KX2PRN_BLACK);
    }
}

void KX2prn_add_par_hex(const void* variable, std::uint16_t bus, const _Kx2_Par* image, unsigned digits)
{
    if (const _Obj_Rec* r = row_of(variable, bus)) {
        char value[70];
        KX2prn_format_hex(*r, variable, bus, digits, value, sizeof value);
        add_row(*r, bus, row_name(*r), value, row_unit(*r, image), KX2PRN_BLACK);
    }
}

// Takes a finished text, for values that are looked up or computed; the variable serves to find
// the row's code and name.
void KX2prn_add_value_text(const void* variable, std::uint16_t bus, std::uint32_t colour, const char* value)
{
    if (const _Obj_Rec* r = row_of(variable, bus))
        add_row(*r, bus, row_name(*r), value, "", colour);
}

void KX2prn_add_desc_value(const void* variable, std::uint16_t bus, const char* desc, std::uint32_t colour,
                           const char* value)
{
    if (const _Obj_Rec* r = row_of(variable, bus))
        add_row(*r, bus, desc, value, "", colour);
}

void KX2prn_add_desc_value_unit(const void* variable, std::uint16_t bus, const char* desc, const char* unit,
                                std::uint32_t colour, const char* value)
{
    if (const _Obj_Rec* r = row_of(variable, bus))
        add_row(*r, bus, desc, value, unit, colour);
}

void KX2prn_add_on_off(const void* variable, std::uint16_t bus, const char* desc, bool flag)
{
    // The text table holds the three languages of "on" followed by the three of "off", so language
    // 1 uses entry 1 or 4.
    if (const _Obj_Rec* r = row_of(variable, bus))
        add_row(*r, bus, desc, msg_on_off[(flag ? 0 : 3) + set_language()], "", flag ? KX2PRN_RED : KX2PRN_GREY);
}

void KX2prn_add_table_cell(std::int32_t value, unsigned decimals, std::int32_t index, std::int32_t count,
                           std::int16_t cols)
{
    const std::string v = scaled(value, decimals);
    char buf[70];
    put(buf, sizeof buf, v);
    print_list_add_line(nullptr, nullptr, buf, nullptr, 1, KX2PRN_BLACK, index, count, cols, PRN_CELL);
}

// The title and the table header must precede the cells, and both the header and the cells state
// four columns. A count of zero leaves just the title and header. Points are unsigned, so 65535
// prints as a positive number.
void KX2prn_add_cam_table(const std::uint16_t* points, std::int32_t count)
{
    print_list_add_line(nullptr, T(kx2prn::txt_cam_table), nullptr, nullptr, 2, 0, 0, 0, 0, PRN_SECTION);
    print_list_add_line(nullptr, nullptr, nullptr, nullptr, 0, KX2PRN_BLACK, 0, 0, 4, PRN_TAB_HEADER);
    for (std::int32_t i = 0; i < count; ++i)
        KX2prn_add_table_cell(points[i], 0, i, count, 4);
}
