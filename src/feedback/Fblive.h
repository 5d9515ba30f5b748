#pragma once
// Live displays of the motor's position sensor, shared by the feedback page and the
// resolver settings dialog: the hall disc (six hall sectors, the lit one red, and on
// the encoder-with-halls sheet the rotor's electrical angle as a pointer), the small
// grid of the hall signals C, B, A and the grid of the eight fault bits of the
// resolver-to-digital converter.
#include <QPoint>
#include <QString>
#include <cstdint>

class QLabel;
class QPainter;
class QTableWidget;
class QWidget;

// Colours of the disc (class-library values, 0x00BBGGRR).
constexpr std::uint32_t FBLIVE_DISC_BACKGROUND = 0xE2FEF9;
constexpr std::uint32_t FBLIVE_OUTER_DISC = 0xE9EBEB;
constexpr std::uint32_t FBLIVE_INNER_DISC = 0x408080;
constexpr std::uint32_t FBLIVE_POINTER = 0xF0CAA6;
constexpr std::uint32_t FBLIVE_GRID_SELECTED = 0xE4F5FA;

// Hall disc modes: 1 encoder with halls (with the rotor angle), 2 halls only.
constexpr int FBLIVE_DISC_ENCODER = 1;
constexpr int FBLIVE_DISC_HALLS = 2;

// An electrical angle or resolver phase (65536 = 360 degrees) in degrees with two
// decimals, the degree sign after a blank or directly after the number.
QString fblive_degrees_text(std::uint16_t counts, bool blank);
// The hall offset (hundredths of a degree) in 16-bit angle units.
std::uint16_t fblive_offset_counts(std::uint16_t hundredths);

// Screen point at radius r and angle t (radians, 0 straight up, clockwise) around c.
QPointF fblive_disc_point(QPointF c, double r, double t);

// One hall disc into an image control (a label showing a pixmap of its own size).
void fblive_draw_hall_image(QLabel* image, std::uint8_t hall_code, std::uint16_t angle, std::uint16_t offset_counts,
                            int mode, bool live);
void fblive_draw_hall_disc(QPainter& p, QPointF c, double R, std::uint8_t hall_code, std::uint16_t angle,
                           std::uint16_t offset_counts, int mode, bool live);
void fblive_draw_pointer(QPainter& p, QPointF c, double R, double angle_rad);

// The hall code grid (3 columns by 2 rows, titles C, B, A): the signals of the code for
// the connected drive, "-" for the drive file.
QTableWidget* fblive_make_hall_grid(QWidget* parent, const char* name);
void fblive_paint_hall_grid(QTableWidget* grid, std::uint8_t hall_code, bool live);

// The resolver state grid (3 columns by 9 rows: bit, description, state); live shows
// the bits of status ("Er." / "Ok"), otherwise every state reads "---".
QTableWidget* fblive_make_resolver_grid(QWidget* parent);
void fblive_paint_resolver_grid(QTableWidget* grid, std::uint16_t status, bool live);
