// Live displays of the feedback page: hall disc, hall code grid, resolver state grid.
#include "feedback/Fblive.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

#include "core/Messaggi.h"
#include "zeroing/Azzera.h"
#include "platform/Uix.h"

namespace {
// Paints the live displays of position feedback: a disc with the six hall sectors, a grid with the
// three hall bits and a grid with eight resolver status bits. The make functions build a grid once
// at a fixed size, and the paint functions rewrite its contents from the values passed in. Nothing
// is remembered between calls, and with `live` false the grids show dashes and the disc lights no
// sector. Disc geometry goes through fblive_disc_point(), with angles in radians, zero at the top
// and growing clockwise.
constexpr double PI = 3.14159265358979323846;
double rad(double deg) { return deg * PI / 180.0; }

QFont arial_pt(int points, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// Qt's arc angle (degrees, counter-clockwise from 3 o'clock) of a disc angle.
double qt_deg(double t_rad) { return 90.0 - t_rad * 180.0 / PI; }

QRectF circle(QPointF c, double r) { return QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r); }

// The ring segment between radii r_in and r_out, from angle t1 clockwise to t2 on
// the outer edge and u1 to u2 on the inner edge.
QPainterPath ring_segment(QPointF c, double r_in, double r_out, double t1, double t2, double u1, double u2)
{
    // The outline runs from the inner edge at u1 out to t1, clockwise along the outer arc to t2,
    // in to u2 and back along the inner arc. Qt counts sweeps counter-clockwise, hence the
    // negative sweep outside and the positive one inside.
    QPainterPath path(fblive_disc_point(c, r_in, u1));
    path.lineTo(fblive_disc_point(c, r_out, t1));
    path.arcTo(circle(c, r_out), qt_deg(t1), -(t2 - t1) * 180.0 / PI);
    path.lineTo(fblive_disc_point(c, r_in, u2));
    path.arcTo(circle(c, r_in), qt_deg(u2), (u2 - u1) * 180.0 / PI);
    path.closeSubpath();
    return path;
}

QPen black_pen(int width) { return QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin); }

// Text colours kept on the selected row (only the background shows the selection).
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override
    {
        // The base call must come first: it puts the item's own foreground into the Text role,
        // which is then copied to HighlightedText. A red fault row therefore stays red while
        // selected.
        QStyledItemDelegate::initStyleOption(o, index);
        o->palette.setColor(QPalette::Highlight, ui_color(FBLIVE_GRID_SELECTED));
        o->palette.setBrush(QPalette::HighlightedText, o->palette.brush(QPalette::Text));
    }
};

QTableWidgetItem* cell(QTableWidget* grid, int row, int col)
{
    QTableWidgetItem* it = grid->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, col, it);
    }
    return it;
}

// Sets text, font, colour and alignment on every call, so a cell that was bold red for a fault
// returns fully to normal when the fault clears.
void set_cell(QTableWidget* grid, int row, int col, const QString& text, const QFont& font, std::uint32_t colour,
              Qt::Alignment align)
{
    QTableWidgetItem* it = cell(grid, row, col);
    it->setText(text);
    it->setFont(font);
    it->setForeground(ui_color(colour));
    it->setTextAlignment(align | Qt::AlignVCenter);
}

QTableWidget* new_grid(QWidget* parent, const char* name, int cols, int rows)
{
    // The table's constructor takes rows before columns, the reverse of this function's own
    // parameters.
    auto* grid = new QTableWidget(rows, cols, parent);
    grid->setObjectName(QString::fromUtf8(name));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid does not take ownership of a delegate set this way; making the grid its parent gets
    // it deleted along with it.
    grid->setItemDelegate(new GridDelegate(grid));
    return grid;
}

// Fixes the widget at the sum of its columns, rows and frame. Call it after the widths and heights
// are set, because the scroll bars are off and anything beyond that size could not be reached.
void fit_grid(QTableWidget* grid)
{
    int w = 2 * grid->frameWidth(), h = 2 * grid->frameWidth();
    for (int c = 0; c < grid->columnCount(); ++c)
        w += grid->columnWidth(c);
    for (int r = 0; r < grid->rowCount(); ++r)
        h += grid->rowHeight(r);
    grid->setFixedSize(w, h);
}

// The index is the bit number in the resolver status word, so the order must not change.
const char* const resolver_bits[8] = {
    "Configuration parity error",  "Phase error lock range",
    "Velocity max tracking rate",  "Tracking error threshold",
    "Sine/Cos mismatch threshold", "Sine/Cos overrange threshold",
    "Sine/Cos below threshold",    "Sine/Cos clipped",
};
Msg3 txt_col_bit = {"Bit", "Bit", "Bit"};
Msg3 txt_col_description = {"Descrizione", "Description", "Description"};
Msg3 txt_col_state = {"Stato", "State", "\u00e9tat"};
}  // namespace

