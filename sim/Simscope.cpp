/*
 * Produces scope samples on demand rather than from a timer: start fixes the time of sample 0, and
 * each later request works out which sample numbers have come due and generates them in order. KX2
 * callers get rows of four words, KX1 callers a bit stream whose unfinished byte and prediction
 * history carry over between calls. The methods ending in _locked expect m_ to be held already;
 * the mutex is not recursive, so they must not call the public methods that lock it.
 */
#include "sim/Simscope.h"

#include <cmath>

namespace {
constexpr double PI = 3.14159265358979323846;

// KX1 periods in milliseconds, by index.
constexpr std::uint16_t kx1_period_ms[28] = {1,   2,   3,    4,    5,    6,    7,    8,   9,   10,
                                             20,  50,  80,   100,  200,  300,  400,  500, 600, 700,
                                             800, 900, 1000, 1100, 1200, 1300, 1400, 1500};

// Rounding down instead of toward zero keeps the phase right for negative input: -0.25 gives 0.75.
double frac(double x) { return x - std::floor(x); }
}  // namespace

double SimWave::at(double t) const
{
    const double p = period_s > 0 ? period_s : 1;
    switch (kind) {
    case Sine: return offset + amplitude * std::sin(2 * PI * t / p);
    case Square: return offset + (frac(t / p) < 0.5 ? amplitude : -amplitude);
    case Ramp: return offset + amplitude * (2 * frac(t / p) - 1);
    case Step: return offset + (t >= step_at_s ? amplitude : 0);
    default: return offset;
    }
}

SimScope::SimScope() : t0_(clock_now()) {}

