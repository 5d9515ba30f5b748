// Page switches of both families' main windows, each connected to its simulated drive
// (KX2 over the in-process simulated USB device on every fieldbus, KX1 over a pty on
// each of its fieldbus types): for every page of the tree, the time to enter it from
// the first page and the time to leave it for the first page again, as a user does it
// (the tree takes the focus from the page, then the current item changes). Every switch
// should stay within one 60 Hz frame (16.7 ms).
//
// Each benchmark runs 10 switches. Its manual time is the wall time of the switch;
// the counters give the median wall time, the median CPU time of the window thread
// (steady on a loaded machine, where wall time is not), the median time the window
// thread was ready to run but had no core (wall time above CPU time that this does not
// explain is time the thread slept: a wait), the first switch (the page's first build)
// and the median until the new page is painted (the posted layout and paint events
// included). A summary per family follows: the worst page by median.
//
//   pages_bench [--rigs=kx2:0,kx2:3,kx1:1] [benchmark options]
// --rigs picks the windows (family:fieldbus) to measure; all of them without it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Globvar.h"
#include "core/Pagetree.h"
#include "core/Utx.h"
#include "kx1/KX1main.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_menus.h"
#include "link/Sercom.h"
#include "platform/Uix.h"
#include "platform/Usb.h"
#include "sim/Kx1sim.h"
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

double thread_cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Time the calling thread has spent ready to run but waiting for a core (ms).
double thread_ready_ms()
{
    unsigned long long run = 0, ready = 0;
    if (FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(f, "%llu %llu", &run, &ready) != 2)
            ready = 0;
        std::fclose(f);
    }
    return double(ready) / 1e6;
}

struct Sample {
    double wall = 0;     // the switch (ms)
    double cpu = 0;      // CPU time of the window thread in it (ms)
    double ready = 0;    // time the window thread waited for a core in it (ms)
    double painted = 0;  // the switch and the layout and paint it posted (ms)
};

// A family's main window connected to its simulated drive on one fieldbus.
class Rig {
public:
    virtual ~Rig() = default;
    virtual bool open() = 0;
    virtual QWidget* window() const = 0;
    virtual QTreeWidget* tree() const = 0;

    const char* family = "";
    int bus = 0;
    std::vector<_Page_Node*> nodes;  // the tree's pages, in tree order

    bool collect_pages()
    {
        tree()->expandAll();
        nodes.clear();
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            if (_Page_Node* n = pagetree_item_node(*it))
                nodes.push_back(n);
        return !nodes.empty();
    }
    QTreeWidgetItem* item(const _Page_Node* node) const
    {
        for (QTreeWidgetItemIterator it(tree()); *it; ++it)
            if (pagetree_item_node(*it) == node)
                return *it;
        return nullptr;
    }
    // The user clicks the item: the tree takes the focus, then the page changes.
    Sample switch_to(QTreeWidgetItem* item)
    {
        Sample s;
        const double r0 = thread_ready_ms();
        const double c0 = thread_cpu_ms();
        const auto t0 = std::chrono::steady_clock::now();
        tree()->setFocus(Qt::MouseFocusReason);
        tree()->setCurrentItem(item);
        const auto t1 = std::chrono::steady_clock::now();
        s.cpu = thread_cpu_ms() - c0;
        s.ready = thread_ready_ms() - r0;
        // What the switch posted for the window: layouts, then the paint of the page.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        const auto t2 = std::chrono::steady_clock::now();
        s.wall = std::chrono::duration<double, std::milli>(t1 - t0).count();
        s.painted = std::chrono::duration<double, std::milli>(t2 - t0).count();
        // what the page queued for the drive and its timers run outside the measurement
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return s;
    }
    // A page takes the focus as a user who clicked into it does: its first edit that
    // can have it, unless the page gave it to one already.
    void focus_page()
    {
        QWidget* f = QApplication::focusWidget();
        if (f && f != tree())
            return;
        for (QLineEdit* e : window()->findChildren<QLineEdit*>())
            if (e->isVisible() && e->isEnabled() && e->focusPolicy() != Qt::NoFocus) {
                e->setFocus(Qt::MouseFocusReason);
                return;
            }
    }

protected:
    QTemporaryDir dir;

