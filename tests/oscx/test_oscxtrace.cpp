// Trace files: the exact bytes of a written file (header fields, NUL padding, names of
// the three languages, samples oldest first out of a wrapped ring, CRC over header
// and samples), a write and read round trip, the two older generations from
// hand-built files, and files that are refused whole.
#include <gtest/gtest.h>

#include <QFile>
#include <QFrame>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "charts/Diagramx.h"
#include "core/Fz_cmp.h"
#include "core/Globvar.h"
#include "model/Kx1init.h"
#include "model/Kx2init.h"
#include "oscx/Oscx.h"
#include "oscx/Oscxtrace.h"
#include "oscx/Oscxset.h"
#include "testutil.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// CRC-16/MODBUS bit by bit, independent of the program's table.
std::uint16_t ref_crc(const std::uint8_t* p, std::size_t n)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

std::uint16_t le16(const Bytes& b, std::size_t at) { return std::uint16_t(b[at] | (b[at + 1] << 8)); }
std::uint32_t le32(const Bytes& b, std::size_t at)
{
    return std::uint32_t(b[at]) | (std::uint32_t(b[at + 1]) << 8) | (std::uint32_t(b[at + 2]) << 16) |
           (std::uint32_t(b[at + 3]) << 24);
}
double f64(const Bytes& b, std::size_t at)
{
    double v;
    std::memcpy(&v, &b[at], 8);
    return v;
}
std::string text(const Bytes& b, std::size_t at, std::size_t n)
{
    return std::string(reinterpret_cast<const char*>(&b[at]), strnlen(reinterpret_cast<const char*>(&b[at]), n));
}

// Four variables: a name of 60 characters, accented French names and a degree unit.
struct TraceVars {
    _Smp_Var v[4] = {};
    TraceVars()
    {
        static const char* const it[4] = {"Velocit\303\240", "Corrente", "Tensione",
                                          "Nome lunghissimo di una variabile che supera i 49 caratteri"};
        static const char* const en[4] = {"Speed", "Current", "Voltage", "Very long name"};
        static const char* const fr[4] = {"Vitesse r\303\251f.", "Courant", "Tension", "Nom long"};
        for (int i = 0; i < 4; ++i) {
            _Smp_Var& x = v[i];
            x.code = std::uint16_t(10 + i);
            x.name[0] = it[i];
            x.name[1] = en[i];
            x.name[2] = fr[i];
            std::strcpy(x.unit, i == 2 ? "\302\260" : "rpm");
            std::strcpy(x.unit_lin, "mm/s");
            x.num = x.den = 1;
            x.def_max = 1000;
            x.def_min = -1000;
        }
        Qx.osc.var_list = v;
        Qx.osc.var_count = 4;
    }
};

struct Plot {
    std::unique_ptr<QFrame> panel = std::make_unique<QFrame>();
    std::unique_ptr<Diagramx> d;
    explicit Plot(std::uint32_t capacity) { d = std::make_unique<Diagramx>(panel.get(), 4, capacity); }
    // Sample k holds k, 10k, -k, k/2.
    void add(int from, int to)
    {
        for (int k = from; k < to; ++k) {
            const double s[4] = {double(k), 10.0 * k, -double(k), k / 2.0};
            d->add_sample(s, 4);
        }
    }
};

struct TraceFile : ::testing::Test {
    TraceVars vars;
    ScratchDir dir;
    void SetUp() override
    {
        SetDat.language = 1;
        SetDat.family = 1;
        KX2drv_id_select(0);  // KESTA VEX, line 4
        _Osc_Cfg& c = Qx.osc.cfg;
        for (int i = 0; i < 4; ++i) {
            c.chn[i].var_index = std::uint16_t(i);
            c.chn[i].var_code = std::uint16_t(10 + i);
            c.chn[i].scale_max = 100 * (i + 1);
            c.chn[i].scale_min = -50;
            c.chn[i].colour = 0x123456u + std::uint32_t(i);
            c.chn[i].flags = 3;
            c.chn[i].res13 = 0xA5;  // reserved bytes travel as they are
            c.chn[i].decimals = std::uint8_t(i);
        }
        c.trig_pos = 0.25f;
        c.length = 1234;
        c.flags = 0x1F;  // unit variant bits set in the live copy: the file takes the drive's
        c.res105 = 0x5A;
        c.period_index = 12;
        Qx.kx2.par[0].f.type_motor = 1;  // linear motor
    }
    QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }
    void write(const QString& p, const Bytes& b) const
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
    }
};

