/*
 * Turns raw ring samples into what the scope plot shows. Each tick takes the scaling and trigger
 * parameters from the configuration, then runs the rolling step or, by trig_state, the waiting
 * step (0) or the collecting step (1); in state 2 the record is complete and the ring is left
 * alone until something re-arms. The steps share the ring, reader and trigger state in Qx.osc and
 * reach the plot through the sink's callbacks. A record has N + 1 samples, P of them before the
 * trigger sample. The functions at the end convert between marker pixels and the 0..1 fractions of
 * the configuration.
 */
#include "oscx/Oscxtrig.h"

#include <cmath>
#include <mutex>

#include "core/Fz_cmp.h"
#include "core/Globvar.h"
#include "oscx/Oscxset.h"

// Indexed by language (Italian, English, French), then by trig_type: 0 rolling, 1 automatic, 2 one
// shot.
const char* const oscx_trig_type_names[3][3] = {
    {"Continuo", "Automatico", "Singolo"},
    {"Rolling", "Automatic", "One Shot"},
    {"Rolling", "Automatique", "Un Coup"},
};
// The second index is the slope flag (0x04) of the configuration: 0 falling, 1 rising.
const char* const oscx_slope_names[3][2] = {
    {"Discesa", "Salita"},
    {"Falling", "Rising"},
    {"Descente", "Mont\u00e9e"},
};

namespace {
_Osc_Ring& ring() { return Qx.osc.ring; }
_Osc_Reader& reader() { return Qx.osc.reader; }
_Osc_Trig& trig() { return Qx.osc.trig; }

void call(void (*fn)(void*), const _Osc_Plot_Sink& sink)
{
    // A sink may leave callbacks null; those are skipped.
    if (fn)
        fn(sink.ctx);
}

float unit_fraction(float f)
{
    if (!(f > 0))  // also not-a-number
        return 0;
    return f > 1 ? 1 : f;
}

// The four channels of one tick: their scaling and the trigger channel.
struct Tick {
    _Osc_Scale scale[4];
    int trig_channel;

    // One snapshot serves the whole tick, so its samples are scaled alike and the variable lock is
    // taken once. The mask keeps the trigger channel within 0..3.
    explicit Tick(const _Osc_Cfg& cfg) : trig_channel(cfg.trig_channel & 3) { oscx_scale_snapshot(cfg, scale); }

