#pragma once
// The link side of the oscilloscope, for both families: which variable records a
// set-up binds, what the drive's start replies write into them, and storing the
// streamed samples in the sample ring. The state is Qx.osc (core/Oscxvar.h).
#include <cstdint>

// Binds the capture to the selected variable list and to the records of the four
// channels of the live configuration (an index beyond the list takes record 0).
// Called by the set-up builders on the thread that sends the set-up.
void oscl_bind_setup();
// KX2 replies 12 and 13: four 8-byte channel records (scale as IEEE single bits, kind
// word). The start reply also sets numerator and denominator of the current variables
// (codes 3 and 4) to 1.
void oscl_kx2_channels(const std::uint8_t* rec, bool start);
// KX1 reply 12: every record of the bound list loses its factor; the current variables
// get numerator (s x 46341 / 256 + 1) / 2 and denominator 0x640000.
void oscl_kx1_start(std::uint16_t scale_base);
// Kind words of the four channels' records (0 for an unbound channel).
void oscl_channel_kinds(std::uint16_t kind[4]);
// Stores one sample in the ring; false when the ring was full and it was dropped.
bool oscl_store_sample(const double v[4]);
