/*
 * Ties widgets to parameters held in an image in memory. The state functions ask the bus layer for
 * a parameter's colours and enabled flag and apply them to a control; the update functions first
 * copy a polled value into its field and touch the caption just when it differed. The rest paints
 * a 16-bit word as a table, one row per bit, from names that a row table supplies for a given
 * type. Texts with several languages are picked by the current language at the time of the call.
 */
#include "controls/Utxgraph.h"

#include <QFontMetrics>
#include <QPainter>
#include <cstdio>
#include <cstring>

#include "core/Globvar.h"
#include "core/Graph_draw.h"
#include "core/Linkedit.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "link/Busx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {
struct Access {
    std::uint32_t caption = 0, value = 0;
    bool enabled = false;
};

// On false the callers leave colours and enabled state as they are, so a control keeps its last
// look when no access is known.
bool access_of(const void* var, std::uint8_t e, Access& a)
{
    return busx_get_bus_ob_color(var, e, a.caption, a.value, a.enabled);
}

// Copies a polled value into the image field; true when it differed.
bool take(void* field, const void* polled, int width)
{
    if (!field || !polled || (width != 1 && width != 2 && width != 4))
        return false;
    return link_take_value(field, polled, std::size_t(width));
}

std::int64_t read_signed(const void* p, int width)
{
    // memcpy reads the wider values without needing an aligned address, and the signed types
    // extend the sign: the two bytes FF FF give -1.
    switch (width) {
    case 1: return *static_cast<const std::int8_t*>(p);
    case 2: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    default: {
        std::int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

std::uint32_t read_unsigned(const void* p, int width)
{
    // The unread upper bytes must be zero, and the copy fills the low ones on a little-endian
    // machine: the bytes 34 12 with width 2 give 0x1234.
    std::uint32_t v = 0;
    std::memcpy(&v, p, std::size_t(width));
    return v;
}
}  // namespace

bool utxgraph_par_writable(const void* var, std::uint8_t e)
{
    Access a;
    return access_of(var, e, a) && a.enabled;
}

void utxgraph_set_par_label_state(const void* var, QWidget* control, std::uint8_t e)
{
    Access a;
    if (!control || !access_of(var, e, a))
        return;
    ui_set_font_color(control, a.caption);
    control->setEnabled(a.enabled);
}

void utxgraph_set_par_state_label(const void* var, QWidget* control, QWidget* label, std::uint8_t e)
{
    Access a;
    if (!control || !access_of(var, e, a))
        return;
    // The control takes the value colour and the separate label the caption colour;
    // utxgraph_set_par_label_state gives the caption colour to the control itself.
    ui_set_font_color(control, a.value);
    if (label)
        ui_set_font_color(label, a.caption);
    control->setEnabled(a.enabled);
}

void utxgraph_set_par_state(const void* var, QWidget* control, std::uint8_t e)
{
    Access a;
    if (!control || !access_of(var, e, a))
        return;
    ui_set_font_color(control, a.value);
    control->setEnabled(a.enabled);
}

bool utxgraph_set_par_enabled(const void* var, QWidget* control, std::uint8_t e)
{
    Access a;
    if (control && access_of(var, e, a))
        control->setEnabled(a.enabled);
    // Reports the control's actual state, so with no access known it is the earlier one, and a
    // disabled parent also makes it false.
    return control && control->isEnabled();
}

void utxgraph_set_par_label(const void* var, QWidget* control, int image)
{
    char buf[50];
    busx_get_bus_ob_str(var, image, buf, sizeof buf);
    ui_set_caption(control, QString::fromUtf8(buf));
}

void utxgraph_set_par_index_text(const void* var, QWidget* control, const char* text, const char* unit, int image)
{
    char buf[30];
    busx_get_bus_ob_index_str(var, image, buf, sizeof buf);
    QString caption = QString::fromUtf8(buf);
    if (text)
        caption += QString::fromUtf8(text);
    if (unit)
        caption += " [" + QString::fromUtf8(unit) + "]";
    ui_set_caption(control, caption);
}

void utxgraph_set_par_item_text(const void* var, std::uint16_t element, QWidget* panel, int image)
{
    char buf[50];
    busx_get_bus_ob_elem_str(var, image, element, buf, sizeof buf);
    ui_set_caption(panel, QString::fromUtf8(buf));
}

bool utxgraph_update_value_text(void* field, const void* polled, QWidget* control, int width)
{
    if (!take(field, polled, width))
        return false;
    if (control)
        ui_set_caption(control, QString::number(read_signed(field, width)));
    return true;
}

bool utxgraph_update_value_num(void* field, const void* polled, QWidget* control, int width)
{
    if (!take(field, polled, width))
        return false;
    // Narrow values are unsigned here: FFFF shows as 65535 with width 2, while four bytes of FF
    // show as -1.
    if (control)
        ui_set_caption(control, width == 4 ? QString::number(read_signed(field, 4))
                                           : QString::number(read_unsigned(field, width)));
    return true;
}

bool utxgraph_update_value_hex(void* field, const void* polled, QWidget* control, int width)
{
    if (!take(field, polled, width))
        return false;
    // Two digits per byte with leading zeros, upper-cased before the suffix is added so that the h
    // stays small: 0x1A with width 2 gives 001Ah.
    if (control)
        ui_set_caption(
            control, QStringLiteral("%1").arg(read_unsigned(field, width), width * 2, 16, QChar('0')).toUpper() + "h");
    return true;
}

QString utxgraph_pdo_type_text(std::uint8_t type)
{
    return QString::number(type) + " - " +
           QString::fromUtf8(msg_pdo_type_class[set_language()][messaggi_get_pdo_type_class(type)]);
}

bool utxgraph_update_pdo_type(std::uint8_t* image_byte, const std::uint8_t* polled, QWidget* control)
{
    if (!take(image_byte, polled, 1))
        return false;
    if (control)
        ui_set_caption(control, utxgraph_pdo_type_text(*image_byte));
    return true;
}

namespace {
constexpr std::uint32_t HEADER_FACE = 0xE3FDF9;  // red 249, green 253, blue 227
constexpr std::uint32_t SET_FACE = 0xFBFAEA;     // red 234, green 250, blue 251

void box(QPainter& p, int l, int t, int r, int b, std::uint32_t face, int bevel, bool raised, bool outline, int align,
         const QString& caption, std::uint32_t text_colour, bool bold)
{
    QFont f = p.font();
    f.setBold(bold);
    p.setFont(f);
    p.setPen(ui_color(text_colour));
    _Bevel_Box bb;
    bb.canvas = &p;
    bb.left = l;
    bb.top = t;
    bb.right = r;
    bb.bottom = b;
    bb.face = face;
    bb.width = std::uint8_t(bevel);
    bb.raised = raised ? 1 : 0;
    bb.outline = outline ? 1 : 0;
    bb.align = std::uint8_t(align);
    bb.caption = caption;
    graph_draw_bevel_box(bb);
}

void draw_bits(Uimage* image, std::uint16_t word, const _Bit_Name* names, bool enabled, bool names_active, int h,
               int col)
{
    if (!image)
        return;
    QImage& pic = image->picture();
    QPainter p(&pic);
    // The text is sized to the row so that descenders stay inside it.
    QFont font = image->font();
    // Tries pixel sizes downwards until the font height fits h - 3. For h = 16 that is 12 down to
    // 7 against a height of 13; if none fits, 7 remains.
    for (int px = h - 4; px > 6; --px) {
        font.setPixelSize(px);
        if (QFontMetrics(font).height() <= h - 3)
            break;
    }
    p.setFont(font);
    p.fillRect(pic.rect(), ui_color(CL_BTNFACE));
    char bits[24];
    utx_format_bits(word, 16, bits, sizeof bits);
    box(p, 0, 0, pic.width(), 18, HEADER_FACE, 2, true, true, 2, QString::fromLatin1(bits), CL_BLACK, false);
    for (int i = 0; i < 16; ++i) {
        // Rows start one pixel below the 18-pixel header. With h = 16, bit 15 runs from 259 to
        // 275, inside UTXGRAPH_WORD_BITS_HEIGHT.
        const int y = 18 + 1 + i * h;
        box(p, 0, y, col, y + h, CL_BTNFACE, 1, true, false, 2, QString::number(i), CL_BLACK, true);
        const bool set = (word >> i) & 1;
        std::uint32_t face = CL_WHITE, colour = CL_BLACK;
        bool bold = false;
        if (!enabled) {
            colour = CL_GRAY;
        } else if (set) {
            face = SET_FACE;
            colour = CL_BLUE;
            bold = true;
        }
        // Grey replaces the text colour chosen above but not the face or the bold type, so a set
        // bit without a meaning still stands out.
        const bool grey = !names || !names[i].used || !names_active;
        if (grey)
            colour = CL_GRAY;
        box(p, col, y, 2 * col, y + h, face, 1, false, false, 2, set ? "1" : "0", colour, bold);
        // The length is bounded by the 40-byte field, so a name that fills it without a terminator
        // is not read past its end.
        const QString name =
            names ? QString::fromUtf8(names[i].name[set_language()], int(strnlen(names[i].name[set_language()], 40)))
                  : QString();
        box(p, 2 * col, y, pic.width(), y + h, CL_BTNFACE, 1, true, false, 0, name, colour, false);
    }
    // The painter must let go of the picture before the widget is asked to repaint from it.
    p.end();
    image->update();
}
}  // namespace

void utxgraph_draw_word_bits(Uimage* image, std::uint16_t word, const _Bit_Name* names, bool enabled, bool names_active)
{
    draw_bits(image, word, names, enabled, names_active, 16, 18);
}

void utxgraph_draw_probe_bits(Uimage* image, std::uint16_t word, const _Bit_Name* names, bool enabled)
{
    draw_bits(image, word, names, enabled, (Qx.kx2.link.flags.load() & 0x01) != 0, 18, 20);
}

void utxgraph_bit_names(const Utx_bit_row* rows, std::size_t count, unsigned type,
                        const char* const* (*unused)(unsigned bit, unsigned type), _Bit_Name out[16])
{
    // Type 3 gives the mask 0x0008. A type of 16 or more gives 0, which matches no row, not even
    // one with UTX_ALL_TYPES, so all sixteen names come from unused().
    const std::uint16_t mask = type < 16 ? std::uint16_t(1u << type) : 0;
    for (unsigned bit = 0; bit < 16; ++bit) {
        _Bit_Name& b = out[bit];
        b = {};
        const char* const* name = nullptr;
        // The first matching row wins, so the order of the table decides between rows that name
        // the same bit for the same type.
        for (std::size_t i = 0; i < count && !name; ++i)
            if (rows[i].bit == bit && (rows[i].types & mask))
                name = rows[i].name;
        b.used = name ? 1 : 0;
        // unused() must return an array of three strings, since all three are read below without a
        // null test.
        if (!name)
            name = unused(bit, type);
        // Longer names are cut to 39 bytes plus the terminator.
        for (int l = 0; l < 3; ++l)
            std::snprintf(b.name[l], sizeof b.name[l], "%s", name[l]);
    }
}
