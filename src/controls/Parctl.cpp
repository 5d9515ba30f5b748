// Parameter controls of the generic page.
#include "controls/Parctl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <cmath>
#include <cstring>

#include "controls/Utxgraph.h"
#include "core/Linkedit.h"
#include "core/Messaggi.h"
#include "core/Setdat.h"
#include "core/Utx.h"
#include "platform/Uix.h"

namespace {
// Base address to which a row's byte offset is added. Index 1 selects the second image and every
// other index falls back to image 0.
std::uint8_t* image_bytes(int image, Vpage::Family family)
{
    if (family == Vpage::KX1)
        return reinterpret_cast<std::uint8_t*>(&Qx.kx1.par[image == 1 ? 1 : 0]);
    return Qx.kx2.par[image == 1 ? 1 : 0].raw;
}

// Narrows the value to the field's width and commits exactly that many bytes, so neighbouring
// fields stay untouched. Signed and unsigned types share a case because the stored bits are equal:
// -1 goes into a 16-bit field as 0xFFFF.
void write_field(void* field, std::int64_t value, Valtype type)
{
    switch (type) {
    case Valtype::U8:
    case Valtype::I8: {
        const auto v = std::uint8_t(value);
        link_commit_edit(field, &v, sizeof v);
        break;
    }
    case Valtype::I16:
    case Valtype::U16: {
        const auto v = std::uint16_t(value);
        link_commit_edit(field, &v, sizeof v);
        break;
    }
    case Valtype::I32:
    case Valtype::U32: {
        const auto v = std::uint32_t(value);
        link_commit_edit(field, &v, sizeof v);
        break;
    }
    }
}

// Caption colour, value colour and enabled flag of the field's parameter for an edit
// state; false without a dictionary row.
bool par_state(const void* field, std::uint8_t edit_state, std::uint32_t& caption, bool& enabled)
{
    // The lookup may yield no function. The result is then false, as for a field without a rule,
    // and the callers leave colour and enabled flag as they are.
    const memoupdwx::ParColorFn color = memoupdwx::par_color_lookup();
    std::uint32_t value = 0;
    return color && color(field, edit_state, caption, value, enabled);
}
}  // namespace

QString parctl_hex_word(std::uint16_t word)
{
    return QString::number(word, 16).toUpper().rightJustified(4, QChar('0')) + QStringLiteral("h");
}

QString parctl_hex(std::int64_t value, Valtype type)
{
    // The mask drops the sign extension of a widened signed byte: -1 gives "FFh" and not a long
    // run of digits.
    if (type == Valtype::U8 || type == Valtype::I8)
        return QString::number(value & 0xFF, 16).toUpper().rightJustified(2, QChar('0')) + QStringLiteral("h");
    return parctl_hex_word(std::uint16_t(value));
}

std::size_t parctl_size(Valtype type)
{
    switch (type) {
    case Valtype::U8:
    case Valtype::I8: return 1;
    case Valtype::I16:
    case Valtype::U16: return 2;
    case Valtype::I32:
    case Valtype::U32: return 4;
    }
    return 2;
}

std::int64_t parctl_read(const void* at, Valtype type)
{
    // Image 0's fields are read under the lock the link copies a new image under.
    std::uint8_t copy[4] = {};
    // The local copy has room for the widest type, four bytes. Decoding works on that copy, so the
    // value cannot change halfway, and memcpy avoids alignment trouble with the wider types.
    link_commit_edit(copy, at, parctl_size(type));
    const void* field = copy;
    switch (type) {
    case Valtype::U8: return *static_cast<const std::uint8_t*>(field);
    case Valtype::I8: return *static_cast<const std::int8_t*>(field);
    case Valtype::I16: {
        std::int16_t v;
        std::memcpy(&v, field, 2);
        return v;
    }
    case Valtype::U16: {
        std::uint16_t v;
        std::memcpy(&v, field, 2);
        return v;
    }
    case Valtype::I32: {
        std::int32_t v;
        std::memcpy(&v, field, 4);
        return v;
    }
    case Valtype::U32: {
        std::uint32_t v;
        std::memcpy(&v, field, 4);
        return v;
    }
    }
    return 0;
}

