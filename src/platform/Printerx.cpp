#include "platform/Printerx.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <map>
#include <memory>

namespace {
std::vector<PrnPdfPrinter> pdf_printers;
int selected = -1;  // printer object's current printer; -1 not chosen yet
bool landscape = false;
QString title;

struct Caps {
    unsigned horzsize = 0, vertsize = 0, horzres = 0, vertres = 0, ppi = 0;
    unsigned width = 0, height = 0, offset_x = 0, offset_y = 0;
};
std::map<QString, Caps> caps_cache;  // by printer name

struct Job {
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    int page = 0;
    int fail_page = 0;
};
Job job;

QStringList names()
{
    if (pdf_printers.empty())
        return QPrinterInfo::availablePrinterNames();
    QStringList l;
    for (const PrnPdfPrinter& p : pdf_printers)
        l << p.name;
    return l;
}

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
    else
        p.setPrinterName(names().value(i));
    return true;
}

Caps read_caps(int i)
{
    Caps c;
    QPrinter p(QPrinter::HighResolution);
    if (!set_up(p, i))
        return c;
    p.setPageOrientation(QPageLayout::Portrait);
    const QRectF paper = p.paperRect(QPrinter::DevicePixel);
    const QRectF page = p.pageRect(QPrinter::DevicePixel);
    const QRectF page_mm = p.pageRect(QPrinter::Millimeter);
    c.ppi = unsigned(p.resolution());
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
    close_job();
    const int i = current();
    job.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!set_up(*job.printer, i)) {
        close_job();
        return nullptr;
    }
    job.fail_page = pdf_printers.empty() ? 0 : pdf_printers[std::size_t(i)].fail_page;
    job.printer->setDocName(title);
    job.printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    job.page = 1;
    job.painter = std::make_unique<QPainter>();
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
    ++job.page;
    if (job.fail_page > 0 && job.page >= job.fail_page)
        return false;
    return job.printer->newPage();
}

bool prn_end_doc()
{
    if (!job.painter)
        return false;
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

bool prn_is_printer_canvas(const QPainter* canvas) { return canvas && job.painter && canvas == job.painter.get(); }

void prn_use_pdf_printers(const std::vector<PrnPdfPrinter>& printers)
{
    pdf_printers = printers;
    caps_cache.clear();
    selected = -1;
    landscape = false;
}
