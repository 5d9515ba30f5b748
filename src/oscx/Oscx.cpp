/*
 * Runs the oscilloscope window: it builds the widgets, shows the sampling configuration and
 * starts, stops and watches a capture. A 1 ms timer runs the capture tick, which is handed a sink
 * of callbacks that add samples to the plot and mark it dirty; the drawing itself is held to the
 * display's frame rate. A 2 ms timer follows the link, the capture and the overflow flag and
 * updates buttons, status images and the restart question. Configuration, stream and trigger live
 * in Qx.osc, while st() keeps what the window has drawn. A capture is armed before the set-up goes
 * to the drive.
 */
#include "oscx/Oscx.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/Diagramx.h"
#include "core/Clock.h"
#include "core/Fz_cmp.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "link/Sercom.h"
#include "oscx/Oscx_priv.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "oscx/Oscxset.h"

// Null again as soon as the window is closed, although the object lives on until the event loop
// deletes it. Code that ran a nested event loop must test it afresh.
TForm_Oscx* Form_Oscx = nullptr;

namespace oscx {

// The texts are in the order Italian, English, French, and accented letters are written as the
// octal bytes of their UTF-8 form.
Msg3 t_caption = {"Oscilloscopio", "Scope", "Oscilloscope"};
Msg3 t_commands = {"Comandi", "Commands", "Commandes"};
Msg3 t_start_hint = {"Start Acquisizione", "Start Sampling", "Lancement Acquisition"};
Msg3 t_stop_hint = {"stop Acquisizione", "stop Sampling", "Arr\303\252t Acquisition"};
Msg3 t_retrigger = {"Riabilita Trigger", "Restart Trigger", "R\303\251activer Trigger"};
Msg3 t_force = {"Forza Trigger", "Force Trigger", "Force Trigger"};
Msg3 t_set_channels = {"Imposta Canali", "Setting Channels", "Configurer Canaux"};
Msg3 t_show_hide = {"Mostra/Nascondi Canale", "Show/Hide Channel", "Afficher/Masquer Canal"};
Msg3 t_slope = {"Pendenza", "Slope", "Pente"};
Msg3 t_dynamic = {"Abilita Dinamico", "Enable Dynamic", "Activer Dynamique"};
Msg3 t_show_trigger = {"Mostra Trigger", "Show Trigger", "Afficher Trigger"};
Msg3 t_axis_y = {"Asse Y", "Axis Y", "Axe Y"};
Msg3 t_axis_x = {"Asse X", "Axis X", "Axe X"};
Msg3 t_trigger_tab = {"Trigger", "Trigger", "Trigger"};
Msg3 t_file = {"File", "File", "File"};
Msg3 t_overflow = {"Buffer Overflow! Riprendi Campionamento?", "Buffer Overflow! Restart Sampling?",
                   "Buffer Overflow! Relancer Echantillonage?"};

// The static outlives the window, so the constructor assigns a fresh State; otherwise the blink
// bits, frame times and dirty flag of the last window would carry over into the next.
State& st()
{
    static State s;
    return s;
}

unsigned family() { return SetDat.family; }
// Family 0 takes the KX1 path and families 1 and 2 the KX2 path. A higher number is neither, and
// gets no status bar, period list or scope set-up.
bool kx2_family() { return SetDat.family == 1 || SetDat.family == 2; }
const _Smp_Var* var_list() { return Qx.osc.var_list; }
// The count reads as 0 while there is no list, so a loop bounded by it does not touch a null
// pointer.
std::uint16_t var_count() { return Qx.osc.var_list ? Qx.osc.var_count : 0; }

// An index past the end gives entry 0, not null; null means that there is no list or that it is
// empty. With 10 variables, index 12 yields the first one.
const _Smp_Var* var_at(std::uint16_t index)
{
    if (var_count() == 0)
        return nullptr;
    return &var_list()[index < var_count() ? index : 0];
}

QString var_name(const _Smp_Var* v)
{
    if (!v)
        return QString();
    const char* n = v->name[set_language()];
    return QString::fromUtf8(n ? n : "");
}

// The length is bounded by strnlen because a unit may fill its array with no terminating zero. The
// variant from the link decides between the unit for a linear axis and the normal one.
QString var_unit(const _Smp_Var* v)
{
    if (!v)
        return QString();
    const char* u = busx_get_unit_variant() == 1 ? v->unit_lin : v->unit;
    return QString::fromUtf8(u, int(strnlen(u, sizeof v->unit)));
}

double sample_period(const _Osc_Cfg& cfg) { return oscxset_period_seconds(family(), cfg.period_index); }

// A value that is infinite or not a number prints as 0, and a negative decimal count is taken as
// none.
QString fmt(double v, int decimals)
{
    if (!std::isfinite(v))
        v = 0;
    return QString::number(v, 'f', decimals < 0 ? 0 : decimals);
}

namespace {
// Each sink callback that touches the plot asks here first, so samples that arrive with no window
// open are dropped and not written through a null pointer.
Diagramx* cur_plot() { return Form_Oscx ? Form_Oscx->plot : nullptr; }

// Status-bar cells: link state, alarm, buffer state, sampling period, drive state.
_Stb_Cell cells_kx1[5] = {{0, 0, 0, 95, nullptr},
                          {0, 0, 0, 90, nullptr},
                          {0, 0, 0, 160, draw_buffer_cell},
                          {0, 0, 0, 72, draw_period_cell},
                          {0, 0, 0, 85, nullptr}};
_Stb_Cell cells_kx2[5] = {{0, 0, 0, 95, nullptr},
                          {0, 0, 0, 90, nullptr},
                          {0, 0, 0, 160, draw_buffer_cell},
                          {0, 0, 0, 72, draw_period_cell},
                          {0, 0, 0, 85, nullptr}};
// Both lists end in a null pointer and follow the order of the cells above. install_painters and
// oscx_redraw_state_cell address cells by position, so a cell inserted in the middle needs those
// numbers changed too.
_Stb_Cell* oscx_stb_cells_kx1[6] = {&cells_kx1[0], &cells_kx1[1], &cells_kx1[2], &cells_kx1[3], &cells_kx1[4], nullptr};
_Stb_Cell* oscx_stb_cells_kx2[6] = {&cells_kx2[0], &cells_kx2[1], &cells_kx2[2], &cells_kx2[3], &cells_kx2[4], nullptr};
// Indexed by family: the KX1 value first, then one for each of the two KX2 families.
const std::uint16_t oscx_link_frame_max[3] = {256, 1023, 1023};

// A cell whose family painter was not handed in stays empty.
void draw_blank_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    StbCellPaint c(image, cells, index);
    (void)c;
}

// Both families' tables are filled whichever one is in use. They are static and keep the painters
// of the last window, so a painter not handed in has to be overwritten with the blank one.
void install_painters(const _Oscx_Stb_Painters& p)
{
    for (_Stb_Cell* c : {cells_kx1, cells_kx2}) {
        c[0].draw = p.com ? p.com : draw_blank_cell;
        c[1].draw = p.alarm ? p.alarm : draw_blank_cell;
        c[4].draw = p.drive ? p.drive : draw_blank_cell;
    }
}

void sink_clear(void*)
{
    // Emptied for a new record; the view and ranges stay as the user set them.
    Diagramx* p = cur_plot();
    if (!p)
        return;
    p->first = p->end = 0;
    p->window_first = p->window_end = 0;
    p->zooming = 0;
}
void sink_append(void*, const double v[4])
{
    // Adding a sample does not by itself mark the plot dirty; that is left to sink_redraw.
    if (cur_plot())
        cur_plot()->add_sample(v, 4);
}
// Sets the flag and draws nothing. The drawing follows at the end of the 1 ms tick in
// flush_plot_paced, so many requests within one frame cost one redraw.
void sink_redraw(void*) { st().plot_dirty = true; }
void sink_state(void*) { oscx_draw_capture_state(1); }

// The monitor tick comes here every 2 ms for each command, so Qt is called just on a change. Note
// that isEnabled() is also false while a parent widget is disabled, not just when the widget
// itself is.
void set_enabled(QWidget* w, bool on)
{
    if (w->isEnabled() != on)
        w->setEnabled(on);
}
void set_enabled(QAction* a, bool on)
{
    if (a->isEnabled() != on)
        a->setEnabled(on);
}

QToolButton* tool_button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

QLabel* panel(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(19);
    return l;
}

// Routes the mouse of a marker image to the window.
class MarkerMouse : public QObject {
public:
    MarkerMouse(QObject* parent, void (TForm_Oscx::*fn)(int, int, int)) : QObject(parent), fn_(fn) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        TForm_Oscx* w = Form_Oscx;
        if (!w)
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            // The handler gets 0 for press, 1 for move and 2 for release. A press must be of the
            // left button; moves and releases are handed on without a button test.
            const int kind = e->type() == QEvent::MouseButtonPress ? 0 : e->type() == QEvent::MouseMove ? 1 : 2;
            if (kind == 0 && m->button() != Qt::LeftButton)
                return false;
            (w->*fn_)(kind, int(m->position().x()), int(m->position().y()));
            return true;
        }
        // Leaving the image is reported as a release at 0,0, so a drag ends there. The handler
        // must not take these coordinates for a real position. The event itself is passed on.
        case QEvent::Leave: (w->*fn_)(2, 0, 0); return false;
        default: return false;
        }
    }

