/*
 * Builds the window common to the zeroing wizards and runs it from a 1 ms timer. Each tick checks
 * the link, refreshes the current bar and buttons, queues a monitor query and turns the drive's
 * reply into prompts and progress. The drive's procedure code decides whether a run is on; the
 * button handlers only send commands and set the display until the next tick. Codes and read-outs
 * come through the kind record, the link and drive data through the family record. Closing stops
 * the timer before the drive is told and the status bar released, and this happens once per
 * window.
 */
#include "zeroing/Azzera_wizard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/Clock.h"
#include "core/Graph_rotx.h"
#include "core/Stbarx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "platform/Ukeys.h"
#include "zeroing/Azzera_msg.h"

namespace {
// Times are kept in 32 bits and compared by unsigned subtraction, which stays right when the
// counter wraps: from 4294967290 to 294 is 300 ms.
std::uint32_t now32() { return std::uint32_t(clock_now_ms()); }

// These cells are shared by all the windows of the program; each constructor overwrites their draw
// functions with those of its own family.
_Stb_Cell stb_com{0, 0, 0, 115, nullptr};
_Stb_Cell stb_alarm{0, 0, 0, 115, nullptr};
_Stb_Cell* stb_cells[3] = {&stb_com, &stb_alarm, nullptr};

QLabel* readout(QWidget* parent, const char* name, int width)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFixedWidth(width);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}
}  // namespace

