#pragma once
// Shared helpers of the KX1 print-set builders: a builder bound to one image and one
// bus type that writes titles, column headers and the common row forms.
#include <cstdint>
#include <string>

#include "core/Bytes.h"
#include "core/Messaggi.h"
#include "core/Setdat.h"
#include "kx1/print/KX1prn.h"
#include "kx1/print/KX1prn_texts.h"
#include "kx2/print/KX2prn.h"
#include "kx2/print/KX2prn_int.h"

namespace kx1prn {

using kx2prn::hex_text;
using kx2prn::pick;
using kx2prn::T;

// KX1 drive line of the settings (bits 3-4 of the KX1 flags): 0 the first line, any
// other value the second ("DRIVE BRANOL").
inline unsigned line() { return (SetDat.kx1_flags >> 3) & 3u; }
inline bool line1() { return line() != 0; }

struct Builder {
    const _Kx1_Par* P;
    std::uint16_t bus;

    const std::uint8_t* at(unsigned off) const { return reinterpret_cast<const std::uint8_t*>(P) + off; }
    std::uint8_t u8(unsigned off) const { return at(off)[0]; }
    std::uint16_t u16(unsigned off) const { return rd_le16(at(off)); }
    std::uint32_t u32(unsigned off) const { return rd_le32(at(off)); }
    bool bit(unsigned off, unsigned n) const { return (u16(off) >> n) & 1u; }
    bool bit8(unsigned off, unsigned n) const { return (u8(off) >> n) & 1u; }

    void group(const std::string& title) const;
    void section(const std::string& title) const;
    // Section title followed by the column header of the builder's bus type.
    void section_hdr(const std::string& title) const;
    void par(unsigned off, int dec = 0) const { KX1prn_add_par(P, at(off), dec, bus); }
    void named(unsigned off, int dec, const std::string& desc, const char* unit = "") const
    {
        KX1prn_add_par_named(P, at(off), dec, bus, desc.c_str(), unit);
    }
    void hex(unsigned off, int digits) const { KX1prn_add_par_hex(P, at(off), digits, bus); }
    void on_off(unsigned off, const std::string& desc, bool flag) const
    {
        KX1prn_add_on_off(at(off), bus, desc.c_str(), flag);
    }
    // Row named by the dictionary with a list text in green; a missing text (a value
    // past its list) prints "Out of range!" in grey.
    void text(unsigned off, const char* value) const;
    // The same with the caller's description (and no unit).
    void desc_text(unsigned off, const std::string& desc, const char* value) const;
    // Row with the caller's description, value, colour and unit.
    void value(unsigned off, const std::string& desc, const std::string& v, std::uint32_t colour,
               const char* unit = "") const
    {
        KX1prn_add_desc_value_unit(at(off), bus, desc.c_str(), unit, colour, v.c_str());
    }
};

// Column-header code text of a bus type (0 empty, 1 "Address", 2 "Index/Sub.").
const char* code_header(std::uint16_t bus);
// "Drive Size", "Voltage size" (with the builder's bus type) and "Software Drive".
void add_size_lines(const Builder& b);
// Value of an image field as its dictionary row describes it (width, sign); 0 without
// a row.
long row_value(const Builder& b, unsigned off);
// The gear box's engaging and disengaging sections: each its mode (`engage`,
// `disengage`, read by `mode_of`) and its speed pair (at `vel_engage` and `vel_diseng`,
// the second 4 bytes on), the engaging position at `pos_engage`, then the title of the
// disengaging position's section, whose rows the caller adds.
void add_gearbox_phases(const Builder& b, long (*mode_of)(const Builder&, unsigned), unsigned engage,
                        unsigned vel_engage, unsigned pos_engage, unsigned disengage, unsigned vel_diseng);
// Whether the image is the connected drive's (image 0).
bool is_image0(const _Kx1_Par* image);
// Homing-method text of the KX1 homing list ("17-Switch CCW").
std::string homing_text(int method);
// Alarm name of an alarm code 1..32 ("-----" for the codes without a name); null for
// other codes.
const char* alarm_name(unsigned code);

}  // namespace kx1prn