private:
    void (TForm_Oscx::*fn_)(int, int, int);
};

// Capture-state box of the state image.
enum Box { BoxLinkDown, BoxOff, BoxOn, BoxWaiting, BoxDark, BoxDone };

void bevel(QPainter& p, int w, int h, bool raised)
{
    graph_draw_bevel_frame(p, 0, 0, w, h, 1, raised ? CL_WHITE : CL_GRAY, raised ? CL_WHITE : CL_GRAY,
                           raised ? CL_GRAY : CL_WHITE, raised ? CL_GRAY : CL_WHITE);
}

QFont arial(int points, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

void state_box(QPainter& p, int left, int top, int right, int bottom, std::uint32_t face, const QString& text,
               std::uint32_t colour, bool bold)
{
    _Bevel_Box b;
    b.canvas = &p;
    b.left = left;
    b.top = top;
    b.right = right;
    b.bottom = bottom;
    b.face = face;
    b.width = 1;
    b.raised = 1;
    b.outline = 1;
    b.align = 2;
    p.setFont(arial(8, bold));
    p.setPen(ui_color(colour));
    b.caption = text;
    graph_draw_bevel_box(b);
}

// The run image: "On" blinking while capturing, "Off", or "--" with the link down.
void draw_run_image(std::uint8_t what, bool lit)
{
    // The window must exist, since the pointer is not tested here; the calls come from
    // monitor_tick, which runs on the window's own timer. `what` is 2 while capturing, 1 with the
    // link up and idle, 0 with it down, and `lit` matters just for 2.
    Uimage* img = Form_Oscx->Image_stato_cmp;
    QImage& pic = img->picture();
    QPainter p(&pic);
    const int w = pic.width(), h = pic.height();
    p.fillRect(0, 0, w, h, ui_color(CL_BTNFACE));
    if (what == 2)
        state_box(p, 0, 0, w, h, CL_GREEN, lit ? QStringLiteral("On") : QString(), CL_WHITE, true);
    else if (what == 1)
        state_box(p, 0, 0, w, h, CL_SILVER, QStringLiteral("Off"), CL_BLACK, false);
    else
        state_box(p, 0, 0, w, h, CL_SILVER, QStringLiteral("--"), CL_WHITE, false);
    // The painter is ended before the repaint is asked for, so that no painter is still active on
    // the picture when it is used.
    p.end();
    img->update();
}

// Declared ahead because draw_link_load needs it. The unnamed namespaces of one source file are
// the same namespace, so the definition further down matches this line.
bool frame_due(std::int64_t now, double& next_ms);

// The link load against the family's largest reply, red while the drive's buffer overflowed.
void draw_link_load()
{
    _Osc_Stream& s = Qx.osc.stream;
    const std::uint16_t load = busx_get_reply_len_avg();
    // 0xFFFF stands for nothing shown yet. It gets past both the frame limit and the comparison of
    // looks below, which is how FormShow and the overflow question force the bar to be drawn
    // again.
    const std::uint16_t before = s.load_shown.load();
    if (load == before)
        return;
    // The average changes at nearly every monitor tick: the bar is drawn, repainted and
    // sent to the screen at most once per display frame, as the plot is, with the newest
    // value at each. A value passed over is still to be shown at the next frame.
    State& ws = st();
    if (before != 0xFFFF && !frame_due(clock_now_ms(), ws.load_next_ms))
        return;
    s.load_shown = load;
    Uimage* img = Form_Oscx->Image_buf_cmp;
    QImage& pic = img->picture();
    const int w = pic.width(), h = pic.height();
    const std::uint32_t colour = (s.drv_buf_flags.load() & OSC_DRV_OVERFLOW) ? CL_RED : CL_GREEN;
    // The same load fills the bar differently per family: 64 bytes are 25 percent of the 256 of
    // family 0, but about 6 percent of 1023. A load above the total is cut to it, so the bar ends
    // at 100 percent.
    const std::uint16_t total = family() <= 2 ? oscx_link_frame_max[family()] : 1023;
    const std::uint32_t done = std::min<std::uint32_t>(load, total);
    // The average moves by a byte or two at nearly every monitor tick while the bar
    // shows it in whole pixels and percent: a value it would show alike is not drawn.
    const GRect bar{2, 2, w - 2, h - 2};
    const State::LoadBar look{w, h, colour, graph_progress_shown(bar.width(), total, done)};
    if (before != 0xFFFF && look == ws.load_bar)
        return;
    ws.load_bar = look;
    QPainter p(&pic);
    p.fillRect(0, 0, w, h, ui_color(CL_SILVER));
    bevel(p, w, h, false);
    graph_draw_progress_bar(p, bar, colour, total, done, 9);
    p.end();
    img->update();
}

// The set-up call comes first and the start request is raised after it has returned. For a family
// above 2 nothing is sent and no start is requested.
void send_scope_setup()
{
    switch (family()) {
    case 0:
        KX1ser_scope_setup();
        Qx.osc.stream.start_requested = 1;
        break;
    case 1:
    case 2:
        KX2com_scope_setup();
        Qx.osc.stream.start_requested = 1;
        break;
    default: break;
    }
}

// Link, alarm and drive state as one word: the status bar is drawn again when it changes.
std::uint32_t link_signature()
{
    // From the lowest bit: eight bits of link state, the run bit at 8, eight bits of alarm code
    // from 9, the drive bits at 17 and 18, the link error from 19. Link state 0, running, with
    // alarm code 3 gives 256 + 1536 = 1792. Two states must not give the same word, or the status
    // bar would miss the change.
    return std::uint32_t(busx_get_link_state()) | (std::uint32_t(busx_is_link_run()) << 8) |
           (std::uint32_t(busx_get_alarm_code()) << 9) | (std::uint32_t(busx_get_drive_stat_b5()) << 17) |
           (std::uint32_t(busx_get_drive_stat_b4()) << 18) | (std::uint32_t(busx_get_link_error()) << 19);
}

// The channel's variable on the plot, its show button and colour strip.
void show_channel(_Osc_Cfg& cfg, int c)
{
    TForm_Oscx* w = Form_Oscx;
    Diagramx* p = cur_plot();
    const _Osc_Chn& ch = cfg.chn[c];
    const _Smp_Var* v = var_at(ch.var_index);
    _Dia_Chn& d = p->scales.channel[c];
    const QByteArray name = var_name(v).toUtf8(), unit = var_unit(v).toUtf8();
    std::memset(d.name, 0, sizeof d.name);
    std::memset(d.unit, 0, sizeof d.unit);
    // The arrays were zeroed above and at most their size less one is copied, so a name or unit
    // that is too long is cut and still ends in a zero.
    std::memcpy(d.name, name.constData(), std::min<std::size_t>(std::size_t(name.size()), sizeof d.name - 1));
    std::memcpy(d.unit, unit.constData(), std::min<std::size_t>(std::size_t(unit.size()), sizeof d.unit - 1));
    // Bit 0 of the channel flags shows the channel and bit 1 fixes its scale.
    d.fixed = (ch.flags >> 1) & 1;
    const double div = std::pow(10.0, ch.decimals);
    // Scales are stored as integers with a separate decimal count: 1250 with 2 decimals is divided
    // by 100 and goes to the plot as 12.5.
    d.set_max = ch.scale_max / div;
    d.set_min = ch.scale_min / div;
    p->colours[c] = ch.colour;
    w->SpeedButton_CH[c]->setChecked(ch.flags & 1);
    p->show_channel(ch.flags & 1, std::uint8_t(c));
    w->Shape_color_CH[c]->setStyleSheet(QStringLiteral("background-color: %1;").arg(ui_color(ch.colour).name()));
    w->SpeedButton_CH[c]->setToolTip(var_name(v) + " [" + var_unit(v) + "]");
    show_channel_pages(cfg, c);
}

void fill_channel_combos()
{
    TForm_Oscx* w = Form_Oscx;
    for (int c = 0; c < 4; ++c) {
        QComboBox* b = w->ComboBox_CH[c];
        b->clear();
        // The rows follow the variable list one to one, so a row number can be used directly as
        // var_index.
        for (std::uint16_t i = 0; i < var_count(); ++i)
            b->addItem(var_name(&var_list()[i]));
    }
}

// Shows a whole configuration on the window and the plot.
void show_config(_Osc_Cfg& cfg)
{
    TForm_Oscx* w = Form_Oscx;
    Diagramx* p = cur_plot();
    if (var_count() > 0)
        for (_Osc_Chn& ch : cfg.chn)
            if (ch.var_index >= var_count()) {
                // A stored index past the end of the current list is replaced in the caller's
                // configuration, not just on the screen, and the code is set with it so that the
                // two keep naming the same variable. With an empty list the stored choice is left
                // alone.
                ch.var_index = 0;
                ch.var_code = var_list()[0].code;
            }
    p->period = sample_period(cfg);
    // The mask keeps the axis channel within 0 to 3, the four channels of the plot; a stored 5
    // would become 1.
    p->scales.time.left_channel = cfg.axis_left & 3;
    p->scales.time.right_channel = cfg.axis_right & 3;
    show_axis_combos(cfg);
    for (int c = 0; c < 4; ++c)
        show_channel(cfg, c);
    show_trigger_settings(cfg);
    // The combo boxes must have been filled before this, since an index not below the row count is
    // skipped. Setting a row from the program does not emit activated, so this does not come back
    // as a user's choice.
    for (int c = 0; c < 4; ++c)
        if (cfg.chn[c].var_index < w->ComboBox_CH[c]->count())
            w->ComboBox_CH[c]->setCurrentIndex(cfg.chn[c].var_index);
}

void select_channel_var(_Osc_Cfg& cfg, int c, std::uint16_t index)
{
    if (index >= var_count())
        index = 0;
    _Osc_Chn& ch = cfg.chn[c];
    // The default range and decimals are taken over when the variable really changes. Choosing the
    // same variable again keeps the scale that the user has set.
    if (index != ch.var_index) {
        const _Smp_Var* v = var_at(index);
        ch.var_index = index;
        if (v) {
            ch.scale_max = v->def_max;
            ch.scale_min = v->def_min;
            ch.decimals = v->decimals;
            ch.var_code = v->code;
        }
        // Compares variables, not channels: the trigger range is reloaded when the trigger channel
        // now has the chosen variable, whichever channel the choice was made on.
        if (cfg.chn[cfg.trig_channel & 3].var_index == index)
            load_trigger_range(cfg);
    }
    show_channel(cfg, c);
    oscx_bind_scale_edits();
    show_trigger_settings(cfg);
    st().plot_dirty = true;
    // A gap of 0 draws at once, so a user's change shows without waiting for the next paced frame.
    flush_plot(0);
}
}  // namespace