// Both records are kept by reference and used until the destructor, so they must outlive the
// window. show_values must be set in the kind record, as it is called without a test; after_loss
// and after_tick may be null.
TForm_Azzera_Base::TForm_Azzera_Base(QWidget* owner, const AzzeraKind& k, const AzzeraFamily& f)
    : QDialog(owner), kind(k), family(f)
{
    auto* top = new QVBoxLayout(this);
    // Tight margins: picture, current bar and button column fill the 441 pixels.
    top->setContentsMargins(4, 4, 4, 4);
    top->setSpacing(4);

    GroupBox_azzera = new QGroupBox(this);
    GroupBox_azzera->setObjectName("GroupBox_azzera");
    auto* g = new QVBoxLayout(GroupBox_azzera);
    g->setContentsMargins(4, 4, 4, 4);
    g->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    // The fixed widths add up to 269 + 50 + 92 = 411; two gaps and the margins of the group and
    // the window bring this to 435 before the group's frame.
    Image_encoder_and_hall = new Uimage(GroupBox_azzera);
    Image_encoder_and_hall->setObjectName("Image_encoder_and_hall");
    Image_encoder_and_hall->setFixedSize(269, 230);
    Image_bar_current = new Uimage(GroupBox_azzera);
    Image_bar_current->setObjectName("Image_bar_current");
    Image_bar_current->setFixedSize(50, 230);
    row->addWidget(Image_encoder_and_hall);
    row->addWidget(Image_bar_current);
    Panel_buttons = new QWidget(GroupBox_azzera);
    Panel_buttons->setFixedWidth(92);
    auto* col = new QVBoxLayout(Panel_buttons);
    col->setContentsMargins(0, 0, 0, 0);
    BitBtn_start = button(Panel_buttons, "BitBtn_start", " Start");
    BitBtn_start->setDefault(true);
    BitBtn_stop = button(Panel_buttons, "BitBtn_stop", "Stop");
    // Qt makes a focused auto-default button the one that Enter presses. Turning this off on the
    // other buttons keeps Enter on Start.
    BitBtn_stop->setAutoDefault(false);
    // Left without text here, like the group title and the panel captions, until
    // azzera_set_common_texts() fills them in.
    BitBtn_close = button(Panel_buttons, "BitBtn_close", QString());
    BitBtn_close->setAutoDefault(false);
    col->addWidget(BitBtn_start);
    col->addWidget(BitBtn_stop);
    col->addWidget(BitBtn_close);
    col->addStretch(1);
    row->addWidget(Panel_buttons);
    g->addLayout(row);

    Panel_offset_sensor = new Upanel(GroupBox_azzera);
    Panel_offset_sensor->setObjectName("Panel_offset_sensor");
    Panel_offset_pos_sensor_grad = readout(Panel_offset_sensor, "Panel_offset_pos_sensor_grad", 80);
    Panel_offset_pos_sensor_count = readout(Panel_offset_sensor, "Panel_offset_pos_sensor_count", 70);
    Panel_offset_sensor->addRight(Panel_offset_pos_sensor_grad);
    Panel_offset_sensor->addRight(Panel_offset_pos_sensor_count);
    g->addWidget(Panel_offset_sensor);
    Panel_angolo_elettrico = new Upanel(GroupBox_azzera);
    Panel_angolo_elettrico->setObjectName("Panel_angolo_elettrico");
    Panel_angolo_elettrico_grad = readout(Panel_angolo_elettrico, "Panel_angolo_elettrico_grad", 80);
    Panel_angolo_elettrico_count = readout(Panel_angolo_elettrico, "Panel_angolo_elettrico_count", 70);
    Panel_angolo_elettrico->addRight(Panel_angolo_elettrico_grad);
    Panel_angolo_elettrico->addRight(Panel_angolo_elettrico_count);
    g->addWidget(Panel_angolo_elettrico);
    top->addWidget(GroupBox_azzera);

    ProgressBar_tar_sensor = new QProgressBar(this);
    ProgressBar_tar_sensor->setObjectName("ProgressBar_tar_sensor");
    ProgressBar_tar_sensor->setRange(0, 100);
    ProgressBar_tar_sensor->setValue(0);
    ProgressBar_tar_sensor->setTextVisible(false);
    ProgressBar_tar_sensor->setFixedHeight(16);
    top->addWidget(ProgressBar_tar_sensor);

    RichEdit_taratura = new QTextEdit(this);
    RichEdit_taratura->setObjectName("RichEdit_taratura");
    RichEdit_taratura->setReadOnly(true);
    RichEdit_taratura->setFocusPolicy(Qt::NoFocus);  // a message area: the keys go to the buttons
    RichEdit_taratura->setMinimumHeight(70);
    top->addWidget(RichEdit_taratura, 1);

    Panel_debx = new QWidget(this);
    Panel_debx->setObjectName("Panel_debx");
    auto* deb = new QHBoxLayout(Panel_debx);
    deb->setContentsMargins(0, 0, 0, 0);
    BitBtn_F1 = button(Panel_debx, "BitBtn_F1", "F1");
    BitBtn_F2 = button(Panel_debx, "BitBtn_F2", "F2");
    BitBtn_Terminal = button(Panel_debx, "BitBtn_Terminal", "T");
    BitBtn_Terminal->setToolTip(msgz_terminal_hint);
    for (QPushButton* b : {BitBtn_F1, BitBtn_F2, BitBtn_Terminal}) {
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        deb->addWidget(b);
    }
    Panel_deb1 = readout(Panel_debx, "Panel_deb1", 60);
    Panel_deb2 = readout(Panel_debx, "Panel_deb2", 60);
    Panel_deb3 = readout(Panel_debx, "Panel_deb3", 60);
    deb->addWidget(Panel_deb1);
    deb->addWidget(Panel_deb2);
    deb->addWidget(Panel_deb3);
    deb->addStretch(1);
    top->addWidget(Panel_debx);

    PanelTar_Pos_SensorStb = new QWidget(this);
    PanelTar_Pos_SensorStb->setObjectName("PanelTar_Pos_SensorStb");
    PanelTar_Pos_SensorStb->setFixedHeight(20);
    top->addWidget(PanelTar_Pos_SensorStb);

    connect(BitBtn_start, &QPushButton::clicked, this, [this] { BitBtn_startClick(); });
    connect(BitBtn_stop, &QPushButton::clicked, this, [this] { BitBtn_stopClick(); });
    // reject() ends in done(), so Close goes through the same shutdown as any other way of ending
    // the dialog.
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { reject(); });
    connect(BitBtn_Terminal, &QPushButton::clicked, this, [this] { BitBtn_TerminalClick(); });
    // Esc presses Stop wherever the focus is in the window, also in an edit whose key
    // filter keeps Esc to itself: a run the user wants to stop is never held.
    ui_escape_shortcut(this, BitBtn_stop);

    // Create: the status bar with the link and alarm cells.
    running = false;
    stb_com.draw = family.draw_com_state ? family.draw_com_state() : nullptr;
    stb_alarm.draw = family.draw_alarm_state ? family.draw_alarm_state() : nullptr;
    bar_ = new Stbarx(PanelTar_Pos_SensorStb, stb_cells, 0);
    // The family's pointer is taken only when free; a bar already registered there stays, and
    // close_common() gives back only this window's own.
    if (family.calib_bar && !*family.calib_bar)
        *family.calib_bar = bar_;

    Timer_monitor_seriale = new QTimer(this);
    Timer_monitor_seriale->setInterval(1);
    connect(Timer_monitor_seriale, &QTimer::timeout, this, [this] {
        // The shared step goes first, so after_tick and the two service read-outs see the buttons
        // and the run state of this same tick.
        monitor_step();
        if (kind.after_tick)
            kind.after_tick(*this);
        const AzzeraMonitor m = monitor();
        Panel_deb1->setText(QString::number(m.proc_code));
        Panel_deb2->setText(QString::number(m.step));
    });
    // Started last, when all the controls the tick touches exist. From here on ticks come whenever
    // events are processed, even before the window is shown.
    Timer_monitor_seriale->start();
}

