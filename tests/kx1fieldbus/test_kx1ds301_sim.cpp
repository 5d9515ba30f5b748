// The KX1 DS301 pages in the KX1 main window connected to the simulated drive on a pty,
// on CANopen: the identity and its texts, an edit that reaches the drive, a store from
// the button to its last progress step, the error history named and cleared, and the
// PDO maps. Screenshots in the three languages when VANTREL_SCREENSHOT_DIR is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <mutex>

#include "controls/MemoUpDwx.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx1/KX1main.h"
#include "kx1/KX1tree.h"
#include "kx1/fieldbus/KX1Frm_CanDS301.h"
#include "kx1/fieldbus/KX1Frm_CanDS301_Dat_Com.h"
#include "kx1/fieldbus/KX1Frm_CanDS301_Emerg_Store.h"
#include "kx1/fieldbus/KX1Frm_CanDS301_PDO_Map.h"
#include "link/Sercom.h"
#include "model/Kx1init.h"
#include "sim/Kx1sim.h"
#include "testutil.h"

namespace {

// Stores v high byte first, the order the drive image uses: 0x282 becomes 00 00 02 82. Exactly
// four bytes are written at p.
void put_be32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (24 - 8 * i));
}

// Each test gets its own window and simulated drive, linked over a pty. The drive answers from its
// own thread, so once the port is served, sim is touched only under sim.m.
class Kx1Ds301Sim : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both paths must point into the scratch directory before the settings are saved below.
        Qx.cm.working_folder = dir.path();
        Qx.cm.settings_path = dir.file("set_dat.dat");
        SetDat.family = 0;
        SetDat.language = 1;
        SetDat.main_width = 1200;
        SetDat.main_height = 820;
        utx_save_settings();
        // The drive is set up before its port is served, so no lock is needed yet.
        sim.set_fieldbus(2);
        sim.device_name = "KX1 SIMULATED SERVO DRIVE ON CANOPEN";  // 36 characters
        sim.sw_version = "SW 3.07";
        w = new TKX1Form_main(nullptr);
        w->show();
        // With both timers stopped, the window's communication and control steps run only when
        // run_until calls them.
        w->Timer_com->stop();
        w->Timer_ctrl->stop();
        QApplication::processEvents();
        port = kx1sim_serve_pty(sim);
        ASSERT_FALSE(port.empty());
        Qx.kx1.link.last_enum = 0;
        KX1ser_check_ports(w->ComboBox_porta_com, nullptr);
        w->ComboBox_porta_com->setCurrentText(QString::fromStdString(port));
        w->BitBtn_connect->click();
        // The click only starts the connection; the drive's image arrives over many passes, and
        // the tests need it complete.
        ASSERT_TRUE(run_until([] { return (Qx.kx1.link.image_flags & KX1_IMG_READY) != 0; }));
        ASSERT_EQ(Qx.kx1.par[0].bus_type, 2);
    }
    void TearDown() override
    {
        // The window goes while the port is still served. The queue is global, so it is emptied to
        // keep leftover requests from the next test.
        delete w;
        w = nullptr;
        KX1ser_queue_clear();
        kx1sim_stop_pty(port);
        Qx.cm.settings_path.clear();
    }
    bool run_until(const std::function<bool()>& done, int ms = 15000)
    {
        // Each pass runs the communication step, then the control step, then tests the condition.
        // The caller must not hold sim.m here: the drive's thread needs it, and some conditions
        // lock it themselves.
        return pump_until(
            [&] {
                w->Timer_comTimer();
                w->Timer_ctrlTimer();
                return done();
            },
            ms);
    }
    template <class P>
    P* show(_Page_Node* node)
    {
        // A node missing from the menu gets one rebuild of the tree and a second search. The
        // result is null if it is still missing or its page is not a P.
        QTreeWidgetItem* it = KX1tree_find_node(w->TreeView_menu, node);
        if (!it) {
            KX1tree_rebuild(w->TreeView_menu, KX1tree_root_list, nullptr, 0);
            it = KX1tree_find_node(w->TreeView_menu, node);
        }
        if (!it)
            return nullptr;
        w->TreeView_menu->setCurrentItem(it);
        return dynamic_cast<P*>(page_of(node, 0));
    }
    // The PC takes the control from the fieldbus master, so that it may edit.
    void take_control()
    {
        Qx.cm.access |= ACCESS_REMOTE;
        ASSERT_TRUE(run_until([this] { return w->SpeedButton_bus_remote->isEnabled(); }));
        w->SpeedButton_bus_remote->click();
        // Bits 0 and 3 must both be set: 0x01 or 0x08 alone keeps waiting, while 0x0B would pass.
        ASSERT_TRUE(run_until([] { return (Qx.kx1.main.edit_state & 0x09) == 0x09; })) << int(Qx.kx1.main.edit_state);
    }

    ScratchDir dir;
    Kx1Sim sim;
    std::string port;
    TKX1Form_main* w = nullptr;
};

