// Motor page.
#include "kx2/pages/KX2Frm_motore.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "charts/DiagramxLt.h"
#include "controls/Utxgraph.h"
#include "kx2/pages/Kx2build.h"
#include "core/Messaggi.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

// The motor type handler tests show_units and update_drive_buttons for null before calling them,
// so a program that leaves them unset just skips those steps.
_Kx2_Motore_Hooks KX2motore_hooks;

namespace {

// Spacing in milliseconds handed to KX2page_poll. Timer_com may tick at another rate, since its
// own interval is KX2PAGE_TIMER_MS.
constexpr std::uint32_t POLL_MS = 100;
constexpr int CHECK_MS = 10;
// Byte offsets into the parameter image. The five frequency words take 570 to 579 and the five
// voltage words follow at once from 580, and refresh relies on this when it copies both tables as
// one block of 20 bytes.
constexpr std::size_t OFF_FLAGS = 216, OFF_TYPE = 218, OFF_POLES = 212, OFF_PITCH = 200, OFF_VHZ_F = 570,
                      OFF_VHZ_V = 580;

// First sheet, in their top-down order (the flux row sits below the inductance).
const KX2page_edit_def dati_I_defs[] = {
    {"FlowPanel_vel_nom", 220, 0, 0, 20000, 70},         {"FlowPanel_corr_nom", 222, 2, 0, 60000, 70},
    {"FlowPanel_corr_picco", 224, 2, 0, 60000, 70},      {"FlowPanel_corr_stallo", 226, 2, 0, 60000, 70},
    {"FlowPanel_volt_nom", 228, 0, 10, 460, 70},         {"FlowPanel_resist_fase", 230, 2, 1, 65000, 70},
    {"FlowPanel_indutt_sincrona", 232, 2, 1, 65000, 70}, {"FlowPanel_flux_magnete", 244, 3, 1, 65000, 70},
    {"FlowPanel_I2t_time", 234, 0, 1, 3000, 70},
};
// The limits are raw counts, before the decimals are applied: 548 has one decimal and the range
// 100 to 3000, so the user sees 10.0 to 300.0.
const KX2page_edit_def async_defs[] = {
    {"FlowPanel_fnom", 548, 1, 100, 3000, 70},
    {"FlowPanel_pf_nom", 550, 3, 500, 10000, 70},
    {"FlowPanel_p_mec", 552, 2, 1, 65535, 70},
};
// The order matters: the constructor puts entries 0 to 3 in the left column and 4 to 7 in the
// right one, so each jump stands beside the df row of the same number.
const KX2page_edit_def jump_defs[] = {
    {"FlowPanel_f_jump1", 554, 1, 100, 3000, 70}, {"FlowPanel_f_jump2", 556, 1, 100, 3000, 70},
    {"FlowPanel_f_jump3", 558, 1, 100, 3000, 70}, {"FlowPanel_f_jump4", 560, 1, 100, 3000, 70},
    {"FlowPanel_df_jump1", 562, 1, 0, 100, 70},   {"FlowPanel_df_jump2", 564, 1, 0, 100, 70},
    {"FlowPanel_df_jump3", 566, 1, 0, 100, 70},   {"FlowPanel_df_jump4", 568, 1, 0, 100, 70},
};
const KX2page_edit_def foc_defs[] = {
    {"FlowPanel_im_vel_flt", 620, 0, 0, 65535, 70},   {"FlowPanel_km_d", 590, 2, 500, 10000, 70},
    {"FlowPanel_taur_d", 592, 1, 1, 10000, 70},       {"FlowPanel_ld_set_f0perc", 594, 1, 1, 1000, 70},
    {"FlowPanel_ld_set_f1perc", 596, 1, 1, 1000, 70}, {"FlowPanel_g_mix", 598, 1, 0, 65535, 70},
    {"FlowPanel_k_est", 600, 0, 0, 65535, 70},        {"FlowPanel_ld_set_tramp", 602, 0, 0, 65535, 70},
    {"FlowPanel_id_set_tramp", 604, 0, 0, 65535, 70},
};
const KX2page_edit_def vhz_defs[] = {
    {"FlowPanel_vhz_cor_limit_kp", 614, 0, 0, 65535, 70},
    {"FlowPanel_vhz_cor_limit_ki", 616, 0, 0, 65535, 70},
};
// Kept out of the V/Hz and FOC tables because its row goes straight onto the second sheet, below
// the inner pages, where it stays in view for both induction types.
const KX2page_edit_def slip_def = {"FlowPanel_slip_comp", 618, 1, 0, 2000, 70};

// Live values of the field-oriented mode: the drive record's word and its landing word.
struct Live {
    const char* name;
    // The word that is displayed. refresh copies the landing word into it when the two differ, and
    // that difference is the signal to redraw the label.
    std::uint16_t* value;
    std::uint16_t* landing;
    // Must be 1 or 2, because live_text divides by 100 for 2 and by 10 for anything else.
    unsigned decimals;
};
// The index is shared: live_str[i] and live_dat[i] in the frame belong to live[i]. The array must
// also stay above list_d, whose initialiser reads it, since globals of one source file are
// initialised in the order they are written.
const Live live[6] = {
    {"Panel_ld_set_nom", &KX2rt.flux_nom, &KX2rt.flux_nom_l, 2},
    {"Panel_ld_set_end", &KX2rt.flux_high_freq, &KX2rt.flux_high_freq_l, 2},
    {"Panel_ld_set_min", &KX2rt.flux_min, &KX2rt.flux_min_l, 2},
    {"Panel_id_set_nom", &KX2rt.nominal_cur_id, &KX2rt.nominal_cur_id_l, 2},
    {"Panel_iq_max", &KX2rt.cur_iq_max, &KX2rt.cur_iq_max_l, 2},
    {"Panel_Ts", &KX2rt.foc_ts, &KX2rt.foc_ts_l, 1},
};

// The live values are not part of the parameter image, so KX2page_item with an offset cannot
// describe them. The item is filled from the two pointers instead.
_Obj_Item live_item(const Live& l)
{
    _Obj_Item item;
    item.variable = l.value;
    item.landing = l.landing;
    return item;
}

// List A (no fieldbus or Modbus: the pole pitch as two words), list B (other
// fieldbuses: A without the high word), list C (V/Hz), list D (field-oriented).
_Obj_Item list_a[17] = {
    KX2page_item(216), KX2page_item(218), KX2page_item(220), KX2page_item(222), KX2page_item(224), KX2page_item(226),
    KX2page_item(228), KX2page_item(212), KX2page_item(230), KX2page_item(232), KX2page_item(244), KX2page_item(234),
    KX2page_item(200), KX2page_item(202), KX2page_item(550), KX2page_item(552), KX2page_item(554),
};
// The lengths of the four lists are repeated as plain numbers in KX2motore_poll_list and in
// on_show. Adding or removing an entry means changing all three places.
_Obj_Item list_b[16] = {
    KX2page_item(216), KX2page_item(218), KX2page_item(220), KX2page_item(222), KX2page_item(224), KX2page_item(226),
    KX2page_item(228), KX2page_item(212), KX2page_item(230), KX2page_item(232), KX2page_item(244), KX2page_item(234),
    KX2page_item(200), KX2page_item(550), KX2page_item(552), KX2page_item(554),
};
_Obj_Item list_c[23] = {
    KX2page_item(216), KX2page_item(218), KX2page_item(554), KX2page_item(556), KX2page_item(558), KX2page_item(560),
    KX2page_item(562), KX2page_item(564), KX2page_item(566), KX2page_item(568), KX2page_item(570), KX2page_item(572),
    KX2page_item(574), KX2page_item(576), KX2page_item(578), KX2page_item(580), KX2page_item(582), KX2page_item(584),
    KX2page_item(586), KX2page_item(588), KX2page_item(614), KX2page_item(616), KX2page_item(618),
};
_Obj_Item list_d[25] = {
    KX2page_item(216),  KX2page_item(218),  KX2page_item(554),  KX2page_item(556),  KX2page_item(558),
    KX2page_item(560),  KX2page_item(562),  KX2page_item(564),  KX2page_item(566),  KX2page_item(568),
    KX2page_item(620),  KX2page_item(590),  KX2page_item(592),  KX2page_item(594),  KX2page_item(596),
    KX2page_item(598),  KX2page_item(600),  KX2page_item(602),  KX2page_item(604),  live_item(live[0]),
    live_item(live[1]), live_item(live[2]), live_item(live[3]), live_item(live[4]), live_item(live[5]),
};

Msg3 txt_jumps = {"Salti frequenza", "Frequency jumps", "Fr\xC3\xA9quence saute"};
Msg3 txt_vhz = {"Tensione/Frequenza", "Voltage/Frequency", "Tension/Fr\xC3\xA9quence"};
}  // namespace