// Covers a window deleted without passing through done(). The child widgets are still alive at
// this point, so the timer can be stopped.
TForm_Azzera_Base::~TForm_Azzera_Base() { close_common(); }

void TForm_Azzera_Base::draw_current_bar(std::int16_t current)
{
    // The nominal current is read at each drawing, but the tick draws only when the current
    // changes; a new nominal value appears with the next change.
    graph_rotx_draw_dial(Image_bar_current, current, *family.fields().nominal_current, "0.00", "A");
}

void TForm_Azzera_Base::show_common()
{
    // Clears what an earlier run left in the monitor area, so the first ticks do not take an old
    // procedure code for a running one.
    clear_monitor();
    last_blink = now32();
    blink_bit = false;
    completion_bit = false;
    cached_offset = 0;
    cached_angle = 0;
    shown_current = 0;
    // Drawn directly, since with shown_current at 0 the tick would not draw a bar for a current of
    // 0.
    draw_current_bar(0);
    prompt_ = Prompt::none;
    RichEdit_taratura->clear();
}

void TForm_Azzera_Base::show_prompt(Prompt p)
{
    prompt_ = p;
    QTextEdit* t = RichEdit_taratura;
    t->clear();
    QStringList lines;
    QColor colour = Qt::blue;
    bool bold = false;
    int size = 16;
    bool info = false;
    switch (p) {
    // The box is already empty; its colours stay as the last prompt left them.
    case Prompt::none: return;
    case Prompt::waiting: lines = {msg3(msg_caption_attention), msg3(msgz_wait_positioning)}; break;
    // The empty first line keeps the second in place, so only the heading blinks.
    case Prompt::waiting_blank: lines = {QString(), msg3(msgz_wait_positioning)}; break;
    case Prompt::in_position:
        lines = {msg3(msgz_in_position)};
        colour = QColor(0, 128, 0);
        break;
    case Prompt::stopped:
        lines = {msg3(msgz_completed)};
        colour = Qt::black;
        info = true;
        break;
    case Prompt::incomplete:
        lines = {msg3(msgz_incomplete)};
        colour = Qt::red;
        bold = true;
        size = 14;
        info = true;
        break;
    }
    QPalette pal = t->palette();
    // Final messages get the tool-tip colour as background; the others blend into the window.
    pal.setColor(QPalette::Base, info ? pal.color(QPalette::ToolTipBase) : pal.color(QPalette::Window));
    t->setPalette(pal);
    QFont f = t->font();
    f.setPointSize(size);
    f.setBold(bold);
    QTextCharFormat cf;
    cf.setFont(f);
    cf.setForeground(colour);
    QTextBlockFormat bf;
    bf.setAlignment(Qt::AlignCenter);
    QTextCursor c(t->document());
    for (int i = 0; i < lines.size(); ++i) {
        // A cleared document already has one block, so the first line formats that one; inserting
        // a block would leave an empty line on top.
        if (i == 0)
            c.setBlockFormat(bf);
        else
            c.insertBlock(bf);
        // An empty line takes its height from the block's character format. Without this the blank
        // prompt would have a lower first line and the text would jump at each blink.
        c.setBlockCharFormat(cf);
        c.insertText(lines[i], cf);
    }
}

