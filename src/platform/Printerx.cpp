/*
 * Offers printers as an indexed list and runs one print job at a time on the chosen one, through
 * QPrinter and QPainter. names() builds the list afresh for each query: the test printers if there
 * are some, otherwise the system's printers with the PDF file printer last. set_up turns an index
 * into a configured QPrinter, both for reading capabilities and for a job. Selection, orientation,
 * title and job are shared variables without a lock. A job runs from prn_begin_doc through
 * prn_new_page to prn_end_doc or prn_abort_doc, and starting another closes one that is still
 * open.
 */
#include "platform/Printerx.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <map>
#include <memory>

#include "platform/Uix.h"

namespace {
std::vector<PrnPdfPrinter> pdf_printers;
int selected = -1;  // printer object's current printer; -1 not chosen yet
bool landscape = false;
QString title;

struct Caps {
    unsigned horzsize = 0, vertsize = 0, horzres = 0, vertres = 0, ppi = 0;
    unsigned width = 0, height = 0, offset_x = 0, offset_y = 0;
};
// An entry stays until prn_use_pdf_printers or prn_drop_file_printer clears the cache, since both
// change which printers the list holds.
std::map<QString, Caps> caps_cache;  // by printer name

// The painter draws on the printer, so it is declared after it: members are destroyed in reverse
// order, and the painter goes first.
struct Job {
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    int page = 0;
    int fail_page = 0;
};
Job job;

// The PDF file printer: its file is chosen at print time.
const QString file_printer_name = QStringLiteral("PDF file");
QString file_printer_output;  // file of the next job on it; empty: not chosen
QString file_printer_folder;  // where its dialog starts: the working folder, then that of the last file
bool begin_cancelled = false;
bool file_printer_dropped = false;  // tests: as if Qt could not write PDF

// Whether Qt can write PDF here; checked once.
bool pdf_available()
{
    // Tested before the static result below, so that the tests can switch the file printer off
    // after the check has already run.
    if (file_printer_dropped)
        return false;
    static const bool ok = [] {
        QPrinter p(QPrinter::HighResolution);
        p.setOutputFormat(QPrinter::PdfFormat);
        return p.isValid() && p.outputFormat() == QPrinter::PdfFormat;
    }();
    return ok;
}

QStringList names()
{
    if (pdf_printers.empty()) {
        QStringList l = QPrinterInfo::availablePrinterNames();
        if (pdf_available())
            l << file_printer_name;
        return l;
    }
    QStringList l;
    for (const PrnPdfPrinter& p : pdf_printers)
        l << p.name;
    return l;
}

// Index of the file printer in the list; -1 when the list has none.
int file_printer_index()
{
    // names() appends the file printer last, so with two system printers its index is 3 - 1 = 2.
    if (!pdf_printers.empty() || !pdf_available())
        return -1;
    return prn_printer_count() - 1;
}

// Index that capabilities and jobs use. A selection outside the list falls back to the default
// printer, or to entry 0 when the default is not listed. Only an empty list gives -1, a case
// prn_current_index alone would report as 0.
int current()
{
    const int n = prn_printer_count();
    if (selected >= 0 && selected < n)
        return selected;
    return n > 0 ? prn_current_index() : -1;
}

// A PDF printer imitates an A4 device of 360 pixels per inch whose printable area
// leaves 42 pixels at the left, top and right and 198 at the bottom.
void set_up_pdf(QPrinter& p, const PrnPdfPrinter& pdf)
{
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf.file);
    p.setResolution(360);
    // Converts device pixels to millimetres for the margins: 42 pixels are 42 * 25.4 / 360, about
    // 2.96 mm, and 198 are 13.97 mm.
    const double in_mm = 25.4 / 360.0;
    p.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                QMarginsF(42 * in_mm, 42 * in_mm, 42 * in_mm, 198 * in_mm), QPageLayout::Millimeter));
}

// Sets up a printer for printer i of the list; false when there is none.
bool set_up(QPrinter& p, int i)
{
    if (i < 0 || i >= prn_printer_count())
        return false;
    if (!pdf_printers.empty())
        set_up_pdf(p, pdf_printers[std::size_t(i)]);
    else if (i == file_printer_index())
        set_up_pdf(p, PrnPdfPrinter{file_printer_name, file_printer_output});
    else
        p.setPrinterName(names().value(i));
    return true;
}

