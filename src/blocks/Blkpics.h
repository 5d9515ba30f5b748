#pragma once
// The small pictures of the picture blocks, drawn once on first use (transparent
// background; the block's inner colour shows through).
#include <QImage>

const QImage* blkpic_ramps();       // 51 x 25, a trapezoidal speed profile
const QImage* blkpic_limit();       // 51 x 26, a limiter characteristic
const QImage* blkpic_notch();       // 50 x 27, a frequency response with a notch
const QImage* blkpic_iq_filter();   // 47 x 27, a first-order step response
const QImage* blkpic_power();       // 55 x 53, an IGBT with its diode
const QImage* blkpic_motor();       // 56 x 28, a motor with its shaft
const QImage* blkpic_derivative();  // 47 x 30, the formula w = d theta / dt
const QImage* blkpic_positioner();  // 100 x 64, a controller unit
const QImage* blkpic_gear_box();    // 61 x 39, a pair of gear wheels
const QImage* blkpic_cam();         // 66 x 94, a cam with its follower
