#pragma once
// The scope window's sample processing: scaling the ring's raw values to display
// units, the rolling display and the software trigger (wait for the level crossing,
// collect a record around it, re-arm), Force Trigger and Retrigger, and the geometry
// of the two trigger markers. It works on Qx.osc (ring, reader, trigger state) and
// hands what is to be shown to a plot sink.
#include <cstdint>

#include "core/Oscxvar.h"
#include "core/Setdat.h"

// What the trigger shows on: the scope window's plot.
struct _Osc_Plot_Sink {
    void* ctx = nullptr;
    void (*clear)(void* ctx) = nullptr;                      // no samples, view and zoom reset
    void (*append)(void* ctx, const double v[4]) = nullptr;  // one sample in display units
    void (*redraw)(void* ctx) = nullptr;
    void (*state_changed)(void* ctx) = nullptr;  // the capture state is to be drawn again
};

// Names of the trigger types and slopes, per language.
extern const char* const oscx_trig_type_names[3][3];
extern const char* const oscx_slope_names[3][2];

// Scaling of one channel: raw x numerator / denominator, times the factor when it is
// not 0. A denominator of 0 counts as 1.
struct _Osc_Scale {
    double num = 1;
    double den = 1;
    double factor = 0;
};
// The scaling of the four channels of the configuration, from the selected list.
void oscx_scale_snapshot(const _Osc_Cfg& cfg, _Osc_Scale out[4]);
double oscx_scale_value(const _Osc_Scale& s, double x);
// Display value of one ring value of a channel.
double oscx_scale_sample(const _Osc_Cfg& cfg, double value, int channel);

// Record length N (10..40,000), pre-trigger samples P = trunc(N x h) and the level L in
// display units, from the configuration; fractions outside 0..1 (or not numbers) are
// taken at the nearer end (0 for not-a-number).
struct _Osc_Trig_Par {
    std::uint32_t length;
    std::uint32_t pre;
    float level;
};
_Osc_Trig_Par oscx_trigger_params(const _Osc_Cfg& cfg);

// The 1 ms tick: while capturing and the drive reports no buffer overflow, the rolling
// step (type 0) or the trigger step.
void oscx_diagram_tick(const _Osc_Cfg& cfg, const _Osc_Plot_Sink& sink);

// A capture starts: the ring is emptied, the counter cleared and the trigger armed.
void oscx_arm_capture();
// Force Trigger: empties ring and plot; the next N + 1 samples form the record.
void oscx_force_trigger(const _Osc_Plot_Sink& sink);
// Retrigger (one shot only, once the trigger has fired): waits for a new trigger.
void oscx_retrigger(const _Osc_Cfg& cfg, const _Osc_Plot_Sink& sink);
// A new trigger type: a different one empties ring and plot and re-arms.
void oscx_set_trigger_type(_Osc_Cfg& cfg, std::uint8_t type, const _Osc_Plot_Sink& sink);

// Trigger marker geometry. Level image of height H (scale from y = 12, S = H - 24 long)
// and time image of width W. Sizes too small for a scale keep the fraction as it is.
float oscx_level_from_y(int y, int height, float current);
float oscx_position_from_x(int x, int width, float current);
int oscx_level_marker_top(int height, float level);
int oscx_time_marker_left(int width, float position);
// Rows of the ticks of the level scale (at least its two ends); returns their count.
int oscx_level_ticks(int height, int* rows, int max_rows);