void TForm_Azzera_Base::set_enabled_if_differs(QWidget* w, bool on)
{
    // The tick calls this every millisecond, so the control is touched only on a real change.
    if (w->isEnabled() != on)
        w->setEnabled(on);
}

void TForm_Azzera_Base::BitBtn_startClick()
{
    // The button may show enabled for a tick after the drive changed: the handler
    // itself checks that the drive answers, has no alarm and is not powered, and that
    // the user holds the service access.
    const AzzeraDrive d = family.drive();
    if (d.alarms != 0 || !family.drive_answers() || d.powered || !family.service_access())
        return;
    // The old monitor data and the new-data mark are cleared before the start command goes out, so
    // nothing received earlier is read as progress of this run.
    family.clear_monitor(kind.query, true);
    last_blink = now32();
    // Matches the prompt shown below: the first flip, after more than a second, gives the blank
    // one.
    blink_bit = true;
    completion_bit = false;
    family.clear_new_data();
    show_prompt(Prompt::waiting);
    family.send_cmd_val(kind.start_code, 1);
    // Provisional: the next tick that gets past the link check sets it from the procedure code.
    running = true;
}

void TForm_Azzera_Base::BitBtn_stopClick()
{
    // Stopping stays possible while the drive is powered by the procedure.
    if (family.drive().alarms != 0 || !family.drive_answers() || !family.service_access())
        return;
    family.send_cmd_val(kind.stop_code, 0);
    running = false;
    // Immediate feedback only. The next tick applies the powered rule again, so Start and Close go
    // back to disabled while the drive is still powered.
    BitBtn_stop->setEnabled(false);
    BitBtn_close->setEnabled(true);
    BitBtn_start->setEnabled(true);
    ProgressBar_tar_sensor->setValue(0);
    show_prompt(Prompt::stopped);
}

void TForm_Azzera_Base::BitBtn_TerminalClick()
{
    if (family.open_terminal)
        family.open_terminal(this);
}

// Called on every tick while the link is down, so each part has to be harmless when repeated. The
// bar is redrawn only if it showed a current, and the end of a run is reported once, guarded by
// monitor_ran.
void TForm_Azzera_Base::link_loss()
{
    if (shown_current != 0) {
        shown_current = 0;
        draw_current_bar(0);
    }
    if (monitor_ran) {
        if (running) {
            show_prompt(Prompt::incomplete);
            // after_loss comes first so that show_values displays whatever it has changed.
            if (kind.after_loss)
                kind.after_loss(*this);
            kind.show_values(*this);
        }
        monitor_ran = false;
        running = false;
    }
    completion_bit = false;
    set_enabled_if_differs(BitBtn_start, false);
    set_enabled_if_differs(BitBtn_stop, false);
    set_enabled_if_differs(BitBtn_close, true);
}