// A current-format file of n samples with a correct CRC.
Bytes current_file(std::uint32_t n, std::uint8_t version = 1)
{
    Bytes b(856 + 32 * std::size_t(n), 0);
    b[2] = version;
    b[4] = 6;
    std::memcpy(&b[32], &n, 4);
    b[148] = 3;
    const double period = 0.001;
    std::memcpy(&b[832], &period, 8);
    for (std::uint32_t k = 0; k < n; ++k) {
        const double s[4] = {double(k), 1, 2, 3};
        std::memcpy(&b[856 + 32 * k], s, 32);
    }
    const std::uint16_t crc = ref_crc(&b[2], b.size() - 2);
    b[0] = std::uint8_t(crc);
    b[1] = std::uint8_t(crc >> 8);
    return b;
}

// Sets the check word of an older file so that its ones'-complement sum is 0xFFFF.
void seal_older(Bytes& b)
{
    b[0] = b[1] = 0;
    std::uint16_t sum = 0;
    fz_cmp_sum16(b.data(), &sum, b.size());
    const std::uint16_t check = std::uint16_t(~sum);
    b[0] = std::uint8_t(check);
    b[1] = std::uint8_t(check >> 8);
}

void seal_current(Bytes& b)
{
    const std::uint16_t crc = ref_crc(&b[2], b.size() - 2);
    b[0] = std::uint8_t(crc);
    b[1] = std::uint8_t(crc >> 8);
}

// A current-format file of 10 samples with one change made before the CRC.
template <class F>
Bytes current_with(F change)
{
    Bytes b = current_file(10);
    change(b);
    seal_current(b);
    return b;
}

// Older files of 5 samples whose header a test changes before the check word.
template <class F>
Bytes older144_with(F change)
{
    Bytes b(144 + 5 * 32, 0);
    std::memcpy(&b[2], &KX1drv_id[1], 25);
    b[18] = KX1ver_pc_version().major;
    b[28] = 5;
    change(b);
    seal_older(b);
    return b;
}
template <class F>
Bytes older128_with(F change)
{
    Bytes b(128 + 5 * 32, 0);
    std::memcpy(&b[2], &KX1drv_id[0], 16);
    b[28] = 5;
    b[116] = 5;
    change(b);
    seal_older(b);
    return b;
}
}  // namespace

TEST(TraceCrc, ReferenceIsModbus)
{
    const char* s = "123456789";
    EXPECT_EQ(ref_crc(reinterpret_cast<const std::uint8_t*>(s), 9), 0x4B37);
}

// Bytes of the header and the samples of a recording that wrapped in the plot's ring.
TEST_F(TraceFile, WrittenBytes)
{
    Plot plot(16);
    plot.d->scales.time.span = 14;
    plot.add(0, 20);  // the newest kept, wrapped around the ring's end
    plot.d->period = 0.0025;
    ASSERT_GT(plot.d->first, plot.d->end);
    const std::uint32_t n = plot.d->sample_count();
    ASSERT_GE(n, 14u);
    const int oldest = 20 - int(n);
    const Bytes b = oscx_trace_image(*plot.d);
    ASSERT_EQ(b.size(), 856u + n * 32);

    EXPECT_EQ(le16(b, 0), ref_crc(&b[2], b.size() - 2));
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(b[4], 4);
    for (int i = 5; i < 32; ++i)
        EXPECT_EQ(b[std::size_t(i)], 0) << i;
    EXPECT_EQ(le32(b, 32), n);
    // The configuration as live, the unit variant (linear motor: 1) in bits 3-4 of 140.
    _Osc_Cfg live = Qx.osc.cfg;
    EXPECT_EQ(b[140], (live.flags & ~0x18) | 0x08);
    live.flags = b[140];
    EXPECT_EQ(std::memcmp(&b[36], &live, 112), 0);
    EXPECT_EQ(b[49], 0xA5);
    EXPECT_EQ(b[141], 0x5A);
    // Names of the three languages in single-byte characters, cut to 49 with a NUL.
    EXPECT_EQ(b[148], 3);
    EXPECT_EQ(text(b, 149 + 0, 50), "Velocit\340");
    EXPECT_EQ(text(b, 149 + 50, 50), "Speed");
    EXPECT_EQ(text(b, 149 + 100, 50), "Vitesse r\351f.");
    const std::size_t longest = 149 + 150 * 3;
    EXPECT_EQ(text(b, longest, 50), std::string("Nome lunghissimo di una variabile che supera i 49 caratteri", 49));
    EXPECT_EQ(b[longest + 49], 0);
    EXPECT_EQ(b[149 + 50 + 5], 0);  // NUL padded
    EXPECT_EQ(b[149 + 50 + 49], 0);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(text(b, 749 + 20 * std::size_t(c), 10), c == 2 ? "\260" : "rpm");
        EXPECT_EQ(text(b, 759 + 20 * std::size_t(c), 10), "mm/s");
    }
    EXPECT_EQ(b[829] | b[830] | b[831], 0);
    EXPECT_DOUBLE_EQ(f64(b, 832), 0.0025);
    EXPECT_EQ(text(b, 840, 10), "8.0");  // KX2 period entry 12
    EXPECT_EQ(text(b, 850, 5), "ms");
    EXPECT_EQ(b[855], 0);
    // Samples oldest first across the ring's end.
    for (int k = 0; k < int(n); ++k) {
        EXPECT_EQ(f64(b, 856 + 32 * std::size_t(k)), double(k + oldest)) << k;
        EXPECT_EQ(f64(b, 856 + 32 * std::size_t(k) + 8), 10.0 * (k + oldest)) << k;
        EXPECT_EQ(f64(b, 856 + 32 * std::size_t(k) + 24), (k + oldest) / 2.0) << k;
    }
}

