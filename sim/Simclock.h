#pragma once
// The time base of a simulated drive: the steady clock, or a clock that stands still
// and moves only when a test moves it, so that the motor and the scope samples a test
// sees are the same on every run.
#include <atomic>
#include <chrono>

class SimClock {
public:
    // Seconds on the drive's clock.
    double now() const
    {
        if (held_.load())
            return t_.load();
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count();
        double seen = last_.load();
        while (t > seen && !last_.compare_exchange_weak(seen, t)) {
        }
        return t;
    }
    // From now on the clock stands where the drive last read it (at its start when it
    // never did) and moves only by advance().
    void hold()
    {
        t_.store(last_.load());
        held_.store(true);
    }
    // Moves a held clock on (one thread moves it).
    void advance(double seconds) { t_.store(t_.load() + (seconds > 0 ? seconds : 0)); }
    bool held() const { return held_.load(); }

private:
    std::chrono::steady_clock::time_point origin_ = std::chrono::steady_clock::now();
    std::atomic<bool> held_{false};
    std::atomic<double> t_{0};
    mutable std::atomic<double> last_{0};
};