QString fblive_degrees_text(std::uint16_t counts, bool blank)
{
    // 65536 counts make a turn: 16384 reads 90.00 and 65535 reads 359.99.
    return QString::number(double(counts) * 360.0 / 65536.0, 'f', 2) + QString::fromUtf8(blank ? " \u00b0" : "\u00b0");
}

std::uint16_t fblive_offset_counts(std::uint16_t hundredths)
{
    // Even 65535 * 65536 fits an unsigned 32-bit product. 9000 hundredths give 16384 counts, and a
    // full 36000 gives 65536, which the 16-bit cast wraps to 0, the same angle.
    return std::uint16_t(std::uint32_t(hundredths) * 65536u / 36000u);
}

QPointF fblive_disc_point(QPointF c, double r, double t)
{
    // Screen y grows downwards, hence the minus: t = 0 lies straight above the centre and a
    // quarter turn lies to its right.
    return QPointF(c.x() + r * std::sin(t), c.y() - r * std::cos(t));
}

void fblive_draw_pointer(QPainter& p, QPointF c, double R, double a)
{
    const QPointF tip = fblive_disc_point(c, R - 45, a);
    const QPointF base = fblive_disc_point(c, R - 60, a);
    // A vector at right angles to the pointer's direction, giving a base 20 pixels wide for a tip
    // 15 pixels further out. At a = 0 it is purely horizontal.
    const QPointF across(10 * std::cos(a), 10 * std::sin(a));
    const QPointF pts[3] = {tip, base + across, base - across};
    p.setPen(black_pen(1));
    p.setBrush(ui_color(FBLIVE_POINTER));
    p.drawPolygon(pts, 3);
}

// Paints from back to front, each layer covering part of the one before, so the order of the steps
// matters.
void fblive_draw_hall_disc(QPainter& p, QPointF c, double R, std::uint8_t code, std::uint16_t angle,
                           std::uint16_t offset, int mode, bool live)
{
    const double a = double(angle) * 2 * PI / 65536.0;
    const double off = double(offset) * 2 * PI / 65536.0;
    // 1. Outer disc.
    p.setPen(black_pen(2));
    p.setBrush(ui_color(FBLIVE_OUTER_DISC));
    p.drawEllipse(circle(c, R));
    // 2. Sector ring: 3 degrees of gap on the outer edge, as wide an arc on the inner one.
    const double ri = R - 31, ro = R - 5;
    // The gap angle grows as the radius shrinks: with R = 100 the inner radius is 69 and g about
    // 4.35 degrees, the same arc length as 3 degrees at the rim. The test avoids dividing by zero
    // or a negative radius.
    const double g = ri > 0 ? 3.0 * R / ri : 3.0;
    // 255 matches none of the sector indices 0 to 5, so all sectors stay white without live data.
    const std::uint8_t lit = live ? azzera_hall_sector(code) : 255;
    for (int i = 0; i < 6; ++i) {
        // The offset turns the whole ring: sector 0 is centred on it and the others follow
        // clockwise every 60 degrees.
        const double t = off + rad(60.0 * i);
        const double half_out = rad(57.0 / 2), half_in = rad((60.0 - g) / 2);
        p.setPen(black_pen(2));
        p.setBrush(i == lit ? QColor(Qt::red) : QColor(Qt::white));
        p.drawPath(ring_segment(c, ri, ro, t - half_out, t + half_out, t - half_in, t + half_in));
    }
    // 3. Labels: the hall code of each sector in a white ellipse.
    p.setFont(arial_pt(8));
    const QFontMetrics fm(p.font());
    for (int i = 0; i < 6; ++i) {
        const QString text = QString::number(azzera_sector_hall(unsigned(i)));
        const QPointF at = fblive_disc_point(c, (ri + ro) / 2, off + rad(60.0 * i));
        // The larger of width and height gives a square that holds the text whichever is greater;
        // the ellipse is then 6 pixels wider and 4 taller.
        const double s = std::max(fm.horizontalAdvance(text), fm.height());
        const QRectF square(at.x() - s / 2, at.y() - s / 2, s, s);
        p.setPen(black_pen(1));
        p.setBrush(Qt::white);
        p.drawEllipse(square.adjusted(-3, -2, 3, 2));
        p.drawText(square, Qt::AlignCenter, text);
    }
    // 4. Inner disc.
    p.setPen(black_pen(2));
    p.setBrush(ui_color(FBLIVE_INNER_DISC));
    // The sector ring ends at R - 31, so a 5-pixel band of the outer disc stays visible around
    // this one.
    p.drawEllipse(circle(c, R - 36));
    // 5. Angle ring and pointer of the encoder-and-halls disc.
    if (live && mode == FBLIVE_DISC_ENCODER) {
        // Each arc spans 75 degrees to either side of its centre. The maroon one is centred on the
        // angle and the gray one opposite, which leaves two gaps of 30 degrees.
        const double h = rad(75);
        p.setBrush(ui_color(CL_MAROON));
        p.drawPath(ring_segment(c, R - 43, R - 36, a - h, a + h, a - h, a + h));
        p.setBrush(ui_color(CL_GRAY));
        p.drawPath(ring_segment(c, R - 43, R - 36, a + PI - h, a + PI + h, a + PI - h, a + PI + h));
        fblive_draw_pointer(p, c, R, a);
    }
    // 6. Hub.
    p.setPen(Qt::NoPen);
    p.setBrush(ui_color(CL_NAVY));
    p.drawEllipse(circle(c, 10));
    p.setBrush(Qt::white);
    p.drawEllipse(circle(c, 5));
}

