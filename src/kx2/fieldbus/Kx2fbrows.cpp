// Hand-built rows of the KX2 fieldbus pages.
#include "kx2/fieldbus/Kx2fbrows.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbpage.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {
std::uint16_t status_record_word(std::size_t at)
{
    std::lock_guard<std::mutex> g(kx2::L().data_lock);
    std::uint16_t v;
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
    const std::uint16_t t = KX2page_bus_type(image);
    return t == KX2_BUS_NONE || t == KX2_BUS_MODBUS;
}

bool KX2fb_live() { return kx2::L().link_state.load() == 2 && (kx2::L().flags.load() & LNK_CONNECTED); }
std::uint16_t KX2fb_status_word() { return status_record_word(8); }
std::uint16_t KX2fb_control_word() { return status_record_word(10); }
std::int8_t KX2fb_mode_byte()
{
    std::lock_guard<std::mutex> g(kx2::L().data_lock);
    return kx2::L().stat.ctrl_type;
}

void KX2fb_add_widget_row(QWidget* box, QWidget* row)
{
    auto* rows = static_cast<QVBoxLayout*>(box->layout());
    const int n = rows->count();
    if (n > 0 && rows->itemAt(n - 1)->spacerItem())
        rows->insertWidget(n - 1, row);
    else
        rows->addWidget(row);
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
    static_cast<QVBoxLayout*>(inner->layout())->addStretch(1);
    KX2fb_add_widget_row(box, inner);
    return inner;
}

QLabel* KX2fb_add_state_rows(QGroupBox* group, Uimage*& diagram, Upanel*& state_caption, QLabel*& control_word,
                             const char* control_name, QLabel*& status_word, const char* status_name)
{
    diagram = new Uimage(group);
    diagram->setObjectName(QStringLiteral("Image_block_control"));
    diagram->setMinimumSize(380, 330);
    diagram->setCenter(true);
    KX2fb_add_widget_row(group, diagram);
    QLabel* state = KX2fb_add_value_row(group, "Panel_state_machine_str", "Panel_state_machine_dat", &state_caption);
    state->setMinimumWidth(200);
    QGroupBox* words = KX2fb_add_box(group, "Panel_CW_SW");
    control_word = KX2fb_add_value_row(words, "Panel_prf_nome_control_word", control_name);
    status_word = KX2fb_add_value_row(words, "Panel_prf_nome_status_word", status_name);
    ui_set_caption(control_word->parentWidget(), QStringLiteral("Control Word[Hex]"));
    ui_set_caption(status_word->parentWidget(), QStringLiteral("Status Word[Hex]"));
    return state;
}

void KX2fb_add_word_columns(QWidget* group, QGroupBox*& control, QGroupBox*& status)
{
    auto* panel = new QWidget(group);
    panel->setObjectName(QStringLiteral("Panel47"));
    auto* cols = new QHBoxLayout(panel);
    cols->setContentsMargins(0, 0, 0, 0);
    KX2fb_add_widget_row(group, panel);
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

QTabWidget* KX2fb_value_sheets(QWidget* page, const char* name)
{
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
std::unique_ptr<Kx2fb_edit> new_edit(Upanel* host, int image, std::size_t offset, double min, double max, int width)
{
    auto e = std::make_unique<MemoUpDwx<T>>(host, reinterpret_cast<T*>(KX2page_image(image).raw + offset),
                                            std::int16_t(image), max, min, 0, width, 0, &write_par);
    return std::make_unique<Kx2fb_edit>(std::move(e), offset);
}
}  // namespace

std::unique_ptr<Kx2fb_edit> KX2fb_add_edit(QWidget* box, const char* name, char type, int image, std::size_t offset,
                                           double min, double max, int width)
{
    Upanel* host = KX2fb_add_host_row(box, name);
    switch (type) {
    case 's': return new_edit<std::int16_t>(host, image, offset, min, max, width);
    case 'S': return new_edit<std::uint16_t>(host, image, offset, min, max, width);
    case 'l': return new_edit<std::int32_t>(host, image, offset, min, max, width);
    default: return new_edit<std::uint32_t>(host, image, offset, min, max, width);
    }
}

std::unique_ptr<Kx2fb_combo> KX2fb_add_combo(QWidget* box, const char* name, const char* combo, int image,
                                             std::size_t offset, int bit, const Msg3* items, int count, int width)
{
    auto c = std::make_unique<Kx2fb_combo>();
    c->panel = KX2fb_add_host_row(box, name);
    c->box = new QComboBox(c->panel);
    c->box->setObjectName(QString::fromUtf8(combo));
    c->box->setFont(ui_arial_px(KX2FB_CONTROL_PX));
    c->box->setFixedWidth(width);
    ui_set_font_color(c->box, CL_BLACK);
    c->panel->addRight(c->box);
    c->offset = offset;
    c->bit = bit;
    c->items = items;
    c->count = count;
    c->image = std::uint8_t(image == 1 ? 1 : 0);
    return c;
}
