#pragma once
// The millisecond clock of the timing logic: status blinks, live-value polling,
// device scans and the link's rate figures all read it. It counts from an
// arbitrary start and never goes back. Tests put a clock of their own in its place.
#include <cstdint>

std::int64_t clock_now_ms();

// Replaces the time source (nullptr: the steady clock again). Safe to call while
// other threads read the clock.
using ClockSource = std::int64_t (*)();
void clock_set_source(ClockSource source);