TEST_F(Kx1Ds301Sim, IdentityAndPdoMapsFromTheDrive)
{
    auto* p = show<TKX1Frame_CanDS301>(&KX1node_ds301);
    ASSERT_TRUE(p);
    // a name longer than 32 characters: the first 32 are shown
    EXPECT_TRUE(run_until([p] { return p->Panel_can_device_name_dat->text() == "KX1 SIMULATED SERVO DRIVE ON CAN"; }))
        << p->Panel_can_device_name_dat->text().toStdString();
    EXPECT_TRUE(run_until([p] { return p->Panel_can_software_version_dat->text() == "SW 3.07"; }));
    EXPECT_TRUE(run_until([p] { return p->Panel_can_vendor_ID_dat->text() == "000000A5h"; }));
    EXPECT_TRUE(run_until([p] { return p->Panel_can_product_code_dat->text() == "00010203h"; }));
    EXPECT_EQ(p->Panel_can_device_type_dat->text(), "00020192h");

    auto* t = show<TKX1Frame_CanDS301_TPDO_Map>(&KX1node_ds301_tpdo_map);
    ASSERT_TRUE(t);
    // Tabs count from 0, so index 1 is TPDO 2, the same index as pdo[1] below.
    t->PageControl->setCurrentIndex(1);
    {
        // the drive's TPDO 2 changes: a new COB-ID and a last mapping entry
        std::lock_guard<std::mutex> g(sim.m);
        put_be32(sim.image + KX1_OFF(can_tpdo_com) + 16, 0x282);
        // 36 bytes skip the map of TPDO 1, and 28 = 7 x 4 reaches the eighth entry, shown at grid
        // cell (1, 8). The value maps object 6041h, subindex 0, 16 bits long.
        put_be32(sim.image + KX1_OFF(can_tpdo_map) + 36 + 28, 0x60410010);
    }
    EXPECT_TRUE(run_until([t] { return t->pdo[1].cob_id_dat->text() == "00000282h"; }))
        << t->pdo[1].cob_id_dat->text().toStdString();
    EXPECT_TRUE(run_until([t] { return t->pdo[1].grid->at(1, 8).text == "60410010h"; }));
}

TEST_F(Kx1Ds301Sim, EditStoreAndClearReachTheDrive)
{
    take_control();
    auto* c = show<TKX1Frame_CanDS301_Dat_Com>(&KX1node_ds301_dat_com);
    ASSERT_TRUE(c);
    type_enter(c->guard_time.get(), "250");
    EXPECT_TRUE(run_until([this] {
        std::lock_guard<std::mutex> g(sim.m);
        // 250 fits in one byte, so the big-endian word reads 0, then 250. The lock is taken anew
        // on each pass, leaving the drive free to answer in between.
        return sim.image[KX1_OFF(can_guard_time)] == 0 && sim.image[KX1_OFF(can_guard_time) + 1] == 250;
    }));
    // A click on a disabled button does nothing, so the test waits for it first.
    ASSERT_TRUE(run_until([c] { return c->BitBtn_save2->isEnabled(); }));
    c->BitBtn_save2->click();
    EXPECT_TRUE(run_until([c] {
        const Can_cell bar = c->store_cell(3, 3);
        return bar.kind == Can_cell::Progress && bar.total == 4 && bar.done == 4;
    }));
    EXPECT_EQ(c->store_cell(1, 3).text, "65766173h");  // as the drive reports it
    EXPECT_EQ(c->store_cell(1, 1).text, "00000001h");

    {
        std::lock_guard<std::mutex> g(sim.m);  // the drive's thread reads its image
        // The third code repeats FF05h in its low word but has a higher bit set. It is expected to
        // stay unnamed, so names must match the whole 32-bit value, yet it still counts towards
        // the 3 errors.
        sim.set_emcy({0x2340, 0xFF05, 0x0001FF05});
    }
    auto* a = show<TKX1Frame_CanDS301_Emerg_Store>(&KX1node_ds301_emerg_store);
    ASSERT_TRUE(a);
    EXPECT_TRUE(run_until([a] { return a->alarm_cell(2, 2).text == "Overspeed"; }));
    EXPECT_EQ(a->alarm_cell(2, 1).text, "Overcurrent");
    EXPECT_EQ(a->alarm_cell(2, 3).text, "-----");
    EXPECT_TRUE(run_until([a] { return a->Panel_can_number_errors_dat->text() == "3"; }));
    ASSERT_TRUE(run_until([a] { return a->BitBtn_canc_mem_alarm->isEnabled(); }));
    a->BitBtn_canc_mem_alarm->click();
    // Both the codes and the count must return to zero.
    EXPECT_TRUE(run_until([a] { return a->alarm_cell(1, 1).text == "0h" && a->alarm_cell(1, 2).text == "0h"; }));
    EXPECT_TRUE(run_until([a] { return a->Panel_can_number_errors_dat->text() == "0"; }));
}

TEST_F(Kx1Ds301Sim, Screenshots)
{
    const char* shots = std::getenv("VANTREL_SCREENSHOT_DIR");
    // Skipping ends the test here, though SetUp has already connected the drive.
    if (!shots)
        GTEST_SKIP() << "VANTREL_SCREENSHOT_DIR not set";
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.set_emcy({0x2340, 0xFF05});
    }
    w->resize(1250, 820);
    struct Page {
        _Page_Node* node;
        const char* name;
    } pages[] = {{&KX1node_ds301, "ds301"},
                 {&KX1node_ds301_dat_com, "ds301_comm"},
                 {&KX1node_ds301_emerg_store, "ds301_alarm"},
                 {&KX1node_ds301_rpdo_map, "ds301_rpdo"},
                 {&KX1node_ds301_tpdo_map, "ds301_tpdo"}};
    for (unsigned lang : {0u, 1u, 2u}) {
        KX1main_language(lang);
        for (const Page& p : pages) {
            // Vpage is the common base, so one call serves all five page classes.
            ASSERT_TRUE(show<Vpage>(p.node));
            // The condition never holds, so this pumps for the full 700 ms to let the drive's
            // values reach the page; the false result is expected.
            run_until([] { return false; }, 700);
            // The name joins page and language, such as kx1_ds301_0.png, giving 15 pictures in
            // all.
            w->grab().save(QString::fromUtf8(shots) + QStringLiteral("/kx1_%1_%2.png").arg(p.name).arg(lang));
        }
    }
}

}  // namespace
