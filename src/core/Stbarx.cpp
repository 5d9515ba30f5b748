/*
 * Paints a row of cells into a picture on a panel and keeps it fitted to the panel's width. init
 * creates the picture, hooks the panel's resize events, places the cells and draws everything.
 * Later a single cell can be redrawn by index, while a resize repaints just the cells touched by
 * the old or new right edge. panel_width holds the width last painted, which resize compares with
 * the panel's present one. Cell drawers paint through StbCellPaint, which clears the cell's inside
 * first.
 */
#include "core/Stbarx.h"

#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "core/Graph_draw.h"
#include "core/Messaggi.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

namespace {
// Passes the panel's resize events to the bar and lets them continue to the panel. It has no
// parent object, so the bar deletes it.
class ResizeFilter : public QObject {
public:
    explicit ResizeFilter(Stbarx* bar) : bar_(bar) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Resize)
            bar_->on_panel_resize();
        return QObject::eventFilter(o, e);
    }

private:
    Stbarx* bar_;
};
}  // namespace

Stbarx::Stbarx(QWidget* p, _Stb_Cell** c, std::uint8_t grip) { init(p, c, grip); }

Stbarx::~Stbarx()
{
    // The bar must be deleted while its panel still exists, because the raw panel pointer is used
    // here.
    if (panel && resize_filter_)
        panel->removeEventFilter(resize_filter_);
    delete resize_filter_;
    size_grip = 0;
    delete image;
}

void stbar_delete_bar(Stbarx** bar)
{
    if (bar && *bar) {
        delete *bar;
        *bar = nullptr;
    }
}

std::uint32_t Stbarx::check()
{
    // The tests form a chain, so one run finds at most one bit, while error_bits collects those of
    // all runs: 2 earlier and 8 now show as 0000000A.
    std::uint32_t found = 0;
    if (!panel)
        found |= 1;
    else if (!image)
        found |= 2;
    else if (image->picture().isNull())
        found |= 8;
    if (found) {
        error_bits |= found;
        ui_message_box(nullptr, "Code Error: " + QStringLiteral("%1").arg(error_bits, 8, 16, QChar('0')).toUpper(),
                       "Class Stbarx Error", UI_ICON_ERROR, UI_OK);
    }
    return found;
}

int Stbarx::image_height() const { return image ? image->picture().height() : 0; }

void Stbarx::init(QWidget* p, _Stb_Cell** c, std::uint8_t grip)
{
    cells = c;
    panel = p;
    size_grip = grip;
    if (panel) {
        image = new Uimage(panel);
        image->setAutoSize(true);
        image->setFont(panel->font());
        image->setPictureSize(QSize(1, std::max(1, panel->height())));
        image->show();
        resize_filter_ = new ResizeFilter(this);
        panel->installEventFilter(resize_filter_);
    }
    // Bit 8, a null picture, does not stop here because the picture gets its real size just below.
    if (check() & 3)
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screen_width = screen ? screen->size().width() : 1024;
    image->setPictureSize(QSize(std::max(screen_width + 10, panel->width()), std::max(1, panel->height())));
    panel_width = panel->width();
    layout_cells();
    redraw();
}

void Stbarx::layout_cells()
{
    int x = 0;
    cell_count = 0;
    if (!cells)
        return;
    // The cell array must end with a null pointer. Cells lie 2 pixels apart: widths 100 and 50
    // give x = 0 and 102, and the filler starts at 154.
    for (_Stb_Cell** c = cells; *c; ++c, ++cell_count) {
        (*c)->x = std::uint16_t(x);
        (*c)->y = 1;
        (*c)->height = std::uint16_t(image_height());
        x += (*c)->width + 2;
    }
}

void Stbarx::draw_cell_frame(int left, int right)
{
    QPainter p(&image->picture());
    _Bevel_Box box;
    box.canvas = &p;
    box.left = left;
    box.top = 1;
    box.right = right;
    box.bottom = image_height();
    box.face = CL_BTNFACE;
    box.width = 1;
    box.raised = 0;
    graph_draw_bevel_box(box);
}

void Stbarx::redraw()
{
    if (check())
        return;
    QImage& pic = image->picture();
    if (pic.width() < panel->width())
        image->setPictureSize(QSize(panel->width(), pic.height()));
    {
        // The block ends this painter before the frames and cell drawers open their own; Qt allows
        // one active painter on an image at a time.
        QPainter p(&image->picture());
        p.fillRect(image->picture().rect(), ui_color(CL_BTNFACE));
    }
    int end = 0;
    for (std::uint16_t i = 0; i < cell_count; ++i) {
        _Stb_Cell* c = cells[i];
        draw_cell_frame(c->x, c->x + c->width);
        if (c->draw)
            c->draw(image, cells, i);
        end = c->x + c->width + 2;
    }
    if (end < panel->width())
        draw_cell_frame(end, panel->width());
    draw_size_grip();
    image->update();
}

void Stbarx::redraw_cell(std::uint16_t index)
{
    if (index >= cell_count || !image)
        return;
    _Stb_Cell* c = cells[index];
    if (c->draw)
        c->draw(image, cells, index);
    // The grip reaches 15 pixels in from the right edge, so a cell ending there has just painted
    // over it.
    if (c->x + c->width >= panel_width - 15)
        draw_size_grip();
    image->update();
}

