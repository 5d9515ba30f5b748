// The cam block (eight cams in one pool), the cam file and the moves between the block
// and the editor's working copy.
#include <gtest/gtest.h>

#include <QString>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "cam/Kx2cam.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "model/Kx2init.h"
#include "testutil.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// A missing file gives an empty vector. The extra parentheses around the first iterator keep the
// line from being read as a function declaration.
Bytes read_all(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void write_all(const std::string& path, const Bytes& b)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Counts 24, 14, 7, 10, 20, 20, 0, 0; every point holds 100 * cam + its index.
_Cam_Blk sample_block()
{
    _Cam_Blk b{};
    const std::uint16_t counts[8] = {24, 14, 7, 10, 20, 20, 0, 0};
    // Runs on across the cams, as they lie in the pool without gaps: cam 3 starts at 24 + 14 + 7 =
    // 45, and the last point used is 94.
    std::uint16_t p = 0;
    for (unsigned k = 0; k < 8; ++k) {
        b.count[k] = counts[k];
        for (unsigned i = 0; i < counts[k]; ++i)
            b.point[p++] = std::uint16_t(100 * k + i);
    }
    for (unsigned i = p; i < 1024; ++i)
        b.point[i] = 0xDEAD;  // past the last cam: no meaning, kept as it is
    return b;
}

// Selects drive entry 0 for the file header and English for the message texts. Both are globals,
// and TearDown moves the drive selection to 1.
struct CamBlock : ::testing::Test {
    ScratchDir dir;
    void SetUp() override
    {
        KX2ver_set_id_version();
        KX2drv_id_select(0);
        SetDat.language = 1;
    }
    void TearDown() override { KX2drv_id_select(1); }
    QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }
};
}  // namespace

TEST_F(CamBlock, CamStartsAndFreePoints)
{
    const _Cam_Blk b = sample_block();
    EXPECT_EQ(KX2cam_block_free_points(b), 929);
    EXPECT_EQ(KX2cam_block_cam_start(b, 0), b.point);
    EXPECT_EQ(KX2cam_block_cam_start(b, 3), b.point + 45);
    // A cam number above 7 is treated as 7. Cams 6 and 7 are empty, so cam 7 starts at 95, right
    // behind the last point.
    EXPECT_EQ(KX2cam_block_cam_start(b, 8), KX2cam_block_cam_start(b, 7));
    EXPECT_EQ(KX2cam_block_cam_start(b, 200), b.point + 95);
    _Cam_Blk full{};
    for (auto& c : full.count)
        c = 200;  // 1,600 points: the free count wraps as 16-bit, the start of cam 7 is past the pool
    // 1024 - 1600 is -576, which reads as 64960 in 16 bits. Cam 7 would start at 7 * 200 = 1400,
    // beyond the 1024 points, hence the null pointer.
    EXPECT_EQ(KX2cam_block_free_points(full), std::uint16_t(1024 - 1600));
    EXPECT_EQ(KX2cam_block_cam_start(full, 7), nullptr);
}

