// The Profinet positioning page in the KX2 main window connected to the simulated drive:
// the highlight follows the program the drive runs, blocks and SATZANW the PLC changes
// appear, a typed block position reaches the drive, and the page is rendered in the
// three languages in both modes (screenshots kept under the build folder, not compared).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_Pos.h"
#include "kx2pages/Kx2simwindow.h"
#include "platform/Uix.h"

namespace {

// Byte offset of a 16-bit word. With bit 15 set the page shows Panel_TabSheet_one, and the low
// bits carry the number shown there: 0x8000 | 9 reads as "9".
constexpr std::uint32_t SATZANW = 7330;
// Blocks count from 0 and take 20 bytes each, so block_field(7, 0) is 1800 + 140 = 1940, and
// block_field(6, 18) is 1938, the last word before it.
constexpr std::uint32_t block_field(int block, std::uint32_t field) { return 1800 + 20 * std::uint32_t(block) + field; }

// Pixels of the row's number cell in the highlight colour.
int highlight_pixels(TKX2Frame_PrfNet_Pos* f, int row)
{
    QImage cell(59, 26, QImage::Format_RGB32);
    cell.fill(Qt::white);
    {
        QPainter p(&cell);
        f->table->draw(p, 0, row, cell.rect());
    }
    // Only exact matches count, so pixels of any other colour drop out of the 59 * 26 = 1534; the
    // callers compare with a low bound of 50 or with 0.
    const QColor highlight = ui_color(KX2FB_ROW_HIGHLIGHT);
    int n = 0;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            n += cell.pixelColor(x, y) == highlight;
    return n;
}

class PrfNetPosSim : public Kx2SimWindow {
protected:
    PrfNetPosSim() : Kx2SimWindow("prfnet_pos_sim") {}
    // The page is ready once bit 0x08 of edit_state, the PC's control of the drive, is gone. A
    // fatal ASSERT cannot stand in a function that returns a value, so callers check for the null
    // a failed cast gives.
    TKX2Frame_PrfNet_Pos* open_under_master()
    {
        connect_window(0, 4);
        {
            std::lock_guard<std::mutex> g(sim->m);
            sim->set_bus_master(true);
        }
        open_page(&KX2node_prfnet_pos);
        auto* f = dynamic_cast<TKX2Frame_PrfNet_Pos*>(page_of(&KX2node_prfnet_pos, 0));
        EXPECT_TRUE(pump_until([] { return !(Qx.kx2.app.edit_state & 0x08); })) << int(Qx.kx2.app.edit_state);
        return f;
    }
};

TEST_F(PrfNetPosSim, HighlightFollowsTheProgramAndPlcChangesAppear)
{
    TKX2Frame_PrfNet_Pos* f = open_under_master();
    ASSERT_TRUE(f && f->isVisible());
    // The drive counts blocks from 0, the page from 1: for block 2 the number panel reads "3", the
    // program panel "2", and table row 3 is lit.
    for (int block : {2, 3, 4}) {
        SCOPED_TRACE(block);
        {
            std::lock_guard<std::mutex> g(sim->m);
            sim->prfnet_pos_run(std::uint16_t(block), false);
        }
        EXPECT_TRUE(pump_until([f, block] {
            return f->Panel_pos_num_dat->text() == QString::number(block + 1) &&
                   f->Panel_pos_prog_num->text() == QString::number(block);
        })) << f->Panel_pos_num_dat->text().toStdString();
        EXPECT_GT(highlight_pixels(f, block + 1), 50);
        // From the second round on, this row is the one lit before, so a highlight that was not
        // taken back is caught.
        EXPECT_EQ(highlight_pixels(f, block), 0);
    }

    sim->prf_plc_write(block_field(7, 0), 777777, 4);
    // The link sits in the block before: bit 2 in word 18 of block 6 makes entry 7 carry
    // KX2FB_PROG_CONTINUES.
    sim->prf_plc_write(block_field(6, 18), 1 << 2, 2);
    EXPECT_TRUE(pump_until([] {
        return rd_le32(Qx.kx2.par[0].raw + block_field(7, 0)) == 777777 &&
               (KX2prfnet_pos_programs[0][7].mark & KX2FB_PROG_CONTINUES);
    }));

    sim->prf_plc_write(SATZANW, 0x8000 | 9, 2);
    EXPECT_TRUE(pump_until([f] { return f->Panel_TabSheet_one->isVisible() && f->pos_num_set->memo->text() == "9"; }));
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->prfnet_pos_run(0, true);
    }
    EXPECT_TRUE(pump_until([f] { return f->Panel_pos_mode_fb_dat->text() == "[1]Pos-MDI"; }));
}

