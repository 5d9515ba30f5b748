/*
 * Decides from the drive's alarm word which modal dialog to open, and closes it again when the
 * link is lost. KX1e2p_check_alarms is the timer step that opens one; while either global pointer
 * is set it does nothing, so the dialogs never stack. The dialog class here only supplies its base
 * with the alarm word, the link state and the way to disconnect.
 */
#include "kx1/KX1Form_e2p_offset_erx.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <mutex>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "kx1/KX1Form_e2p_chk_er.h"
#include "kx1/KX1main.h"
#include "link/Sercom.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

TKX1Form_e2p_offset_er* KX1Form_e2p_offset_er = nullptr;

using kx1::L;

namespace {
bool connected() { return L().flags.load() & KX1_LINK_CONNECTED; }
bool linked() { return L().tx_state.load() == 2 && connected(); }

template <class Form>
void run(QWidget* owner, QTimer* ctrl, Form*& global)
{
    KX1main_check_drive_line();
    if (ctrl)
        ctrl->stop();
    auto* d = new Form(owner);
    // The pointer is set before exec() because other timers run inside the modal loop: it blocks a
    // second dialog and lets KX1e2p_close_if_link_lost reach this one.
    global = d;
    d->exec();
    delete d;
    global = nullptr;
    if (ctrl)
        ctrl->start();
}
}  // namespace

TKX1Form_e2p_offset_er::TKX1Form_e2p_offset_er(QWidget* owner) : Svc_offset_form(owner, "KX1Form_e2p_offset_er", true)
{}

TKX1Form_e2p_offset_er::~TKX1Form_e2p_offset_er() { ui_forget(KX1Form_e2p_offset_er, this); }

std::uint32_t TKX1Form_e2p_offset_er::drive_alarms() const { return KX1ser_stat().alarm; }

bool TKX1Form_e2p_offset_er::drive_linked() const { return linked(); }

void TKX1Form_e2p_offset_er::disconnect_drive()
{
    if (connected())
        KX1main_disconnect();
}

void KX1e2p_check_alarms(QWidget* owner, QTimer* ctrl_timer)
{
    if (KX1Form_e2p_chks || KX1Form_e2p_offset_er)
        return;
    if (!(linked() && L().link_mode.load() == 1)) {
        std::lock_guard<std::mutex> g(L().rec_lock);
        L().stat.alarm = 0;
        return;
    }
    // The dialogs work with the size and class of the drive's image: not before it came.
    if (!(L().flags.load() & KX1_LINK_COMPATIBLE) || !(L().image_flags.load() & KX1_IMG_READY))
        return;
    const std::uint32_t alarms = KX1ser_stat().alarm;
    // The mask is bits 1 and 20. It is tested first, so alarm 0x03 opens the offset dialog, not
    // the checksum one.
    if (alarms & 0x00100002)
        run(owner, ctrl_timer, KX1Form_e2p_offset_er);
    else if (alarms & 0x01)
        run(owner, ctrl_timer, KX1Form_e2p_chks);
}

void KX1e2p_close_if_link_lost()
{
    if (linked())
        return;
    if (KX1Form_e2p_chks)
        KX1Form_e2p_chks->close();
    if (KX1Form_e2p_offset_er)
        KX1Form_e2p_offset_er->close();
}
