// The cam editor's fills over a range of points.
#include "cam/Kx2camx_fill.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cam/CMxGraph.h"
#include "cam/Kx2cam.h"
#include "core/Globvar.h"

std::function<void(std::uint32_t, std::uint16_t)> KX2cam_fill_shown;

namespace {
// Runs f(i) -> value for a < i < b (after ordering a, b) within the working copy and
// the graph's points, then recomputes the curves and shows everything again.
template <class F>
void fill(std::uint32_t a, std::uint32_t b, F f)
{
    _AppCam& c = Qx.kx2.app.cam;
    CMxGraph* g = c.graph;
    if (a == b || !g)
        return;
    if (a > b)
        std::swap(a, b);
    const std::uint32_t end = std::min<std::uint32_t>(b, KX2CAM_POOL);
    for (std::uint32_t i = a + 1; i < end; ++i) {
        double y = f(i);
        // a value outside the 16-bit range of a cam point is held at its ends
        y = std::isnan(y) ? 0.0 : std::clamp(y, 0.0, 65535.0);
        const auto v = std::uint16_t(y);
        c.points[i] = v;
        g->SetPoint(v, i);
        if (KX2cam_fill_shown)
            KX2cam_fill_shown(i, v);
    }
    g->CalcLinear();
    g->CalcSpline();
    g->view.auto_view = 1;
    g->Redraw();
}

double y_of(std::uint32_t i) { return Qx.kx2.app.cam.graph ? Qx.kx2.app.cam.graph->GetPoint(i) : 0.0; }
}  // namespace

void KX2cam_fill_line(std::uint32_t a, std::uint32_t b)
{
    if (a > b)
        std::swap(a, b);
    const double step = (y_of(b) - y_of(a)) / (double(b) - double(a));
    double y = y_of(a);
    // a running sum, as the points are stepped one by one
    fill(a, b, [&](std::uint32_t) { return y += step; });
}

void KX2cam_fill_cosine(std::uint32_t a, std::uint32_t b)
{
    if (a > b)
        std::swap(a, b);
    const double delta = 3.141592653589793 / (double(b) - double(a));
    const double ya = y_of(a), A = (y_of(b) - ya) * 0.5;
    double theta = 0;
    fill(a, b, [&](std::uint32_t) {
        theta += delta;
        return ya + A - A * std::cos(theta);
    });
}

void KX2cam_fill_parabola(std::uint32_t a, std::uint32_t m, std::uint32_t b)
{
    if (a > b)
        std::swap(a, b);
    const double x0 = a, x1 = m, x2 = b, y0 = y_of(a), y1 = y_of(m), y2 = y_of(b);
    // three points on a line or with m on an end give no parabola
    const double t = x2 * x2 - x0 * x0 - (x2 - x0) * (x0 + x1);
    if (x1 == x0 || t == 0)
        return;
    const double c2 = (y2 - y0 - (x2 - x0) * (y1 - y0) / (x1 - x0)) / t;
    const double c1 = (y1 - y0) / (x1 - x0) - (x0 + x1) * c2;
    const double c0 = y0 - x0 * (x0 * c2) - x0 * c1;
    fill(a, b, [&](std::uint32_t i) {
        const double x = i;
        return x * x * c2 + x * c1 + c0;
    });
}
