// The Profidrive input, touch probe, speed, torque and moving-average pages in the KX2
// main window connected to the simulated drive on Profibus and Profinet: a value the PLC
// writes comes back through the page's list reads, an edit reaches the drive, live
// values move, and each page is rendered in the three languages (screenshots kept under
// the build folder, not compared).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Motion.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_TouchProbe.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_input.h"
#include "kx2pages/Kx2simwindow.h"
#include "link/Comx.h"

namespace {

constexpr std::size_t OFF_TORQUE = 7364;

class PrfMotionSim : public Kx2SimWindow {
protected:
    PrfMotionSim() : Kx2SimWindow("prf_motion_sim") {}
};

// Profibus (a QEM drive): the torque reference the PLC writes shows in the edit, the
// measured torque moves; with the PC in control a typed reference reaches the drive.
TEST_F(PrfMotionSim, TorqueFollowsThePlcAndTheEditReachesTheDrive)
{
    connect_window(2, 5);
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->set_bus_master(true);
    }
    open_page(&KX2node_prfbus_torque);
    auto* f = dynamic_cast<TKX2Frame_PrfBus_Torque*>(page_of(&KX2node_prfbus_torque, 0));
    ASSERT_TRUE(f && f->isVisible());
    ASSERT_TRUE(pump_until([] { return !(Qx.kx2.app.edit_state & 0x08); })) << int(Qx.kx2.app.edit_state);
    sim->prf_plc_write(OFF_TORQUE, std::uint16_t(-120), 2);
    EXPECT_TRUE(pump_until([f] { return f->edit(0)->memo()->text() == "-120"; }))
        << f->edit(0)->memo()->text().toStdString();
    const QString first = f->live_panel(0)->text();
    EXPECT_TRUE(pump_until([f, first] { return f->live_panel(0)->text() != first; }));

    take_remote_control();
    ASSERT_TRUE(pump_until([f] { return f->edit(0)->memo()->isEnabled(); }));
    f->edit(0)->memo()->setText("200");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(f->edit(0)->memo(), &press);
    EXPECT_TRUE(pump_until([this] {
        std::lock_guard<std::mutex> g(sim->m);
        return std::int16_t(rd_le16(sim->image + OFF_TORQUE)) == 200;
    }));
}

// Profinet: the touch-probe status and latches and the digital inputs move.
TEST_F(PrfMotionSim, ProfinetLiveValuesMove)
{
    connect_window(0, 4);
    open_page(&KX2node_prfnet_touch);
    auto* t = dynamic_cast<TKX2Frame_PrfDrv_TouchProbe*>(page_of(&KX2node_prfnet_touch, 0));
    ASSERT_TRUE(t);
    EXPECT_TRUE(pump_until([t] { return t->Panel_touch_probe_status_dat->text() == "0107h"; }))
        << t->Panel_touch_probe_status_dat->text().toStdString();
    EXPECT_TRUE(pump_until([t] { return t->Panel_pos_dat[1]->text() != "911" && t->Panel_pos_dat[1]->text() != "0"; }));
    open_page(&KX2node_prfnet_input);
    auto* i = dynamic_cast<TKX2Frame_PrfNet_input*>(page_of(&KX2node_prfnet_input, 0));
    ASSERT_TRUE(i);
    EXPECT_TRUE(pump_until([i] { return i->Panel_digital_inputs_dat->text() != "0000h"; }));
}

TEST_F(PrfMotionSim, ScreenshotsProfinet)
{
    connect_window(0, 4);
    shoot_pages({{&KX2node_prfnet_input, "prf_net_input"},
                 {&KX2node_prfnet_touch, "prf_net_touch"},
                 {&KX2node_prfnet_vel, "prf_net_vel"}},
                4);
}

TEST_F(PrfMotionSim, ScreenshotsProfibus)
{
    connect_window(2, 5);
    shoot_pages({{&KX2node_prfbus_input, "prf_bus_input"},
                 {&KX2node_prfbus_vel_dig, "prf_bus_vel_dig"},
                 {&KX2node_prfbus_vel_an, "prf_bus_vel_an"},
                 {&KX2node_prfbus_torque, "prf_bus_torque"},
                 {&KX2node_prfbus_avg, "prf_bus_avg"}},
                5);
}

}  // namespace