// Measures printer i through a temporary QPrinter. An index outside the list leaves every value 0.
Caps read_caps(int i)
{
    Caps c;
    QPrinter p(QPrinter::HighResolution);
    if (!set_up(p, i))
        return c;
    // The cache holds one set of values per printer, so they are taken in portrait whatever
    // prn_set_landscape was given.
    p.setPageOrientation(QPageLayout::Portrait);
    const QRectF paper = p.paperRect(QPrinter::DevicePixel);
    const QRectF page = p.pageRect(QPrinter::DevicePixel);
    const QRectF page_mm = p.pageRect(QPrinter::Millimeter);
    c.ppi = unsigned(p.resolution());
    // Adding 0.5 rounds the pixel values to the nearest integer (2975.6 gives 2976), while the
    // millimetre sizes below are cut down (204.9 gives 204).
    c.width = unsigned(paper.width() + 0.5);
    c.height = unsigned(paper.height() + 0.5);
    c.offset_x = unsigned(page.left() + 0.5);
    c.offset_y = unsigned(page.top() + 0.5);
    c.horzres = unsigned(page.width() + 0.5);
    c.vertres = unsigned(page.height() + 0.5);
    c.horzsize = unsigned(page_mm.width());
    c.vertsize = unsigned(page_mm.height());
    return c;
}

Caps caps_of(int i)
{
    const QString name = names().value(i);
    auto it = caps_cache.find(name);
    if (it == caps_cache.end())
        it = caps_cache.emplace(name, read_caps(i)).first;
    return it->second;
}

// Returns the job to its empty state and may be called when none is open. The painter must end and
// go before the printer it draws on is destroyed.
void close_job()
{
    if (job.painter && job.painter->isActive())
        job.painter->end();
    job.painter.reset();
    job.printer.reset();
    job.page = 0;
    job.fail_page = 0;
}
}  // namespace

int prn_printer_count() { return int(names().size()); }

QString prn_printer_name(int index) { return names().value(index); }

int prn_current_index()
{
    const QStringList l = names();
    if (selected >= 0 && selected < int(l.size()))
        return selected;
    QString name;
    prn_get_default_printer(name);
    const int i = int(l.indexOf(name));
    return i < 0 ? 0 : i;
}

bool prn_get_default_printer(QString& name)
{
    name = pdf_printers.empty() ? QPrinterInfo::defaultPrinterName() : pdf_printers.front().name;
    return !name.isEmpty();
}

bool prn_set_default_printer(const QString& name)
{
    const int i = int(names().indexOf(name));
    if (i < 0)
        return false;
    selected = i;
    return true;
}

// The index is stored unchecked; current() and prn_current_index test it against the list at each
// use.
void prn_select_printer(int index) { selected = index; }
bool prn_landscape() { return landscape; }
void prn_set_landscape(bool on) { landscape = on; }

unsigned prn_device_caps(int cap)
{
    const int i = current();
    if (i < 0)
        return 0;
    const Caps c = caps_of(i);
    switch (cap) {
    case PRN_HORZSIZE: return c.horzsize;
    case PRN_VERTSIZE: return c.vertsize;
    case PRN_HORZRES: return c.horzres;
    case PRN_VERTRES: return c.vertres;
    case PRN_LOGPIXELSX:
    case PRN_LOGPIXELSY: return c.ppi;
    case PRN_PHYSICALWIDTH: return c.width;
    case PRN_PHYSICALHEIGHT: return c.height;
    case PRN_PHYSICALOFFSETX: return c.offset_x;
    case PRN_PHYSICALOFFSETY: return c.offset_y;
    default: return 0;
    }
}

void prn_set_title(const QString& t) { title = t; }

