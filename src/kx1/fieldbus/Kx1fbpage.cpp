// What the KX1 fieldbus pages share.
#include "kx1/fieldbus/Kx1fbpage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/Parctl.h"
#include "core/Linkedit.h"
#include "core/Messaggi.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace kx1fb {
// Holds the common parts of the fieldbus pages: captioned value panels, live values and the page
// base classes. A live value pairs a variable with the landing place of its polled answer:
// add_live() builds the panel and registers the poll, and on_tick() moves what has landed into the
// variable and redraws it. The tab page ties poll groups to tab numbers, so the open tab selects
// what is polled. The state page instead compares the words of the status record with shadow
// copies and redraws on a difference.
bool link_up() { return kx1::L().tx_state.load() == 2 && (kx1::L().flags.load() & KX1_LINK_CONNECTED); }

std::uint8_t stat_type() { return KX1ser_stat().state[1]; }
std::uint16_t stat_status_word() { return KX1ser_stat().word8; }
std::uint16_t stat_control_word() { return KX1ser_stat().word10; }

QLabel* value_panel(QWidget* parent, const char* name, int min_width)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(min_width);
    l->setAlignment(Qt::AlignCenter);
    ui_set_font_color(l, CL_BLACK);
    // The label paints the white Window colour set below only with auto-fill on; otherwise the
    // parent's background would show through.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    return l;
}

// Returns the value label and, when caption is not null, hands back the row panel that carries the
// caption. The parent must already have a layout, because the row is added to it unchecked.
QLabel* caption_value(QWidget* into, const char* caption_name, const char* value_name, QWidget** caption, int min_width)
{
    auto* row = new Upanel(into);
    row->setObjectName(QString::fromUtf8(caption_name));
    row->setMinimumSize(300, 26);
    QLabel* v = value_panel(row, value_name, min_width);
    row->addRight(v);
    into->layout()->addWidget(row);
    if (caption)
        *caption = row;
    return v;
}

Uimage* bit_image(QWidget* into, const char* name)
{
    auto* image = new Uimage(into);
    image->setObjectName(QString::fromUtf8(name));
    image->setMinimumSize(300, UTXGRAPH_WORD_BITS_HEIGHT);
    into->layout()->addWidget(image);
    return image;
}

void caption(QWidget* w, const QString& text)
{
    // A Upanel carries its own caption; the cast gives null for any other widget, which then takes
    // the general route.
    if (auto* p = qobject_cast<Upanel*>(w))
        p->setCaption(text);
    else
        ui_set_caption(w, text);
}

void commit(int image, std::size_t offset, const void* value, std::size_t size)
{
    std::uint8_t* field = img(image) + offset;
    // The store comes first because the write to the drive receives only the field's address, not
    // the value. Edits in an image other than 0 stay in that image.
    link_commit_edit(field, value, size);
    if (image == 0)
        KX1ser_write_par_cfg(field);
}

Live live_row(QWidget* into, const char* caption_name, const char* value_name, void* var, void* landing, int width,
              bool is_unsigned)
{
    Live l;
    l.var = var;
    l.landing = landing;
    l.width = width;
    l.is_unsigned = is_unsigned;
    l.panel = caption_value(into, caption_name, value_name, &l.caption);
    return l;
}

QString live_text(const Live& l)
{
    // The 64-bit result holds both readings of each width: the word FFFEh gives 65534 unsigned and
    // -2 signed, and an unsigned 32-bit value above 2147483647 stays positive. Any width other
    // than 1 or 2 reads four bytes.
    std::int64_t v = 0;
    switch (l.width) {
    case 1: {
        const std::uint8_t b = *static_cast<const std::uint8_t*>(l.var);
        v = l.is_unsigned ? std::int64_t(b) : std::int64_t(std::int8_t(b));
        break;
    }
    case 2: {
        const std::uint16_t w = rd16(static_cast<const std::uint8_t*>(l.var));
        v = l.is_unsigned ? std::int64_t(w) : std::int64_t(std::int16_t(w));
        break;
    }
    default: {
        std::uint32_t d;
        std::memcpy(&d, l.var, 4);
        v = l.is_unsigned ? std::int64_t(d) : std::int64_t(std::int32_t(d));
        break;
    }
    }
    return QString::number(v);
}

void live_show(const Live& l) { l.panel->setText(live_text(l)); }

