/*
 * Reads the time through one atomic function pointer, so a reader calls either the old source or
 * the new one, never a mix.
 */
#include "core/Clock.h"

#include <atomic>
#include <chrono>

namespace {
std::int64_t steady_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<ClockSource> source{steady_ms};
}  // namespace

std::int64_t clock_now_ms() { return source.load(std::memory_order_acquire)(); }

void clock_set_source(ClockSource s) { source.store(s ? s : steady_ms, std::memory_order_release); }
