// The Profidrive position settings, positioning-by-input, Profibus positioning and jog
// pages in the KX2 main window connected to the simulated drive on Profinet and on
// Profibus: a value the PLC writes comes back through the page's list reads, a click or
// an edit reaches the drive with the other bits of its field unchanged, and each page is
// rendered in the three languages (screenshots kept under the build folder, not compared).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Jog.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Pos.h"
#include "kx2pages/Kx2simwindow.h"
#include "testutil.h"

namespace {

class PrfPosSim : public Kx2SimWindow {
protected:
    PrfPosSim() : Kx2SimWindow("prf_pos_sim") {}

    void master_in_control()
    {
        {
            std::lock_guard<std::mutex> g(sim->m);
            sim->set_bus_master(true);
        }
        ASSERT_TRUE(pump_until([] { return !(Qx.kx2.app.edit_state & 0x08); })) << int(Qx.kx2.app.edit_state);
    }
    std::uint8_t sim_byte(std::size_t offset)
    {
        std::lock_guard<std::mutex> g(sim->m);
        return sim->image[offset];
    }
    std::uint16_t sim_word(std::size_t offset)
    {
        std::lock_guard<std::mutex> g(sim->m);
        return rd_le16(sim->image + offset);
    }
    std::uint32_t sim_dword(std::size_t offset)
    {
        std::lock_guard<std::mutex> g(sim->m);
        return rd_le32(sim->image + offset);
    }
};

// Profinet position settings: the PLC's error window and a bit of another page show on
// the page; with the PC in control the limits enable reaches the drive beside that bit.
TEST_F(PrfPosSim, ProfinetSettingsFollowThePlcAndReachTheDrive)
{
    connect_window(0, 4);
    master_in_control();
    open_page(&KX2node_prfnet_pos_ctrl);
    auto* f = dynamic_cast<TKX2Frame_PrfNet_Pos_Crtl*>(page_of(&KX2node_prfnet_pos_ctrl, 0));
    ASSERT_TRUE(f && f->isVisible());
    const std::uint16_t flags = std::uint16_t((sim_word(1780) & ~0x0002u) | 0x0010u);
    sim->prf_plc_write(1344, 1234, 4);
    sim->prf_plc_write(1780, flags, 2);
    EXPECT_TRUE(pump_until([f] { return f->edit(0)->memo()->text() == "1234"; }))
        << f->edit(0)->memo()->text().toStdString();
    const QString hex = QStringLiteral("%1").arg(flags, 4, 16, QChar('0')).toUpper() + "h";
    EXPECT_TRUE(pump_until([f, hex] { return f->hex_panel(0)->text() == hex; }))
        << f->hex_panel(0)->text().toStdString();
    EXPECT_FALSE(f->CheckBox_enable_limit_pos()->isChecked());

    take_remote_control();
    ASSERT_TRUE(pump_until([f] { return f->CheckBox_enable_limit_pos()->isEnabled(); }));
    f->CheckBox_enable_limit_pos()->click();
    EXPECT_TRUE(pump_until([this, flags] { return sim_word(1780) == (flags | 0x0002); })) << sim_word(1780);
}

// Profibus: the PLC's input enable and target show on the input page; with the PC in
// control the enable byte and the inhibition distance reach the drive, and the rounding
// choice of the positioning page changes only its bit.
TEST_F(PrfPosSim, ProfibusPagesFollowThePlcAndReachTheDrive)
{
    connect_window(2, 5);
    master_in_control();
    open_page(&KX2node_prfbus_pos_inx);
    auto* f = dynamic_cast<TKX2Frame_PrfBus_Pos_Inx_Tac*>(page_of(&KX2node_prfbus_pos_inx, 0));
    ASSERT_TRUE(f && f->isVisible());
    sim->prf_plc_write(7895, 1, 1);
    sim->prf_plc_write(1748, std::uint32_t(-4321), 4);
    sim->prf_plc_write(7372, 55, 4);
    EXPECT_TRUE(pump_until([f] { return f->CheckBox_enable_inx_tac()->isChecked(); }));
    EXPECT_TRUE(pump_until([f] { return f->edit(1)->memo()->text() == "55"; }));
    EXPECT_TRUE(pump_until([f] { return f->edit(0)->memo()->text() == "-4321"; }))
        << f->edit(0)->memo()->text().toStdString();
    EXPECT_EQ(f->hex_panel(0)->text(), "01h");

    take_remote_control();
    const std::uint8_t rounding = sim_byte(7894);
    ASSERT_TRUE(pump_until([f] { return f->CheckBox_enable_inx_tac()->isEnabled(); }));
    f->CheckBox_enable_inx_tac()->click();
    EXPECT_TRUE(pump_until([this] { return sim_byte(7895) == 0; }));
    type_enter(f->edit(1), "0");
    EXPECT_TRUE(pump_until([this] { return sim_dword(7372) == 0; })) << sim_dword(7372);
    EXPECT_EQ(sim_byte(7894), rounding);

    open_page(&KX2node_prfbus_pos);
    auto* pos = dynamic_cast<TKX2Frame_PrfBus_Pos*>(page_of(&KX2node_prfbus_pos, 0));
    ASSERT_TRUE(pos);
    ASSERT_TRUE(pump_until([pos] { return pos->rounding()->box->isEnabled(); }));
    const int item = pos->rounding()->box->currentIndex() == 1 ? 0 : 1;
    pos->rounding()->box->setCurrentIndex(item);
    const std::uint8_t expect = std::uint8_t(item ? (rounding | 0x04) : (rounding & ~0x04));
    EXPECT_TRUE(pump_until([this, expect] { return sim_byte(7894) == expect; })) << int(sim_byte(7894));
    EXPECT_EQ(sim_byte(7895), 0);
}

TEST_F(PrfPosSim, ScreenshotsProfinet)
{
    connect_window(0, 4);
    shoot_pages({{&KX2node_prfnet_pos_ctrl, "prf_net_pos_ctrl"},
                 {&KX2node_prfnet_pos_inx, "prf_net_pos_inx"},
                 {&KX2node_prfdrv_jog, "prf_net_jog"}},
                4);
}

TEST_F(PrfPosSim, ScreenshotsProfibus)
{
    connect_window(2, 5);
    shoot_pages({{&KX2node_prfbus_pos, "prf_bus_pos"},
                 {&KX2node_prfbus_pos_ctrl, "prf_bus_pos_ctrl"},
                 {&KX2node_prfbus_pos_inx, "prf_bus_pos_inx"},
                 {&KX2node_prfdrv_jog, "prf_bus_jog"}},
                5);
}

}  // namespace
