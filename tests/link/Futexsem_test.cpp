// The send queue's lock: one holder at a time under contention (the plain counter it
// guards is what a race detector watches), a timed take that gives up while it stays
// held and succeeds once another thread frees it, and a release from another thread.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "core/Futexsem.h"

TEST(Futexsem, OneHolderAtATimeUnderContention)
{
    Futexsem sem;
    long counter = 0;  // guarded by sem only
    constexpr int ROUNDS = 20000;
    std::vector<std::thread> takers;
    for (int k = 0; k < 3; ++k)
        takers.emplace_back([&, k] {
            for (int i = 0; i < ROUNDS; ++i) {
                if (k == 2) {  // the timed take, as the queue's builders use it
                    while (!sem.try_acquire_for(std::chrono::milliseconds(20))) {
                    }
                } else
                    sem.acquire();
                const long seen = counter;
                if (i % 64 == 0)
                    std::this_thread::yield();  // hold it a while now and then: takers sleep
                counter = seen + 1;
                sem.release();
            }
        });
    for (std::thread& t : takers)
        t.join();
    EXPECT_EQ(counter, 3L * ROUNDS);
    EXPECT_TRUE(sem.try_acquire());
}

TEST(Futexsem, TimedTakeGivesUpWhileHeldAndAnyThreadFreesIt)
{
    Futexsem sem;
    sem.acquire();
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(sem.try_acquire_for(std::chrono::milliseconds(30)));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
    EXPECT_FALSE(sem.try_acquire());

    // another thread frees it while this one waits (or before it does)
    std::promise<void> waiting;
    std::thread freer([&] {
        waiting.get_future().wait();
        sem.release();
    });
    waiting.set_value();
    EXPECT_TRUE(sem.try_acquire_for(std::chrono::seconds(60)));
    freer.join();

    // and a taker asleep in acquire() is woken by a release from this thread
    auto taken = std::async(std::launch::async, [&] {
        sem.acquire();
        return true;
    });
    sem.release();
    EXPECT_TRUE(taken.get());
    sem.release();
    EXPECT_TRUE(sem.try_acquire());
}