// A ring that is completely full (first = end, not both 0) is written whole.
TEST_F(TraceFile, FullRingWritesEverySlot)
{
    Plot plot(16);
    plot.add(0, 15);
    plot.d->first = plot.d->end = 3;
    const Bytes b = oscx_trace_image(*plot.d);
    ASSERT_EQ(b.size(), 856u + 16 * 32);
    EXPECT_EQ(le32(b, 32), 16u);
    EXPECT_EQ(f64(b, 856), 3.0);            // slot 3 first
    EXPECT_EQ(f64(b, 856 + 32 * 13), 0.0);  // then slot 0 after the ring's end
    EXPECT_EQ(le16(b, 0), ref_crc(&b[2], b.size() - 2));
}

// Save through the command (dialog, atomic write, box) and read back.
TEST_F(TraceFile, SaveAndReadBack)
{
    Plot plot(40002);
    {
        ExpectMessages none({"No Data to save!"}, UI_ID_OK, ExpectMessages::Required);
        EXPECT_FALSE(oscx_trace_save(nullptr, *plot.d));
    }
    plot.d->scales.time.span = 40000;
    plot.add(0, 300);
    plot.d->period = 0.0008;
    const QString p = path("rec");
    ui_set_file_hook([p](const UiFileRequest& r) {
        EXPECT_TRUE(r.save);
        EXPECT_EQ(r.filter, "(*.osq)");
        return p;
    });
    {
        ExpectMessages saved({"Data saved!"}, UI_ID_OK, ExpectMessages::Required);
        EXPECT_TRUE(oscx_trace_save(nullptr, *plot.d));
    }
    ui_set_file_hook(nullptr);
    ASSERT_TRUE(QFile::exists(p + ".osq"));  // the default extension

    _Trc_Loaded t;
    ASSERT_EQ(oscx_trace_read(p + ".osq", t), TRC_OK);
    EXPECT_EQ(t.generation, TRC_GEN_CURRENT);
    EXPECT_EQ(t.line_code, 4);
    EXPECT_EQ(t.count, 300u);
    EXPECT_EQ(t.list, nullptr);  // the viewer's list stays
    EXPECT_EQ(+t.cfg.length, 1234u);
    EXPECT_EQ(+t.cfg.chn[1].scale_max, 200);
    EXPECT_EQ(oscx_trace_name(t.names, 0, 2), QString::fromUtf8("Vitesse r\303\251f."));
    EXPECT_EQ(oscx_trace_unit(t.names, 2, false), QString::fromUtf8("\302\260"));
    EXPECT_EQ(oscx_trace_unit(t.names, 2, true), "mm/s");
    EXPECT_DOUBLE_EQ(+t.period.seconds, 0.0008);
    ASSERT_EQ(t.samples.size(), 1200u);
    EXPECT_EQ(t.samples[4 * 299 + 1], 2990.0);
}

