// Vantrel: commissioning program for servo drives.
#include <QApplication>
#include <QLibrary>
#include <QStringList>
#include <cstdio>
#include <exception>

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
}  // namespace

int main(int argc, char** argv)
{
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
