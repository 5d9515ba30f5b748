/*
 * Calibration dialog for the motor's position sensor: it starts the procedure on the drive,
 * follows it, and stores the result in parameter set 0. A 1 ms timer runs from FormShow to
 * FormClose; while a run is on, it requests data from the drive and copies the answer out of the
 * shared query record under its lock. The phase in that copy drives the rotor picture, the
 * progress bar and the end of the run. Start, Stop and the timer share the running flag, and mode
 * decides both the start command and whether an offset is stored. FormClose does its work once,
 * whether reached through done() or the destructor.
 */
#include "kx2/calib/KX2tar_pos_sensor.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>
#include <mutex>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Graph_rotx.h"
#include "core/Stbarx.h"
#include "kx2/calib/KX2calib.h"
#include "kx2/calib/KX2calib_msg.h"
#include "kx2/calib/KX2tar_pos_sensor_ck.h"
#include "kx2/zeroing/KX2azzera.h"
#include "zeroing/Azzera_msg.h"
#include "link/Comx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

using kx2::L;

TKX2Form_tar_pos_sensor* KX2Form_tar_pos_sensor = nullptr;

namespace {
// The count is cut to 32 bits and wraps. Unsigned differences such as now - last_blink stay right
// across the wrap, so compare elapsed times, not the raw values.
std::uint32_t now32() { return std::uint32_t(clock_now_ms()); }

_Stb_Cell stb_com{0, 0, 0, 115, nullptr};
_Stb_Cell stb_alarm{0, 0, 0, 115, nullptr};
// The null entry ends the list, as no count is passed to Stbarx.
_Stb_Cell* stb_cells[3] = {&stb_com, &stb_alarm, nullptr};
constexpr int STB_CALIB = 6;
const QString dashes = QStringLiteral("-----");
// The proc_code expected while the calibration is running; a change to another code before phase 6
// counts as an aborted run.
constexpr std::uint16_t PROC_CALIBRATION = 3;

QLabel* readout(QWidget* parent, const char* name, int width)
{
    auto* l = new QLabel(dashes, parent);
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
    // In a QDialog an auto-default button can be pressed by the Enter key; this keeps Enter from
    // starting or stopping a run.
    b->setAutoDefault(false);
    return b;
}

// Snapshot of one answer, so that a timer tick works on values that belong together and does not
// hold the lock while drawing.
struct Monitor {
    std::uint8_t phase, pole, code;
    std::uint16_t angle;
    bool fresh;
};

// The query-2 data; consumes the new-data flag.
Monitor take_monitor()
{
    // Copy and flag reset share one lock, so fresh describes exactly the values copied. A second
    // call before new data arrives returns the same values with fresh false. The mask clears only
    // IMG_PROC_DATA and leaves the other image flags as they were.
    std::lock_guard lk(L().data_lock);
    const _Kx2_Query& q = L().query;
    Monitor m{q.phase, q.pole, q.proc_code, q.angle, (L().image_flags.load() & IMG_PROC_DATA) != 0};
    L().image_flags.fetch_and(std::uint8_t(~IMG_PROC_DATA));
    return m;
}

void set_text_box(QTextEdit* box, const QStringList& lines, const QColor& colour, bool bold, int size,
                  QPalette::ColorRole background)
{
    box->clear();
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, pal.color(background));
    box->setPalette(pal);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(size);
    f.setBold(bold);
    // Font and colour are set before the appends because they apply to text inserted afterwards.
    box->setCurrentFont(f);
    box->setTextColor(colour);
    for (const QString& l : lines) {
        box->append(l);
        // Alignment belongs to the current paragraph, so it is set again after each append.
        box->setAlignment(Qt::AlignCenter);
    }
}
}  // namespace

// 65536 counts make one turn. 1125 / 2048 is 36000 / 65536 reduced, giving hundredths of a degree,
// rounded down: 16384 * 1125 >> 11 = 9000, shown as 90.00. The highest count, 65535, gives 359.99,
// so 360.00 does not appear.
QString KX2tar_pos_sensor_degrees(std::uint16_t angle)
{
    const std::uint32_t hundredths = (std::uint32_t(angle) * 1125) >> 11;
    return QString::number(hundredths / 100.0, 'f', 2) + QString::fromUtf8(" \u00b0");
}