// Files that fail a check are refused whole: the result carries nothing.
TEST_F(TraceFile, RefusedFiles)
{
    const Bytes good = current_file(10);
    struct Case {
        const char* what;
        Bytes bytes;
        TrcResult expect;
    };
    std::vector<Case> cases;
    for (std::size_t at : {std::size_t(2), std::size_t(140), std::size_t(855), good.size() - 1}) {
        Bytes b = good;
        b[at] ^= 0x10;
        cases.push_back({"a bit changed", b, TRC_WRONG_FILE});
    }
    cases.push_back({"truncated", Bytes(good.begin(), good.end() - 40), TRC_WRONG_FILE});
    {
        Bytes b = current_file(10);
        const std::uint32_t n = 11;  // one more than the file holds, CRC made right
        std::memcpy(&b[32], &n, 4);
        const std::uint16_t crc = ref_crc(&b[2], b.size() - 2);
        b[0] = std::uint8_t(crc);
        b[1] = std::uint8_t(crc >> 8);
        cases.push_back({"count beyond the file", b, TRC_WRONG_FILE});
        std::uint32_t huge = 0xFFFFFFFF;
        std::memcpy(&b[32], &huge, 4);
        const std::uint16_t crc2 = ref_crc(&b[2], b.size() - 2);
        b[0] = std::uint8_t(crc2);
        b[1] = std::uint8_t(crc2 >> 8);
        cases.push_back({"count of 2^32-1", b, TRC_WRONG_FILE});
    }
    cases.push_back({"version 2", current_file(3, 2), TRC_WRONG_FILE});
    cases.push_back({"144 bytes", Bytes(good.begin(), good.begin() + 144), TRC_WRONG_FILE});
    {
        // 145 bytes whose CRC matches: the header is still not there.
        Bytes b(145, 0);
        b[2] = 1;
        const std::uint16_t crc = ref_crc(&b[2], b.size() - 2);
        b[0] = std::uint8_t(crc);
        b[1] = std::uint8_t(crc >> 8);
        cases.push_back({"145 bytes", b, TRC_WRONG_FILE});
    }
    {
        Bytes b(144 + 64, 0);
        std::memcpy(&b[2], &KX1drv_id[1], 25);
        seal_older(b);
        b[150] ^= 1;
        cases.push_back({"older sum", b, TRC_INCOMPATIBLE});
    }
    // Values a reader must not pass on: decimals beyond 10^4, a time axis that is no
    // positive finite length, a period index beyond the KX1 table of the older files.
    auto period = [](double v) { return [v](Bytes& b) { std::memcpy(&b[832], &v, 8); }; };
    cases.push_back(
        {"channel decimals 101", current_with([](Bytes& b) { b[36 + 20 * 2 + 18] = 101; }), TRC_WRONG_FILE});
    cases.push_back({"channel decimals 5", current_with([](Bytes& b) { b[36 + 18] = 5; }), TRC_WRONG_FILE});
    cases.push_back({"trigger decimals 200", current_with([](Bytes& b) { b[132] = 200; }), TRC_WRONG_FILE});
    cases.push_back({"period -3.6e91", current_with(period(-3.6e91)), TRC_WRONG_FILE});
    cases.push_back({"period 0", current_with(period(0.0)), TRC_WRONG_FILE});
    cases.push_back({"period 1e-320", current_with(period(1e-320)), TRC_WRONG_FILE});
    cases.push_back({"period NaN", current_with(period(std::nan(""))), TRC_WRONG_FILE});
    cases.push_back({"period infinite", current_with(period(HUGE_VAL)), TRC_WRONG_FILE});
    cases.push_back({"period 1e308: the axis overflows", current_with(period(1e308)), TRC_WRONG_FILE});
    cases.push_back({"144: period index 28", older144_with([](Bytes& b) { b[32 + 110] = 28; }), TRC_WRONG_FILE});
    cases.push_back({"144: period index 500", older144_with([](Bytes& b) { b[32 + 110] = 0xF4, b[32 + 111] = 1; }),
                     TRC_WRONG_FILE});
    cases.push_back({"144: decimals 101", older144_with([](Bytes& b) { b[32 + 18] = 101; }), TRC_WRONG_FILE});
    cases.push_back({"144: newer data version",
                     older144_with([](Bytes& b) { b[18] = std::uint8_t(KX1ver_pc_version().major + 1); }),
                     TRC_NEWER_VERSION});
    cases.push_back({"128: period index 28", older128_with([](Bytes& b) { b[126] = 28; }), TRC_WRONG_FILE});
    cases.push_back(
        {"128: channel decimals 101", older128_with([](Bytes& b) { b[32 + 16 * 3 + 14] = 101; }), TRC_WRONG_FILE});
    cases.push_back({"128: trigger decimals 9", older128_with([](Bytes& b) { b[112] = 9; }), TRC_WRONG_FILE});
    for (const Case& k : cases) {
        write(path("bad.osq"), k.bytes);
        _Trc_Loaded t;
        t.count = 77;
        EXPECT_EQ(oscx_trace_read(path("bad.osq"), t), k.expect) << k.what;
        EXPECT_EQ(t.count, 77u) << k.what;
        EXPECT_TRUE(t.samples.empty()) << k.what;
    }
    _Trc_Loaded t;
    EXPECT_EQ(oscx_trace_read(path("missing.osq"), t), TRC_NO_FILE);
    write(path("v0.osq"), current_file(3, 0));
    EXPECT_EQ(oscx_trace_read(path("v0.osq"), t), TRC_OK);  // version 0 is accepted
    EXPECT_EQ(t.count, 3u);
    // The edges that stay: 4 decimals, the shortest period, the last KX1 period.
    const Bytes edges[] = {
        current_with([](Bytes& b) {
            for (int c = 0; c < 4; ++c)
                b[36 + 20 * std::size_t(c) + 18] = 4;
            b[132] = 4;
        }),
        current_with(period(1e-9)),
        older144_with([](Bytes& b) { b[32 + 110] = 27; }),
        older128_with([](Bytes& b) { b[126] = 27, b[112] = 4; }),
    };
    for (const Bytes& b : edges) {
        write(path("edge.osq"), b);
        EXPECT_EQ(oscx_trace_read(path("edge.osq"), t), TRC_OK);
    }
    EXPECT_STREQ(t.period.name, "1.5");
    EXPECT_DOUBLE_EQ(+t.period.seconds, 0.028);
}

