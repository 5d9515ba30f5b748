#pragma once
// Printer stand-in over Qt print support: the printers the system offers, the
// program's printer object (selected printer, orientation, job title, the job with
// its canvas and page breaks) and the device capabilities of a printer. The system's
// own default printer is only read, never changed.
#include <QString>
#include <vector>

class QPainter;
class QWidget;

// Number of printers offered: the system's printers, then the PDF file printer, which
// is there on every machine where Qt can write PDF (so 0 only where even that fails).
int prn_printer_count();
// Name of printer i of the list; empty when there is no such printer.
QString prn_printer_name(int index);
// Index of the printer object's current printer in the list; 0 when none is marked.
int prn_current_index();
// Name of the system's default printer; false when there is none.
bool prn_get_default_printer(QString& name);
// Makes the named printer the printer object's current one; false when no such printer exists.
bool prn_set_default_printer(const QString& name);

// The printer object: selected printer (index into the list) and orientation.
void prn_select_printer(int index);
bool prn_landscape();
void prn_set_landscape(bool landscape);

// Device capabilities as the GDI numbers them; the engine reads these.
enum PrnCap : int {
    PRN_HORZSIZE = 4,
    PRN_VERTSIZE = 6,
    PRN_HORZRES = 8,
    PRN_VERTRES = 10,
    PRN_LOGPIXELSX = 88,
    PRN_LOGPIXELSY = 90,
    PRN_PHYSICALWIDTH = 110,
    PRN_PHYSICALHEIGHT = 111,
    PRN_PHYSICALOFFSETX = 112,
    PRN_PHYSICALOFFSETY = 113
};
// Capability of the printer object's current printer in portrait; 0 when there is
// no such printer or the index is unknown.
unsigned prn_device_caps(int cap);

// The job on the current printer in the current orientation. prn_begin_doc gives the
// printer's canvas (its origin the corner of the printable area), or null when the job
// cannot start; prn_new_page starts the next sheet; prn_end_doc finishes the job and
// prn_abort_doc drops it. False from any of them means the job failed.
void prn_set_title(const QString& title);
QPainter* prn_begin_doc();
bool prn_new_page();
bool prn_end_doc();
void prn_abort_doc();
// Name of the PDF file printer in the list.
QString prn_pdf_printer_name();
// True when printer i of the list writes a file chosen at print time.
bool prn_is_file_printer(int index);
// For a file printer: asks for the file in a save dialog (caption given), proposing the
// document name with ".pdf" (added to a name typed without it), and keeps it for the
// next job on that printer. Other printers need nothing. False when the user cancelled.
bool prn_choose_output(QWidget* parent, int index, const QString& document_name, const QString& caption);
// The folder that dialog starts in (the program's working folder, set at start); after a
// file was written, its folder.
void prn_set_file_folder(const QString& folder);
// True when the last prn_begin_doc ended because the user cancelled the file dialog
// (nothing failed, nothing to report).
bool prn_begin_cancelled();
// True when the painter draws on the printer object's job.
bool prn_is_printer_canvas(const QPainter* canvas);

// PDF printers in place of the system's list and the file printer (tests): each
// job on printer i writes the PDF file of entry i. A printer whose fail_page is above 0
// fails when that page would begin (1: the job cannot start). An empty list returns to
// the system's printers.
struct PrnPdfPrinter {
    QString name;
    QString file;
    int fail_page = 0;
};
void prn_use_pdf_printers(const std::vector<PrnPdfPrinter>& printers);
// Tests: a machine where Qt cannot write PDF either (no file printer in the system's
// list). prn_use_pdf_printers brings the file printer back.
void prn_drop_file_printer();