// The sink carries no window pointer. Its callbacks look the plot up through Form_Oscx at each
// call, so a copy kept beyond the window's life finds null and not a deleted plot.
_Osc_Plot_Sink plot_sink()
{
    _Osc_Plot_Sink s;
    s.clear = sink_clear;
    s.append = sink_append;
    s.redraw = sink_redraw;
    s.state_changed = sink_state;
    return s;
}

namespace {
void draw_plot(State& s, std::int64_t now)
{
    // Cleared before the redraw, so that a request raised while drawing stays pending for the next
    // flush. Callers must have checked that the plot exists.
    s.plot_dirty = false;
    s.last_draw_ms = now;
    ++s.draws;
    cur_plot()->redraw();
}

// One frame of the window's display in milliseconds.
double frame_ms()
{
    double hz = 0;
    if (Form_Oscx)
        if (const QScreen* screen = Form_Oscx->screen())
            hz = screen->refreshRate();
    // Written as a negated range so that a rate that is not a number fails it too. Rates outside
    // 24 to 500 Hz are replaced by 60, which gives a frame of about 16.7 ms.
    if (!(hz >= 24 && hz <= 500))
        hz = 60;
    return 1000.0 / hz;
}

// True at most once per frame of the window's display; `next_ms` holds when the next
// frame is due. It is due one period after the last one was, so that the frames keep
// the display's rate on a millisecond tick; a tick that came a frame late or more
// starts the spacing again rather than catching up in a burst.
bool frame_due(std::int64_t now, double& next_ms)
{
    const double t = double(now), frame = frame_ms();
    if (next_ms > t + frame)
        next_ms = t;  // the clock went back
    if (t < next_ms)
        return false;
    // With a 16.67 ms frame due at 100, a tick at 101 draws and sets 116.67, so the lateness of 1
    // ms is not added on. If the next tick came at 140, 133.33 would already be past, and the next
    // frame is set to 156.67.
    next_ms += frame;
    if (next_ms <= t)
        next_ms = t + frame;
    return true;
}
}  // namespace

void flush_plot(int gap)
{
    State& s = st();
    if (!cur_plot() || !s.plot_dirty)
        return;
    const std::int64_t now = clock_now_ms();
    // A draw held back leaves plot_dirty set, so a later flush catches up with it. The second
    // comparison lets drawing go on when the clock has been set back, where the difference would
    // be negative and below the gap for a long time.
    if (gap > 0 && now - s.last_draw_ms < gap && now >= s.last_draw_ms)
        return;
    draw_plot(s, now);
}

void flush_plot_paced()
{
    State& s = st();
    if (!cur_plot() || !s.plot_dirty)
        return;
    const std::int64_t now = clock_now_ms();
    // The dirty flag is tested before this call, because a true answer uses up the frame. Asking
    // with nothing to draw would make the next real change wait a frame longer.
    if (frame_due(now, s.next_frame_ms))
        draw_plot(s, now);
}

void redraw_stbar()
{
    // There is no bar without a window, nor in a window opened for a family above 2.
    if (oscx_stbar())
        oscx_stbar()->redraw();
}

void draw_buffer_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    StbCellPaint c(image, cells, index);
    const QString cmp = QStringLiteral("CMP:");
    c.text(cmp, CL_BLACK, true);
    GRect after = c.r;
    // The state text starts 4 pixels behind the caption and stops 14 pixels short of the right
    // edge, where it leaves room for the indicator.
    after.left += c.text_width(cmp, true) + 4;
    after.right -= 14;
    // A link that is down comes before the overflow flag, so an old overflow is not shown as
    // current. With an overflow, text and indicator vanish together in the dark phase of blink bit
    // 0, while the caption stays.
    if (!busx_is_link_run()) {
        c.text(QStringLiteral("Buffer --"), CL_BLACK, false, 0, after);
        c.indicator(CL_BTNFACE);
    } else if (!(Qx.osc.stream.drv_buf_flags.load() & OSC_DRV_OVERFLOW)) {
        c.text(QStringLiteral("Buffer-OK"), CL_BLUE, true, 0, after);
        c.indicator(CL_LIME);
    } else if (st().blink & 1) {
        c.text(QStringLiteral("Buffer-OverFlow"), CL_RED, true, 0, after);
        c.indicator(CL_RED);
    } else {
        c.indicator(CL_BTNFACE);
    }
}

void draw_period_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    StbCellPaint c(image, cells, index);
    // With no table entry for the index, the cell shows just its caption. Otherwise each text is
    // placed by the measured width of the one before it, so a long period name pushes the unit to
    // the right.
    const _Smp_Per* e = oscxset_period_entry(family(), Qx.osc.cfg.period_index);
    GRect r = c.r;
    r.left += 2;
    const QString tc = QStringLiteral("Tc:");
    c.text(tc, CL_BLACK, true, 0, r);
    if (!e)
        return;
    r.left += c.text_width(tc, true) + 2;
    const QString name = QString::fromUtf8(e->name, int(strnlen(e->name, sizeof e->name)));
    c.text(name, CL_BLUE, true, 0, r);
    r.left += c.text_width(name, true) + 1;
    c.text(QString::fromUtf8(e->unit, int(strnlen(e->unit, sizeof e->unit))), CL_BLACK, false, 0, r);
}

}  // namespace oscx

using namespace oscx;

// ---- the window ---------------------------------------------------------------------------

