#pragma once
// What the KX2 fieldbus pages' descriptions share: the look of their controls, the
// dictionary class of the DS402 reads, the fieldbus each page serves and the rows of
// values the drive shows beside the parameters.
#include <cstddef>
#include <cstdint>

#include "controls/Descpage.h"
#include "controls/Pagerows.h"
#include "model/Kx2rt.h"

// Combo boxes and value panels in Arial of 14 pixels.
constexpr std::uint8_t KX2FB_CONTROL_PX = 14;
// The CANopen and EtherCAT dictionary class.
constexpr std::int8_t KX2FB_DICT_DS402 = 2;
// Spacing of the list reads of the slower pages.
constexpr std::uint8_t KX2FB_SPACING_SLOW_MS = 100;

// The description of a page whose rows are built by hand: its name, its title group, its
// size (Panel_frm three pixels smaller), the dictionary class of its reads and whether
// its objects exist in the image's fieldbus (null: always).
constexpr Pagedesc KX2fb_hand_page(const char* name, const char* group, const char* const* title, std::int16_t width,
                                   std::int16_t height, std::int8_t list_class = -1, bool (*active)(int) = nullptr)
{
    return {.name = name,
            .group = group,
            .title = title,
            .width = width,
            .height = height,
            .panel_width = std::int16_t(width - 3),
            .panel_height = std::int16_t(height - 3),
            .list_class = list_class,
            .active = active};
}

// Whether the image's fieldbus has the CANopen objects (CANopen, or EtherCAT with
// CANopen over EtherCAT). A page may outlive its fieldbus (the drive changed it): it
// then names and polls nothing until the page tree follows the new fieldbus.
bool KX2fb_coe_bus(int image);
// Whether the image's fieldbus is served by the Modbus dictionary (Modbus, or none).
bool KX2fb_mdb_bus(int image);

// A value of the drive beside the parameters, captioned with its label, polled and
// following the drive whoever controls it: a field of the image, or a run-time value
// (`var`, landing in `landing`).
constexpr Pagerow KX2fb_value_row(const char* caption, const char* value, std::uint16_t offset, Valtype type,
                                  std::uint16_t flags = 0)
{
    return {.kind = Rowkind::Live,
            .host = caption,
            .ctl = value,
            .offset = offset,
            .type = type,
            .flags = std::uint16_t(ROW_POLL | ROW_FOLLOW | ROW_PAR_CAPTION | flags)};
}
constexpr Pagerow KX2fb_live_row(const char* caption, const char* value, void* var, void* landing, Valtype type,
                                 std::uint16_t flags = 0)
{
    return {.kind = Rowkind::Live,
            .host = caption,
            .ctl = value,
            .type = type,
            .flags = std::uint16_t(ROW_POLL | ROW_FOLLOW | ROW_PAR_CAPTION | flags),
            .rt = var,
            .rt_landing = landing};
}
// The measured position (6064h) and the position error of the DS402 pages; the file
// window shows dashes.
constexpr Pagerow KX2fb_pos_mis_row = KX2fb_live_row("Panel_pos_mis_str", "Panel_pos_mis_dat", &KX2rt.can_6064,
                                                     &KX2rt.can_6064_l, Valtype::I32, ROW_FILE_DASH);
constexpr Pagerow KX2fb_pos_error_row =
    KX2fb_live_row("Panel_pos_error_str", "Panel_pos_error_dat", &KX2rt.position_error, &KX2rt.position_error_l,
                   Valtype::I32, ROW_FILE_DASH);
