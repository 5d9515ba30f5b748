// Shared part of the factor result dialogs.
#include "factor/Fct_tool_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <cmath>

#include "core/Messaggi.h"
#include "platform/Uix.h"

namespace {

// Shows the position, velocity and acceleration factors and writes them as six 32-bit values into
// the chosen image, for image 0 also to the drive. FormShow() runs the three calculations into the
// family's results record, notes in `formed` which succeeded and fills the value panels. A 10 ms
// timer keeps the update button in step with update_allowed(), and a click stores, sends and
// reports. Everything about the link and the image is asked through the virtual methods, so a
// derived constructor must add the value rows before it calls FormShow().
Msg3 txt_update = {"Aggiorna", "Updates", "Mises \u00e0 jour"};
Msg3 txt_close = {"Chiudi", "Close", "Fermer"};
Msg3 txt_disable = {"Disabilitare il drive prima di inviare i fattori!",
                    "Disable the drive before sending the factors!",
                    "D\u00e9sactiver le variateur avant d'envoyer les facteurs"};
Msg3 txt_overwrite = {"I dati Fattori saranno sovrascritti !", "Factors data will be overwritten !",
                      "Les donn\u00e9es du Facteurs vont \u00eatre \u00e9cras\u00e9es"};
Msg3 txt_updated = {"Fattori aggiornati !", "Factors updated !", "Facteurs mis \u00e0 jour !"};
Msg3 txt_not_sent = {"Fattori non inviati: collegamento interrotto !", "Factors not sent: link interrupted !",
                     "Facteurs non envoy\u00e9s : liaison interrompue !"};

// The low 32 bits of a result cut towards zero.
std::uint32_t low32(double v) { return std::uint32_t(std::int64_t(std::trunc(v))); }

QLabel* value_panel(QWidget* parent, const QString& name)
{
    auto* v = new QLabel(parent);
    v->setObjectName(name);
    v->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A label paints its Window colour only with auto-fill on; without this the white set below
    // would not show.
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, Qt::white);
    v->setPalette(pal);
    v->setMinimumWidth(135);
    return v;
}

}  // namespace

// Builds only what both families share. The virtual methods cannot reach the derived class from
// here, so the first FormShow() is left to the derived constructor, and the timer is set up but
// not started until the dialog is shown.
Fct_tool_dialog::Fct_tool_dialog(QWidget* owner) : QDialog(owner)
{
    rows = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    BitBtn_aggiorna = new QPushButton(this);
    BitBtn_aggiorna->setObjectName(QStringLiteral("BitBtn_aggiorna"));
    BitBtn_close = new QPushButton(this);
    BitBtn_close->setObjectName(QStringLiteral("BitBtn_close"));
    bar->addStretch(1);
    bar->addWidget(BitBtn_aggiorna);
    bar->addWidget(BitBtn_close);
    rows->addLayout(bar);
    Timer_monitor_seriale = new QTimer(this);
    Timer_monitor_seriale->setInterval(10);
    connect(Timer_monitor_seriale, &QTimer::timeout, this, [this] { Timer_monitor_serialeTimer(); });
    connect(BitBtn_aggiorna, &QPushButton::clicked, this, [this] { BitBtn_aggiornaClick(); });
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { BitBtn_closeClick(); });
}

// Fills `values` in the order FormShow() writes it: numerator of quantity q at 2q, divisor at 2q +
// 1. For example k = 3 is vel_factor_den, written there as q = 1. The caption panels get no text
// here and are handed back through `captions`.
void Fct_tool_dialog::add_six_rows(QGroupBox* box, Upanel* (&captions)[6])
{
    auto* g = new QVBoxLayout(box);
    static const char* const names[6] = {"pos_factor_num", "pos_factor_den", "vel_factor_num",
                                         "vel_factor_den", "acc_factor_num", "acc_factor_den"};
    for (int k = 0; k < 6; ++k) {
        auto* p = new Upanel(box);
        p->setObjectName(QStringLiteral("Panel_%1_str").arg(QLatin1String(names[k])));
        p->setMinimumHeight(30);
        values[k] = value_panel(p, QStringLiteral("Panel_%1").arg(QLatin1String(names[k])));
        p->addRight(values[k]);
        g->addWidget(p);
        captions[k] = p;
    }
}

void Fct_tool_dialog::add_ds402_rows(QGroupBox* box, Upanel* (&captions)[3])
{
    auto* g = new QVBoxLayout(box);
    struct Row {
        const char *caption, *num, *second, *second_caption;
    } const rows_of[3] = {
        {"Panel_position_factor", "Panel_position_factor_num", "Panel_position_factor_feed", "Feed"},
        {"Panel_vel_enc_factor", "Panel_vel_enc_factor_num", "Panel_vel_enc_factor_div", "Div"},
        {"Panel_accel_factor", "Panel_accel_factor_num", "Panel_accel_factor_div", "Div"},
    };
    for (int q = 0; q < 3; ++q) {
        const Row& r = rows_of[q];
        auto* p = new Upanel(box);
        p->setObjectName(QString::fromLatin1(r.caption));
        p->setMinimumHeight(30);
        g->addWidget(p);
        captions[q] = p;
        auto* pair = new QWidget(box);
        auto* grid = new QGridLayout(pair);
        const char* const sub[2] = {"Num", r.second_caption};
        const char* const value_names[2] = {r.num, r.second};
        for (int k = 0; k < 2; ++k) {
            grid->addWidget(new QLabel(QString::fromLatin1(sub[k]), pair), 0, k);
            // Same index rule as the six-row layout: q = 2, k = 0 puts Panel_accel_factor_num at
            // values[4].
            values[2 * q + k] = value_panel(pair, QString::fromLatin1(value_names[k]));
            grid->addWidget(values[2 * q + k], 1, k);
        }
        g->addWidget(pair);
    }
}