// The five motor types, shared with the motor data editor.
const Msg3 KX2motor_type_texts[5] = {
    {"0 - Sincrono MP, rotativo", "0 - PM rotary motor", "0 - Rotative, aimants permanents"},
    {"1 - Sincrono MP, lineare", "1 - PM linear motor", "1 - Lin\u00e9aire, aimants permanents"},
    {"2 - Corrente C. - DC, rotativo", "2 - Rotary, Brushed DC motor", "2 - Rotative, bross\xC3\xA9 DC moteur"},
    {"3 - Asincrono V-Hz", "3 - Induction V-Hz", "3 - Aynchrone V-Hz"},
    {"4 - Asincrono Foc", "4 - Induction Foc", "4 - Aynchrone Foc"},
};

namespace {
Msg3 txt_unsupported = {"non supportato", "not supported", "non support\xC3\xA9"};
Msg3 txt_star = {"Stella", "Star", "Star"};
Msg3 txt_triangle = {"Triangolo", "Triangle", "Triangle"};
Msg3 txt_connection = {"Tipo connessione", "Connection type", "Type connexion"};
Msg3 txt_freq = {"Freq.", "Freq.", "Fr\xC3\xA9q."};
Msg3 txt_volt = {"Volt.", "Volt.", "Volt."};
Msg3 txt_align = {"Allinea", "Align", "Aligner"};

// The write callback handed to the edits of this page. It receives the address of the field, not
// an offset or a value.
void write_par(void* field) { KX2com_write_par_cfg(field); }

// The offset counts bytes although the field is a 16-bit word, so neighbouring parameters are 2
// apart.
std::uint16_t field(int image, std::size_t off) { return *KX2page_field16(image, off); }
// The product line offers the motor type (the induction types only on QEM).
bool type_offered(std::uint16_t type) { return type < 3 || (KX2page_line() == 2 && type < 5); }

QFont arial(int pixels, bool bold = false) { return ui_arial_px(pixels, bold); }

using namespace kx2build;

// The tab bar is still visible when this returns. The constructor hides that of the inner control
// through show_tabs, and KX2motore_show_type decides for the outer one.
QTabWidget* hidden_tabs(QWidget* into, const char* name)
{
    auto* tabs = new QTabWidget(into);
    tabs->setObjectName(QString::fromUtf8(name));
    tabs->setFont(arial(13));
    rows_of(into)->addWidget(tabs, 1);
    return tabs;
}

// The type combo: its index for a type the line offers; otherwise no item, with the
// type and "not supported" in its placeholder. The image is never changed here.
void show_type_combo(TKX2Frame_motore* f)
{
    const std::uint16_t type = field(f->image, OFF_TYPE);
    QComboBox* c = f->ComboBox_motor_type;
    if (type_offered(type)) {
        set_combo(c, type);
        return;
    }
    // Qt shows the placeholder while no item is selected, hence the index -1 below. Type 3 on a
    // line that lacks it reads "3 - Induction V-Hz (not supported)". Type 7 has no entry in the
    // text table, so the bare number is used and the table is not read past its end.
    c->setPlaceholderText(type < 5 ? msg3(KX2motor_type_texts[type]) + " (" + msg3(txt_unsupported) + ")"
                                   : QString::number(type) + " (" + msg3(txt_unsupported) + ")");
    set_combo(c, -1);
}

// A raw 1234 gives 12.34 with two decimals and 123.4 with one.
QString live_text(std::uint16_t v, unsigned decimals)
{
    return memoupdwx::format_value(double(v) / (decimals == 2 ? 100.0 : 10.0), decimals);
}

// Reads the value word, not the landing word, so the caller has to copy the landing word first.
void show_live(TKX2Frame_motore* f, int i) { f->live_dat[i]->setText(live_text(*live[i].value, live[i].decimals)); }

// Cells of the V/Hz table, drawn as the page wants them: circled point numbers, a blue
// header, the points in percent, grey while the drive does not answer.
class VhzDelegate : public QStyledItemDelegate {
public:
    // The frame is the delegate's QObject parent and so deletes it. QTableWidget does not take
    // ownership of a delegate.
    explicit VhzDelegate(TKX2Frame_motore* f) : QStyledItemDelegate(f), frame(f) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;

private:
    // Cells are painted directly from this frame's image and the table items hold no numbers.
    // After a change in the image the grid therefore needs a repaint, not new item texts.
    TKX2Frame_motore* frame;
};

// The table takes input for the drive file, and for the drive while it answers.
bool grid_live(int image) { return image == 1 || (kx2::A().edit_state & 1); }

void VhzDelegate::paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const
{
    // created is set near the end of the constructor, so a paint request that comes earlier draws
    // nothing instead of using a frame that is half built.
    if (!frame->created)
        return;
    const QRect r = opt.rect;
    const int row = index.row(), col = index.column();
    // The painter is shared with the other cells of the view, so font, pen, brush and render hint
    // must be put back by the restore at the end. That is why no branch below may return early.
    p->save();
    p->fillRect(r, QColor(Qt::white));
    // The header is an ordinary row 0 of the table, which makes the row number equal to the point
    // number, 1 to 5.
    if (row == 0) {
        p->setFont(arial(13, true));
        p->setPen(QColor(Qt::blue));
        const QString text = col == 0   ? QString::fromUtf8("N\xC2\xB0")
                             : col == 1 ? msg3(txt_freq) + "[%]"
                                        : msg3(txt_volt) + "[%]";
        p->drawText(r, Qt::AlignCenter, text);
    } else if (col == 0) {
        // The diameter follows from the row height, and the circle is centred across the column
        // whatever its width.
        const int d = r.height() - 3;
        const QRect circle(r.left() + (r.width() - d) / 2, r.top() + 1, d, d);
        p->setPen(QColor(Qt::black));
        p->setBrush(QColor(Qt::white));
        p->setRenderHint(QPainter::Antialiasing);
        p->drawEllipse(circle);
        p->setFont(arial(12, true));
        p->setPen(QColor(0, 0, 128));
        p->drawText(circle, Qt::AlignCenter, QString::number(row));
    } else {
        // Row 2 of the voltage column reads offset 580 + 2 * 1 = 582. A stored 505 is tenths of a
        // percent and is drawn as 50.5.
        const std::uint16_t v = field(frame->image, (col == 1 ? OFF_VHZ_F : OFF_VHZ_V) + 2 * std::size_t(row - 1));
        p->setFont(arial(13));
        p->setPen(grid_live(frame->image) ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
        p->drawText(r.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, memoupdwx::format_value(v / 10.0, 1));
    }
    p->restore();
}

// The viewport is what paints the cells, so the update has to be requested there and not on the
// table itself.
void repaint_grid(TKX2Frame_motore* f) { f->StringGrid_VHz_dati->viewport()->update(); }

// Both tabs hidden and the first sheet, or both shown with the second sheet active.
void show_tabs(QTabWidget* t, bool on) { t->tabBar()->setVisible(on); }

// Keeps a copy of the table for which the curve is drawn. table_changed compares the image with
// it, so callers take the copy together with a redraw.
void take_table(TKX2Frame_motore* f)
{
    std::memcpy(f->vhz_f, KX2page_field16(f->image, OFF_VHZ_F), sizeof f->vhz_f);
    std::memcpy(f->vhz_v, KX2page_field16(f->image, OFF_VHZ_V), sizeof f->vhz_v);
}

bool table_changed(const TKX2Frame_motore* f)
{
    // Comparing the contents catches a change from any source, be it the in-cell edit, the align
    // command or a poll, without each of them having to report it.
    return std::memcmp(f->vhz_f, KX2page_field16(f->image, OFF_VHZ_F), sizeof f->vhz_f) != 0 ||
           std::memcmp(f->vhz_v, KX2page_field16(f->image, OFF_VHZ_V), sizeof f->vhz_v) != 0;
}

// Placing the edit again also renews its binding, its value and its limits, which depend on the
// neighbouring points. A hidden edit is left alone, because placing it would show it.
void redisplay_grid_edit(TKX2Frame_motore* f)
{
    if (!f->FlowPanel_dat_grid_u16->isHidden())
        KX2motore_place_grid_edit(f->image);
}

// Polled motor parameters and live values that changed.
void refresh(TKX2Frame_motore* f)
{
    if (!(kx2::L().image_flags.load() & IMG_READY))
        return;
    // Held for the whole pass, while landing words are compared and copied. std::mutex is not
    // recursive, so nothing called from here, such as KX2motore_show_type or the edits' update
    // functions, may lock it again.
    std::lock_guard<std::mutex> g(kx2::L().data_lock);
    if (KX2page_refresh_allowed()) {
        // The new type goes into the image first, because both calls that follow read it from
        // there. The combo is then set, and the rows and sheets are arranged for that type.
        if (field(0, OFF_TYPE) != *KX2page_landing16(OFF_TYPE)) {
            *KX2page_field16(0, OFF_TYPE) = *KX2page_landing16(OFF_TYPE);
            show_type_combo(f);
            KX2motore_show_type(0);
        }
        // The field counts pole pairs and item 0 stands for one pair, so 4 pairs select item 3. A
        // field of 0 gives -1, which is no selection.
        if (field(0, OFF_POLES) != *KX2page_landing16(OFF_POLES)) {
            *KX2page_field16(0, OFF_POLES) = *KX2page_landing16(OFF_POLES);
            set_combo(f->ComboBox_poli_motore_rotativo, int(field(0, OFF_POLES)) - 1);
        }
        // The motor flag word is shared with the feedback and position loop pages: taken
        // whole, so that a pick writes the drive's other bits, never stale ones.
        if (KX2page_take_field(OFF_FLAGS))
            set_combo(f->ComboBox_tipo_connessione, field(0, OFF_FLAGS) & 1);
        // The result of edit_at is used without a null check, so each offset in this list must
        // have a row in one of the definition tables. The last argument is the field size in
        // bytes.
        for (std::size_t off : {220, 222, 224, 226, 228, 230, 232, 244, 234, 548, 550, 552,
                                554, 556, 558, 560, 562, 564, 566, 568, 614, 616, 618})
            f->edit_at(off)->update_from_drive(KX2page_field16(0, off), KX2page_landing(off), 2);
        // The pole pitch is a 32-bit field over the words 200 and 202, hence 4 bytes. It lives
        // outside the edits vector and needs its own call.
        f->pitch->update_from_drive(KX2page_image(0).raw + OFF_PITCH, KX2page_landing(OFF_PITCH), 4);
        std::uint8_t* img = KX2page_image(0).raw;
        // One comparison covers ten words, the five frequencies and the five voltages right behind
        // them. The curve is not redrawn here: Timer_chk notices the new table on its next tick.
        if (std::memcmp(img + OFF_VHZ_F, KX2page_landing(OFF_VHZ_F), 20) != 0) {
            std::memcpy(img + OFF_VHZ_F, KX2page_landing(OFF_VHZ_F), 20);
            repaint_grid(f);
            redisplay_grid_edit(f);
        }
    }
    // Outside the KX2page_refresh_allowed test, so the live values keep moving while the
    // parameters on the page are held back.
    for (int i = 0; i < 6; ++i)
        if (*live[i].landing != *live[i].value) {
            *live[i].value = *live[i].landing;
            show_live(f, i);
        }
}

// Align helper: the voltages after point k (1..5) on the straight line from it to
// (100 %, 100 %). Skipped when F(k) is already at 100 % (no slope); results are kept
// inside 0..100.0 %.
bool align_table(std::uint16_t* F, std::uint16_t* V, int k)
{
    if (k < 1 || k > 5)
        return false;
    // No point follows the fifth, so there is no line to compute. It is raised to 100 % voltage
    // when its frequency is exactly 100 %, and otherwise the call reports that nothing was done.
    if (k == 5) {
        if (F[4] != 1000)
            return false;
        V[4] = 1000;
        return true;
    }
    // Keeps the divisor of the slope above zero.
    if (F[k - 1] >= 1000)
        return false;
    // With F = 200, 400, 600, 800, 1000, V(2) = 300 and k = 2, the slope is 700 / 600 = 1.167.
    // Points 3, 4 and 5 then become 533, 767 and 1000, that is 53.3, 76.7 and 100.0 %.
    const double r = (1000.0 - V[k - 1]) / (1000.0 - F[k - 1]);
    for (int j = k + 1; j <= 5; ++j) {
        // Adding 0.5 before floor rounds to the nearest tenth of a percent. The clamp must come
        // before the cast, because converting a negative double to an unsigned type is undefined
        // in C++.
        const double v = std::floor((double(F[j - 1]) - F[k - 1]) * r + V[k - 1] + 0.5);
        V[j - 1] = std::uint16_t(std::clamp(v, 0.0, 1000.0));
    }
    return true;
}
}  // namespace

// ---- frame -------------------------------------------------------------------------------

Upanel* TKX2Frame_motore::new_row(QWidget* into, const char* name) { return KX2page_row(into, name, 14, 28); }

// Builds the widgets and bindings and leaves captions and values to on_texts and on_show. Rows
// appear in the order they are added, so moving a call moves the row on screen.
TKX2Frame_motore::TKX2Frame_motore(int img)
    : TKX2Frame_page(img, 594, 641, 594, 638, "GroupBox_dati_motore", msg_motor_data)
{
    setObjectName(QStringLiteral("TKX2Frame_motore"));
    // Makes one row and an edit bound to the image word at the definition's offset. The edits
    // vector owns the edit, and edit_at later finds it by that bound address.
    auto add = [this](QWidget* into, const KX2page_edit_def& d) {
        Upanel* panel = new_row(into, d.panel);
        edits.push_back(std::make_unique<Kx2Edit>(panel, KX2page_field16(image, d.offset), image, d.max, d.min,
                                                  d.decimals, d.width, 0, write_par));
    };

    Panel_motor_type = new_row(group, "Panel_motor_type");
    ComboBox_motor_type = new QComboBox(Panel_motor_type);
    ComboBox_motor_type->setObjectName(QStringLiteral("ComboBox_motor_type"));
    ComboBox_motor_type->setMinimumWidth(260);
    Panel_motor_type->addRight(ComboBox_motor_type);

    PageControl_mot = hidden_tabs(group, "PageControl_mot");
    TabSheet_set_dati_I = sheet(PageControl_mot, "TabSheet_set_dati_I", "Set Dat I");
    TabSheet_set_dati_II = sheet(PageControl_mot, "TabSheet_set_dati_II", "Set Dat II");

    // First sheet.
    for (int i = 0; i < 5; ++i)
        add(TabSheet_set_dati_I, dati_I_defs[i]);
    // The loops over dati_I_defs are split at entry 5 so that the pole row lands between the
    // voltage and resistance rows. Inserting an entry in the first five shifts that split.
    Panel_poli_motore = new_row(TabSheet_set_dati_I, "Panel_poli_motore");
    ComboBox_poli_motore_rotativo = new QComboBox(Panel_poli_motore);
    ComboBox_poli_motore_rotativo->setObjectName(QStringLiteral("ComboBox_poli_motore_rotativo"));
    // A linear motor gets this fixed text in place of the combo. Both sit in the same row and
    // KX2motore_show_type shows at most one of them.
    Panel_poli_motore_linear = new QLabel(QStringLiteral("2 "), Panel_poli_motore);
    Panel_poli_motore_linear->setObjectName(QStringLiteral("Panel_poli_motore_linear"));
    Panel_poli_motore->addRight(ComboBox_poli_motore_rotativo);
    Panel_poli_motore->addRight(Panel_poli_motore_linear);
    for (int i = 5; i < 9; ++i)
        add(TabSheet_set_dati_I, dati_I_defs[i]);
    Upanel* pitch_panel = new_row(TabSheet_set_dati_I, "FlowPanel_passo_polare");
    // Limits 1 to 1000000 with three decimals read as 0.001 to 1000.000. Because this edit is 32
    // bits wide it cannot join the 16-bit edits vector, so value, caption, colour and refresh are
    // each handled separately for it.
    pitch = std::make_unique<Kx2Edit32>(pitch_panel, reinterpret_cast<std::uint32_t*>(KX2page_image(image).raw + 200),
                                        image, 1000000, 1, 3, 90, 0, write_par);
    // Collects the rows that apply to the induction types under one parent, so KX2motore_show_type
    // can show or hide them with a single call.
    Panel_async_par_cm = new QFrame(TabSheet_set_dati_I);
    Panel_async_par_cm->setObjectName(QStringLiteral("Panel_async_par_cm"));
    stack(Panel_async_par_cm, 0)->setContentsMargins(0, 0, 0, 0);
    rows_of(TabSheet_set_dati_I)->addWidget(Panel_async_par_cm);
    for (const auto& d : async_defs)
        add(Panel_async_par_cm, d);
    Panel_tipo_connessione = new_row(Panel_async_par_cm, "Panel_tipo_connessione");
    ComboBox_tipo_connessione = new QComboBox(Panel_tipo_connessione);
    ComboBox_tipo_connessione->setObjectName(QStringLiteral("ComboBox_tipo_connessione"));
    Panel_tipo_connessione->addRight(ComboBox_tipo_connessione);
    rows_of(TabSheet_set_dati_I)->addStretch(1);

    // Second sheet.
    GroupBox_salti_frequenza = inner_group(TabSheet_set_dati_II, "GroupBox_salti_frequenza");
    auto* jumps = new QWidget(GroupBox_salti_frequenza);
    auto* cols = new QHBoxLayout(jumps);
    cols->setContentsMargins(0, 0, 0, 0);
    QWidget* jump_col[2] = {new QWidget(jumps), new QWidget(jumps)};
    for (QWidget* c : jump_col) {
        stack(c, 0)->setContentsMargins(0, 0, 0, 0);
        cols->addWidget(c);
    }
    rows_of(GroupBox_salti_frequenza)->addWidget(jumps);
    // i / 4 is 0 for the first four definitions and 1 for the last four, which picks the column.
    for (int i = 0; i < 8; ++i)
        add(jump_col[i / 4], jump_defs[i]);
    PageControl_asincrono = hidden_tabs(TabSheet_set_dati_II, "PageControl_asincrono");
    // The user cannot switch between the V/Hz and FOC pages: KX2motore_show_type selects the one
    // that fits the motor type.
    show_tabs(PageControl_asincrono, false);
    TabSheet_Asincrono_FOC = sheet(PageControl_asincrono, "TabSheet_Asincrono_FOC", "FOC");
    TabSheet_Asincrono_V_Hz = sheet(PageControl_asincrono, "TabSheet_Asincrono_V_Hz", "V/Hz");

    auto* foc_cols = new QWidget(TabSheet_Asincrono_FOC);
    auto* foc_h = new QHBoxLayout(foc_cols);
    foc_h->setContentsMargins(0, 0, 0, 0);
    QWidget* foc_left = new QWidget(foc_cols);
    QWidget* foc_right = new QWidget(foc_cols);
    stack(foc_left, 0)->setContentsMargins(0, 0, 0, 0);
    stack(foc_right, 0)->setContentsMargins(0, 0, 0, 0);
    foc_h->addWidget(foc_left, 3);
    foc_h->addWidget(foc_right, 2);
    rows_of(TabSheet_Asincrono_FOC)->addWidget(foc_cols);
    for (const auto& d : foc_defs)
        add(foc_left, d);
    for (int i = 0; i < 6; ++i) {
        QFrame* row = nullptr;
        auto* line = KX2page_box_row<QHBoxLayout>(foc_right, nullptr, &row, 4, 1);
        live_str[i] = new QLabel(row);
        live_str[i]->setObjectName(QString::fromUtf8(live[i].name) + "_str");
        live_str[i]->setFont(arial(12));
        live_dat[i] = new QLabel(row);
        live_dat[i]->setObjectName(QString::fromUtf8(live[i].name) + "_dat");
        live_dat[i]->setFont(arial(13, true));
        live_dat[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        live_dat[i]->setMinimumWidth(60);
        line->addWidget(live_str[i], 1);
        line->addWidget(live_dat[i]);
        rows_of(foc_right)->addWidget(row);
    }
    rows_of(foc_right)->addStretch(1);
    rows_of(TabSheet_Asincrono_FOC)->addStretch(1);

    GroupBox_voltage_freq = inner_group(TabSheet_Asincrono_V_Hz, "GroupBox_voltage_freq");
    auto* vhz = new QWidget(GroupBox_voltage_freq);
    auto* vhz_h = new QHBoxLayout(vhz);
    vhz_h->setContentsMargins(0, 0, 0, 0);
    const int widths[3] = {30, 90, 93};
    StringGrid_VHz_dati = bare_grid(vhz, "StringGrid_VHz_dati", 6, widths, QAbstractItemView::SingleSelection);
    StringGrid_VHz_dati->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < 6; ++r)
        StringGrid_VHz_dati->setRowHeight(r, 28);
    // The size repeats the three column widths and six rows of 28 pixels, plus 4 for the border.
    // It must follow any change of the widths array or the row height, as the vertical scroll bar
    // is switched off.
    StringGrid_VHz_dati->setFixedSize(30 + 90 + 93 + 4, 6 * 28 + 4);
    StringGrid_VHz_dati->setItemDelegate(new VhzDelegate(this));
    // Done before currentCellChanged is connected, so the handler does not run while the in-cell
    // edit does not exist yet.
    StringGrid_VHz_dati->setCurrentCell(1, 1);
    vhz_h->addWidget(StringGrid_VHz_dati, 0, Qt::AlignTop);
    Panel_graph = new QWidget(vhz);
    Panel_graph->setObjectName(QStringLiteral("Panel_graph"));
    Panel_graph->setMinimumSize(250, 200);
    vhz_h->addWidget(Panel_graph, 1);
    rows_of(GroupBox_voltage_freq)->addWidget(vhz);
    for (const auto& d : vhz_defs)
        add(TabSheet_Asincrono_V_Hz, d);
    rows_of(TabSheet_Asincrono_V_Hz)->addStretch(1);
    add(TabSheet_set_dati_II, slip_def);
    rows_of(TabSheet_set_dati_II)->addStretch(1);

    // The in-cell edit of the table, with its popup.
    FlowPanel_dat_grid_u16 = new Upanel(StringGrid_VHz_dati->viewport());
    // The panel is a child of the viewport, so the rectangle visualRect returns for a cell can be
    // used directly as its position.
    FlowPanel_dat_grid_u16->setObjectName(QStringLiteral("FlowPanel_dat_grid_u16"));
    FlowPanel_dat_grid_u16->setFont(arial(13));
    FlowPanel_dat_grid_u16->hide();
    // A starting binding to the first frequency. KX2motore_place_grid_edit binds it to the current
    // cell, with that cell's limits, before the panel is shown.
    grid_edit = std::make_unique<Kx2Edit>(FlowPanel_dat_grid_u16, KX2page_field16(image, OFF_VHZ_F), image,
                                          field(image, OFF_VHZ_F + 2) - 1.0, 0, 1, 60, 0, write_par);
    grid_edit->set_grid(StringGrid_VHz_dati);
    // The delegate paints from the image, so after an edit the cells must be repainted to show the
    // stored number. The chart follows through Timer_chk.
    grid_edit->on_exit_hook = [this] { repaint_grid(this); };
    grid_edit->on_return_hook = [this] { repaint_grid(this); };
    grid_edit->on_step_hook = [this] { repaint_grid(this); };
    popup = new QMenu(this);
    Popup_Allinea_VHz = popup->addAction(QString());
    Popup_Allinea_VHz->setObjectName(QStringLiteral("Popup_Allinea_VHz"));
    connect(Popup_Allinea_VHz, &QAction::triggered, this, [this] { Popup_Allinea_VHzClick(); });
    // The edit covers most of its panel, so both need the menu. w is captured because the reported
    // position is relative to the widget that was clicked.
    for (QWidget* w : {static_cast<QWidget*>(FlowPanel_dat_grid_u16), static_cast<QWidget*>(grid_edit->memo)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& pos) { popup->exec(w->mapToGlobal(pos)); });
    }
    // The header row and the number column cannot hold the edit, so a move to row 0, column 2 is
    // turned into row 1, column 2. The blocker stops the correction from entering this handler
    // again, and the edit is then placed once, on the corrected cell.
    connect(StringGrid_VHz_dati, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (row < 1 || col < 1) {
            const QSignalBlocker b(StringGrid_VHz_dati);
            StringGrid_VHz_dati->setCurrentCell(std::max(row, 1), std::max(col, 1));
        }
        StringGrid_VHz_datiSelectCell();
    });

    // The chart of the characteristic.
    chart = std::make_unique<DiagramxLt>(Panel_graph, 1, 201);
    chart->trace_width = 2;
    // The fixed range of 0 to 110 leaves some room above the 100 % line and keeps the axis still
    // while points are being edited.
    chart->layout.scales[0].fixed_max = 110;
    chart->layout.scales[0].fixed_min = 0;
    chart->layout.scales[0].fixed = 1;
    chart->title = QStringLiteral("V/Hz");
    chart->show_x_caption = 0;
    chart->show_channel_line = 0;
    chart->show_header = 1;
    chart->show_right_scale = 0;

    // activated is emitted for a pick by the user and not when code sets the index, so filling the
    // combos from the image does not write back to the drive.
    connect(ComboBox_motor_type, &QComboBox::activated, this, [this] { ComboBox_motor_typeChange(); });
    connect(ComboBox_poli_motore_rotativo, &QComboBox::activated, this,
            [this] { ComboBox_poli_motore_rotativoChange(); });
    connect(ComboBox_tipo_connessione, &QComboBox::activated, this, [this] { ComboBox_tipo_connessioneChange(); });
    // currentChanged also fires when code switches the sheet, unlike activated, which is why
    // busy() is tested first.
    connect(PageControl_mot, &QTabWidget::currentChanged, this, [this](int i) {
        if (busy())
            return;
        if (i == 0)
            KX2motore_show_dati_I(image);
        else
            KX2motore_show_dati_II(image);
    });
    connect(PageControl_asincrono, &QTabWidget::currentChanged, this, [this] {
        if (!busy())
            KX2motore_show_dati_II(image);
    });

    Timer_com = add_timer(KX2PAGE_TIMER_MS, [this] { Timer_comTimer(); });
    Timer_chk = add_timer(CHECK_MS, [this] { Timer_chkTimer(); });
    rows_of(group)->addStretch(0);
    // Set after the last widget exists. Only then do painting and KX2motore_place_grid_edit act,
    // and the next line makes the frame reachable through KX2motore_frame.
    created = 1;
    KX2page_live<TKX2Frame_motore>::page[image] = this;
}