void TForm_Azzera_Base::monitor_step()
{
    const std::uint32_t now = now32();
    // Link supervision: a gap shorter than 300 ms is ignored.
    if (!family.drive_answers()) {
        // With the last answer at 5000 ms, a tick at 5299 carries on with the data at hand and one
        // at 5300 declares the loss. last_link_ok starts at 0, so a window opened without a link
        // normally reports the loss on its first tick.
        if (std::uint32_t(now - last_link_ok) >= 300) {
            link_loss();
            return;
        }
    } else {
        last_link_ok = now;
    }
    const AzzeraDrive st = family.drive();
    if (st.current != shown_current) {
        shown_current = st.current;
        draw_current_bar(shown_current);
    }
    // With an alarm only Close is left. Otherwise Start follows the power state, Stop is its
    // opposite and Close equals Start: a powered drive gives Start off, Stop on, Close off.
    if (st.alarms != 0) {
        set_enabled_if_differs(BitBtn_start, false);
        set_enabled_if_differs(BitBtn_stop, false);
        set_enabled_if_differs(BitBtn_close, true);
    } else {
        set_enabled_if_differs(BitBtn_start, !st.powered);
        if (BitBtn_stop->isEnabled() == BitBtn_start->isEnabled())
            BitBtn_stop->setEnabled(!BitBtn_start->isEnabled());
        if (BitBtn_close->isEnabled() != BitBtn_start->isEnabled())
            BitBtn_close->setEnabled(BitBtn_start->isEnabled());
    }
    // Ticks can come faster than the link answers; the limit stops queries from piling up ahead of
    // the Start and Stop commands.
    if (family.queue_count() < 10)
        family.send_cmd(kind.query);
    const AzzeraMonitor m = monitor();
    // The drive has the last word: a run it ends by itself, or one not begun from this window, is
    // seen here.
    running = m.proc_code == kind.running_code;
    // The order matters: the new-data mark is not taken while no run is on.
    if (running && family.take_new_data()) {
        kind.show_values(*this);
        if (m.step >= kind.in_position) {
            // The bit shows the in-position prompt once instead of rewriting the text with each
            // reply.
            if (!completion_bit) {
                completion_bit = true;
                show_prompt(Prompt::in_position);
            }
        } else if (std::uint32_t(now - last_blink) > 1000) {
            // Falling back below the in-position step allows that prompt to appear again later.
            // last_blink stands still while in position, so after a longer stay the waiting text
            // returns at once.
            completion_bit = false;
            last_blink = now;
            blink_bit = !blink_bit;
            show_prompt(blink_bit ? Prompt::waiting : Prompt::waiting_blank);
        }
        if (std::uint32_t(now - last_progress) > 300) {
            last_progress = now;
            const int v = ProgressBar_tar_sensor->value();
            // A sign of activity, not a measure: 5 more at each step of over 300 ms, and from 100
            // back to 0. It moves only when new data arrives, so it halts if the drive falls
            // silent.
            ProgressBar_tar_sensor->setValue(v < ProgressBar_tar_sensor->maximum() ? v + 5 : 0);
        }
        if (st.alarms != 0) {
            running = false;
            show_prompt(Prompt::incomplete);
            ProgressBar_tar_sensor->setValue(0);
        }
    }
    // Also covers a run that the drive ended without Stop or an alarm.
    if (!running && ProgressBar_tar_sensor->value() != 0)
        ProgressBar_tar_sensor->setValue(0);
    // Tells link_loss() that a full tick has run since the last loss, so there is something to
    // wind up.
    monitor_ran = true;
}

void TForm_Azzera_Base::keyPressEvent(QKeyEvent* e)
{
    // QDialog's own handler would take Esc as reject() and close the window; the remaining keys go
    // to it, among them Enter for the default button.
    if (!ui_escape_presses(e, BitBtn_stop))
        QDialog::keyPressEvent(e);
}

void TForm_Azzera_Base::done(int result)
{
    // Shut down before the base class hides the dialog and reports its result, so whoever reacts
    // to that finds the timer stopped and the bar released.
    close_common();
    QDialog::done(result);
}

void TForm_Azzera_Base::close_common()
{
    // done() and the destructor both come here, and the second call must not delete the bar or
    // send the command again. Nothing in this class clears the flag or restarts the timer, so one
    // window object serves one opening.
    if (closed_)
        return;
    closed_ = true;
    Timer_monitor_seriale->stop();
    // The drive is told only if a run was on and the link still answers.
    if (family.drive_answers() && running) {
        family.send_cmd_val(kind.close_code, 0);
        running = false;
    }
    if (family.calib_bar && *family.calib_bar == bar_)
        *family.calib_bar = nullptr;
    delete bar_;
    bar_ = nullptr;
}

// Texts are taken in the language valid at the call. It needs a fully constructed window, as it
// writes straight to its controls.
void azzera_set_common_texts(TForm_Azzera_Base& w)
{
    w.setWindowTitle(msg3(msgz_caption));
    w.GroupBox_azzera->setTitle(msg3(msgz_group));
    w.Panel_angolo_elettrico->setCaption(msg3(msgz_electrical_angle) + QString::fromUtf8(msgz_count_degrees));
    w.Panel_offset_sensor->setCaption(msg3(msgz_sensor_offset) + QString::fromUtf8(msgz_count_degrees));
    w.BitBtn_close->setText(msg3(msg_close));
}
