#pragma once
// Fixtures of the print tests: a canvas that records the texts drawn on it, a context
// set up like a list print, and fixture lists.
#include <QFile>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QString>
#include <QTemporaryDir>
#include <vector>

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Globvar.h"
#include "print/Fz_print.h"

// Records every text drawn with its position, width and pen colour; draws nothing else.
class RecordEngine : public QPaintEngine {
public:
    struct Text {
        QPointF pos;
        QString text;
        QColor color;
        qreal width;  // in the canvas's pixels
    };
    std::vector<Text> texts;

    RecordEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& s) override
    {
        if (s.state() & QPaintEngine::DirtyPen)
            pen_ = s.pen();
    }
    void drawTextItem(const QPointF& p, const QTextItem& ti) override
    {
        texts.push_back({p, ti.text(), pen_.color(), ti.width()});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    Type type() const override { return QPaintEngine::User; }

    // Texts equal to t, in drawing order.
    std::vector<Text> find(const QString& t) const
    {
        std::vector<Text> r;
        for (const Text& x : texts)
            if (x.text == t)
                r.push_back(x);
        return r;
    }

private:
    QPen pen_;
};

class RecordDevice : public QPaintDevice {
public:
    mutable RecordEngine engine;
    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 4000;
        case PdmHeight: return 6000;
        case PdmWidthMM: return 1000;
        case PdmHeightMM: return 1500;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return 0x7FFFFFFF;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }
};

// A list print context as the driver sets it up: 96 pixels per inch, 15 mm margins.
inline _Prw_Dat list_context(unsigned ppi = 96)
{
    _Prw_Dat c;
    c.target_ppi = std::uint16_t(ppi);
    c.side_margin_mm = 15;
    c.top_margin_mm = 15;
    c.time_text = "09:05:00";
    c.date_text = "14/12/2026";
    fz_print_page_setup(ppi, c);
    fz_print_calc_metrics(c, ppi);
    return c;
}

inline void add_row(int i)
{
    const std::string code = std::to_string(i);
    const std::string desc = "Parameter " + code;
    print_list_add_line(code.c_str(), desc.c_str(), "12.5", "rpm", 0, 0, 0, 0, 0, PRN_ROW);
}

inline void add_table(int cells, int cols, const char* unit = "")
{
    print_list_add_line(nullptr, nullptr, nullptr, unit, 0, 0x008000, 0, 0, std::int16_t(cols), PRN_TAB_HEADER);
    for (int i = 0; i < cells; ++i) {
        const std::string v = "v" + std::to_string(i);
        print_list_add_line(nullptr, nullptr, v.c_str(), nullptr, 0, 0x008000, i, cells, std::int16_t(cols), PRN_CELL);
    }
}

// Position of a line in the current list, from 0; -1 when not in it.
inline int line_no(const _Prn_Line* l)
{
    int n = 0;
    for (const _Prn_Line* p = print_list_head; p; p = p->next, ++n)
        if (p == l)
            return n;
    return -1;
}

// Line n of the current list.
inline _Prn_Line* nth_line(int n) { return print_list_skip_lines(print_list_head, std::uint16_t(n)); }

// The page of each line of the current list by the page index (lines before the
// first entry get 0).
inline std::vector<int> pages_of_lines()
{
    std::vector<int> r;
    int page = 0;
    const _Prn_Page* next = print_page_head;
    for (const _Prn_Line* l = print_list_head; l; l = l->next) {
        while (next && next->first_line == l) {
            page = next->page_no;
            next = next->next;
        }
        r.push_back(page);
    }
    return r;
}

// Parameter rows that fit on page 1 and on a later page of a list print at 96 ppi,
// from the distances of the context.
inline int rows_per_page(const _Prw_Dat& c, bool first)
{
    const float top = float(int(c.margin_y));
    float y = top + c.header_h;
    if (first)
        y += fz_print_font_table[0].height + c.section_gap;
    const float limit = top + float(int(c.print_h)) - c.footer_h;
    int n = 0;
    while (y + c.row_h < limit) {
        y += fz_print_font_table[3].height + c.line_gap;
        ++n;
    }
    return n;
}

// A list of the given number of pages: groups, sections, headers, a table and rows.
inline void fixture_list(_Prw_Dat& c, int pages)
{
    print_list_add_line(nullptr, "Drive", nullptr, nullptr, 0, 0, 0, 0, 0, PRN_GROUP);
    print_list_add_line(nullptr, "Motor", nullptr, nullptr, 0, 0, 0, 0, 0, PRN_SECTION);
    print_list_add_line("Index", nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, PRN_COL_HEADER);
    for (int i = 0; i < 8; ++i)
        add_row(i);
    print_list_add_line(nullptr, "Position table", nullptr, nullptr, 0, 0, 0, 0, 0, PRN_SECTION);
    add_table(24, 4, "inc");
    print_list_add_line(nullptr, "Limits", nullptr, nullptr, 0, 0, 0, 0, 0, PRN_SECTION);
    print_list_add_line("Index", nullptr, nullptr, nullptr, 0, 0, 0, 0, 0, PRN_COL_HEADER);
    fz_print_paginate(c);
    for (int i = 0; c.page_count < pages; ++i) {
        add_row(i);
        fz_print_paginate(c);
    }
}

// The text of a PDF file as pdftotext (poppler-utils) extracts it, in reading layout;
// empty when the file is missing or the tool failed. The tool is started with
// posix_spawn rather than QProcess: QProcess forks the multi-threaded test program, which
// ThreadSanitizer does not survive.
inline QString pdf_text(const QString& path)
{
    if (!QFile::exists(path))
        return {};
    QTemporaryDir dir;
    const QByteArray in = QFile::encodeName(path);
    const QByteArray out = QFile::encodeName(dir.filePath(QStringLiteral("pdf.txt")));
    const char* argv[] = {"pdftotext", "-layout", "-enc", "UTF-8", in.constData(), out.constData(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return {};
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return {};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    QFile f(QString::fromLocal8Bit(out));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
