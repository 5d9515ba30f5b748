// The KX1 print-line makers: one image field (or CANopen object of the link state) to
// one print line.
#include <cstdio>
#include <string>

#include "kx1/print/KX1prn_int.h"
#include "model/Kx1busx.h"
#include "print/Print_list.h"

using kx2prn::put;
using kx2prn::scaled;

namespace {

// Finds the dictionary row that describes an image field on the given bus. The result is null when
// there is no table or no row, and the row makers below then add no line at all, so a field
// unknown to a bus just drops out of the list.
const _Obj_Rec* row_of(const void* field, std::uint16_t bus)
{
    int row = -1;
    const _Obj_Rec* t = KX1get_bus_ob(field, &row, bus);
    return t && row >= 0 ? &t[row] : nullptr;
}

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

// A linear motor (motor type 1) prints the row's second unit when it has one.
const char* row_unit(const _Obj_Rec& r, const _Kx1_Par* image)
{
    // A null image counts as a motor that is not linear, so the row's ordinary unit is used.
    const bool linear = image && image->type_motor == 1;
    const char* u = linear && r.lin_unit ? r.lin_unit : r.unit;
    return u ? u : "";
}

// Marks an object that starts a 32-bit value spread over two registers. The code text and the
// value width both depend on it, so they must go on using the same test.
bool first_of_pair(const _Obj_Rec& r) { return kx1_obj_half(r.flags) == 1; }

void add_line(const char* code, const char* desc, const char* value, const char* unit, std::uint32_t colour)
{
    print_list_add_line(code, desc, value, unit, 1, colour, 0, 0, 0, PRN_ROW);
}

void add_row(const _Obj_Rec& r, std::uint16_t bus, const char* desc, const char* value, const char* unit,
             std::uint32_t colour)
{
    char code[30];
    KX1prn_format_code(r, bus, code, sizeof code);
    add_line(code, desc, value, unit, colour);
}

// The texts lie in two runs, first "on" and then "off", each indexed by language: with language 1,
// on is entry 1 and off is entry 4. The language must therefore be 0 to 2.
const char* on_off_text(bool flag) { return msg_on_off[(flag ? 0 : 3) + set_language()]; }
std::uint32_t on_off_colour(bool flag) { return flag ? KX2PRN_RED : KX2PRN_GREY; }

// A negative count becomes 0; cast directly, it would turn into a huge unsigned number of digits.
unsigned clamp_count(int n) { return n < 0 ? 0u : unsigned(n); }

}  // namespace

// On bus 1 a single register prints as "[01F4h]" and a register pair as "[01F4h,01F5h]". Bus 2
// prints index and subindex, as in "[2010h,3]", and any other bus prints "----".
void KX1prn_format_code(const _Obj_Rec& r, std::uint16_t bus, char* buf, unsigned size)
{
    std::string s;
    if (bus == 1)
        s = first_of_pair(r) ? "[" + hex4(r.index) + "h," + hex4(r.index + 1u) + "h]" : "[" + hex4(r.index) + "h]";
    else if (bus == 2)
        s = "[" + hex4(r.index) + "h," + std::to_string(r.subindex & 0xFF) + "]";
    else
        s = "----";
    put(buf, size, s);
}

std::int64_t KX1prn_read_value(const _Obj_Rec& r, const void* field, std::uint16_t bus)
{
    unsigned width = obj_size(r.attribute);
    // On bus 0 and 1 the first half of a pair stands for the whole value, so four bytes are read
    // from the field whatever width the attribute gives. On bus 2 the attribute's width stands.
    if (bus <= 1 && first_of_pair(r))
        width = 4;
    // The sign flag decides how the little-endian bytes are widened: FE FF reads as -2 when signed
    // and as 65534 when not. A width other than 1, 2 or 4 reads as 0.
    const bool sign = kx1_obj_signed(r.flags);
    const auto* p = static_cast<const std::uint8_t*>(field);
    switch (width) {
    case 1: return sign ? std::int64_t(std::int8_t(p[0])) : std::int64_t(p[0]);
    case 2: return sign ? std::int64_t(std::int16_t(rd_le16(p))) : std::int64_t(rd_le16(p));
    case 4: return sign ? std::int64_t(std::int32_t(rd_le32(p))) : std::int64_t(rd_le32(p));
    default: return 0;
    }
}

void KX1prn_format_value(const _Obj_Rec& r, const void* field, std::uint16_t bus, int decimals, char* buf,
                         unsigned size)
{
    put(buf, size, scaled(KX1prn_read_value(r, field, bus), clamp_count(decimals)));
}

