#pragma once
// Rotary drawing shared by the calibration windows: a point rotation, a triangular
// pointer, the motor-current level bar drawn into a whole image, and the rotor
// picture (toothed wheel and keyed disc turned by an angle, with an optional swept
// sector and marker).
//
// Angles are radians; 0 points from the centre straight up and a positive angle
// turns clockwise on the screen. Geometry is computed in a frame centred on the
// drawing centre with y pointing up: (x, y) is drawn at (cx + x, cy - y), each
// coordinate truncated toward zero after the addition.
//
// Radii are unsigned 16-bit values. A picture whose innermost radius would not stay
// positive in the image draws nothing (the radii would wrap around to huge values).
#include <QPainter>
#include <QPoint>
#include <QString>
#include <cstdint>

#include "core/Graph_draw.h"

class Uimage;

// Colours of the pictures (class-library values 0x00BBGGRR).
enum : std::uint32_t {
    ROTX_BACKGROUND = 0xE2FEF9,  // (249, 254, 226)
    ROTX_OLIVE = 0x408080,       // (128, 128, 64)
    ROTX_BROWN_RED = 0x404080,   // (128, 64, 64)
    ROTX_DARK_BLUE = 0x804000,   // (0, 64, 128)
    ROTX_SKY_BLUE = 0xF0CAA6,    // (166, 202, 240)
};

struct RotxPoint {
    double x, y;
};

// Turns (x, y) clockwise by the angle on the screen.
RotxPoint graph_rotx_rotate_point(double x, double y, double angle);
// Screen position of a frame point about the centre (truncation toward zero).
QPoint graph_rotx_screen(int cx, int cy, RotxPoint p);
// Centre of a rectangle: left + ((right - left) >> 1), top + ((bottom - top) >> 1).
QPoint graph_rotx_centre(const GRect& r);

// Triangle pointing outward: apex at (0, radius), base corners at (-10, radius - 15)
// and (10, radius - 15), turned by the angle; sky blue, outlined black in the canvas's
// pen width. Nothing for a radius below 15.
void graph_rotx_draw_pointer(QPainter& c, int cx, int cy, std::uint16_t radius, double angle);

// Motor-current level bar into the whole image: value and limit in hundredths, the
// bar spanning 0 to 1.4 x limit with the warning band from 0.9 x limit; the caption
// reads the value by the format, a blank and the unit. Nothing into an image too small
// for the caption and one segment.
void graph_rotx_draw_dial(Uimage* image, double value, double limit, const QString& format, const QString& unit);

// Rotor picture into the whole image; flags bit 0 the red marker, bit 1 the yellow
// sector. Nothing into an image lower than 144 pixels.
void graph_rotx_draw_rotor(Uimage* image, double angle, unsigned flags);
// The same into a bitmap (the image control's picture, or a test's).
void graph_rotx_draw_rotor_image(QImage& image, double angle, unsigned flags);

// Layers of the rotor picture; the centre is that of the rectangle.
void graph_rotx_draw_sector(QPainter& c, const GRect& r, std::uint16_t radius, double angle, std::uint32_t colour);
void graph_rotx_draw_marker(QPainter& c, const GRect& r, int a, std::uint16_t radius, std::uint16_t length,
                            std::uint16_t width, double angle, std::uint32_t colour);
void graph_rotx_draw_gear(QPainter& c, const GRect& r, std::uint16_t r1, std::uint16_t r2, std::uint16_t r3,
                          unsigned arcs, double angle, std::uint32_t ring, std::uint32_t hub);
void graph_rotx_draw_keyed_disc(QPainter& c, const GRect& r, std::uint16_t r1, std::uint16_t r2, std::uint16_t r3,
                                unsigned divisions, double angle, std::uint32_t ring, std::uint32_t hub);

// Smallest image height the rotor picture needs (its inner hub radius stays positive).
constexpr int ROTX_ROTOR_MIN_HEIGHT = 144;