void live_update(const Live& l)
{
    // The panel is rewritten only when a landed value was taken, so a quiet variable costs no
    // redraw.
    if (link_take_value(l.var, l.landing, std::size_t(l.width)))
        live_show(l);
}

bool image_valid() { return (Qx.kx1.link.image_flags.load() & KX1_IMG_READY) != 0; }

std::uint32_t rd32(int image, std::size_t offset)
{
    // Copying the bytes avoids an unaligned 32-bit read, as the offset need not be a multiple of
    // four.
    std::uint32_t v;
    std::memcpy(&v, img(image) + offset, 4);
    return v;
}
}  // namespace kx1fb

kx1fb::Live& Kx1fb_live_page::add_live(QWidget* into, const char* caption, const char* value, void* var, void* landing,
                                       int width, bool is_unsigned, bool pair, int group)
{
    lives.push_back(kx1fb::live_row(into, caption, value, var, landing, width, is_unsigned));
    // A pair is a 32-bit value polled as two 16-bit halves with crossed landings: the entry for
    // the variable's first half lands at l + 2, the one for its second half at l. live_update()
    // then takes the four bytes in one piece, so the halves end up exchanged in the variable.
    if (pair) {
        auto* v = static_cast<std::uint8_t*>(var);
        auto* l = static_cast<std::uint8_t*>(landing);
        add_rt_poll(v, l + 2);
        add_rt_poll(v + 2, l);
        // rt_groups_ runs parallel to the poll entries, one group per add_rt_poll() call, so a
        // pair must push its group twice. Missing one would shift the groups of all later entries.
        rt_groups_.push_back(group);
    } else {
        add_rt_poll(var, landing);
    }
    rt_groups_.push_back(group);
    return lives.back();
}

kx1fb::Live& Kx1fb_live_page::add_live_field(QWidget* into, const char* caption, const char* value,
                                             std::uint16_t offset, int width, bool is_unsigned, int group)
{
    // The variable lies in image 0 and its landing place at the same offset in the polled copy.
    kx1fb::Live& l = add_live(into, caption, value, kx1fb::img(0) + offset, kx1fb::polled() + offset, width,
                              is_unsigned, false, group);
    // The offset marks the value as an image field, which lets on_texts() name it from the page's
    // own image.
    l.offset = offset;
    return l;
}

void Kx1fb_live_page::on_show()
{
    for (const kx1fb::Live& l : lives)
        kx1fb::live_show(l);
}

// For a combo and a hexadecimal word row that show the same field: after the operator picks an
// item, the word row is read again. Nothing happens while the page itself is filling its controls.
void kx1fb::follow_pick(Descpage* page, int combo_row, int word_row)
{
    QObject::connect(static_cast<Parcombo*>(page->control(combo_row))->box, qOverload<int>(&QComboBox::activated), page,
                     [page, word_row] {
                         if (!page->filling())
                             page->control(word_row)->show_value();
                     });
}

Kx1fb_tab_page::Kx1fb_tab_page(const Pagedesc& desc, int image, const char* tabs_name) : Kx1fb_live_page(desc, image)
{
    tabs = findChild<QTabWidget*>(QString::fromUtf8(tabs_name));
    // Opening a tab first redraws its rows from the stored values, then reselects the polling. The
    // reselection also runs while the page is filling, since the open tab decides the poll group
    // either way.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!filling())
            for (int row = 0; row < this->desc().row_count; ++row)
                if (row_tab(row) == tab)
                    if (Parctl* c = control(row))
                        c->show_value();
        reselect_poll();
    });
}

int Kx1fb_tab_page::row_tab(int row) const
{
    // Counts the Sheet rows up to and including this one. With Sheet, edit, End, Sheet, edit, the
    // first edit gives 0 and the second 1. Rows before the first Sheet give -1 and match no tab;
    // End rows do not lower the count. The sheets must therefore be described in tab order.
    int tab = -1;
    for (int i = 0; i <= row; ++i)
        if (desc().rows[i].kind == Rowkind::Sheet)
            ++tab;
    return tab;
}

// The groups passed to add_live() on a tab page must be the tab indexes for this to select them.
int Kx1fb_tab_page::poll_group() const { return tabs->currentIndex(); }

