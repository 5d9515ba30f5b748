#pragma once
// Shared helpers of the KX2 print-set builders: a builder bound to one image and one
// bus type that writes titles, headers and the common row forms.
#include <cstdint>
#include <string>

#include "core/Bytes.h"
#include "core/Messaggi.h"
#include "core/Setdat.h"
#include "kx2/print/KX2prn.h"
#include "kx2/print/KX2prn_texts.h"

namespace kx2prn {

// Text of the current language.
inline const char* T(Msg3& m) { return m[set_language()]; }
// Entry n of a table of n texts per language laid out [language][n][width].
template <std::size_t L, std::size_t N, std::size_t W>
const char* T(const char (&t)[L][N][W], unsigned n)
{
    return n < N ? t[set_language() < L ? set_language() : 0][n] : nullptr;
}

// KX2 product line of the settings: 0 KESTA, 1 BRANOL, 2 QEM.
inline unsigned line() { return (SetDat.kx2_flags >> 3) & 3u; }
// Digital inputs of the product line.
inline unsigned input_count() { return line() == 2 ? 11u : 8u; }

struct Builder {
    const _Kx2_Par* P;
    std::uint16_t bus;

    const std::uint8_t* at(unsigned off) const { return P->raw + off; }
    std::uint8_t u8(unsigned off) const { return P->raw[off]; }
    std::uint16_t u16(unsigned off) const { return rd_le16(P->raw + off); }
    std::int16_t s16(unsigned off) const { return std::int16_t(rd_le16(P->raw + off)); }
    std::uint32_t u32(unsigned off) const { return rd_le32(P->raw + off); }
    bool bit(unsigned off, unsigned n) const { return (P->raw[off] >> n) & 1u; }

    void group(const std::string& title) const;
    void section(const std::string& title) const;
    // Section title with the column header of the builder's bus type (or an empty one).
    void section_hdr(const std::string& title, bool empty_code = false) const;
    void par(unsigned off, unsigned dec = 0, const char* unit = nullptr) const
    {
        KX2prn_add_par(at(off), bus, P, dec, unit);
    }
    void named(unsigned off, unsigned dec, const std::string& desc, const char* unit = nullptr) const
    {
        KX2prn_add_par_named(at(off), bus, P, dec, desc.c_str(), unit);
    }
    void hex(unsigned off, unsigned digits) const { KX2prn_add_par_hex(at(off), bus, P, digits); }
    void on_off(unsigned off, const std::string& desc, bool flag) const
    {
        KX2prn_add_on_off(at(off), bus, desc.c_str(), flag);
    }
    // Row named by the dictionary with an enumeration text in green; a missing text
    // (a value past its table) prints "Out of range!" in grey.
    void text(unsigned off, const char* value) const;
    // The same with the caller's description.
    void desc_text(unsigned off, const std::string& desc, const char* value) const;
    void value(unsigned off, const std::string& desc, const std::string& v, std::uint32_t colour,
               const char* unit = "") const
    {
        KX2prn_add_desc_value_unit(at(off), bus, desc.c_str(), unit, colour, v.c_str());
    }
};

// Hexadecimal with at least `digits` upper-case digits and "h".
std::string hex_text(std::uint64_t v, unsigned digits);
// v / 10^decimals with the decimal mask of that many decimals (at most 6) and the
// system's separator; plain decimal without decimals.
std::string scaled(std::int64_t v, unsigned decimals);
// A built text goes into its buffer only when it fits with room to spare; otherwise
// the buffer holds the empty text.
void put(char* buf, unsigned size, const std::string& s);
// Column-header code text of a bus type (0 empty, 1 "Address", 2 and above "Index/Sub.").
const char* code_header(std::uint16_t bus);
// "Drive Size", "Voltage size" and "Software Drive" lines of the reserved setup and
// of the drive's advanced setup.
void add_size_lines(const Builder& b, bool image0);
// Home position, mechanical-stop and jog sections titled with a prefix ("Position", "Cam").
void add_home_jog(const Builder& b, const char* prefix);
// Gear-box sections: the Modbus form (encoder pulse reached and jog) or the DS402 one.
void add_gearbox(const Builder& b, bool modbus_form);

}  // namespace kx2prn

namespace kx2prn {
// Text of a homing method as the homing lists show it ("[-4]-Mech. stop CW", "35-Current Pos").
std::string homing_text(int method);
}  // namespace kx2prn
