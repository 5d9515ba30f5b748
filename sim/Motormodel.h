#pragma once
// The motor behind a simulated drive. While the drive is enabled the speed follows the
// reference with the response of a closed speed loop; when it is not, the motor gets
// no torque and coasts down to rest. The current follows the load and the
// acceleration, with a little noise. The drive's status and its scope stream both
// read this one state, so the monitor, the drive state and the traces agree.
//
// The model moves only when asked to (advance_to), in steps of at most 100 us on the
// drive's own clock; its noise is a fixed pseudo-random sequence, so the same times
// give the same values on every run.
#include <cstdint>

struct MotorModel {
    // Motor and loop.
    double response_s = 0.02;  // time constant of the closed speed loop
    double coast_s = 0.25;     // time constant of the motor coasting without torque
    double load_a = 1.23;      // current that keeps the motor turning (friction and load)
    double accel_a = 0.0001;   // current per rpm/s of acceleration (inertia)
    double current_limit_a = 20;
    double noise_a = 0.02;  // peak of the measured current's noise while enabled
    double counts_per_turn = 65536;
    double step_s = 100e-6;

    // What the drive does.
    bool enabled = false;
    double reference = 1500;  // rpm
    // Another procedure of the drive moves the motor (the caller sets the state from
    // it): the model only keeps the time.
    bool external = false;

    // State at time t (seconds on the drive's clock).
    double t = 0;
    double speed = 0;        // rpm
    double current = 0;      // measured current Iq, A
    double current_ref = 0;  // current reference Iq, A
    double position = 0;     // counts
    double position_ref = 0;
    // Values the drive keeps elsewhere, shown by the scope too.
    double dc_bus = 325;      // V
    double heat_sink = 31.2;  // degrees

    // Moves the state forward to time `to`; earlier times change nothing.
    void advance_to(double to);
    double speed_ref() const { return enabled && !external ? reference : 0; }

    // Raw value of the scope variable `code`, one of the records every variable list
    // starts with: the speed reference in rpm, the measured speed in 600000 / 65536 rpm
    // steps, currents in steps of `amps_per_raw`, the bus voltage in volts, positions
    // in counts, the torque limit in tenths of a percent, the heat sink in tenths of a
    // degree, I2t in percent. Other codes read 0.
    std::int32_t scope_raw(unsigned code, double amps_per_raw) const;

private:
    void step(double h);
    double noise();
    std::uint32_t seed_ = 0x2545F491u;
};