// A run-time value takes precedence over the image. For such a row the image index and the offset
// play no part in the address.
void* Parctl::field() const { return row_.rt ? row_.rt : image_bytes(image_, family_) + row_.offset; }

std::size_t Parctl::field_size() const { return parctl_size(row_.type); }

// ---- combo ---------------------------------------------------------------------------------

Parcombo::Parcombo(const Pagerow& row, int image, Vpage::Family family, QWidget* panel, QComboBox* b,
                   void (*write)(void*))
    : Parctl(row, image, family, panel), box(b), write_(write)
{}

// Turns the stored value into an item number; the first mapping present wins: item_of, then codes,
// then the bit range. With bit 4 and bits 2, a field of 0x30 gives item 3. picked() applies the
// inverse in the same order, so a new mapping has to be added to both.
std::int64_t Parcombo::value() const
{
    const std::int64_t v = parctl_read(field(), row_.type);
    if (row_.item_of)
        return row_.item_of(int(v));
    if (row_.codes) {
        for (unsigned i = 0; i < row_.item_count; ++i)
            if (row_.codes[i] == v)
                return i;
        return 0;
    }
    return (row_.flags & ROW_BIT) ? (v >> row_.bit) & ((std::int64_t(1) << row_.bits) - 1) : v;
}

void Parcombo::show_value()
{
    const std::int64_t v = value();
    // Setting the index from code must not be signalled as if the user had picked an item. A value
    // outside the list clears the selection instead of showing a wrong item.
    const QSignalBlocker block(box);
    box->setCurrentIndex(v >= 0 && v < box->count() ? int(v) : -1);
}

void Parcombo::set_texts()
{
    // Clearing and refilling the list moves the current index several times, so signals stay
    // blocked throughout.
    const QSignalBlocker block(box);
    const int current = box->currentIndex();
    box->clear();
    const unsigned lang = set_language();
    // The texts lie in groups of three, one per language: item 2 in language 1 is items[7].
    for (unsigned i = 0; i < row_.item_count; ++i)
        box->addItem(QString::fromUtf8(row_.items[3 * i + lang]));
    box->setCurrentIndex(current);
    if (row_.flags & ROW_PAR_CAPTION)
        utxgraph_set_par_label(field(), host_, image_);
    else if (row_.flags & ROW_INDEX_CAPTION)
        utxgraph_set_par_index_text(field(), host_, row_.text ? row_.text[lang] : nullptr, nullptr, image_);
    else if (row_.text)
        ui_set_caption(host_, QString::fromUtf8(row_.text[lang]));
    // The selection is taken from the field again at the end, so it follows the stored value even
    // if the old index no longer matched it.
    show_value();
}

namespace {
// ROW_VALUE_COLOUR: the box's font in the value colour of the field's access rule, and
// `captioned` (when given) in its caption colour.
void value_colour_state(void* field, std::uint16_t flags, std::uint8_t edit_state, bool access, QWidget* box,
                        QWidget* captioned)
{
    // Without a lookup or a rule for the field, the widgets keep their present look and enabled
    // state.
    const memoupdwx::ParColorFn color = memoupdwx::par_color_lookup();
    std::uint32_t caption = CL_BLACK, value = CL_BLACK;
    bool enabled = true;
    if (!color || !color(field, edit_state, caption, value, enabled))
        return;
    // Missing access or a read-only row greys the box whatever the rule says. A box disabled by
    // the rule alone keeps the rule's value colour, unlike the plain look in set_state, which
    // greys it too.
    const bool allowed = access && !(flags & ROW_READONLY);
    ui_set_font_color(box, allowed ? value : CL_GRAY);
    if (captioned)
        ui_set_font_color(captioned, caption);
    box->setEnabled(enabled && allowed);
}
}  // namespace

