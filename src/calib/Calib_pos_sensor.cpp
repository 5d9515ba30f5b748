/*
 * Calibrates the position sensor of a drive in two dialogs: the first chooses the mode and has the
 * current confirmed, the second runs the procedure and shows it. calib_open_pos_sensor opens them
 * in turn, the second only if the first was accepted and no alarm is present. In the run window
 * Start clears the old record and sends a command; a timer then requests and takes records, which
 * move the rotor, bar and readouts until the last step stores the result. Both dialogs share the
 * mode through the CalibFamily callbacks, and the flag for a running calibration decides what a
 * timer tick does.
 */
#include "calib/Calib_pos_sensor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "calib/Calib_msg.h"
#include "core/Clock.h"
#include "core/Graph_rotx.h"
#include "core/Stbarx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "platform/Ukeys.h"
#include "zeroing/Azzera_msg.h"

namespace {
// The value wraps at 32 bits, but unsigned differences stay right across the wrap: from 4294967290
// to 10 is 16 ms.
std::uint32_t now32() { return std::uint32_t(clock_now_ms()); }

// The cells are shared by all windows of this kind; the constructor fills in their draw functions.
_Stb_Cell stb_com{0, 0, 0, 115, nullptr};
_Stb_Cell stb_alarm{0, 0, 0, 115, nullptr};
_Stb_Cell* stb_cells[3] = {&stb_com, &stb_alarm, nullptr};
const QString dashes = QStringLiteral("-----");
// The status a record carries while the calibration is under way. Another status before step 6
// means that it ended early.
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
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would press the
    // focused one instead of Start.
    b->setAutoDefault(false);
    return b;
}

void set_text_box(QTextEdit* box, const QStringList& lines, const QColor& colour, bool bold, int size,
                  QPalette::ColorRole background)
{
    // Clearing can also reset the character format, so font and colour are set after it.
    box->clear();
    QPalette pal = box->palette();
    // A text edit paints its background with the Base role, so the colour of the wanted role is
    // copied there.
    pal.setColor(QPalette::Base, pal.color(background));
    box->setPalette(pal);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(size);
    f.setBold(bold);
    box->setCurrentFont(f);
    box->setTextColor(colour);
    for (const QString& l : lines) {
        box->append(l);
        // Alignment belongs to a paragraph, so it is set again after each appended line.
        box->setAlignment(Qt::AlignCenter);
    }
}
}  // namespace

QString calib_pos_sensor_degrees(std::uint16_t angle)
{
    // A turn is 65536 counts, and 1125 / 2048 is 36000 / 65536 in lowest terms. 16384 gives
    // 18432000 >> 11 = 9000, shown as 90.00; the highest angle, 65535, gives 359.99 and never 360.
    const std::uint32_t hundredths = (std::uint32_t(angle) * 1125) >> 11;
    return QString::number(hundredths / 100.0, 'f', 2) + QString::fromUtf8(" \u00b0");
}

std::uint16_t calib_pos_sensor_offset(std::uint16_t angle)
{
    // Hundredths of a degree: 32768 becomes 18000. The largest product, 65535 * 36000, fits in 32
    // bits only as unsigned, so the cast must come before the multiplication.
    return std::uint16_t(std::uint32_t(angle) * 36000 / 65536);
}

// Builds the controls, connects them and creates the status bar. The timer is only prepared here;
// FormShow starts it, so nothing is polled before the window is shown.
TForm_tar_pos_sensor::TForm_tar_pos_sensor(QWidget* owner, const CalibFamily& c) : QDialog(owner), calib(c)
{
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
    // Hidden and left out of the column layout; a click does something only if the drive supplies
    // a terminal function.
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
    // reject() leads to done(), which runs FormClose, so Close also stops a running calibration.
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { reject(); });
    // Enter presses Start; Esc presses Stop wherever the focus is in the window.
    BitBtn_start->setDefault(true);
    ui_escape_shortcut(this, BitBtn_stop);
    connect(BitBtn_terminal, &QPushButton::clicked, this, [this] {
        if (calib.drive->open_terminal)
            calib.drive->open_terminal(this);
    });

    running = false;
    // The family may leave out either function, and the cell then gets null. Both are set before
    // the bar is built on the cells.
    stb_com.draw = calib.drive->draw_com_state ? calib.drive->draw_com_state() : nullptr;
    stb_alarm.draw = calib.drive->draw_alarm_state ? calib.drive->draw_alarm_state() : nullptr;
    bar_ = new Stbarx(PanelTar_Pos_SensorStb, stb_cells, 0);
    // The slot is taken only when it is empty, so a bar already registered keeps it.
    if (calib.bar_slot && !*calib.bar_slot)
        *calib.bar_slot = bar_;
    Timer_monitor_seriale = new QTimer(this);
    // Ticks come about as fast as the event loop allows; the tick itself spaces out slower work by
    // comparing times.
    Timer_monitor_seriale->setInterval(1);
    connect(Timer_monitor_seriale, &QTimer::timeout, this, [this] { Timer_monitor_serialeTimer(); });
}

