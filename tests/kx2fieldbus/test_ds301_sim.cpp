// The DS301 pages in the KX2 main window connected to the KX2 simulator on CANopen: the
// identity the drive reports (a device name longer than 32 characters cut to 32), the
// communication objects followed while the PC controls the drive, a parameter store from the button to its last
// progress step, and the error history cleared by the clear button. Screenshots of the three pages in the three
// languages and of the drive file window are kept under the build folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <cstring>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/KX2Frm_CanDS301.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_Dat_Com.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_Emerg_Store.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2simwindow.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "testutil.h"

namespace {

class Ds301Sim : public Kx2SimWindow {
protected:
    Ds301Sim() : Kx2SimWindow("ds301_sim") {}

    template <class P>
    P* shown()
    {
        return w->ScrollBox_Menu->widget()->findChild<P*>();
    }
};

TEST_F(Ds301Sim, IdentityFromTheDrive)
{
    connect_window(0, KX2_BUS_CANOPEN);
    open_page(&KX2node_can_ds301);
    auto* f = shown<TKX2Frame_CanDS301>();
    ASSERT_TRUE(f);
    // the drive's name has 37 characters: 32 are kept and shown, the field holding no
    // terminator of its own
    const QString name = QStringLiteral("KX2 SIMULATED SERVO DRIVE FOR CA");
    EXPECT_TRUE(pump_until([f, name] { return f->Panel_can_device_name_dat->text() == name; }))
        << f->Panel_can_device_name_dat->text().toStdString();
    EXPECT_EQ(KX2rt.can_device_name[31], 'A');
    EXPECT_TRUE(pump_until([f] { return f->Panel_can_software_version_dat->text() == "Software Vers: 4.11"; }));
    EXPECT_TRUE(pump_until([f] { return f->Panel_can_vendor_ID_dat->text() == "000005A9h"; }));
    EXPECT_TRUE(pump_until([f] { return f->Panel_can_product_code_dat->text() == "000C0464h"; }));
    EXPECT_TRUE(pump_until([f] { return f->Panel_can_revision_number_dat->text() == "00040011h"; }));
    EXPECT_EQ(f->Panel_can_device_type_dat->text(), "00020192h");
}

TEST_F(Ds301Sim, StoreRunsToItsEndAndClearEmptiesTheHistory)
{
    connect_window(0, KX2_BUS_CANOPEN);
    struct Access {
        decltype(Qx.cm.access) saved = Qx.cm.access;
        ~Access() { Qx.cm.access = saved; }
    } access;
    Qx.cm.access |= ACCESS_REMOTE;  // the remote-control button
    // the PC takes the control from the fieldbus master, so that it may edit
    ASSERT_TRUE(pump_until([this] { return w->SpeedButton_bus_remote->isEnabled(); }));
    w->SpeedButton_bus_remote->click();
    ASSERT_TRUE(pump_until([] { return (Qx.kx2.app.edit_state & 0x09) == 0x09; }))
        << int(Qx.kx2.app.edit_state) << " checked " << w->SpeedButton_bus_remote->isChecked() << " enabled "
        << w->SpeedButton_bus_remote->isEnabled() << " master " << int(KX2com_get_status().master);
    open_page(&KX2node_ds301_comm);
    auto* f = shown<TKX2Frame_CanDS301_Dat_Com>();
    ASSERT_TRUE(f);
    ASSERT_TRUE(pump_until([f] { return f->BitBtn_save0->isEnabled(); }))
        << "edit state " << int(Qx.kx2.app.edit_state) << " drive state " << int(KX2com_get_status().state);
    f->BitBtn_save0->click();
    EXPECT_TRUE(pump_until([this] {
        std::lock_guard<std::mutex> g(sim->m);
        return sim->ds301.stores == 1;
    }));
    EXPECT_TRUE(pump_until([f] {
        const Can_cell bar = f->store_cell(3, 1);
        return bar.kind == Can_cell::Progress && bar.total == 4 && bar.done == 4;
    }));
    EXPECT_EQ(f->store_cell(1, 1).text, "65766173h");

    open_page(&KX2node_ds301_alarm);
    auto* a = shown<TKX2Frame_CanDS301_Emerg_Store>();
    ASSERT_TRUE(a);
    EXPECT_TRUE(pump_until([a] { return a->alarm_cell(2, 1).text == "Overcurrent"; }));
    EXPECT_EQ(a->alarm_cell(1, 2).text, "76000001h");
    EXPECT_TRUE(pump_until([a] { return a->Panel_can_number_errors_dat->text() == "2"; }));
    ASSERT_TRUE(pump_until([a] { return a->BitBtn_canc_mem_alarm->isEnabled(); }));
    a->BitBtn_canc_mem_alarm->click();
    EXPECT_TRUE(pump_until([a] { return a->alarm_cell(1, 1).text == "0h" && a->alarm_cell(1, 2).text == "0h"; }));
    EXPECT_TRUE(pump_until([a] { return a->Panel_can_number_errors_dat->text() == "0"; }));
    EXPECT_EQ(a->alarm_cell(2, 1).text, "-----");
}

// The COB-IDs are shown as the drive holds them whoever controls it; only the two edits
// leave the drive's values alone while the PC has the control.
TEST_F(Ds301Sim, CommunicationObjectsFollowTheDriveUnderPcControl)
{
    connect_window(0, KX2_BUS_CANOPEN);
    struct Access {
        decltype(Qx.cm.access) saved = Qx.cm.access;
        ~Access() { Qx.cm.access = saved; }
    } access;
    Qx.cm.access |= ACCESS_REMOTE;
    ASSERT_TRUE(pump_until([this] { return w->SpeedButton_bus_remote->isEnabled(); }));
    w->SpeedButton_bus_remote->click();
    ASSERT_TRUE(pump_until([] { return (Qx.kx2.app.edit_state & 0x09) == 0x09; }));
    open_page(&KX2node_ds301_comm);
    auto* f = shown<TKX2Frame_CanDS301_Dat_Com>();
    ASSERT_TRUE(f);
    struct Cob {
        std::size_t offset;
        std::uint32_t value;
        QLabel* panel;
    };
    const Cob cobs[] = {{6516, 0x80000085, f->Panel_can_COB_ID_emergency_dat},
                        {6520, 0x00000611, f->Panel_sdo_cob_id_client_dat},
                        {6524, 0x00000591, f->Panel_sdo_cob_id_Server_dat}};
    const std::uint16_t guard = rd_le16(Qx.kx2.par[0].raw + 6512);
    {
        std::lock_guard<std::mutex> g(sim->m);
        for (const Cob& c : cobs)
            wr_le32(sim->image + c.offset, c.value);
        wr_le16(sim->image + 6512, std::uint16_t(guard + 7));
        wr_le32(sim->objects[0x1005u << 8].data(), 0x40000080);  // COB-ID SYNC
    }
    for (const Cob& c : cobs)
        EXPECT_TRUE(pump_until([&] { return c.panel->text() == QString::asprintf("%08Xh", c.value); }))
            << c.panel->objectName().toStdString() << " " << c.panel->text().toStdString();
    EXPECT_TRUE(pump_until([f] { return f->Panel_can_cob_id_sync_dat->text() == "40000080h"; }))
        << f->Panel_can_cob_id_sync_dat->text().toStdString();
    // the guard time edit keeps the image's value while the PC controls the drive
    EXPECT_EQ(rd_le16(Qx.kx2.par[0].raw + 6512), guard);
    EXPECT_EQ(f->FlowPanel_com_guard_time->memo->text(), QString::number(guard));
}

TEST_F(Ds301Sim, Screenshots)
{
    connect_window(0, KX2_BUS_CANOPEN);
    shoot_pages({{&KX2node_can_ds301, "kx2fbpage_ds301_ident"},
                 {&KX2node_ds301_comm, "kx2fbpage_ds301_comm"},
                 {&KX2node_ds301_alarm, "kx2fbpage_ds301_alarm"}},
                KX2_BUS_CANOPEN);
}

}  // namespace
