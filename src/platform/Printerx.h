#pragma once
// Printer stand-in over Qt print support: the printers the system offers and its
// default printer.
#include <QString>

// Number of printers installed.
int prn_printer_count();
// Index of the current (default) printer in the printer list; 0 when none is marked.
int prn_current_index();
// Name of the system's default printer; false when there is none.
bool prn_get_default_printer(QString& name);
// Makes the named printer the program's default; false when no such printer exists.
bool prn_set_default_printer(const QString& name);
