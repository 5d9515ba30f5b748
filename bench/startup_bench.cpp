// Start-up CPU of the program until its main window has painted itself, against a bare
// Qt 6 window (a QApplication and one shown QWidget, this program run with --bare), in
// one run and in turn: each round starts both as new processes in an empty folder,
// without a drive, under the same platform plugin (QT_QPA_PLATFORM as set, offscreen
// when unset). The launcher's logo time is waited out as the program does; it costs
// little CPU. A second figure sets the program against the least a main window with
// text needs (--plain: a menu bar, a titled group with a label and an entry, a tree, at
// the main window's size), which loads the fonts and image readers a bare window never
// does.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "bench_ratio.h"
#include "startup_watch.h"

namespace {
std::string here()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    buf[n] = 0;
    std::string p(buf);
    return p.substr(0, p.rfind('/'));
}

// Runs a command line in a fresh empty folder and reads the CPU time it prints.
double run(const std::string& command)
{
    char dir[] = "/tmp/vantrel-startup-XXXXXX";
    if (!mkdtemp(dir))
        return 0;
    const std::string line = "cd " + std::string(dir) + " && VANTREL_DRIVESIM_DIR=" + dir + "/sim " + command;
    FILE* p = popen(line.c_str(), "r");
    double ms = 0;
    std::array<char, 512> buf{};
    while (p && std::fgets(buf.data(), int(buf.size()), p))
        std::sscanf(buf.data(), "startup-cpu-ms %lf", &ms);
    if (p)
        pclose(p);
    std::system(("rm -rf " + std::string(dir)).c_str());
    if (ms <= 0)
        std::fprintf(stderr, "startup_bench: no CPU time from: %s\n", command.c_str());
    return ms;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
        QApplication app(argc, argv);
        QWidget w;
        startup_watch_install([&w](QWidget* shown) { return shown == &w; });
        w.resize(800, 600);
        w.show();
        return app.exec();
    }
    if (argc > 1 && std::strcmp(argv[1], "--plain") == 0) {
        QApplication app(argc, argv);
        QWidget w;
        startup_watch_install([&w](QWidget* shown) { return shown == &w; });
        auto* layout = new QVBoxLayout(&w);
        auto* bar = new QMenuBar(&w);
        layout->setMenuBar(bar);
        for (int m = 0; m < 6; ++m) {
            QMenu* menu = bar->addMenu(QString("Menu %1").arg(m));
            for (int a = 0; a < 8; ++a)
                menu->addAction(QString("Command %1").arg(a));
        }
        auto* group = new QGroupBox("Group", &w);
        auto* rows = new QVBoxLayout(group);
        rows->addWidget(new QLabel("Value"));
        rows->addWidget(new QLineEdit("123.4"));
        layout->addWidget(group);
        auto* tree = new QTreeWidget(&w);
        for (int i = 0; i < 30; ++i)
            new QTreeWidgetItem(tree, QStringList(QString("Node %1").arg(i)));
        layout->addWidget(tree);
        w.resize(796, 796);
        w.show();
        return app.exec();
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    bench::print_conditions();
    std::printf("platform plugin: %s\n", std::getenv("QT_QPA_PLATFORM"));
    const std::string dir = here();
    const std::string program = dir + "/../src/app/vantrel", probe = dir + "/libstartup_probe.so";
    bench::interleave("Start-up CPU until the main window", "ms", 7,
                      {"program", [&] { return run("VANTREL_TEST_DRIVER=" + probe + " " + program); }},
                      {"bare Qt window", [&] { return run(dir + "/startup_bench --bare"); }}, "<= 1.5");
    bench::interleave("Start-up CPU until the main window, against a plain main window", "ms", 7,
                      {"program", [&] { return run("VANTREL_TEST_DRIVER=" + probe + " " + program); }},
                      {"plain main window", [&] { return run(dir + "/startup_bench --plain"); }}, "for reference");
    return 0;
}
