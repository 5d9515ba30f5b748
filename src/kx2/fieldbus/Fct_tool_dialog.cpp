// Shared part of the factor result dialogs.
#include "kx2/fieldbus/Fct_tool_dialog.h"

#include <cmath>
#include <cstring>

#include "controls/Utxgraph.h"
#include "core/Messaggi.h"
#include "kx2/fieldbus/Kx2fbpage.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {

// OFF_FACTORS is the byte offset of six consecutive 32-bit fields, numerator then divisor for
// position, velocity and acceleration: 1304, 1308 and so on up to 1324.
constexpr std::size_t OFF_FACTORS = 1304, OFF_MOTOR_TYPE = 218;
constexpr std::uint8_t DRV_ENABLED = 0x20;

Msg3 txt_update = {"Aggiorna", "Updates", "Mises \u00e0 jour"};
Msg3 txt_close = {"Chiudi", "Close", "Fermer"};
Msg3 txt_disable = {"Disabilitare il drive prima di inviare i fattori!",
                    "Disable the drive before sending the factors!",
                    "D\u00e9sactiver le variateur avant d'envoyer les facteurs"};
Msg3 txt_overwrite = {"I dati Fattori saranno sovrascritti !", "Factors data will be overwritten !",
                      "Les donn\u00e9es du Facteurs vont \u00eatre \u00e9cras\u00e9es"};
Msg3 txt_updated = {"Fattori aggiornati !", "Factors updated !", "Facteurs mis \u00e0 jour !"};

// One set shared through KX2fct_results(): FormShow() computes into it and store() later takes the
// values to write from it.
_Fct_Res results{};

// Any index other than 1 counts as image 0.
int current_image() { return Qx.kx2.cur_image == 1 ? 1 : 0; }

bool drive_connected() { return KX2fb_live(); }
bool drive_enabled() { return (kx2::L().stat_flags.load() & DRV_ENABLED) != 0; }
bool image_read() { return (kx2::L().image_flags.load() & IMG_READY) != 0; }

// The low 32 bits of a result cut towards zero.
std::uint32_t low32(double v) { return std::uint32_t(std::int64_t(std::trunc(v))); }

// The array follows the field order in the image, so all 24 bytes go over in one copy. Image 0
// belongs to the connected drive and is changed through link_commit_edit; image 1 takes a plain
// copy.
void store(int image)
{
    std::uint32_t v[6] = {low32(results.num[0]), low32(results.div[0]), low32(results.num[1]),
                          low32(results.div[1]), low32(results.num[2]), low32(results.div[2])};
    std::uint8_t* field = KX2page_image(image).raw + OFF_FACTORS;
    if (image == 0)
        link_commit_edit(field, v, sizeof v);
    else
        std::memcpy(field, v, sizeof v);
}

}  // namespace

_Fct_Res& KX2fct_results() { return results; }
int KX2fct_current_image() { return current_image(); }

// Leaves values[] empty and does not call FormShow(): set_captions() is pure virtual here, and the
// derived constructor has yet to add its rows.
TKX2Form_fct_tool::TKX2Form_fct_tool(QWidget* owner) : QDialog(owner)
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

void TKX2Form_fct_tool::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The derived constructor has already run FormShow() for the first show; only later shows need
    // the factors computed again.
    if (shown_)
        FormShow();
    shown_ = true;
    Timer_monitor_seriale->start();
}

void TKX2Form_fct_tool::FormShow()
{
    const int i = current_image();
    const std::uint16_t t = KX2fb_word(i, OFF_MOTOR_TYPE);
    set_captions(i);
    BitBtn_aggiorna->setText(msg3(txt_update));
    BitBtn_close->setText(msg3(txt_close));
    // The order must match the result order: q = 1 is velocity and fills values[2], values[3] and
    // formed[1].
    bool (*calc[3])(double&, double&, std::uint16_t, int) = {factor_tool_calc_pos_factor, factor_tool_calc_vel_factor,
                                                             factor_tool_calc_acc_factor};
    for (unsigned q = 0; q < 3; ++q) {
        formed[q] = calc[q](results.num[q], results.div[q], t, i);
        if (formed[q]) {
            values[2 * q]->setText(QString::number(std::int64_t(std::trunc(results.num[q]))));
            values[2 * q + 1]->setText(QString::number(std::int64_t(std::trunc(results.div[q]))));
        } else {
            // Truncated parts would be written as valid-looking factors.
            values[2 * q]->setText(factor_tool_overflow_text(q));
            values[2 * q + 1]->clear();
        }
    }
    // Sets the update button at once instead of leaving it stale until the first timer tick.
    Timer_monitor_serialeTimer();
}

bool TKX2Form_fct_tool::update_allowed() const
{
    if (!formed[0] || !formed[1] || !formed[2])
        return false;
    if (current_image() != 0)
        return true;
    if (!image_read())
        return false;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    // The six fields are stored as one block, so a single unwritable one blocks the whole update.
    for (int k = 0; k < 6; ++k)
        if (!utxgraph_par_writable(KX2page_image(0).raw + OFF_FACTORS + 4 * k, e))
            return false;
    return true;
}

void TKX2Form_fct_tool::Timer_monitor_serialeTimer()
{
    const bool allowed = update_allowed();
    if (BitBtn_aggiorna->isEnabled() != allowed)
        BitBtn_aggiorna->setEnabled(allowed);
}

// Image 1 is stored and redrawn at once. Image 0 is changed only with a connected drive that is
// disabled, and after the user confirms. The warnings about an enabled drive leave the dialog
// open; a cancelled question or a missing link closes it without storing.
void TKX2Form_fct_tool::BitBtn_aggiornaClick()
{
    // The button's state can be one timer tick old, so the conditions are tested again.
    if (!update_allowed())
        return;
    const int i = current_image();
    bool updated = false;
    if (i != 0) {
        store(i);
        redraw_page(i);
        updated = true;
    } else if (drive_connected()) {
        if (drive_enabled()) {
            ui_message_box(this, msg3(txt_disable), msg3(msg_caption_attention), UI_ICON_WARNING);
            return;
        }
        const int answer =
            ui_message_box(this, msg3(txt_overwrite), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK_CANCEL);
        // The box is modal: the link and the master may have changed meanwhile.
        if (answer == UI_ID_OK && drive_connected()) {
            if (drive_enabled()) {
                ui_message_box(this, msg3(txt_disable), msg3(msg_caption_attention), UI_ICON_WARNING);
                return;
            }
            if (!update_allowed())
                return;
            // The writes below are given only field addresses, so the new values must be in the
            // image first.
            store(0);
            for (int k = 0; k < 6; ++k)
                KX2com_write_par_cfg(KX2page_image(0).raw + OFF_FACTORS + 4 * k);
            // The hook may be unset. The wait comes before the redraw, so the page is drawn after
            // the writes have had time to go out.
            if (KX2page_main.wait_send)
                KX2page_main.wait_send(4);
            if (redraw_page_after_send())
                redraw_page(0);
            updated = true;
        }
    }
    if (updated)
        ui_message_box(this, msg3(txt_updated), msg3(msg_caption_attention), UI_ICON_WARNING);
    accept();
}
