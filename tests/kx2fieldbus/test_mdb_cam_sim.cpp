// The Modbus cam pages in the KX2 main window connected to the KX2 simulator: table
// edits reach the drive, what the fieldbus master rewrites shows within a poll rotation,
// the live values move, and the pages are grabbed in three languages, on two product
// lines and from a drive file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/KX2Frm_mdb_cam.h"
#include "kx2/fieldbus/KX2Frm_mdb_cam_agg.h"
#include "kx2/fieldbus/KX2Frm_mdb_cam_set.h"
#include "kx2/fieldbus/KX2Frm_mdb_cam_sga.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2simwindow.h"

namespace {

class Kx2MdbCamSim : public Kx2SimWindow {
protected:
    Kx2MdbCamSim() : Kx2SimWindow("kx2fieldbus_mdb_cam_sim") {}
    std::uint32_t sim32(std::size_t offset)
    {
        std::lock_guard<std::mutex> g(sim->m);
        return rd_le32(sim->image + offset);
    }
    std::uint16_t sim16(std::size_t offset)
    {
        std::lock_guard<std::mutex> g(sim->m);
        return rd_le16(sim->image + offset);
    }

public:
    void look(int line)
    {
        connect_window(line, 1);
        const std::string suffix = "_l" + std::to_string(line);
        const std::string a = "kx2fbpage_mdb_cam" + suffix, b = "kx2fbpage_mdb_cam_set" + suffix,
                          c = "kx2fbpage_mdb_cam_agg" + suffix, d = "kx2fbpage_mdb_cam_sga" + suffix;
        shoot_pages({{&KX2node_mdb_cam, a.c_str()},
                     {&KX2node_mdb_cam_set, b.c_str()},
                     {&KX2node_mdb_cam_agg, c.c_str()},
                     {&KX2node_mdb_cam_sga, d.c_str()}},
                    1, [](QWidget* page, const char* file) {
                        auto* f = dynamic_cast<Vpage*>(page);
                        ASSERT_TRUE(f) << file;
                        EXPECT_LE(f->page_size().width, 760) << file;
                        if (auto* cam = dynamic_cast<TKX2Frame_mdb_cam*>(page)) {
                            // the whole grid within its group, the polled values in it
                            EXPECT_LE(cam->table->grid->width(), cam->GroupBox_table->width()) << file;
                            EXPECT_EQ(cam->cell_text(1, 0), "64") << file;
                        }
                    });
    }
};

void press_return(QLineEdit* memo)
{
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(memo, &e);
}

// A drive without fieldbus: the PC edits; a module typed in the table and a mode chosen
// in it land in the drive's image; the position and the selection move with the polls.
TEST_F(Kx2MdbCamSim, TableEditsReachTheDrive)
{
    connect_window(0, 0);
    open_page(&KX2node_mdb_cam);
    auto* f = dynamic_cast<TKX2Frame_mdb_cam*>(page_of(&KX2node_mdb_cam, 0));
    ASSERT_TRUE(f && f->isVisible());
    Kx2fb_table* t = f->table.get();
    t->set_current(2, 2);
    ASSERT_EQ(t->shown_editor(), t->FlowPanel_dat_grid_u32);
    t->edit_u32->memo->setText("12345");
    press_return(t->edit_u32->memo);
    EXPECT_TRUE(pump_until([this] { return sim32(KX2MDB_CAM_MODULES + 8) == 12345; }));
    const std::uint16_t modes = sim16(KX2MDB_CAM_MODES);
    // From the focused number editor to a mode cell: the cell chosen stays current.
    t->set_current(4, 5);
    ASSERT_EQ(std::pair(t->row(), t->col()), std::pair(4, 5));
    ASSERT_EQ(t->shown_editor(), t->Panel_CombBox_grid);
    const int item = ((modes >> 3) & 1) ? 0 : 1;
    t->ComboBox_grid->setCurrentIndex(item);
    emit t->ComboBox_grid->activated(item);
    EXPECT_TRUE(pump_until([this, modes] { return sim16(KX2MDB_CAM_MODES) == (modes ^ 0x0008); }));
    t->set_current(3, 1);
    EXPECT_EQ(std::pair(t->row(), t->col()), std::pair(3, 1)) << "the points column keeps the current cell";
    EXPECT_EQ(t->shown_editor(), nullptr);
    const QString pos = ui_caption(f->Panel_mdb_pos_mis_dat);
    EXPECT_TRUE(pump_until([f, pos] { return ui_caption(f->Panel_mdb_pos_mis_dat) != pos; }));
    const QString sel = ui_caption(f->Panel_index_select_dat);
    EXPECT_TRUE(pump_until([f, sel] { return ui_caption(f->Panel_index_select_dat) != sel; }, 10000));
}

// A Modbus drive under its master, which rewrites the cam data with each cam list read:
// counts, modules and modes it wrote show in the grid, the types on the engaging page.
TEST_F(Kx2MdbCamSim, WhatTheMasterRewritesShows)
{
    connect_window(0, 1);
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->master_rewrites = true;
        sim->mdb_cam_period = 4;  // the values stand for four rotations
    }
    ASSERT_TRUE(pump_until([] { return Qx.kx2.app.edit_state == 0x01; }));
    open_page(&KX2node_mdb_cam);
    auto* f = dynamic_cast<TKX2Frame_mdb_cam*>(page_of(&KX2node_mdb_cam, 0));
    ASSERT_TRUE(f);
    EXPECT_TRUE(pump_until(
        [this, f] {
            const std::uint16_t six = sim16(KX2MDB_CAM_COUNTS + 12);
            const std::uint32_t module = sim32(KX2MDB_CAM_MODULES + 8);
            return six != 64 && f->cell_text(1, 6) == QString::number(six) && module != 10000 &&
                   f->cell_text(2, 1) == QString::number(module);
        },
        10000));
    EXPECT_FALSE(f->table->ComboBox_grid->isEnabled()) << "locked while the master controls the drive";

    open_page(&KX2node_mdb_cam_agg);
    Vpage* a = page_of(&KX2node_mdb_cam_agg, 0);
    ASSERT_TRUE(a);
    auto* sheets = named<QTabWidget>(a, "PageControl_modo_agg");
    auto* type_box = named<QComboBox>(a, "ComboBox_modo_aggancio");
    EXPECT_TRUE(pump_until(
        [this, sheets, type_box] {
            const std::uint16_t type = sim16(3168);
            return type != 0 && sheets->currentIndex() == type && type_box->currentIndex() == type;
        },
        10000));
}

TEST_F(Kx2MdbCamSim, LookOnLine0) { look(0); }

TEST_F(Kx2MdbCamSim, LookOnLine2) { look(2); }

}  // namespace
