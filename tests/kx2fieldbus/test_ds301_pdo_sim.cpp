// The DS301 PDO map pages on a simulated CANopen drive and the sync-manager pages on a
// simulated EtherCAT drive, in the KX2 main window: the drive's objects are answered from
// its image and reach the pages, and each page is rendered for the drive and for a drive
// file in the three languages (screenshots kept under the build folder, not compared).
#include <gtest/gtest.h>

#include <QDir>
#include <mutex>

#include "core/Bytes.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_ECat_SMSyncro.h"
#include "kx2/fieldbus/KX2Frm_CanDS301_ECat_SyncMan_PDO.h"
#include "kx2/fieldbus/Kx2pdomap.h"
#include "kx2pages/Kx2simwindow.h"

namespace {

class Kx2PdoSim : public Kx2SimWindow {
protected:
    Kx2PdoSim() : Kx2SimWindow("kx2fieldbus_pdo_sim") {}
};

// The drive's own mapping names its objects; a mapping the master changes in the drive
// comes back through the page's list reads.
TEST_F(Kx2PdoSim, TpdoMapFollowsTheDrive)
{
    connect_window(0, 2);
    open_page(&KX2node_ds301_tpdo);
    auto* f = dynamic_cast<TKX2Frame_pdo_map*>(page_of(&KX2node_ds301_tpdo, 0));
    ASSERT_TRUE(f && f->isVisible());
    EXPECT_EQ(KX2pdo_map_cell_text(f->map_block(0), 2, 1), "Status word");
    {
        std::lock_guard<std::mutex> g(sim->m);
        wr_le32(sim->image + 6752 + 4, 0x60640020);
        sim->image[6752 + 32] = 2;
        wr_le32(sim->image + 6704, 0x40000181);
    }
    EXPECT_TRUE(pump_until([f] { return KX2pdo_map_cell_text(f->map_block(0), 2, 2) == "Meas. Position"; }));
    EXPECT_TRUE(pump_until([f] { return f->pdo[0].cob_id_dat->text() == "40000181h"; }));
    EXPECT_EQ(f->pdo[0].number_dat->text(), "2");
}

// On an EtherCAT drive the sync-manager objects are answered from the drive's image.
TEST_F(Kx2PdoSim, SyncManagerPagesFollowTheDrive)
{
    connect_window(0, 3);
    open_page(&KX2node_ecat_sm_sync);
    auto* s = dynamic_cast<TKX2Frame_CanDS301_ECat_SMSyncro*>(page_of(&KX2node_ecat_sm_sync, 0));
    ASSERT_TRUE(s && s->isVisible());
    {
        std::lock_guard<std::mutex> g(sim->m);
        wr_le16(sim->image + 6920, 2);
        wr_le32(sim->image + 6924, 2000000);
    }
    EXPECT_TRUE(pump_until([s] { return s->tabs[0].dat[KX2sm_sync_tab::SYNC_MODE]->text() == "[2] DC Sync0"; }));
    EXPECT_TRUE(pump_until([s] { return s->tabs[0].dat[KX2sm_sync_tab::CYCLE_TIME]->text() == "2000000"; }));

    open_page(&KX2node_ecat_sm_pdo);
    auto* a = dynamic_cast<TKX2Frame_CanDS301_ECat_SyncMan_PDO*>(page_of(&KX2node_ecat_sm_pdo, 0));
    ASSERT_TRUE(a && a->isVisible());
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->image[6918] = 2;
        wr_le16(sim->image + 6912, 0x1A01);
    }
    EXPECT_TRUE(pump_until([a] { return a->Panel_tpdo_num_pdo_assign_dat->text() == "2"; }));
    EXPECT_TRUE(pump_until([a] { return a->assign_cell_text(true, 1, 2) == "1A01h"; }));
}

TEST_F(Kx2PdoSim, ScreenshotsCanopen)
{
    connect_window(0, 2);
    shoot_pages({{&KX2node_ds301_rpdo, "kx2fbpage_ds301_rpdo"}, {&KX2node_ds301_tpdo, "kx2fbpage_ds301_tpdo"}}, 2);
}

TEST_F(Kx2PdoSim, ScreenshotsEthercat)
{
    connect_window(0, 3);
    shoot_pages({{&KX2node_ecat_sm_pdo, "kx2fbpage_ecat_sm_pdo"}, {&KX2node_ecat_sm_sync, "kx2fbpage_ecat_sm_sync"}},
                3);
}

}  // namespace
