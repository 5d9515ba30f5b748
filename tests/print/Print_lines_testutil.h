#pragma once
// The print-line list of the single print store as plain records, and searches over it,
// for the tests of the parameter lists of both families.
#include <cstdint>
#include <string>
#include <vector>

#include "print/Print_list.h"

struct Line {
    std::string code, desc, value, unit;
    std::uint32_t colour;
    int kind;
};

inline std::vector<Line> lines()
{
    std::vector<Line> r;
    for (const _Prn_Line* l = print_list_head; l; l = l->next)
        r.push_back({l->code, l->desc, l->value, l->unit, l->value_color, l->kind});
    return r;
}

// Descriptions of the lines of a kind, in order.
inline std::vector<std::string> titles(int kind)
{
    std::vector<std::string> r;
    for (const Line& l : lines())
        if (l.kind == kind)
            r.push_back(l.desc);
    return r;
}

inline bool has_title(const std::string& t, int kind = PRN_SECTION)
{
    for (const std::string& s : titles(kind))
        if (s == t)
            return true;
    return false;
}

// The first parameter row with this description (an empty line when none).
inline Line row(const std::string& desc)
{
    for (const Line& l : lines())
        if (l.kind == PRN_ROW && l.desc == desc)
            return l;
    return Line{"", "", "", "", 0xFFFFFFFF, -1};
}

// Rows of the section with this title, up to the next section or group title.
inline std::vector<Line> section_rows(const std::string& title)
{
    std::vector<Line> r;
    bool in = false;
    for (const Line& l : lines()) {
        if (l.kind == PRN_SECTION || l.kind == PRN_GROUP) {
            if (in)
                break;
            in = l.kind == PRN_SECTION && l.desc == title;
        } else if (in && l.kind == PRN_ROW) {
            r.push_back(l);
        }
    }
    return r;
}