QPainter* prn_begin_doc()
{
    // A job left open is ended here, not aborted, before the new one takes its place.
    close_job();
    begin_cancelled = false;
    const int i = current();
    // The dialog comes up only if prn_choose_output has not already stored a file for this job.
    // Cancelling it sets the flag that lets the caller tell this null from a failure.
    if (i >= 0 && i == file_printer_index() && file_printer_output.isEmpty() &&
        !prn_choose_output(nullptr, i, title, file_printer_name)) {
        begin_cancelled = true;
        return nullptr;
    }
    job.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Needs file_printer_output, so the file name may be cleared only after this call. It also
    // refuses index -1, which keeps the pdf_printers access below within range.
    if (!set_up(*job.printer, i)) {
        close_job();
        return nullptr;
    }
    job.fail_page = pdf_printers.empty() ? 0 : pdf_printers[std::size_t(i)].fail_page;
    job.printer->setDocName(title);
    // Set after set_up, whose PDF layout is portrait, and before the painter begins, so that the
    // first page already has the orientation.
    job.printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    job.page = 1;
    job.painter = std::make_unique<QPainter>();
    if (i == file_printer_index())
        file_printer_output.clear();  // the next job asks again
    if (job.fail_page == 1 || !job.painter->begin(job.printer.get())) {
        close_job();
        return nullptr;
    }
    return job.painter.get();
}

bool prn_new_page()
{
    if (!job.printer)
        return false;
    // Counted before the test: with fail_page 3, the first call starts page 2 and the second
    // returns false. The job stays open after a failure, until the caller ends or aborts it.
    ++job.page;
    if (job.fail_page > 0 && job.page >= job.fail_page)
        return false;
    return job.printer->newPage();
}

bool prn_end_doc()
{
    if (!job.painter)
        return false;
    // Ended here rather than in close_job, because the result of end() is what tells the caller
    // whether the job succeeded.
    const bool done = job.painter->end();
    close_job();
    return done;
}

void prn_abort_doc()
{
    if (job.printer)
        job.printer->abort();
    close_job();
}

QString prn_pdf_printer_name() { return file_printer_name; }

bool prn_is_file_printer(int index) { return index >= 0 && index == file_printer_index(); }

// Stores the chosen file for the next prn_begin_doc and its folder for the next dialog. Cancelling
// leaves both as they were.
bool prn_choose_output(QWidget* parent, int index, const QString& document_name, const QString& caption)
{
    if (!prn_is_file_printer(index))
        return true;
    QString proposed = document_name.trimmed();
    // Characters a file name cannot hold become "_".
    for (QChar& ch : proposed)
        if (ch == '/' || ch == '\\' || ch.unicode() < 0x20)
            ch = '_';
    // A blank title falls back to the printer's name, giving "PDF file.pdf". A title "a/b" has
    // become "a_b" and is proposed as "a_b.pdf", while "Report.PDF" keeps its ending.
    if (proposed.isEmpty())
        proposed = file_printer_name;
    if (!proposed.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        proposed += QLatin1String(".pdf");
    UiFileRequest r;
    r.save = true;
    r.caption = caption;
    r.folder = file_printer_folder.isEmpty() ? QDir::currentPath() : file_printer_folder;
    r.filter = QStringLiteral("PDF (*.pdf)");
    r.file_name = proposed;
    QString file = ui_file_dialog(parent, r);
    if (file.isEmpty())
        return false;
    if (!file.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        file += QLatin1String(".pdf");
    file_printer_output = file;
    file_printer_folder = QFileInfo(file).absolutePath();
    return true;
}

void prn_set_file_folder(const QString& folder) { file_printer_folder = folder; }

bool prn_begin_cancelled() { return begin_cancelled; }

bool prn_is_printer_canvas(const QPainter* canvas) { return canvas && job.painter && canvas == job.painter.get(); }

void prn_use_pdf_printers(const std::vector<PrnPdfPrinter>& printers)
{
    // The chosen file, cached capabilities, selection and orientation belong to the old list, so
    // they are reset with it; index 1 may now be another printer.
    pdf_printers = printers;
    file_printer_output.clear();
    file_printer_folder.clear();
    file_printer_dropped = false;
    caps_cache.clear();
    selected = -1;
    landscape = false;
}

void prn_drop_file_printer()
{
    file_printer_dropped = true;
    file_printer_output.clear();
    caps_cache.clear();
    selected = -1;
}
