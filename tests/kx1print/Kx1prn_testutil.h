#pragma once
// Fixtures of the KX1 print-list tests: a small image with the defaults of a drive line,
// the image fields the tests set, and a plain-text dump of the list.
#include <cstdint>
#include <string>

#include <QString>

#include "controls/MemoUpDwx.h"
#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Setdat.h"
#include "kx1/print/KX1prn.h"
#include "model/Kx1busx.h"
#include "model/Kx1init.h"
#include "print/Print_lines_testutil.h"

inline std::uint8_t* img(int i) { return reinterpret_cast<std::uint8_t*>(&Qx.kx1.par[i]); }
inline void set16(int i, unsigned off, std::uint16_t v) { wr_le16(img(i) + off, v); }
inline void set32(int i, unsigned off, std::uint32_t v) { wr_le32(img(i) + off, v); }

// Drive line of the settings and the drive-size list that goes with it.
inline void set_line(unsigned line)
{
    SetDat.kx1_flags = std::uint8_t((SetDat.kx1_flags & ~0x18) | (line << 3));
    Qx.kx1.link.size_list = line == 0 ? 0 : 1;
}

// Both images hold the defaults of the first drive line (size 0, class 0) in English.
inline void kx1_fixture(unsigned line = 0)
{
    SetDat.language = 1;
    set_line(line);
    KX1init_drive_data_for(Qx.kx1.par[0], 0, 0, line, line == 0 ? 0 : 1);
    Qx.kx1.par[1] = Qx.kx1.par[0];
    KX1can_init_ident();
}

inline void build(int image, std::int16_t set) { KX1prn_build_list(&Qx.kx1.par[image], std::uint16_t(image), set); }

// A decimal text with the system's separator in place of the point.
inline std::string dec(const char* text)
{
    std::string s = text;
    const std::size_t p = s.find('.');
    if (p != std::string::npos)
        s.replace(p, 1, QString(memoupdwx::decimal_separator()).toStdString());
    return s;
}

// Rows of a section with this description.
inline std::vector<Line> rows_named(const std::string& section, const std::string& desc)
{
    std::vector<Line> r;
    for (const Line& l : section_rows(section))
        if (l.desc == desc)
            r.push_back(l);
    return r;
}

// The list as text: one print line per text line, titles marked, rows as
// code | description | value | unit and a colour letter (k black, g green, r red, y grey).
inline std::string dump_list()
{
    std::string out;
    for (const Line& l : lines()) {
        switch (l.kind) {
        case PRN_GROUP: out += "\n# " + l.desc + "\n"; break;
        case PRN_SECTION: out += "== " + l.desc + "\n"; break;
        case PRN_COL_HEADER: out += "   [" + l.code + "]\n"; break;
        default: {
            const char c = l.colour == 0x000000   ? 'k'
                           : l.colour == 0x008000 ? 'g'
                           : l.colour == 0x0000FF ? 'r'
                           : l.colour == 0x808080 ? 'y'
                                                  : '?';
            out += "   " + l.code + " | " + l.desc + " | " + l.value + " | " + l.unit + " |" + c + "\n";
        }
        }
    }
    return out;
}