    // Display value of channel c of a slot; a value that is not finite is replaced by
    // the channel's last finite value, so that it never reaches the plot's ranges.
    double value(const double* slot, int c) const
    {
        const double y = oscx_scale_value(scale[c], slot[c]);
        return std::isfinite(y) ? y : trig().last_finite[c];
    }
    void append(const _Osc_Plot_Sink& sink, std::uint32_t index) const
    {
        const double* slot = ring().slot[index];
        double v[4];
        for (int c = 0; c < 4; ++c) {
            v[c] = value(slot, c);
            trig().last_finite[c] = v[c];
        }
        if (sink.append)
            sink.append(sink.ctx, v);
    }
    double trigger_value(std::uint32_t index) const { return value(ring().slot[index], trig_channel); }
};

void rolling_step(const Tick& t, const _Osc_Plot_Sink& sink)
{
    _Osc_Trig& tr = trig();
    tr.first_block = 0;
    tr.forced = 0;
    // The end is fixed once; samples arriving during the loop wait for the next tick.
    const std::uint32_t w = fz_cmp_ring_write_pos(ring(), reader());
    std::uint32_t r = reader().cur;
    if (r == w)
        return;
    for (; r != w; r = fz_cmp_ring_add(r, 1, OSC_RING_SIZE))
        t.append(sink, r);
    fz_cmp_ring_consume_to(ring(), reader(), r);
    call(sink.redraw, sink);
}

// Looks for the level crossing. trig_count holds the samples seen since arming until more than P
// have arrived; after that it is parked at P + 1, so that later blocks are examined from their
// first sample.
void waiting_step(const _Osc_Cfg& cfg, const Tick& t, const _Osc_Trig_Par& par, const _Osc_Plot_Sink& sink)
{
    _Osc_Trig& tr = trig();
    _Osc_Reader& rd = reader();
    const std::uint32_t w = fz_cmp_ring_write_pos(ring(), rd);
    std::uint32_t r = rd.cur;
    if (r == w)
        return;
    // Example: P = 100, 60 samples counted so far, a block of 50 makes 110. Then skip is 40 and
    // the first sample examined is the one with exactly 100 before it.
    const std::uint32_t before = tr.trig_count;
    tr.trig_count += fz_cmp_ring_sub(w, r, OSC_RING_SIZE);
    if (tr.trig_count <= par.pre) {
        // Not yet P samples since the start: none is examined.
        fz_cmp_ring_consume_to(ring(), rd, w);
        return;
    }
    // The first sample examined has P samples of this capture before it, however the
    // samples were split into blocks.
    const std::uint32_t skip = before < par.pre ? par.pre - before : 0;
    // With nothing read since the ring was emptied the first sample is its own previous one.
    const bool alone = rd.consumed == 0 && skip == 0;
    r = fz_cmp_ring_add(r, skip, OSC_RING_SIZE);
    // When a sample is its own previous one, it fires only if it equals the level exactly.
    double previous = t.trigger_value(alone ? r : fz_cmp_ring_back(r, 1));
    tr.first_block = 0;
    const bool rising = cfg.flags & 0x04;
    const bool dynamic = cfg.flags & 0x02;
    const double level = double(par.level);
    while (r != w && tr.trig_state == 0) {
        const double cur = t.trigger_value(r);
        // Both ends are inclusive: with level 5 a rising trigger fires on 4 to 6 and also on 5 to
        // 5. A sample that lands on the level is therefore not missed.
        const bool fire = rising ? (previous <= level && level <= cur) : (cur <= level && level <= previous);
        if (fire) {
            tr.trig_state = 1;
            call(sink.state_changed, sink);
            if (dynamic) {
                call(sink.clear, sink);
                // Counts down so that the oldest goes first: P = 3 appends r-3, r-2, r-1. The
                // trigger sample follows from the collecting step.
                for (std::uint32_t k = par.pre; k > 0; --k)
                    t.append(sink, fz_cmp_ring_back(r, k));
            }
            tr.trig_count = par.pre;  // the trigger sample itself stays unread
        } else {
            previous = cur;
            r = fz_cmp_ring_add(r, 1, OSC_RING_SIZE);
        }
    }
    fz_cmp_ring_consume_to(ring(), rd, r);
    if (tr.trig_state == 0)
        tr.trig_count = par.pre + 1;  // the next samples are examined at once
    else if (dynamic)
        call(sink.redraw, sink);
}

// Takes samples until trig_count passes N. With N = 1000 and P = 250 it starts at 250 and takes
// 751, the trigger sample first. After Force Trigger it starts at 0 and takes all 1001.
void collecting_step(const _Osc_Cfg& cfg, const Tick& t, const _Osc_Trig_Par& par, const _Osc_Plot_Sink& sink)
{
    _Osc_Trig& tr = trig();
    _Osc_Reader& rd = reader();
    const std::uint32_t w = fz_cmp_ring_write_pos(ring(), rd);
    std::uint32_t r = rd.cur;
    const bool dynamic = cfg.flags & 0x02;
    // A forced record is drawn as it arrives even without the dynamic flag.
    const bool show = dynamic || tr.forced;
    bool appended = false;
    while (tr.trig_count <= par.length && r != w) {
        if (show) {
            t.append(sink, r);
            appended = true;
        }
        r = fz_cmp_ring_add(r, 1, OSC_RING_SIZE);
        ++tr.trig_count;
    }
    if (appended)
        call(sink.redraw, sink);
    // The parameters are computed anew each tick, so a length shortened below trig_count completes
    // the record here without another sample.
    if (tr.trig_count > par.length) {
        tr.trig_state = 2;
        call(sink.state_changed, sink);
        tr.forced = 0;
        if (!dynamic) {
            // The whole record at once: P samples before the trigger sample, N - P + 1 from it on.
            call(sink.clear, sink);
            // r already stands one past the last sample, so going back N + 1 to 1 covers exactly
            // the record. This must come before r is moved to w below.
            for (std::uint32_t k = par.length + 1; k > 0; --k)
                t.append(sink, fz_cmp_ring_back(r, k));
            call(sink.redraw, sink);
        }
        // One shot stays in state 2 until Retrigger. Automatic waits again at once and needs no
        // new P samples, because the finished record and the skipped samples still lie behind the
        // reader.
        if (cfg.trig_type == 1) {
            // Re-arm; what arrived while the record completed is skipped.
            tr.trig_count = par.pre + 1;
            r = w;
            tr.trig_state = 0;
            call(sink.state_changed, sink);
        }
    }
    fz_cmp_ring_consume_to(ring(), rd, r);
}
}  // namespace

