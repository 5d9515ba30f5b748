// The Modbus pages in the KX2 main window connected to the KX2 simulator on Modbus: an
// edit reaches the drive's image, a value the fieldbus master changes comes back through
// the page's list reads, and each page is rendered in the three languages (screenshots
// kept as artifacts under the build folder, not compared).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "link/Comx.h"
#include "factor/Factor_tool.h"
#include "factor/Fct_page.h"
#include "kx2/fieldbus/KX2Form_Mdb_Factor_Toolx.h"
#include "kx2/fieldbus/KX2Frm_mdb_control.h"
#include "kx2/fieldbus/KX2Frm_mdb_factor.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "platform/Usb.h"
#include "sim/Kx2sim.h"
#include "kx2pages/Kx2simwindow.h"
#include "testutil.h"

namespace {

class Kx2MdbSim : public Kx2SimWindow {
protected:
    Kx2MdbSim() : Kx2SimWindow("kx2fieldbus_sim") {}

    // Every Modbus page of the tree of a drive on that fieldbus (1 Modbus, 0 none), in the
    // three languages as the language menu switches them.
    void screenshots(int bus)
    {
        const QString out = QCoreApplication::applicationDirPath() + "/screenshots";
        QDir().mkpath(out);
        const char* names[3] = {"it", "en", "fr"};
        connect_window(0, bus);
        struct Page {
            const _Page_Node* node;
            const char* file;
        } pages[] = {
            {&KX2node_mdb_stm, "mdb_stm"},
            {&KX2node_mdb_ctrl, "mdb_ctrl"},
            {&KX2node_mdb_control, "mdb_control"},
            {&KX2node_mdb_ctrl_var, "mdb_ctrl_var"},
            {&KX2node_mdb_gearbox, "mdb_gearbox"},
            {&KX2node_mdb_gearbox_aggc, "mdb_gearbox_aggc"},
            {&KX2node_mdb_gearbox_sgnc, "mdb_gearbox_sgnc"},
            {&KX2node_mdb_rampe, "mdb_speed_rampe"},
            {&KX2node_mdb_torque, "mdb_torque"},
        };
        QAction* languages[3] = {w->Menu_Italiano, w->Menu_Inglese, w->Menu_Francese};
        for (int lang = 0; lang < 3; ++lang) {
            languages[lang]->trigger();
            ASSERT_EQ(SetDat.language, lang);
            for (const Page& p : pages) {
                if (bus == 0 &&
                    (p.node == &KX2node_mdb_stm || p.node == &KX2node_mdb_ctrl || p.node == &KX2node_mdb_control))
                    continue;  // only in the Modbus tree
                open_page(p.node);
                await_polls();
                QWidget* frame = page_of(p.node, 0);
                ASSERT_TRUE(frame && frame->isVisible()) << p.file;
                const QString path =
                    out + "/kx2fbpage_" + p.file + (bus ? "_modbus_" : "_nobus_") + names[lang] + ".png";
                EXPECT_TRUE(frame->grab().save(path)) << path.toStdString();
            }
        }
    }
};

// With the fieldbus master in control of a Modbus drive, the torque page's list reads
// bring what the master wrote: the internal torque, and bit 0 of the torque flag word
// (the reference kind) without the word's other bits; the page's controls stay locked.
TEST_F(Kx2MdbSim, TorquePageFollowsTheMaster)
{
    connect_window(0, 1);
    {
        std::lock_guard<std::mutex> g(sim->m);
        wr_le16(Qx.kx2.par[0].raw + 5364, 0x0100);
    }
    open_page(&KX2node_mdb_torque);
    Vpage* f = page_of(&KX2node_mdb_torque, 0);
    ASSERT_TRUE(f && f->isVisible());
    ASSERT_TRUE(pump_until([] { return Qx.kx2.app.edit_state == 0x01; }))
        << "edit state " << int(Qx.kx2.app.edit_state) << ", master " << int(KX2com_get_status().master);
    {
        std::lock_guard<std::mutex> g(sim->m);
        wr_le16(sim->image + 5364, 0x0041);  // the master's word: reference kind 1
        wr_le16(sim->image + 5370, 1234);    // 123.4 %
    }
    EXPECT_TRUE(pump_until([] { return rd_le16(Qx.kx2.par[0].raw + 5370) == 1234; }));
    auto* ref = named<QComboBox>(f, "ComboBox_rif_coppia");
    QLineEdit* internal = memo_of(f, "FlowPanel_coppia_interna");
    EXPECT_TRUE(pump_until([ref] { return ref->currentIndex() == 1; }));
    EXPECT_EQ(rd_le16(Qx.kx2.par[0].raw + 5364), 0x0041) << "the drive's whole word is taken";
    EXPECT_EQ(internal->text(), QString("123") + memoupdwx::decimal_separator() + "4");
    EXPECT_FALSE(internal->isEnabled()) << "locked while the master controls the drive";
    EXPECT_FALSE(ref->isEnabled());
}

// Factors computed on the factor page of a drive without fieldbus, updated from the
// result dialog after confirmation: the six factor registers change in the drive.
TEST_F(Kx2MdbSim, FactorUpdateReachesTheDrive)
{
    connect_window(0, 0);
    factor_tool_init_settings(SetDat.fct[0]);
    open_page(&KX2node_mdb_factor);
    auto* f = dynamic_cast<Fct_page*>(page_of(&KX2node_mdb_factor, 0));
    ASSERT_TRUE(f && f->isVisible());
    bool clicked = false;
    QTimer::singleShot(0, [&] {
        if (auto* d = dynamic_cast<TKX2Form_mdb_factor_tool*>(QApplication::activeModalWidget())) {
            if (d->BitBtn_aggiorna->isEnabled()) {
                clicked = true;
                d->BitBtn_aggiorna->click();
            }
            d->BitBtn_close->click();
        }
    });
    ExpectMessages confirm({"Factors data will be overwritten !"}, UI_ID_OK, ExpectMessages::Required);
    ExpectMessages done({"Factors updated !"}, UI_ID_OK, ExpectMessages::Required);
    f->BitBtn_calcola_fattori->click();
    ASSERT_TRUE(clicked) << "Updates enabled for a disabled drive without fieldbus";
    const std::uint32_t expected[6] = {1, 1, 16384, 15, 16384, 15};
    EXPECT_TRUE(pump_until([this, &expected] {
        std::lock_guard<std::mutex> g(sim->m);
        for (int k = 0; k < 6; ++k)
            if (rd_le32(sim->image + 1304 + 4 * k) != expected[k])
                return false;
        return true;
    }));
    EXPECT_EQ(memo_of(f, "FlowPanel_vel_factor_den")->text(), "15");
}

TEST_F(Kx2MdbSim, ScreenshotsModbus) { screenshots(1); }

TEST_F(Kx2MdbSim, ScreenshotsWithoutFieldbus) { screenshots(0); }

}  // namespace
