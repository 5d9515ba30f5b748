// The DS402 positioner, position setting, input-x, homing and interpolation pages in the
// KX2 main window connected to the KX2 simulator on CANopen: screenshots of the pages in
// the three languages and of the drive file window are kept under the build folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Homing.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Interp.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Position.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2simwindow.h"
#include "testutil.h"

namespace {

class Ds402PosSim : public Kx2SimWindow {
protected:
    Ds402PosSim() : Kx2SimWindow("ds402_pos_sim") {}

    template <class P>
    P* shown()
    {
        return w->ScrollBox_Menu->widget()->findChild<P*>();
    }
};

TEST_F(Ds402PosSim, Screenshots)
{
    connect_window(0, KX2_BUS_CANOPEN);
    shoot_pages({{&KX2node_ds402_position, "kx2fbpage_ds402_position"},
                 {&KX2node_ds402_pos_ctrl, "kx2fbpage_ds402_pos_ctrl"},
                 {&KX2node_ds402_pos_inx, "kx2fbpage_ds402_pos_inx"},
                 {&KX2node_ds402_homing, "kx2fbpage_ds402_homing"},
                 {&KX2node_ds402_interp, "kx2fbpage_ds402_interp"}},
                200, KX2_BUS_CANOPEN, [](QWidget* page, const char* file) { EXPECT_LE(page->width(), 660) << file; });
}

}  // namespace
