/*
 * Collects and checks the motor and encoder settings before a zeroing starts. The edits work
 * directly on the image fields named by the family record and call the azzera_ck_ functions with
 * each candidate value; these reach the dialog through Form_Azzera_Enc_Ck. One 50 ms timer follows
 * the edit state and changed values, the other delays the message about a refused bit count. The
 * user has to press the confirm button before Continua is enabled, and every way out passes
 * through done and FormClose, which stops the timers before it drops the edits.
 */
#include "zeroing/Formx_Azzera_Enc_Ck.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cmath>

#include "platform/Uix.h"
#include "zeroing/Azzera_msg.h"
#include "zeroing/Azzera_wizard.h"

TForm_Azzera_Enc_Ck* Form_Azzera_Enc_Ck = nullptr;

namespace {
// The record holds pointers into the parameter image, so dereferencing a field gives its present
// value and not the one at the time the dialog opened.
AzzeraFields fields_of(const TForm_Azzera_Enc_Ck* w) { return w->family.fields(); }
bool linear_motor(const TForm_Azzera_Enc_Ck* w) { return *fields_of(w).motor_type == 1; }

// Modal result of "Chiudi": the class library's "no".
constexpr int RESULT_NO = 7;

void set_text_box(QTextEdit* box, const QStringList& lines)
{
    // Clearing first lets the text be set again, for instance in another language. The alignment
    // belongs to the current paragraph and so has to be repeated after each append.
    box->clear();
    for (const QString& l : lines) {
        box->append(l);
        box->setAlignment(Qt::AlignCenter);
    }
}

// A bit count x of one edit is refused when it and the other field's bits exceed 31.
bool bit_sum_refused(const std::uint16_t* other, double x)
{
    // The fraction of x is dropped before adding: 13 and 12.9 give 25, which passes, as does a sum
    // of exactly 31, while 20 and 12 give 32 and are refused. A negative sum wraps to a large
    // unsigned number and is refused too: 0 and -1 give 65535.
    const auto s = std::uint16_t(std::int64_t(*other) + std::int64_t(x));
    if (s <= 31)
        return false;
    // The message is left to the timer so that the edit can finish its check before a box opens. A
    // second refusal within the 50 ms restarts the timer, so both share one message.
    if (Form_Azzera_Enc_Ck)
        Form_Azzera_Enc_Ck->Timer_chk->start();
    return true;
}
}  // namespace

