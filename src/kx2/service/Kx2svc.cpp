/*
 * Passes status bar redraws and language changes on to those KX2 windows that exist at the moment.
 * The terminal gets only a repaint, while the other windows have their texts set again.
 */
#include "kx2/service/Kx2svc.h"

#include "core/Globvar.h"
#include "kx2/service/KX2Allarmi.h"
#include "kx2/service/KX2Terminal.h"
#include "kx2/service/KX2datavar.h"
#include "kx2/service/KX2monitor_i2t.h"

_Kx2_Svc_Hooks KX2svc_hooks;

void KX2svc_redraw_main_bar()
{
    if (Qx.kx2.stb[0])
        Qx.kx2.stb[0]->redraw();
}

void KX2svc_apply_texts()
{
    if (KX2Form_monitor_I2t)
        KX2Form_monitor_I2t->set_texts();
    if (KX2Form_allarmi)
        KX2Form_allarmi->set_texts();
    if (KX2Form_terminal)
        KX2Form_terminal->update();
    for (int i = 0; i < 2; ++i)
        if (TKX2Frame_data_var* page = KX2datavar_frame(i))
            page->set_texts();
}
