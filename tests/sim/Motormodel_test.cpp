// The motor behind the simulated drives, on its own: the speed loop's response, the
// coasting motor, the current, and time that jumps or goes back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "sim/Motormodel.h"

TEST(MotorModel, EnabledFollowsTheReferenceDisabledCoastsToRest)
{
    MotorModel m;
    m.enabled = true;
    m.reference = 3000;
    m.advance_to(m.response_s);  // one time constant
    EXPECT_NEAR(m.speed, 3000 * (1 - std::exp(-1.0)), 1.0);
    EXPECT_GT(m.current_ref, m.load_a) << "accelerating takes current";
    m.advance_to(0.5);
    EXPECT_NEAR(m.speed, 3000, 0.01);
    EXPECT_NEAR(m.current_ref, m.load_a, 1e-3);
    EXPECT_NEAR(m.current, m.current_ref, m.noise_a + 1e-12);
    EXPECT_EQ(m.scope_raw(1, 0.01), 3000);
    EXPECT_EQ(m.scope_raw(2, 0.01), std::lround(3000 * 65536.0 / 600000.0));
    EXPECT_EQ(m.scope_raw(3, 0.01), 123);

    m.enabled = false;
    m.advance_to(0.5 + m.coast_s);
    EXPECT_NEAR(m.speed, 3000 * std::exp(-1.0), 1.0);
    EXPECT_EQ(m.current, 0);
    EXPECT_EQ(m.scope_raw(1, 0.01), 0) << "no reference while disabled";
    m.advance_to(10);
    EXPECT_EQ(m.speed, 0);
    EXPECT_EQ(m.scope_raw(2, 0.01), 0);
}

TEST(MotorModel, AnHourWithoutRequestsTakesNoTimeAndTimeNeverRunsBack)
{
    MotorModel m;
    m.enabled = true;
    m.reference = -700;
    const auto t0 = std::chrono::steady_clock::now();
    m.advance_to(3600);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_DOUBLE_EQ(m.t, 3600);
    EXPECT_NEAR(m.speed, -700, 1e-6);
    // An hour at -700 rpm: 42,000 turns back.
    EXPECT_NEAR(m.position, -700.0 * 60 * m.counts_per_turn, 700.0 / 60 * m.counts_per_turn * 0.1);
    const double speed = m.speed, position = m.position;
    m.advance_to(1);
    EXPECT_EQ(m.speed, speed);
    EXPECT_EQ(m.position, position);
    EXPECT_DOUBLE_EQ(m.t, 3600);
}