// Storing the edited cam moves the later cams with it; cams before it stay.
TEST_F(CamBlock, StoreMovesTheLaterCams)
{
    struct Case {
        std::uint16_t cam, new_count;
        int shift;  // how far cams k+1..7 move
    };
    // Cam 2 holds 7 points: it grows to 9, then shrinks to 5. Cam 7 grows from empty with no cam
    // behind it to move, and cam 0 keeps its count.
    for (const Case c : {Case{2, 9, 2}, Case{2, 5, -2}, Case{7, 30, 0}, Case{0, 24, 0}}) {
        SCOPED_TRACE(c.cam * 1000 + c.new_count);
        _AppCam& a = Qx.kx2.app.cam;
        a.block = sample_block();
        // The store changes the block in place, so the expected positions are worked out from this
        // copy.
        const _Cam_Blk before = a.block;
        KX2cam_load_cam(c.cam);
        ASSERT_EQ(a.count, before.count[c.cam]);
        for (unsigned i = 0; i < a.count; ++i)
            ASSERT_EQ(a.points[i], 100 * c.cam + i);
        for (unsigned i = a.count; i < 1024; ++i)
            ASSERT_EQ(a.points[i], 0);
        // Values from 5000 up occur nowhere in the sample block, so a point left over from the old
        // cam cannot pass for a new one.
        for (unsigned i = 0; i < c.new_count; ++i)
            a.points[i] = std::uint16_t(5000 + i);
        a.count = c.new_count;
        KX2cam_store_cam(c.cam);

        EXPECT_EQ(a.block.count[c.cam], c.new_count);
        const unsigned start = KX2cam_block_cam_start_index(before, c.cam);
        EXPECT_EQ(std::memcmp(a.block.point, before.point, start * 2), 0) << "cams before are untouched";
        for (unsigned i = 0; i < c.new_count; ++i)
            ASSERT_EQ(a.block.point[start + i], 5000 + i);
        const unsigned old_end = start + before.count[c.cam];
        const unsigned used = 1024 - KX2cam_block_free_points(before);
        // For cam 2 growing to 9, the points at 45 to 94 must turn up at 47 to 96. The cast to int
        // keeps the sum signed when the shift is negative.
        for (unsigned i = old_end; i < used; ++i)
            ASSERT_EQ(a.block.point[int(i) + c.shift], before.point[i]) << i;
        if (c.shift < 0) {  // the old last positions keep stale values
            for (unsigned i = used + c.shift; i < used; ++i)
                EXPECT_EQ(a.block.point[i], before.point[i]);
        }
        for (unsigned k = 0; k < 8; ++k)
            EXPECT_EQ(a.block.count[k], k == c.cam ? c.new_count : before.count[k]);
    }
}

// A block whose counts break the pool (read from a drive or a file) never takes the
// working copy or the store past the pool's end.
TEST_F(CamBlock, BrokenCountsStayInsideThePool)
{
    _AppCam& a = Qx.kx2.app.cam;
    a.block = {};
    a.block.count[0] = 1000;
    a.block.count[1] = 900;
    a.block.count[2] = 500;
    KX2cam_load_cam(1);
    // Cam 1 claims 900 points from position 1000, but only 24 fit before the pool ends at 1024, so
    // the load cuts the count to 24.
    EXPECT_EQ(a.cam_start, 1000);
    EXPECT_EQ(a.count, 24);
    a.count = 24;
    KX2cam_store_cam(1);
    EXPECT_EQ(a.block.count[1], 24);
    KX2cam_load_cam(2);  // starts past the pool: empty
    EXPECT_EQ(a.count, 0);
    // Nothing is compared afterwards: the point is that storing an empty cam at the pool's end
    // completes.
    KX2cam_store_cam(2);
}

TEST_F(CamBlock, WrittenFileAndItsReadBack)
{
    const _Cam_Blk b = sample_block();
    ASSERT_TRUE(KX2cam_write_file(path("sub/cam.cam"), b));  // the folder is created
    const Bytes f = read_all(dir.file("sub/cam.cam"));
    // 26 header bytes and the block: eight 16-bit counts and 1024 16-bit points, 16 + 2048 = 2064.
    ASSERT_EQ(f.size(), 2090u);
    EXPECT_EQ(utx_xor(f.data(), f.size()), 0);
    EXPECT_EQ(f[1], KX2drv_id_cur->line_code);
    EXPECT_EQ(std::memcmp(f.data() + 2, reinterpret_cast<const std::uint8_t*>(KX2drv_id_cur) + 1, 15), 0);
    EXPECT_EQ(f[17], reinterpret_cast<const std::uint8_t*>(KX2drv_id_cur)[16]);
    EXPECT_EQ(f[18], reinterpret_cast<const std::uint8_t*>(KX2drv_id_cur)[17]);
    EXPECT_EQ(f[19], 4);
    EXPECT_EQ(std::memcmp(f.data() + 26, &b, sizeof b), 0);

    std::uint8_t buf[2090] = {};
    ASSERT_TRUE(KX2cam_load_file(nullptr, path("sub/cam.cam"), buf));
    EXPECT_EQ(std::memcmp(buf, f.data(), f.size()), 0);
    std::uint8_t version[2] = {};
    EXPECT_TRUE(KX2cam_read_file(path("sub/cam.cam"), buf, sizeof buf, version));
    EXPECT_EQ(version[0], f[17]);
    EXPECT_EQ(version[1], f[18]);
}

