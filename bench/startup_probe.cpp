// Loaded into the program by the start-up benchmark (VANTREL_TEST_DRIVER): when the
// family main window has painted itself for the first time, prints the CPU time the
// process has used so far and ends it. The benchmark's bare window uses the same
// watch (startup_watch).
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <typeinfo>

#include "startup_watch.h"

extern "C" __attribute__((visibility("default"))) int vantrel_test_driver_start()
{
    startup_watch_install([](QWidget* w) {
        // the family main windows; the launcher with the logo comes before them
        const char* name = typeid(*w).name();
        return std::strstr(name, "Form_main") != nullptr;
    });
    return 0;
}
