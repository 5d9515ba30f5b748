// Cogging acquisition window of both families.
#include "feedback/Formx_tar_cog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "charts/DiagramxLt.h"
#include "core/Clock.h"
#include "core/Graph_rotx.h"
#include "core/Stbarx.h"
#include "zeroing/Azzera_msg.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "platform/Ukeys.h"

// Runs a cogging acquisition on the drive and follows it to its end. The start button sends
// command 8 with value 1 and sets running; from then on the monitor timer queues queries, takes
// the replies and turns them into rotor picture, progress, prompts, chart and grid. A run ends by
// completion, stop button, alarm, lost link, a change of procedure or an overlong zero search, and
// each of these clears running. The zero-search error passes through flags to Timer_ctrl, which
// stops the drive and reports it. FormClose halts the timers before it frees the chart they use.
TForm_tar_cog* Form_tar_cog = nullptr;

namespace {
// Milliseconds cut to 32 bits, which wrap after about 49.7 days. Unsigned differences stay right
// across the wrap: from 0xFFFFFF00 to 0x00000064 gives 356.
std::uint32_t now32() { return std::uint32_t(clock_now_ms()); }

_Stb_Cell stb_com{0, 0, 0, 115, nullptr};
_Stb_Cell stb_alarm{0, 0, 0, 115, nullptr};
_Stb_Cell* stb_cells[3] = {&stb_com, &stb_alarm, nullptr};
constexpr std::uint8_t PROC_COGGING = 6;
// Compared with "greater than": a counter of 196608 still passes, 196609 raises the zero-search
// error.
constexpr std::int64_t ZERO_SEARCH_LIMIT = 0x30000;

}  // namespace

