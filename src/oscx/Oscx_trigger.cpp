// The trigger page of the oscilloscope window: trigger type, slope, channel, dynamic
// display, trigger marks, trigger range and level, pre-trigger position and record
// length, with the two draggable markers.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <cmath>
#include <vector>

#include "charts/Diagramx.h"
#include "core/Globvar.h"
#include "oscx/Oscx.h"
#include "oscx/Oscx_priv.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "oscx/Oscxset.h"

namespace oscx {

namespace {
// NaN fails the comparison too, so it becomes 0 along with negative values, while 1.7 becomes 1.
// The percentages and the time marker can then rely on 0 to 1.
float unit_fraction(float f) { return !(f > 0) ? 0.0f : f > 1 ? 1.0f : f; }

// Type 0 runs without a trigger: the controls are greyed, the plot's mark is hidden and the
// markers cannot be dragged.
bool rolling(const _Osc_Cfg& cfg) { return cfg.trig_type == 0; }

void redraw_plot()
{
    st().plot_dirty = true;
    flush_plot(0);
}

QFont arial8()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    return f;
}

// The mask keeps the index within the four channels whatever value was stored. The result can be
// null, which load_trigger_range tests for.
const _Smp_Var* trigger_var(const _Osc_Cfg& cfg) { return var_at(cfg.chn[cfg.trig_channel & 3].var_index); }

// Both edges count as inside, so a width of 18 from 6 accepts x from 6 to 24.
bool in_rect(int x, int y, int left, int top, int width, int height)
{
    return left <= x && x <= left + width && top <= y && y <= top + height;
}

// Leaves its pen and brush set in the painter, so whatever is drawn next must choose its own.
void polygon(QPainter& p, std::initializer_list<QPoint> pts, std::uint32_t fill, std::uint32_t pen)
{
    p.setPen(ui_color(pen));
    p.setBrush(ui_color(fill));
    const std::vector<QPoint> v(pts);
    p.drawPolygon(v.data(), int(v.size()));
}
}  // namespace

// Samples times the sample period: 1000 samples at 0.01 s show as 10 s.
void show_record_length(_Osc_Cfg& cfg)
{
    Form_Oscx->Panel_time_data_set->setText(fmt(double(cfg.length) * sample_period(cfg), 3) + " s");
}

void show_trigger_settings(_Osc_Cfg& cfg)
{
    TForm_Oscx* w = Form_Oscx;
    // Filled only when the list does not hold its four entries, so repeated calls add no
    // duplicates.
    if (w->ComboBox_trigger_ch->count() != 4) {
        w->ComboBox_trigger_ch->clear();
        for (int c = 1; c <= 4; ++c)
            w->ComboBox_trigger_ch->addItem(QStringLiteral("CH %1").arg(c));
    }
    w->ComboBox_trigger_ch->setCurrentIndex(cfg.trig_channel & 3);
    oscx_plot()->trigger_channel = cfg.trig_channel & 3;
    // The flags byte holds the mark in bit 0, the dynamic display in bit 1 and the slope in bit 2.
    // A value of 5 means mark shown, dynamic off, slope entry 1.
    w->CheckBox_trigger_show->setChecked(cfg.flags & 1);
    w->CheckBox_trigger_dynamic->setChecked(cfg.flags & 2);
    w->ComboBox_trigger_pendenza->setCurrentIndex((cfg.flags >> 2) & 1);
    // A stored type above 2 has no entry in the list and is shown as entry 0.
    w->ComboBox_trigger_type->setCurrentIndex(cfg.trig_type <= 2 ? cfg.trig_type : 0);
    set_trigger_edit_state(cfg);
    cfg.length = oscxset_clamp_length(cfg.length);
    {
        // Signals are held back because setRange may clamp the bar's old value, and
        // ScrollBar_time_data_setChange would write that value over cfg.length.
        QSignalBlocker b(w->ScrollBar_time_data_set);
        w->ScrollBar_time_data_set->setRange(int(OSC_LENGTH_MIN), int(OSC_LENGTH_MAX));
        w->ScrollBar_time_data_set->setValue(int(cfg.length));
    }
    // Run by hand once the bar holds its final value, since the blocked signals did not do it. It
    // works on Qx.osc.cfg, not on the argument.
    w->ScrollBar_time_data_setChange();
    draw_trigger_level(cfg);
    redraw_time_set(cfg);
}