std::uint16_t KX2tar_pos_sensor_offset(std::uint16_t angle)
{
    // Hundredths of a degree, rounded down: 16384 gives 9000 and 65535 gives 35999, which fits 16
    // bits. The product can reach 2359260000, beyond a signed 32-bit integer, hence the unsigned
    // cast before multiplying.
    return std::uint16_t(std::uint32_t(angle) * 36000 / 65536);
}

TKX2Form_tar_pos_sensor::TKX2Form_tar_pos_sensor(QWidget* owner) : QDialog(owner)
{
    KX2Form_tar_pos_sensor = this;
    setObjectName("KX2Form_tar_pos_sensor");
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 4);
    GroupBox_taratura = new QGroupBox(this);
    GroupBox_taratura->setObjectName("GroupBox_taratura");
    auto* row = new QHBoxLayout(GroupBox_taratura);
    auto* left = new QVBoxLayout;
    Image_rotor = new Uimage(GroupBox_taratura);
    Image_rotor->setObjectName("Image_rotor");
    Image_rotor->setFixedSize(260, 230);
    left->addWidget(Image_rotor);
    Panel_pos = new Upanel(GroupBox_taratura);
    Panel_posizione = readout(Panel_pos, "Panel_posizione", 90);
    Panel_pos->addRight(Panel_posizione);
    left->addWidget(Panel_pos);
    Panel_poli = new Upanel(GroupBox_taratura);
    Panel_poli_motore = readout(Panel_poli, "Panel_poli_motore", 90);
    Panel_poli->addRight(Panel_poli_motore);
    left->addWidget(Panel_poli);
    Panel_offset = new Upanel(GroupBox_taratura);
    Panel_offset_pos_sensor_grad = readout(Panel_offset, "Panel_offset_pos_sensor_grad", 75);
    Panel_offset_pos_sensor = readout(Panel_offset, "Panel_offset_pos_sensor", 55);
    Panel_offset->addRight(Panel_offset_pos_sensor_grad);
    Panel_offset->addRight(Panel_offset_pos_sensor);
    left->addWidget(Panel_offset);
    row->addLayout(left);
    auto* col = new QVBoxLayout;
    BitBtn_start = button(GroupBox_taratura, "BitBtn_start", " Start");
    BitBtn_stop = button(GroupBox_taratura, "BitBtn_stop", "Stop");
    BitBtn_close = button(GroupBox_taratura, "BitBtn_close", QString());
    BitBtn_terminal = button(GroupBox_taratura, "BitBtn_terminal", "T");
    BitBtn_terminal->hide();
    for (QPushButton* b : {BitBtn_start, BitBtn_stop, BitBtn_close}) {
        b->setFixedWidth(90);
        col->addWidget(b);
    }
    col->addStretch(1);
    row->addLayout(col);
    top->addWidget(GroupBox_taratura);
    ProgressBar_tar_resolv = new QProgressBar(this);
    ProgressBar_tar_resolv->setObjectName("ProgressBar_tar_resolv");
    ProgressBar_tar_resolv->setRange(0, 100);
    ProgressBar_tar_resolv->setValue(0);
    ProgressBar_tar_resolv->setTextVisible(false);
    ProgressBar_tar_resolv->setFixedHeight(16);
    top->addWidget(ProgressBar_tar_resolv);
    RichEdit_taratura = new QTextEdit(this);
    RichEdit_taratura->setObjectName("RichEdit_taratura");
    RichEdit_taratura->setReadOnly(true);
    RichEdit_taratura->setFixedHeight(90);
    top->addWidget(RichEdit_taratura);
    PanelTar_Pos_SensorStb = new QWidget(this);
    PanelTar_Pos_SensorStb->setObjectName("PanelTar_Pos_SensorStb");
    PanelTar_Pos_SensorStb->setFixedHeight(20);
    top->addWidget(PanelTar_Pos_SensorStb);

    connect(BitBtn_start, &QPushButton::clicked, this, [this] { BitBtn_startClick(); });
    connect(BitBtn_stop, &QPushButton::clicked, this, [this] { BitBtn_stopClick(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { reject(); });
    connect(BitBtn_terminal, &QPushButton::clicked, this, [this] {
        if (KX2azzera_hooks.open_terminal)
            KX2azzera_hooks.open_terminal(this);
    });

    running = false;
    // The cells are shared by the whole file and have no draw function until the hooks are copied
    // here, which must come before the bar is built on them.
    stb_com.draw = KX2azzera_hooks.draw_com_state;
    stb_alarm.draw = KX2azzera_hooks.draw_alarm_state;
    bar_ = new Stbarx(PanelTar_Pos_SensorStb, stb_cells, 0);
    // The slot is taken only if free; FormClose gives it back only if it still holds this bar.
    if (!Qx.kx2.stb[STB_CALIB])
        Qx.kx2.stb[STB_CALIB] = bar_;
    Timer_monitor_seriale = new QTimer(this);
    Timer_monitor_seriale->setInterval(1);
    connect(Timer_monitor_seriale, &QTimer::timeout, this, [this] { Timer_monitor_serialeTimer(); });
}

TKX2Form_tar_pos_sensor::~TKX2Form_tar_pos_sensor()
{
    // Does nothing if done() has already closed the dialog.
    FormClose();
    // A later dialog overwrites the global pointer in its constructor, so it is cleared only while
    // it still points here.
    if (KX2Form_tar_pos_sensor == this)
        KX2Form_tar_pos_sensor = nullptr;
}

void TKX2Form_tar_pos_sensor::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; running FormShow then would wipe the readings of a run in progress.
    if (!e->spontaneous())
        FormShow();
}

