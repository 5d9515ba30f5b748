// Notch filter page.
#include "kx2/pages/KX2Frm_filtro_notch.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx2/blocks/Kx2blocks_view.h"
#include "link/Comx.h"

namespace {
KX2page_unit<TKX2Frame_filtro_notch> unit;
// Enable state of the scroll bar as set_edit_state last computed it.
bool scroll_enabled = true;

constexpr std::size_t OFF_FREQ = KX2_OFF(notch_frequency), OFF_R = KX2_OFF(r_notch), OFF_FLAGS = KX2_OFF(io_options);
constexpr unsigned NOTCH_BIT = 0;
constexpr int R_MIN = 8000, R_MAX = 9900;

const KX2page_edit_def freq_def = {"FlowPanel_freq_notch", OFF_FREQ, 0, 2, 400, 0};

_Obj_Item obj_list[3] = {
    KX2page_item(OFF_FREQ),
    KX2page_item(OFF_R),
    KX2page_item(OFF_FLAGS),
};

Msg3 txt_title = {"Filtro Notch", "Notch Filter", "Filtre Notch"};
Msg3 txt_enable = {"Abilita Notch", "Enable Notch", "Activer Notch"};

void write_par(void* field) { KX2com_write_par_cfg(field); }

QString r_text(int position) { return memoupdwx::format_value(position * 0.0001, 4); }

// The scroll bar takes the word within its range; the panel shows where it stands, so
// a stored value outside the range shows the limit (the image keeps its value).
void show_r(TKX2Frame_filtro_notch* f, int image)
{
    const QSignalBlocker block(f->ScrollBar_r_notch);
    f->ScrollBar_r_notch->setMaximum(R_MAX);
    f->ScrollBar_r_notch->setMinimum(R_MIN);
    f->ScrollBar_r_notch->setValue(*KX2page_field16(image, OFF_R));
    f->Panel_r_notch->setText(r_text(f->ScrollBar_r_notch->value()));
}

void show_bit(TKX2Frame_filtro_notch* f)
{
    const std::uint16_t word = *KX2page_field16(f->image, OFF_FLAGS);
    utx_set_on_off(f->enable.box, f->enable.on_off, (word >> NOTCH_BIT) & 1);
    f->enable.hex->setText(KX2page_hex_word(word));
}
}  // namespace

TKX2Frame_filtro_notch::TKX2Frame_filtro_notch(int img)
    : TKX2Frame_page(img, 331, 245, 328, 245, "GroupBox_filtro_notch")
{
    setObjectName(QStringLiteral("TKX2Frame_filtro_notch"));
    freq = add_edit(group, freq_def, write_par);
    GroupBox_r_notch = add_group(group, "GroupBox_r_notch");
    Panel_r_notch = new QLabel(GroupBox_r_notch);
    Panel_r_notch->setObjectName(QStringLiteral("Panel_r_notch"));
    Panel_r_notch->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_r_notch->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Panel_r_notch->setMinimumWidth(70);
    QFont value_font = Panel_r_notch->font();
    value_font.setBold(false);
    Panel_r_notch->setFont(value_font);
    ui_set_font_color(Panel_r_notch, CL_BLACK);
    auto* value_row = new QHBoxLayout;
    value_row->addStretch(1);
    value_row->addWidget(Panel_r_notch);
    static_cast<QVBoxLayout*>(GroupBox_r_notch->layout())->addLayout(value_row);
    ScrollBar_r_notch = new QScrollBar(Qt::Horizontal, GroupBox_r_notch);
    ScrollBar_r_notch->setObjectName(QStringLiteral("ScrollBar_r_notch"));
    ScrollBar_r_notch->setRange(1, 60000);
    ScrollBar_r_notch->setPageStep(10);
    GroupBox_r_notch->layout()->addWidget(ScrollBar_r_notch);
    connect(ScrollBar_r_notch, &QScrollBar::valueChanged, this, [this] { ScrollBar_r_notchChange(); });
    enable = add_on_off(group, "Panelx1", "CheckBox_enable_filtro_notch", "Panel_dato_filtro_notch",
                        "Panel_par_cm_var_flg_dat");
    connect(enable.box, &QCheckBox::clicked, this, [this] { CheckBox_enable_filtro_notchClick(); });
    Timer_com = new QTimer(this);
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
    finish_layout();
}