// Here, where the chart's class is complete.
TKX2Frame_motore::~TKX2Frame_motore() = default;

// Searches by address within this frame's own image. The pole pitch edit and the in-cell edit are
// not in the vector, so their offsets return null.
Kx2Edit* TKX2Frame_motore::edit_at(std::size_t offset) const
{
    const std::uint16_t* target = KX2page_field16(image, offset);
    for (const auto& e : edits)
        if (e->bound == target)
            return e.get();
    return nullptr;
}

void TKX2Frame_motore::ComboBox_motor_typeChange()
{
    // The index is -1 while an unsupported type is displayed, and casting that would store 65535
    // as the type.
    if (busy() || ComboBox_motor_type->currentIndex() < 0)
        return;
    // The combo lists the types from 0 without gaps, so the index is the type number. The image is
    // updated before the layout and the hooks, so that code reading the type from it sees the new
    // one.
    KX2page_commit16(image, OFF_TYPE, std::uint16_t(ComboBox_motor_type->currentIndex()));
    KX2motore_show_type(image);
    if (KX2motore_hooks.show_units)
        KX2motore_hooks.show_units();
    if (image == 0) {
        if (KX2motore_hooks.update_drive_buttons)
            KX2motore_hooks.update_drive_buttons(Qx.kx2.app.edit_state);
        KX2com_write_par_cfg(KX2page_field16(0, OFF_TYPE));
    }
}

