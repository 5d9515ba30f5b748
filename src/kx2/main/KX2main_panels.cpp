// KX2 main window: drive state, I/O panels and live values.
#include "core/Globvar.h"
#include "core/Stbarx.h"
#include "kx2/main/KX2main.h"
#include "link/Comx.h"
#include "model/Kx2init.h"

namespace {
_Kx2_Link& L() { return Qx.kx2.link; }
}

void KX2main_update_drive_state()
{
    std::uint8_t state = 0;
    const std::uint8_t f = L().flags.load();
    if ((f & LNK_CONNECTED) && (f & LNK_COMPATIBLE) && (L().image_flags.load() & IMG_READY)) {
        const std::uint8_t s = KX2com_get_status().state;
        state = (s & 0x20) ? ((s & 0x40) ? 4 : 3) : 2;
    }
    if (state != Qx.kx2.app.drive_state) {
        Qx.kx2.app.drive_state = state;
        KX2main_redraw_main_cell(2);
    }
}

void KX2main_refresh_io_panels() {}

void KX2main_update_io_images(int) {}

void KX2main_update_live_values(int) {}

void KX2main_show_units() {}

void KX2main_reset_images()
{
    for (int i = 0; i < 4; ++i)
        KX2init_axis_blocks(&Qx.kx2.par[i], 0, 0);
}

void KX2main_set_pid_limits() {}
