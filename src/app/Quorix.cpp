// Vantrel: commissioning program for servo drives.
#include <QApplication>
#include <QLibrary>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include "app/FormxMain.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "platform/Uix.h"

namespace {
// The end-to-end test drives the running program through a module that the variable
// VANTREL_TEST_DRIVER names: loaded once the application exists, it starts its walk
// from its entry point (0 when started). The module uses the program's own symbols,
// which the executable exports for it. A module that cannot start ends the program.
bool start_test_driver()
{
    const QString path = qEnvironmentVariable("VANTREL_TEST_DRIVER");
    if (path.isEmpty())
        return true;
    QLibrary module(path);
    using Start = int (*)();
    const auto start = reinterpret_cast<Start>(module.resolve("vantrel_test_driver_start"));
    if (!start) {
        std::fprintf(stderr, "vantrel: test driver %s: %s\n", qPrintable(path), qPrintable(module.errorString()));
        return false;
    }
    return start() == 0;
}

// Window bitmaps (the logo window's, its picture) come from the heap and stay in it
// when freed, so that the main window's widgets reuse those pages instead of touching
// fresh ones. The heap is grown once ahead and given transparent huge pages where the
// system offers them on request: the first touch of each 4 KiB page is a fault, slow
// on virtual machines (13 us each measured on one, against half a millisecond for a
// whole 2 MiB page), and the windows touch over a thousand of them before they first
// show. Blocks of 16 MiB and more (recordings, firmware files) are still mapped on
// their own.
void prepare_heap()
{
    constexpr std::size_t huge = std::size_t(2) << 20, ahead = std::size_t(12) << 20;
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    auto* top = static_cast<char*>(sbrk(0));
    void* block = std::malloc(ahead);
    auto* end = static_cast<char*>(sbrk(0));
    std::free(block);
    const auto first = (reinterpret_cast<std::uintptr_t>(top) + 4096 + huge - 1) & ~(huge - 1);
    const auto last = reinterpret_cast<std::uintptr_t>(end) & ~(huge - 1);
    if (block && top != reinterpret_cast<char*>(-1) && last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
}  // namespace

int main(int argc, char** argv)
{
    prepare_heap();
    QApplication app(argc, argv);
    // The command-line tail as one text: the service switches compare it whole.
    QStringList tail = app.arguments();
    tail.removeFirst();
    Qx.cm.command_line = tail.join(' ').toStdString();
    app.setApplicationName(QString::fromUtf8(msg_program_title[0]));
    app.setQuitOnLastWindowClosed(false);
    if (!start_test_driver())
        return 70;
    try {
        TFormMain form;
        form.show();
        app.exec();
    } catch (const std::exception& e) {
        ui_message_box(nullptr, QString::fromUtf8(e.what()), QString::fromUtf8(msg_program_title[0]), UI_ICON_ERROR);
    }
    return 0;
}
