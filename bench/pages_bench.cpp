// Page switches of the KX2 main window connected to the in-process simulated drive:
// for every page of its tree, the time to enter it from the first page and the time
// to leave it for the first page again, as a user does it (the tree takes the focus
// from the page, then the current item changes). Every switch should stay within one
// 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Globvar.h"
#include "core/Pagetree.h"
#include "core/Utx.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_menus.h"
#include "platform/Uix.h"
#include "platform/Usb.h"
#include "sim/Kx2sim.h"

namespace {
bool pump_until(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Window {
    QTemporaryDir dir;
    std::unique_ptr<Kx2Sim> sim;
    std::unique_ptr<Kx2SimServer> server;
    TKX2Form_main* w = nullptr;
    std::vector<QTreeWidgetItem*> pages;

    bool open()
    {
        const std::string path = dir.path().toStdString();
        setenv("VANTREL_DRIVESIM_DIR", path.c_str(), 1);
        // no box may wait for a user here: every one is answered No (or OK)
        ui_set_base_message_hook([](const UiMessage&) { return UI_ID_NO; });
        ui_set_file_hook([](const UiFileRequest&) { return QString(); });
        Qx.cm.working_folder = path;
        Qx.cm.settings_path = path + "/set_dat.dat";
        Qx.cm.access = ACCESS_RESERVED;
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        SetDat.main_width = 1100;
        SetDat.main_height = 760;
        utx_save_settings();
        sim = std::make_unique<Kx2Sim>(2);
        server = std::make_unique<Kx2SimServer>(*sim, "pagesbench");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        w = new TKX2Form_main(nullptr);
        KX2main_connect_commands(w);
        w->show();
        w->activateWindow();
        if (!pump_until([this] { return w->ComboBox_usb_com->count() > 0; }, 10000))
            return false;
        KX2main_BitBtn_connectClick(w);
        if (!pump_until([] { return (Qx.kx2.link.image_flags.load() & IMG_READY) != 0; }, 20000))
            return false;
        pump_until([] { return false; }, 300);
        w->TreeView_menu->expandAll();
        for (QTreeWidgetItemIterator it(w->TreeView_menu); *it; ++it)
            if (pagetree_item_node(*it))
                pages.push_back(*it);
        return !pages.empty();
    }
    // The user clicks the item: the tree takes the focus, then the page changes.
    double switch_to(QTreeWidgetItem* item)
    {
        const auto t0 = std::chrono::steady_clock::now();
        w->TreeView_menu->setFocus(Qt::MouseFocusReason);
        w->TreeView_menu->setCurrentItem(item);
        const auto t1 = std::chrono::steady_clock::now();
        // what the page queued for the drive and its timers run outside the measurement
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return std::chrono::duration<double>(t1 - t0).count();
    }
    // A page takes the focus as a user who clicked into it does: its first edit that
    // can have it, unless the page gave it to one already.
    void focus_page()
    {
        QWidget* f = QApplication::focusWidget();
        if (f && f != w->TreeView_menu)
            return;
        for (QLineEdit* e : w->findChildren<QLineEdit*>())
            if (e->isVisible() && e->isEnabled() && e->focusPolicy() != Qt::NoFocus) {
                e->setFocus(Qt::MouseFocusReason);
                return;
            }
    }
};

Window* window = nullptr;

void BM_PageSwitch(benchmark::State& state, int page, bool enter)
{
    QTreeWidgetItem* home = window->pages.front();
    QTreeWidgetItem* item = window->pages[std::size_t(page)];
    double longest = 0;
    for (auto _ : state) {
        window->switch_to(home);
        window->focus_page();
        const double in = window->switch_to(item);
        window->focus_page();
        const double out = window->switch_to(home);
        const double t = enter ? in : out;
        longest = std::max(longest, t);
        state.SetIterationTime(t);
    }
    state.counters["longest_ms"] = longest * 1000;
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Window rig;
    if (!rig.open()) {
        std::fprintf(stderr, "the main window did not connect to the simulated drive\n");
        return 1;
    }
    window = &rig;
    for (std::size_t i = 0; i < rig.pages.size(); ++i) {
        const std::string title = rig.pages[i]->text(0).toStdString();
        for (bool enter : {true, false})
            benchmark::RegisterBenchmark(((enter ? "enter/" : "leave/") + title).c_str(), BM_PageSwitch, int(i), enter)
                ->UseManualTime()
                ->Iterations(10)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rig.w->close();
    delete rig.w;
    rig.server.reset();
    rig.sim.reset();
    return 0;
}