TEST_F(CamBlock, LoadRefusesWhatIsNoCamFile)
{
    ASSERT_TRUE(KX2cam_write_file(path("good.cam"), sample_block()));
    const Bytes good = read_all(dir.file("good.cam"));
    struct Case {
        const char* what;
        Bytes file;
        bool ok;
    };
    Bytes longer = good;
    longer.push_back(0);  // still XORs to 0
    Bytes bad_check = good;
    bad_check[0] ^= 1;
    Bytes drive_kind = good;
    drive_kind[19] = 1;
    // Byte 19 went from 4 to 1, so the check byte is changed by the same difference. The file
    // still XORs to 0 and is refused for its kind alone.
    drive_kind[0] ^= 4 ^ 1;
    Bytes shorter(good.begin(), good.end() - 2);
    // Takes the two dropped bytes out of the check byte as well, which leaves the length as the
    // only error.
    shorter[0] ^= good[good.size() - 1] ^ good[good.size() - 2];
    // Counts of 912 + 912 points: each within its range, together past the pool.
    Bytes over_pool = good;
    // Low byte first, 0x90 and 0x03 make 0x0390 = 912 for each of the first two cams. Together
    // they need 1824 of the 1024 points.
    over_pool[26] = over_pool[28] = 0x90;
    over_pool[27] = over_pool[29] = 0x03;
    over_pool[0] = utx_xor(over_pool.data() + 1, over_pool.size() - 1);
    Bytes other_line = good;  // another product line and version: accepted
    other_line[1] ^= 0x07;
    other_line[17] ^= 0x30;
    other_line[0] ^= 0x07 ^ 0x30;
    const Case cases[] = {
        {"longer", longer, false},   {"check byte", bad_check, false},           {"drive kind", drive_kind, false},
        {"shorter", shorter, false}, {"counts past the pool", over_pool, false}, {"other line", other_line, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tests the test data: only the "check byte" case may fail the XOR, so every other refusal
        // must come from a different rule.
        ASSERT_EQ(utx_xor(c.file.data(), c.file.size()) == 0, std::string(c.what) != "check byte");
        write_all(dir.file("t.cam"), c.file);
        std::uint8_t buf[2090];
        // A fill pattern, so that a single byte written by a refused load would be noticed.
        std::memset(buf, 0x5A, sizeof buf);
        if (c.ok) {
            EXPECT_TRUE(KX2cam_load_file(nullptr, path("t.cam"), buf));
            EXPECT_EQ(std::memcmp(buf, c.file.data(), sizeof buf), 0);
        } else {
            ExpectMessages box({"Corrupted Data or Invalid File !"}, UI_ID_OK, ExpectMessages::Required);
            EXPECT_FALSE(KX2cam_load_file(nullptr, path("t.cam"), buf));
            for (std::uint8_t x : buf)
                ASSERT_EQ(x, 0x5A) << "a refused file leaves the buffer";
        }
    }
    std::uint8_t buf[2090];
    EXPECT_FALSE(KX2cam_load_file(nullptr, QString(), buf));  // no message
    EXPECT_FALSE(KX2cam_load_file(nullptr, path("missing.cam"), buf));
}
