// The KX2 main window against the simulated drive: "Send All" and the Yes of the save
// question store image 0 in the drive, No stores nothing; the remote panel after a
// disconnection; Power and Oper. force the enable inputs while the drive's I2t test
// runs; the tree and the page agree after the drive-file window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>

#include "core/Clock.h"
#include "core/Vpage.h"
#include "kx2/files/KX2send_drive.h"
#include "kx2/main/KX2drvwin.h"
#include "kx2/pages/KX2Frm_test_I2t.h"
#include "kx2pages/Kx2simwindow.h"
#include "link/Comx.h"

namespace {
using kx2::L;

struct Store : Kx2SimWindow {
    Store() : Kx2SimWindow("storetest") {}

    // Connected, the drive taking block writes (not powered) and reporting its write
    // progress per block; image 0 then differs from the drive in one cam point.
    void connect_and_change()
    {
        connect_window(0);
        {
            std::lock_guard<std::mutex> g(sim->m);
            sim->progress_per_block = true;
            sim->status[offsetof(_Drv_Stat, state)] &= std::uint8_t(~0x20);
        }
        {
            std::lock_guard<std::mutex> g(L().data_lock);
            Qx.kx2.par[0].raw[3300] = std::uint8_t(~Qx.kx2.par[0].raw[3300]);
        }
        ASSERT_TRUE(pump_until([] { return (Qx.kx2.app.main_flags.load() & 0x40) != 0; }));  // unsaved
    }
    std::vector<std::uint8_t> stored()
    {
        std::lock_guard<std::mutex> g(sim->m);
        return std::vector<std::uint8_t>(sim->stored, sim->stored + sizeof sim->stored);
    }
    // The image bytes a whole send carries (28..8183).
    static std::vector<std::uint8_t> sent_part(const std::uint8_t* image)
    {
        return std::vector<std::uint8_t>(image + 28, image + 8184);
    }
};

// Runs `action`, which opens the send dialog modally; presses its Send All once the
// drive allows it and closes the dialog when the write is finished (or after 20 s).
void run_send_all(const std::function<void()>& action, QString* title, QString* warning)
{
    QTimer poll;
    bool pressed = false;
    const std::int64_t t0 = clock_now_ms();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TKX2Form_send_drive* d = KX2Form_send_drive;
        if (!d)
            return;
        const bool late = clock_now_ms() - t0 > 20000;
        if (!pressed) {
            *title = d->Panel_dat_send->text();
            *warning = d->line(2);
            if (!d->BitBtn_send_all->isEnabled() && !late)
                return;
            d->BitBtn_send_all->click();
            pressed = true;
        }
        if ((!d->sending && d->line(1) == "Write finished") || late)
            d->BitBtn_close->click();
    });
    poll.start(5);
    action();
}

// A store dialog still open after 20 s is closed, so that a failing test ends.
struct StoreGuard {
    QTimer t;
    bool fired = false;
    StoreGuard()
    {
        t.setSingleShot(true);
        QObject::connect(&t, &QTimer::timeout, [this] {
            if (KX2Form_send_dat) {
                fired = true;
                KX2Form_send_dat->reject();
            }
        });
        t.start(20000);
    }
};
}  // namespace

TEST_F(Store, SendAllStoresImageZeroInTheDrive)
{
    connect_and_change();
    const std::vector<std::uint8_t> image = sent_part(Qx.kx2.par[0].raw);
    ASSERT_NE(sent_part(stored().data()), image);
    QString title, warning;
    run_send_all([this] { w->BitBtn_invia->click(); }, &title, &warning);
    EXPECT_EQ(title, "Saves all data");
    EXPECT_EQ(warning, "All data will be rewritten!");
    EXPECT_EQ(sent_part(stored().data()), image);
    // What the drive stored is now the image last stored: no unsaved change is left.
    EXPECT_EQ(std::memcmp(Qx.kx2.par[2].raw, Qx.kx2.par[0].raw, sizeof Qx.kx2.par[0].raw), 0);
    EXPECT_EQ(Qx.kx2.app.main_flags.load() & 0x40, 0);
    EXPECT_TRUE(ui_messages().empty());
}

TEST_F(Store, SaveQuestionYesStoresImageZeroAndNoStoresNothing)
{
    struct Case {
        const char* what;
        int answer;
        bool disconnect;  // asked by Disconnect, else by closing the window
    };
    for (const Case c : {Case{"close, No", UI_ID_NO, false}, Case{"close, Yes", UI_ID_YES, false},
                         Case{"disconnect, Yes", UI_ID_YES, true}}) {
        SCOPED_TRACE(c.what);
        connect_and_change();
        const std::vector<std::uint8_t> before = stored();
        const std::vector<std::uint8_t> image = sent_part(Qx.kx2.par[0].raw);
        QString store_title;
        QTimer peek;
        QObject::connect(&peek, &QTimer::timeout, [&] {
            if (KX2Form_send_dat)
                store_title = KX2Form_send_dat->Panel_dat_send->text();
        });
        peek.start(5);
        StoreGuard guard;
        {
            ExpectMessages save({"Save the data?"}, c.answer, ExpectMessages::Required);
            if (c.disconnect)
                w->BitBtn_disconnect->click();
            else
                EXPECT_TRUE(w->close());
        }
        EXPECT_FALSE(guard.fired) << "the store dialog did not finish";
        if (c.answer == UI_ID_YES) {
            EXPECT_TRUE(store_title == "Saves all data!" || store_title == "Write finished")
                << store_title.toStdString();
            EXPECT_EQ(sent_part(stored().data()), image);
        } else {
            EXPECT_EQ(stored(), before);
        }
        EXPECT_EQ(Qx.kx2.link.link_state.load() == 2, false);
        if (!c.disconnect) {
            delete w;
            w = nullptr;
        } else {
            ExpectMessages again({"Save the data?"}, UI_ID_NO);
            w->close();
            delete w;
            w = nullptr;
        }
        server.reset();
        sim.reset();
    }
}

