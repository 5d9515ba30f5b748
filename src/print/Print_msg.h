#pragma once
// Catalogue texts of the page engine, the preview and the printer dialog.
#include "core/Messaggi.h"

extern Msg3 msgp_time, msgp_date, msgp_param_name, msgp_value, msgp_unit, msgp_index;
extern Msg3 msgp_page, msgp_of;
extern Msg3 msgp_printer, msgp_print_range, msgp_all, msgp_current_page, msgp_pages_from, msgp_to, msgp_cancel,
    msgp_wrong_range;
// Warning of a print command when the system has no printer.
extern Msg3 msgp_no_printer_present;
// Caption of the save dialog of the PDF file printer.
extern Msg3 msgp_save_pdf;

// The same in every language.
extern const char* const msgp_file;           // "File: "
extern const char* const msgp_pag;            // "Pag.: "
extern const char* const msgp_preview_title;  // "Print Preview"
extern const char* const msgp_printer_label;  // "Printer: "
extern const char* const msgp_no_printer;     // "No Printer"
extern const char* const msgp_zoom;           // "Zoom"
// Titles in the title box of page 1 by product line.
extern const char* const msgp_drive_kesta;
extern const char* const msgp_drive_branol;
extern const char* const msgp_drive_qem;

// A job that the printer refused (a technical text, not translated).
QString msgp_print_failed(const QString& printer);
