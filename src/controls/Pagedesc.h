#pragma once
// A parameter page as data. Most pages are a list of controls, each bound to a field of
// the page's image: a `Pagedesc` names the page, its title, its frame geometry and its
// rows; the generic page (Descpage) renders it in the look of its family, fills and
// captions the controls, colours and enables them for the window's edit state, polls
// the rows marked ROW_POLL and copies their polled values into image 0, and writes a
// user's edit through the family's parameter write.
//
// How a page is added:
//   1. Write its rows as a constexpr array of Pagerow (designated initializers; leave
//      out what a row does not use) and its Pagedesc, in the page's own source file.
//   2. Give its tree node the factory `&descpage_make<&the_desc>`; nothing else is
//      needed for a page that is only rows.
//   3. A page with behaviour of its own (a drawing, a grid with in-cell editors, rows
//      that come and go with the product line, a procedure) derives from Descpage and
//      overrides the named handlers (on_show, on_texts, on_edit_state, on_tick,
//      row_visible), adding widgets of its own in its constructor; its factory makes
//      that class. It keeps the generic lifecycle: no page writes its own create,
//      destroy, timer or poll.
#include <cstddef>
#include <cstdint>

#include "core/Vpage.h"

enum class Rowkind : std::uint8_t {
    Edit,   // numeric edit of the field: caption from the dictionary, value / 10^decimals
    Combo,  // combo box whose index is the field's value; items "[i] text" from `items`
    Check,  // check box of bit `bit` of the field with its on/off panel (and the word in hex with ROW_HEX)
    Hex,    // the field in hexadecimal (a byte in two digits, a word in four), read-only
    Live,   // the field's value as a read-only number (value / 10^decimals), polled
    Text,   // a caption of its own (`text`), nothing bound
    Group,  // opens a group box captioned `text`; the rows up to the matching End go into it
    Sheet,  // opens a tab sheet captioned `text` (consecutive sheets share one tab control)
    End,    // closes the last Group or Sheet
};

// Type of the bound field.
enum class Valtype : std::uint8_t { U8, I16, U16, I32, U32, I8 };

// Row flags.
enum : std::uint16_t {
    ROW_POLL = 0x0001,      // in the page's object list; polled values are copied into image 0
    ROW_RESERVED = 0x0002,  // written and enabled only with the service access (through the family's write)
    ROW_IMAGE0 = 0x0004,    // shown only on the connected drive's page
    ROW_HEX = 0x0008,       // Check: the whole word in hexadecimal beside the on/off panel
    ROW_READONLY = 0x0010,  // shown, never written, never enabled
    // Check, Combo: the caption is the field's bracketed object index followed by `text`.
    ROW_INDEX_CAPTION = 0x0020,
    // Check, Combo: the box's font takes the value colour of the field's access rule (the
    // caption colour otherwise), as the KX2 pages colour their option boxes; a combo's
    // caption panel keeps the caption colour.
    ROW_VALUE_COLOUR = 0x0040,
    // Combo: the item index is the `bits` bits from `bit` of the field; a pick or a poll
    // changes those bits only.
    ROW_BIT = 0x0080,
    // A 32-bit field served as two 16-bit registers, the register of the field's own
    // address carrying the high word: polled as two entries whose values land in the
    // upper and the lower half of the field.
    ROW_REG_PAIR = 0x0100,
    // Combo, Live, Hex: the caption panel shows the field's parameter label.
    ROW_PAR_CAPTION = 0x0200,
    // Combo: picking the item already stored changes and writes nothing.
    ROW_PICK_CHANGE = 0x0400,
    // Edit: zero is refused.
    ROW_NONZERO = 0x0800,
    // Live, Hex: the value follows the drive whoever controls it, once the image is read
    // (other rows follow only while the PC does not edit the drive).
    ROW_FOLLOW = 0x1000,
    // Live: the drive-file page shows dashes (a value of the drive, not of the file).
    ROW_FILE_DASH = 0x2000,
    // Check, Combo with ROW_BIT: a poll takes the whole field, not only the row's bits (a
    // word other pages or the fieldbus master share: a write carries the drive's other
    // bits, never stale ones).
    ROW_WHOLE = 0x4000,
    // With ROW_REG_PAIR, KX2: the register of the high word is polled before that of the
    // low word (the order the drive's Modbus map lists them in).
    ROW_HIGH_FIRST = 0x8000,
};

