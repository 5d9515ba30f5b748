#pragma once
// What the DS301 pages of both families show alike: identity values as text, the cells
// of the store-parameters grid (1010h), of the pre-defined error field grid (1003h) and
// of a PDO mapping grid.
#include <QString>
#include <cstdint>

#include "canopen/Cangrid.h"
#include "core/Messaggi.h"

// The store entry's signature: "save" in transmission order.
constexpr std::uint32_t DS301_STORE_SIGNATURE = 0x65766173u;

// A 32-bit value as 8 upper-case hexadecimal digits and "h"; with short_zero 0 is "0h".
QString ds301_hex32(std::uint32_t v, bool short_zero = false);
// A drive text field of 32 bytes as plain text (at most 32 characters, no terminator
// needed, nothing in it interpreted as markup).
QString ds301_text(const char* field);

// One store-parameters entry: the 1010h value, then steps done and steps in all.
struct Ds301_store_entry {
    std::uint32_t value = 0;
    std::uint16_t done = 0, total = 0;
};
// Row names of the three store entries (save all, DS301, DS402).
extern Msg3 ds301_store_names[3];
// A cell of the store grid (columns N°, value, name, progress). `entry` is null when the
// grid shows no drive (link down or the drive-file page): grey boxes and dashes; the
// progress column needs the link threads running too (`running`), dashes otherwise.
Can_cell ds301_store_cell(int col, int row, const Ds301_store_entry* entry, bool running, Msg3& name);
// A cell of the error-field grid (columns N°, code, alarm): `alarm` is the name of the
// alarm the stored value stands for, empty for none; !live shows grey dashes.
Can_cell ds301_alarm_cell(int col, int row, bool live, std::uint32_t value, const QString& alarm);
// A cell of a two-column mapping grid (N°, mapped data) of the entry of its row.
Can_cell ds301_map_cell(int col, int row, std::uint32_t entry);
