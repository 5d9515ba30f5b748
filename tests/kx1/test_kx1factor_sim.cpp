// The KX1 factor pages in the KX1 main window connected to the KX1 simulator: an update
// from the result dialog leaves the six factors in the drive, on Modbus and on CANopen
// (DS402); the pages are rendered in the three languages for a rotary and a linear
// motor (screenshots kept as artifacts under the build folder, not compared).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <mutex>

#include "core/Globvar.h"
#include "core/Utx.h"
#include "factor/Factor_tool.h"
#include "kx1/KX1main.h"
#include "kx1/KX1tree.h"
#include "kx1/factor/KX1Frm_factor.h"
#include "link/Sercom.h"
#include "model/Kx1init.h"
#include "sim/Kx1sim.h"
#include "testutil.h"

namespace {

// Runs the real main window against a simulated drive served on a pseudo-terminal. SetUp stops
// both window timers, so the link advances only while run_until calls Timer_comTimer by hand. A
// test first calls connect_sim, which sets the fieldbus in the simulator's image and waits for the
// PC's image to be ready, then show_node to bring up a page. The simulator's image is shared
// state: it is touched only under sim.m and swapped to the PC's byte order on a copy.
class Kx1FactorSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        Qx.cm.working_folder = dir.path();
        Qx.cm.settings_path = dir.file("set_dat.dat");
        SetDat.family = 0;
        SetDat.language = 1;
        SetDat.main_width = 1200;
        SetDat.main_height = 820;
        factor_tool_init_settings(SetDat.fct[0]);
        utx_save_settings();
        w = new TKX1Form_main(nullptr);
        w->show();
        w->Timer_com->stop();
        w->Timer_ctrl->stop();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete w;
        w = nullptr;
        // The window goes first, then the queued requests, then the ports, so the window is gone
        // before the ports it talked to are stopped.
        KX1ser_queue_clear();
        for (const std::string& p : ports)
            kx1sim_stop_pty(p);
        Qx.cm.settings_path.clear();
    }
    bool run_until(const std::function<bool()>& done, int ms = 15000)
    {
        return pump_until(
            [&] {
                w->Timer_comTimer();
                return done();
            },
            ms);
    }
    // The simulated drive's image in the PC's order.
    _Kx1_Par sim_image()
    {
        std::lock_guard<std::mutex> g(sim.m);
        _Kx1_Par p;
        std::memcpy(&p, sim.image, sizeof p);
        KX1swap_drive_data(p);
        return p;
    }
    void connect_sim(std::uint16_t bus)
    {
        {
            std::lock_guard<std::mutex> g(sim.m);
            _Kx1_Par p;
            std::memcpy(&p, sim.image, sizeof p);
            // The fields are edited in the PC's order and swapped back afterwards. The check is
            // recomputed after bus_type changes and before the second swap, otherwise it would
            // still describe the old bus.
            KX1swap_drive_data(p);
            p.bus_type = bus;
            p.check = kx1par_check(p);
            KX1swap_drive_data(p);
            std::memcpy(sim.image, &p, sizeof p);
        }
        const std::string port = kx1sim_serve_pty(sim);
        ports.push_back(port);
        Qx.kx1.link.last_enum = 0;
        KX1ser_check_ports(w->ComboBox_porta_com, nullptr);
        // On a list that is not editable setCurrentText only picks an existing entry, so the new
        // port must be listed before this line.
        w->ComboBox_porta_com->setCurrentText(QString::fromStdString(port));
        w->BitBtn_connect->click();
        ASSERT_TRUE(run_until([] { return (Qx.kx1.link.image_flags & KX1_IMG_READY) != 0; }));
    }
    void show_node(_Page_Node* node)
    {
        // The condition never holds, so this is a fixed 300 ms of polling and its result is
        // ignored.
        run_until([] { return false; }, 300);  // the tree follows the drive's fieldbus
        QTreeWidgetItem* it = KX1tree_find_node(w->TreeView_menu, node);
        ASSERT_NE(it, nullptr) << node->title[1];
        for (QTreeWidgetItem* p = it->parent(); p; p = p->parent())
            p->setExpanded(true);
        w->TreeView_menu->setCurrentItem(it);
        ASSERT_EQ(Qx.kx1.main.cur_node[0], node);
    }

    ScratchDir dir;
    Kx1Sim sim;
    TKX1Form_main* w = nullptr;
    std::vector<std::string> ports;
};