    void settings(int family_byte)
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
        SetDat.family = std::uint8_t(family_byte);
        SetDat.language = 1;
        SetDat.main_width = 1100;
        SetDat.main_height = 760;
    }
};

// KX2 on a QEM drive (the line with every page), on fieldbus `bus`.
class Kx2Rig : public Rig {
public:
    explicit Kx2Rig(int b)
    {
        family = "kx2";
        bus = b;
    }
    ~Kx2Rig() override
    {
        if (w) {
            w->close();
            delete w;
        }
        server.reset();
        sim.reset();
    }
    QWidget* window() const override { return w; }
    QTreeWidget* tree() const override { return w->TreeView_menu; }
    bool open() override
    {
        settings(1);
        utx_save_settings();
        sim = std::make_unique<Kx2Sim>(2);
        if (bus)
            sim->set_fieldbus(bus);
        server = std::make_unique<Kx2SimServer>(*sim, "pagesbench");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        w = new TKX2Form_main(nullptr);
        KX2main_connect_commands(w);
        w->show();
        w->activateWindow();
        if (!pump_until([this] { return w->ComboBox_usb_com->count() > 0; }, 10000))
            return false;
        KX2main_BitBtn_connectClick(w);
        if (!pump_until([] { return (Qx.kx2.link.image_flags.load() & IMG_READY) != 0; }, 30000))
            return false;
        // the status steps settle the fieldbus subtree
        if (!pump_until([this] { return Qx.kx2.app.tree_bus_type[0] == bus; }, 10000))
            return false;
        pump_until([] { return false; }, 300);
        return collect_pages();
    }

private:
    std::unique_ptr<Kx2Sim> sim;
    std::unique_ptr<Kx2SimServer> server;
    TKX2Form_main* w = nullptr;
};

// KX1 on a drive of the second line (its pages of that line shown), on fieldbus `bus`.
class Kx1Rig : public Rig {
public:
    explicit Kx1Rig(int b)
    {
        family = "kx1";
        bus = b;
    }
    ~Kx1Rig() override
    {
        delete w;
        if (!port.empty())
            kx1sim_stop_pty(port);
    }
    QWidget* window() const override { return w; }
    QTreeWidget* tree() const override { return w->TreeView_menu; }
    bool open() override
    {
        settings(0);
        SetDat.kx1_flags = std::uint8_t(1u << 3);
        utx_save_settings();
        if (bus)
            sim.set_fieldbus(std::uint16_t(bus));
        // A drive answers after its frames have crossed the serial line: a status poll and
        // its reply (36 bytes) take about 3 ms at 115200 baud. A pty answers at once, and
        // the link's two real-time threads would then trade frames as fast as the cores
        // allow, keeping the window thread off them on the two cores a run is pinned to.
        sim.delay_ms = 3;
        port = kx1sim_serve_pty(sim);
        if (port.empty())
            return false;
        w = new TKX1Form_main(nullptr);
        w->show();
        w->activateWindow();
        pump_until([] { return false; }, 100);
        Qx.kx1.link.last_enum = 0;
        KX1ser_check_ports(w->ComboBox_porta_com, nullptr);
        w->ComboBox_porta_com->setCurrentText(QString::fromStdString(port));
        w->BitBtn_connect->click();
        if (!pump_until([] { return (Qx.kx1.link.image_flags.load() & KX1_IMG_READY) != 0; }, 30000))
            return false;
        if (!pump_until([this] { return Qx.kx1.main.tree_bus_type[0] == bus; }, 10000))
            return false;
        pump_until([] { return false; }, 300);
        return collect_pages();
    }

private:
    Kx1Sim sim;
    std::string port;
    TKX1Form_main* w = nullptr;
};

Rig* rig = nullptr;

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Result {
    std::string family, name;
    double wall = 0, cpu = 0, first = 0, painted = 0, ready = 0;
};
std::vector<Result> results;

