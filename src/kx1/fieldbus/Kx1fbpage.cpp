// What the KX1 fieldbus pages share.
#include "kx1/fieldbus/Kx1fbpage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "controls/Parctl.h"
#include "core/Linkedit.h"
#include "core/Messaggi.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace kx1fb {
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
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    return l;
}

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
    if (auto* p = qobject_cast<Upanel*>(w))
        p->setCaption(text);
    else
        ui_set_caption(w, text);
}

void commit(int image, std::size_t offset, const void* value, std::size_t size)
{
    std::uint8_t* field = img(image) + offset;
    link_commit_edit(field, value, size);
    if (image == 0)
        KX1ser_write_par_cfg(field);
}
}  // namespace kx1fb

namespace {
const char* const t_state_machine[3] = {"Macchina Stati", "State Machine", "State Machine"};
}  // namespace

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
    live_ = true;
}

void Kx1fb_state_page::on_texts()
{
    kx1fb::caption(title_group(), QString::fromUtf8(t_state_machine[set_language()]));
    kx1fb::caption(Panel_state_machine_str, QString::fromUtf8(t_state_machine[set_language()]));
}

void Kx1fb_state_page::on_tick()
{
    if (!kx1fb::link_up()) {
        if (live_) {
            live_ = false;
            offline();
        }
        return;
    }
    live_ = true;
    const std::uint16_t sw = kx1fb::stat_status_word();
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