void Fct_tool_dialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The first show skips the calculation because the derived constructor has already done it; a
    // later show recalculates, since the record or the image index may have changed meanwhile.
    if (shown_)
        FormShow();
    shown_ = true;
    Timer_monitor_seriale->start();
}

// Recomputes everything for the current image and needs all six value panels to exist. The button
// state is refreshed last because it depends on the `formed` flags set in the loop.
void Fct_tool_dialog::FormShow()
{
    const int i = current_image();
    const std::uint16_t t = motor_type(i);
    set_captions(i);
    BitBtn_aggiorna->setText(msg3(txt_update));
    BitBtn_close->setText(msg3(txt_close));
    bool (*calc[3])(double&, double&, std::uint16_t, int) = {factor_tool_calc_pos_factor, factor_tool_calc_vel_factor,
                                                             factor_tool_calc_acc_factor};
    for (unsigned q = 0; q < 3; ++q) {
        _Fct_Res& res = results();
        formed[q] = calc[q](res.num[q], res.div[q], t, i);
        if (formed[q]) {
            values[2 * q]->setText(QString::number(std::int64_t(std::trunc(res.num[q]))));
            values[2 * q + 1]->setText(QString::number(std::int64_t(std::trunc(res.div[q]))));
        } else {
            // Truncated parts would be written as valid-looking factors.
            values[2 * q]->setText(factor_tool_overflow_text(q));
            values[2 * q + 1]->clear();
        }
    }
    Timer_monitor_serialeTimer();
}

bool Fct_tool_dialog::update_allowed() const
{
    if (!formed[0] || !formed[1] || !formed[2])
        return false;
    // Another image is only stored, so it needs no drive. An enabled power stage does not disable
    // the button; the click answers that case with a message.
    return current_image() != 0 || image_read();
}

void Fct_tool_dialog::Timer_monitor_serialeTimer()
{
    const bool allowed = update_allowed();
    if (BitBtn_aggiorna->isEnabled() != allowed)
        BitBtn_aggiorna->setEnabled(allowed);
}

// Another image is stored at once; image 0 goes through the drive checks and the overwrite
// question. The returns leave the dialog open, while every other path, a cancelled question
// included, ends in accept().
void Fct_tool_dialog::BitBtn_aggiornaClick()
{
    // A factor that could not be formed is never stored (the button stays disabled).
    if (!formed[0] || !formed[1] || !formed[2])
        return;
    const int i = current_image();
    const _Fct_Res& res = results();
    // The values are copied before any message box runs its event loop, so what is stored is what
    // stood here at the click. low32() drops the fraction: 1234.9 becomes 1234, and -1.0 becomes
    // 4294967295, the same 32 bits as a signed -1.
    const std::uint32_t v[6] = {low32(res.num[0]), low32(res.div[0]), low32(res.num[1]),
                                low32(res.div[1]), low32(res.num[2]), low32(res.div[2])};
    bool updated = false, lost = false;
    if (i != 0) {
        store(i, v);
        redraw_page(i);
        updated = true;
    } else if (drive_connected() && image_read()) {
        if (drive_enabled()) {
            ui_message_box(this, msg3(txt_disable), msg3(msg_caption_attention), UI_ICON_WARNING);
            return;
        }
        const int answer =
            ui_message_box(this, msg3(txt_overwrite), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK_CANCEL);
        // The box is modal: the link and the master may have changed meanwhile.
        if (answer == UI_ID_OK && drive_connected() && image_read()) {
            if (drive_enabled()) {
                ui_message_box(this, msg3(txt_disable), msg3(msg_caption_attention), UI_ICON_WARNING);
                return;
            }
            // The image must be filled before the sends, because send() is given only the index of
            // a factor and not its value.
            store(0, v);
            for (int k = 0; k < 6; ++k)
                send(k);
            // Writes dropped by a lost link must not read as sent.
            updated = wait_send(4);
            // Set only after a real send attempt, which keeps a cancelled question from being
            // reported as a broken link.
            lost = !updated;
            if (redraw_page_after_send())
                redraw_page(0);
        }
    }
    if (updated)
        ui_message_box(this, msg3(txt_updated), msg3(msg_caption_attention), UI_ICON_WARNING);
    else if (lost)
        ui_message_box(this, msg3(txt_not_sent), msg3(msg_caption_attention), UI_ICON_WARNING);
    accept();
}