void TKX2Frame_filtro_notch::Timer_comTimer()
{
    if (image != 0 || !unit.get(0))
        return;
    if (ScrollBar_r_notch->isEnabled() != scroll_enabled)
        ScrollBar_r_notch->setEnabled(scroll_enabled);
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        freq->update_from_drive(KX2page_field16(0, OFF_FREQ), KX2page_landing(OFF_FREQ), 2);
        if (KX2page_take_bit(OFF_FLAGS, NOTCH_BIT))
            show_bit(this);
        if (*KX2page_field16(0, OFF_R) != *KX2page_landing16(OFF_R)) {
            *KX2page_field16(0, OFF_R) = *KX2page_landing16(OFF_R);
            show_r(this, 0);
        }
    }
    KX2page_poll(obj_list, 3, unit.last_request);
}

// Only a user's move of the scroll bar gets here: the program sets it with its signals
// blocked, so what the drive reported is never written back to it.
void TKX2Frame_filtro_notch::ScrollBar_r_notchChange()
{
    if (!unit.ready)
        return;
    const int position = ScrollBar_r_notch->value();
    KX2page_commit16(image, OFF_R, std::uint16_t(position));
    Panel_r_notch->setText(r_text(position));
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_R));
}

void TKX2Frame_filtro_notch::CheckBox_enable_filtro_notchClick()
{
    if (!unit.ready || !enable.box->isEnabled())
        return;
    const std::uint16_t word =
        KX2page_set_bit(image, OFF_FLAGS, NOTCH_BIT, utx_check_on_off(enable.box, enable.on_off));
    enable.hex->setText(KX2page_hex_word(word));
    KX2blk_refresh_control();
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
}

void KX2notch_create(int image, QWidget* parent)
{
    unit.create(image, parent, KX2notch_show_values, KX2notch_set_texts, KX2notch_set_edit_state);
}

void KX2notch_destroy(int image) { unit.destroy(image); }

void KX2notch_show_values(int image)
{
    TKX2Frame_filtro_notch* f = unit.get(image);
    if (!f)
        return;
    unit.ready = 0;
    if (image == 0)
        KX2page_resolve(obj_list, 3);
    f->freq->show_value();
    show_r(f, image);
    show_bit(f);
    f->run_timer(image == 0);
    unit.ready = 1;
}

void KX2notch_set_texts(int image)
{
    TKX2Frame_filtro_notch* f = unit.get(image);
    if (!f)
        return;
    f->group->setTitle(msg3(txt_title));
    f->freq->set_caption_par(image);
    utxgraph_set_par_label(KX2page_field16(image, OFF_R), f->GroupBox_r_notch, image);
    utxgraph_set_par_index_text(KX2page_field16(image, OFF_FLAGS), f->enable.box, msg3(txt_enable).toUtf8().constData(),
                                nullptr, image);
}

void KX2notch_set_edit_state(std::uint8_t)
{
    TKX2Frame_filtro_notch* f = unit.get(0);
    if (!f)
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    scroll_enabled = utxgraph_set_par_enabled(KX2page_field16(0, OFF_R), f->ScrollBar_r_notch, e);
    f->freq->set_state_color(e);
    utxgraph_set_par_state(KX2page_field16(0, OFF_FLAGS), f->enable.box, e);
}

void KX2notch_get_size(int image, _Page_Size* size) { unit.get_size(image, size); }

TKX2Frame_filtro_notch* KX2notch_frame(int image) { return unit.get(image); }