// Builds the window without starting a timer: FormShow starts the monitor, and a zero-search error
// starts Timer_ctrl. The fam reference is kept, so the family object must outlive the window.
TForm_tar_cog::TForm_tar_cog(QWidget* owner, const CogFamily& fam) : QDialog(owner), family(fam)
{
    Form_tar_cog = this;
    setObjectName("Form_tar_cog");
    resize(family.acq_size);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 2);
    // The group holds the buttons' tool bar, the rotor with its position beside the
    // table, the chart and the progress bar; the messages and the status bar lie below.
    GroupBox_cog = new QGroupBox(this);
    auto* gl = new QVBoxLayout(GroupBox_cog);
    auto* buttons = new QHBoxLayout;
    BitBtn_close = new QPushButton(GroupBox_cog);
    BitBtn_close->setObjectName("BitBtn_close");
    BitBtn_start = new QPushButton(QStringLiteral(" Start"), GroupBox_cog);
    BitBtn_start->setObjectName("BitBtn_start");
    BitBtn_stop = new QPushButton(QStringLiteral("Stop"), GroupBox_cog);
    BitBtn_stop->setObjectName("BitBtn_stop");
    for (QPushButton* b : {BitBtn_close, BitBtn_start, BitBtn_stop}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // With auto-default switched off above, Enter starts a run only for families that set
    // start_stop_keys.
    BitBtn_start->setDefault(family.start_stop_keys);
    buttons->addStretch(1);
    gl->addLayout(buttons);
    auto* middle = new QHBoxLayout;
    auto* rotor = new QVBoxLayout;
    Image_rotor = new Uimage(GroupBox_cog);
    Image_rotor->setObjectName("Image_rotor");
    Image_rotor->setFixedSize(180, 180);
    rotor->addWidget(Image_rotor, 0, Qt::AlignHCenter);
    Panel_pos = new Upanel(GroupBox_cog);
    Panel_posizione = new QLabel(QStringLiteral("-----"), Panel_pos);
    Panel_posizione->setObjectName("Panel_posizione");
    Panel_posizione->setFixedWidth(90);
    Panel_posizione->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Panel_posizione->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_pos->addRight(Panel_posizione);
    rotor->addWidget(Panel_pos);
    Panel_debug = new QWidget(GroupBox_cog);
    Panel_debug->setObjectName("Panel_debug");
    rotor->addWidget(Panel_debug);
    rotor->addStretch(1);
    middle->addLayout(rotor, 1);
    GroupBox_tabella = new QGroupBox(GroupBox_cog);
    GroupBox_tabella->setFixedWidth(146);
    auto* tl = new QVBoxLayout(GroupBox_tabella);
    tl->setContentsMargins(2, 2, 2, 2);
    StringGrid_cog = new QTableWidget(GroupBox_tabella);
    StringGrid_cog->setObjectName("StringGrid_cog");
    cog_setup_grid(StringGrid_cog);
    tl->addWidget(StringGrid_cog);
    middle->addWidget(GroupBox_tabella);
    gl->addLayout(middle);
    Panel_graph = new QWidget(GroupBox_cog);
    Panel_graph->setObjectName("Panel_graph");
    Panel_graph->setMinimumSize(200, 100);
    gl->addWidget(Panel_graph, 1);
    ProgressBar_cog = new QProgressBar(GroupBox_cog);
    ProgressBar_cog->setObjectName("ProgressBar_cog");
    ProgressBar_cog->setRange(0, 100);
    ProgressBar_cog->setValue(0);
    ProgressBar_cog->setTextVisible(false);
    ProgressBar_cog->setFixedHeight(16);
    gl->addWidget(ProgressBar_cog);
    top->addWidget(GroupBox_cog, 1);
    RichEdit_taratura = new QTextEdit(this);
    RichEdit_taratura->setObjectName("RichEdit_taratura");
    RichEdit_taratura->setReadOnly(true);
    RichEdit_taratura->setFocusPolicy(Qt::NoFocus);  // a message area: the keys go to the buttons
    RichEdit_taratura->setFixedHeight(70);
    top->addWidget(RichEdit_taratura);
    PanelTarCogStb = new QWidget(this);
    PanelTarCogStb->setFixedHeight(20);
    top->addWidget(PanelTarCogStb);

    connect(BitBtn_start, &QPushButton::clicked, this, [this] { BitBtn_startClick(); });
    connect(BitBtn_stop, &QPushButton::clicked, this, [this] { BitBtn_stopClick(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { reject(); });

    // Create: running flag, status bar, chart filled from image 0.
    running = false;
    stb_com.draw = family.draw_com_cell ? family.draw_com_cell() : nullptr;
    stb_alarm.draw = family.draw_alarm_cell ? family.draw_alarm_cell() : nullptr;
    bar_ = new Stbarx(PanelTarCogStb, stb_cells, 0);
    // Registers the bar only in an empty slot; FormClose clears the slot only if it still holds
    // this bar.
    if (family.acq_bar && !*family.acq_bar)
        *family.acq_bar = bar_;
    // Created here because FormShow redraws the chart without testing the pointer.
    chart = new DiagramxLt(Panel_graph, 1, 257);
    largest = 0;
    cog_fill_chart(chart, family.table(0), largest, family.acq_legend_off);

    Timer_monitor_seriale = new QTimer(this);
    Timer_monitor_seriale->setInterval(1);
    connect(Timer_monitor_seriale, &QTimer::timeout, this, [this] { Timer_monitor_serialeTimer(); });
    Timer_ctrl = new QTimer(this);
    Timer_ctrl->setInterval(30);
    connect(Timer_ctrl, &QTimer::timeout, this, [this] { Timer_ctrlTimer(); });
}

TForm_tar_cog::~TForm_tar_cog()
{
    FormClose();
    if (Form_tar_cog == this)
        Form_tar_cog = nullptr;
}

void TForm_tar_cog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show, such as restoring a minimised window, must not run FormShow, which would
    // wipe the messages and the position during a run.
    if (!e->spontaneous())
        FormShow();
}

void TForm_tar_cog::FormShow()
{
    Panel_debug->hide();
    tar_cog_set_texts(this);
    chart->redraw();
    Panel_posizione->setText(QStringLiteral("-----"));
    cog_fill_grid(StringGrid_cog, family.table(0));
    RichEdit_taratura->clear();
    draw_rotor(0, 1);
    monitor_ran = true;
    // Starts the 300 ms grace period for a missing link at the moment of opening, not at a stale
    // or zero time.
    last_link_ok = now32();
    if (bar_)
        bar_->redraw();
    Timer_monitor_seriale->start();
}

void tar_cog_set_texts(TForm_tar_cog* w)
{
    if (!w)
        return;
    w->setWindowTitle(msg3(msgc_cog_caption));
    w->GroupBox_cog->setTitle(msg3(msgc_cog_group));
    w->Panel_pos->setCaption(msg3(msg_position));
    w->BitBtn_close->setText(msg3(msg_close));
    w->GroupBox_tabella->setTitle(msg3(msgc_table));
    cog_grid_texts(w->StringGrid_cog);
}

void TForm_tar_cog::draw_rotor(std::uint16_t angle, unsigned f)
{
    // Converts 16-bit angle units to radians: 16384 becomes pi/2, a quarter turn.
    graph_rotx_draw_rotor(Image_rotor, double(angle) * 2 * M_PI / 65536, f);
}

// Replaces the whole message and records its kind in prompt_, so prompt() can report the state
// without reading the text. An empty list leaves a blank box, as at the start of a run.
void TForm_tar_cog::text_box(const QStringList& lines, const QColor& colour, bool bold, int size,
                             QPalette::ColorRole bg, Prompt p)
{
    prompt_ = p;
    RichEdit_taratura->clear();
    QPalette pal = RichEdit_taratura->palette();
    // Copies the colour of another role into Base. Callers pass Window or ToolTipBase, which are
    // not altered here, so repeated calls do not drift.
    pal.setColor(QPalette::Base, pal.color(bg));
    RichEdit_taratura->setPalette(pal);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(size);
    f.setBold(bold);
    // Font and colour apply to text inserted afterwards, so they are set after the clear and
    // before the first append.
    RichEdit_taratura->setCurrentFont(f);
    RichEdit_taratura->setTextColor(colour);
    for (const QString& l : lines) {
        RichEdit_taratura->append(l);
        // Alignment belongs to the paragraph and is therefore set again for each line.
        RichEdit_taratura->setAlignment(Qt::AlignCenter);
    }
}

void TForm_tar_cog::BitBtn_startClick()
{
    if (family.alarm_word() != 0)
        return;
    // Monitor data and per-run state are reset before the command goes out, so that the new run is
    // not judged by an earlier one.
    family.reset_monitor();
    largest = 0;
    // 255 differs from the phases shown during a run, so the first phase is announced even if it
    // equals the last one of the previous run.
    last_phase_shown = 255;
    start_time = now32();
    // Drops the error and reported bits and sets the started bit: 0x07 becomes 0x01.
    flags = std::uint8_t((flags & ~0x06) | 0x01);
    text_box({}, Qt::blue, false, 16, QPalette::Window, Prompt::started);
    family.send_cmd_val(8, 1);
    running = true;
}

void TForm_tar_cog::BitBtn_stopClick()
{
    if (family.alarm_word() != 0)
        return;
    family.send_cmd_val(8, 0);
    running = false;
    BitBtn_stop->setEnabled(false);
    BitBtn_close->setEnabled(true);
    BitBtn_start->setEnabled(true);
    ProgressBar_cog->setValue(0);
    text_box({msg3(msgz_completed)}, Qt::black, false, 16, QPalette::ToolTipBase, Prompt::stopped);
}

// Acts once per run, when the error bit is set and the reported bit is not.
void TForm_tar_cog::Timer_ctrlTimer()
{
    if (!(flags & 0x02) || (flags & 0x04))
        return;
    // Set, and the timer stopped, before the message box opens: its modal loop keeps delivering
    // timer events, which could otherwise open a second box.
    flags |= 0x04;
    family.send_cmd_val(8, 0);
    Timer_ctrl->stop();
    running = false;
    BitBtn_stop->setEnabled(false);
    BitBtn_close->setEnabled(true);
    BitBtn_start->setEnabled(true);
    ProgressBar_cog->setValue(0);
    ui_message_box(this, msg3(msgc_zero_search_error), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
}

// One monitor step: link check, button states, then, during a run, a query and the evaluation of a
// fresh reply. The order matters, as the later parts rely on a working link.
void TForm_tar_cog::Timer_monitor_serialeTimer()
{
    const std::uint32_t now = now32();
    if (!family.link_up()) {
        // Shorter dropouts are ignored. monitor_ran makes the handling happen once per loss; it is
        // set again at the end of a step with a working link.
        if (now - last_link_ok >= 300 && monitor_ran) {
            if (running)
                text_box({msg3(msgz_incomplete)}, Qt::red, true, 14, QPalette::ToolTipBase, Prompt::incomplete);
            BitBtn_start->setEnabled(false);
            BitBtn_stop->setEnabled(false);
            BitBtn_close->setEnabled(true);
            monitor_ran = false;
            running = false;
        }
        return;
    }
    last_link_ok = now;
    const std::uint32_t alarms = family.alarm_word();
    // Start is blocked while the drive is enabled or in alarm, and comes back only when no run is
    // active.
    if (family.enabled() || alarms != 0)
        BitBtn_start->setEnabled(false);
    else if (!running)
        BitBtn_start->setEnabled(true);
    // Keeps the two buttons opposite: if both are disabled stop is enabled, if both are enabled
    // stop is disabled.
    if (BitBtn_stop->isEnabled() == BitBtn_start->isEnabled())
        BitBtn_stop->setEnabled(!BitBtn_start->isEnabled());

    if (running && (family.feedback_type() != 0 || family.autophased())) {
        // A query is added only while the queue is short, since a 1 ms timer could otherwise fill
        // it faster than it empties.
        if (family.queue_below(10))
            family.send_cmd(9);
        const CogMonitor m = family.take_monitor();
        if (m.fresh) {
            if (m.step == 1 && m.counter > ZERO_SEARCH_LIMIT) {
                flags |= 0x02;
                // The error also clears running further down in this same step, so later ticks do
                // not reach this start() and restart the 30 ms interval before it expires.
                if (!(flags & 0x04))
                    Timer_ctrl->start();
            }
            BitBtn_close->setEnabled(false);
            if (m.step < family.done_step) {
                if (now - last_progress > 300) {
                    last_progress = now;
                    // Shows activity, not the share of work done: 5 is added at most once per 300
                    // ms, and 100 is followed by 0.
                    const int v = ProgressBar_cog->value();
                    ProgressBar_cog->setValue(v >= 100 ? 0 : v + 5);
                }
            } else {
                // Ends the queries: the next tick no longer enters this block.
                running = false;
                BitBtn_start->setEnabled(true);
                BitBtn_close->setEnabled(true);
                draw_rotor(m.angle, 1);
                ProgressBar_cog->setValue(100);
                text_box({msg3(msgc_cog_acquisition) + " Ok!"}, Qt::darkGreen, false, 16, QPalette::Window,
                         Prompt::done);
                if (family.show_motor_values)
                    family.show_motor_values(0);
                if (family.show_feedback_values)
                    family.show_feedback_values(0);
            }
            if (m.table_ready) {
                const std::int8_t* table = family.table(0);
                for (std::uint32_t i = 0; i < 256; ++i) {
                    const double v = table[i];
                    chart->set_sample(&v, 1, i);
                    largest = std::max(largest, std::fabs(v));
                }
                _Dlt_Scale& sc = chart->layout.scales[0];
                // The range only grows, with 20 % headroom and symmetric about zero: a largest
                // value of 100 gives -120 to 120 unless the range already reaches that far.
                if (1.2 * largest > sc.fixed_max) {
                    sc.fixed_max = 1.2 * largest;
                    sc.fixed_min = -1.2 * largest;
                }
                cog_fill_grid(StringGrid_cog, table);
                chart->redraw();
            }
            if (m.step <= family.done_step) {
                if (m.step <= 1) {
                    if (now - last_blink >= 300) {
                        last_blink = now;
                        blink = !blink;
                    }
                    // In steps 0 and 1 the last argument alternates every 300 ms, but stays 1 from
                    // 64512 up, the last 1024 units (5.625 degrees) before the full turn.
                    draw_rotor(m.angle, (m.angle >= 64512 || blink) ? 1 : 0);
                } else {
                    draw_rotor(m.angle, 3);
                }
                Panel_posizione->setText(cog_angle_text(m.angle));
            }
            const bool error = (flags & 0x02) != 0;
            // A changed procedure code is only stored on the reply that brings it, and the phase
            // text follows on the next one. With last_code 0, a reply with code 6 and step 1
            // stores 6; the next such reply shows the zero-search text.
            if (m.proc != last_code || alarms != 0 || error) {
                last_code = m.proc;
                // Leaving the cogging procedure counts as incomplete unless the step is done_step,
                // the regular end.
                if (alarms != 0 || error || (m.proc != PROC_COGGING && m.step != family.done_step)) {
                    running = false;
                    text_box({msg3(msgz_incomplete)}, Qt::red, true, 14, QPalette::ToolTipBase, Prompt::incomplete);
                }
            } else if (m.step != last_phase_shown && m.step < family.done_step) {
                last_phase_shown = m.step;
                QStringList lines{msg3(msg_caption_attention)};
                if (m.step == 1)
                    lines << msg3(msgc_zero_search);
                else if (m.step == 2)
                    lines << msg3(msgc_cog_acquisition);
                text_box(lines, Qt::darkGreen, false, 16, QPalette::Window, Prompt::phase);
            }
        }
    } else if (!BitBtn_close->isEnabled()) {
        BitBtn_close->setEnabled(true);
    }
    monitor_ran = true;
}

void TForm_tar_cog::keyPressEvent(QKeyEvent* e)
{
    // Comes before the base class, because QDialog answers Escape by closing the window.
    if (family.start_stop_keys && ui_escape_presses(e, BitBtn_stop))
        return;
    QDialog::keyPressEvent(e);
}

void TForm_tar_cog::done(int result)
{
    // Stops the drive and the timers before QDialog::done hides the window and ends exec().
    FormClose();
    QDialog::done(result);
}

void TForm_tar_cog::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    // The monitor step writes to the chart, so the timers stop before the chart is deleted.
    Timer_monitor_seriale->stop();
    Timer_ctrl->stop();
    // A run still active is stopped on the drive too, which is possible only with the link up.
    if (family.link_up() && running) {
        family.send_cmd_val(8, 0);
        running = false;
    }
    delete chart;
    chart = nullptr;
    if (family.acq_bar && *family.acq_bar == bar_)
        *family.acq_bar = nullptr;
    stbar_delete_bar(&bar_);
}