// The dialog keeps a reference to the family record, not a copy, so the caller's record must
// outlive the dialog.
TForm_Azzera_Enc_Ck::TForm_Azzera_Enc_Ck(QWidget* owner, const AzzeraFamily& fam) : QDialog(owner), family(fam)
{
    // The pointer is set before FormCreate makes the edits, because their check functions find the
    // dialog through it.
    Form_Azzera_Enc_Ck = this;
    setObjectName("Form_Azzera_Enc_Ck");
    setFixedWidth(334);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(8, 8, 8, 8);
    top->setSpacing(6);

    GroupBox_impostazioni = new QGroupBox(this);
    GroupBox_impostazioni->setObjectName("GroupBox_impostazioni");
    auto* g = new QVBoxLayout(GroupBox_impostazioni);
    Panel_poli_motore = new Upanel(GroupBox_impostazioni);
    Panel_poli_motore->setObjectName("Panel_poli_motore");
    ComboBox_poli_motore_rotativo = new QComboBox(Panel_poli_motore);
    ComboBox_poli_motore_rotativo->setObjectName("ComboBox_poli_motore_rotativo");
    ComboBox_poli_motore_rotativo->setFixedWidth(70);
    // The list only shows the pole count: the user cannot change it.
    ComboBox_poli_motore_rotativo->setFocusPolicy(Qt::NoFocus);
    ComboBox_poli_motore_rotativo->setAttribute(Qt::WA_TransparentForMouseEvents);
    Panel_poli_motore->addRight(ComboBox_poli_motore_rotativo);
    g->addWidget(Panel_poli_motore);
    FlowPanel_corr_nom = new Upanel(GroupBox_impostazioni);
    FlowPanel_corr_nom->setObjectName("FlowPanel_corr_nom");
    g->addWidget(FlowPanel_corr_nom);

    PageControl_feedback_type = new QStackedWidget(GroupBox_impostazioni);
    PageControl_feedback_type->setObjectName("PageControl_feedback_type");
    TabSheet_mot_feedback_encoder_increment = new QWidget;
    TabSheet_mot_feedback_encoder_increment->setObjectName("TabSheet_mot_feedback_encoder_increment");
    auto* inc = new QVBoxLayout(TabSheet_mot_feedback_encoder_increment);
    inc->setContentsMargins(0, 0, 0, 0);
    FlowPanel_encoder_imp = new Upanel(TabSheet_mot_feedback_encoder_increment);
    FlowPanel_encoder_imp->setObjectName("FlowPanel_encoder_imp");
    inc->addWidget(FlowPanel_encoder_imp);
    Panel_encoder_risoluzione_giro_increment = new Upanel(TabSheet_mot_feedback_encoder_increment);
    Panel_encoder_risoluzione_giro_increment->setObjectName("Panel_encoder_risoluzione_giro_increment");
    Panel_encoder_risoluzione_giro_dat_increment = new QLabel(Panel_encoder_risoluzione_giro_increment);
    Panel_encoder_risoluzione_giro_dat_increment->setObjectName("Panel_encoder_risoluzione_giro_dat_increment");
    Panel_encoder_risoluzione_giro_dat_increment->setFixedWidth(108);
    Panel_encoder_risoluzione_giro_dat_increment->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Panel_encoder_risoluzione_giro_dat_increment->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_encoder_risoluzione_giro_increment->addRight(Panel_encoder_risoluzione_giro_dat_increment);
    inc->addWidget(Panel_encoder_risoluzione_giro_increment);
    TabSheet_mot_feedback_encoder_serial_ssi = new QWidget;
    TabSheet_mot_feedback_encoder_serial_ssi->setObjectName("TabSheet_mot_feedback_encoder_serial_ssi");
    auto* ssi = new QVBoxLayout(TabSheet_mot_feedback_encoder_serial_ssi);
    ssi->setContentsMargins(0, 0, 0, 0);
    FlowPanel_encoder_bit_single_turn = new Upanel(TabSheet_mot_feedback_encoder_serial_ssi);
    FlowPanel_encoder_bit_single_turn->setObjectName("FlowPanel_encoder_bit_single_turn");
    ssi->addWidget(FlowPanel_encoder_bit_single_turn);
    FlowPanel_encoder_bit_multi_turn = new Upanel(TabSheet_mot_feedback_encoder_serial_ssi);
    FlowPanel_encoder_bit_multi_turn->setObjectName("FlowPanel_encoder_bit_multi_turn");
    ssi->addWidget(FlowPanel_encoder_bit_multi_turn);
    PageControl_feedback_type->addWidget(TabSheet_mot_feedback_encoder_increment);
    PageControl_feedback_type->addWidget(TabSheet_mot_feedback_encoder_serial_ssi);
    g->addWidget(PageControl_feedback_type);

    BitBtn_conferma_corrente = new QPushButton(GroupBox_impostazioni);
    BitBtn_conferma_corrente->setObjectName("BitBtn_conferma_corrente");
    // Push buttons in a dialog are auto-default, so Enter pressed in an edit could click one of
    // them. Switching this off on all three buttons keeps Enter from confirming or closing.
    BitBtn_conferma_corrente->setAutoDefault(false);
    g->addWidget(BitBtn_conferma_corrente, 0, Qt::AlignHCenter);
    top->addWidget(GroupBox_impostazioni);

    GroupBox_attenzione = new QGroupBox(this);
    GroupBox_attenzione->setObjectName("GroupBox_attenzione");
    GroupBox_attenzione->setStyleSheet("QGroupBox#GroupBox_attenzione { color: red; font-weight: bold; }");
    auto* a = new QVBoxLayout(GroupBox_attenzione);
    RichEdit_dialog = new QTextEdit(GroupBox_attenzione);
    RichEdit_dialog->setObjectName("RichEdit_dialog");
    RichEdit_dialog->setReadOnly(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(16);
    RichEdit_dialog->setFont(f);
    RichEdit_dialog->setTextColor(Qt::red);
    QPalette pal = RichEdit_dialog->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    RichEdit_dialog->setPalette(pal);
    RichEdit_dialog->setFixedHeight(110);
    a->addWidget(RichEdit_dialog);
    top->addWidget(GroupBox_attenzione);

    Panel_bottom = new QWidget(this);
    auto* b = new QHBoxLayout(Panel_bottom);
    b->setContentsMargins(0, 0, 0, 0);
    BitBtn_close = new QPushButton(Panel_bottom);
    BitBtn_close->setObjectName("BitBtn_close");
    BitBtn_close->setAutoDefault(false);
    BitBtn_continua = new QPushButton(Panel_bottom);
    BitBtn_continua->setObjectName("BitBtn_continua");
    BitBtn_continua->setAutoDefault(false);
    // This is the gate of the dialog: BitBtn_conferma_correnteClick opens it after the warning
    // about the current.
    BitBtn_continua->setEnabled(false);
    Panel_bottom->setFixedHeight(34);
    BitBtn_close->setFixedSize(90, 26);
    BitBtn_continua->setFixedSize(90, 26);
    b->addWidget(BitBtn_close, 0, Qt::AlignVCenter);
    b->addStretch(1);
    b->addWidget(BitBtn_continua, 0, Qt::AlignVCenter);
    top->addWidget(Panel_bottom);

    Timer_monitor_seriale = new QTimer(this);
    Timer_monitor_seriale->setInterval(50);
    Timer_chk = new QTimer(this);
    Timer_chk->setInterval(50);
    // The dialog is the context object of each connection, so Qt drops the lambdas when it is
    // destroyed and none runs on a dead this.
    connect(Timer_monitor_seriale, &QTimer::timeout, this, [this] { Timer_monitor_serialeTimer(); });
    connect(Timer_chk, &QTimer::timeout, this, [this] { Timer_chkTimer(); });
    connect(BitBtn_conferma_corrente, &QPushButton::clicked, this, [this] { BitBtn_conferma_correnteClick(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { BitBtn_closeClick(); });
    // Callers can tell the ways out apart by the result: Accepted (1) for Continua, 7 for the
    // close button and Rejected (0) for Escape or the window frame.
    connect(BitBtn_continua, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // The edits are placed in panels built above, so this call has to follow the layout code. The
    // monitor timer starts last, when the values it compares with have been recorded.
    FormCreate();
    Timer_monitor_seriale->start();
}

TForm_Azzera_Enc_Ck::~TForm_Azzera_Enc_Ck()
{
    FormClose();
    if (Form_Azzera_Enc_Ck == this)
        Form_Azzera_Enc_Ck = nullptr;
}

// All four edits are made whatever the feedback type is; FormShow later decides which page is
// visible. That lets the type be read at show time without creating anything then.
void TForm_Azzera_Enc_Ck::FormCreate()
{
    const AzzeraFields f = family.fields();
    void (*write)(void*) = family.write_par;
    edit_current = new MemoUpDwx<std::uint16_t>(FlowPanel_corr_nom, f.nominal_current, 0, 60000, 0, 2, 70, 0, write);
    edit_impulses = new MemoUpDwx<std::uint32_t>(FlowPanel_encoder_imp, f.encoder_pulses, 0, 16777216, 100, 0, 90, 0,
                                                 write, azzera_ck_show_resolution);
    edit_single_turn = new MemoUpDwx<std::uint16_t>(FlowPanel_encoder_bit_single_turn, f.bit_single_turn, 0, 31, 4, 0,
                                                    70, 0, write, azzera_ck_check_single_turn);
    edit_multi_turn = new MemoUpDwx<std::uint16_t>(FlowPanel_encoder_bit_multi_turn, f.bit_multi_turn, 0, 31, 0, 0, 70,
                                                   0, write, azzera_ck_check_multi_turn);
    // Taking the present values as the baseline keeps the first timer tick from reporting a change
    // that nobody made.
    seen_current_ = *f.nominal_current;
    seen_impulses_ = *f.encoder_pulses;
}

void TForm_Azzera_Enc_Ck::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Restoring a minimised window sends a spontaneous show event, which must not reset the page,
    // the height and the texts.
    if (!e->spontaneous())
        FormShow();
}

void TForm_Azzera_Enc_Ck::FormShow()
{
    azzera_ck_set_texts(this);
    const AzzeraFields f = family.fields();
    // The pulses are widened to 64 bits before the multiplication, since four times a large 32-bit
    // count would wrap. 1000 pulses show as 4000.
    Panel_encoder_risoluzione_giro_dat_increment->setText(QString::number(std::uint64_t(*f.encoder_pulses) * 4));
    edit_current->show_value();
    const std::uint16_t type = *f.feedback_type;
    int height = 425;
    // Type 2 needs no encoder resolution, so the whole page area goes and the window shrinks by
    // the two rows of the incremental page. Types 0 and 1 use that page, type 3 the page with the
    // bit counts; for any other type the current page stays as it is.
    if (type == 2) {
        PageControl_feedback_type->hide();
        height -=
            FlowPanel_encoder_imp->sizeHint().height() + Panel_encoder_risoluzione_giro_increment->sizeHint().height();
    } else if (type < 2) {
        PageControl_feedback_type->setCurrentWidget(TabSheet_mot_feedback_encoder_increment);
        edit_impulses->show_value();
    } else if (type == 3) {
        PageControl_feedback_type->setCurrentWidget(TabSheet_mot_feedback_encoder_serial_ssi);
        edit_single_turn->show_value();
        edit_multi_turn->show_value();
    }
    setFixedHeight(height);
    // No state byte equals -1, so the call below colours the edits even if the state is the same
    // as at an earlier show.
    edit_state_shown_ = -1;
    apply_edit_state();
}

// Runs on every monitor tick, so it returns early while the state is unchanged. A family without
// an edit_state function leaves the edits as they were created.
void TForm_Azzera_Enc_Ck::apply_edit_state()
{
    if (!family.edit_state)
        return;
    const std::uint8_t state = family.edit_state();
    if (state == edit_state_shown_)
        return;
    edit_state_shown_ = state;
    for (auto* e : {edit_current, edit_single_turn, edit_multi_turn})
        if (e)
            e->set_state_color(state);
    // The impulses edit is handled apart because it holds 32-bit values: its type differs from the
    // other three, and the list in the loop needs one common type.
    if (edit_impulses)
        edit_impulses->set_state_color(state);
}

void azzera_ck_set_texts(TForm_Azzera_Enc_Ck* w)
{
    if (!w)
        return;
    // The paired messages are indexed by this value: entry 1 for a motor_type of 1, entry 0 for
    // the rest.
    const int lin = linear_motor(w) ? 1 : 0;
    const AzzeraFields f = fields_of(w);
    w->setWindowTitle(msg3(msgz_ck_caption));
    w->GroupBox_impostazioni->setTitle(msg3(msg_settings));
    w->Panel_poli_motore->setCaption(msg3(msgz_ck_poles));
    // The list is refilled on each call, so without clearing it a change of texts would double the
    // entries. The 25 items read 2 to 50.
    w->ComboBox_poli_motore_rotativo->clear();
    for (int k = 1; k <= 25; ++k)
        w->ComboBox_poli_motore_rotativo->addItem(QString::number(2 * k));
    // Pole pairs p select item p - 1; none for 0 or beyond the list.
    const int p = *f.motor_poles;
    // For example p = 4 selects item 3, which reads 8, while p = 0 and p = 26 give -1 and leave
    // the box blank.
    w->ComboBox_poli_motore_rotativo->setCurrentIndex(p >= 1 && p <= 25 ? p - 1 : -1);
    if (*f.feedback_type == 3) {
        w->BitBtn_conferma_corrente->setFixedWidth(225);
        w->BitBtn_conferma_corrente->setText(msg3(msgz_ck_confirm_poles));
    } else {
        w->BitBtn_conferma_corrente->setFixedWidth(155);
        w->BitBtn_conferma_corrente->setText(msg3(msgz_ck_confirm));
    }
    set_text_box(w->RichEdit_dialog, {"      ", msg3(msgz_ck_rotor_free), msg3(msgz_ck_before_start)});
    w->BitBtn_close->setText(msg3(msg_close));
    w->BitBtn_continua->setText(msg3(msgz_ck_continue));
    w->GroupBox_attenzione->setTitle(msg3(msg_caption_attention));
    w->FlowPanel_corr_nom->setCaption(msg3(msgz_ck_nominal_current) + " [A]");
    w->FlowPanel_encoder_imp->setCaption(msg3(msgz_ck_pulses[lin]));
    w->Panel_encoder_risoluzione_giro_increment->setCaption(msg3(msgz_ck_resolution[lin]));
    w->FlowPanel_encoder_bit_single_turn->setCaption(msg3(msgz_ck_single_turn[lin]));
    w->FlowPanel_encoder_bit_multi_turn->setCaption(msg3(msgz_ck_multi_turn[lin]));
}

// The text is put together when the box opens, not when the count is refused, and uses the same
// field names as the captions, so it matches what the user sees.
QString TForm_Azzera_Enc_Ck::bit_sum_message() const
{
    const int lin = linear_motor(this) ? 1 : 0;
    return msg3(msgz_ck_sum_of) + "'" + msg3(msgz_ck_single_turn[lin]) + "'" + msg3(msg_and) + "'" +
           msg3(msgz_ck_multi_turn[lin]) + "'" + msg3(msgz_ck_not_above_31);
}

bool azzera_ck_show_resolution(void*, double x, std::int16_t, double, double)
{
    // The label follows the candidate x, not the stored field. The fraction is cut before
    // multiplying, so 1000.7 shows 4000 and not 4002. The function sits in the place of a range
    // check merely to be told of each value, hence it refuses none.
    if (Form_Azzera_Enc_Ck)
        Form_Azzera_Enc_Ck->Panel_encoder_risoluzione_giro_dat_increment->setText(
            QString::number(std::int64_t(std::trunc(x)) * 4));
    return false;
}

bool azzera_ck_check_single_turn(void*, double x, std::int16_t, double, double)
{
    // Each check adds its candidate to the stored bits of the other field. To move bits from one
    // field to the other the user must therefore lower one before raising the other: from 20 and
    // 11, 21 is refused until the 11 is reduced. Without a dialog nothing is refused.
    return Form_Azzera_Enc_Ck && bit_sum_refused(fields_of(Form_Azzera_Enc_Ck).bit_multi_turn, x);
}

bool azzera_ck_check_multi_turn(void*, double x, std::int16_t, double, double)
{
    return Form_Azzera_Enc_Ck && bit_sum_refused(fields_of(Form_Azzera_Enc_Ck).bit_single_turn, x);
}

void TForm_Azzera_Enc_Ck::Timer_chkTimer()
{
    // A QTimer repeats unless told otherwise. It is stopped before the box opens, because a tick
    // handled while the box waits would open another one on top.
    Timer_chk->stop();
    ui_message_box(this, bit_sum_message(), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
}

void TForm_Azzera_Enc_Ck::BitBtn_conferma_correnteClick()
{
    const QString text =
        *family.fields().feedback_type == 3 ? msg3(msgz_ck_warn_current_poles) : msg3(msgz_ck_warn_current);
    // The button is released after the box returns, so the warning has been put before the user by
    // then. With feedback type 3 the text also covers the poles.
    ui_message_box(this, text, msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
    BitBtn_continua->setEnabled(true);
}

void TForm_Azzera_Enc_Ck::BitBtn_closeClick() { done(RESULT_NO); }

void TForm_Azzera_Enc_Ck::Timer_monitor_serialeTimer()
{
    // The edit state is followed before the early return below, so the lock is updated even when
    // no value has changed.
    apply_edit_state();
    const AzzeraFields f = family.fields();
    if (*f.nominal_current == seen_current_ && *f.encoder_pulses == seen_impulses_)
        return;
    // The new values are recorded before the callback, so a tick that arrives during it does not
    // report the same change twice. Changes of the bit counts alone do not trigger it.
    seen_current_ = *f.nominal_current;
    seen_impulses_ = *f.encoder_pulses;
    if (family.show_motor_data)
        family.show_motor_data(0);
}

void TForm_Azzera_Enc_Ck::done(int result)
{
    // Closing down first means that no timer tick or edit can act once the dialog has delivered
    // its result, and a bit-sum message still waiting is dropped.
    FormClose();
    QDialog::done(result);
}

void TForm_Azzera_Enc_Ck::FormClose()
{
    // Both done and the destructor come here, so the flag makes the second call harmless. It is
    // not reset, and the edits are made in the constructor's FormCreate alone: a dialog object
    // serves for one showing, and the next needs a new one.
    if (closed_)
        return;
    closed_ = true;
    // The timers stop before the edits go, because the monitor tick colours the edits through
    // these pointers.
    Timer_monitor_seriale->stop();
    Timer_chk->stop();
    azzera_delete_edit(edit_current);
    azzera_delete_edit(edit_impulses);
    azzera_delete_edit(edit_single_turn);
    azzera_delete_edit(edit_multi_turn);
}
