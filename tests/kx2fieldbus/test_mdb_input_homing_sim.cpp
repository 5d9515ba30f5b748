// The Modbus digital input, homing and jog pages in the KX2 main window connected to
// the KX2 simulator: an edit reaches the drive, the live inputs, ADC values and measured
// positions show and move, what the fieldbus master changes comes back, the homing page
// of a Profinet drive reads the parameter numbers; screenshots of the pages.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <mutex>

#include "core/Bytes.h"
#include "kx2/fieldbus/KX2Frm_mdb_input.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos_hp.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2simwindow.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"

namespace {

class MdbInputSim : public Kx2SimWindow {
protected:
    MdbInputSim() : Kx2SimWindow("mdb_input_sim") {}

    std::uint16_t sim16(std::size_t offset)
    {
        std::lock_guard<std::mutex> g(sim->m);
        return rd_le16(sim->image + offset);
    }
};

// Input page of a Modbus drive: a function chosen by the PC reaches the drive; the live
// values show and move; with the master in control, the master's function word and the
// level it flips come back.
TEST_F(MdbInputSim, InputPageFollowsTheDrive)
{
    const auto saved_access = Qx.cm.access;
    connect_window(0, KX2_BUS_MODBUS);
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->set_bus_master(true);
    }
    open_page(&KX2node_mdb_input);
    auto* f = dynamic_cast<TKX2Frame_mdb_input*>(page_of(&KX2node_mdb_input, 0));
    ASSERT_TRUE(f && f->isVisible());
    ASSERT_TRUE(pump_until([] { return Qx.kx2.app.edit_state == 0x01; }));
    {
        std::lock_guard<std::mutex> g(sim->m);
        wr_le16(sim->image + KX2mdb_input_func_offset(1), 23);  // the master's choice for I.1
    }
    EXPECT_TRUE(pump_until([f] { return f->ComboBox_input[1]->currentIndex() == 23; }));
    EXPECT_FALSE(f->ComboBox_input[1]->isEnabled()) << "locked while the master controls the drive";
    const int level = f->polarity[0]->box->currentIndex();
    EXPECT_TRUE(pump_until([f, level] { return f->polarity[0]->box->currentIndex() != level; }, 5000))
        << "the master flips the level of I.0";

    const QString adc = f->Panel_adc_dat[0]->text();
    EXPECT_TRUE(pump_until([f, adc] { return f->Panel_adc_dat[0]->text() != adc; }));
    const QString word = f->Panel_digital_inputs_dat->text();
    EXPECT_TRUE(pump_until([f, word] { return f->Panel_digital_inputs_dat->text() != word; }));
    EXPECT_TRUE(f->Panel_digital_inputs_dat->text().endsWith('h'));
    const QString first = f->Panel_pos_cmp_mis1_dat->text();
    EXPECT_TRUE(pump_until([f, first] { return f->Panel_pos_cmp_mis1_dat->text() != first; }));
    // The simulated measure: the final position 640 counts after the initial one.
    EXPECT_TRUE(pump_until([f] {
        return f->Panel_pos_cmp_mis2_dat->text().toLongLong() - f->Panel_pos_cmp_mis1_dat->text().toLongLong() == 640;
    }));
    EXPECT_EQ(f->Panel_pos_delta_mis_dat->text(), "640");

    take_remote_control();
    ASSERT_TRUE(pump_until([f] { return f->ComboBox_input[0]->isEnabled(); }));
    f->ComboBox_input[0]->setCurrentIndex(13);  // Jog+
    EXPECT_TRUE(pump_until([this] { return sim16(6414) == 13; }));
    Qx.cm.access = saved_access;
}

// Homing and jog pages of a drive without fieldbus: the chosen method writes its code,
// a jog value typed under the cam node reaches the drive.
TEST_F(MdbInputSim, HomingAndJogEditsReachTheDrive)
{
    connect_window(0, KX2_BUS_NONE);
    open_page(&KX2node_mdb_pos_hp);
    Vpage* f = page_of(&KX2node_mdb_pos_hp, 0);
    ASSERT_TRUE(f && f->isVisible());
    auto* method = named<QComboBox>(f, "ComboBox_hp_modo");
    ASSERT_TRUE(method->isEnabled());
    pick(method, 19);
    EXPECT_TRUE(pump_until([this] { return sim16(1640) == 17; }));
    open_page(&KX2node_mdb_jog_cam);
    QLineEdit* acc = memo_of(page_of(&KX2node_mdb_jog_cam, 0), "FlowPanel_pos_jog_acc");
    ASSERT_TRUE(acc);
    acc->setText("123456");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(acc, &press);
    EXPECT_TRUE(pump_until([this] {
        std::lock_guard<std::mutex> g(sim->m);
        return rd_le32(sim->image + 1336) == 123456u;
    }));
}

// The homing page of a Profinet drive reads the Profidrive parameter numbers: what the
// master changes in the drive shows.
TEST_F(MdbInputSim, HomingOnProfinetFollowsTheMaster)
{
    connect_window(0, KX2_BUS_PROFINET);
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->set_bus_master(true);
    }
    open_page(&KX2node_prfdrv_homing);
    Vpage* f = page_of(&KX2node_prfdrv_homing, 0);
    ASSERT_TRUE(f && f->isVisible());
    EXPECT_TRUE(named<Upanel>(f, "Panel_hp_modo")->caption().startsWith("[120"));
    QLineEdit* shift = memo_of(f, "FlowPanel_hp_pos");
    QLineEdit* accel = memo_of(f, "FlowPanel_pos_hp_accel_decel");
    auto* method = named<QComboBox>(f, "ComboBox_hp_modo");
    {
        std::lock_guard<std::mutex> g(sim->m);
        wr_le32(sim->image + 1624, std::uint32_t(-250000));
        wr_le32(sim->image + 1636, 77777);
        wr_le16(sim->image + 1640, 34);
    }
    EXPECT_TRUE(pump_until([shift] { return shift->text() == "-250000"; }))
        << shift->text().toStdString() << " edit state " << int(Qx.kx2.app.edit_state);
    EXPECT_TRUE(pump_until([accel] { return accel->text() == "77777"; }));
    EXPECT_TRUE(pump_until([method] { return method->currentIndex() == 34; }));
    EXPECT_EQ(KX2bus_last_message(), "");
}

TEST_F(MdbInputSim, Screenshots)
{
    connect_window(0, KX2_BUS_MODBUS);
    shoot_pages({{&KX2node_mdb_input, "kx2fbpage_mdb_input_line0"},
                 {&KX2node_mdb_pos_hp, "kx2fbpage_mdb_pos_hp"},
                 {&KX2node_mdb_jog_pos, "kx2fbpage_mdb_pos_jog"}},
                KX2_BUS_MODBUS);
}

TEST_F(MdbInputSim, ScreenshotsLine2)
{
    SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18u) | (2u << 3));
    connect_window(2, KX2_BUS_MODBUS);
    shoot_pages({{&KX2node_mdb_input, "kx2fbpage_mdb_input_line2"}}, KX2_BUS_MODBUS);
}

}  // namespace
