// The cam editor on a Modbus drive of the KX2 simulator: a block sent from the editor
// reaches the drive's image through the send dialog, a block the fieldbus master
// rewrites shows in the open editor, and the window is grabbed in the three languages
// and on the drive file (screenshots kept under the build folder).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "cam/KX2Camx.h"
#include "cam/Kx2cam.h"
#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/files/KX2send_drive.h"
#include "kx2pages/Kx2simwindow.h"
#include "testutil.h"

namespace {

class CamEditorSim : public Kx2SimWindow {
protected:
    CamEditorSim() : Kx2SimWindow("kx2fieldbus_cam_editor_sim") {}
    std::uint16_t drive16(std::size_t off)
    {
        std::lock_guard<std::mutex> g(sim->m);
        return rd_le16(sim->image + off);
    }
};

TEST_F(CamEditorSim, SendReachesTheDrive)
{
    connect_window(0, 1);
    // the PC takes the control from the fieldbus master: the editor may send
    struct Access {
        decltype(Qx.cm.access) saved = Qx.cm.access;
        ~Access() { Qx.cm.access = saved; }
    } access;
    Qx.cm.access |= ACCESS_REMOTE;
    ASSERT_TRUE(pump_until([this] { return w->SpeedButton_bus_remote->isEnabled(); }));
    if (!w->SpeedButton_bus_remote->isChecked())
        w->SpeedButton_bus_remote->click();
    ASSERT_TRUE(pump_until([this] {
        std::lock_guard<std::mutex> g(sim->m);
        return Qx.kx2.app.edit_state == 0x09 && !(sim->status[offsetof(_Drv_Stat, master)] & 0x02);
    }));
    Qx.kx2.cur_image = 0;
    auto* f = new TKX2Form_Camx(w);
    f->show();
    ASSERT_GT(f->StringGrid_cam->rowCount(), 0);
    f->StringGrid_cam->item(0, 1)->setText("4321");
    ASSERT_EQ(Qx.kx2.app.cam.points[0], 4321);
    const std::size_t first = 3276 + 2 * Qx.kx2.app.cam.cam_start;
    bool sent = false;
    static int repaints;
    repaints = 0;
    KX2cam_repaint_page = [] { ++repaints; };  // as the cam page sets it
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(KX2Form_send_drive);
        pump_until([] { return KX2Form_send_drive->BitBtn_send_all->isEnabled(); }, 5000);
        KX2Form_send_drive->BitBtn_send_all->click();
        // A sanitizer build sharing the machine with the other test programs sends the
        // image many times slower than a drive does (over a minute on two loaded cores):
        // the bound only guards against a send that never ends.
        sent = pump_until(
            [first] { return !KX2Form_send_drive->sending && rd_le16(Qx.kx2.par[0].raw + first) == 4321; }, 300000);
        KX2Form_send_drive->BitBtn_close->click();
    });
    f->BitBtn_cam_sendClick();
    EXPECT_TRUE(sent);
    EXPECT_EQ(drive16(first), 4321);
    EXPECT_EQ(KX2cam_changed, 0);
    EXPECT_EQ(repaints, 1);
    KX2cam_repaint_page = nullptr;
    EXPECT_TRUE(f->close());  // nothing differs: no question
    delete f;
}

// Under the fieldbus master the editor only watches: the block the master rewrites (a
// point of cam 0, the counts of cams 6 and 7) becomes the editor's, its grid shows the
// new point, and nothing counts as changed.
TEST_F(CamEditorSim, ShowsTheBlockTheMasterRewrites)
{
    connect_window(0, 1);
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->set_bus_master(true);
    }
    ASSERT_TRUE(pump_until([] { return Qx.kx2.app.edit_state == 0x01; }));
    Qx.kx2.cur_image = 0;
    auto* f = new TKX2Form_Camx(w);
    f->show();
    ASSERT_TRUE(KX2cam_read_only());
    ASSERT_GE(f->StringGrid_cam->rowCount(), 2);
    const _Cam_Blk before = Qx.kx2.app.cam.block;
    _Cam_Blk want;
    {
        std::lock_guard<std::mutex> g(sim->m);
        sim->master_rewrites = true;
        sim->mdb_cam_period = 1;
        sim->mdb_cam_step(0x1000);  // a cam read the master answers by rewriting the block
        sim->master_rewrites = false;
        std::memcpy(&want, sim->image + KX2CAM_IMAGE_OFF, sizeof want);
    }
    ASSERT_NE(std::memcmp(&want, &before, sizeof want), 0);
    const std::uint16_t point = want.point[1];  // cam 0 starts the pool: its row 1
    EXPECT_TRUE(pump_until([&] {
        return std::memcmp(&Qx.kx2.app.cam.block, &want, sizeof want) == 0 &&
               f->StringGrid_cam->item(1, 1)->text() == QString::number(point);
    }));
    EXPECT_EQ(Qx.kx2.app.cam.points[1], point);
    EXPECT_EQ(KX2cam_changed, 0);
    EXPECT_FALSE(f->StringGrid_cam->isEnabled());
    EXPECT_TRUE(f->close());
    delete f;
}

TEST_F(CamEditorSim, Screenshots)
{
    SetDat.cam_curve[0] = {65535, 0, 0x008000, 0x01, {}};
    SetDat.cam_curve[1] = {65535, 0, 0xFF0000, 0x01, {}};
    SetDat.cam_sel_colour = 0x0000FF;
    SetDat.cam_interval_colour = 0x00FFFF;
    SetDat.cam_flags = 0x01;
    connect_window(0, 1);
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots/";
    QDir().mkpath(out);
    const char* names[3] = {"it", "en", "fr"};
    for (int lang = 0; lang < 3; ++lang) {
        SetDat.language = std::uint8_t(lang);
        Qx.kx2.cur_image = 0;
        auto* f = new TKX2Form_Camx(w);
        f->show();
        f->CheckBox_cursor_asseX->click();
        f->PageControl_cam->setCurrentIndex(lang);  // one tab in each language
        pump_until([] { return false; }, 100);
        EXPECT_TRUE(f->grab().save(out + "cam_editor_" + names[lang] + ".png"));
        delete f;
    }
    Qx.kx2.cur_image = 1;
    std::memcpy(Qx.kx2.par[1].raw + 3260, Qx.kx2.par[0].raw + 3260, 2064);
    auto* f = new TKX2Form_Camx(w);
    f->show();
    pump_until([] { return false; }, 100);
    EXPECT_TRUE(f->grab().save(out + "cam_editor_file.png"));
    delete f;
    Qx.kx2.cur_image = 0;
}

}  // namespace
