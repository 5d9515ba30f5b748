#pragma once
// The traces' lines written straight into the picture's scanlines. A trace of a long
// recording is thousands of short vertical runs; handing them to the painter costs a
// span per pixel, which was half of a chart's redraw. The pixels are the painter's own:
// those of QPainter::drawPolyline with QPen(colour, 1), no antialiasing, no transform,
// inside the painter's rectangular clip.
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QString>
#include <climits>

namespace chartx {

// Draws the polyline p[0..n) as the painter would with a 1-pixel solid pen of colour.
// Where the painter's state or the line is not one this stands in for (not an image
// of 32-bit pixels, a transform, antialiasing, a clip that is not one rectangle, a
// point more than a pixel outside the clip, a closed line), the painter draws it.
void trace_polyline(QPainter& c, QRgb colour, const QPoint* p, int n);

// A line in the painter's pen, as the painter would draw it. A chart's grid is the
// same few dotted lines at every redraw, and the painter strokes a dotted line dot by
// dot: the pixels a line of one length and direction covers are taken once from the
// painter and then set straight. Where the state is not one this stands in for (see
// above, and a pen that is not opaque), the painter draws it.
void pattern_line(QPainter& c, int x1, int y1, int x2, int y2);

// Text as QPainter::drawText(x, y, text) draws it. A chart's labels are the same few
// texts at every redraw, drawn onto the plain background: where the place a text
// covers holds one colour only, the pixels the painter made of that text on that
// colour before are set again. Elsewhere, and where the state is not one this stands
// in for (see above, opaque mode, a pen that is not opaque), the painter draws it.
void stamp_text(QPainter& c, int x, int y, const QString& text);

// The stroker behind it, exposed for its tests: draws into 32-bit scanlines (stride in
// pixels), keeping to clip. The caller makes sure that every point lies at most one
// pixel outside clip and that the line is not closed (first point equal to the last).
class LineRaster {
public:
    LineRaster(QRgb* bits, int stride, const QRect& clip, QRgb colour)
        : bits_(bits), stride_(stride), clip_(clip), colour_(colour)
    {}
    void polyline(const QPoint* p, int n);

private:
    enum Dir { NO_DIR = 0, DOWN = 1, UP = 2, RIGHT = 4, LEFT = 8, VERTICAL = 3, HORIZONTAL = 12 };
    enum Caps { NO_CAPS = 0, CAP_BEGIN = 1, CAP_END = 2 };
    struct Px {
        int x, y;
    };
    bool segment(int a1, int b1, int a2, int b2, int caps, bool steep);
    QRgb* bits_;
    std::ptrdiff_t stride_;
    QRect clip_;
    QRgb colour_;
    Px last_{INT_MIN, INT_MIN};  // the last pixel of the previous segment
    int last_dir_ = NO_DIR;
    bool last_aligned_ = false;
    // rows column_top_..column_bottom_ of pixel column column_x_ are set already
    int column_x_ = INT_MIN, column_top_ = 0, column_bottom_ = -1;
};

}  // namespace chartx