void TKX2Form_tar_pos_sensor::FormShow()
{
    mode = KX2tar_pos_sensor_mode();
    KX2tar_pos_sensor_set_texts(this);
    for (QLabel* l : {Panel_posizione, Panel_poli_motore, Panel_offset_pos_sensor_grad, Panel_offset_pos_sensor})
        l->setText(dashes);
    RichEdit_taratura->clear();
    // Together with last_link_ok this gives the link a fresh 300 ms before the timer treats it as
    // lost.
    monitor_ran = true;
    last_link_ok = now32();
    draw_rotor(0, 1);
    if (bar_)
        bar_->redraw();
    Timer_monitor_seriale->start();
}

void KX2tar_pos_sensor_set_texts(TKX2Form_tar_pos_sensor* w)
{
    if (!w)
        return;
    w->setWindowTitle(msg3(msgc_sensor_tuning));
    w->GroupBox_taratura->setTitle(msg3(msgc_sensor_tuning));
    w->Panel_pos->setCaption(msg3(msg_position));
    w->Panel_poli->setCaption(msg3(msgz_ck_poles));
    w->Panel_offset->setCaption(msg3(msgc_offset));
    w->BitBtn_close->setText(msg3(msg_close));
}

void TKX2Form_tar_pos_sensor::draw_rotor(std::uint16_t angle, unsigned flags)
{
    // Counts to radians, 65536 per turn: 16384 becomes pi / 2.
    graph_rotx_draw_rotor(Image_rotor, double(angle) * 2 * M_PI / 65536, flags);
}