TEST_F(PrfNetPosSim, TypedBlockReachesTheDrive)
{
    connect_window(0, 4);
    open_page(&KX2node_prfnet_pos);
    auto* f = dynamic_cast<TKX2Frame_PrfNet_Pos*>(page_of(&KX2node_prfnet_pos, 0));
    ASSERT_TRUE(f);
    // No bus master is set in this test; the PC takes control itself, and the wait below holds the
    // typing back until the cell editor is enabled.
    take_remote_control();
    // Row 3 is block 2, so the value is expected at 1800 + 40 = 1840 in the drive's image.
    f->table->set_current(3, 1);
    ASSERT_TRUE(pump_until([f] { return f->table->edit_i32->memo->isEnabled(); }));
    f->table->edit_i32->memo->setText("-4321");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(f->table->edit_i32->memo, &press);
    EXPECT_TRUE(pump_until([this] {
        std::lock_guard<std::mutex> g(sim->m);
        return std::int32_t(rd_le32(sim->image + block_field(2, 0))) == -4321;
    }));
}

TEST_F(PrfNetPosSim, Screenshots)
{
    connect_window(0, 4);
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->set_bus_master(true);
        // Positions run from -3000 in block 0 to 8000 in block 11. Word 18 has bit 2 clear in
        // every third block and bit 0 set in the odd ones: block 1 gets 5, block 2 gets 0, block 5
        // gets 1.
        for (int b = 0; b < 12; ++b) {
            wr_le32(sim->image + block_field(b, 0), std::uint32_t(b * 1000 - 3000));
            wr_le32(sim->image + block_field(b, 4), 500u + 100u * std::uint32_t(b));
            wr_le16(sim->image + block_field(b, 18), std::uint16_t((b % 3 == 2 ? 0 : 1u << 2) | (b & 1)));
        }
        wr_le16(sim->image + block_field(8, 18), 2u << 2);
        sim->prfnet_pos_run(4, false);
    }
    shoot_pages({{&KX2node_prfnet_pos, "prfnet_pos"}}, 4, [](QWidget* page, const char*) {
        auto* f = dynamic_cast<TKX2Frame_PrfNet_Pos*>(page);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->table->grid->isVisible());
        // The block table comes in by reads of its own.
        EXPECT_TRUE(pump_until([] { return rd_le32(Qx.kx2.par[0].raw + block_field(11, 0)) == 8000u; }))
            << rd_le32(Qx.kx2.par[0].raw + block_field(11, 0));
    });
    sim->prf_plc_write(SATZANW, 0x8000, 2);
    // The master's MDI selection reaches the page through its polls: once it is in, the
    // page shows it as soon as it opens.
    open_page(&KX2node_prfnet_pos);
    // The page is looked up again on each pass, and a null result only means that the wait goes
    // on.
    ASSERT_TRUE(pump_until(
        [] {
            auto* f = dynamic_cast<TKX2Frame_PrfNet_Pos*>(page_of(&KX2node_prfnet_pos, 0));
            return f && f->Panel_TabSheet_one->isVisible();
        },
        30000));
    shoot_pages({{&KX2node_prfnet_pos, "prfnet_pos_mdi"}}, -1, [](QWidget* page, const char*) {
        auto* f = dynamic_cast<TKX2Frame_PrfNet_Pos*>(page);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->Panel_TabSheet_one->isVisible());
    });
}

}  // namespace