void Parcombo::set_state(std::uint8_t edit_state, bool access)
{
    // The value colour look handles font and enabling completely, so the plain colouring below
    // must not run after it.
    if (row_.flags & ROW_VALUE_COLOUR) {
        value_colour_state(field(), row_.flags, edit_state, access, box, host_);
        return;
    }
    std::uint32_t caption = CL_BLACK;
    bool enabled = true;
    if (!par_state(field(), edit_state, caption, enabled))
        return;
    enabled = enabled && access && !(row_.flags & ROW_READONLY);
    // Here the colour goes to the panel that holds the caption, while enabling applies to the
    // combo box alone.
    ui_set_font_color(host_, enabled ? caption : CL_GRAY);
    box->setEnabled(enabled);
}

bool Parcombo::take_polled(const void* landing)
{
    // With ROW_WHOLE the drive's whole word is taken, as a check box of it does.
    if ((row_.flags & ROW_BIT) && !(row_.flags & ROW_WHOLE)) {
        // Only the row's bits: the other bits of the word belong to other rows.
        const auto mask = std::uint32_t(((std::uint64_t(1) << row_.bits) - 1) << row_.bit);
        if (!link_take_bits(field(), landing, field_size(), mask))
            return false;
        show_value();
        return true;
    }
    // A false result means nothing was taken, and the display is left alone.
    if (!link_take_value(field(), landing, field_size()))
        return false;
    show_value();
    return true;
}

void Parcombo::picked(int index)
{
    // A combo box reports -1 when it has no selection; that is no pick and must not reach the
    // field.
    if (index < 0 || (row_.flags & ROW_READONLY))
        return;
    // The comparison is made in item numbers, through the same mapping that value() uses for
    // display, and not in raw field values.
    if ((row_.flags & ROW_PICK_CHANGE) && value() == index)
        return;
    std::int64_t v = index;
    if (row_.value_of) {
        v = row_.value_of(index);
    } else if (row_.codes) {
        // An index beyond the row's items has no code and stores 0, which keeps the read inside
        // the array.
        v = index < row_.item_count ? row_.codes[index] : 0;
    } else if (row_.flags & ROW_BIT) {
        const std::int64_t mask = ((std::int64_t(1) << row_.bits) - 1) << row_.bit;
        // The field is read afresh and only the row's bits are replaced. With bit 4, bits 2 and
        // item 2, 0xF5 becomes 0xC5 after clearing 0x30 and 0xE5 after setting 0x20.
        v = parctl_read(field(), row_.type);
        v = (v & ~mask) | ((std::int64_t(index) << row_.bit) & mask);
    }
    // The image must hold the new value before write_ is called, because write_ receives only the
    // field's address. An edit of image 1 ends here and calls no parameter write.
    write_field(field(), v, row_.type);
    if (image_ == 0 && write_)
        write_(field());
}

// ---- check ---------------------------------------------------------------------------------

Parcheck::Parcheck(const Pagerow& row, int image, Vpage::Family family, QWidget* frame, QCheckBox* b, QLabel* oo,
                   QLabel* h, void (*write)(void*))
    : Parctl(row, image, family, frame), box(b), on_off(oo), hex(h), write_(write)
{}

// Derives box, on/off panel and hex text from one read, so the three agree with each other. The
// hex panel is optional and may be null.
void Parcheck::show_value()
{
    const std::int64_t v = parctl_read(field(), row_.type);
    const QSignalBlocker block(box);
    utx_set_on_off(box, on_off, (v >> row_.bit) & 1);
    if (hex)
        hex->setText(parctl_hex(v, row_.type));
}

void Parcheck::set_texts()
{
    // A row without a text still gets its object index as caption here. Without the flag and
    // without a text, the box keeps the caption it has.
    if (row_.flags & ROW_INDEX_CAPTION)
        utxgraph_set_par_index_text(field(), box, row_.text ? row_.text[set_language()] : nullptr, nullptr, image_);
    else if (row_.text)
        box->setText(QString::fromUtf8(row_.text[set_language()]));
    show_value();
}

