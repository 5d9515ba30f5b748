#include "platform/Printerx.h"

#include <QPrinterInfo>

namespace {
QString chosen_default;
}

int prn_printer_count() { return int(QPrinterInfo::availablePrinterNames().size()); }

int prn_current_index()
{
    const QStringList names = QPrinterInfo::availablePrinterNames();
    const QString current = chosen_default.isEmpty() ? QPrinterInfo::defaultPrinterName() : chosen_default;
    const int i = int(names.indexOf(current));
    return i < 0 ? 0 : i;
}

bool prn_get_default_printer(QString& name)
{
    name = QPrinterInfo::defaultPrinterName();
    return !name.isEmpty();
}

bool prn_set_default_printer(const QString& name)
{
    if (!QPrinterInfo::availablePrinterNames().contains(name))
        return false;
    chosen_default = name;
    return true;
}
