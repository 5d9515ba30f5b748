// The cam editor's three fills: the points strictly between two cursor points of the
// current cam are computed from the graph's values at the cursors (straight line, half
// a cosine period, parabola through three points) and written into the working copy
// (Qx.kx2.app.cam.points) and the graph, which is then recomputed and redrawn. A fill
// whose two ends are equal changes nothing; the ends are swapped when given backwards.
#pragma once

#include <cstdint>
#include <functional>

// Called with (point index, new value) for each computed point, so that the window
// can show it in its grid; none by default.
extern std::function<void(std::uint32_t, std::uint16_t)> KX2cam_fill_shown;

void KX2cam_fill_line(std::uint32_t a, std::uint32_t b);
void KX2cam_fill_cosine(std::uint32_t a, std::uint32_t b);
void KX2cam_fill_parabola(std::uint32_t a, std::uint32_t m, std::uint32_t b);
