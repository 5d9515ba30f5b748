// The DS402 positioner, position setting, input-x, homing and interpolation pages in the
// KX2 main window connected to the KX2 simulator on CANopen: screenshots of the pages in
// the three languages and of the drive file window are kept under the build folder.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Homing.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Interp.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Position.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2simwindow.h"
#include "testutil.h"

namespace {

class Ds402PosSim : public Kx2SimWindow {
protected:
    Ds402PosSim() : Kx2SimWindow("ds402_pos_sim") {}

    template <class P>
    P* shown()
    {
        return w->ScrollBox_Menu->widget()->findChild<P*>();
    }
};

TEST_F(Ds402PosSim, Screenshots)
{
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(out);
    connect_window(0, KX2_BUS_CANOPEN);
    struct Page {
        const _Page_Node* node;
        const char* file;
    } pages[] = {{&KX2node_ds402_position, "ds402_position"},
                 {&KX2node_ds402_pos_ctrl, "ds402_pos_ctrl"},
                 {&KX2node_ds402_pos_inx, "ds402_pos_inx"},
                 {&KX2node_ds402_homing, "ds402_homing"},
                 {&KX2node_ds402_interp, "ds402_interp"}};
    const char* names[3] = {"it", "en", "fr"};
    QAction* languages[3] = {w->Menu_Italiano, w->Menu_Inglese, w->Menu_Francese};
    for (int lang = 0; lang < 3; ++lang) {
        languages[lang]->trigger();
        for (const Page& p : pages) {
            open_page(p.node);
            pump_until([] { return false; }, 200);
            QWidget* frame = w->ScrollBox_Menu->widget()->findChild<TKX2Frame_fbus*>();
            ASSERT_TRUE(frame) << p.file;
            EXPECT_LE(frame->width(), 660) << p.file;
            const QString path = out + "/kx2fbpage_" + p.file + "_" + names[lang] + ".png";
            EXPECT_TRUE(frame->grab().save(path)) << path.toStdString();
        }
    }
    // the drive file window's copies, of a CANopen drive file
    const std::uint16_t file_bus = rd_le16(Qx.kx2.par[1].raw + 90);
    wr_le16(Qx.kx2.par[1].raw + 90, KX2_BUS_CANOPEN);
    QWidget area;
    area.resize(700, 700);
    for (const Page& p : pages) {
        Vpage* v = page_create(p.node, 1, &area);
        ASSERT_TRUE(v);
        EXPECT_TRUE(v->grab().save(out + "/kx2fbpage_" + p.file + "_file.png"));
        page_destroy(p.node, 1);
    }
    wr_le16(Qx.kx2.par[1].raw + 90, file_bus);
}

}  // namespace
