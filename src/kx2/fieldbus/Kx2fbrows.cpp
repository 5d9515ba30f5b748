// Hand-built rows of the KX2 fieldbus pages.
#include "kx2/fieldbus/Kx2fbrows.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Linkedit.h"
#include "kx2/blocks/Kx2blocks.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {
// Builds the rows of the fieldbus pages and moves small fields between a page image, its combo
// boxes and the drive. Each row builder ends in KX2fb_add_widget_row, so a container must own a
// box layout before rows are put in it. A combo reads its field with word() and shows it with
// select(). store() puts a pick back into the image, and take_polled() brings in what the drive
// sent. The status getters copy out of the shared status record under its lock, while the link
// tests read atomics without it.
std::uint16_t status_record_word(std::size_t at)
{
    // Held for one copy only, so a single word is consistent, but a status word and a control word
    // fetched by two calls may come from different updates of the record.
    std::lock_guard<std::mutex> g(kx2::L().data_lock);
    std::uint16_t v;
    // `at` is a byte offset and is not checked: at + 2 must stay inside the record.
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&kx2::L().stat) + at, 2);
    return v;
}
}  // namespace

bool KX2fb_coe_bus(int image)
{
    const std::uint16_t t = KX2page_bus_type(image);
    return t == KX2_BUS_CANOPEN || t == KX2_BUS_ETHERCAT;
}

bool KX2fb_mdb_bus(int image)
{
    // No bus counts as Modbus here. This is not the opposite of KX2fb_coe_bus: a bus type named in
    // neither test makes both false.
    const std::uint16_t t = KX2page_bus_type(image);
    return t == KX2_BUS_NONE || t == KX2_BUS_MODBUS;
}

// Needs the link state as well as the flag, so KX2fb_connected can be true while this is false.
// The two loads are separate and not one snapshot.
bool KX2fb_live() { return kx2::L().link_state.load() == 2 && (kx2::L().flags.load() & LNK_CONNECTED); }
bool KX2fb_connected() { return (kx2::L().flags.load() & LNK_CONNECTED) != 0; }
std::uint16_t KX2fb_status_word() { return status_record_word(8); }
std::uint16_t KX2fb_control_word() { return status_record_word(10); }
std::int8_t KX2fb_mode_byte()
{
    std::lock_guard<std::mutex> g(kx2::L().data_lock);
    return kx2::L().stat.ctrl_type;
}

void KX2fb_main_window_follows()
{
    // One branch only: with a bus set and no hook installed nothing is redrawn, and the
    // input/output panels are not used as a fallback.
    if (kx2::A().bus_type[0] != 0) {
        if (KX2blk_hooks.update_bus_buttons)
            KX2blk_hooks.update_bus_buttons();
    } else {
        KX2fb_refresh_io_panels();
    }
}

void KX2fb_refresh_io_panels()
{
    if (KX2page_main.refresh_io_panels)
        KX2page_main.refresh_io_panels();
}

void KX2fb_add_widget_row(QWidget* box, QWidget* row)
{
    auto* rows = qobject_cast<QBoxLayout*>(box->layout());
    // Without a box layout the row stays a child of its parent but is never placed, and the caller
    // is not told.
    if (!rows)
        return;
    // Only the last item is tested for a stretch. With two rows and a stretch at index 2, the new
    // row goes in at 2 and the stretch moves to 3, so rows keep their order of adding. The n > 0
    // test keeps an empty layout from being asked for item -1.
    const int n = rows->count();
    if (n > 0 && rows->itemAt(n - 1)->spacerItem())
        rows->insertWidget(n - 1, row);
    else
        rows->addWidget(row);
}

QWidget* KX2fb_add_plain_row(QWidget* box, const char* name)
{
    auto* w = new QWidget(box);
    w->setObjectName(QString::fromUtf8(name));
    // The layout installs itself on w, which then owns it. Without it, later rows of this
    // container would be dropped by KX2fb_add_widget_row.
    new QVBoxLayout(w);
    w->layout()->setContentsMargins(0, 0, 0, 0);
    KX2fb_add_widget_row(box, w);
    return w;
}

