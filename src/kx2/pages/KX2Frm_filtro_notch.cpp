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
// These offsets address the same word in the page's image and in the landing copy filled from the
// drive, so one constant serves display, commit and comparison alike.
constexpr std::size_t OFF_FREQ = KX2_OFF(notch_frequency), OFF_R = KX2_OFF(r_notch), OFF_FLAGS = KX2_OFF(io_options);
constexpr unsigned NOTCH_BIT = 0;
// Limits in units of 0.0001, so the bar runs from 0.8000 to 0.9900.
constexpr int R_MIN = 8000, R_MAX = 9900;

const KX2page_edit_def freq_def = {"FlowPanel_freq_notch", OFF_FREQ, 0, 2, 400, 0};

// The resolve and poll calls pass the length of this list as a literal 3; an entry added here
// needs both counts changed.
_Obj_Item obj_list[3] = {
    KX2page_item(OFF_FREQ),
    KX2page_item(OFF_R),
    KX2page_item(OFF_FLAGS),
};

Msg3 txt_title = {"Filtro Notch", "Notch Filter", "Filtre Notch"};
Msg3 txt_enable = {"Abilita Notch", "Enable Notch", "Activer Notch"};

void write_par(void* field) { KX2com_write_par_cfg(field); }

// A position of 9500 becomes 9500 * 0.0001 = 0.95, formatted with four decimals.
QString r_text(int position) { return memoupdwx::format_value(position * 0.0001, 4); }
}  // namespace

TKX2Frame_filtro_notch::TKX2Frame_filtro_notch(int img)
    : TKX2Frame_page(img, 331, 245, 328, 245, "GroupBox_filtro_notch", txt_title)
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
    // A provisional range: show_r narrows it to R_MIN..R_MAX on each fill. It is set before the
    // connect below, so the value moving from 0 to 1 here reaches no handler.
    ScrollBar_r_notch->setRange(1, 60000);
    ScrollBar_r_notch->setPageStep(10);
    GroupBox_r_notch->layout()->addWidget(ScrollBar_r_notch);
    // valueChanged also fires when code moves the bar or its limits, which is why show_r has to
    // block the signals.
    connect(ScrollBar_r_notch, &QScrollBar::valueChanged, this, [this] { ScrollBar_r_notchChange(); });
    enable = add_on_off(group, "Panelx1", "CheckBox_enable_filtro_notch", "Panel_dato_filtro_notch",
                        "Panel_par_cm_var_flg_dat");
    // clicked comes from the user's action and not from setChecked, so show_bit can set the box
    // without starting a write.
    connect(enable.box, &QCheckBox::clicked, this, [this] { CheckBox_enable_filtro_notchClick(); });
    Timer_com = add_timer(KX2PAGE_TIMER_MS, [this] { Timer_comTimer(); });
    finish_layout();
    KX2page_live<TKX2Frame_filtro_notch>::page[image] = this;
}

// The scroll bar takes the word within its range; the panel shows where it stands, so
// a stored value outside the range shows the limit (the image keeps its value).
void TKX2Frame_filtro_notch::show_r()
{
    // Without the block, clamping would commit the limit as a new value and, on image 0, send it
    // to the drive.
    const QSignalBlocker block(ScrollBar_r_notch);
    ScrollBar_r_notch->setMaximum(R_MAX);
    ScrollBar_r_notch->setMinimum(R_MIN);
    ScrollBar_r_notch->setValue(*KX2page_field16(image, OFF_R));
    // The text is taken from the bar and not from the word: a stored 12000 leaves the bar at 9900
    // and shows 0.9900, a stored 0 shows 0.8000.
    Panel_r_notch->setText(r_text(ScrollBar_r_notch->value()));
}

// The box shows bit 0 alone, while the hex panel shows the whole word with the other options in
// it.
void TKX2Frame_filtro_notch::show_bit()
{
    const std::uint16_t word = *KX2page_field16(image, OFF_FLAGS);
    utx_set_on_off(enable.box, enable.on_off, (word >> NOTCH_BIT) & 1);
    enable.hex->setText(KX2page_hex_word(word));
}