void Parcheck::set_state(std::uint8_t edit_state, bool access)
{
    if (row_.flags & ROW_VALUE_COLOUR) {
        set_value_state(edit_state, access);
        return;
    }
    std::uint32_t caption = CL_BLACK;
    bool enabled = true;
    if (!par_state(field(), edit_state, caption, enabled))
        return;
    // The rule, the access and the row's own flag must all permit the edit; a box refused by one
    // of them is grey and disabled.
    enabled = enabled && access && !(row_.flags & ROW_READONLY);
    ui_set_font_color(box, enabled ? caption : CL_GRAY);
    box->setEnabled(enabled);
}

void Parcheck::set_value_state(std::uint8_t edit_state, bool access)
{
    // The on/off panel is coloured only when caption_on_off was set; a null pointer tells the
    // helper to leave it out.
    value_colour_state(field(), row_.flags, edit_state, access, box, caption_on_off ? on_off : nullptr);
}

bool Parcheck::take_polled(const void* landing)
{
    // Taking the whole word also refreshes the bits that clicked() later writes back along with
    // this row's own bit.
    if (row_.flags & ROW_WHOLE) {
        if (!link_take_value(field(), landing, field_size()))
            return false;
        show_value();
        return true;
    }
    // Only the row's bit is taken: the other bits of the word belong to other rows.
    if (!link_take_bits(field(), landing, field_size(), std::uint32_t(1) << row_.bit))
        return false;
    show_value();
    return true;
}

void Parcheck::clicked()
{
    // A click that slipped through to a disabled box changes nothing.
    if ((row_.flags & ROW_READONLY) || !box->isEnabled())
        return;
    // The new state comes from the box, while the remaining bits come from the field. Switching
    // bit 1 on turns 0x0005 into 0x0007, and switching it off restores 0x0005.
    const bool on = utx_check_on_off(box, on_off) != 0;
    std::int64_t v = parctl_read(field(), row_.type);
    const std::int64_t mask = std::int64_t(1) << row_.bit;
    v = on ? (v | mask) : (v & ~mask);
    write_field(field(), v, row_.type);
    // show_value() is not called after a click, so the hex panel has to be updated here from the
    // value just stored.
    if (hex)
        hex->setText(parctl_hex(v, row_.type));
    if (image_ == 0 && write_)
        write_(field());
}

// ---- values and texts ----------------------------------------------------------------------

Parvalue::Parvalue(const Pagerow& row, int image, Vpage::Family family, QLabel* l)
    : Parctl(row, image, family, l), label(l)
{}

void Parvalue::show_value()
{
    // The dashes are decided before the field is read, so the value in the file's image is never
    // shown for such a row.
    if (image_ == 1 && (row_.flags & ROW_FILE_DASH)) {
        label->setText(QStringLiteral("-----"));
        return;
    }
    const std::int64_t v = parctl_read(field(), row_.type);
    if (row_.kind == Rowkind::Hex) {
        label->setText(parctl_hex(v, row_.type));
        return;
    }
    // The stored number is scaled down by its decimals: 1234 with 2 decimals is formatted as
    // 12.34.
    label->setText(memoupdwx::format_value(double(v) / std::pow(10.0, row_.decimals), row_.decimals));
}

void Parvalue::set_texts()
{
    // The host of this row is the value label itself, so the caption belongs on the panel around
    // it. The label therefore needs a parent widget.
    QWidget* caption = label->parentWidget();
    if (row_.flags & ROW_PAR_CAPTION)
        utxgraph_set_par_label(field(), caption, image_);
    else if (row_.text)
        ui_set_caption(caption, QString::fromUtf8(row_.text[set_language()]));
}

bool Parvalue::take_polled(const void* landing)
{
    // The row's whole field is replaced, since a value row shares no bits with others. The label
    // is redrawn only when the link reports that it took the value.
    if (!link_take_value(field(), landing, field_size()))
        return false;
    show_value();
    return true;
}

void Partext::set_texts()
{
    // A row without a text leaves the panel's caption untouched.
    if (row_.text)
        ui_set_caption(host_, QString::fromUtf8(row_.text[set_language()]));
}