TForm_Oscx::TForm_Oscx(QWidget* owner, const _Oscx_Stb_Painters& painters) : QDialog(owner)
{
    setObjectName("Form_Oscx");
    setWindowFlags(Qt::Window);
    resize(786, 728);
    st() = State{};
    // Set this early because the free functions here reach the window through this pointer and not
    // through an argument.
    Form_Oscx = this;

    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    MainMenu = new QMenuBar(this);
    Menu_File = MainMenu->addMenu(QStringLiteral("File"));
    Menu_Chiudi = Menu_File->addAction(QString());
    Menu_Comandi = MainMenu->addMenu(QString());
    Menu_Start = Menu_Comandi->addAction(QStringLiteral("Start"));
    Menu_Stop = Menu_Comandi->addAction(QStringLiteral("Stop"));
    Menu_Retrigger = Menu_Comandi->addAction(QString());
    Menu_forza_trigger = Menu_Comandi->addAction(QString());
    Menu_Impostazioni = MainMenu->addMenu(QString());
    Menu_ImpostaCanali = Menu_Impostazioni->addAction(QString());
    v->setMenuBar(MainMenu);

    ControlBar_main = new QFrame(this);
    ControlBar_main->setObjectName("ControlBar_main");
    auto* cb = new QVBoxLayout(ControlBar_main);
    cb->setContentsMargins(2, 2, 2, 2);
    cb->setSpacing(2);
    // Both builders parent their bar to ControlBar_main, which therefore has to exist by now. The
    // order of the two addWidget calls below puts the channels above the tool buttons.
    build_channel_bar();
    build_tool_bar();
    cb->addWidget(ToolBar_due);
    cb->addWidget(ToolBar_uno);
    v->addWidget(ControlBar_main);

    auto* mid = new QHBoxLayout;
    Panel_graph = new QFrame(this);
    Panel_graph->setObjectName("Panel_graph");
    Panel_graph->setMinimumSize(400, 300);
    mid->addWidget(Panel_graph, 1);
    PageControl_scope = new QTabWidget(this);
    PageControl_scope->setObjectName("PageControl_scope");
    build_trigger_page();
    PageControl_scope->addTab(TabSheet_trigger, QStringLiteral("Trigger"));
    build_scale_cursor_pages();
    build_link_commands();
    PageControl_scope->setFixedWidth(215);
    mid->addWidget(PageControl_scope);
    v->addLayout(mid, 1);
    build_status_panel();
    // PanelOscxStb sits inside the panel that build_status_panel creates as a local, so its parent
    // is added here to bring in the three state images as well.
    v->addWidget(PanelOscxStb->parentWidget());

    Timer_diagramx = new QTimer(this);
    Timer_diagramx->setInterval(1);
    Timer_diagramx->setTimerType(Qt::PreciseTimer);
    Timer_monitor = new QTimer(this);
    Timer_monitor->setInterval(2);
    // Single shot and separate from the monitor timer, so that the modal question opens in its own
    // event and not inside the monitor tick that noticed the overflow.
    Timer_buffer_overflow = new QTimer(this);
    Timer_buffer_overflow->setInterval(2);
    Timer_buffer_overflow->setSingleShot(true);
    connect(Timer_diagramx, &QTimer::timeout, this, &TForm_Oscx::Timer_diagramxTimer);
    connect(Timer_monitor, &QTimer::timeout, this, &TForm_Oscx::Timer_monitorTimer);
    connect(Timer_buffer_overflow, &QTimer::timeout, this, &TForm_Oscx::Timer_buffer_overflowTimer);

    connect(Menu_Chiudi, &QAction::triggered, this, &QDialog::close);
    connect(Menu_Start, &QAction::triggered, this, &TForm_Oscx::BitBtn_cmp_startClick);
    connect(Menu_Stop, &QAction::triggered, this, &TForm_Oscx::BitBtn_cmp_stopClick);
    connect(Menu_Retrigger, &QAction::triggered, this, &TForm_Oscx::BitBtn_retriggerClick);
    connect(BitBtn_cmp_start, &QToolButton::clicked, this, &TForm_Oscx::BitBtn_cmp_startClick);
    connect(BitBtn_cmp_stop, &QToolButton::clicked, this, &TForm_Oscx::BitBtn_cmp_stopClick);
    connect(BitBtn_retrigger, &QToolButton::clicked, this, &TForm_Oscx::BitBtn_retriggerClick);
    connect(BitBtn_forza_trigger, &QToolButton::clicked, this, &TForm_Oscx::BitBtn_forza_triggerClick);

    // The plot, the status bar of the family and the two trigger range edits.
    plot = new Diagramx(Panel_graph, 4, 40002);
    if (family() <= 2) {
        install_painters(painters);
        oscx_links.painters = painters;  // the PID window shows the same cells
        stbar = new Stbarx(PanelOscxStb, family() == 0 ? oscx_stb_cells_kx1 : oscx_stb_cells_kx2, 0);
    }
    Qx.osc.stream.start_requested = 0;
    _Osc_Cfg& cfg = Qx.osc.cfg;
    // The edits are given the addresses of the trigger range inside Qx.osc.cfg. Assigning a whole
    // new configuration, as the test presets do, changes the values but not the addresses, so the
    // binding holds.
    edit_trig_max = new MemoUpDwx<std::int32_t>(FlowPanel_scala_trigger_max, &cfg.trig_max, 0, 2147483647.0,
                                                -2147483648.0, 0, 95, 0, on_trigger_range_edit);
    edit_trig_min = new MemoUpDwx<std::int32_t>(FlowPanel_scala_trigger_min, &cfg.trig_min, 0, 2147483647.0,
                                                -2147483648.0, 0, 95, 0, on_trigger_range_edit);
    build_file_commands();
    // Started last, since the two handlers use the plot, the buttons and the status images without
    // testing that they have been built.
    Timer_diagramx->start();
    Timer_monitor->start();
}

TForm_Oscx::~TForm_Oscx()
{
    if (!closed_) {
        // Freed without closing (program end): the capture ends with the window.
        Qx.osc.stream.capturing = 0;
        Qx.osc.stream.start_requested = 0;
    }
    // The edits are deleted by hand while their panels still exist; Qt deletes the child widgets
    // after this body has run. They go before the plot.
    delete edit_trig_max;
    delete edit_trig_min;
    destroy_scale_edits();
    edit_trig_max = edit_trig_min = nullptr;
    delete plot;
    plot = nullptr;
    stbar_delete_bar(&stbar);
    // closeEvent has normally cleared the pointer long before this, and another window may have
    // been opened since then. Without the comparison, the late deletion of the old object would
    // wipe the pointer to the new one.
    if (Form_Oscx == this)
        Form_Oscx = nullptr;
}

void TForm_Oscx::build_channel_bar()
{
    ToolBar_due = new QFrame(ControlBar_main);
    ToolBar_due->setObjectName("ToolBar_due");
    auto* h = new QHBoxLayout(ToolBar_due);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    for (int c = 0; c < 4; ++c) {
        Panel_CH[c] = new QFrame(ToolBar_due);
        Panel_CH[c]->setObjectName(QStringLiteral("Panel_CH%1").arg(c));
        Panel_CH[c]->setFrameStyle(QFrame::Panel | QFrame::Raised);
        auto* g = new QGridLayout(Panel_CH[c]);
        g->setContentsMargins(2, 2, 2, 2);
        g->setSpacing(1);
        ComboBox_CH[c] = new QComboBox(Panel_CH[c]);
        ComboBox_CH[c]->setObjectName(QStringLiteral("ComboBox_CH%1").arg(c));
        ComboBox_CH[c]->setMinimumWidth(130);
        SpeedButton_CH[c] = new QToolButton(Panel_CH[c]);
        SpeedButton_CH[c]->setObjectName(QStringLiteral("SpeedButton_CH%1").arg(c));
        // Object names count the channels from 0 while the captions count from 1, so Panel_CH0
        // carries the button "CH1".
        SpeedButton_CH[c]->setText(QStringLiteral("CH%1 ").arg(c + 1));
        SpeedButton_CH[c]->setCheckable(true);
        QFont f = SpeedButton_CH[c]->font();
        f.setBold(true);
        SpeedButton_CH[c]->setFont(f);
        ui_set_font_color(SpeedButton_CH[c], CL_NAVY);
        Shape_color_CH[c] = new QFrame(Panel_CH[c]);
        Shape_color_CH[c]->setObjectName(QStringLiteral("Shape_color_CH%1").arg(c));
        Shape_color_CH[c]->setFixedHeight(5);
        g->addWidget(SpeedButton_CH[c], 0, 0);
        g->addWidget(ComboBox_CH[c], 0, 1);
        g->addWidget(Shape_color_CH[c], 1, 0, 1, 2);
        h->addWidget(Panel_CH[c]);
        // The activated signal comes from a choice by the user, not from setCurrentIndex, so
        // filling and presetting the box does not reach the handler. The lambda copies c, since
        // the loop variable is gone by the time it runs.
        connect(ComboBox_CH[c], &QComboBox::activated, this, [this, c] { ComboBox_CHChange(c); });
        connect(SpeedButton_CH[c], &QToolButton::clicked, this, [this, c] { SpeedButton_CHClick(c); });
    }
    h->addStretch(1);
}

void TForm_Oscx::build_tool_bar()
{
    ToolBar_uno = new QFrame(ControlBar_main);
    ToolBar_uno->setObjectName("ToolBar_uno");
    auto* h = new QHBoxLayout(ToolBar_uno);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    BitBtn_cmp_start = tool_button(ToolBar_uno, "BitBtn_cmp_start", QStringLiteral("Start"));
    BitBtn_cmp_stop = tool_button(ToolBar_uno, "BitBtn_cmp_stop", QStringLiteral("Stop"));
    BitBtn_retrigger = tool_button(ToolBar_uno, "BitBtn_retrigger", QStringLiteral("ReT"));
    BitBtn_forza_trigger = tool_button(ToolBar_uno, "BitBtn_forza_trigger", QStringLiteral("FT"));
    ComboBox_time_cmp = new QComboBox(ToolBar_uno);
    ComboBox_time_cmp->setObjectName("ComboBox_time_cmp");
    ComboBox_time_cmp->setMinimumWidth(90);
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn_cmp_start, BitBtn_cmp_stop, BitBtn_retrigger,
                                                      BitBtn_forza_trigger, ComboBox_time_cmp})
        h->addWidget(w);
    h->addStretch(1);
    connect(ComboBox_time_cmp, &QComboBox::activated, this, &TForm_Oscx::ComboBox_time_cmpChange);
}