void TKX2Form_tar_pos_sensor::show_prompt(Prompt p)
{
    prompt_ = p;
    // Uses the mode read at the last show or Start, so the closing message names the procedure
    // that was started.
    const QString mode_text = msg3(msgc_mode_text[mode ? 1 : 0]);
    switch (p) {
    case Prompt::started:
        set_text_box(RichEdit_taratura, {msg3(msgc_tuning), " ", mode_text + "...."}, Qt::darkGreen, false, 15,
                     QPalette::Window);
        break;
    case Prompt::done:
        set_text_box(RichEdit_taratura, {msg3(msgc_tuning), " ", mode_text + " Ok!"}, Qt::darkGreen, false, 16,
                     QPalette::Window);
        break;
    case Prompt::stopped:
        set_text_box(RichEdit_taratura, {msg3(msgz_incomplete), msg3(msgc_restart)}, Qt::red, false, 12,
                     QPalette::ToolTipBase);
        break;
    case Prompt::incomplete:
        set_text_box(RichEdit_taratura, {msg3(msgz_incomplete)}, Qt::red, true, 14, QPalette::ToolTipBase);
        break;
    case Prompt::none: RichEdit_taratura->clear(); break;
    }
}

void TKX2Form_tar_pos_sensor::BitBtn_startClick()
{
    if (KX2calib_alarm_word() != 0)
        return;
    {
        // The old answer and its new-data flag are cleared before the start command goes out.
        // Otherwise a phase 6 left from the previous run would end this one on the first tick and
        // store the old values.
        std::lock_guard lk(L().data_lock);
        _Kx2_Query& q = L().query;
        q.phase = 0;
        q.pole = 0;
        q.angle = 0;
        q.proc_code = 0;
        L().image_flags.fetch_and(std::uint8_t(~IMG_PROC_DATA));
    }
    mode = KX2tar_pos_sensor_mode();
    last_blink = now32();
    last_pole = 0;
    // Zero matches the cleared proc_code, so answers that still carry code 0 before the procedure
    // begins are not taken as an abort.
    last_code = 0;
    for (QLabel* l : {Panel_posizione, Panel_poli_motore, Panel_offset_pos_sensor_grad, Panel_offset_pos_sensor})
        l->setText(dashes);
    show_prompt(Prompt::started);
    if (mode)
        KX2com_send_cmd_val(5, 1);
    else
        KX2com_send_cmd_val(0, 1);
    running = true;
}

void TKX2Form_tar_pos_sensor::BitBtn_stopClick()
{
    if (KX2calib_alarm_word() != 0)
        return;
    // The same stop command serves both modes, though they start with different commands.
    KX2com_send_cmd_val(0, 0);
    running = false;
    BitBtn_stop->setEnabled(false);
    BitBtn_close->setEnabled(true);
    show_prompt(Prompt::stopped);
}

