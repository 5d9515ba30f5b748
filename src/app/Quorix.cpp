// Vantrel: commissioning program for servo drives.
#include <QApplication>
#include <QStringList>
#include <exception>

#include "app/FormxMain.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "platform/Uix.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The command-line tail as one text: the service switches compare it whole.
    QStringList tail = app.arguments();
    tail.removeFirst();
    Qx.cm.command_line = tail.join(' ').toStdString();
    app.setApplicationName(QString::fromUtf8(msg_program_title[0]));
    app.setQuitOnLastWindowClosed(false);
    try {
        TFormMain form;
        form.show();
        app.exec();
    } catch (const std::exception& e) {
        ui_message_box(nullptr, QString::fromUtf8(e.what()), QString::fromUtf8(msg_program_title[0]), UI_ICON_ERROR);
    }
    return 0;
}
