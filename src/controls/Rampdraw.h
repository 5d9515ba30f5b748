#pragma once
// The speed-ramp drawing of the ramps pages of both families: a schematic speed-over-time
// profile (linear or S-shaped) scaled to fill its drawing area, drawn upward for CW and
// downward for CCW, with the part that changed last emphasised; and the change check
// that decides which pair of ramps is drawn and what is emphasised.
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <vector>

class QPainter;

// A painter with a current pen position (the ramp drawing is a chain of lines).
struct KX2mdb_canvas {
    QPainter* painter = nullptr;
    QPoint pen;
};

// A line from the current pen position to (x0 + xoff, y0 - yoff) for direction 1, to
// (x0 + xoff, y0 + yoff + 1) for any other; the pen ends there.
void KX2mdb_draw_ramp_segment(KX2mdb_canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t xoff,
                              std::int32_t yoff, std::uint8_t direction);

// One line of the profile: its end as offsets from the profile origin (time to the
// right, speed away from the time axis) and the pen it is drawn with.
struct Ramp_seg {
    std::int32_t px = 0, py = 0;
    std::uint32_t colour = 0;  // class-library colour
    std::uint8_t width = 1;
    bool dotted = false;
};

// The profile's lines for acceleration, deceleration and jerk (raw field values),
// emphasis 0 none, 1 acceleration, 2 deceleration, 3 jerk phases, in a drawing area of
// wd x hd pixels. Acceleration and deceleration count as at least 1 and the jerk as
// 2 to 2147483647, so no value divides by zero or turns the S profile's divisor
// negative; every end lies inside the area.
std::vector<Ramp_seg> ramp_polyline(std::uint32_t acc, std::uint32_t dec, std::uint32_t jerk, std::uint8_t emphasis,
                                    bool s_shape, int wd, int hd);

// Draws the speed profile into an image of any size (axes, grid and profile).
void KX2mdb_draw_ramp(QImage& picture, std::uint32_t acc, std::uint32_t dec, std::uint32_t jerk, std::uint8_t emphasis,
                      std::uint8_t direction, bool s_shape);

// What the drawing of one image shows, and the values the change check last took into
// account (zero at program start).
struct KX2mdb_ramp_draw {
    std::uint32_t seen_cw_acc = 0, seen_cw_dec = 0, seen_ccw_acc = 0, seen_ccw_dec = 0, seen_jerk = 0;
    std::uint8_t emphasis = 0;  // 0 none, 1 acceleration, 2 deceleration, 3 jerk
    std::uint32_t acc = 0, dec = 0;
    std::uint8_t direction = 1;  // 1 CW, 2 CCW
};

// The ramp values of an image.
struct Ramp_values {
    std::uint32_t acc_cw = 0, dec_cw = 0, acc_ccw = 0, dec_ccw = 0, jerk = 0;
};

// The change check: a changed CW pair is drawn (emphasis on what changed), otherwise a
// changed CCW pair, otherwise a changed jerk; one change per call, a second one waits
// for the next call. Returns 0 when nothing changed (nothing to redraw), 1 for the CW
// pair, 2 for the CCW pair (the tab to select) and 3 for the jerk.
int KX2mdb_ramp_check(KX2mdb_ramp_draw& d, const Ramp_values& v);