// Without a list the channels keep the default scaling, which leaves raw values as they are; an
// index beyond the list falls back to its first entry. The lock covers the reading of numerator,
// denominator and factor, so they belong together.
void oscx_scale_snapshot(const _Osc_Cfg& cfg, _Osc_Scale out[4])
{
    const _Smp_Var* list = Qx.osc.var_list;
    const std::uint16_t count = list ? Qx.osc.var_count : 0;
    std::lock_guard lk(Qx.osc.stream.var_lock);
    for (int c = 0; c < 4; ++c) {
        out[c] = {};
        if (count == 0)
            continue;
        const std::uint16_t i = cfg.chn[c].var_index;
        const _Smp_Var& v = list[i < count ? i : 0];
        out[c].num = v.num;
        out[c].den = v.den ? v.den : 1;  // a drive that reports no denominator scales by 1
        out[c].factor = v.factor;
    }
}

double oscx_scale_value(const _Osc_Scale& s, double x)
{
    // Example: raw 2000 with 1/10 gives 200, and a factor of 0.5 makes it 100.
    double y = x * s.num / (s.den != 0 ? s.den : 1);
    if (s.factor != 0)
        y *= s.factor;
    return y;
}

// Takes a full snapshot, lock included, per call; for many samples take one snapshot and use
// oscx_scale_value, as Tick does.
double oscx_scale_sample(const _Osc_Cfg& cfg, double value, int channel)
{
    _Osc_Scale s[4];
    oscx_scale_snapshot(cfg, s);
    return oscx_scale_value(s[channel & 3], value);
}

_Osc_Trig_Par oscx_trigger_params(const _Osc_Cfg& cfg)
{
    _Osc_Trig_Par p;
    p.length = oscxset_clamp_length(cfg.length);
    const float h = unit_fraction(cfg.trig_pos);
    // In double the product is not rounded up before the cut: 0.29 as a float is slightly less
    // than 0.29, so N = 100 gives 28.
    p.pre = std::uint32_t(double(p.length) * double(h));
    if (p.pre > p.length)
        p.pre = p.length;
    // Limits are stored as integers with implied decimals: -1000..1000 with one decimal is
    // -100..100, and a fraction of 0.75 puts the level at 50.
    const float div = float(std::pow(10.0, cfg.trig_decimals));
    const float lo = float(cfg.trig_min) / div, hi = float(cfg.trig_max) / div;
    p.level = lo + (hi - lo) * unit_fraction(cfg.trig_level);
    return p;
}

void oscx_diagram_tick(const _Osc_Cfg& cfg, const _Osc_Plot_Sink& sink)
{
    const _Osc_Stream& s = Qx.osc.stream;
    // Returns before reader or trigger state is touched, so unread samples stay unread.
    if (!s.capturing.load() || (s.drv_buf_flags.load() & OSC_DRV_OVERFLOW))
        return;
    const Tick t(cfg);
    const _Osc_Trig_Par par = oscx_trigger_params(cfg);
    _Osc_Trig& tr = trig();
    tr.pre_count = par.pre;
    tr.trig_level = par.level;
    // The trigger looks back over the record (and one sample before it).
    reader().hold = cfg.trig_type == 0 ? 0 : par.length + 1;
    if (cfg.trig_type == 0) {
        rolling_step(t, sink);
        return;
    }
    switch (tr.trig_state) {
    case 0: waiting_step(cfg, t, par, sink); break;
    case 1: collecting_step(cfg, t, par, sink); break;
    default: break;
    }
}