void TKX2Frame_motore::ComboBox_poli_motore_rotativoChange()
{
    if (busy() || ComboBox_poli_motore_rotativo->currentIndex() < 0)
        return;
    // Item 3, shown as 8 poles, is stored as 4 pole pairs.
    KX2page_commit16(image, OFF_POLES, std::uint16_t(ComboBox_poli_motore_rotativo->currentIndex() + 1));
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_POLES));
}

void TKX2Frame_motore::ComboBox_tipo_connessioneChange()
{
    if (busy() || ComboBox_tipo_connessione->currentIndex() < 0)
        return;
    // Bit 0 is clear for star and set for triangle. The other bits of the flag word keep their
    // image values and are sent with it, as the write covers the whole word.
    KX2page_set_bit(image, OFF_FLAGS, 0, ComboBox_tipo_connessione->currentIndex() == 1);
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
}

void TKX2Frame_motore::StringGrid_VHz_datiSelectCell()
{
    // A hidden edit stays hidden when the cell changes. Timer_chk puts it over the current cell
    // once the table accepts input again.
    if (created && !FlowPanel_dat_grid_u16->isHidden())
        KX2motore_place_grid_edit(image);
}

void TKX2Frame_motore::Popup_Allinea_VHzClick()
{
    const int k = StringGrid_VHz_dati->currentRow();
    // The table is untouched when this returns false, so there is nothing to redraw or send.
    if (!align_table(KX2page_field16(image, OFF_VHZ_F), KX2page_field16(image, OFF_VHZ_V), k))
        return;
    // The open edit may sit on one of the voltages just changed and would go on showing the old
    // number.
    redisplay_grid_edit(this);
    repaint_grid(this);
    // Sends all five voltages, including those before the chosen point that did not change.
    if (image == 0)
        for (int i = 0; i < 5; ++i)
            KX2com_write_par_cfg(KX2page_field16(0, OFF_VHZ_V + 2 * std::size_t(i)));
}