// A check box of one bit of a flag word with its on/off panel and the word in hex, at
// the right of its caption panel; its caption is the word's index and a text. Polls take
// the drive's whole word.
constexpr Pagerow KX2fb_flag_row(const char* host, const char* box, const char* on_off, const char* hex,
                                 std::uint16_t offset, Valtype type, std::uint8_t bit, const char* const* text)
{
    return pagerow_check(host, box, on_off, hex, offset, bit, text, ROW_INDEX_CAPTION | ROW_VALUE_COLOUR | ROW_WHOLE,
                         type);
}
// A combo box of a field, polled, captioned with the field's label, its text in the value
// colour of the access rule; without a mapping an item is the value itself.
constexpr Pagerow KX2fb_combo_row(const char* host, const char* combo, std::uint16_t offset, Valtype type,
                                  std::int16_t width, const char* const* items, std::uint8_t count,
                                  int (*item_of)(int) = nullptr, int (*value_of)(int) = nullptr)
{
    return {.kind = Rowkind::Combo,
            .host = host,
            .ctl = combo,
            .offset = offset,
            .type = type,
            .width = width,
            .items = items,
            .item_count = count,
            .item_of = item_of,
            .value_of = value_of,
            .flags = ROW_POLL | ROW_PAR_CAPTION | ROW_VALUE_COLOUR};
}
// The same combo box captioned with the field's bracketed index followed by `text`;
// `flags` adds to the row's (a bit-bound item: ROW_BIT, with `bit`).
constexpr Pagerow KX2fb_combo_text_row(const char* host, const char* combo, std::uint16_t offset, Valtype type,
                                       std::int16_t width, const char* const* items, std::uint8_t count,
                                       const char* const* text, std::uint16_t flags = 0, std::uint8_t bit = 0)
{
    Pagerow r = KX2fb_combo_row(host, combo, offset, type, width, items, count);
    r.flags = std::uint16_t(ROW_POLL | ROW_INDEX_CAPTION | ROW_VALUE_COLOUR | flags);
    r.text = text;
    r.bit = bit;
    return r;
}
// A numeric edit of a field, polled.
constexpr Pagerow KX2fb_edit_row(const char* host, std::uint16_t offset, Valtype type, std::uint8_t decimals,
                                 double min, double max, std::int16_t width)
{
    return pagerow_edit(host, offset, min, max, decimals, width, ROW_POLL, type);
}
// The numerator (even k) or divisor (odd k, never 0) of the k-th of the drive's three
// 32-bit factors (position, velocity, acceleration), as every KX2 factor page edits it.
constexpr std::uint16_t KX2FB_OFF_FACTORS = 1304;
constexpr Pagerow KX2fb_factor_row(const char* host, int k)
{
    return KX2fb_edit_row(host, std::uint16_t(KX2FB_OFF_FACTORS + 4 * k), Valtype::U32, 0, k % 2, 4294967295.0, 120);
}
// A page of the fieldbus look at a fixed size, its Panel_frm 3 pixels smaller.
constexpr Pagedesc KX2fb_page(const char* name, const char* group, const char* const* title, std::int16_t width,
                              std::int16_t height, const Pagerow* rows, std::uint16_t row_count,
                              bool (*active)(int image))
{
    Pagedesc d = KX2fb_hand_page(name, group, title, width, height, -1, active);
    d.rows = rows;
    d.row_count = row_count;
    d.control_px = KX2FB_CONTROL_PX;
    return d;
}
// How a fieldbus page reads beyond the plain: its object list by image offset (`poll`)
// or by row index (`poll_rows`), of `poll_count` entries; the spacing of its reads and
// the dictionary class they name; a first read that waits one spacing; each tab sheet a
// read group of its own.
struct Kx2fb_reads {
    const std::uint16_t* poll = nullptr;
    const std::uint8_t* poll_rows = nullptr;
    std::uint8_t poll_count = 0;
    std::uint8_t spacing = 0;
    std::int8_t list_class = -1;
    bool first_read_waits = false;
    bool sheet_groups = false;
};
constexpr Pagedesc KX2fb_reading(Pagedesc d, const Kx2fb_reads& reads)
{
    d.poll = reads.poll;
    d.poll_rows = reads.poll_rows;
    d.poll_count = reads.poll_count;
    d.spacing = reads.spacing;
    d.list_class = reads.list_class;
    d.first_read_waits = reads.first_read_waits;
    d.sheet_groups = reads.sheet_groups;
    return d;
}
constexpr Pagedesc KX2fb_page(const char* name, const char* group, const char* const* title, std::int16_t width,
                              std::int16_t height, const Pagerow* rows, std::uint16_t row_count,
                              bool (*active)(int image), const Kx2fb_reads& reads)
{
    return KX2fb_reading(KX2fb_page(name, group, title, width, height, rows, row_count, active), reads);
}
// A page of rows at the fieldbus pages' fixed size whose controls keep the plain look,
// serving every fieldbus.
constexpr Pagedesc KX2fb_plain_page(const char* name, const char* group, const char* const* title, std::int16_t width,
                                    std::int16_t height, const Pagerow* rows, std::uint16_t row_count,
                                    const Kx2fb_reads& reads)
{
    Pagedesc d = KX2fb_hand_page(name, group, title, width, height);
    d.rows = rows;
    d.row_count = row_count;
    return KX2fb_reading(d, reads);
}
// The same page with its object list in the order of `poll_rows` (row indices).
template <std::size_t N>
constexpr Pagedesc KX2fb_page(const char* name, const char* group, const char* const* title, std::int16_t width,
                              std::int16_t height, const Pagerow* rows, std::uint16_t row_count,
                              bool (*active)(int image), const std::uint8_t (&poll_rows)[N])
{
    Pagedesc d = KX2fb_page(name, group, title, width, height, rows, row_count, active);
    d.poll_rows = poll_rows;
    d.poll_count = std::uint8_t(N);
    return d;
}
