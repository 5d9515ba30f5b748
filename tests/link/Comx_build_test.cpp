/*
 * Checks, byte by byte, the frames that the KX2com functions put in the send queue, and the cases
 * in which they queue nothing. A test prepares the link with kx2_test_link_up(), fills the global
 * records the builders read, calls a builder and takes the frame back with kx2_test_take(). Byte 0
 * of a frame is the low byte of its total length; byte 1 is the command shifted left by two, with
 * length bits 8 and 9 below it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Kx2_testutil.h"
#include "core/Bytes.h"
#include "testutil.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

struct BuildCase {
    const char* name;
    std::function<void()> build;
    Bytes expect;
};

// At namespace scope the lambdas reach these without a capture, and they outlive the calls: the
// link keeps a pointer to the object of a pending read.
_Obj_Item g_list[2];
_Obj_Req g_single;
}  // namespace

TEST(Kx2Build, RequestFramesByte4Byte)
{
    kx2_test_link_up();
    Qx.osc.stream.drv_read_index = 0x0102;
    const std::uint16_t codes[4] = {0x0105, 0x22, 0x33, 0x44};  // the low byte is sent
    for (int c = 0; c < 4; ++c)
        Qx.osc.cfg.chn[c].var_code = codes[c];
    Qx.osc.cfg.period_index = 37;  // 1.5 s: code 15000 (0x3A98) in units of 100 us
    Qx.osc.stream.wave_on = 1;
    // The three 16-bit values have six different bytes, so a swapped field or byte order shows up
    // in the expected frames.
    SetDat.gen_type = 2;
    SetDat.gen_speed_amp = 0x0102;
    SetDat.gen_current_amp = 0x0304;
    SetDat.gen_period = 0x0506;
    g_list[0].index = 0x2010;
    g_list[0].subindex = 1;
    g_list[1].index = 0x2011;
    g_list[1].subindex = 2;
    g_single.index = 0x2010;
    g_single.subindex = 1;
    g_single.length = 4;
    // The third member holds the data length from bit 3 upwards: (4 << 3) | 2 is 0x22, as sent in
    // byte 5 of the write frame. A stored write sets bit 7 on top, which gives 0xA2.
    _Wr_Desc d{0x2010, 2, (4 << 3) | 2, {0x44, 0x33, 0x22, 0x11}};

    // Byte order differs by command: block read sends 0x1234 as 34 12, while scope and waveform
    // frames send the high byte first, 0x0102 as 01 02. In the object reads the last argument goes
    // into the top two bits of byte 2: 1 with a count of 2 gives 0x42, and 2 gives 0x80.
    const BuildCase cases[] = {
        {"poll", [] { KX2com_queue_poll(); }, {0x02, 0x00}},
        {"terminal key", [] { KX2com_send_terminal_char('A'); }, {0x03, 0x04, 0x41}},
        {"block read",
         [] {
             std::uint16_t n = 100;
             KX2com_read_block(0x1234, n);
         },
         {0x06, 0x0C, 0x34, 0x12, 0x64, 0x00}},
        {"parameter write, stored",
         [&] { KX2com_write_par_desc(d, nullptr, false, true); },
         {0x0A, 0x10, 0x10, 0x20, 0x02, 0xA2, 0x44, 0x33, 0x22, 0x11}},
        {"parameter write",
         [&] { KX2com_write_par_desc(d, nullptr, false, false); },
         {0x0A, 0x10, 0x10, 0x20, 0x02, 0x22, 0x44, 0x33, 0x22, 0x11}},
        {"image head", [] { KX2com_read_image_head(); }, {0x02, 0x14}},
        {"query", [] { KX2com_send_cmd(3); }, {0x03, 0x1C, 0x03}},
        {"command with value", [] { KX2com_send_cmd_val(10, 0x1234); }, {0x05, 0x20, 0x0A, 0x34, 0x12}},
        {"identify", [] { KX2com_req_ident(); }, {0x02, 0x28}},
        {"scope read", [] { KX2com_read_scope(0); }, {0x04, 0x2C, 0x01, 0x02}},
        {"scope setup", [] { KX2com_scope_setup(); }, {0x08, 0x30, 0x05, 0x22, 0x33, 0x44, 0x3A, 0x98}},
        {"scope update", [] { KX2com_scope_update(); }, {0x08, 0x34, 0x05, 0x22, 0x33, 0x44, 0x3A, 0x98}},
        {"waveform, all",
         [] { KX2com_send_wave_set(0); },
         {0x0B, 0x38, 0x00, 0x01, 0x02, 0x05, 0x06, 0x03, 0x04, 0x01, 0x02}},  // half period, current, speed
        {"waveform, on flag", [] { KX2com_send_wave_set(1); }, {0x05, 0x38, 0x01, 0x00, 0x01}},
        {"waveform, form", [] { KX2com_send_wave_set(2); }, {0x05, 0x38, 0x02, 0x00, 0x02}},
        {"waveform, half period", [] { KX2com_send_wave_set(3); }, {0x05, 0x38, 0x03, 0x05, 0x06}},
        {"waveform, current", [] { KX2com_send_wave_set(4); }, {0x05, 0x38, 0x04, 0x03, 0x04}},
        {"waveform, speed", [] { KX2com_send_wave_set(5); }, {0x05, 0x38, 0x05, 0x01, 0x02}},
        {"flash read", [] { KX2com_read_flash(0x100000); }, {0x06, 0x74, 0x00, 0x00, 0x10, 0x00}},
        {"object list",
         [] { KX2com_read_obj_list(g_list, 2, 1); },
         {0x0A, 0x78, 0x42, 0x00, 0x10, 0x20, 0x01, 0x11, 0x20, 0x02}},
        {"single object",
         [] { KX2com_read_obj(&g_single, 2); },
         {0x09, 0x7C, 0x80, 0x00, 0x10, 0x20, 0x01, 0x04, 0x00}},
    };
    for (const auto& c : cases) {
        c.build();
        ASSERT_EQ(KX2com_queue_count(), 1) << c.name;
        EXPECT_EQ(kx2_test_take(), c.expect) << c.name;
    }
}

TEST(Kx2Build, BlockReadClampsTheCountAndWritesItBack)
{
    kx2_test_link_up();
    std::uint16_t n = 2000;
    KX2com_read_block(0, n);
    EXPECT_EQ(n, 1015);
    auto f = kx2_test_take();
    EXPECT_EQ(rd_le16(f.data() + 4), 1015);
}

TEST(Kx2Build, BlockWriteChunksFlagsAndLimits)
{
    kx2_test_link_up();
    std::vector<std::string> warnings;
    // The callback lambda captures nothing, so it reaches the local list through this static
    // pointer. The callback is set back to null further down, before the list goes out of scope.
    static std::vector<std::string>* sink;
    sink = &warnings;
    KX2com_warning = [](const char* t) { sink->push_back(t); };
    for (int i = 0; i < 8184; ++i)
        Qx.kx2.par[0].raw[i] = std::uint8_t(i);

    // 1,013 bytes: one chunk, first and last, with the store bit
    ASSERT_TRUE(KX2com_write_block_store(Qx.kx2.par[0].raw + 300, 1013));
    auto f = kx2_test_take();
    ASSERT_EQ(f.size(), 1020u);
    EXPECT_EQ(f[0], 0xFC);
    EXPECT_EQ(f[1], 0x1B);  // length bits 8-9 = 3, command 6
    EXPECT_EQ(rd_be16(f.data() + 2), 300);
    EXPECT_EQ(rd_be16(f.data() + 4), 1013);
    // Bit 0 marks the first chunk, bit 1 the last and bit 2 the store request: 1 + 2 + 4 = 7. The
    // plain write below has only the first two, 3.
    EXPECT_EQ(f[6], 0x07);
    EXPECT_EQ(f[7], std::uint8_t(300));
    EXPECT_EQ(Qx.kx2.link.xfer.total, 0u);
    ASSERT_TRUE(KX2com_write_block(Qx.kx2.par[0].raw + 10, 5));
    EXPECT_EQ(kx2_test_take()[6], 0x03);

    // refused: 1,014 bytes, an address outside image 0, a block running past its end
    EXPECT_FALSE(KX2com_write_block(Qx.kx2.par[0].raw, 1014));
    EXPECT_FALSE(KX2com_write_block(Qx.kx2.par[1].raw, 4));
    // 8180 + 10 = 8190 runs past the 8184 bytes of the image.
    EXPECT_FALSE(KX2com_write_block(Qx.kx2.par[0].raw + 8180, 10));
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"Size out of range", "Address out of range", "Address out of range"}));
    EXPECT_EQ(KX2com_queue_count(), 0);
    KX2com_warning = nullptr;

    // a long transfer: 1,014-byte chunks with flags 0 after the first, then the last
    auto& x = Qx.kx2.link.xfer;
    x.start = x.current = 28;
    x.end = 3028;
    x.flags = 3;
    // The transfer's own flags, 3, travel only in the last chunk, moved up by two bits: 0x0C plus
    // the last mark 0x02 is 0x0E. The lengths add up to the range: 1014 + 1014 + 972 = 3028 - 28.
    const std::uint8_t want_flags[3] = {0x01, 0x00, 0x0E};
    const std::uint16_t want_len[3] = {1014, 1014, 972};
    for (int i = 0; i < 3; ++i) {
        KX2com_send_block_chunk(x);
        auto c = kx2_test_take();
        EXPECT_EQ(c[6], want_flags[i]) << i;
        EXPECT_EQ(rd_be16(c.data() + 4), want_len[i]) << i;
        EXPECT_EQ(rd_be16(c.data() + 2), x.current) << i;
        // Sending a chunk sets x.chunk but leaves x.current alone, so the caller has to advance
        // it. The chunks start at 28, 1042 and 2056.
        x.current += x.chunk;
    }
}

TEST(Kx2Build, PreconditionsQueueNothing)
{
    _Wr_Desc d{1, 0, 1 << 3, {1, 0, 0, 0}};
    struct Case {
        const char* name;
        std::function<void()> state;
        std::function<void()> build;
    };
    const Case cases[] = {
        {"write while disconnected", [] { Qx.kx2.link.flags = 0; },
         [&] { KX2com_write_par_desc(d, nullptr, true, false); }},
        {"write on the drive-file image", [] { Qx.kx2.cur_image = 1; },
         [&] { KX2com_write_par_desc(d, nullptr, true, false); }},
        {"query in the boot loader", [] { Qx.kx2.link.stat_flags = DRV_BOOT; }, [] { KX2com_send_cmd(3); }},
        {"query in flash mode", [] { Qx.kx2.link.link_mode = 0; }, [] { KX2com_send_cmd(3); }},
        {"identify while idle", [] { Qx.kx2.link.link_state = 1; }, [] { KX2com_req_ident(); }},
        {"key while disconnected", [] { Qx.kx2.link.flags = 0; }, [] { KX2com_send_terminal_char('x'); }},
        {"poll while idle", [] { Qx.kx2.link.link_state = 1; }, [] { KX2com_queue_poll(); }},
        {"write without a dictionary row", [] {}, [] { KX2com_write_par_cfg(Qx.kx2.par[0].raw + 8); }},
    };
    ExpectMessages missing({"3 INDEX NOT EXIST!"}, UI_ID_OK, ExpectMessages::Required);  // the write without a row
    for (const auto& c : cases) {
        // The link is made good again before each case, so that state() breaks one condition only
        // and nothing carries over from the case before.
        kx2_test_link_up();
        c.state();
        c.build();
        EXPECT_EQ(KX2com_queue_count(), 0) << c.name;
    }
}

TEST(Kx2Build, ListReadsWaitForTheImageAndForThePendingRead)
{
    kx2_test_link_up();
    _Obj_Item list[1];
    Qx.kx2.link.image_flags = 0;
    // True does not mean that a frame was sent: without the image the call returns true and queues
    // nothing. False is the answer while an earlier read is pending.
    EXPECT_TRUE(KX2com_read_obj_list(list, 1, 0));
    EXPECT_EQ(KX2com_queue_count(), 0);
    Qx.kx2.link.image_flags = IMG_READY;
    EXPECT_TRUE(KX2com_read_obj_list(list, 1, 0));
    EXPECT_FALSE(KX2com_read_obj_list(list, 1, 0));
    EXPECT_EQ(KX2com_queue_count(), 1);
    _Obj_Req one;
    // A single-object read has its own pending slot, so the list read still waiting does not hold
    // it up.
    EXPECT_TRUE(KX2com_read_obj(&one, 0));
    EXPECT_FALSE(KX2com_read_obj(&one, 0));
    EXPECT_EQ(KX2com_queue_count(), 2);

    // a read the full queue refuses leaves nothing pending
    kx2_test_link_up();
    // Enough commands to fill the queue. The reads below still return true, but their pending
    // pointers must be null, or later reads would be refused while waiting for a reply to a frame
    // never sent.
    for (int i = 0; i < 200; ++i)
        KX2com_send_cmd(1);
    EXPECT_TRUE(KX2com_read_obj_list(list, 1, 0));
    EXPECT_EQ(Qx.kx2.link.list_pending.load(), nullptr);
    EXPECT_TRUE(KX2com_read_obj(&one, 0));
    EXPECT_EQ(Qx.kx2.link.obj_pending.load(), nullptr);
}

TEST(Kx2Build, StoredWriteCopiesTheVariableIntoTheShadowImage)
{
    kx2_test_link_up();
    std::uint8_t* v = Qx.kx2.par[0].raw + 400;
    wr_le32(v, 0xA1B2C3D4);
    _Wr_Desc d{0x2000, 0, (4 << 3), {0xD4, 0xC3, 0xB2, 0xA1}};
    // The last argument asks for storing. Without it the shadow image, par[2], keeps its zero;
    // with it the variable is copied to the same offset, 400.
    KX2com_write_par_desc(d, v, true, false);
    EXPECT_EQ(rd_le32(Qx.kx2.par[2].raw + 400), 0u);
    KX2com_write_par_desc(d, v, true, true);
    EXPECT_EQ(rd_le32(Qx.kx2.par[2].raw + 400), 0xA1B2C3D4u);
    // The copy takes the four bytes given by the descriptor's length and stops there.
    EXPECT_EQ(Qx.kx2.par[2].raw[404], 0);
}