// Matches the controls, the plot's mark and both markers to the trigger type. It must run after
// each change of cfg.trig_type, because nothing here watches that field.
void set_trigger_edit_state(_Osc_Cfg& cfg)
{
    TForm_Oscx* w = Form_Oscx;
    const bool on = !rolling(cfg);
    for (QWidget* x : std::initializer_list<QWidget*>{
             w->Panel_trigger_y_asse_set, w->Panel_trigger_y_asse_percent, w->Panel_trigger_time_sec,
             w->Panel_trigger_time_percent, w->Panel_trigger_y_asse_set_srt, w->Panel_trigger_y_asse_percent_str,
             w->ComboBox_trigger_ch, w->ComboBox_trigger_pendenza, w->Panel_trigger_pendenza, w->Panel_trigger_ch})
        ui_set_font_color(x, on ? CL_BLACK : CL_GRAY);
    for (QWidget* x : std::initializer_list<QWidget*>{w->CheckBox_trigger_dynamic, w->CheckBox_trigger_show,
                                                      w->ComboBox_trigger_ch, w->ComboBox_trigger_pendenza})
        x->setEnabled(on);
    if (on) {
        w->edit_trig_max->enable();
        w->edit_trig_min->enable();
        // The mark comes back only if the user had asked for it. Type 0 hides it without touching
        // the flag, so the choice survives a change of type and back.
        if (cfg.flags & 1)
            oscx_plot()->trigger_mark_on = 1;
    } else {
        w->edit_trig_max->disable();
        w->edit_trig_min->disable();
        oscx_plot()->trigger_mark_on = 0;
    }
    redraw_plot();
    // The markers take their colours from the type, so both are drawn again.
    draw_trigger_time(cfg);
    draw_trigger_level(cfg);
}

// Takes the bounds and decimals from the defaults of the channel's variable, replacing bounds
// edited by hand. Without a variable the current bounds stay.
void load_trigger_range(_Osc_Cfg& cfg)
{
    TForm_Oscx* w = Form_Oscx;
    if (const _Smp_Var* v = trigger_var(cfg)) {
        cfg.trig_max = v->def_max;
        cfg.trig_min = v->def_min;
        cfg.trig_decimals = v->decimals;
    }
    // The fields are given the addresses of the bounds, so cfg must outlive them. Each limit stays
    // one unit away from the other bound: with 0 and 100, the maximum can go down to 1 and the
    // minimum up to 99.
    w->edit_trig_max->rebind(&cfg.trig_max, cfg.trig_decimals, 2147483647.0, double(cfg.trig_min) + 1);
    w->edit_trig_min->rebind(&cfg.trig_min, cfg.trig_decimals, double(cfg.trig_max) - 1, -2147483648.0);
}

// Works out the level in the variable's units, stores it in Qx.osc.trig and refreshes the texts.
// The percentage comes from the stored fraction: 0.25 shows as 25 %.
void update_trigger_level(_Osc_Cfg& cfg)
{
    TForm_Oscx* w = Form_Oscx;
    const _Osc_Trig_Par par = oscx_trigger_params(cfg);
    Qx.osc.trig.trig_level = par.level;
    const _Smp_Var* v = trigger_var(cfg);
    const QString unit = var_unit(v);
    QString level = fmt(double(par.level), cfg.trig_decimals);
    // The placeholder for a missing unit is kept out of the level text, but still appears in the
    // brackets of the channel label.
    if (unit != QStringLiteral("---"))
        level += " " + unit;
    w->Panel_trigger_y_asse_set->setText(level);
    w->Panel_trigger_y_asse_percent->setText(fmt(double(unit_fraction(cfg.trig_level)) * 100.0, 1) + " %");
    w->Panel_trigger_ch->setText("CH [" + unit + "]");
}

