/*
 * Moves the simulated motor's state to a requested time and turns it into raw scope values.
 * advance_to splits the gap into short steps, and step updates current, speed and position for
 * each of them. scope_raw only reads the state, so its caller has to advance the model first to
 * see values for the wanted time.
 */
#include "sim/Motormodel.h"

#include <algorithm>
#include <cmath>

namespace {
std::int32_t clamp32(double v)
{
    // Clamping comes before the cast because converting an out-of-range double to an integer is
    // undefined.
    const double r = std::nearbyint(v);
    return std::int32_t(std::clamp(r, -2147483648.0, 2147483647.0));
}
}  // namespace

double MotorModel::noise()
{
    // xorshift32: the same sequence on every run
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return double(seed_) / 2147483647.5 - 1.0;  // -1 .. 1
}

void MotorModel::step(double h)
{
    if (external)
        return;
    if (enabled) {
        // Taken before speed changes: from rest to 1500 rpm this is 1500 / 0.02 = 75000 rpm/s,
        // which adds 7.5 A to the current reference.
        const double accel = (reference - speed) / response_s;  // rpm/s
        // The load acts against the turning direction; near rest it fades in.
        const double load = load_a * std::clamp(speed, -1.0, 1.0);
        current_ref = std::clamp(load + accel_a * accel, -current_limit_a, current_limit_a);
        current = current_ref + noise_a * noise();
        // The exact solution of a first-order lag, so the speed cannot overshoot however long h
        // is.
        speed += (reference - speed) * (1.0 - std::exp(-h / response_s));
        position_ref += reference / 60.0 * counts_per_turn * h;
    } else {
        current_ref = 0;
        current = 0;
        speed -= speed * (1.0 - std::exp(-h / coast_s));
        if (std::fabs(speed) < 0.01)
            speed = 0;
    }
    position += speed / 60.0 * counts_per_turn * h;
    // Keeps the position error at zero while disabled, so enabling starts without a jump.
    if (!enabled)
        position_ref = position;
}

void MotorModel::advance_to(double to)
{
    if (!(to > t))
        return;
    // Any motion of the model settles within five seconds: after a longer gap (nobody
    // asked for a while) the rest passes at the settled speed in one go.
    const double settled = t + 5.0;
    const double end = std::min(to, settled);
    const double h = step_s > 0 ? step_s : 100e-6;
    while (t < end) {
        const double d = std::min(h, end - t);
        step(d);
        t += d;
    }
    t = end;
    if (to > end) {
        const double rest = to - end;
        if (!external) {
            position += speed / 60.0 * counts_per_turn * rest;
            position_ref = enabled ? position_ref + reference / 60.0 * counts_per_turn * rest : position;
        }
        t = to;
    }
}

std::int32_t MotorModel::scope_raw(unsigned code, double amps_per_raw) const
{
    const double per = amps_per_raw > 0 ? amps_per_raw : 0.01;
    switch (code) {
    case 1: return clamp32(speed_ref());
    case 2: return clamp32(speed * 65536.0 / 600000.0);
    case 3: return clamp32(current_ref / per);
    case 4: return clamp32(current / per);
    case 5: return clamp32(dc_bus);
    // Positions wrap at 32 bits where the clamped values saturate: 2147483648 counts read as
    // -2147483648.
    case 6: return std::int32_t(std::uint32_t(std::int64_t(std::llround(position_ref))));
    case 7: return std::int32_t(std::uint32_t(std::int64_t(std::llround(position))));
    case 9: return clamp32(position_ref - position);
    case 10: return 1000;
    case 11: return clamp32(heat_sink * 10);
    case 12: return clamp32(100.0 * (current / current_limit_a) * (current / current_limit_a));
    case 13: return clamp32(50.0 * (current / current_limit_a) * (current / current_limit_a));
    default: return 0;
    }
}