double SimScope::clock_now() const
{
    if (clock)
        return clock->now();
    // Set at the first call and shared by all scopes that have no SimClock.
    static const auto origin = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

std::uint8_t SimScope::code(int c) const
{
    std::lock_guard lk(m_);
    return codes_[c & 3];
}

SimScope::Sample SimScope::sample_locked(std::uint64_t k)
{
    Sample s;
    // Computed from the sample number, so rounding errors do not add up over a long run. Drive
    // variables are read at this clock time, while waveforms count their time from sample 0.
    const double t = t0_ + double(k) * period_;
    for (int c = 0; c < 4; ++c) {
        if (wave[c].kind != SimWave::Drive)
            s[c] = value(c, k);
        else
            s[c] = drive_value ? drive_value(codes_[c], t) : 0;
    }
    return s;
}

void SimScope::start(double period_s)
{
    std::lock_guard lk(m_);
    running_ = true;
    period_ = period_s > 0 ? period_s : 0.001;
    t0_ = clock_now();
    next_ = 0;
    bits_.clear();
    bit_count_ = 0;
    // Prediction starts from zeros, so a decoder has to reset its own history at each set-up.
    std::fill(&hist_[0][0], &hist_[0][0] + 12, 0);
    piece_ = 0;
}

void SimScope::stop()
{
    std::lock_guard lk(m_);
    running_ = false;
}

bool SimScope::running() const
{
    std::lock_guard lk(m_);
    return running_;
}

double SimScope::period() const
{
    std::lock_guard lk(m_);
    return period_;
}

std::uint64_t SimScope::sent() const
{
    std::lock_guard lk(m_);
    return next_;
}

// Takes no lock: sample_locked calls this with m_ held, and locking again would deadlock.
std::int32_t SimScope::value(int c, std::uint64_t k) const
{
    const double v = std::llround(wave[c & 3].at(double(k) * period_));
    return std::int32_t(v < -2147483648.0 ? -2147483648.0 : v > 2147483647.0 ? 2147483647.0 : v);
}

std::uint64_t SimScope::due_locked() const
{
    if (!running_)
        return next_;
    const double t = clock_now() - t0_;
    // The result is a count, one past the last due sample: at a 1 ms period, 3 ms after the start
    // gives 4, for samples 0 to 3. The small addend keeps a quotient such as 2.9999999999 from
    // losing a sample.
    return t < 0 ? next_ : std::uint64_t(t / period_ + 1e-9) + 1;
}

void SimScope::kx2_setup(const std::uint8_t* req, int len, bool start_new)
{
    if (len < 8)
        return;
    const std::uint16_t code = std::uint16_t(req[6] << 8 | req[7]);
    {
        // The lock has to end with this block because running and start take it themselves.
        std::lock_guard lk(m_);
        std::copy(req + 2, req + 6, codes_);
    }
    if (start_new || !running())
        start(code * 0.0001);
    else {
        std::lock_guard lk(m_);
        period_ = code > 0 ? code * 0.0001 : period_;
    }
}

void SimScope::kx2_fill(std::deque<std::vector<std::uint32_t>>& queue, std::size_t ring)
{
    std::lock_guard lk(m_);
    if (!running_)
        return;
    const std::uint64_t due = due_locked();
    for (; next_ < due; ++next_) {
        const Sample v = sample_locked(next_);
        queue.push_back(std::vector<std::uint32_t>{std::uint32_t(v[0]), std::uint32_t(v[1]), std::uint32_t(v[2]),
                                                   std::uint32_t(v[3])});
        // A ring of 0 means no limit. Dropped samples still count in next_, so their numbers are
        // not used again.
        if (ring && queue.size() > ring)
            queue.pop_front();  // the drive's ring overwrites its oldest sample
    }
}

void SimScope::kx1_setup(const std::uint8_t* payload, std::size_t n)
{
    if (n < 6)
        return;
    const unsigned index = unsigned(payload[4] << 8 | payload[5]);
    {
        std::lock_guard lk(m_);
        std::copy(payload, payload + 4, codes_);
    }
    start((index < 28 ? kx1_period_ms[index] : 1) * 0.001);
}

// Writes four 2-bit width codes, then the four residuals, both in channel order and lowest bit
// first. Each residual takes the narrowest of 4, 7, 10 or 32 bits that holds it, so a steady
// signal costs 8 + 4 * 4 = 24 bits a sample.
void SimScope::encode_locked(const Sample& s)
{
    auto put = [this](std::uint32_t v, unsigned width) {
        for (unsigned i = 0; i < width; ++i, ++bit_count_) {
            if (bit_count_ % 8 == 0)
                bits_.push_back(0);
            if ((v >> i) & 1u)
                bits_.back() = std::uint8_t(bits_.back() | (1u << (bit_count_ % 8)));
        }
    };
    static constexpr unsigned widths[4] = {4, 7, 10, 32};
    std::int32_t residual[4];
    unsigned code[4];
    for (int c = 0; c < 4; ++c) {
        std::int32_t* h = hist_[c];
        // Adds half the change over the last two sample intervals: a history of 30, 20, 10
        // predicts 40. The shift rounds down, so a difference of -3 adds -2, and a decoder must do
        // the same. 64 bits keep the sum from overflowing.
        const std::int64_t pred = std::int64_t(h[0]) + ((std::int64_t(h[0]) - h[2]) >> 1);
        // Reduced modulo 2^32; a decoder gets the exact sample back by adding with the same wrap.
        residual[c] = std::int32_t(std::uint32_t(std::int64_t(s[c]) - pred));
        code[c] = 3;
        for (unsigned k = 0; k < 3; ++k) {
            // Signed range of the width: 4 bits hold -8 to 7, so a residual of 8 needs 7 bits.
            const std::int32_t bound = 1 << (widths[k] - 1);
            if (residual[c] >= -bound && residual[c] < bound) {
                code[c] = k;
                break;
            }
        }
        h[2] = h[1];
        h[1] = h[0];
        h[0] = s[c];
    }
    for (int c = 0; c < 4; ++c)
        put(code[c], 2);
    for (int c = 0; c < 4; ++c)
        put(std::uint32_t(residual[c]), widths[code[c]]);
}

std::vector<std::uint8_t> SimScope::take_locked(std::size_t max)
{
    // Only whole bytes leave. With 19 bits waiting, 2 bytes go out and 3 bits stay, and the next
    // sample continues in that same byte.
    std::size_t whole = bit_count_ / 8;
    if (whole > max)
        whole = max;
    std::vector<std::uint8_t> out(bits_.begin(), bits_.begin() + std::ptrdiff_t(whole));
    bits_.erase(bits_.begin(), bits_.begin() + std::ptrdiff_t(whole));
    bit_count_ -= unsigned(whole * 8);
    return out;
}

void SimScope::kx1_encode(const Sample& s)
{
    std::lock_guard lk(m_);
    encode_locked(s);
}

std::vector<std::uint8_t> SimScope::kx1_take_bytes(std::size_t max)
{
    std::lock_guard lk(m_);
    return take_locked(max);
}

void SimScope::kx1_collect()
{
    std::lock_guard lk(m_);
    if (!running_)
        return;
    const std::uint64_t due = due_locked();
    for (; next_ < due; ++next_)
        encode_locked(sample_locked(next_));
}

std::vector<std::uint8_t> SimScope::kx1_reply(const std::uint8_t status[28], std::size_t max_bytes, std::size_t ring)
{
    std::lock_guard lk(m_);
    std::vector<std::uint8_t> out;
    if (!running_) {
        // Not sampling: the first status piece only.
        out.push_back(0);
        out.insert(out.end(), status, status + 4);
        return out;
    }
    const unsigned k = piece_;
    // The 28 status bytes travel as seven 4-byte pieces in turn, so a full status takes seven
    // replies; the piece number sits in the low flag bits.
    piece_ = (piece_ + 1) % 7;
    std::uint8_t flags = std::uint8_t(k);
    const std::uint64_t due = due_locked();
    for (; next_ < due; ++next_)
        encode_locked(sample_locked(next_));
    // Checked after packing the due samples and before taking any out, so the whole backlog
    // counts. The exchange clears the forced overflow, which therefore affects one reply only.
    if (kx1_force_overflow.exchange(false) || (ring && bit_count_ / 8 > ring)) {
        // The drive's buffer ran over: it says so and stops sampling.
        running_ = false;
        out.push_back(std::uint8_t(flags | 0x10));
        out.insert(out.end(), status + 4 * k, status + 4 * k + 4);
        return out;
    }
    const std::vector<std::uint8_t> bytes = take_locked(max_bytes);
    if (bit_count_ / 8 > 0)
        flags |= 0x40;  // more to come
    out.push_back(flags);
    out.insert(out.end(), status + 4 * k, status + 4 * k + 4);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}