// Turns the pre-trigger samples into seconds and draws the arrow at the matching fraction of the
// bar. draw_time_bar has to end its painter before the one here opens, since Qt allows a single
// active painter on an image.
void draw_trigger_time(_Osc_Cfg& cfg)
{
    draw_time_bar(cfg);  // the marker is drawn over a clean bar
    TForm_Oscx* w = Form_Oscx;
    const _Osc_Trig_Par par = oscx_trigger_params(cfg);
    const double pre_time = double(par.pre) * sample_period(cfg);
    const float h = unit_fraction(cfg.trig_pos);
    w->Panel_trigger_time_percent->setText(fmt(double(h) * 100.0, 1) + " %");
    w->Panel_trigger_time_sec->setText(fmt(pre_time, 3) + " s");
    Uimage* img = w->Image_time_set;
    QImage& pic = img->picture();
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing, false);
    const int l = oscx_time_marker_left(pic.width(), h), t = 4;
    // Kept for time_mouse, whose hit box of 16 by 20 pixels from y = 4 covers the arrow drawn
    // below.
    st().time_left = l;
    const bool on = !rolling(cfg);
    // An arrow pointing down to the bar, with a smaller one inside it.
    polygon(p,
            {QPoint(l + 3, t), QPoint(l + 13, t), QPoint(l + 13, t + 8), QPoint(l + 16, t + 8), QPoint(l + 16, t + 10),
             QPoint(l + 8, t + 19), QPoint(l + 8, t + 20), QPoint(l, t + 10), QPoint(l, t + 8), QPoint(l + 3, t + 8),
             QPoint(l + 3, t)},
            on ? CL_YELLOW : CL_WHITE, CL_BLACK);
    const std::uint32_t inner = on ? CL_RED : CL_GRAY;
    polygon(p,
            {QPoint(l + 6, t + 3), QPoint(l + 10, t + 3), QPoint(l + 10, t + 10), QPoint(l + 12, t + 10),
             QPoint(l + 12, t + 11), QPoint(l + 8, t + 15), QPoint(l + 8, t + 15), QPoint(l + 4, t + 11),
             QPoint(l + 4, t + 10), QPoint(l + 6, t + 10), QPoint(l + 6, t + 3)},
            inner, inner);
    p.end();
    img->update();
}

void draw_time_bar(_Osc_Cfg& cfg)
{
    TForm_Oscx* w = Form_Oscx;
    Uimage* img = w->Image_time_set;
    QImage& pic = img->picture();
    QPainter p(&pic);
    const int W = pic.width(), H = pic.height();
    p.fillRect(0, 0, W, H, ui_color(CL_BTNFACE));
    // The nested frames need their insets on both sides; a narrower picture gets only the
    // background.
    if (W > 20) {
        graph_draw_bevel_frame(p, 8, 8, W - 8, 20, 1, CL_GRAY, CL_GRAY, CL_WHITE, CL_WHITE);
        p.fillRect(9, 9, W - 18, 11, ui_color(CL_WHITE));
        graph_draw_bevel_frame(p, 10, 10, W - 10, 18, 1, CL_WHITE, CL_WHITE, CL_GRAY, CL_GRAY);
        p.fillRect(11, 11, W - 22, 6, ui_color(CL_GREEN));
        // One tick at each end of the bar: at x = 8 and 191 for a width of 200. The pen is set
        // again on each pass because polygon leaves the red one behind.
        for (int x : {8, W - 9}) {
            p.setPen(Qt::black);
            p.drawLine(x, 20, x, 40);
            polygon(p, {QPoint(x - 3, 22), QPoint(x + 3, 22), QPoint(x, 27)}, CL_NAVY, CL_RED);
        }
        p.setFont(arial8());
        p.setPen(Qt::black);
        p.setBrush(ui_color(CL_BTNFACE));
        graph_draw_text_rect(p, GRect{11, 24, W / 2, H}, 0, QStringLiteral("0.0"));
        // The right-hand label is the length of the whole record in seconds, so it changes with
        // both the length and the sample period.
        graph_draw_text_rect(p, GRect{W / 2, 24, W - 11, H}, 1, fmt(double(cfg.length) * sample_period(cfg), 3));
    }
    p.end();
    img->update();
}