void TForm_Oscx::build_trigger_page()
{
    // Created with no parent; addTab in the constructor hands it to the tab widget, which then
    // owns it.
    TabSheet_trigger = new QWidget;
    TabSheet_trigger->setObjectName("TabSheet_trigger");
    auto* v = new QVBoxLayout(TabSheet_trigger);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(3);

    CheckBox_trigger_show = new QCheckBox(TabSheet_trigger);
    CheckBox_trigger_show->setObjectName("CheckBox_trigger_show");
    v->addWidget(CheckBox_trigger_show);

    auto* buf = new QHBoxLayout;
    auto* buf_caption = new QLabel(QStringLiteral("Buffer"), TabSheet_trigger);
    Panel_time_data_set = panel(TabSheet_trigger, "Panel_time_data_set");
    buf->addWidget(buf_caption);
    buf->addWidget(Panel_time_data_set, 1);
    v->addLayout(buf);
    ScrollBar_time_data_set = new QScrollBar(Qt::Horizontal, TabSheet_trigger);
    ScrollBar_time_data_set->setObjectName("ScrollBar_time_data_set");
    // Setting this range moves the bar from its initial 0 to 10 and so emits valueChanged. The
    // handler is connected at the end of this method and does not see that change.
    ScrollBar_time_data_set->setRange(10, 40000);
    ScrollBar_time_data_set->setSingleStep(1);
    ScrollBar_time_data_set->setPageStep(10);
    v->addWidget(ScrollBar_time_data_set);

    // The level scale at the left, the settings at the right, the time bar below.
    auto* axes = new QGridLayout;
    axes->setSpacing(2);
    Image_trigger_asse_y = new Uimage(TabSheet_trigger);
    Image_trigger_asse_y->setObjectName("Image_trigger_asse_y");
    Image_trigger_asse_y->setFixedSize(26, 202);
    // The filter belongs to the window, so it is deleted with it. It calls back through Form_Oscx
    // and therefore does nothing once the window has closed.
    Image_trigger_asse_y->installEventFilter(new MarkerMouse(this, &TForm_Oscx::level_mouse));
    axes->addWidget(Image_trigger_asse_y, 0, 0);
    GroupBox_trigger_axis_Y = new QGroupBox(TabSheet_trigger);
    GroupBox_trigger_axis_Y->setObjectName("GroupBox_trigger_axis_Y");
    auto* gy = new QVBoxLayout(GroupBox_trigger_axis_Y);
    gy->setContentsMargins(3, 3, 3, 3);
    gy->setSpacing(2);
    Panel_trigger_y_asse_percent_str = new QLabel(QStringLiteral("Set [%]"), GroupBox_trigger_axis_Y);
    Panel_trigger_y_asse_percent = panel(GroupBox_trigger_axis_Y, "Panel_trigger_y_asse_percent");
    Panel_trigger_ch = new QLabel(GroupBox_trigger_axis_Y);
    Panel_trigger_ch->setObjectName("Panel_trigger_ch");
    ComboBox_trigger_ch = new QComboBox(GroupBox_trigger_axis_Y);
    ComboBox_trigger_ch->setObjectName("ComboBox_trigger_ch");
    Panel_trigger_y_asse_set_srt = new QLabel(QStringLiteral("Set"), GroupBox_trigger_axis_Y);
    Panel_trigger_y_asse_set = panel(GroupBox_trigger_axis_Y, "Panel_trigger_y_asse_set");
    FlowPanel_scala_trigger_max = new Upanel(GroupBox_trigger_axis_Y, QStringLiteral("Max"));
    FlowPanel_scala_trigger_max->setObjectName("FlowPanel_scala_trigger_max");
    FlowPanel_scala_trigger_min = new Upanel(GroupBox_trigger_axis_Y, QStringLiteral("Min"));
    FlowPanel_scala_trigger_min->setObjectName("FlowPanel_scala_trigger_min");
    for (QWidget* w : std::initializer_list<QWidget*>{Panel_trigger_y_asse_percent_str, Panel_trigger_y_asse_percent,
                                                      Panel_trigger_ch, ComboBox_trigger_ch,
                                                      Panel_trigger_y_asse_set_srt, Panel_trigger_y_asse_set,
                                                      FlowPanel_scala_trigger_max, FlowPanel_scala_trigger_min})
        gy->addWidget(w);
    gy->addStretch(1);
    axes->addWidget(GroupBox_trigger_axis_Y, 0, 1);
    Image_time_set = new Uimage(TabSheet_trigger);
    Image_time_set->setObjectName("Image_time_set");
    Image_time_set->setFixedSize(179, 43);
    Image_time_set->installEventFilter(new MarkerMouse(this, &TForm_Oscx::time_mouse));
    axes->addWidget(Image_time_set, 1, 0, 1, 2);
    GroupBox_trigger_axis_X = new QGroupBox(TabSheet_trigger);
    GroupBox_trigger_axis_X->setObjectName("GroupBox_trigger_axis_X");
    auto* gx = new QHBoxLayout(GroupBox_trigger_axis_X);
    gx->setContentsMargins(3, 3, 3, 3);
    Panel_trigger_time_percent = panel(GroupBox_trigger_axis_X, "Panel_trigger_time_percent");
    Panel_trigger_time_sec = panel(GroupBox_trigger_axis_X, "Panel_trigger_time_sec");
    gx->addWidget(Panel_trigger_time_percent);
    gx->addWidget(Panel_trigger_time_sec);
    GroupBox_trigger_axis_X->setMinimumHeight(50);
    axes->addWidget(GroupBox_trigger_axis_X, 2, 0, 1, 2);
    v->addLayout(axes);

    Panel_trigger_pendenza = new QLabel(TabSheet_trigger);
    Panel_trigger_pendenza->setObjectName("Panel_trigger_pendenza");
    ComboBox_trigger_pendenza = new QComboBox(TabSheet_trigger);
    ComboBox_trigger_pendenza->setObjectName("ComboBox_trigger_pendenza");
    Panel_trigger_type = new QLabel(TabSheet_trigger);
    Panel_trigger_type->setObjectName("Panel_trigger_type");
    ComboBox_trigger_type = new QComboBox(TabSheet_trigger);
    ComboBox_trigger_type->setObjectName("ComboBox_trigger_type");
    CheckBox_trigger_dynamic = new QCheckBox(TabSheet_trigger);
    CheckBox_trigger_dynamic->setObjectName("CheckBox_trigger_dynamic");
    for (QWidget* x : std::initializer_list<QWidget*>{Panel_trigger_pendenza, ComboBox_trigger_pendenza,
                                                      Panel_trigger_type, ComboBox_trigger_type})
        v->addWidget(x);
    v->addWidget(CheckBox_trigger_dynamic);
    v->addStretch(1);

    connect(CheckBox_trigger_show, &QCheckBox::clicked, this, &TForm_Oscx::CheckBox_trigger_showClick);
    connect(CheckBox_trigger_dynamic, &QCheckBox::clicked, this, &TForm_Oscx::CheckBox_trigger_dynamicClick);
    // Unlike activated and clicked, valueChanged is also emitted when the program moves the bar,
    // so the handler runs for positions set by code as well as by the user.
    connect(ScrollBar_time_data_set, &QScrollBar::valueChanged, this, &TForm_Oscx::ScrollBar_time_data_setChange);
    connect(ComboBox_trigger_ch, &QComboBox::activated, this, &TForm_Oscx::ComboBox_trigger_chChange);
    connect(ComboBox_trigger_pendenza, &QComboBox::activated, this, &TForm_Oscx::ComboBox_trigger_pendenzaChange);
    connect(ComboBox_trigger_type, &QComboBox::activated, this, &TForm_Oscx::ComboBox_trigger_typeChange);
    // Connected before the constructor adds the page, and Qt makes the first tab added the current
    // one. TabSheet_triggerShow can therefore run while the later pages and the plot are not built
    // yet.
    connect(PageControl_scope, &QTabWidget::currentChanged, this, [this](int) {
        if (PageControl_scope->currentWidget() == TabSheet_trigger)
            TabSheet_triggerShow();
    });
}

void TForm_Oscx::build_status_panel()
{
    auto* panel141 = new QFrame(this);
    panel141->setObjectName("Panel141");
    auto* h = new QHBoxLayout(panel141);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(1);
    PanelOscxStb = new QFrame(panel141);
    PanelOscxStb->setObjectName("PanelOscxStb");
    PanelOscxStb->setFixedHeight(21);
    h->addWidget(PanelOscxStb, 1);
    Image_trigger_state = new Uimage(panel141);
    Image_trigger_state->setObjectName("Image_trigger_state");
    Image_trigger_state->setFixedSize(139, 21);
    Image_buf_cmp = new Uimage(panel141);
    Image_buf_cmp->setObjectName("Image_buf_cmp");
    Image_buf_cmp->setFixedSize(97, 21);
    Image_stato_cmp = new Uimage(panel141);
    Image_stato_cmp->setObjectName("Image_stato_cmp");
    Image_stato_cmp->setFixedSize(29, 21);
    h->addWidget(Image_trigger_state);
    h->addWidget(Image_buf_cmp);
    h->addWidget(Image_stato_cmp);
}

void TForm_Oscx::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, for instance when a minimised window is
    // restored. Filling the form again then would be needless, so FormShow follows just a show
    // made by the program.
    if (!e->spontaneous())
        FormShow();
}