TEST_F(Kx1FactorSim, UpdateReachesTheDrive)
{
    struct Case {
        std::uint16_t bus;
        _Page_Node* node;
        Fct_page* (*page)(int);
        // The offsets are byte positions of six 32-bit values in the image. On CANopen they form
        // pairs 12 bytes apart (2144, 2156, 2168); on Modbus the first pair lies apart from the
        // other four values.
        std::size_t offsets[6];
    } cases[] = {{1, &KX1node_mdb_factor, &KX1mdb_factor_page, {632, 636, 476, 480, 484, 488}},
                 {2, &KX1node_ds402_factor, &KX1can_factor_page, {2144, 2148, 2156, 2160, 2168, 2172}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        connect_sim(c.bus);
        show_node(c.node);
        Fct_page* f = c.page(0);
        ASSERT_TRUE(f && f->isVisible());
        bool clicked = false;
        // The click further down opens a modal dialog and returns only when it closes, so the code
        // that operates the dialog is queued beforehand and runs inside the dialog's own event
        // loop.
        QTimer::singleShot(0, [&] {
            if (auto* d = dynamic_cast<TKX1Form_fct_tool*>(QApplication::activeModalWidget())) {
                if (d->BitBtn_aggiorna->isEnabled()) {
                    clicked = true;
                    d->BitBtn_aggiorna->click();
                }
                // Close is clicked even when the update button is disabled; the modal loop then
                // ends and the test fails on clicked instead of hanging.
                d->BitBtn_close->click();
            }
        });
        {
            ExpectMessages confirm({"Factors data will be overwritten !"}, UI_ID_OK, ExpectMessages::Required);
            ExpectMessages done({"Factors updated !"}, UI_ID_OK, ExpectMessages::Required);
            f->BitBtn_calcola_fattori->click();
        }
        ASSERT_TRUE(clicked);
        // Same order as the offsets: on Modbus 1 is expected at 632 and 636, 16384 at 476 and 15
        // at 480.
        const std::uint32_t expected[6] = {1, 1, 16384, 15, 16384, 15};
        EXPECT_TRUE(run_until([&] {
            const _Kx1_Par p = sim_image();
            for (int k = 0; k < 6; ++k) {
                std::uint32_t v;
                std::memcpy(&v, kx1par_bytes(p) + c.offsets[k], 4);
                // A mismatch only means "not yet": the next poll takes a fresh copy of the image,
                // until all six match or the time runs out.
                if (v != expected[k])
                    return false;
            }
            return true;
        }));
        w->BitBtn_disconnect->click();
        // Both cases share one window and one simulator, so the link has to drop before the next
        // pass changes the bus and connects again.
        run_until([] { return !(Qx.kx1.link.flags & KX1_LINK_CONNECTED); }, 3000);
    }
}

TEST_F(Kx1FactorSim, Screenshots)
{
    const QString out = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(out);
    connect_sim(1);
    const char* names[3] = {"it", "en", "fr"};
    for (std::uint16_t motor : {0, 1}) {
        // Only the PC's copy gets the motor type (0 rotary, 1 linear); the simulator's image is
        // not changed.
        std::memcpy(kx1par_bytes(Qx.kx1.par[0]) + 132, &motor, 2);
        for (int lang = 0; lang < 3; ++lang) {
            SetDat.language = std::uint8_t(lang);
            show_node(&KX1node_mdb_factor);
            // Once the node is current, selecting it again signals no change, so texts and values
            // are refreshed explicitly for each language and motor.
            page_set_texts(&KX1node_mdb_factor, 0);
            page_show_values(&KX1node_mdb_factor, 0);
            Fct_page* f = KX1mdb_factor_page(0);
            ASSERT_TRUE(f);
            const QString path = out + "/kx1_factor_" + (motor ? "linear_" : "rotary_") + names[lang] + ".png";
            EXPECT_TRUE(f->grab().save(path)) << path.toStdString();
        }
    }
}

}  // namespace
