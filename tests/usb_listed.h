// The KX2 device list of the main window, as the tests that connect to a simulated drive
// wait for it.
#pragma once

#include <QComboBox>
#include <QString>

// True once the list shows a drive that answered who it is. A drive that did not answer
// in time (a loaded machine) is listed as "[Error]Access denied" until the next scan asks
// again, and connecting to it does nothing.
inline bool usb_drive_listed(const QComboBox* list)
{
    const QString item = list->currentText();
    return !item.isEmpty() && item != "- - - - -" && !item.contains("[Error]");
}