struct Pagerow {
    Rowkind kind = Rowkind::Edit;
    const char* host = nullptr;          // object name of the row's panel, group box or sheet
    const char* ctl = nullptr;           // object name of its control (check box, combo, value label, tab control)
    const char* aux = nullptr;           // Check: object name of the on/off panel
    const char* aux2 = nullptr;          // Check with ROW_HEX: object name of the hex panel
    std::uint16_t offset = 0;            // image byte of the field
    Valtype type = Valtype::U16;         // field type
    std::uint8_t decimals = 0;           // Edit, Live
    double min = 0, max = 0;             // Edit: raw range
    std::int16_t width = 0;              // Edit: memo width (0 from the range's digits); others: minimum width
    std::int16_t span = 0;               // minimum width of the row's panel (0: the family's default)
    std::uint8_t bit = 0;                // Check, Combo with ROW_BIT (the lowest bit)
    std::uint8_t bits = 1;               // Combo with ROW_BIT: the item index is this many bits from `bit`
    const char* const* text = nullptr;   // three-language caption: Group, Sheet, Check, Text
    const char* const* items = nullptr;  // Combo: item_count x 3 texts, item i in language l at items[3 * i + l]
    std::uint8_t item_count = 0;         // Combo
    // Combo: the value each item stands for (item i writes codes[i]; a value that is no
    // item's code shows item 0); null: the item index is the value.
    const std::int16_t* codes = nullptr;
    // Combo: the item of a stored value and the value of an item, when a rule maps them
    // (an item outside the list shows no selection); null: `codes` or the item index.
    int (*item_of)(int value) = nullptr;
    int (*value_of)(int item) = nullptr;
    std::uint16_t flags = 0;  // ROW_*
    // Live: a run-time value of the drive in place of an image field, and the companion
    // variable its polled value lands in.
    void* rt = nullptr;
    void* rt_landing = nullptr;
};

struct Pagedesc {
    Vpage::Family family = Vpage::KX2;
    const char* name = nullptr;          // object name of the page
    const char* group = nullptr;         // object name of the title group box
    const char* const* title = nullptr;  // three-language title of the group box
    // KX2 pages: the page's fixed size and its Panel_frm; KX1 pages size to their rows.
    std::int16_t width = 0, height = 0, panel_width = 0, panel_height = 0;
    const Pagerow* rows = nullptr;
    std::uint16_t row_count = 0;
    // Order of the object list by image offset; null: the ROW_POLL rows in row order.
    const std::uint16_t* poll = nullptr;
    std::uint8_t poll_count = 0;
    // Order of the object list by row index, run-time rows among the others (in place of
    // `poll`, `poll_count` entries).
    const std::uint8_t* poll_rows = nullptr;
    // Shortest time between two list reads in ms (0: the family's) and the dictionary
    // class (KX2: the row selector) the reads name (-1: the one of the drive's fieldbus).
    std::uint8_t spacing = 0;
    std::int8_t list_class = -1;
    // KX2 fieldbus look: combo boxes and value panels in Arial of this pixel size, combo
    // boxes black and fixed at their width, value panels centred (0: the plain look).
    std::uint8_t control_px = 0;
    // The first list read waits one spacing after the page is shown.
    bool first_read_waits = false;
    // Each tab sheet is a read group of its own: the rows of the sheet shown and the rows
    // outside the sheets are polled.
    bool sheet_groups = false;
    // Parameter write of a user's edit; null: the family's configuration write.
    void (*write)(void* field) = nullptr;
    // Whether the page's rows and values exist in the dictionary of the image's fieldbus
    // now (a page of one fieldbus may still be shown while the drive changes to another);
    // while not, nothing is shown, captioned or polled. Null: always.
    bool (*active)(int image) = nullptr;
};

template <std::size_t N>
constexpr std::uint16_t pagedesc_count(const Pagerow (&)[N])
{
    return std::uint16_t(N);
}

class Descpage;
// The generic page of a description (the factory of a node whose page is only rows).
Vpage* descpage_new(const Pagedesc& desc, int image);
template <const Pagedesc* D>
Vpage* descpage_make(const _Page_Node*, int image)
{
    return descpage_new(*D, image);
}