// Covers a window destroyed without being closed; after a normal close the call returns at once.
// The child controls still exist here, as they are deleted only by the base class.
TForm_tar_pos_sensor::~TForm_tar_pos_sensor() { FormClose(); }

void TForm_tar_pos_sensor::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window, and must not wipe the readouts.
    if (!e->spontaneous())
        FormShow();
}

void TForm_tar_pos_sensor::FormShow()
{
    mode = calib.mode();
    calib_pos_sensor_set_texts(this);
    for (QLabel* l : {Panel_posizione, Panel_poli_motore, Panel_offset_pos_sensor_grad, Panel_offset_pos_sensor})
        l->setText(dashes);
    RichEdit_taratura->clear();
    // Together with the time below this gives the drive a fresh 300 ms to answer before the link
    // counts as lost.
    monitor_ran = true;
    last_link_ok = now32();
    draw_rotor(0, 1);
    if (bar_)
        bar_->redraw();
    Timer_monitor_seriale->start();
}

void calib_pos_sensor_set_texts(TForm_tar_pos_sensor* w)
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

void TForm_tar_pos_sensor::draw_rotor(std::uint16_t angle, unsigned flags)
{
    // Converts counts to radians: 16384 becomes a quarter turn, pi / 2.
    graph_rotx_draw_rotor(Image_rotor, double(angle) * 2 * M_PI / 65536, flags);
}