// More samples than the chart holds: the first 40,001 are kept.
TEST_F(TraceFile, LongFileIsCutToTheChart)
{
    write(path("long.osq"), current_file(40010));
    _Trc_Loaded t;
    ASSERT_EQ(oscx_trace_read(path("long.osq"), t), TRC_OK);
    EXPECT_EQ(t.count, 40001u);
    EXPECT_EQ(t.samples[4 * 40000], 40000.0);
}

// The older first-family format: variable codes mapped into the list of the line,
// the names and units of that list, the period of the KX1 table by index.
TEST_F(TraceFile, Older144)
{
    for (int line : {2, 3}) {
        const _Smp_List& l = oscxset_var_lists[line == 2 ? 0 : 1];
        ASSERT_GT(l.count, 20);
        Bytes b(144 + 5 * 32, 0);
        std::memcpy(&b[2], &KX1drv_id[line - 1], 25);
        b[18] = KX1ver_pc_version().major;  // data version of the recording program
        const std::uint32_t n = 5;
        std::memcpy(&b[28], &n, 4);
        _Osc_Cfg cfg{};
        const std::uint16_t codes[4] = {l.list[3].code, l.list[7].code, 999, l.list[20].code};
        for (int c = 0; c < 4; ++c) {
            cfg.chn[c].var_index = 55;  // not trusted
            cfg.chn[c].var_code = codes[c];
            cfg.chn[c].colour = 0x0000FF;
            cfg.chn[c].flags = 1;
        }
        cfg.period_index = 10;
        cfg.length = 5;
        std::memcpy(&b[32], &cfg, sizeof cfg);
        for (int k = 0; k < 5; ++k) {
            const double s[4] = {double(k), 0, 0, 0};
            std::memcpy(&b[144 + 32 * std::size_t(k)], s, 32);
        }
        seal_older(b);
        write(path("old.osq"), b);
        _Trc_Loaded t;
        ASSERT_EQ(oscx_trace_read(path("old.osq"), t), TRC_OK) << line;
        EXPECT_EQ(t.generation, TRC_GEN_144);
        EXPECT_EQ(t.line_code, line);
        EXPECT_EQ(t.list, l.list);
        EXPECT_EQ(+t.cfg.chn[0].var_index, oscx_find_var_index(codes[0], l.list, l.count));
        EXPECT_EQ(l.list[t.cfg.chn[1].var_index].code, codes[1]);
        EXPECT_EQ(+t.cfg.chn[2].var_index, 0);  // a code the list does not have: its first variable
        EXPECT_EQ(oscx_trace_name(t.names, 2, 1), QString::fromUtf8(l.list[0].name[1]));
        EXPECT_EQ(oscx_trace_name(t.names, 3, 0), QString::fromUtf8(l.list[t.cfg.chn[3].var_index].name[0]));
        EXPECT_EQ(std::string(t.period.name), "20");
        EXPECT_EQ(std::string(t.period.unit), "ms");
        EXPECT_DOUBLE_EQ(+t.period.seconds, 0.011);  // (index + 1) ms, whatever the entry says
        EXPECT_EQ(t.count, 5u);
        EXPECT_EQ(t.samples[4 * 4], 4.0);

        // A newer data version is turned away as incompatible.
        b[18] = std::uint8_t(KX1ver_pc_version().major + 1);
        seal_older(b);
        write(path("newer.osq"), b);
        _Trc_Loaded u;
        EXPECT_EQ(oscx_trace_read(path("newer.osq"), u), TRC_NEWER_VERSION);
        EXPECT_EQ(oscx_trace_message(TRC_NEWER_VERSION), "Incompatible data file!");
    }
}

