#pragma once
// The KX1 link's communication check (firmware loader): set while the link waits for a
// drive's answer; the milliseconds since the check began, 5000 once it ended. Written
// by the link, read by the check window's timer.
#include <atomic>
#include <cstdint>

extern std::atomic<std::uint8_t> KX1ser_check_active;
extern std::atomic<std::uint32_t> KX1ser_check_elapsed;