void TKX2Frame_motore::Timer_comTimer()
{
    if (image != 0)
        return;
    // Takes over what earlier requests have delivered before asking again. The type may change in
    // this call, and the list chosen below then already matches it.
    refresh(this);
    std::uint16_t count = 0;
    std::uint8_t selector = 0;
    if (const _Obj_Item* list = KX2motore_poll_list(&count, &selector))
        KX2page_poll(list, count, last_request, selector, POLL_MS);
}

void TKX2Frame_motore::Timer_chkTimer()
{
    // Stopped during the work and started again at the end, so the 10 ms count from the end of one
    // pass and a slow redraw cannot pile up ticks.
    Timer_chk->stop();
    if (table_changed(this)) {
        take_table(this);
        KX2motore_draw_vhz_curve(image);
    }
    // The in-cell edit follows the link: hidden while the drive does not answer, back
    // over the current cell when it does.
    if (grid_live(image) == FlowPanel_dat_grid_u16->isHidden()) {
        KX2motore_place_grid_edit(image);
        repaint_grid(this);
    }
    Timer_chk->start();
}

// ---- page ----------------------------------------------------------------------------------

const _Obj_Item* KX2motore_poll_list(std::uint16_t* count, std::uint8_t* selector)
{
    // Reads the image on every call, so a new motor type changes the polled list at the next tick.
    // For types 0 to 2, bus 0 or 1 gives list A with selector 1, 2 or 3 gives list B with selector
    // 2, and 4 or 5 gives list B with selector 3. On a null return count and selector are left as
    // they were.
    const std::uint16_t type = field(0, OFF_TYPE), bus = kx2::A().bus_type[0];
    if (type < 3) {
        if (bus < 2) {
            *count = 17;
            *selector = 1;
            return list_a;
        }
        if (bus <= 5) {
            *count = 16;
            *selector = bus <= 3 ? 2 : 3;
            return list_b;
        }
        return nullptr;
    }
    if (type == 3 || type == 4) {
        *selector = KX2get_bus_dict(bus);
        *count = type == 3 ? 23 : 25;
        return type == 3 ? list_c : list_d;
    }
    return nullptr;
}

