#pragma once
// The pictures of the zeroing wizards: rotor, hall sectors or encoder segments, the
// offset sector from the electrical angle and the reference line. Angles in counts
// (65,536 = 360 degrees), drawn clockwise from 12 o'clock. An image too small for the
// picture's innermost radii is left as it is.
#include <QImage>
#include <cstdint>

// Incremental wizard: hall index 0..7, electrical angle and offset in counts, the
// feedback type (1 encoder with halls, otherwise halls only) and the highlight flag.
// The hall ring is turned by the offset angle, with halls only (type 2) when
// `halls_only_turned`.
void azzera_enc_draw_picture(QImage& image, unsigned hall_index, std::uint16_t angle, std::uint16_t offset,
                             std::uint16_t feedback_type, bool highlight, bool halls_only_turned);
// Absolute wizard: step counter (in position from 2), angle and offset in counts, and
// the highlight flag.
void azzera_abs_draw_picture(QImage& image, std::uint8_t step, std::uint16_t angle, std::uint16_t offset,
                             bool highlight);

// Smallest half side R (smaller side >> 1, minus 2) each picture needs.
constexpr int AZZERA_ENC_MIN_R = 79;
constexpr int AZZERA_ABS_MIN_R = 90;