void Kx1fb_live_page::on_texts()
{
    // An image field is named from the page's own image (its fieldbus gives the prefix).
    if (!bus_active())
        return;
    for (const kx1fb::Live& l : lives)
        utxgraph_set_par_label(l.offset >= 0 ? kx1fb::img(image()) + l.offset : l.var, l.caption, image());
}

void Kx1fb_live_page::on_tick()
{
    // Until the image is marked ready, landed values are left alone and the panels keep their
    // text.
    if (kx1fb::image_valid())
        for (const kx1fb::Live& l : lives)
            kx1fb::live_update(l);
}

Kx1fb_state_page::Kx1fb_state_page(const Pagedesc& desc, int image, const char* control_name, const char* status_name)
    : Descpage(desc, image)
{
    QGroupBox* group = title_group();
    Image_block_control = new Uimage(group);
    Image_block_control->setObjectName(QStringLiteral("Image_block_control"));
    Image_block_control->setMinimumSize(400, 330);
    Image_block_control->setCenter(true);
    group->layout()->addWidget(Image_block_control);
    QWidget* caption = nullptr;
    Panel_state_machine_dat =
        kx1fb::caption_value(group, "Panel_state_machine_str", "Panel_state_machine_dat", &caption, 200);
    Panel_state_machine_str = caption;
    word_box = new QWidget(group);
    word_box->setObjectName(QStringLiteral("Panel_words"));
    new QVBoxLayout(word_box);
    word_box->layout()->setContentsMargins(0, 0, 0, 0);
    group->layout()->addWidget(word_box);
    // The caption pointer is only needed to set the fixed texts, so both word rows reuse it.
    QWidget* c = nullptr;
    control_word = kx1fb::caption_value(word_box, "Panel_prf_nome_control_word", control_name, &c);
    kx1fb::caption(c, QStringLiteral("Control Word[Hex]"));
    status_word = kx1fb::caption_value(word_box, "Panel_prf_nome_status_word", status_name, &c);
    kx1fb::caption(c, QStringLiteral("Status Word[Hex]"));
    use_timer();
}

void Kx1fb_state_page::offline()
{
    draw_state(0, false);
    control_word->setText(QString::fromLatin1(kx1fb::DASH5));
    status_word->setText(QString::fromLatin1(kx1fb::DASH5));
    Panel_state_machine_dat->setText(QString::fromLatin1(kx1fb::DASH5));
    offline_extra();
}

void Kx1fb_state_page::on_show()
{
    const std::uint16_t sw = kx1fb::stat_status_word(), cw = kx1fb::stat_control_word();
    // The complement can never equal the word itself, so the next tick sees a difference and draws
    // the state even if the word has not moved: 0027h leaves the shadow at FFD8h.
    shadow_status_ = std::uint16_t(~sw);
    if (image() != 0) {
        offline();
        return;
    }
    control_word->setText(parctl_hex_word(cw));
    status_word->setText(parctl_hex_word(sw));
    shadow_control_ = std::uint16_t(~cw);
    if (!kx1fb::link_up())
        draw_state(0, false);
    // Set even when the link is down, so that the first tick without a link still runs offline()
    // and replaces the words with dashes.
    live_ = true;
}

void Kx1fb_state_page::on_texts()
{
    kx1fb::caption(title_group(), QString::fromUtf8(kx1fb::state_machine_title[set_language()]));
    kx1fb::caption(Panel_state_machine_str, QString::fromUtf8(kx1fb::state_machine_title[set_language()]));
}

void Kx1fb_state_page::on_tick()
{
    if (!kx1fb::link_up()) {
        // Makes offline() run once per loss of the link instead of on each tick.
        if (live_) {
            live_ = false;
            offline();
        }
        return;
    }
    live_ = true;
    const std::uint16_t sw = kx1fb::stat_status_word();
    // Only a new status word redraws the picture and the state name; the control word has its own
    // shadow, so its changes leave the drawing untouched.
    if (sw != shadow_status_) {
        shadow_status_ = sw;
        const int state = state_of(sw);
        draw_state(state, true);
        status_word->setText(parctl_hex_word(sw));
        Panel_state_machine_dat->setText(state_name(state));
    }
    const std::uint16_t cw = kx1fb::stat_control_word();
    if (cw != shadow_control_) {
        shadow_control_ = cw;
        control_word->setText(parctl_hex_word(cw));
    }
}
