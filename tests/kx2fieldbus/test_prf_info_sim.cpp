// The Profinet communication, identification, access-service, alarm and fault-buffer
// pages in the KX2 main window connected to the KX2 simulator on Profinet, and the
// Profibus identification and alarm pages on Profibus: what the drive reports shows, a
// single read answered with a wrong length changes nothing. Screenshots in the three
// languages and of the drive file window are kept under the build folder.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstring>
#include <mutex>

#include "core/Globvar.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Alarm.h"
#include "kx2/fieldbus/KX2Frm_PrfIdent.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_ComDat.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/service/Kx2grid.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2simwindow.h"
#include "model/Kx2busx.h"
#include "testutil.h"

namespace {

// Fixture for a simulated drive behind the real main window. The base class supplies the window w
// and the simulator sim, whose data the tests change only while holding sim->m.
class PrfInfoSim : public Kx2SimWindow {
protected:
    PrfInfoSim() : Kx2SimWindow("prf_info_sim") {}

    // Looks the page up by its class. findChild searches the whole subtree and gives null when no
    // such page is there, so each caller asserts the pointer before using it.
    template <class P>
    P* shown()
    {
        return w->ScrollBox_Menu->widget()->findChild<P*>();
    }
    // The page shown, found by its object name.
    QWidget* shown(const char* name)
    {
        return w->ScrollBox_Menu->widget()->findChild<QWidget*>(QString::fromLatin1(name));
    }
};

// Walks six pages over one connection, from station data to the fault buffer. Values arrive while
// events are pumped, so the first check on each page waits with pump_until; a plain EXPECT_EQ
// after it relies on its value having arrived by then.
TEST_F(PrfInfoSim, ProfinetDriveInformation)
{
    connect_window(0, KX2_BUS_PROFINET);
    open_page(&KX2node_prfnet_com);
    auto* c = shown<TKX2Frame_PrfNet_ComDat>();
    ASSERT_TRUE(c);
    EXPECT_TRUE(pump_until([c] { return c->Panel_StationName_dat->text() == "kx2-axis-1"; }))
        << c->Panel_StationName_dat->text().toStdString();
    EXPECT_EQ(c->Panel_VendorID_dat->text(), "002Ah");
    EXPECT_EQ(c->Panel_DeviceID_dat->text(), "0C04h");
    EXPECT_EQ(c->Panel_OrderId_dat->text(), "KX2-PN-010");
    EXPECT_EQ(c->Panel_InterfaceMac_dat->text(), "0A.1B.2C.3D.4E.5F");
    EXPECT_EQ(c->Panel_Port2Mac_dat->text(), "0A.1B.2C.3D.4E.61");
    // The mask pads each part of the address to three characters, so 0 reads as two blanks and a
    // digit.
    EXPECT_EQ(c->MaskEditIp_Address->text(), "192.168.  0. 10");
    EXPECT_EQ(c->MaskEditSubnetMask->text(), "255.255.255.  0");

    // replies one byte short are thrown away: the page keeps what it shows
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->single_wrong_length = true;
        std::vector<std::uint8_t>& block = sim->objects[0x020Fu << 8];
        // Eight bytes take in the terminating zero. The old name is longer: without the zero, its
        // tail would remain and the name would read "renameds-1".
        std::memcpy(block.data() + 16, "renamed", 8);
    }
    // The counter also catches a refresh that would leave the same text on the page.
    const int shows = c->shows;
    // Lets the simulator go on serving, so that an unchanged page means discarded replies and not
    // an absence of reads.
    await_served(20);
    EXPECT_EQ(c->shows, shows);
    EXPECT_EQ(c->Panel_StationName_dat->text(), "kx2-axis-1");
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->single_wrong_length = false;
    }
    // The block has held the new name since before the wait; with full-length replies back, the
    // page must pick it up without being reopened.
    EXPECT_TRUE(pump_until([c] { return c->Panel_StationName_dat->text() == "renamed"; }));

    open_page(&KX2node_prfnet_du_ident);
    auto* du = shown("TKX2Frame_PrfNet_DU_Ident");
    ASSERT_TRUE(du);
    EXPECT_TRUE(pump_until([du] { return named<QLabel>(du, "Panel_Manufacturer_dat")->text() == "002Ah"; }));
    // This page shows raw words in hexadecimal: 07E8h is the year 2024, and 0066h below is 102.
    // The Profibus page shows the same kind of values as "2024" and "1.02".
    EXPECT_TRUE(pump_until([du] { return named<QLabel>(du, "Panel_Firmware_date_yyyy_dat")->text() == "07E8h"; }));
    EXPECT_EQ(named<QLabel>(du, "Panel_Firmware_version_dat")->text(), "0066h");

    open_page(&KX2node_prfnet_do_ident);
    auto* dobj = shown("TKX2Frame_PrfNet_DO_Ident");
    ASSERT_TRUE(dobj);
    EXPECT_TRUE(pump_until([dobj] { return named<QLabel>(dobj, "Panel_DO_ID_dat")->text() == "0007h"; }));
    EXPECT_EQ(named<QLabel>(dobj, "Panel_Drive_unit_type_dat")->text(), "0201h");

    open_page(&KX2node_prfnet_access);
    auto* acc = shown("TKX2Frame_PrfNet_AccServ");
    ASSERT_TRUE(acc);
    EXPECT_TRUE(pump_until([acc] { return named<QLabel>(acc, "Panel_max_block_length_dat")->text() == "240"; }));
    EXPECT_TRUE(pump_until([acc] { return named<QLabel>(acc, "Panel_ProfileIdentNumber_1_dat")->text() == "0Ah"; }));

    {
        std::lock_guard<std::mutex> g(sim->m);
        // Bits 2 and 15 give 0x0004 + 0x8000 = 0x8004, the word expected in the panel.
        sim->set_prf_alarms((1u << 2) | (1u << 15));
    }
    open_page(&KX2node_prfdrv_alarm);
    auto* al = shown<TKX2Frame_PrfDrv_Alarm>();
    ASSERT_TRUE(al);
    EXPECT_TRUE(pump_until([al] { return al->Panel_alarm_dat->text() == "00008004h"; }));
    // Row 0 plus one row for each of the two bits set.
    EXPECT_EQ(al->StringGrid_Alarm->rowCount(), 3);
    EXPECT_EQ(KX2prf_alarm_cell(al->list, true, 1, 1).text, "Overcurrent");
    // The number in brackets counts from one: bit 15 is shown as 16.
    EXPECT_EQ(KX2prf_alarm_cell(al->list, true, 2, 2).text, "F  - [16]");

    open_page(&KX2node_prfnet_fault_buffer);
    auto* fb = shown<TKX2Frame_PrfDrv_AlarmAse>();
    ASSERT_TRUE(fb);
    EXPECT_TRUE(pump_until([fb] { return fb->Panel_fault_counter_dat->text() == "2"; }));
    // The cells are computed from the global fault buffer, not read from the grid, so the wait on
    // the counter above has to come first.
    EXPECT_EQ(KX2prf_fault_cell(KX2flt_buffer(), true, 2, 2).text, "3220h");
    EXPECT_EQ(KX2prf_fault_cell(KX2flt_buffer(), true, 1, 2).text, "2");
}