void TForm_tar_pos_sensor::show_prompt(Prompt p)
{
    prompt_ = p;
    // Any mode other than 0 selects the second text, so the index stays within the table.
    const QString mode_text = msg3(msgc_mode_text[mode ? 1 : 0]);
    switch (p) {
    case Prompt::started:
        set_text_box(RichEdit_taratura, {msg3(msgc_tuning) + " " + mode_text + "...."}, Qt::darkGreen, false, 15,
                     QPalette::Window);
        break;
    case Prompt::done:
        set_text_box(RichEdit_taratura, {msg3(msgc_tuning) + " " + mode_text + " Ok!"}, Qt::darkGreen, false, 16,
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

void TForm_tar_pos_sensor::BitBtn_startClick()
{
    // With an alarm present nothing is sent and the window stays as it is.
    if (calib.drive->drive().alarms != 0)
        return;
    // Cleared before the command goes out, so a record left from an earlier run is not taken for
    // the outcome of this one.
    calib.clear_record();
    mode = calib.mode();
    last_blink = now32();
    // Zero makes the first non-zero pole count differ and so be shown.
    last_pole = 0;
    last_code = 0;
    for (QLabel* l : {Panel_posizione, Panel_poli_motore, Panel_offset_pos_sensor_grad, Panel_offset_pos_sensor})
        l->setText(dashes);
    show_prompt(Prompt::started);
    // Mode 1, poles only, starts with command 5 and mode 0 with command 0; the value 1 means start
    // in both.
    if (mode)
        calib.drive->send_cmd_val(5, 1);
    else
        calib.drive->send_cmd_val(0, 1);
    running = true;
}

void TForm_tar_pos_sensor::BitBtn_stopClick()
{
    if (calib.drive->drive().alarms != 0)
        return;
    // Command 0 with value 0 stops the procedure in either mode.
    calib.drive->send_cmd_val(0, 0);
    // From here the ticks take no more records, so a late one cannot replace the prompt shown
    // below.
    running = false;
    BitBtn_stop->setEnabled(false);
    BitBtn_close->setEnabled(true);
    show_prompt(Prompt::stopped);
}

// One tick: checks the link, sets the Start and Stop buttons from the drive's state, then, while a
// calibration runs, requests a record and handles the one received. The steps up to 3 update the
// live display, those below 6 move the bar, and from 6 on the result is stored.
void TForm_tar_pos_sensor::Timer_monitor_serialeTimer()
{
    const std::uint32_t now = now32();
    if (!calib.drive->drive_answers()) {
        // Shorter silences are passed over: the tick just ends and the display keeps its last
        // state.
        if (now - last_link_ok >= 300) {
            // Makes the loss of the link take effect once. The flag is set again by the next tick
            // that finds the drive answering.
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
    const AzzeraDrive drv = calib.drive->drive();
    const std::uint32_t alarms = drv.alarms;
    if (drv.powered || alarms != 0)
        BitBtn_start->setEnabled(false);
    else if (!running)
        BitBtn_start->setEnabled(true);
    // Keeps Stop the opposite of Start: when both are in the same state, Stop is the one to
    // change.
    if (BitBtn_stop->isEnabled() == BitBtn_start->isEnabled())
        BitBtn_stop->setEnabled(!BitBtn_start->isEnabled());

    if (running) {
        // Ticks can come faster than the drive replies, so requests are added only while fewer
        // than 10 are waiting.
        if (calib.drive->queue_count() < 10)
            calib.drive->send_cmd(2);
        const CalibRecord m = calib.take_record();
        // Without a new record the rest of the tick is skipped and the display stays as it is.
        if (m.fresh) {
            BitBtn_close->setEnabled(false);
            if (m.step < 6) {
                // The bar only shows activity, not real progress: it gains 5 at most once per 300
                // ms, so 0 to 100 takes at least 6 seconds, and then it starts over.
                if (now - last_progress > 300) {
                    last_progress = now;
                    const int v = ProgressBar_tar_resolv->value();
                    ProgressBar_tar_resolv->setValue(v >= 100 ? 0 : v + 5);
                }
            } else {
                running = false;
                BitBtn_start->setEnabled(true);
                BitBtn_close->setEnabled(true);
                // Only mode 0 measures the offset, so in mode 1 these readouts are left alone.
                if (mode == 0) {
                    const QString deg = calib_pos_sensor_degrees(m.offset);
                    Panel_posizione->setText(deg);
                    Panel_offset_pos_sensor_grad->setText(deg);
                    Panel_offset_pos_sensor->setText(QString::number(m.offset));
                }
                // The readout above shows raw counts, while the stored offset is in hundredths of
                // a degree. The last argument tells whether the offset belongs to the result.
                calib.store_result(m.pole_pairs, calib_pos_sensor_offset(m.offset), mode == 0);
                draw_rotor(m.offset, 1);
                ProgressBar_tar_resolv->setValue(100);
                show_prompt(Prompt::done);
                if (calib.show_results)
                    calib.show_results();
            }
            if (m.step <= 3) {
                if (m.step >= 2) {
                    draw_rotor(m.offset, 3);
                } else {
                    if (now - last_blink > 300) {
                        last_blink = now;
                        blink_bit = !blink_bit;
                    }
                    // Below step 2 the flag alternates every 300 ms or so, which makes the rotor
                    // blink. From 64512 counts, about 354.4 degrees, it stays at 1.
                    draw_rotor(m.offset, (m.offset >= 64512 || blink_bit) ? 1 : 0);
                }
                Panel_posizione->setText(calib_pos_sensor_degrees(m.offset));
            }
            if ((m.step == 2 || m.step == 3) && m.pole_pairs != last_pole) {
                last_pole = m.pole_pairs;
                // The record counts pole pairs and the panel shows poles, so 4 pairs appear as 8.
                Panel_poli_motore->setText(QString::number(2 * m.pole_pairs) + "  ");
            }
            // The status is examined only when it changes, but an alarm gets through on every
            // record.
            if (m.status != last_code || alarms != 0) {
                last_code = m.status;
                if (alarms != 0 || (m.status != PROC_CALIBRATION && m.step != 6)) {
                    running = false;
                    show_prompt(Prompt::incomplete);
                }
            }
        }
    } else if (!BitBtn_close->isEnabled()) {
        // A run that ends on an alarm or an unexpected status leaves Close disabled; the next tick
        // enables it here.
        BitBtn_close->setEnabled(true);
    }
    monitor_ran = true;
}

void TForm_tar_pos_sensor::keyPressEvent(QKeyEvent* e)
{
    // Esc has to be caught before the base class sees it, because QDialog would close the window
    // on that key.
    if (!ui_escape_presses(e, BitBtn_stop))
        QDialog::keyPressEvent(e);
}

// accept(), reject() and the window's close button all end here, so the clean-up runs before the
// dialog closes whichever way is used.
void TForm_tar_pos_sensor::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TForm_tar_pos_sensor::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    // Stopped first, so that no tick runs while the rest is taken down.
    Timer_monitor_seriale->stop();
    // Otherwise the drive would go on calibrating with no window to stop it. Nothing is sent when
    // the drive does not answer.
    if (calib.drive->drive_answers() && running) {
        calib.drive->send_cmd_val(0, 0);
        running = false;
    }
    // Released only if it holds this window's bar, and before the bar is deleted, so the slot
    // never points to a deleted bar.
    if (calib.bar_slot && *calib.bar_slot == bar_)
        *calib.bar_slot = nullptr;
    stbar_delete_bar(&bar_);
}

// Reuses the base dialog: hides its pole panel, puts a mode row at the top of the settings and
// replaces the action of the confirm button.
TForm_tar_pos_sensor_ck::TForm_tar_pos_sensor_ck(QWidget* owner, const CalibFamily& c)
    : TForm_Azzera_Enc_Ck(owner, *c.drive), calib(c)
{
    Panel_poli_motore->hide();
    Panel_modo = new Upanel(GroupBox_impostazioni);
    Panel_modo->setObjectName("Panel_modo");
    ComboBox_modo_tar = new QComboBox(Panel_modo);
    ComboBox_modo_tar->setObjectName("ComboBox_modo_tar");
    ComboBox_modo_tar->setFixedWidth(190);
    Panel_modo->addRight(ComboBox_modo_tar);
    // The cast relies on the base class giving this group a vertical box layout.
    static_cast<QVBoxLayout*>(GroupBox_impostazioni->layout())->insertWidget(0, Panel_modo);
    // activated is emitted only for a choice by the user, so setting the index from code does not
    // call back.
    connect(ComboBox_modo_tar, qOverload<int>(&QComboBox::activated), this, [this] { ComboBox_modo_tarChange(); });
    // The calibration asks for the current alone, whatever the feedback.
    disconnect(BitBtn_conferma_corrente, &QPushButton::clicked, nullptr, nullptr);
    // The base class's connections were removed just above; with them in place a click would run
    // both handlers.
    connect(BitBtn_conferma_corrente, &QPushButton::clicked, this, [this] { BitBtn_conferma_correnteClick(); });
}

TForm_tar_pos_sensor_ck::~TForm_tar_pos_sensor_ck() = default;

void TForm_tar_pos_sensor_ck::set_mode_choice(bool open, unsigned m)
{
    ComboBox_modo_tar->setEnabled(open);
    ui_set_font_color(ComboBox_modo_tar, open ? CL_BLACK : CL_GRAY);
    ui_set_font_color(Panel_modo, open ? CL_BLACK : CL_GRAY);
    // The mode is stored even when the choice is closed, so a caller can impose a mode and lock it
    // in one call.
    calib.set_mode(m);
    ComboBox_modo_tar->setCurrentIndex(int(m ? 1 : 0));
}

void calib_pos_sensor_ck_set_texts(TForm_tar_pos_sensor_ck* w)
{
    if (!w)
        return;
    azzera_ck_set_texts(w);
    w->Panel_modo->setCaption(msg3(msg_mode));
    // Clearing loses the selection, so the index is set again from the stored mode. The entries
    // must be added in the order of the mode values, 0 and then 1.
    w->ComboBox_modo_tar->clear();
    w->ComboBox_modo_tar->addItem(msg3(msgc_mode_text[0]));
    w->ComboBox_modo_tar->addItem(msg3(msgc_mode_text[1]));
    w->ComboBox_modo_tar->setCurrentIndex(int(w->calib.mode()));
    w->BitBtn_conferma_corrente->setFixedWidth(155);
    // Set after the base class's texts, so that this caption is the one that stays.
    w->BitBtn_conferma_corrente->setText(msg3(msgz_ck_confirm));
}

void TForm_tar_pos_sensor_ck::ComboBox_modo_tarChange()
{
    calib.set_mode(ComboBox_modo_tar->currentIndex() == 1 ? 1 : 0);
}

void TForm_tar_pos_sensor_ck::BitBtn_conferma_correnteClick()
{
    ui_message_box(this, msg3(msgz_ck_warn_current), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
    // The message box blocks until it is answered, so Continue opens only once the warning has
    // been acknowledged.
    BitBtn_continua->setEnabled(true);
}

void calib_open_pos_sensor(QWidget* owner, const CalibFamily& calib, std::uint16_t feedback_type,
                           TForm_tar_pos_sensor_ck* (*make_ck)(QWidget*), TForm_tar_pos_sensor* (*make_run)(QWidget*))
{
    // A drive that does not answer ends the call without a message; an alarm and feedback type 2
    // are each reported.
    if (!calib.drive->drive_answers())
        return;
    if (calib.drive->drive().alarms != 0) {
        ui_message_box(owner, msg3(msgz_alarm_system) + " !", msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return;
    }
    if (feedback_type == 2) {
        ui_message_box(owner, msg3(msgz_not_possible), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return;
    }
    int result;
    {
        // The inner block destroys the first dialog before the run window is created; only its
        // result is kept.
        std::unique_ptr<TForm_tar_pos_sensor_ck> ck(make_ck(owner));
        result = ck->exec();
    }
    // The alarm is checked again because one may have come up while the first dialog was open.
    if (result != QDialog::Accepted || calib.drive->drive().alarms != 0)
        return;
    // The pointer deletes the window on return. Qt then takes it off its owner's list of children,
    // so it is not deleted twice.
    std::unique_ptr<TForm_tar_pos_sensor> w(make_run(owner));
    w->exec();
}