void fblive_draw_hall_image(QLabel* image, std::uint8_t code, std::uint16_t angle, std::uint16_t offset, int mode,
                            bool live)
{
    if (!image)
        return;
    const QSize size = image->size();
    QPixmap pix(size);
    pix.fill(ui_color(FBLIVE_DISC_BACKGROUND));
    {
        // The inner scope ends the painter before the pixmap is handed to the label.
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        const double R = std::min(size.width(), size.height()) / 2.0 - 2;
        // The pointer tip lies at R - 45, so a smaller radius would put it on the wrong side of
        // the centre. Such a label gets the background alone.
        if (R > 45)
            fblive_draw_hall_disc(p, QRectF(QPointF(0, 0), QSizeF(size)).center(), R, code, angle, offset, mode, live);
    }
    image->setPixmap(pix);
}

QTableWidget* fblive_make_hall_grid(QWidget* parent, const char* name)
{
    QTableWidget* grid = new_grid(parent, name, 3, 2);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setFocusPolicy(Qt::NoFocus);
    for (int c = 0; c < 3; ++c)
        grid->setColumnWidth(c, 24);
    for (int r = 0; r < 2; ++r)
        grid->setRowHeight(r, 20);
    fit_grid(grid);
    return grid;
}

void fblive_paint_hall_grid(QTableWidget* grid, std::uint8_t code, bool live)
{
    if (!grid)
        return;
    static const char* const titles[3] = {"C", "B", "A"};
    for (int c = 0; c < 3; ++c) {
        set_cell(grid, 0, c, QString::fromUtf8(titles[c]), arial_pt(9, true), CL_BLUE, Qt::AlignHCenter);
        // Bit 2 is shown on the left under C and bit 0 on the right under A: code 6 reads 1 1 0.
        const QString bit = live ? QString::number((code >> (2 - c)) & 1) : QStringLiteral("-");
        set_cell(grid, 1, c, bit, arial_pt(9), CL_BLACK, Qt::AlignHCenter);
        cell(grid, 1, c)->setBackground(Qt::white);
    }
}

QTableWidget* fblive_make_resolver_grid(QWidget* parent)
{
    QTableWidget* grid = new_grid(parent, "StringGrid_resolver_stato", 3, 9);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    const int widths[3] = {28, 151, 37};
    for (int c = 0; c < 3; ++c)
        grid->setColumnWidth(c, widths[c]);
    for (int r = 0; r < 9; ++r)
        grid->setRowHeight(r, 18);
    fit_grid(grid);
    return grid;
}

void fblive_paint_resolver_grid(QTableWidget* grid, std::uint16_t status, bool live)
{
    if (!grid)
        return;
    const QString titles[3] = {msg3(txt_col_bit), msg3(txt_col_description), msg3(txt_col_state)};
    for (int c = 0; c < 3; ++c) {
        set_cell(grid, 0, c, titles[c], arial_pt(9, true), CL_BLUE, Qt::AlignHCenter);
        // Must follow set_cell(), which creates items as selectable; without this the heading row
        // could be selected like a status row.
        cell(grid, 0, c)->setFlags(Qt::ItemIsEnabled);
    }
    for (int b = 0; b < 8; ++b) {
        const int row = b + 1;
        // Only the low eight bits are examined, bit b in row b + 1. A live status of 0x14 marks
        // bits 2 and 4, so rows 3 and 5 turn red and read "Er.".
        const bool fault = live && ((status >> b) & 1);
        set_cell(grid, row, 0, QString::number(b), arial_pt(9), CL_NAVY, Qt::AlignHCenter);
        set_cell(grid, row, 1, QString::fromUtf8(resolver_bits[b]), arial_pt(8, fault), fault ? CL_RED : CL_BLACK,
                 Qt::AlignLeft);
        if (!live)
            set_cell(grid, row, 2, QStringLiteral("---"), arial_pt(8), CL_BLACK, Qt::AlignHCenter);
        else if (fault)
            set_cell(grid, row, 2, QStringLiteral("Er."), arial_pt(8, true), CL_RED, Qt::AlignHCenter);
        else
            set_cell(grid, row, 2, QStringLiteral("Ok"), arial_pt(8), CL_GREEN, Qt::AlignHCenter);
    }
}
