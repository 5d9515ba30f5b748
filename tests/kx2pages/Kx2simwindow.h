// Test fixture: the KX2 main window connected to the KX2 simulator over the simulated USB
// device, in a scratch working folder; used by the page tests that run against a drive.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/main/Kx2treelist.h"
#include "platform/Usb.h"
#include "sim/Kx2sim.h"
#include "testutil.h"
#include "usb_listed.h"

class Kx2SimWindow : public ::testing::Test {
protected:
    explicit Kx2SimWindow(const char* server_name) : server_name(server_name) {}
    void SetUp() override
    {
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        ui_set_file_hook([](const UiFileRequest&) { return QString(); });
        Qx.cm.working_folder = dir.path();
        Qx.cm.settings_path = dir.file("set_dat.dat");
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        SetDat.main_width = 1100;
        SetDat.main_height = 760;
    }
    void TearDown() override
    {
        if (w) {
            // Closing asks whether to store the values typed in the drive.
            ExpectMessages save(
                [](const UiMessage& m) {
                    return m.text == "Save the data?" || m.text == QString::fromUtf8("Salvare i dati?") ||
                           m.text == QString::fromUtf8("Enregistrer les donn\u00e9es?");
                },
                UI_ID_NO);
            w->close();
            delete w;
        }
        server.reset();  // before the drive it serves
        sim.reset();
        ui_set_file_hook(nullptr);
        Qx.cm.settings_path.clear();
        Qx.cm.command_line.clear();
    }

    // The main window connected to the simulated drive, its whole image read.
    void connect_window(int line, int bus = 0)
    {
        utx_save_settings();
        sim = std::make_unique<Kx2Sim>(line);
        if (bus)
            sim->set_fieldbus(bus);
        server = std::make_unique<Kx2SimServer>(*sim, server_name);
        server->attach(USB_VID_KX2, USB_PID_KX2);
        w = new TKX2Form_main(nullptr);
        KX2main_connect_commands(w);
        w->show();
        ASSERT_TRUE(pump_until([&] { return usb_drive_listed(w->ComboBox_usb_com); }));
        KX2main_BitBtn_connectClick(w);
        // The whole image takes a second or two; much longer on a loaded machine.
        ASSERT_TRUE(pump_until([] { return (Qx.kx2.link.image_flags.load() & IMG_READY) != 0; }, 30000));
        await_served(6);  // a few status steps
    }

    // The PC takes the control of the drive from the fieldbus master: the remote-control
    // button (with the access it needs) until the edit state shows the PC in control.
    // Releasing the master in the simulator alone does not last: the main window hands
    // the drive back to the master while its button is up.
    void take_remote_control()
    {
        Qx.cm.access |= ACCESS_REMOTE;
        ASSERT_TRUE(pump_until([this] { return w->SpeedButton_bus_remote->isEnabled(); }));
        if (!w->SpeedButton_bus_remote->isChecked())
            w->SpeedButton_bus_remote->click();
        ASSERT_TRUE(pump_until([] { return (Qx.kx2.app.edit_state & 0x09) == 0x09; })) << int(Qx.kx2.app.edit_state);
    }

    void open_page(const _Page_Node* node)
    {
        QTreeWidgetItem* item = KX2tree_find_node(w->TreeView_menu, node);
        ASSERT_TRUE(item) << page_node_title(node, 1);
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        w->TreeView_menu->setCurrentItem(item);
        ASSERT_EQ(Qx.kx2.cur_node[0], node);
    }

    // Waits until the shown page has polled the drive and taken the answer in: `reads`
    // object list reads served from now on. The link sends a page's next list read only
    // once the last one is answered, and the page takes the answer in on the tick that
    // asks for the next, so two reads mean one answer shown.
    void await_polls(int reads = 2)
    {
        const std::uint64_t start = sim->list_reads.load();
        ASSERT_TRUE(pump_until([&] { return sim->list_reads.load() >= start + std::uint64_t(reads); }, 30000))
            << "list reads served: " << sim->list_reads.load() - start;
    }

    // Waits until the simulated drive has served `requests` more requests (polls of the
    // window and of the shown page): the window has gone through that many link rounds.
    void await_served(int requests)
    {
        const std::uint64_t start = sim->served.load();
        ASSERT_TRUE(pump_until([&] { return sim->served.load() >= start + std::uint64_t(requests); }, 30000))
            << "requests served: " << sim->served.load() - start;
    }

    // Waits until a fieldbus page shows the drive's values: a few rounds of the window
    // (the status words some pages show), then, for a page that polls lists of its own,
    // their answers. A page that has asked for no list in five of its ticks polls none.
    void await_fbus_page(QObject* page, QTimer* timer, const std::function<std::uint32_t()>& last_request)
    {
        await_served(6);
        if (!timer || !timer->isActive())
            return;
        auto ticks = std::make_shared<int>(0);
        const QMetaObject::Connection counting = QObject::connect(timer, &QTimer::timeout, page, [ticks] { ++*ticks; });
        const bool ticked = pump_until([&] { return *ticks >= 2 && (last_request() != 0 || *ticks >= 5); }, 30000);
        QObject::disconnect(counting);
        ASSERT_TRUE(ticked) << "page ticks: " << *ticks;
        if (last_request() != 0)
            await_polls();
    }

    using Shot = std::pair<const _Page_Node*, const char*>;
    // Each page opened from the tree in the three languages, its polled values taken in,
    // and grabbed into the build folder's screenshots as <file>_<it|en|fr>.png, `check`
    // called on the shown page; with `file_bus`, then its drive-file copy (of a drive file
    // on that fieldbus) as <file>_file.png.
    void shoot_pages(std::initializer_list<Shot> pages, int file_bus = -1,
                     const std::function<void(QWidget*, const char*)>& check = nullptr)
    {
        const QString out = QCoreApplication::applicationDirPath() + "/screenshots/";
        QDir().mkpath(out);
        const char* names[3] = {"it", "en", "fr"};
        QAction* languages[3] = {w->Menu_Italiano, w->Menu_Inglese, w->Menu_Francese};
        for (int lang = 0; lang < 3; ++lang) {
            languages[lang]->trigger();
            for (const auto& [node, file] : pages) {
                open_page(node);
                QWidget* page = page_of(node, 0);
                ASSERT_TRUE(page) << file;
                if (auto* d = dynamic_cast<Descpage*>(page))
                    await_fbus_page(d, d->tick_timer(), [d] { return d->last_request(); });
                else
                    await_polls();
                if (check)
                    check(page, file);
                const QString path = out + file + "_" + names[lang] + ".png";
                EXPECT_TRUE(page->grab().save(path)) << path.toStdString();
            }
        }
        if (file_bus < 0)
            return;
        const std::uint16_t saved = rd_le16(Qx.kx2.par[1].raw + 90);
        wr_le16(Qx.kx2.par[1].raw + 90, std::uint16_t(file_bus));
        QWidget area;
        area.resize(700, 800);
        for (const auto& [node, file] : pages) {
            Vpage* v = page_create(node, 1, &area);
            ASSERT_TRUE(v) << file;
            EXPECT_TRUE(v->grab().save(out + file + "_file.png"));
            page_destroy(node, 1);
        }
        wr_le16(Qx.kx2.par[1].raw + 90, saved);
    }

    ScratchDir dir;
    std::unique_ptr<Kx2Sim> sim;
    std::unique_ptr<Kx2SimServer> server;
    TKX2Form_main* w = nullptr;
    const char* server_name;
};