void TKX2Frame_filtro_notch::Timer_comTimer()
{
    // Image 0 is the one kept in step with the drive; other images have nothing to take from the
    // landing copy.
    if (image != 0)
        return;
    if (ScrollBar_r_notch->isEnabled() != scroll_enabled_)
        ScrollBar_r_notch->setEnabled(scroll_enabled_);
    // Differences are found by comparing image and landing copy, so a change passed over while
    // refresh is not allowed is picked up on a later tick. The lock covers comparing and taking
    // the words and is released before the poll below.
    if (KX2page_refresh_allowed()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        freq->update_from_drive(KX2page_field16(0, OFF_FREQ), KX2page_landing(OFF_FREQ), 2);
        // The I/O word 0200h is shared with other pages and the fieldbus master: taken
        // whole, so that a click writes the drive's other bits, never stale ones.
        if (KX2page_take_field(OFF_FLAGS))
            show_bit();
        if (*KX2page_field16(0, OFF_R) != *KX2page_landing16(OFF_R)) {
            *KX2page_field16(0, OFF_R) = *KX2page_landing16(OFF_R);
            show_r();
        }
    }
    // Polling goes on even when the refresh above was skipped.
    KX2page_poll(obj_list, 3, last_request);
}

// Only a user's move of the scroll bar gets here: the program sets it with its signals
// blocked, so what the drive reported is never written back to it.
void TKX2Frame_filtro_notch::ScrollBar_r_notchChange()
{
    if (busy())
        return;
    const int position = ScrollBar_r_notch->value();
    // The image must hold the new value before the write, because the write call receives just a
    // pointer to the image word.
    KX2page_commit16(image, OFF_R, std::uint16_t(position));
    Panel_r_notch->setText(r_text(position));
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_R));
}

void TKX2Frame_filtro_notch::CheckBox_enable_filtro_notchClick()
{
    if (busy() || !enable.box->isEnabled())
        return;
    // The bit is merged into the image word, and the complete word is then shown and sent, so the
    // neighbouring option bits travel with it.
    const std::uint16_t word =
        KX2page_set_bit(image, OFF_FLAGS, NOTCH_BIT, utx_check_on_off(enable.box, enable.on_off));
    enable.hex->setText(KX2page_hex_word(word));
    KX2blk_refresh_control();
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
}

void TKX2Frame_filtro_notch::on_show()
{
    // The list is resolved before the timer can start polling it, and the values are on screen
    // before the first tick.
    if (image == 0)
        KX2page_resolve(obj_list, 3);
    freq->show_value();
    show_r();
    show_bit();
    run_timer(image == 0);
}

void TKX2Frame_filtro_notch::on_texts()
{
    freq->set_caption_par(image);
    utxgraph_set_par_label(KX2page_field16(image, OFF_R), GroupBox_r_notch, image);
    utxgraph_set_par_index_text(KX2page_field16(image, OFF_FLAGS), enable.box, msg3(txt_enable).toUtf8().constData(),
                                nullptr, image);
}

void TKX2Frame_filtro_notch::show_edit_state(std::uint8_t edit_state)
{
    Filling guard(this);
    // The state comes from the image 0 field whichever image the page shows. It is kept in
    // scroll_enabled_ so that Timer_comTimer can put the bar back to it.
    scroll_enabled_ = utxgraph_set_par_enabled(KX2page_field16(0, OFF_R), ScrollBar_r_notch, edit_state);
    freq->set_state_color(edit_state);
    utxgraph_set_par_state(KX2page_field16(0, OFF_FLAGS), enable.box, edit_state);
}

TKX2Frame_filtro_notch* KX2notch_frame(int image) { return KX2page_get<TKX2Frame_filtro_notch>(image); }
