// KX2 main window: control timer and input forcing.
#include "kx2/main/KX2main_ctrl.h"
#include "kx2/service/KX2e2p_chks.h"
#include "kx2/service/KX2e2p_ctrl.h"
#include "kx2/service/KX2e2p_offset_er.h"

#include <mutex>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/flash/KX2FlashRX63T.h"
#include "link/Comx.h"
#include "link/Kx2drvctl.h"
#include "platform/Uix.h"

using kx2::A;
using kx2::L;

namespace {
const char* const msg_incompatible[3] = {"Firmware drive incompatibile!", "Incompatible firmware drive!",
                                         "Firmware drive incompatible!"};

// Shared by the three timer steps and KX2main_show_flash_window. The form is not held here, so
// KX2main_ctrl_reset can drop the whole state by assigning a fresh value.
struct CtrlState {
    bool flash_open = false;
    std::int64_t flash_closed_ms = 0;  // last close of the firmware window opened by the timer
};
CtrlState cs;

// Runs a modal dialog with the control timer paused.
template <class F>
void paused(TKX2Form_main* form, F&& dialog)
{
    // A modal dialog runs its own event loop, in which Timer_ctrl would keep ticking and could
    // open a second dialog over the first.
    const bool running = form && form->Timer_ctrl->isActive();
    if (running)
        form->Timer_ctrl->stop();
    dialog();
    // The window may be gone when the dialog returns, so the global is compared before form is
    // touched. A timer that was already stopped stays stopped.
    if (running && KX2Form_main == form)
        form->Timer_ctrl->start();
}

}  // namespace

void KX2main_ctrl_reset() { cs = CtrlState{}; }

bool KX2main_flash_window_open() { return cs.flash_open; }
bool KX2main_e2p_chks_open() { return KX2Form_e2p_chks != nullptr; }
bool KX2main_e2p_offset_open() { return KX2Form_e2p_offset_er != nullptr; }

void KX2main_show_flash_window(TKX2Form_main* form)
{
    // Set for the menu and for the timer alike, so neither the boot loader check nor the
    // incompatibility warning opens a dialog while the firmware window is up.
    cs.flash_open = true;
    KX2flash_show_window(form);
    cs.flash_open = false;
}

void KX2main_ctrl_step(TKX2Form_main* form)
{
    if (Qx.cm.boot_debug)
        KX2main_warn_incompatible(form);
    KX2main_check_eeprom_alarms(form);
    KX2main_check_boot_loader();
}

void KX2main_warn_incompatible(TKX2Form_main* form)
{
    if (!KX2Form_main || cs.flash_open || !(L().flash_flags.load() & 0x02))
        return;
    paused(form, [&] {
        ui_message_box(form, msg3(msg_incompatible), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        // Cleared after the user has answered; until then the paused timer keeps the still-set bit
        // from raising the warning again.
        L().flash_flags.fetch_and(std::uint16_t(~0x02));
    });
}

void KX2main_check_eeprom_alarms(TKX2Form_main* form)
{
    if (KX2Form_main)
        KX2e2p_check_eeprom_alarms(form, form ? form->Timer_ctrl : nullptr);
}

void KX2main_check_boot_loader()
{
    const std::uint8_t f = L().flags.load();
    if (L().link_mode.load() != 1 || !(f & LNK_CONNECTED) || (f & LNK_NEW_IDENT))
        return;
    const std::uint8_t state = KX2com_get_status().state;
    if (!(state & DRV_BOOT) || (state & 0x04))
        return;
    // Leaves the user a second after closing the window: closed at 5000 ms, the ticks up to 6000
    // do nothing and the one at 6001 may open it again.
    if (clock_now_ms() - cs.flash_closed_ms <= 1000 || cs.flash_open)
        return;
    TKX2Form_main* form = KX2Form_main;
    paused(form, [&] { KX2main_show_flash_window(form); });
    cs.flash_closed_ms = clock_now_ms();
}

void KX2main_SpeedButton_ioClick(TKX2Form_main* form, int n)
{
    if (!form || n < 0 || n > 10 || A().bus_type[0] != 0)
        return;
    // The other inputs keep their state: with vi = 0x0011 and n = 3 the bit is 0x0008, so a
    // pressed button sends 0x0019 and a released one 0x0011.
    const std::uint16_t bit = std::uint16_t(1u << n);
    const std::uint16_t vi = L().virtual_inputs.load();
    KX2bus_send_virtual_inputs(form->SpeedButton_io[std::size_t(n)]->isChecked() ? std::uint16_t(vi | bit)
                                                                                 : std::uint16_t(vi & ~bit));
}
