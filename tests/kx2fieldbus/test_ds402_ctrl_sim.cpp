// The DS402 state, Control and Control Setting pages in the KX2 main window connected
// to the KX2 simulator on CANopen: the mode of operation the fieldbus master sets shows
// on the Control page, a mode the user chooses once the PC has the control reaches the
// drive. Screenshots of the pages in the three languages and of the drive file window
// are kept under the build folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Ctrl.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Ctrl_Var.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_stm.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2simwindow.h"
#include "link/Comx.h"
#include "testutil.h"

namespace {

class Ds402Sim : public Kx2SimWindow {
protected:
    Ds402Sim() : Kx2SimWindow("ds402_ctrl_sim") {}

    template <class P>
    P* shown()
    {
        return w->ScrollBox_Menu->widget()->findChild<P*>();
    }
};

TEST_F(Ds402Sim, ModeFollowsTheMasterAndTheUsersChoiceReachesTheDrive)
{
    connect_window(0, KX2_BUS_CANOPEN);
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->set_bus_master(true);
        sim->set_bus_mode(6);  // the master chooses the homing mode
    }
    open_page(&KX2node_ds402_ctrl);
    auto* f = shown<TKX2Frame_CanDS402_Ctrl>();
    ASSERT_TRUE(f);
    EXPECT_TRUE(pump_until([f] { return f->ComboBox_modes_of_operation->currentIndex() == 4; }))
        << f->ComboBox_modes_of_operation->currentIndex() << " edit state " << int(Qx.kx2.app.edit_state);
    EXPECT_TRUE(pump_until([f] { return f->Panel_modes_of_operation_display->text() == "6"; }));
    EXPECT_TRUE(pump_until([f] { return f->Panel_DC_Bus_dat->text().startsWith("560."); }))
        << f->Panel_DC_Bus_dat->text().toStdString();
    EXPECT_EQ(f->drawn_mode_index(), 4);

    // the PC takes the control from the fieldbus master, then chooses the torque mode
    struct Access {
        decltype(Qx.cm.access) saved = Qx.cm.access;
        ~Access() { Qx.cm.access = saved; }
    } access;
    Qx.cm.access |= ACCESS_REMOTE;
    // Remote taken while the master controls: the window hands the control to the PC.
    // (A master that lets go while Remote is off gets the control back from the window,
    // and a mode chosen then would follow the master's.)
    ASSERT_TRUE(pump_until([this] { return w->SpeedButton_bus_remote->isEnabled(); }));
    w->SpeedButton_bus_remote->click();
    ASSERT_TRUE(pump_until([this] {
        std::lock_guard<std::mutex> g(sim->m);
        return !sim->handovers.empty() && sim->handovers.back() == 0;
    }));
    ASSERT_TRUE(
        pump_until([] { return !(KX2com_get_status().master & 0x02) && (Qx.kx2.app.edit_state & 0x09) == 0x09; }));
    ASSERT_TRUE(pump_until([f] { return f->ComboBox_modes_of_operation->isEnabled(); }));
    pick_item(f->ComboBox_modes_of_operation, 3);
    EXPECT_TRUE(pump_until([this] {
        std::lock_guard<std::mutex> g(sim->m);
        return sim->image[7128] == 4 && sim->status[3] == 4;
    }));
    EXPECT_TRUE(pump_until([f] { return f->Panel_modes_of_operation_display->text() == "4"; }));
    EXPECT_EQ(f->ComboBox_modes_of_operation->currentIndex(), 3);
    EXPECT_EQ(f->drawn_mode_index(), 3);
}

TEST_F(Ds402Sim, Screenshots)
{
    connect_window(0, KX2_BUS_CANOPEN);
    shoot_pages({{&KX2node_ds402_stm, "kx2fbpage_ds402_stm"},
                 {&KX2node_ds402_ctrl, "kx2fbpage_ds402_ctrl"},
                 {&KX2node_ds402_ctrl_var, "kx2fbpage_ds402_ctrl_var"}},
                KX2_BUS_CANOPEN, [](QWidget* page, const char* file) {
                    EXPECT_LE(static_cast<Vpage*>(page)->page_size().width, 670) << file;
                });
}

}  // namespace
