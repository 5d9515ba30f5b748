#pragma once
// How long a simulated drive's reply is waited for at the least. A simulator is served
// by another thread or program on a shared machine, not by a controller that answers
// within a millisecond: with a drive's own wait, a busy machine would pass for a drive
// that does not answer (or a probe it denied). VANTREL_DRIVESIM_REPLY_MS sets a longer
// floor for a run that checks what the pages send rather than time-outs, on a machine
// that may be starved (the walk through the whole program); real drives keep the link's
// own waits whatever it says.
#include <cstdlib>

inline int drivesim_reply_floor_ms()
{
    static const int ms = [] {
        const char* v = std::getenv("VANTREL_DRIVESIM_REPLY_MS");
        const long n = v ? std::strtol(v, nullptr, 10) : 0;
        return n > 500 ? int(n < 60000 ? n : 60000) : 500;
    }();
    return ms;
}