// The oldest product's format: the configuration built field by field, the names of
// the legacy list, an index past the list falling back to its first variable.
TEST_F(TraceFile, Older128)
{
    Bytes b(128 + 3 * 32 + 1, 0);  // an odd length: the last byte adds as a low byte
    std::memcpy(&b[2], &KX1drv_id[0], 16);
    const std::uint32_t n = 3;
    std::memcpy(&b[28], &n, 4);
    const std::uint8_t idx[4] = {1, 2, 30, 25};
    for (int c = 0; c < 4; ++c) {
        _Trc_Chn128 ch{};
        ch.scale_max = 500 + c;
        ch.scale_min = -500;
        ch.colour = 0x00FF00;
        ch.flags = 0x0103;
        ch.decimals = 2;
        ch.var_index = idx[c];
        std::memcpy(&b[32 + 16 * std::size_t(c)], &ch, 16);
    }
    const std::uint32_t length = 3;
    std::memcpy(&b[116], &length, 4);
    b[120] = 0x05;
    b[121] = 0x01;
    b[122] = 2;
    b[123] = 1;
    b[124] = 3;
    b[125] = 2;
    b[126] = 10;
    for (int k = 0; k < 3; ++k) {
        const double s[4] = {0, double(k), 0, 0};
        std::memcpy(&b[128 + 32 * std::size_t(k)], s, 32);
    }
    seal_older(b);
    write(path("pyr.osq"), b);
    _Trc_Loaded t;
    ASSERT_EQ(oscx_trace_read(path("pyr.osq"), t), TRC_OK);
    EXPECT_EQ(t.generation, TRC_GEN_128);
    EXPECT_EQ(t.line_code, 1);
    EXPECT_EQ(+t.cfg.chn[1].scale_max, 501);
    EXPECT_EQ(+t.cfg.chn[0].flags, 3);
    EXPECT_EQ(+t.cfg.chn[0].res13, 1);
    EXPECT_EQ(+t.cfg.chn[0].decimals, 2);
    EXPECT_EQ(+t.cfg.chn[0].var_code, 0);
    EXPECT_EQ(+t.cfg.chn[2].var_index, 0);
    EXPECT_EQ(+t.cfg.chn[3].var_index, 25);
    EXPECT_EQ(+t.cfg.flags, 5);
    EXPECT_EQ(+t.cfg.res105, 1);
    EXPECT_EQ(+t.cfg.trig_channel, 2);
    EXPECT_EQ(+t.cfg.axis_left, 3);
    EXPECT_EQ(+t.cfg.period_index, 10);
    EXPECT_EQ(oscx_trace_name(t.names, 2, 1), "Signal Null");
    EXPECT_EQ(oscx_trace_name(t.names, 1, 1), QString::fromUtf8(oscxset_legacy_var_list.list[2].name[1]));
    EXPECT_EQ(std::string(t.period.name), "20");
    EXPECT_EQ(t.samples[4 * 2 + 1], 2.0);
}

// Bytes 2..17 choose the reader.
TEST(TraceGeneration, ByTheKx1DriveRecords)
{
    std::uint8_t h[144] = {};
    EXPECT_EQ(oscx_trace_generation(h, sizeof h), TRC_GEN_CURRENT);
    std::memcpy(h + 2, &KX1drv_id[0], 16);
    EXPECT_EQ(oscx_trace_generation(h, sizeof h), TRC_GEN_128);
    std::memcpy(h + 2, &KX1drv_id[2], 16);
    EXPECT_EQ(oscx_trace_generation(h, sizeof h), TRC_GEN_144);
    h[17] ^= 1;  // the type name differs in its last byte
    EXPECT_EQ(oscx_trace_generation(h, sizeof h), TRC_GEN_CURRENT);
}