// One call is enough, as draw_trigger_time redraws the bar before the marker.
void redraw_time_set(_Osc_Cfg& cfg) { draw_trigger_time(cfg); }

void draw_trigger_level(_Osc_Cfg& cfg)
{
    TForm_Oscx* w = Form_Oscx;
    Uimage* img = w->Image_trigger_asse_y;
    QImage& pic = img->picture();
    QPainter p(&pic);
    const int W = pic.width(), H = pic.height();
    // Twelve pixels are left free above and below the scale for its labels, so a height of 124
    // gives a line from 12 to 112. A very low picture gives 0, not a negative length.
    const int S = H - 24 > 0 ? H - 24 : 0;
    const bool on = !rolling(cfg);
    p.fillRect(0, 0, W, H, ui_color(CL_BTNFACE));
    p.setFont(arial8());
    p.setPen(ui_color(on ? CL_NAVY : CL_GRAY));
    p.setBrush(ui_color(CL_BTNFACE));
    graph_draw_text_rect(p, GRect{0, 0, W, 11}, 0, QStringLiteral("Max"));
    graph_draw_text_rect(p, GRect{0, H - 11, W, H}, 0, QStringLiteral("Min"));
    p.setPen(Qt::black);
    p.drawLine(5, 12, 5, 12 + S);
    int rows[64];
    const int n = oscx_level_ticks(H, rows, 64);
    // The first and last ticks start two pixels further left, which makes the ends of the scale
    // stand out.
    for (int i = 0; i < n; ++i)
        p.drawLine(i == 0 || i == n - 1 ? 3 : 5, rows[i], 9, rows[i]);
    // Called from the drawing so that dragging the marker also renews the texts and the level in
    // Qx.osc.trig.
    update_trigger_level(cfg);
    const int l = 6, t = oscx_level_marker_top(H, cfg.trig_level);
    // Kept for level_mouse, which tests a press against a box of 18 by 18 pixels from here.
    st().level_top = t;
    // A tag pointing at the scale, its shadow, a smaller tag inside and the "T".
    polygon(p, {QPoint(l + 2, t + 11), QPoint(l + 11, t + 2), QPoint(l + 19, t + 2), QPoint(l + 19, t + 19)}, CL_GRAY,
            CL_GRAY);
    polygon(p, {QPoint(l, t + 9), QPoint(l + 9, t), QPoint(l + 17, t), QPoint(l + 17, t + 17)},
            on ? CL_YELLOW : CL_WHITE, CL_BLACK);
    const std::uint32_t inner = on ? CL_RED : CL_GRAY;
    polygon(p, {QPoint(l + 4, t + 9), QPoint(l + 10, t + 3), QPoint(l + 15, t + 3), QPoint(l + 15, t + 14)}, inner,
            inner);
    QFont f = arial8();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(l + 8, t + 2, 8, 10), Qt::AlignCenter, QStringLiteral("T"));
    p.end();
    img->update();
}

// Runs after an edit of either bound. The window or the plot may not exist yet, and then nothing
// is done.
void on_trigger_range_edit(void*)
{
    TForm_Oscx* w = Form_Oscx;
    if (!w || !oscx_plot())
        return;
    _Osc_Cfg& cfg = Qx.osc.cfg;
    // Each bound follows the other, so that the maximum stays above the minimum.
    w->edit_trig_max->set_range(2147483647.0, double(cfg.trig_min) + 1);
    w->edit_trig_min->set_range(double(cfg.trig_max) - 1, -2147483648.0);
    // The level is stored as a fraction, so its value in units has to be worked out again once the
    // bounds have moved.
    oscx_plot()->rescale();
    update_trigger_level(cfg);
    draw_trigger_level(cfg);
}

}  // namespace oscx

using namespace oscx;

void TForm_Oscx::ComboBox_trigger_typeChange()
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    const int sel = ComboBox_trigger_type->currentIndex();
    // Qt gives -1 when nothing is selected; that must not reach the cast to an unsigned byte.
    if (sel < 0 || sel > 2)
        return;
    // The recording is cleared only on a real change, so choosing the same type again keeps it.
    // The test needs the old type and therefore comes before oscx_set_trigger_type.
    if (std::uint8_t(sel) != cfg.trig_type)
        oscx_plot()->clear();
    oscx_set_trigger_type(cfg, std::uint8_t(sel), plot_sink());
    set_trigger_edit_state(cfg);
    oscx_draw_capture_state(1);
    redraw_stbar();
}