TEST_F(PrfInfoSim, ProfibusDriveInformation)
{
    connect_window(2, KX2_BUS_PROFIBUS);
    open_page(&KX2node_prfbus_du_ident);
    auto* du = shown("TKX2Frame_PrfBus_DU_Ident");
    ASSERT_TRUE(du);
    EXPECT_TRUE(pump_until([du] { return named<QLabel>(du, "Panel_Firmware_version_dat")->text() == "1.02"; }));
    EXPECT_TRUE(pump_until([du] { return named<QLabel>(du, "Panel_Firmware_date_ddmm_dat")->text() == "15-03"; }));
    EXPECT_EQ(named<QLabel>(du, "Panel_Firmware_date_yyyy_dat")->text(), "2024");
    EXPECT_EQ(named<QLabel>(du, "Panel_ProfileIdentNumber_0_dat")->text(), "03h");
    {
        std::lock_guard<std::mutex> g(sim->m);
        // A bit above the low 16 shows that the page handles the upper half of the alarm word too.
        sim->set_prf_alarms(1u << 23);
    }
    open_page(&KX2node_prfdrv_alarm);
    auto* al = shown<TKX2Frame_PrfDrv_Alarm>();
    ASSERT_TRUE(al);
    EXPECT_TRUE(pump_until([al] { return al->Panel_alarm_dat->text() == "00800000h"; }));
    // Rows are filled in order without gaps, so a single alarm lands in row 1 whatever its bit.
    EXPECT_EQ(KX2prf_alarm_cell(al->list, true, 1, 1).text, "Overtemperature");
}

TEST_F(PrfInfoSim, Screenshots)
{
    connect_window(0, KX2_BUS_PROFINET);
    {
        std::lock_guard<std::mutex> g(sim->m);
        // Set before the pages are opened, so that the alarm page has three entries to draw.
        sim->set_prf_alarms((1u << 0) | (1u << 4) | (1u << 14));
    }
    shoot_pages({{&KX2node_prfnet_com, "kx2fbpage_prfnet_com"},
                 {&KX2node_prfnet_du_ident, "kx2fbpage_prfnet_du_ident"},
                 {&KX2node_prfnet_do_ident, "kx2fbpage_prfnet_do_ident"},
                 {&KX2node_prfnet_access, "kx2fbpage_prfnet_access"},
                 {&KX2node_prfdrv_alarm, "kx2fbpage_prfdrv_alarm"},
                 {&KX2node_prfnet_fault_buffer, "kx2fbpage_prfnet_fault_buffer"}},
                KX2_BUS_PROFINET);
}

TEST_F(PrfInfoSim, ScreenshotsProfibus)
{
    connect_window(2, KX2_BUS_PROFIBUS);
    // The alarm page uses the same node on both buses and is already among the Profinet pages
    // above.
    shoot_pages({{&KX2node_prfbus_du_ident, "kx2fbpage_prfbus_du_ident"}}, KX2_BUS_PROFIBUS);
}

}  // namespace