// The emptied ring has no history, so the count starts at 0 and P samples must arrive before any
// is examined. No sink is told of the new state.
void oscx_arm_capture()
{
    fz_cmp_ring_reset(ring());
    _Osc_Trig& tr = trig();
    tr.trig_count = 0;
    tr.first_block = 1;
    tr.forced = 0;
    tr.trig_state = 0;
}

// Enters the collecting state directly with a count of 0, so there is no pre-trigger part.
void oscx_force_trigger(const _Osc_Plot_Sink& sink)
{
    fz_cmp_ring_reset(ring());
    call(sink.clear, sink);
    _Osc_Trig& tr = trig();
    tr.trig_state = 1;
    tr.trig_count = 0;
    tr.forced = 1;
    call(sink.state_changed, sink);
}

void oscx_retrigger(const _Osc_Cfg& cfg, const _Osc_Plot_Sink& sink)
{
    _Osc_Trig& tr = trig();
    // State 1 passes too: a record still being collected is abandoned.
    if (cfg.trig_type != 2 || tr.trig_state == 0)
        return;
    // Drops what is unread, so that only samples arriving from now on can fire. The plot is not
    // cleared here.
    fz_cmp_ring_consume_to(ring(), reader(), fz_cmp_ring_write_pos(ring(), reader()));
    tr.trig_count = 0;
    tr.trig_state = 0;
    call(sink.state_changed, sink);
}

void oscx_set_trigger_type(_Osc_Cfg& cfg, std::uint8_t type, const _Osc_Plot_Sink& sink)
{
    if (type != cfg.trig_type) {
        fz_cmp_ring_reset(ring());
        trig().trig_count = 0;
        call(sink.clear, sink);
        trig().trig_state = 0;
    }
    // Stored before the callback, so that the sink finds the new type when it draws.
    cfg.trig_type = type;
    call(sink.state_changed, sink);
}

float oscx_level_from_y(int y, int height, float current)
{
    const int s = height - 24;
    if (s <= 0)
        return current;
    // Height 224 gives S = 200: y = 12 or above is 1, y = 112 is 0.5, y = 212 or below is 0.
    const int d = y <= 12 ? s : y < s + 12 ? height - y - 12 : 0;
    return float(d) / float(s);
}

float oscx_position_from_x(int x, int width, float current)
{
    const int b = width - 18;
    if (b <= 0)
        return current;
    // Width 218 gives a span of 200 starting at x = 8, so x = 108 is 0.5.
    const int c = x <= 8 ? 0 : x < b + 8 ? x - 8 : b;
    return float(c) / float(b);
}

int oscx_level_marker_top(int height, float level)
{
    const int s = height - 24 > 0 ? height - 24 : 0;
    // The marker's top is 9 rows above the level's row: height 224 and level 0.5 give 103 for row
    // 112.
    return s - int(float(s) * unit_fraction(level)) - 9 + 12;
}

int oscx_time_marker_left(int width, float position)
{
    const int span = width - 17 > 0 ? width - 17 : 0;
    return int(float(span) * unit_fraction(position));
}

int oscx_level_ticks(int height, int* rows, int max_rows)
{
    const int s = height - 24 > 0 ? height - 24 : 0;
    const int n = s / 10 > 0 ? s / 10 : 1;  // a short scale still gets its two ends
    int count = 0;
    // Multiplying before dividing spreads the remainder and puts the last tick on the scale's end:
    // S = 25 gives rows 12, 24 and 37. max_rows bounds the writes.
    for (int i = 0; i <= n && count < max_rows; ++i)
        rows[count++] = 12 + i * s / n;
    return count;
}