void TForm_Oscx::FormShow()
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    // Tells the channel and period handlers to ignore changes until the lists and the
    // configuration agree again.
    filling_ = true;
    ComboBox_time_cmp->clear();
    const _Smp_Per_Tab* tab = family() <= 2 ? &oscxset_period_tables[family()] : nullptr;
    if (tab) {
        for (std::uint32_t i = 0; i < tab->count; ++i) {
            const _Smp_Per& e = tab->list[i];
            ComboBox_time_cmp->addItem(QString::fromUtf8(e.name, int(strnlen(e.name, sizeof e.name))) + " " +
                                       QString::fromUtf8(e.unit, int(strnlen(e.unit, sizeof e.unit))));
        }
        // A stored period index that the family's table does not have is replaced by 0 in the
        // configuration itself, so the combo, the plot's period and the status cell start from the
        // same entry.
        if (cfg.period_index >= tab->count)
            cfg.period_index = 0;
        ComboBox_time_cmp->setCurrentIndex(cfg.period_index);
    }
    // Done before show_config, so that the window shows the configuration as this call leaves it.
    oscxset_apply_motor_scaling(cfg);
    PageControl_scope->setCurrentWidget(TabSheet_cursori);
    oscx_set_texts();
    // The lists must be filled before show_config, which selects a row just when it exists.
    fill_channel_combos();
    show_config(cfg);
    oscx_bind_scale_edits();
    filling_ = false;
    oscx_bind_cursor_readouts();
    CheckBox_cursor_asseYClick();
    CheckBox_cursor_asseTClick();
    State& s = st();
    // The three values are ones the normal states do not take: run_shown is 0 to 2, and the other
    // two are all ones. The next monitor tick therefore sees a difference and draws images that a
    // newly shown window does not have yet.
    s.run_shown = 255;
    Qx.osc.stream.load_shown = 0xFFFF;
    s.link_sig = 0xFFFFFFFF;
    oscx_draw_capture_state(1);
    s.plot_dirty = true;
    flush_plot(0);
    redraw_stbar();
}

void oscx_set_texts()
{
    TForm_Oscx* w = Form_Oscx;
    if (!w)
        return;
    w->setWindowTitle(msg3(t_caption));
    w->Menu_Chiudi->setText(msg3(msg_close));
    w->Menu_Comandi->setTitle(msg3(t_commands));
    w->BitBtn_cmp_start->setToolTip(msg3(t_start_hint));
    w->BitBtn_cmp_stop->setToolTip(msg3(t_stop_hint));
    w->BitBtn_retrigger->setToolTip(msg3(t_retrigger));
    w->Menu_Retrigger->setText(msg3(t_retrigger));
    w->BitBtn_forza_trigger->setToolTip(msg3(t_force));
    w->Menu_forza_trigger->setText(msg3(t_force));
    w->Menu_Impostazioni->setTitle(msg3(msg_settings));
    w->Menu_ImpostaCanali->setText(msg3(t_set_channels));
    // These hints are replaced by the variable's name and unit in show_channel. FormShow sets the
    // texts first for that reason; in the other order the general hint would hide the names.
    for (QToolButton* b : w->SpeedButton_CH)
        b->setToolTip(msg3(t_show_hide));
    ui_set_caption(w->Panel_trigger_type, msg3(msg_type));
    ui_set_caption(w->Panel_trigger_pendenza, msg3(t_slope));
    w->CheckBox_trigger_dynamic->setText(msg3(t_dynamic));
    w->CheckBox_trigger_show->setText(msg3(t_show_trigger));
    w->GroupBox_trigger_axis_Y->setTitle(msg3(t_axis_y));
    w->GroupBox_trigger_axis_X->setTitle(msg3(t_axis_x));
    const unsigned l = set_language();
    const _Osc_Cfg& cfg = Qx.osc.cfg;
    // Clearing a box loses its selection, so it is set again from the configuration after the new
    // texts are in. A trigger type above 2 is shown as the first one.
    w->ComboBox_trigger_type->clear();
    for (const char* n : oscx_trig_type_names[l])
        w->ComboBox_trigger_type->addItem(QString::fromUtf8(n));
    w->ComboBox_trigger_type->setCurrentIndex(cfg.trig_type <= 2 ? cfg.trig_type : 0);
    w->ComboBox_trigger_pendenza->clear();
    for (const char* n : oscx_slope_names[l])
        w->ComboBox_trigger_pendenza->addItem(QString::fromUtf8(n));
    // Bit 2 of the configuration flags is the slope, so flags of 4 select row 1 and flags of 3
    // select row 0.
    w->ComboBox_trigger_pendenza->setCurrentIndex((cfg.flags >> 2) & 1);
    oscx_file_set_texts();
    set_scale_cursor_texts(w);
}

void TForm_Oscx::closeEvent(QCloseEvent* e)
{
    _Osc_Stream& s = Qx.osc.stream;
    // The capture flags are dropped first, before the generator and the other windows are dealt
    // with, so the stream is no longer marked as running while the rest is taken down.
    s.capturing = 0;
    s.start_requested = 0;
    if (busx_get_drive_stat_b4()) {
        // The window ends a generator test that still runs.
        busx_set_wave_on(false);
        busx_set_ctrl(0);
    }
    // The timers stop before the dependent windows close, so that no further tick works on a
    // window being taken down.
    Timer_diagramx->stop();
    Timer_monitor->stop();
    Timer_buffer_overflow->stop();
    oscx_close_pid_window();
    if (oscx_links.close_pos_test)
        oscx_links.close_pos_test();
    // Tells the destructor that the capture has already been ended. The destructor runs later,
    // when a new window may have started its own capture, and must not clear those flags.
    closed_ = true;
    utx_save_settings();
    e->accept();
    QDialog::closeEvent(e);
    // The window goes at once for its opener; the object when control is back in the event loop.
    if (Form_Oscx == this)
        Form_Oscx = nullptr;
    deleteLater();
}

void TForm_Oscx::ComboBox_CHChange(int c)
{
    if (filling_ || ComboBox_CH[c]->currentIndex() < 0)
        return;
    // The configuration is changed and shown first and then sent, so the drive gets the new
    // variable. A row of -1, as in an empty list, has been turned away above, since it would
    // become 65535 as an unsigned index.
    select_channel_var(Qx.osc.cfg, c, std::uint16_t(ComboBox_CH[c]->currentIndex()));
    oscx_send_scope_update();
}

void TForm_Oscx::SpeedButton_CHClick(int c)
{
    _Osc_Chn& ch = Qx.osc.cfg.chn[c];
    // Only bit 0 changes, and the fixed-scale bit is kept. Nothing is sent to the drive: hiding a
    // channel is a matter of the plot alone.
    ch.flags = std::uint8_t(SpeedButton_CH[c]->isChecked() ? (ch.flags | 1) : (ch.flags & ~1));
    plot->show_channel(ch.flags & 1, std::uint8_t(c));
    st().plot_dirty = true;
    flush_plot(0);
}

void TForm_Oscx::ComboBox_time_cmpChange()
{
    if (filling_ || ComboBox_time_cmp->currentIndex() < 0)
        return;
    _Osc_Cfg& cfg = Qx.osc.cfg;
    // The box was filled in the order of the family's period table, so its row number is the
    // period index.
    cfg.period_index = std::uint16_t(ComboBox_time_cmp->currentIndex());
    plot->period = sample_period(cfg);
    if (const _Smp_Per* e = oscxset_period_entry(family(), cfg.period_index))
        Panel_time_data_set->setText(QString::fromUtf8(e->name, int(strnlen(e->name, sizeof e->name))) + " " +
                                     QString::fromUtf8(e->unit, int(strnlen(e->unit, sizeof e->unit))));
    redraw_time_set(cfg);
    st().plot_dirty = true;
    flush_plot(0);
    if (kx2_family())
        oscx_send_scope_update();  // a KX1 drive takes a new period with the next start
    redraw_stbar();
}

void TForm_Oscx::BitBtn_cmp_startClick()
{
    // Tested again although the button is greyed: the buttons follow the link and the capture at
    // the monitor tick, so a click can come in just before they are updated.
    if (busx_is_link_run() && !Qx.osc.stream.capturing.load())
        oscx_start_capture();
}

void TForm_Oscx::BitBtn_cmp_stopClick()
{
    _Osc_Stream& s = Qx.osc.stream;
    // Stopping needs a running link and a running capture, else the click is ignored. The samples
    // already on the plot are kept.
    if (!busx_is_link_run() || !s.capturing.load())
        return;
    // Nothing goes to the drive: the link stops asking for sample blocks.
    s.capturing = 0;
    s.start_requested = 0;
    redraw_stbar();
    oscx_draw_capture_state(1);
}

void TForm_Oscx::BitBtn_forza_triggerClick()
{
    // Cleared before the call, because oscx_force_trigger is handed the sink and may add samples;
    // clearing afterwards would throw them away.
    plot->clear();
    oscx_force_trigger(plot_sink());
    st().plot_dirty = true;
    flush_plot(0);
    redraw_stbar();
    oscx_draw_capture_state(1);
}