TKX2Frame_motore* KX2motore_frame(int image) { return KX2page_get<TKX2Frame_motore>(image); }

void KX2motore_show_dati_I(int image)
{
    TKX2Frame_motore* f = KX2motore_frame(image);
    if (!f)
        return;
    // As in refresh, every offset here must belong to an existing edit, because the pointer is not
    // checked.
    for (std::size_t off : {220, 222, 224, 226, 228, 230, 232, 244, 234, 548, 550, 552})
        f->edit_at(off)->show_value();
    f->pitch->show_value();
}

void KX2motore_show_dati_II(int image)
{
    TKX2Frame_motore* f = KX2motore_frame(image);
    if (!f)
        return;
    for (std::size_t off :
         {554, 556, 558, 560, 562, 564, 566, 568, 620, 590, 592, 594, 596, 598, 600, 602, 604, 614, 616, 618})
        f->edit_at(off)->show_value();
    // The table has no edit per cell, so a repaint is what brings its numbers up to date.
    repaint_grid(f);
}

void KX2motore_show_type(int image)
{
    TKX2Frame_motore* f = KX2motore_frame(image);
    if (!f)
        return;
    f->edit_at(220)->set_caption_par(image);
    // A type above 4 matches neither branch, and the rows and sheets stay as they were.
    const std::uint16_t type = field(image, OFF_TYPE);
    // The parent panel is hidden rather than the edit, so the caption disappears with it.
    QWidget* flux = f->edit_at(244)->parent;
    QWidget* pitch = f->pitch->parent;
    if (type <= 2) {
        // Without the tab bar the second sheet is out of reach. The first one is selected
        // explicitly below, since the second may be in front from an earlier induction type.
        show_tabs(f->PageControl_mot, false);
        f->Panel_async_par_cm->hide();
        // Type 0 shows the pole combo and flux, type 1 the fixed pole text, flux and pole pitch,
        // and type 2 none of these rows.
        f->Panel_poli_motore->setVisible(type != 2);
        f->ComboBox_poli_motore_rotativo->setVisible(type == 0);
        f->Panel_poli_motore_linear->setVisible(type == 1);
        flux->setVisible(type != 2);
        pitch->setVisible(type == 1);
        f->PageControl_mot->setCurrentWidget(f->TabSheet_set_dati_I);
    } else if (type <= 4) {
        show_tabs(f->PageControl_mot, true);
        f->Panel_async_par_cm->show();
        f->Panel_poli_motore->show();
        f->ComboBox_poli_motore_rotativo->show();
        f->Panel_poli_motore_linear->hide();
        pitch->hide();
        flux->hide();
        f->PageControl_asincrono->setCurrentWidget(type == 3 ? f->TabSheet_Asincrono_V_Hz : f->TabSheet_Asincrono_FOC);
        f->PageControl_mot->setCurrentWidget(f->TabSheet_set_dati_II);
        // The copy is taken before drawing, so Timer_chk does not find a difference and draw the
        // same curve a second time.
        take_table(f);
        KX2motore_draw_vhz_curve(image);
    }
}