void TKX2Form_tar_pos_sensor::Timer_monitor_serialeTimer()
{
    const std::uint32_t now = now32();
    if (!KX2calib_compatible()) {
        // A shorter gap only skips the tick and leaves buttons and run state alone. After 300 ms
        // the run is given up and Close is freed; monitor_ran makes this happen once per loss.
        if (now - last_link_ok >= 300) {
            if (monitor_ran) {
                if (running)
                    show_prompt(Prompt::incomplete);
                BitBtn_start->setEnabled(false);
                BitBtn_stop->setEnabled(false);
                BitBtn_close->setEnabled(true);
                monitor_ran = false;
                running = false;
            }
        }
        return;
    }
    last_link_ok = now;
    const std::uint32_t alarms = KX2calib_alarm_word();
    if (KX2calib_powered() || alarms != 0)
        BitBtn_start->setEnabled(false);
    else if (!running)
        BitBtn_start->setEnabled(true);
    // Stop is kept as the opposite of Start: when both are in the same state, Stop is the one that
    // changes.
    if (BitBtn_stop->isEnabled() == BitBtn_start->isEnabled())
        BitBtn_stop->setEnabled(!BitBtn_start->isEnabled());

    if (running) {
        // The timer ticks each millisecond, so a request is added only while the queue is short;
        // otherwise requests would pile up faster than they are answered.
        if (KX2calib_queue_below(10))
            KX2com_send_cmd(2);
        const Monitor m = take_monitor();
        if (m.fresh) {
            BitBtn_close->setEnabled(false);
            if (m.phase < 6) {
                // The bar shows activity, not a measured share of the work: 5 per step, at most
                // one step in 300 ms, so 0 to 100 takes a little over 6 seconds, then it starts
                // again from 0.
                if (now - last_progress > 300) {
                    last_progress = now;
                    const int v = ProgressBar_tar_resolv->value();
                    ProgressBar_tar_resolv->setValue(v >= 100 ? 0 : v + 5);
                }
            } else {
                // Phase 6 or above ends the run. The pole value is stored in both modes, the angle
                // only in mode 0; the hooks then refresh the motor and feedback displays from the
                // changed parameters.
                running = false;
                BitBtn_start->setEnabled(true);
                BitBtn_close->setEnabled(true);
                _Kx2_Par& p0 = Qx.kx2.par[0];
                if (mode == 0) {
                    const QString deg = KX2tar_pos_sensor_degrees(m.angle);
                    Panel_posizione->setText(deg);
                    Panel_offset_pos_sensor_grad->setText(deg);
                    Panel_offset_pos_sensor->setText(QString::number(m.angle));
                }
                p0.f.motor_poles = m.pole;
                if (mode == 0)
                    p0.f.encoder_offset = KX2tar_pos_sensor_offset(m.angle);
                draw_rotor(m.angle, 1);
                ProgressBar_tar_resolv->setValue(100);
                show_prompt(Prompt::done);
                if (KX2calib_hooks.show_motor_values)
                    KX2calib_hooks.show_motor_values(0);
                if (KX2calib_hooks.show_feedback_values)
                    KX2calib_hooks.show_feedback_values(0);
            }
            if (m.phase <= 3) {
                if (m.phase >= 2) {
                    draw_rotor(m.angle, 3);
                } else {
                    if (now - last_blink > 300) {
                        last_blink = now;
                        blink_bit = !blink_bit;
                    }
                    // In phases 0 and 1 the flag blinks, changing after more than 300 ms, and
                    // stays on from 64512 counts, the last 1024 of the turn (about 354.4 degrees
                    // and up).
                    draw_rotor(m.angle, (m.angle >= 64512 || blink_bit) ? 1 : 0);
                }
                Panel_posizione->setText(KX2tar_pos_sensor_degrees(m.angle));
            }
            // last_pole starts at 0, so the dashes stay until a non-zero value arrives. The label
            // shows twice the value: 3 is displayed as 6.
            if ((m.phase == 2 || m.phase == 3) && m.pole != last_pole) {
                last_pole = m.pole;
                Panel_poli_motore->setText(QString::number(2 * m.pole) + "  ");
            }
            // The code is judged only when it changes or an alarm is present. Going from 0 to 3 is
            // the normal start; from 3 to 0 in phase 2 ends the run as incomplete, while the same
            // change in phase 6 is the normal end.
            if (m.code != last_code || alarms != 0) {
                last_code = m.code;
                if (alarms != 0 || (m.code != PROC_CALIBRATION && m.phase != 6)) {
                    running = false;
                    show_prompt(Prompt::incomplete);
                }
            }
        }
    } else if (!BitBtn_close->isEnabled()) {
        // Close was disabled by the first fresh answer; this frees it again after a run that ended
        // without reaching the final phase.
        BitBtn_close->setEnabled(true);
    }
    // Re-arms the handling of a lost link.
    monitor_ran = true;
}

void TKX2Form_tar_pos_sensor::done(int result)
{
    // accept() and reject() both pass through here, so the drive is told to stop before the dialog
    // ends.
    FormClose();
    QDialog::done(result);
}

void TKX2Form_tar_pos_sensor::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    Timer_monitor_seriale->stop();
    // A run still active is stopped on the drive, but only while the link is usable; closing the
    // window would otherwise leave the procedure running with nobody following it.
    if (KX2calib_compatible() && running) {
        KX2com_send_cmd_val(0, 0);
        running = false;
    }
    // The shared slot is emptied before the bar is deleted, so it is not left pointing at freed
    // memory.
    if (Qx.kx2.stb[STB_CALIB] == bar_)
        Qx.kx2.stb[STB_CALIB] = nullptr;
    stbar_delete_bar(&bar_);
}
