// The EtherCAT pages in the KX2 main window connected to the KX2 simulator on EtherCAT:
// the registers the drive reports reach the pages through list reads of the general
// dictionary, an AL state change shows on the state page, the page goes inactive when
// the drive is unplugged and shows the drive again when it is back. The pages are
// rendered in the three languages (screenshots kept under the build folder, not
// compared).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>
#include <mutex>

#include "kx2/fieldbus/KX2Frm_Ecat_DC_Sync.h"
#include "kx2/fieldbus/KX2Frm_Ecat_SyncManager.h"
#include "kx2/fieldbus/KX2Frm_Ecat_WatchDog.h"
#include "kx2/fieldbus/KX2Frm_Ecat_bus.h"
#include "kx2pages/Kx2simwindow.h"
#include "link/Usbtx.h"
#include "model/Kx2rt.h"

namespace {

class Kx2EcatSim : public Kx2SimWindow {
protected:
    Kx2EcatSim() : Kx2SimWindow("kx2ecat_sim") {}
    template <class P>
    P* open(const _Page_Node* node)
    {
        open_page(node);
        return dynamic_cast<P*>(page_of(node, 0));
    }
};

QString text(QLabel* l) { return l->text(); }

TEST_F(Kx2EcatSim, AlStateChangesReachTheStatePage)
{
    connect_window(0, 3);
    auto* f = open<TKX2Frame_Ecat_bus>(&KX2node_ecat_stm);
    ASSERT_TRUE(f && f->isVisible());
    ASSERT_TRUE(pump_until([f] { return text(f->Panel_state_machine_dat) == "Operational"; }));
    EXPECT_EQ(text(f->Panel_AlStatus_dat), "08h");
    EXPECT_EQ(text(f->Panel_AlStatusCode2_dat), "No error Any Current state");
    EXPECT_TRUE(f->drawn_online);
    {
        std::lock_guard<std::mutex> g(sim->m);
        for (int k = 0; k < 5; ++k)
            sim->ecat_script_step();  // Init, Pre-Op, Safe-Op, Op, Safe-Op with error 001Bh
    }
    ASSERT_TRUE(pump_until([f] { return text(f->Panel_AlStatusCode2_dat) == "Sync manager watchdog"; }));
    EXPECT_EQ(text(f->Panel_state_machine_dat), "Safe-Operational");
    EXPECT_EQ(text(f->Panel_AlStatus_dat), "14h");
    EXPECT_EQ(text(f->Panel_AlControl_dat), "04h");
    EXPECT_EQ(f->drawn_state, 2);
}

// Unplugged, the page goes inactive; plugged in again with the drive in the same AL
// state, the page shows it again.
TEST_F(Kx2EcatSim, StatePageComesBackAfterReconnection)
{
    connect_window(0, 3);
    auto* f = open<TKX2Frame_Ecat_bus>(&KX2node_ecat_stm);
    ASSERT_TRUE(pump_until([f] { return text(f->Panel_state_machine_dat) == "Operational"; }));
    server->set_present(false);
    ASSERT_TRUE(pump_until([f] { return text(f->Panel_state_machine_dat) == "-----"; }));
    EXPECT_FALSE(f->drawn_online);
    EXPECT_EQ(text(f->Panel_AlStatus_dat), "-----");
    server->set_present(true);
    KX2usb_scan_devices(KX2usb_drive_pattern());
    ASSERT_TRUE(pump_until([f] { return text(f->Panel_state_machine_dat) == "Operational"; }));
    EXPECT_EQ(text(f->Panel_AlStatus_dat), "08h");
    EXPECT_TRUE(f->drawn_online);
}

// The register pages show the drive's ESC registers and its sync type.
TEST_F(Kx2EcatSim, RegisterPagesShowTheDrivesRegisters)
{
    connect_window(0, 3);
    auto* wd = open<TKX2Frame_Ecat_WatchDog>(&KX2node_ecat_wdog);
    ASSERT_TRUE(wd);
    ASSERT_TRUE(pump_until([wd] { return text(wd->Panel_WD_Time_Proc_Data_dat_ms) == "100 ms"; }));
    ASSERT_TRUE(pump_until([wd] { return text(wd->Panel_sync_mode_set_dat) == "[2] DC Sync0"; }));
    EXPECT_EQ(text(wd->Panel_WD_Divider_dat), "2498");
    EXPECT_EQ(text(wd->Panel_WD_ESC_DL_Status_dat), "1");

    auto* dc = open<TKX2Frame_Ecat_DC_Sync>(&KX2node_ecat_dc);
    ASSERT_TRUE(dc);
    ASSERT_TRUE(pump_until([dc] { return text(dc->Panel_SystemTimeDiff_dat) == "-16"; }));
    EXPECT_EQ(text(dc->Panel_Reg_DC_Activation_dat), "03h");
    EXPECT_EQ(text(dc->Panel_cycleTimeSync0_dat), "1000000");

    auto* sm = open<TKX2Frame_Ecat_SyncManager>(&KX2node_ecat_sm);
    ASSERT_TRUE(sm);
    using P = TKX2Frame_Ecat_SyncManager;
    ASSERT_TRUE(pump_until([sm] { return text(sm->sm[0].dat[P::MODE]) == "[2] Mailbox"; }));
    EXPECT_EQ(text(sm->sm[0].dat[P::ADDRESS]), "1000h");
    EXPECT_EQ(text(sm->sm[1].dat[P::ADDRESS]), "0000h") << "not read while its tab is hidden";
    sm->PageControl_SM->setCurrentIndex(1);
    ASSERT_TRUE(pump_until([sm] { return text(sm->sm[1].dat[P::ADDRESS]) == "1080h"; }));
    EXPECT_EQ(text(sm->sm[1].dat[P::CONTROL]), "22h");
}

TEST_F(Kx2EcatSim, Screenshots)
{
    connect_window(0, 3);
    shoot_pages({{&KX2node_ecat_stm, "ecat_bus"},
                 {&KX2node_ecat_dc, "ecat_dc_sync"},
                 {&KX2node_ecat_wdog, "ecat_watchdog"},
                 {&KX2node_ecat_sm, "ecat_syncmanager"}});
}

}  // namespace