void TKX2Frame_motore::on_show()
{
    TKX2Frame_motore* f = this;
    // Both timers rest while the page is filled. Timer_chk is started again at the end for either
    // image, Timer_com only for the drive.
    f->Timer_com->stop();
    f->Timer_chk->stop();
    // A type the product line does not offer is shown as such; the image and the drive
    // keep it until the user picks another type.
    show_type_combo(f);
    KX2motore_show_type(image);
    set_combo(f->ComboBox_poli_motore_rotativo, int(field(image, OFF_POLES)) - 1);
    set_combo(f->ComboBox_tipo_connessione, field(image, OFF_FLAGS) & 1);
    KX2motore_show_dati_I(image);
    KX2motore_show_dati_II(image);
    // The drive file has no live values, so dashes stand in for them and polling stays off.
    if (image == 1) {
        f->Timer_com->stop();
        for (QLabel* l : f->live_dat)
            l->setText(QStringLiteral("---"));
    } else {
        // Uses the same split as KX2motore_poll_list, so the list prepared here is the one polled
        // for types 0 to 2. Lists C and D are prepared whatever the type, because the type can
        // change while the page is open.
        if (kx2::A().bus_type[0] <= 1)
            KX2page_resolve(list_a, 17);
        else
            KX2page_resolve(list_b, 16);
        KX2page_resolve(list_c, 23);
        KX2page_resolve(list_d, 25);
        // Making both words equal keeps refresh from taking an old landing word for a new reading
        // before the first answer arrives.
        for (int i = 0; i < 6; ++i) {
            *live[i].landing = *live[i].value;
            show_live(f, i);
        }
        f->run_timer(true);
    }
    KX2motore_place_grid_edit(image);
    f->Timer_chk->start();
}

void TKX2Frame_motore::on_texts()
{
    TKX2Frame_motore* f = this;
    utxgraph_set_par_label(KX2page_field16(image, OFF_TYPE), f->Panel_motor_type, image);
    f->GroupBox_salti_frequenza->setTitle(msg3(txt_jumps));
    f->GroupBox_voltage_freq->setTitle(msg3(txt_vhz));

    {
        // clear and addItem change the current index and would emit signals. They also lose the
        // selection, which is why set_combo follows each refill.
        const QSignalBlocker b(f->ComboBox_poli_motore_rotativo);
        f->ComboBox_poli_motore_rotativo->clear();
        // the field holds pole pairs; the list shows poles, as the motor editor and the
        // calibration do: item i is i + 1 pairs
        for (int i = 1; i <= 25; ++i)
            f->ComboBox_poli_motore_rotativo->addItem(QString::number(2 * i));
    }
    set_combo(f->ComboBox_poli_motore_rotativo, int(field(image, OFF_POLES)) - 1);
    {
        const QSignalBlocker b(f->ComboBox_motor_type);
        f->ComboBox_motor_type->clear();
        // The counts 5 and 3 must agree with type_offered, since show_type_combo uses an offered
        // type directly as the item index.
        for (int i = 0; i < (KX2page_line() == 2 ? 5 : 3); ++i)
            f->ComboBox_motor_type->addItem(msg3(KX2motor_type_texts[i]));
    }
    // Comes after the refill because it restores the selection, and because the "not supported"
    // placeholder has to be rebuilt in the new language.
    show_type_combo(f);
    f->caption_edits();
    f->pitch->set_caption_par(image);
    {
        const QSignalBlocker b(f->ComboBox_tipo_connessione);
        f->ComboBox_tipo_connessione->clear();
        f->ComboBox_tipo_connessione->addItem(msg3(txt_star));
        f->ComboBox_tipo_connessione->addItem(msg3(txt_triangle));
    }
    set_combo(f->ComboBox_tipo_connessione, field(image, OFF_FLAGS) & 1);
    utxgraph_set_par_index_text(KX2page_field16(image, OFF_FLAGS), f->Panel_tipo_connessione,
                                msg3(txt_connection).toUtf8().constData(), nullptr, image);
    for (int i = 0; i < 6; ++i)
        utxgraph_set_par_label(live[i].value, f->live_str[i], image);
    utxgraph_set_par_label(KX2page_field16(image, OFF_POLES), f->Panel_poli_motore, image);
    f->Popup_Allinea_VHz->setText(msg3(txt_align));
    // The column headings are drawn by the delegate in the current language, so a repaint is
    // enough to change them.
    repaint_grid(f);
}

