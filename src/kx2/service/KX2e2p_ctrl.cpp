/*
 * Called from timers, this code opens at most one of the two EEPROM dialogs for a reported alarm
 * and closes them once the link is down. The global form pointers are the shared state: they are
 * set before the dialog's own event loop starts, so a nested call sees that one is open, and the
 * close functions can reach it from inside that loop.
 */
#include "kx2/service/KX2e2p_ctrl.h"

#include <QTimer>
#include <mutex>

#include "core/Globvar.h"
#include "kx2/service/KX2e2p_chks.h"
#include "kx2/service/KX2e2p_offset_er.h"
#include "kx2/service/Kx2svc.h"
#include "link/Comx.h"

using kx2::L;

namespace {
bool linked() { return L().link_state.load() == 2 && (L().flags.load() & LNK_CONNECTED); }

template <class Form>
void run(QWidget* owner, QTimer* ctrl, Form*& global)
{
    // The timer stays stopped while exec() blocks, so the alarm check cannot start again from it
    // until the dialog is deleted and the pointer cleared.
    if (ctrl)
        ctrl->stop();
    auto* d = new Form(owner);
    global = d;
    d->exec();
    delete d;
    global = nullptr;
    if (ctrl)
        ctrl->start();
}
}  // namespace

void KX2e2p_check_eeprom_alarms(QWidget* owner, QTimer* ctrl_timer)
{
    if (KX2Form_e2p_chks || KX2Form_e2p_offset_er)
        return;
    if (!linked() || L().link_mode.load() != 1) {
        std::lock_guard<std::mutex> g(L().data_lock);
        L().stat.alarms = 0;
        return;
    }
    // The dialogs work with the drive's size from its image: not before it was read.
    if (!(L().image_flags.load() & IMG_READY))
        return;
    const std::uint32_t alarms = KX2com_get_status().alarms;
    // Bits 1 and 20 win over bit 0: an alarm word of 0x3 opens the offset dialog, 0x1 the checksum
    // dialog.
    if (alarms & 0x00100002) {
        if (KX2svc_hooks.follow_product_id)
            KX2svc_hooks.follow_product_id();
        run(owner, ctrl_timer, KX2Form_e2p_offset_er);
    } else if (alarms & 0x01) {
        if (KX2svc_hooks.follow_product_id)
            KX2svc_hooks.follow_product_id();
        run(owner, ctrl_timer, KX2Form_e2p_chks);
    }
}

void KX2e2p_close_e2p_chks()
{
    if (!linked() && KX2Form_e2p_chks)
        KX2Form_e2p_chks->close();
}

void KX2e2p_close_e2p_offset()
{
    if (!linked() && KX2Form_e2p_offset_er)
        KX2Form_e2p_offset_er->close();
}

void KX2e2p_close_dialogs()
{
    if (KX2Form_e2p_chks)
        KX2Form_e2p_chks->close();
    if (KX2Form_e2p_offset_er)
        KX2Form_e2p_offset_er->close();
}