void Stbarx::draw_size_grip()
{
    if (size_grip != 1 || check())
        return;
    QPainter p(&image->picture());
    const int W = panel_width - 1, H = image_height() - 1;
    auto band = [&](int o, int b, std::uint32_t fill, std::uint32_t outline) {
        p.setPen(ui_color(outline));
        p.setBrush(ui_color(fill));
        // A diagonal strip from the bottom edge to the right edge, starting o pixels from the
        // corner and b pixels thick.
        const QPoint pts[4] = {{W - o, H}, {W, H - o}, {W, H - o - b}, {W - o - b, H}};
        p.drawPolygon(pts, 4);
    };
    // Three ridges, each of a face, a grey and a white strip. The last one ends at offset 14,
    // which is x = 385 on a panel 400 wide.
    for (int start : {0, 5, 10}) {
        int o = start;
        band(o, 1, CL_BTNFACE, CL_BTNFACE);
        o += 2;
        band(o, 1, CL_BTNFACE, CL_GRAY);
        o += 2;
        band(o, 0, CL_WHITE, CL_WHITE);
    }
    image->update();
}

void Stbarx::resize()
{
    if (check())
        return;
    const int P = panel->width(), OW = panel_width;
    const int h = image_height();
    int end = 0;
    for (std::uint16_t i = 0; i < cell_count; ++i) {
        _Stb_Cell* c = cells[i];
        const int x = c->x, r = c->x + c->width;
        end = r + 2;
        bool repaint;
        // When growing from 300 to 400, a cell from 250 to 290 is repainted because it crosses
        // 282, where the old grip area began, and one from 310 to 360 because it is newly exposed.
        // A cell from 0 to 100 is left alone.
        if (OW < P)
            repaint = (x < OW - 18 && OW - 18 < r) || (x < P - 18 && P - 18 < r) || (x > OW - 18 && r < P) ||
                      (x < OW && OW < r) || (x < P && P < r) || (x > OW && r < P);
        else
            repaint = x < P - 18 && P - 18 < r;
        if (!repaint)
            continue;
        {
            QPainter p(&image->picture());
            // Clears the gaps on both sides of the cell, where parts of the old filler frame or
            // grip may remain.
            p.fillRect(QRect(x - 2, 1, 2, h - 1), ui_color(CL_BTNFACE));
            p.fillRect(QRect(r, 1, 2, h - 1), ui_color(CL_BTNFACE));
        }
        draw_cell_frame(x, r);
        if (c->draw)
            c->draw(image, cells, i);
    }
    if (end < P)
        draw_cell_frame(end, P);
    // Updated after the comparisons, which need the old width, and before the grip, which is
    // placed by the new one.
    panel_width = P;
    draw_size_grip();
    image->update();
}

void Stbarx::on_panel_resize()
{
    if (check())
        return;
    const QImage& pic = image->picture();
    if (pic.size() != QSize(panel->width(), panel->height())) {
        // The width never shrinks here, while the height follows the panel but stays at least 1,
        // since an image of height 0 would be null.
        image->setPictureSize(QSize(std::max(pic.width(), panel->width()), std::max(1, panel->height())));
        resize();
    }
}

StbCellPaint::StbCellPaint(Uimage* image, _Stb_Cell** cells, std::uint16_t index) : p(&image->picture())
{
    const _Stb_Cell* c = cells[index];
    // Stays inside the frame: x 102, y 1, width 50 and height 20 give left 103, top 2, right 151
    // and bottom 19.
    r = GRect{c->x + 1, c->y + 1, c->x + c->width - 1, c->y + c->height - 2};
    p.fillRect(QRect(r.left, r.top, r.width(), r.height()), ui_color(CL_BTNFACE));
    p.setFont(image->font());
    p.setBrush(Qt::NoBrush);
}

void StbCellPaint::text(const QString& t, std::uint32_t colour, bool bold, int align, GRect area)
{
    QFont f = p.font();
    f.setBold(bold);
    p.setFont(f);
    p.setPen(ui_color(colour));
    graph_draw_text_rect(p, area, align, t);
}

int StbCellPaint::text_width(const QString& t, bool bold)
{
    // Measures with a copy, so the painter's own font stays as it was.
    QFont f = p.font();
    f.setBold(bold);
    int w = 0, h = 0;
    graph_draw_text_size(t, f, w, h);
    return w;
}

void StbCellPaint::indicator(std::uint32_t colour)
{
    p.setPen(Qt::black);
    p.setBrush(ui_color(colour));
    // The outline adds a pixel to the given size, so the lamp covers right - 12 to right - 1.
    p.drawRect(r.right - 12, r.top + 1, 11, r.bottom - r.top - 3);
}

namespace {
const char* const t_modified[3] = {"Modificato", "Modified", "Modifi\u00e9"};
constexpr std::uint32_t modified_back = 0xE9E9E9;  // RGB 233, 233, 233
}  // namespace

void stbar_draw_modified_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index, bool modified)
{
    // Constructing the painter already clears the cell, so the early return below leaves it empty.
    StbCellPaint c(image, cells, index);
    if (!modified)
        return;
    c.p.fillRect(QRect(c.r.left, c.r.top, c.r.width(), c.r.height()), ui_color(modified_back));
    c.text(msg3(t_modified), CL_RED, true, 2);
}

void stbar_draw_file_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index, const std::string& path)
{
    StbCellPaint c(image, cells, index);
    if (!path.empty())
        c.text("File: " + QFileInfo(QString::fromStdString(path)).fileName(), CL_BLACK, false, 0);
}