// After Disconnect nothing of the remote panel looks pressed or usable: the remote
// button, [I.0]Power and [I.1]Enable Ref. are up and disabled.
TEST_F(Store, DisconnectReleasesTheRemotePanel)
{
    test_service_switch("-Y");
    connect_window(0);
    ASSERT_TRUE(pump_until([this] { return w->SpeedButton_bus_remote->isEnabled(); }));
    w->SpeedButton_bus_remote->click();
    ASSERT_TRUE(pump_until([this] { return w->SpeedButton_io[0]->isEnabled(); }));
    w->SpeedButton_io[0]->click();
    w->SpeedButton_io[1]->click();
    ASSERT_TRUE(w->SpeedButton_io[0]->isChecked() && w->SpeedButton_io[1]->isChecked());
    {
        ExpectMessages save({"Save the data?"}, UI_ID_NO);
        w->BitBtn_disconnect->click();
    }
    const std::vector<QToolButton*> panel = {w->SpeedButton_bus_remote, w->SpeedButton_io[0], w->SpeedButton_io[1],
                                             w->SpeedButton_bus_power, w->SpeedButton_bus_operative};
    // The window's status steps release them.
    pump_until([&] {
        return std::none_of(panel.begin(), panel.end(),
                            [](QToolButton* b) { return b->isChecked() || b->isEnabled(); });
    });
    for (QToolButton* b : panel) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_FALSE(b->isChecked());
        EXPECT_FALSE(b->isEnabled());
    }
    EXPECT_EQ(Qx.kx2.link.virtual_inputs.load(), 0);
}

// With remote control on and the drive's I2t test enabled, Power forces input 0 and
// Oper. input 1 in the drive; without the test they force nothing.
TEST_F(Store, PowerAndOperForceTheEnableInputsDuringTheI2tTest)
{
    test_service_switch("-Y");
    connect_window(0, 2);  // CANopen: the power bar
    open_page(&KX2node_test_i2t);
    auto* page = dynamic_cast<KX2test_i2t_page*>(page_of(&KX2node_test_i2t, 0));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(pump_until([this] { return w->SpeedButton_bus_remote->isEnabled(); }));
    w->SpeedButton_bus_remote->click();
    ASSERT_TRUE(pump_until([this] { return w->SpeedButton_bus_power->isEnabled(); }));
    auto forced = [this] {
        std::lock_guard<std::mutex> g(sim->m);
        return sim->forced;
    };
    auto reaches = [&](std::uint16_t bits) {
        return pump_until([&] {
            const std::vector<std::uint16_t> f = forced();
            return !f.empty() && (f.back() & 0x0003) == bits;
        });
    };

    // Without the test, Power and Oper. are requests of the control word only.
    const std::size_t seen = forced().size();
    w->SpeedButton_bus_power->click();
    w->SpeedButton_bus_operative->click();
    pump_until([] { return false; }, 200);
    w->SpeedButton_bus_operative->click();
    w->SpeedButton_bus_power->click();
    pump_until([] { return KX2com_queue_count() == 0; });
    const std::vector<std::uint16_t> without = forced();
    for (std::size_t i = seen; i < without.size(); ++i)
        EXPECT_EQ(without[i] & 0x0003, 0) << i;

    // The test is switched on while the drive is not enabled.
    ASSERT_TRUE(pump_until([page] { return page->test_box->isEnabled(); }));
    page->test_box->click();
    ASSERT_EQ(L().i2t_test.load(), 1);
    w->SpeedButton_bus_power->click();
    EXPECT_TRUE(reaches(0x0001));
    w->SpeedButton_bus_operative->click();
    EXPECT_TRUE(reaches(0x0003));
    w->SpeedButton_bus_operative->click();
    EXPECT_TRUE(reaches(0x0001));
    w->SpeedButton_bus_power->click();
    EXPECT_TRUE(reaches(0x0000));
}

// The drive-file window rebuilds its tree, and the drive line selects the top item of
// the main tree meanwhile: the main window then shows that item's page.
TEST_F(Store, TreeSelectionAndPageAgreeAfterTheDriveFileWindow)
{
    connect_window(0);
    open_page(&KX2node_motore);
    QTimer::singleShot(0, [] {
        ASSERT_TRUE(pump_until([] { return QApplication::activeModalWidget() != nullptr; }));
        QApplication::activeModalWidget()->close();
    });
    w->BitBtn_open_dati_drive_def->click();
    EXPECT_EQ(Qx.kx2.cur_image, 0);
    QTreeWidgetItem* item = w->TreeView_menu->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(KX2tree_current_item(0), item);
    EXPECT_EQ(item->data(0, Qt::UserRole).value<void*>(), static_cast<void*>(Qx.kx2.cur_node[0]));
}
