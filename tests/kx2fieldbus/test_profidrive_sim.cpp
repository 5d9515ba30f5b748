// The Profidrive pages in the KX2 main window connected to the KX2 simulator on
// Profinet and Profibus: Power and Operation step the drive through its state machine
// (the state page names each state), the alarm reset's acknowledge edge clears a fault,
// the mode chosen on the Control page reaches the drive, and link loss greys the state
// page. Screenshots of the pages in the three languages and of the drive file window
// are kept under the build folder.
#include <gtest/gtest.h>

#include <QComboBox>
#include <mutex>

#include "core/Globvar.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_stm.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_Ctrl.h"
#include "kx2/main/KX2main_remote.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2simwindow.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "model/Kx2rt.h"
#include "testutil.h"

namespace {

class PrfSim : public Kx2SimWindow {
protected:
    PrfSim() : Kx2SimWindow("profidrive_sim") {}
    ~PrfSim() override { Qx.cm.access = saved_access; }

    // The page of that class shown (found by type: a page on the description page has no
    // meta-object of its own).
    template <class P>
    P* shown()
    {
        for (QWidget* c : w->ScrollBox_Menu->widget()->findChildren<QWidget*>())
            if (auto* p = dynamic_cast<P*>(c))
                return p;
        return nullptr;
    }
    std::uint16_t sim_zsw1()
    {
        std::lock_guard<std::mutex> g(sim->m);
        return sim->prf_zsw1();
    }
    decltype(Qx.cm.access) saved_access = Qx.cm.access;
};

TEST_F(PrfSim, PowerAndOperationOnProfibus)
{
    connect_window(2, KX2_BUS_PROFIBUS);
    open_page(&KX2node_prfbus_stm);
    auto* f = shown<TKX2Frame_Prf_stm>();
    ASSERT_TRUE(f);
    ASSERT_TRUE(pump_until([f] { return f->Panel_state_machine_dat->text() == "Switching On Inhibited"; }));
    take_remote_control();
    w->SpeedButton_bus_power->click();
    ASSERT_TRUE(pump_until([] { return Qx.kx2.app.drive_state == 3; }));
    EXPECT_TRUE(pump_until([f] { return f->Panel_state_machine_dat->text() == "Switched On"; }));
    EXPECT_EQ(sim_zsw1() & 0xFF, 0x33);
    w->SpeedButton_bus_operative->click();
    ASSERT_TRUE(pump_until([] { return Qx.kx2.app.drive_state == 4; }));
    EXPECT_TRUE(pump_until([f] { return f->Panel_state_machine_dat->text() == "Operation"; }));
    EXPECT_EQ(f->status_word->text(), "0037h");
    EXPECT_EQ(f->control_word->text(), "040Fh");
    w->SpeedButton_bus_power->click();
    ASSERT_TRUE(pump_until([] { return Qx.kx2.app.drive_state == 2; }));
    EXPECT_TRUE(pump_until([f] { return f->Panel_state_machine_dat->text() == "Switching On Inhibited"; }));
}

TEST_F(PrfSim, AlarmResetAcknowledgesTheFault)
{
    connect_window(0, KX2_BUS_PROFINET);
    take_remote_control();
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->raise_alarm(0x04);
    }
    ASSERT_TRUE(pump_until([] { return (KX2com_get_status().fault & 0x08) != 0; }));
    ASSERT_TRUE(pump_until([this] { return w->BitBtn_bus_reset_alarm->isEnabled(); }));
    w->BitBtn_bus_reset_alarm->click();
    ASSERT_TRUE(pump_until([this] { return (sim_zsw1() & 0x08) == 0; }));
    // Switching on inhibited, nothing ready. Bit 5 follows the next control word the
    // page sends while the acknowledge pulse lasts (no coast stop bit in it), which may
    // already have reached the drive.
    EXPECT_EQ(sim_zsw1() & 0x4F, 0x40);
    // The acknowledge bit stays set until the pulse has lasted 800 ms, then goes.
    EXPECT_TRUE(KX2rt.prf_967 & 0x0080);
    ASSERT_TRUE(pump_until([] { return (KX2rt.prf_967 & 0x0080) == 0; }, 5000));
}

TEST_F(PrfSim, ModeReachesTheDriveAndLinkLossGreys)
{
    connect_window(0, KX2_BUS_PROFINET);
    take_remote_control();
    open_page(&KX2node_prfnet_ctrl);
    auto* c = shown<TKX2Frame_Prf_Ctrl>();
    ASSERT_TRUE(c);
    ASSERT_TRUE(pump_until([c] { return c->ComboBox_modes_of_operation->isEnabled(); }));
    pick_item(c->ComboBox_modes_of_operation, 1);
    EXPECT_TRUE(pump_until([this] {
        std::lock_guard<std::mutex> g(sim->m);
        return sim->status[3] == 2;
    }));
    EXPECT_TRUE(pump_until([c] { return c->Panel_status_word2_dat->text() == "0001h"; }));

    open_page(&KX2node_prfnet_stm);
    auto* f = shown<TKX2Frame_Prf_stm>();
    ASSERT_TRUE(f);
    ASSERT_TRUE(pump_until([f] { return f->Panel_state_machine_dat->text() == "Switching On Inhibited"; }));
    server->set_present(false);
    ASSERT_TRUE(pump_until([f] { return f->Panel_state_machine_dat->text() == "-----"; }));
    EXPECT_EQ(f->status_word->text(), "-----");
    server->set_present(true);
    KX2usb_scan_devices(KX2usb_drive_pattern());
    // Back, the page shows the drive again.
    ASSERT_TRUE(pump_until([f] { return f->Panel_state_machine_dat->text() == "Switching On Inhibited"; }, 30000));
    EXPECT_NE(f->status_word->text(), "-----");
}

TEST_F(PrfSim, ScreenshotsProfinet)
{
    connect_window(0, KX2_BUS_PROFINET);
    shoot_pages({{&KX2node_prfnet_stm, "kx2fbpage_prfnet_stm"},
                 {&KX2node_prfnet_ctrl, "kx2fbpage_prfnet_ctrl"},
                 {&KX2node_prfnet_ctrl_var, "kx2fbpage_prfnet_ctrl_var"}},
                KX2_BUS_PROFINET, [](QWidget* page, const char* file) { EXPECT_LE(page->width(), 770) << file; });
}

TEST_F(PrfSim, ScreenshotsProfibus)
{
    connect_window(2, KX2_BUS_PROFIBUS);
    shoot_pages({{&KX2node_prfbus_stm, "kx2fbpage_prfbus_stm"},
                 {&KX2node_prfbus_ctrl, "kx2fbpage_prfbus_ctrl"},
                 {&KX2node_prfbus_ctrl_var, "kx2fbpage_prfbus_ctrl_var"}},
                KX2_BUS_PROFIBUS, [](QWidget* page, const char* file) { EXPECT_LE(page->width(), 770) << file; });
}

}  // namespace