void BM_PageSwitch(benchmark::State& state, _Page_Node* node, bool enter, std::string name)
{
    QTreeWidgetItem* home = rig->item(rig->nodes.front());
    QTreeWidgetItem* item = rig->item(node);
    if (!home || !item) {
        state.SkipWithError("the page is not in the tree");
        return;
    }
    std::vector<double> wall, cpu, painted, ready;
    for (auto _ : state) {
        rig->switch_to(home);
        rig->focus_page();
        const Sample in = rig->switch_to(item);
        rig->focus_page();
        const Sample out = rig->switch_to(home);
        const Sample& s = enter ? in : out;
        wall.push_back(s.wall);
        cpu.push_back(s.cpu);
        painted.push_back(s.painted);
        ready.push_back(s.ready);
        state.SetIterationTime(s.wall / 1000);
    }
    Result r{rig->family,     name,         median(wall), median(cpu), wall.empty() ? 0 : wall.front(),
             median(painted), median(ready)};
    state.counters["median_ms"] = r.wall;
    state.counters["cpu_ms"] = r.cpu;
    state.counters["first_ms"] = r.first;
    state.counters["painted_ms"] = r.painted;
    state.counters["ready_ms"] = r.ready;
    results.push_back(r);
}

struct RigSpec {
    bool kx2;
    int bus;
};

std::vector<RigSpec> parse_rigs(int& argc, char** argv)
{
    std::vector<RigSpec> all = {{true, 0}, {true, 1},  {true, 2},  {true, 3}, {true, 4},
                                {true, 5}, {false, 0}, {false, 1}, {false, 2}};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rigs=", 7) != 0)
            continue;
        std::vector<RigSpec> picked;
        std::string list = argv[i] + 7;
        std::size_t pos = 0;
        while (pos < list.size()) {
            std::size_t end = list.find(',', pos);
            if (end == std::string::npos)
                end = list.size();
            const std::string one = list.substr(pos, end - pos);
            const std::size_t colon = one.find(':');
            if (colon != std::string::npos)
                picked.push_back({one.substr(0, colon) == "kx2", std::atoi(one.c_str() + colon + 1)});
            pos = end + 1;
        }
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        return picked;
    }
    return all;
}

void summary()
{
    for (const char* family : {"kx2", "kx1"}) {
        const Result* worst[2] = {nullptr, nullptr};  // enter, leave
        const Result* cpu_worst[2] = {nullptr, nullptr};
        for (const Result& r : results) {
            if (r.family != family)
                continue;
            const int k = r.name.find("/leave/") != std::string::npos ? 1 : 0;
            if (!worst[k] || r.wall > worst[k]->wall)
                worst[k] = &r;
            if (!cpu_worst[k] || r.cpu > cpu_worst[k]->cpu)
                cpu_worst[k] = &r;
        }
        for (int k = 0; k < 2; ++k)
            if (worst[k])
                std::printf("%s worst %s: %.2f ms median wall (%s), %.2f ms median CPU (%s)\n", family,
                            k ? "leave" : "enter", worst[k]->wall, worst[k]->name.c_str(), cpu_worst[k]->cpu,
                            cpu_worst[k]->name.c_str());
    }
}
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::vector<RigSpec> rigs = parse_rigs(argc, argv);
    benchmark::Initialize(&argc, argv);
    // One reporter for every window's run (the library's default one lasts for one run).
    benchmark::ConsoleReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
    for (const RigSpec& spec : rigs) {
        std::unique_ptr<Rig> r;
        if (spec.kx2)
            r = std::make_unique<Kx2Rig>(spec.bus);
        else
            r = std::make_unique<Kx1Rig>(spec.bus);
        if (!r->open()) {
            std::fprintf(stderr, "the %s main window did not connect to the simulated drive on fieldbus %d\n",
                         r->family, spec.bus);
            return 1;
        }
        rig = r.get();
        // A page listed twice (the same node under two parents) is measured once.
        std::vector<_Page_Node*> seen;
        for (_Page_Node* node : r->nodes) {
            if (std::find(seen.begin(), seen.end(), node) != seen.end())
                continue;
            seen.push_back(node);
            const std::string title = page_node_title(node, 1);
            for (bool enter : {true, false}) {
                const std::string name = std::string(r->family) + "/bus" + std::to_string(spec.bus) +
                                         (enter ? "/enter/" : "/leave/") + title;
                benchmark::RegisterBenchmark(name.c_str(), BM_PageSwitch, node, enter, name)
                    ->UseManualTime()
                    ->Iterations(10)
                    ->Unit(benchmark::kMillisecond);
            }
        }
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::ClearRegisteredBenchmarks();
        rig = nullptr;
    }
    summary();
    benchmark::Shutdown();
    return 0;
}