void TForm_Oscx::BitBtn_retriggerClick()
{
    // The state is remembered to see whether the call had an effect. If the trigger state stays
    // the same, the status bar and the capture box need no redraw.
    const std::uint8_t before = Qx.osc.trig.trig_state;
    oscx_retrigger(Qx.osc.cfg, plot_sink());
    if (before != Qx.osc.trig.trig_state) {
        redraw_stbar();
        oscx_draw_capture_state(1);
    }
}

void TForm_Oscx::Timer_diagramxTimer()
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    oscx_diagram_tick(cfg, plot_sink());
    // Read on each tick, since the trigger settings can change between ticks while the capture is
    // running.
    const _Osc_Trig_Par par = oscx_trigger_params(cfg);
    Diagramx* p = plot;
    // The values are copied just when one differs. Doing it each time would mark the plot dirty at
    // every tick, and it would be redrawn at each frame even with no new samples.
    if (p->scales.time.span != par.length || p->trigger_index != par.pre || p->trigger_level != double(par.level)) {
        p->scales.time.span = par.length;
        p->trigger_index = par.pre;
        p->trigger_level = double(par.level);
        st().plot_dirty = true;
    }
    // The plot is drawn at display rate, not for every 1 ms tick that brought samples.
    flush_plot_paced();
}

namespace {
void update_commands(TForm_Oscx* w)
{
    State& s = st();
    _Osc_Stream& os = Qx.osc.stream;
    if (busx_is_link_run()) {
        // Losing the link leaves `capturing` set, and this is what lets the capture resume.
        // link_was_up goes to 1 right after, so the restart happens once per return of the link.
        if (os.capturing.load() && s.link_was_up == 0)
            oscx_start_capture();  // the link came back: the capture starts again
        s.link_was_up = 1;
        // Read again after the possible restart above, so that the buttons match the state it
        // left.
        const bool cap = os.capturing.load();
        // Rearming makes sense just for trigger type 2 once its state has reached 2, while the
        // capture is still on.
        const bool retrig = cap && Qx.osc.cfg.trig_type == 2 && Qx.osc.trig.trig_state == 2;
        set_enabled(w->BitBtn_cmp_start, !cap);
        set_enabled(w->Menu_Start, !cap);
        set_enabled(w->Menu_ImpostaCanali, !cap);
        set_enabled(w->BitBtn_cmp_stop, cap);
        set_enabled(w->Menu_Stop, cap);
        set_enabled(w->BitBtn_retrigger, retrig);
        set_enabled(w->Menu_Retrigger, retrig);
        set_enabled(w->BitBtn_forza_trigger, cap);
        set_enabled(w->Menu_forza_trigger, cap);
        set_enabled(w->BitBtn_PID, true);
        set_enabled(w->Menu_Regolatori, true);
        set_enabled(w->BitBtn_pos_test, true);
    } else {
        s.link_was_up = 0;
        // Without a link the channels and the period can still be chosen, while the commands that
        // need the drive are greyed.
        for (QComboBox* b : w->ComboBox_CH)
            set_enabled(b, true);
        set_enabled(w->ComboBox_time_cmp, true);
        for (QToolButton* b : {w->BitBtn_cmp_start, w->BitBtn_cmp_stop, w->BitBtn_retrigger, w->BitBtn_forza_trigger})
            set_enabled(b, false);
        for (QAction* a : {w->Menu_Start, w->Menu_Stop, w->Menu_Retrigger, w->Menu_forza_trigger})
            set_enabled(a, false);
        set_enabled(w->Menu_ImpostaCanali, true);
        set_enabled(w->BitBtn_PID, false);
        set_enabled(w->Menu_Regolatori, false);
        set_enabled(w->BitBtn_pos_test, false);
    }
}

void monitor_tick(TForm_Oscx* w)
{
    State& s = st();
    _Osc_Stream& os = Qx.osc.stream;
    // Cut to 32 bits on purpose: the unsigned difference below stays right across the wrap. From
    // 0xFFFFFF00 to 0x00000100 it is 512, which is above 500 and counts as a blink.
    const auto now = std::uint32_t(clock_now_ms());
    bool blink_tick = false;
    if (now - s.blink_tick > 500) {
        s.blink_tick = now;
        // Bit 0 is the blink phase and bit 1 marks the open overflow question, so just bit 0 is
        // toggled.
        s.blink ^= 1;
        blink_tick = true;
    }
    const bool overflow = os.drv_buf_flags.load() & OSC_DRV_OVERFLOW;
    const std::uint32_t sig = link_signature();
    if (sig != s.link_sig) {
        // Link, alarm or drive state changed: the status bar and the capture state follow.
        s.link_sig = sig;
        redraw_stbar();
        oscx_draw_capture_state(1);
    }
    if (blink_tick) {
        const std::uint8_t type = Qx.osc.cfg.trig_type;
        // The redraw at each blink is limited to what does blink: trigger type 1, type 2 while it
        // is not finished, and an overflow. The box of type 0 is steady and needs none.
        if (type == 1 || (type == 2 && Qx.osc.trig.trig_state != 2) || overflow) {
            oscx_draw_capture_state(0);
            redraw_stbar();
        }
    }
    const bool run = busx_is_link_run();
    if (run && os.capturing.load()) {
        // While capturing, the image is drawn at blink ticks and not at once, so "On" can appear
        // up to about half a second after the start. The value 2 makes the idle or link-down image
        // be drawn when the capture ends.
        s.run_shown = 2;
        if (blink_tick)
            draw_run_image(2, s.blink & 1);
    } else if (run) {
        if (s.run_shown != 1) {
            draw_run_image(1, true);
            // Restarting the interval here gives the next phase its full length, counted from the
            // change of state.
            s.blink_tick = now;
            s.run_shown = 1;
        }
    } else if (s.run_shown != 0) {
        draw_run_image(0, true);
        s.blink_tick = now;
        s.run_shown = 0;
    }
    draw_link_load();
    // Started once per overflow: not while the timer is pending, nor while the question is open,
    // which bit 1 of `blink` marks. The flag stays set until the question is answered or the
    // stream is armed anew.
    if (overflow && !w->Timer_buffer_overflow->isActive() && !(s.blink & 2))
        w->Timer_buffer_overflow->start();
}
}  // namespace

void TForm_Oscx::Timer_monitorTimer()
{
    // The commands come first because they may restart a capture after the link returned; the
    // monitor part then shows that new state in the same tick.
    update_commands(this);
    monitor_tick(this);
}

void TForm_Oscx::Timer_buffer_overflowTimer()
{
    Timer_buffer_overflow->stop();
    State& s = st();
    _Osc_Stream& os = Qx.osc.stream;
    // Looked at again because the overflow may have been cleared between the monitor tick and this
    // event.
    if (!(os.drv_buf_flags.load() & OSC_DRV_OVERFLOW) || (s.blink & 2))
        return;
    // The message box runs its own event loop, in which the monitor timer goes on ticking. This
    // bit keeps those ticks from opening a second box.
    s.blink |= 2;
    const int answer = ui_message_box(this, msg3(t_overflow), msg3(msg_caption_attention), UI_ICON_WARNING, UI_YES_NO);
    if (!Form_Oscx)
        return;  // the window went away while the box was open
    // `s` is still valid here, since the State is static and not part of the window. On the early
    // return above the bit stays set, and the constructor of the next window clears it with the
    // rest of the State.
    s.blink &= std::uint8_t(~2);
    os.drv_buf_flags = std::uint8_t(os.drv_buf_flags.load() & ~OSC_DRV_OVERFLOW);
    // The bar is red for an overflow but is normally redrawn just when the load changes, so it is
    // made to draw again now that the flag is gone.
    os.load_shown = 0xFFFF;
    plot->clear();
    s.plot_dirty = true;
    flush_plot(0);
    // With "No", the flag and the plot have been cleared all the same, but no new set-up is sent
    // and the capture flags stay as they are.
    if (answer == UI_ID_YES) {
        oscx_arm_capture();
        send_scope_setup();
    }
    redraw_stbar();
}

// ---- operations for other windows --------------------------------------------------------------

TForm_Oscx* oscx_show(QWidget* owner, const _Oscx_Stb_Painters& painters)
{
    // The result of `new` is not stored because the constructor sets Form_Oscx itself. If a window
    // is already open, the owner and the painters passed in are ignored and it is just brought to
    // the front.
    if (!Form_Oscx)
        new TForm_Oscx(owner, painters);
    Form_Oscx->show();
    Form_Oscx->raise();
    return Form_Oscx;
}

void oscx_destroy()
{
    if (!Form_Oscx)
        return;
    // Kept in a local because close() runs closeEvent, which sets Form_Oscx to null. Deleting the
    // object directly is compatible with the deleteLater made there: Qt drops pending events of a
    // deleted object.
    TForm_Oscx* w = Form_Oscx;
    w->close();
    delete w;
}

Diagramx* oscx_plot() { return Form_Oscx ? Form_Oscx->plot : nullptr; }
Stbarx* oscx_stbar() { return Form_Oscx ? Form_Oscx->stbar : nullptr; }

