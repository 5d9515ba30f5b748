// The speed and positioner pages against the simulated drive: a table cell typed on the
// page reaches the drive's table, an entry the fieldbus master changes shows within one
// poll rotation, and the pages are grabbed in the three languages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos.h"
#include "kx2/fieldbus/KX2Frm_mdb_speed_aux.h"
#include "kx2/fieldbus/KX2Frm_mdb_speed_main.h"
#include "kx2pages/Kx2simwindow.h"
#include "link/Comx.h"

namespace {

class MdbMotionSim : public Kx2SimWindow {
protected:
    MdbMotionSim() : Kx2SimWindow("mdb_motion_sim") {}
    // The drive's table mode for a page, set in the drive before the window reads it.
    void drive_word(std::size_t offset, std::uint16_t v)
    {
        std::lock_guard<std::mutex> g(sim->m);
        wr_le16(sim->image + offset, v);
    }
    std::uint32_t drive32(std::size_t offset)
    {
        std::lock_guard<std::mutex> g(sim->m);
        return rd_le32(sim->image + offset);
    }
};

void enter(QLineEdit* memo, const QString& text)
{
    memo->setText(text);
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(memo, &e);
}

// Without fieldbus the PC edits: a speed-table cell and a position-table cell typed on
// the pages land in the drive's records.
TEST_F(MdbMotionSim, TableEditReachesTheDrive)
{
    connect_window(0, 0);
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->master_rewrites = false;
    }
    wr_le16(Qx.kx2.par[0].raw + 1592, 3);
    open_page(&KX2node_mdb_vel);
    auto* f = dynamic_cast<TKX2Frame_mdb_speed_main*>(page_of(&KX2node_mdb_vel, 0));
    ASSERT_TRUE(f && f->isVisible());
    f->table->set_current(8, 1);  // record 7, speed
    ASSERT_EQ(f->table->shown_editor(), f->table->FlowPanel_rifpw_grid);
    enter(f->table->edit_i32->memo, "-4321");
    EXPECT_TRUE(pump_until([this] { return std::int32_t(drive32(KX2mdb_table_offset(7, 0))) == -4321; }));

    wr_le16(Qx.kx2.par[0].raw + 1788, 2);
    open_page(&KX2node_mdb_pos);
    auto* p = dynamic_cast<TKX2Frame_mdb_pos*>(page_of(&KX2node_mdb_pos, 0));
    ASSERT_TRUE(p && p->isVisible());
    p->table->set_current(40, 5);  // record 39, time
    ASSERT_EQ(p->table->shown_editor(), p->table->FlowPanel_dat_grid_u16);
    enter(p->table->edit_u16->memo, "1500");
    EXPECT_TRUE(pump_until([this] {
        std::lock_guard<std::mutex> g(sim->m);
        return rd_le16(sim->image + KX2mdb_table_offset(39, 16)) == 1500;
    }));
}

// On Modbus with the master in control, an entry of the second table half that the
// master rewrites shows on both pages (their table reads reach 640 bytes).
TEST_F(MdbMotionSim, MasterTableChangeShows)
{
    connect_window(0, 1);
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->master_rewrites = false;
        wr_le16(sim->image + 1592, 3);
        wr_le16(sim->image + 1788, 3);
        sim->mdb_selected_row = 70;  // past the table: no row marked, no reference
    }
    pump_until([] { return rd_le16(Qx.kx2.par[0].raw + 1592) == 3; });
    ASSERT_TRUE(pump_until([] { return Qx.kx2.app.edit_state == 0x01; }));
    open_page(&KX2node_mdb_vel);
    auto* f = dynamic_cast<TKX2Frame_mdb_speed_main*>(page_of(&KX2node_mdb_vel, 0));
    ASSERT_TRUE(f);
    {
        std::lock_guard<std::mutex> g(sim->m);
        wr_le32(sim->image + KX2mdb_table_offset(50, 0), 98765);
    }
    EXPECT_TRUE(pump_until([] { return rd_le32(Qx.kx2.par[0].raw + KX2mdb_table_offset(50, 0)) == 98765; }));
    EXPECT_TRUE(pump_until([f] { return ui_caption(f->Panel_index_select_dat) == "70"; }));
    EXPECT_EQ(ui_caption(f->Panel_vel_speed_tab_rif_dat), "-----");

    open_page(&KX2node_mdb_pos);
    {
        std::lock_guard<std::mutex> g(sim->m);
        wr_le16(sim->image + KX2mdb_table_offset(60, 16), 4242);
    }
    EXPECT_TRUE(pump_until([] { return rd_le16(Qx.kx2.par[0].raw + KX2mdb_table_offset(60, 16)) == 4242; }));
}

TEST_F(MdbMotionSim, Screenshots)
{
    connect_window(0, 1);
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->master_rewrites = false;
        wr_le16(sim->image + 1592, 3);
        wr_le16(sim->image + 1788, 4);
        sim->mdb_selected_row = 3;
        sim->mdb_position_number = 2;
    }
    pump_until([] { return rd_le16(Qx.kx2.par[0].raw + 1788) == 4; });
    shoot_pages(
        {{&KX2node_mdb_vel, "mdb_speed_main"}, {&KX2node_mdb_vel_aux, "mdb_speed_aux"}, {&KX2node_mdb_pos, "mdb_pos"}},
        1);
}

}  // namespace

namespace {

TEST_F(MdbMotionSim, ScreenshotsWithoutFieldbus)
{
    connect_window(2, 0);
    {
        std::lock_guard<std::mutex> g(sim->m);
        wr_le16(sim->image + 1592, 2);
        wr_le16(sim->image + 1788, 0);
    }
    wr_le16(Qx.kx2.par[0].raw + 1592, 2);
    wr_le16(Qx.kx2.par[0].raw + 1788, 0);
    shoot_pages({{&KX2node_mdb_vel, "mdb_speed_main_nobus"},
                 {&KX2node_mdb_vel_aux, "mdb_speed_aux_nobus"},
                 {&KX2node_mdb_pos, "mdb_pos_nobus"}});
}

}  // namespace