void TKX2Frame_motore::show_edit_state(std::uint8_t)
{
    Filling guard(this);
    TKX2Frame_motore* f = this;
    // The state comes from the application record and the argument is not used. The handles passed
    // below are the image 0 fields, whichever image the frame shows.
    const std::uint8_t e = Qx.kx2.app.edit_state;
    utxgraph_set_par_state_label(KX2page_field16(0, OFF_TYPE), f->ComboBox_motor_type, f->Panel_motor_type, e);
    utxgraph_set_par_state_label(KX2page_field16(0, OFF_POLES), f->ComboBox_poli_motore_rotativo, f->Panel_poli_motore,
                                 e);
    utxgraph_set_par_state_label(KX2page_field16(0, OFF_FLAGS), f->ComboBox_tipo_connessione, f->Panel_tipo_connessione,
                                 e);
    f->colour_edits(e);
    f->pitch->set_state_color(e);
    f->grid_edit->set_state_color(e);
    // The numbers in the table take their colour from the edit state as well.
    repaint_grid(f);
}

// ---- V/Hz ----------------------------------------------------------------------------------

float KX2motore_vhz_voltage(int image, float x)
{
    // x is a fraction of nominal frequency, so 1.0 becomes c = 1000, the unit of the table. The
    // result is in percent.
    const std::uint16_t* F = KX2page_field16(image, OFF_VHZ_F);
    const std::uint16_t* V = KX2page_field16(image, OFF_VHZ_V);
    const float c = 1000.0f * x;
    int i = 1;
    while (i < 5) {
        if (float(F[0]) > c)
            break;
        if (float(F[i - 1]) > c) {
            ++i;
            continue;
        }
        // Stops at the segment with F(i) <= c < F(i+1), counting points from 1. With F = 200, 400,
        // 600, 800, 1000 and c = 500, the search ends at i = 2.
        if (float(F[i]) > c)
            break;
        ++i;
    }
    float v;
    if (i == 5) {
        // Past the fifth point the curve runs straight to (100 %, 100 %) and stays flat after it.
        // With F(5) = 800, V(5) = 900 and c = 900 the result is 950, or 95.0 %. The test also
        // keeps the divisor above zero.
        if (F[4] >= 1000 || c >= 1000.0f)
            v = 1000.0f;
        else
            v = (c - float(F[4])) * (1000.0f - float(V[4])) / (1000.0f - float(F[4])) + float(V[4]);
    } else if (float(F[0]) > c) {
        // Below the first point the line starts at the origin: F(1) = 200, V(1) = 300 and c = 100
        // give 150, or 15.0 %. For c of zero or more this branch implies F(1) > 0, so the division
        // is defined.
        v = float(V[0]) * c / float(F[0]);
    } else {
        // Linear between two points: from (400, 450) to (600, 600), c = 500 gives 100 * 150 / 200
        // + 450 = 525, or 52.5 %. The search guarantees F(i+1) > F(i) here.
        v = (c - float(F[i - 1])) * (float(V[i]) - float(V[i - 1])) / (float(F[i]) - float(F[i - 1])) + float(V[i - 1]);
    }
    return v * 0.1f;
}

void KX2motore_draw_vhz_curve(int image)
{
    TKX2Frame_motore* f = KX2motore_frame(image);
    if (!f || !f->chart)
        return;
    DiagramxLt& c = *f->chart;
    // Start from an empty ring: the curve is always the 200 points of the table shown.
    c.first = c.end = 0;
    // The step is in percent of frequency. 200 points of 0.55 reach 199 * 0.55 = 109.45 %, so the
    // flat part above 100 % can be seen as well.
    c.time_step = 0.55;
    double x = 0;
    for (int k = 0; k < 200; ++k) {
        // x is in percent and the function expects a fraction, hence the factor 0.01.
        const double v = KX2motore_vhz_voltage(image, float(std::fabs(x) * 0.01));
        c.add_sample(&v, 1);
        x += 0.55;
    }
    c.redraw();
}

void KX2motore_place_grid_edit(int image)
{
    TKX2Frame_motore* f = KX2motore_frame(image);
    if (!f || !f->created)
        return;
    // Also the way the edit is taken away: Timer_chk calls this function when the link drops, and
    // it hides the panel.
    if (!grid_live(image)) {
        f->FlowPanel_dat_grid_u16->hide();
        return;
    }
    QTableWidget* g = f->StringGrid_VHz_dati;
    // The current cell can be -1 when nothing is selected, so it is brought into the five points
    // and two value columns before it is used as an index.
    const int row = std::clamp(g->currentRow(), 1, 5), col = std::clamp(g->currentColumn(), 1, 2);
    const QRect cell = g->visualRect(g->model()->index(row, col));
    Upanel* p = f->FlowPanel_dat_grid_u16;
    p->setGeometry(cell.left() + 2, cell.top() + 2, cell.width(), g->rowHeight(row));
    Kx2Edit* e = f->grid_edit.get();
    e->updown->setFixedHeight(p->height() - 3);
    // The number field gets what the up-down buttons leave of the cell, with a floor of 10 pixels.
    e->memo->setFixedSize(std::max(10, p->width() - e->updown->width() - 6), p->height() - 3);
    std::uint16_t* F = KX2page_field16(image, OFF_VHZ_F);
    const int k = row - 1;
    if (col == 1) {
        // A frequency must stay at least 0.1 % away from its neighbours, which keeps the points
        // rising as the interpolation needs. For point 3 between 400 and 800 the limits are 401
        // and 799, or 40.1 to 79.9 %. The first point may go down to 0 and the last up to 1000.
        const double lo = k == 0 ? 0 : F[k - 1] + 1.0;
        const double hi = k == 4 ? 1000 : F[k + 1] - 1.0;
        e->rebind(F + k, 1, hi, lo);
    } else {
        // Voltages have no order to keep, so each may take the full range of 0 to 100.0 %.
        e->rebind(KX2page_field16(image, OFF_VHZ_V) + k, 1, 1000, 0);
    }
    // On Modbus the tool tip carries the address of the field, which changes with the cell and is
    // therefore built on each placement, after the rebind. With the edit disabled the panel
    // carries the tip instead.
    if (KX2page_bus_type(image) == KX2_BUS_MODBUS) {
        char buf[64];
        KX2get_bus_ob_index_str(e->bound, buf, sizeof buf, std::uint16_t(image));
        const QString addr = msg3(msg_address) + ": " + QString::fromUtf8(buf);
        if (e->memo->isEnabled()) {
            e->memo->setToolTip(addr + " " + e->memo->toolTip());
            p->setToolTip(QString());
        } else {
            p->setToolTip(addr);
        }
    }
    p->show();
    // Timers and polls also reach this function, so focus moves into the edit only when it is
    // already inside the table. Otherwise a refresh would pull the cursor out of another field
    // while the user types.
    if (e->memo->isEnabled() && e->memo->focusPolicy() != Qt::NoFocus && f->isVisible() && ui_has_focus_within(g))
        e->memo->setFocus();
}