void TForm_Oscx::ComboBox_trigger_pendenzaChange()
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    const int sel = ComboBox_trigger_pendenza->currentIndex();
    // Clears bit 2 and puts the selection there, leaving the other flags alone: 0x03 with entry 1
    // becomes 0x07.
    cfg.flags = std::uint8_t((cfg.flags & ~0x04) | ((sel & 1) << 2));
}

void TForm_Oscx::ComboBox_trigger_chChange()
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    const int sel = ComboBox_trigger_ch->currentIndex();
    if (sel < 0 || sel > 3)
        return;
    cfg.trig_channel = std::uint8_t(sel);
    oscx_plot()->trigger_channel = std::uint8_t(sel);
    // The range comes first, because the level text uses the decimals loaded with it.
    load_trigger_range(cfg);
    update_trigger_level(cfg);
    draw_trigger_level(cfg);
    redraw_plot();
}

void TForm_Oscx::CheckBox_trigger_dynamicClick()
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    cfg.flags = std::uint8_t(CheckBox_trigger_dynamic->isChecked() ? (cfg.flags | 0x02) : (cfg.flags & ~0x02));
}

void TForm_Oscx::CheckBox_trigger_showClick()
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    const bool on = CheckBox_trigger_show->isChecked();
    cfg.flags = std::uint8_t(on ? (cfg.flags | 0x01) : (cfg.flags & ~0x01));
    // The plot keeps its own copy of the choice, so the flag and the copy are set together.
    oscx_plot()->trigger_mark_on = on ? 1 : 0;
    redraw_plot();
}

void TForm_Oscx::TabSheet_triggerShow()
{
    // While the window is being filled, or before the range fields exist, there is nothing to
    // refresh. Otherwise each showing of the page reloads the range, which picks up a variable
    // changed elsewhere.
    if (filling_ || !edit_trig_max)
        return;
    _Osc_Cfg& cfg = Qx.osc.cfg;
    load_trigger_range(cfg);
    update_trigger_level(cfg);
    draw_trigger_level(cfg);
}

void TForm_Oscx::ScrollBar_time_data_setChange()
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    cfg.length = oscxset_clamp_length(std::uint32_t(ScrollBar_time_data_set->value()));
    show_record_length(cfg);
    // The same flag that draw_chart sets to print the whole recording.
    oscx_plot()->scales.time.follow = 1;
    redraw_time_set(cfg);
}

void TForm_Oscx::level_mouse(int kind, int x, int y)
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    State& s = st();
    // Kind 2 ends the drag, 0 starts one, and other kinds move the marker. The end is handled
    // before the test on the type, so a drag cannot stay active if type 0 is chosen meanwhile.
    if (kind == 2) {
        s.drag_level = 0;
        return;
    }
    if (rolling(cfg))
        return;
    if (kind == 0) {
        s.drag_level = in_rect(x, y, 6, s.level_top, 18, 18) ? 1 : 0;
    } else if (s.drag_level) {
        // Stores the new fraction first; the redraw then places the marker, updates the texts and
        // saves the new hit position.
        cfg.trig_level = oscx_level_from_y(y, Image_trigger_asse_y->picture().height(), cfg.trig_level);
        draw_trigger_level(cfg);
    }
}

void TForm_Oscx::time_mouse(int kind, int x, int y)
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    State& s = st();
    if (kind == 2) {
        s.drag_time = 0;
        return;
    }
    if (rolling(cfg))
        return;
    if (kind == 0) {
        // A press outside the arrow clears the drag flag, so later moves leave the position alone.
        s.drag_time = in_rect(x, y, s.time_left, 4, 16, 20) ? 1 : 0;
    } else if (s.drag_time) {
        cfg.trig_pos = oscx_position_from_x(x, Image_time_set->picture().width(), cfg.trig_pos);
        redraw_time_set(cfg);
    }
}
