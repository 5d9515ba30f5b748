#pragma once
// A binary semaphore for locks that are taken for every request and reply and held
// for a few list operations. It stays in user space while it is free or freed soon:
// a taker spins briefly before it sleeps on a futex, and a release enters the kernel
// only when a taker sleeps (std::binary_semaphore's release wakes on every hand-over
// from a held state). Its whole state is one atomic, so the hand-over between threads
// is an acquire/release pair that race detectors see. Like a semaphore and unlike a
// mutex, any thread may release it.
#include <atomic>
#include <chrono>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

class Futexsem {
public:
    explicit Futexsem(bool free = true) : state_(free ? FREE : HELD) {}
    Futexsem(const Futexsem&) = delete;
    Futexsem& operator=(const Futexsem&) = delete;

    bool try_acquire()
    {
        int s = FREE;
        return state_.compare_exchange_strong(s, HELD, std::memory_order_acquire, std::memory_order_relaxed);
    }
    void acquire() { take(nullptr); }
    // False when it stayed taken for the whole of d.
    template <class Rep, class Period>
    bool try_acquire_for(const std::chrono::duration<Rep, Period>& d)
    {
        const Clock::time_point end = Clock::now() + std::chrono::ceil<Clock::duration>(d);
        return take(&end);
    }
    void release()
    {
        if (state_.exchange(FREE, std::memory_order_release) == CONTENDED)
            syscall(SYS_futex, word(), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }

private:
    using Clock = std::chrono::steady_clock;           // CLOCK_MONOTONIC, as a futex wait's timeout
    enum : int { FREE = 0, HELD = 1, CONTENDED = 2 };  // CONTENDED: a taker may sleep on it
    static constexpr int SPINS = 200;

    int* word() { return reinterpret_cast<int*>(&state_); }

    bool take(const Clock::time_point* end)
    {
        if (try_acquire())
            return true;
        for (int i = 0; i < SPINS; ++i) {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            if (state_.load(std::memory_order_relaxed) == FREE && try_acquire())
                return true;
        }
        // From here on it is taken as contended, so that its release wakes the next
        // sleeper; a wait that times out may leave that mark behind, which costs one
        // needless wake.
        while (state_.exchange(CONTENDED, std::memory_order_acquire) != FREE) {
            timespec ts{};
            if (end) {
                const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(*end - Clock::now()).count();
                if (left <= 0)
                    return false;
                ts.tv_sec = time_t(left / 1000000000);
                ts.tv_nsec = long(left % 1000000000);
            }
            syscall(SYS_futex, word(), FUTEX_WAIT_PRIVATE, CONTENDED, end ? &ts : nullptr, nullptr, 0);
        }
        return true;
    }

    std::atomic<int> state_;
    static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free,
                  "the futex waits on the atomic's own word");
};