void oscx_redraw_state_cell()
{
    if (!oscx_stbar())
        return;
    // Cell 4 is the drive state in both families' lists. The capture box is drawn with force 0 and
    // so keeps its present blink phase.
    oscx_stbar()->redraw_cell(4);
    oscx_draw_capture_state(0);
}

void oscx_apply_config(_Osc_Cfg& cfg)
{
    if (!Form_Oscx || !cur_plot())
        return;
    // Repairs indexes that do not fit the variable list, so the caller's configuration may come
    // back changed.
    show_config(cfg);
    oscx_bind_scale_edits();
    load_trigger_range(cfg);
    cur_plot()->period = sample_period(cfg);
    // The samples on the plot were taken with the former variables and period and would be drawn
    // against the wrong scales, so they are dropped.
    cur_plot()->clear();
    st().plot_dirty = true;
    flush_plot(0);
}

void oscx_draw_capture_state(std::uint8_t force)
{
    TForm_Oscx* w = Form_Oscx;
    if (!w)
        return;
    State& s = st();
    Uimage* img = w->Image_trigger_state;
    QImage& pic = img->picture();
    QPainter p(&pic);
    const int W = pic.width(), H = pic.height();
    p.fillRect(0, 0, W, H, ui_color(CL_BTNFACE));
    bevel(p, W, H, false);
    p.setFont(arial(8, true));
    p.setPen(Qt::black);
    const QString cmp = QStringLiteral("CMP:");
    graph_draw_text_rect(p, GRect{3, 1, W - 28, H - 1}, 0, cmp);
    const int x = 3 + p.fontMetrics().horizontalAdvance(cmp) + 1;
    // A stored type above 2 is treated as type 0, which also keeps the index into the name table
    // in range.
    const std::uint8_t type = Qx.osc.cfg.trig_type <= 2 ? Qx.osc.cfg.trig_type : 0;
    p.setPen(ui_color(CL_BLUE));
    graph_draw_text_rect(p, GRect{x, 1, W - 28, H - 1}, 0,
                         QString::fromUtf8(oscx_trig_type_names[set_language()][type]));
    // For a picture 139 wide and 21 high the box spans 113 to 135 across and 3 to 18 down; the
    // texts end at W - 28, just short of it.
    const int left = W - 26, right = W - 4, top = 3, bottom = H - 3;
    // A nonzero `force` draws the lit phase whatever the blink says, so a change of state is
    // visible at once and not hidden by a dark half second.
    const bool lit = (s.blink & 1) || force;
    const std::uint8_t ts = Qx.osc.trig.trig_state;
    // The order of the tests is the priority: link down, capture off, then free running, then a
    // finished trigger. The dark phase comes after these, so that just the waiting "T" and the
    // triggered "On" blink. Each branch also notes its box for oscx_capture_box_shown.
    if (!busx_is_link_run()) {
        p.setPen(Qt::black);
        p.setBrush(ui_color(CL_BTNFACE));
        p.drawRect(left, top, right - left - 1, bottom - top - 1);
        s.capture_box = BoxLinkDown;
    } else if (!Qx.osc.stream.capturing.load()) {
        state_box(p, left, top, right, bottom, CL_SILVER, QStringLiteral("Off"), CL_BLACK, true);
        s.capture_box = BoxOff;
    } else if (type == 0) {
        state_box(p, left, top, right, bottom, CL_GREEN, QStringLiteral("On"), CL_WHITE, true);
        s.capture_box = BoxOn;
    } else if (ts == 2) {
        state_box(p, left, top, right, bottom, 0xE3DBC4, QStringLiteral("Off"), CL_BLACK, true);
        s.capture_box = BoxDone;
    } else if (!lit) {
        state_box(p, left, top, right, bottom, CL_BTNFACE, QString(), CL_GRAY, true);
        s.capture_box = BoxDark;
    } else if (ts == 0) {
        state_box(p, left, top, right, bottom, CL_YELLOW, QStringLiteral("T"), CL_RED, true);
        s.capture_box = BoxWaiting;
    } else {
        state_box(p, left, top, right, bottom, CL_GREEN, QStringLiteral("On"), CL_WHITE, true);
        s.capture_box = BoxOn;
    }
    p.end();
    img->update();
}

int oscx_capture_box_shown() { return st().capture_box; }
std::uint64_t oscx_plot_draws() { return st().draws; }

void oscx_start_capture()
{
    // Armed before the set-up is sent at the end, so the stream is ready by the time the drive can
    // answer. Arming and sending do not need a window; the drawing in between is skipped when
    // there is none.
    oscx_arm_capture();
    if (cur_plot() && Form_Oscx) {
        cur_plot()->clear();
        st().plot_dirty = true;
        flush_plot(0);
    }
    // Takes away the mark of an open overflow question, so that an overflow in the new capture can
    // ask again.
    st().blink &= std::uint8_t(~2);
    redraw_stbar();
    oscx_draw_capture_state(1);
    send_scope_setup();
}

void oscx_send_scope_update()
{
    _Osc_Stream& s = Qx.osc.stream;
    if (family() == 0) {
        // With no capture running, nothing is sent to a KX1 drive; its next start sends the set-up
        // anyway. A KX2 drive gets the update whether or not it is capturing.
        if (s.capturing.load()) {
            // A KX1 drive restarts its stream with the new set-up.
            s.capturing = 0;
            KX1ser_scope_setup();
        }
    } else if (kx2_family()) {
        KX2com_scope_update();
    }
}

namespace {
// Record length of a square-wave test: three half periods of the generator.
std::uint32_t test_length(double half_period_units, const _Osc_Cfg& cfg)
{
    // The half period is in hundredths of a second: 50 units are 0.5 s, so three of them last 1.5
    // s, and at a sampling period of 1 ms that is 1500 samples. A period that is zero or not a
    // number gives the full length and avoids the division.
    const double t = sample_period(cfg);
    if (!(t > 0))
        return OSC_LENGTH_MAX;
    // A little above the quotient, so that binary rounding of the period does not cut
    // a whole number of samples to the one below.
    const double n = std::trunc(3.0 * half_period_units / (100.0 * t) + 1e-9);
    // The limit is applied while the value is still a double, because converting one that is too
    // large for the unsigned type is undefined. oscxset_clamp_length then has the last word on the
    // length.
    return oscxset_clamp_length(n >= double(OSC_LENGTH_MAX) ? OSC_LENGTH_MAX : std::uint32_t(n));
}

std::int32_t clamp_i32(double v)
{
    // Catches a value that is not a number, which would pass both limits below and make the
    // conversion undefined. Other values are cut toward zero, so -2.7 gives -2, and held within
    // the 32-bit range.
    if (!(v == v))
        return 0;
    v = std::trunc(v);
    return v > 2147483647.0 ? 2147483647 : v < -2147483648.0 ? std::int32_t(-2147483647 - 1) : std::int32_t(v);
}
}  // namespace

void oscx_preset_current_test()
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    // The whole configuration is replaced by the stored one, so the scales and the length must be
    // set after this line. Nothing is drawn or sent here; that is left to the caller.
    cfg = SetDat.osc_wave_current;
    // The current channels of the test (reference and measured current) span twice the amplitude.
    const std::int32_t a = clamp_i32(2.0 * SetDat.gen_current_amp);
    for (int c : {2, 3}) {
        cfg.chn[c].scale_max = a;
        cfg.chn[c].scale_min = -a;
    }
    // The generator period and the argument of test_length below have to be the same number, or
    // the record would not cover three half periods.
    SetDat.gen_period = 50;
    cfg.length = test_length(50, cfg);
}

void oscx_preset_speed_test()
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    cfg = SetDat.osc_wave_speed;
    // The amplitude is scaled by a factor in thousandths: a factor of 1000 and an amplitude of 200
    // give 200, and the two channels then span -400 to 400.
    const double s = double(busx_get_wave_scale()) * double(SetDat.gen_speed_amp) * 0.001;
    const std::int32_t a = clamp_i32(2.0 * s);
    for (int c : {0, 1}) {
        cfg.chn[c].scale_max = a;
        cfg.chn[c].scale_min = clamp_i32(-2.0 * s);
    }
    // As in the current test, this value and the argument below belong together. Three half
    // periods of 2 units last 0.06 s, which is 60 samples at 1 ms before the clamp.
    SetDat.gen_period = 2;
    cfg.length = test_length(2, cfg);
}

std::uint16_t oscx_find_var_index(std::uint16_t code, const _Smp_Var* list, std::uint16_t count)
{
    // Index 0 is also the answer for no list and for a code that is not in it, so the caller
    // cannot tell these from a match on the first entry.
    if (!list)
        return 0;
    for (std::uint16_t i = 0; i < count; ++i)
        if (list[i].code == code)
            return i;
    return 0;
}

// The set must hold two bytes, since numbers 0 to 12 are accepted; any other number, or no set,
// reads as a bit that is off.
std::uint8_t oscx_test_bit(const std::uint8_t* set, int n)
{
    if (!set || n < 0 || n > 12)
        return 0;
    // The lowest bit of the first byte is number 0, so number 9 is bit 1 of the second byte.
    return (set[n / 8] >> (n % 8)) & 1;
}
