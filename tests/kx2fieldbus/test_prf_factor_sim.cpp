// The Profidrive factor page in the KX2 main window connected to the KX2 simulator on
// Profinet: an update from the result dialog leaves the six factors in the drive, and
// the page is rendered in the three languages for a rotary and a linear motor
// (screenshots kept as artifacts under the build folder, not compared).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "factor/Factor_tool.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_factor.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2simwindow.h"
#include "sim/Kx2sim.h"

namespace {

class Kx2PrfFactorSim : public Kx2SimWindow {
protected:
    Kx2PrfFactorSim() : Kx2SimWindow("prf_factor_sim") {}
};

TEST_F(Kx2PrfFactorSim, UpdateReachesTheDrive)
{
    connect_window(0, 4);
    factor_tool_init_settings(SetDat.fct[0]);
    open_page(&KX2node_prfdrv_factor);
    Fct_page* f = KX2prfdrv_factor_page(0);
    ASSERT_TRUE(f && f->isVisible());
    EXPECT_FALSE(f->findChild<QWidget*>("GroupBox_polarity")->isHidden()) << "Profinet has the polarity";
    bool clicked = false;
    QTimer::singleShot(0, [&] {
        if (auto* d = dynamic_cast<TKX2Form_PrfDrv_factor_tool*>(QApplication::activeModalWidget())) {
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
    ASSERT_TRUE(clicked);
    const std::uint32_t expected[6] = {1, 1, 16384, 15, 16384, 15};
    EXPECT_TRUE(pump_until([this, &expected] {
        std::lock_guard<std::mutex> g(sim->m);
        for (int k = 0; k < 6; ++k)
            if (rd_le32(sim->image + 1304 + 4 * k) != expected[k])
                return false;
        return true;
    }));
    EXPECT_EQ(f->edit<std::uint32_t>(4)->memo->text(), "15");
}

TEST_F(Kx2PrfFactorSim, Screenshots)
{
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(out);
    connect_window(0, 4);
    const char* names[3] = {"it", "en", "fr"};
    QAction* languages[3] = {w->Menu_Italiano, w->Menu_Inglese, w->Menu_Francese};
    for (std::uint16_t motor : {0, 1}) {
        wr_le16(Qx.kx2.par[0].raw + 218, motor);
        for (int lang = 0; lang < 3; ++lang) {
            languages[lang]->trigger();
            open_page(&KX2node_prfdrv_factor);
            page_show_values(&KX2node_prfdrv_factor, 0);
            Fct_page* f = KX2prfdrv_factor_page(0);
            ASSERT_TRUE(f);
            pump_until([] { return false; }, 100);
            const QString path = out + "/prf_factor_" + (motor ? "linear_" : "rotary_") + names[lang] + ".png";
            EXPECT_TRUE(f->grab().save(path)) << path.toStdString();
        }
    }
}

}  // namespace