Upanel* KX2fb_add_host_row(QWidget* box, const char* name)
{
    auto* panel = new Upanel(box);
    panel->setObjectName(QString::fromUtf8(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFont(ui_arial_px(15));
    panel->setMinimumHeight(30);
    ui_set_font_color(panel, CL_BLACK);
    KX2fb_add_widget_row(box, panel);
    return panel;
}

QLabel* KX2fb_add_value_row(QWidget* box, const char* caption, const char* value, Upanel** host)
{
    Upanel* panel = KX2fb_add_host_row(box, caption);
    QLabel* label = pagestyle_value_panel(panel, value, 110);
    label->setFont(ui_arial_px(14));
    panel->addRight(label);
    if (host)
        *host = panel;
    return label;
}

QGroupBox* KX2fb_add_box(QWidget* box, const char* name)
{
    QGroupBox* inner = kx2style_group(box, name, 15);
    // The stretch goes in while the box is still empty; rows added later through
    // KX2fb_add_widget_row land above it. The cast is unchecked, so the group must come with a
    // vertical layout.
    static_cast<QVBoxLayout*>(inner->layout())->addStretch(1);
    KX2fb_add_widget_row(box, inner);
    return inner;
}

void KX2fb_add_word_columns(QWidget* group, QGroupBox*& control, QGroupBox*& status)
{
    auto* panel = new QWidget(group);
    panel->setObjectName(QStringLiteral("Panel47"));
    auto* cols = new QHBoxLayout(panel);
    cols->setContentsMargins(0, 0, 0, 0);
    KX2fb_add_widget_row(group, panel);
    // Both boxes are children of the row panel, so hiding that panel hides them together. Their
    // layouts have no closing stretch, so rows are simply appended.
    control = new QGroupBox(QStringLiteral("Control Word"), panel);
    control->setObjectName(QStringLiteral("GroupBox11"));
    new QVBoxLayout(control);
    cols->addWidget(control);
    status = new QGroupBox(QStringLiteral("Status Word"), panel);
    status->setObjectName(QStringLiteral("GroupBox10"));
    new QVBoxLayout(status);
    cols->addWidget(status);
}

Uimage* KX2fb_add_bit_image(QWidget* into, const char* name, int min_width)
{
    auto* img = new Uimage(into);
    img->setObjectName(QString::fromUtf8(name));
    img->setMinimumSize(min_width, UTXGRAPH_WORD_BITS_HEIGHT);
    KX2fb_add_widget_row(into, img);
    return img;
}

void KX2fb_bit_name(_Bit_Name& b, const char* it, const char* en, const char* fr, bool used)
{
    // The order Italian, English, French fixes the language index of b.name. None of the three
    // texts may be null.
    const char* texts[3] = {it, en, fr};
    for (int l = 0; l < 3; ++l) {
        // strncpy leaves no terminator when the text fills the space, hence the explicit zero in
        // the last byte.
        std::strncpy(b.name[l], texts[l], sizeof b.name[l] - 1);
        b.name[l][sizeof b.name[l] - 1] = 0;
    }
    b.used = used ? 1 : 0;
}

void KX2fb_draw_word(Uimage* image, QLabel* hex, std::uint16_t word, const _Bit_Name* names, bool online)
{
    utxgraph_draw_word_bits(image, word, names, true, online);
    ui_set_caption(hex, KX2page_hex_word(word));
}

void KX2fb_update_word(Uimage* image, QLabel* hex, std::uint16_t word, std::uint16_t& shadow, bool redraw,
                       const _Bit_Name* names, bool online)
{
    // A redraw must be forced when the names or the online look change while the word does not,
    // and on a first drawing, where the shadow may already equal the word.
    if (word == shadow && !redraw)
        return;
    shadow = word;
    KX2fb_draw_word(image, hex, word, names, online);
}

QTabWidget* KX2fb_value_sheets(QWidget* page, const char* name)
{
    // The page must already hold a tab control of this name, as the result is used unchecked. Call
    // once per control: each further call would add another stretch to every sheet.
    auto* sheets = page->findChild<QTabWidget*>(QString::fromUtf8(name));
    sheets->tabBar()->hide();
    sheets->setDocumentMode(true);
    for (int i = 0; i < sheets->count(); ++i)
        static_cast<QVBoxLayout*>(sheets->widget(i)->layout())->addStretch(1);
    return sheets;
}

namespace {
void write_par(void* field) { KX2com_write_par_cfg(field); }

template <class T>
std::unique_ptr<Kx2fb_edit> new_edit(Upanel* host, int image, std::size_t offset, double min, double max, int width,
                                     unsigned decimals)
{
    // The constructor takes max before min, the reverse of this function's parameters. The edit
    // works directly on the image bytes, so `offset` must be that of a field of type T.
    auto e = std::make_unique<MemoUpDwx<T>>(host, reinterpret_cast<T*>(KX2page_image(image).raw + offset),
                                            std::int16_t(image), max, min, decimals, width, 0, &write_par);
    return std::make_unique<Kx2fb_edit>(std::move(e), offset);
}
}  // namespace

std::unique_ptr<Kx2fb_edit> KX2fb_add_edit(QWidget* box, const char* name, char type, int image, std::size_t offset,
                                           double min, double max, int width, unsigned decimals)
{
    Upanel* host = KX2fb_add_host_row(box, name);
    // The letter decides how many bytes the edit covers. Any letter other than s, S and l gives an
    // unsigned 32-bit edit, so a mistyped one on a short field would also cover its neighbour.
    // With decimals 2, raw 1234 shows as 12.34.
    switch (type) {
    case 's': return new_edit<std::int16_t>(host, image, offset, min, max, width, decimals);
    case 'S': return new_edit<std::uint16_t>(host, image, offset, min, max, width, decimals);
    case 'l': return new_edit<std::int32_t>(host, image, offset, min, max, width, decimals);
    default: return new_edit<std::uint32_t>(host, image, offset, min, max, width, decimals);
    }
}

std::unique_ptr<Kx2fb_combo> KX2fb_add_combo(QWidget* box, const char* name, const char* combo, int image,
                                             std::size_t offset, int bit, const Msg3* items, int count, int width)
{
    // The combo comes back without items and with size 2. For a byte field the caller sets size to
    // 1 before the first fill().
    Upanel* row = KX2fb_add_host_row(box, name);
    return std::make_unique<Kx2fb_combo>(
        Kx2fb_combo::on(row, KX2fb_add_combo_box(row, combo, width), offset, bit, items, count, image));
}

Kx2fb_combo Kx2fb_combo::on(Upanel* row, QComboBox* combo, std::size_t offset, int bit, const Msg3* items, int count,
                            int image)
{
    // `size` is left at its default of 2, and any image number other than 1 becomes image 0.
    return {.panel = row,
            .box = combo,
            .offset = offset,
            .bit = bit,
            .items = items,
            .count = count,
            .image = std::uint8_t(image == 1 ? 1 : 0)};
}

QLabel* KX2fb_add_right_panel(Upanel* host, const char* name, int width)
{
    QLabel* l = pagestyle_value_panel(host, name, width);
    host->addRight(l);
    return l;
}

QComboBox* KX2fb_add_combo_box(Upanel* host, const char* name, int width)
{
    auto* box = new QComboBox(host);
    box->setObjectName(QString::fromUtf8(name));
    box->setFont(ui_arial_px(KX2FB_CONTROL_PX));
    box->setFixedWidth(width);
    ui_set_font_color(box, CL_BLACK);
    host->addRight(box);
    return box;
}

QWidget* KX2fb_add_adc_row(QWidget* group, const char* name, QLabel* (&adc)[3], Upanel* (&adc_str)[3])
{
    auto* panel = new QWidget(group);
    panel->setObjectName(QString::fromUtf8(name));
    auto* adc_row = new QHBoxLayout(panel);
    adc_row->setContentsMargins(0, 0, 0, 0);
    KX2fb_add_widget_row(group, panel);
    for (int a = 0; a < 3; ++a) {
        auto* cell = new QWidget(panel);
        auto* cell_rows = new QVBoxLayout(cell);
        cell_rows->setContentsMargins(0, 0, 0, 0);
        // Index 0 gives Panel_adc1_str and Panel_adc1_dat, index 2 the names with 3. The equal
        // stretch of the cells shares the width evenly.
        const QByteArray s = QByteArray("Panel_adc") + char('1' + a) + "_str";
        const QByteArray d = QByteArray("Panel_adc") + char('1' + a) + "_dat";
        adc[a] = KX2fb_add_value_row(cell, s.constData(), d.constData(), &adc_str[a]);
        adc[a]->setMinimumWidth(70);
        adc_row->addWidget(cell, 1);
    }
    return panel;
}

// ---- bit-bound combo ---------------------------------------------------------------------

std::uint16_t Kx2fb_combo::word() const
{
    const std::uint8_t* p = KX2page_image(image).raw + offset;
    if (size == 1)
        return *p;
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

void Kx2fb_combo::select() const
{
    // Setting the index from code would otherwise emit a change signal that a page could take for
    // a user's choice.
    const QSignalBlocker block(box);
    const int v = value();
    // With three items a value of 7 selects nothing, so the box never shows an item the field does
    // not hold.
    box->setCurrentIndex(v >= 0 && v < count ? v : -1);
}

void Kx2fb_combo::fill() const
{
    {
        // Clearing and adding the first item both move the current index, so signals are blocked
        // here too; select() then restores the index from the image.
        const QSignalBlocker block(box);
        box->clear();
        for (int i = 0; i < count; ++i)
            box->addItem(msg3(items[i]));
    }
    select();
}

bool Kx2fb_combo::store() const
{
    const int sel = box->currentIndex();
    if (sel < 0)
        return false;
    // Read afresh so the other bits survive. With word 0x0014 and bit 3, picking item 1 gives
    // 0x001C and picking item 0 gives 0x0014 again.
    std::uint16_t w = word();
    if (bit < 0)
        w = std::uint16_t(sel);
    else
        w = std::uint16_t((sel & 1) ? (w | (1u << bit)) : (w & ~(1u << bit)));
    // A byte field leaves the byte after it (another parameter) alone.
    link_commit_edit(KX2page_image(image).raw + offset, &w, size == 1 ? 1 : 2);
    // Only the field's address is passed on, so the image must already hold the new value. An
    // image 1 pick stays in the image, yet still returns true.
    if (image == 0)
        KX2com_write_par_cfg(KX2page_image(0).raw + offset);
    return true;
}

bool Kx2fb_combo::take_polled() const
{
    // The landing copy belongs to image 0 alone.
    if (image != 0)
        return false;
    // A field of bits is shared with other pages and the fieldbus master: it is taken whole
    // too, so that a pick writes the drive's other bits, never stale ones.
    const bool changed =
        utxgraph_update_value_num(KX2page_image(0).raw + offset, KX2page_landing(offset), nullptr, size == 1 ? 1 : 2);
    // When two combos share a word, the first to poll takes all of it and the second then finds no
    // difference, so the caller must select the second one itself.
    if (changed)
        select();
    return changed;
}

void Kx2fb_combo::label(int img) const { utxgraph_set_par_label(field(), panel, img); }

void Kx2fb_combo::label_text(int img, Msg3& text) const
{
    // The UTF-8 buffer is a temporary that lasts only until this call returns.
    utxgraph_set_par_index_text(field(), panel, msg3(text).toUtf8().constData(), nullptr, img);
}

void Kx2fb_combo::set_state(std::uint8_t e) const
{
    // The state is looked up by the image 0 address, whatever image the combo shows.
    utxgraph_set_par_state_label(KX2page_image(0).raw + offset, box, panel, e);
}

void* Kx2fb_combo::field() const { return KX2page_image(image).raw + offset; }