void KX1prn_format_hex(const _Obj_Rec& r, const void* field, std::uint16_t bus, int digits, char* buf, unsigned size)
{
    // A signed negative value is already widened to 64 bits here, so -2 reaches hex_text as
    // FFFFFFFFFFFFFFFE, and cutting it to the wanted digits is left to that function.
    put(buf, size, kx2prn::hex_text(std::uint64_t(KX1prn_read_value(r, field, bus)), clamp_count(digits)));
}

void KX1prn_add_par(const _Kx1_Par* image, const void* field, int decimals, std::uint16_t bus)
{
    if (const _Obj_Rec* r = row_of(field, bus)) {
        char value[70];
        KX1prn_format_value(*r, field, bus, decimals, value, sizeof value);
        add_row(*r, bus, row_name(*r), value, row_unit(*r, image), KX2PRN_BLACK);
    }
}

// The image is not used: the unit comes from the caller, so a caller whose unit depends on the
// motor type has to choose it, as the nominal speed row does.
void KX1prn_add_par_named(const _Kx1_Par*, const void* field, int decimals, std::uint16_t bus, const char* desc,
                          const char* unit)
{
    if (const _Obj_Rec* r = row_of(field, bus)) {
        char value[70];
        KX1prn_format_value(*r, field, bus, decimals, value, sizeof value);
        add_row(*r, bus, desc, value, unit, KX2PRN_BLACK);
    }
}

void KX1prn_add_par_hex(const _Kx1_Par* image, const void* field, int digits, std::uint16_t bus)
{
    if (const _Obj_Rec* r = row_of(field, bus)) {
        char value[70];
        KX1prn_format_hex(*r, field, bus, digits, value, sizeof value);
        add_row(*r, bus, row_name(*r), value, row_unit(*r, image), KX2PRN_BLACK);
    }
}

void KX1prn_add_par_hex_named(const void* field, int digits, std::uint16_t bus, const char* desc, const char* unit)
{
    if (const _Obj_Rec* r = row_of(field, bus)) {
        char value[70];
        KX1prn_format_hex(*r, field, bus, digits, value, sizeof value);
        add_row(*r, bus, desc, value, unit, KX2PRN_BLACK);
    }
}

// Keeps the dictionary's name but takes a finished value text, and prints no unit.
void KX1prn_add_value_text(const void* field, std::uint16_t bus, std::uint32_t colour, const char* value)
{
    if (const _Obj_Rec* r = row_of(field, bus))
        add_row(*r, bus, row_name(*r), value, "", colour);
}

void KX1prn_add_desc_value(const void* field, std::uint16_t bus, const char* desc, std::uint32_t colour,
                           const char* value)
{
    if (const _Obj_Rec* r = row_of(field, bus))
        add_row(*r, bus, desc, value, "", colour);
}

void KX1prn_add_desc_value_unit(const void* field, std::uint16_t bus, const char* desc, const char* unit,
                                std::uint32_t colour, const char* value)
{
    if (const _Obj_Rec* r = row_of(field, bus))
        add_row(*r, bus, desc, value, unit, colour);
}

void KX1prn_add_on_off(const void* field, std::uint16_t bus, const char* desc, bool flag)
{
    if (const _Obj_Rec* r = row_of(field, bus))
        add_row(*r, bus, desc, on_off_text(flag), "", on_off_colour(flag));
}

// Adds the bit position to the register code. First bit 4 with a count of 4 gives "bit:7÷4",
// highest bit first, and a count of 1 or less gives only the first bit. On bus 0 the code stays
// "----", since there is no register to point into.
void KX1prn_add_bit_field(const void* field, std::uint16_t bus, int first_bit, int bit_count, const char* desc,
                          bool flag)
{
    const _Obj_Rec* r = row_of(field, bus);
    if (!r)
        return;
    char code[30];
    KX1prn_format_code(*r, bus, code, sizeof code);
    std::string s = code;
    if (bus != 0) {
        s += "bit:";
        s += bit_count <= 1 ? std::to_string(first_bit)
                            : std::to_string(first_bit + bit_count - 1) + "\u00f7" + std::to_string(first_bit);
    }
    put(code, sizeof code, s);
    add_line(code, desc, on_off_text(flag), "", on_off_colour(flag));
}

// A cell has no code, description or unit; its place in the table is carried by index, count and
// cols. No dictionary row is looked up, so the caller passes the value already read.
void KX1prn_add_table_cell(std::int32_t value, int decimals, std::int32_t index, std::int32_t count, std::int16_t cols)
{
    char buf[70];
    put(buf, sizeof buf, scaled(value, clamp_count(decimals)));
    print_list_add_line(nullptr, nullptr, buf, nullptr, 1, KX2PRN_BLACK, index, count, cols, PRN_CELL);
}
