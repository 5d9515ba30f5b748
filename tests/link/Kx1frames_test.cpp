// KX1 link without a port: frame bytes of the builders, the send queue and the reply
// handlers fed through the frame parser.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "link/Kx1queue_priv.h"
#include "link/Kx1str.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx1init.h"
#include "testutil.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// The fixture drives the link code with no port open: builders put frames in the send queue,
// head_frame() shows what would go out, and feed() plays the drive's answer into the frame parser.
// All of it works on the globals Qx and SetDat. SetUp resets only Qx.kx1 and the queue, so a test
// that changes Qx.osc or SetDat has to set the values it relies on.
class Kx1Frames : public ::testing::Test {
protected:
    void SetUp() override
    {
        KX1ser_queue_clear();
        globvar_reset(Qx.kx1);
        // The two numbers come back as bytes 2 and 3 of the standing identify frame, 0x03 0x16,
        // which BuilderFrameBytes checks.
        kx1_queue_make_standing(3, 22);
        _Kx1_Link& l = Qx.kx1.link;
        // Builders queue nothing unless the link is marked compatible, so without these flags most
        // tests would look at an empty queue.
        l.flags = KX1_LINK_CONNECTED | KX1_LINK_COMPATIBLE;
        l.link_mode = 1;
        l.req_mode = 1;
        // feed() returns the result of kx1_reply_wait(0), so a test must not start with a reply
        // left over from the one before.
        kx1_reply_drain();
    }
    void TearDown() override { KX1ser_queue_clear(); }

    // The head frame as it goes out, CRC included.
    static Bytes head_frame()
    {
        // Works on a copy and does not pop, so a second call shows the same frame again. A test
        // that wants the next frame calls KX1ser_queue_pop() first.
        _Kx1_Tx_Node n;
        KX1ser_queue_next(n);
        KX1ser_write_frame(n);
        return Bytes(n.bytes, n.bytes + n.len);
    }
    static Bytes with_crc(Bytes f)
    {
        // The CRC is taken before the vector grows and is appended low byte first, which makes the
        // CRC over the whole frame 0. For {6, 10, 3, 22} it is 0x90A1, so A1 90 follows.
        const std::uint16_t c = kx1_crc16(f.data(), f.size());
        f.push_back(std::uint8_t(c));
        f.push_back(std::uint8_t(c >> 8));
        return f;
    }
    // Feeds a whole reply frame to the parser as the receive thread would.
    static bool feed(std::uint8_t cmd, const Bytes& payload, bool break_crc = false)
    {
        // The length byte counts the whole frame: itself, the command, the payload and two CRC
        // bytes. A 2-byte payload gives 6. The largest payload it can describe is 251 bytes (255
        // in all); a longer one would wrap the byte.
        Bytes f = {std::uint8_t(payload.size() + 4), cmd};
        f.insert(f.end(), payload.begin(), payload.end());
        f = with_crc(f);
        if (break_crc)
            f.back() ^= 1;
        _Kx1_Link& l = Qx.kx1.link;
        // The parser is entered with rx_lock already held, as std::mutex is not recursive it must
        // not take this lock itself. The guard lasts until the return, so it also covers the wait,
        // which is given 0.
        std::lock_guard<std::mutex> g(l.rx_lock);
        std::memcpy(l.rx_buf, f.data(), f.size());
        l.rx_count = std::uint16_t(f.size());
        KX1ser_parse_frame();
        // True means that the parser took the frame as an answer to a request, not that its
        // contents were used: unknown commands and replies of a wrong length also give true.
        return kx1_reply_wait(0);
    }
    static Bytes status_bytes(std::uint8_t fill)
    {
        // Rising bytes make a field read from the wrong offset show up as a wrong value. Bytes 0
        // and 1 are the flags word and stay 0, because bit 0 there means boot loader and would
        // keep the rest from being decoded.
        Bytes s(28);
        for (int i = 0; i < 28; ++i)
            s[i] = std::uint8_t(fill + i);
        s[0] = 0;
        s[1] = 0;
        return s;
    }
};
}  // namespace

TEST_F(Kx1Frames, CrcCheckValuesAndZeroOverWholeFrame)
{
    // 0x4B37 for "123456789" is the published check value of CRC-16/MODBUS.
    EXPECT_EQ(kx1_crc16(reinterpret_cast<const std::uint8_t*>("123456789"), 9), 0x4B37);
    EXPECT_EQ(kx1_crc16(reinterpret_cast<const std::uint8_t*>("abc"), 3), 0x5749);
    const Bytes f = with_crc({6, 10, 3, 22});
    EXPECT_EQ(kx1_crc16(f.data(), f.size()), 0);
}

TEST_F(Kx1Frames, BuilderFrameBytes)
{
    // The standing nodes are shared by the whole link, so the CRC is written into copies.
    _Kx1_Tx_Node id = kx1_ident_node;
    KX1ser_write_frame(id);
    EXPECT_EQ(Bytes(id.bytes, id.bytes + id.len), (Bytes{0x06, 0x0A, 0x03, 0x16, 0xA1, 0x90}));
    _Kx1_Tx_Node poll = kx1_poll_node;
    KX1ser_write_frame(poll);
    EXPECT_EQ(Bytes(poll.bytes, poll.bytes + poll.len), (Bytes{0x04, 0x00, 0x03, 0x70}));

    // Each build function must leave its frame at the head of an empty queue. They are plain
    // function pointers, so the lambdas capture nothing and pass values through the globals.
    struct Case {
        const char* what;
        void (*build)();
        Bytes want;
    };
    const Case cases[] = {
        {"write 16-bit 1234h, general 0044h",
         [] {
             // After length and command come the index 0044h, a word with the flags, and the value
             // widened to four bytes, high byte first: 00 00 12 34.
             Qx.kx1.par[0].can_node_id = 0x1234;
             KX1ser_write_par(&Qx.kx1.par[0].can_node_id, 0, 0);
         },
         {0x0C, 0x04, 0x00, 0x44, 0x00, 0x10, 0x00, 0x00, 0x12, 0x34, 0x4A, 0x48}},
        {"write with store flag",
         [] {
             // The third argument is the store flag. It adds 0x80 to byte 5, turning 0x10 into
             // 0x90, and leaves the rest as above except for the CRC.
             Qx.kx1.par[0].can_node_id = 0x1234;
             KX1ser_write_par(&Qx.kx1.par[0].can_node_id, 0, 1);
         },
         with_crc({0x0C, 0x04, 0x00, 0x44, 0x00, 0x90, 0x00, 0x00, 0x12, 0x34})},
        {"block read clamps 300 to 251",
         [] {
             // The count is passed by reference and comes back clamped, so the caller learns how
             // much was really asked for. 251 is the most that a reply can carry, since 251 + 4
             // fills the length byte.
             std::uint16_t n = 300;
             KX1ser_read_block(0x0102, n);
             EXPECT_EQ(n, 251);
         },
         with_crc({0x07, 0x03, 0x01, 0x02, 0xFB})},
        {"terminal key", [] { KX1ser_send_terminal_char('A'); }, with_crc({0x05, 0x01, 'A'})},
        {"image head", [] { KX1ser_read_image_head(); }, with_crc({0x04, 0x05})},
        {"query", [] { KX1ser_send_cmd(3); }, with_crc({0x05, 0x07, 0x03})},
        {"command with value", [] { KX1ser_send_cmd_val(4, 0); }, with_crc({0x06, 0x08, 0x04, 0x00})},
        {"scope setup",
         [] {
             // The codes are 0x101 to 0x104, but only their low bytes, 1 to 4, go into the frame.
             // The period index follows as a 16-bit word, high byte first.
             for (int c = 0; c < 4; ++c)
                 Qx.osc.cfg.chn[c].var_code = std::uint16_t(0x100 + c + 1);
             Qx.osc.cfg.period_index = 27;
             KX1ser_scope_setup();
         },
         with_crc({0x0A, 0x0C, 1, 2, 3, 4, 0x00, 0x1B})},
        {"scope read",
         [] {
             Qx.osc.stream.drv_read_index = 0x0203;
             KX1ser_read_scope(0);
         },
         with_crc({0x06, 0x0B, 0x02, 0x03})},
        // Generator: the block carries half period, current, speed; settings 3, 4, 5 alone.
        {"waveform, all", [] { KX1ser_send_wave_set(0); },
         with_crc({0x0D, 0x0E, 0x00, 0x01, 0x02, 0x05, 0x06, 0x03, 0x04, 0x01, 0x02})},
        {"waveform, half period", [] { KX1ser_send_wave_set(3); }, with_crc({0x07, 0x0E, 0x03, 0x05, 0x06})},
        {"waveform, current", [] { KX1ser_send_wave_set(4); }, with_crc({0x07, 0x0E, 0x04, 0x03, 0x04})},
        {"waveform, speed", [] { KX1ser_send_wave_set(5); }, with_crc({0x07, 0x0E, 0x05, 0x01, 0x02})},
        {"scope read carries the changed speed as setting 5",
         [] {
             KX1ser_send_wave_set(0);  // every setting noted as sent
             KX1ser_queue_clear();
             // Only the speed now differs from what was noted as sent, so the read request grows
             // from 6 to 9 bytes: setting number 5 and then 0A 0B.
             SetDat.gen_speed_amp = 0x0A0B;
             Qx.osc.stream.gen_live = 1;
             Qx.osc.stream.drv_read_index = 0x0203;
             KX1ser_read_scope(0);
             Qx.osc.stream.gen_live = 0;
         },
         with_crc({0x09, 0x0B, 0x02, 0x03, 0x05, 0x0A, 0x0B})},
    };
    Qx.osc.stream.capturing = 0;
    Qx.osc.stream.wave_on = 1;
    for (const Case& c : cases) {
        // Set again before every case because the last one changes the speed. All six value bytes
        // differ, so a swapped pair or a wrong order in the block would show.
        SetDat.gen_type = 2;
        SetDat.gen_speed_amp = 0x0102;
        SetDat.gen_current_amp = 0x0304;
        SetDat.gen_period = 0x0506;
        KX1ser_queue_clear();
        c.build();
        EXPECT_EQ(head_frame(), c.want) << c.what;
    }
    Qx.osc.stream.wave_on = 0;
}

// Writes 500 bytes as 245 + 245 + 10. Only one chunk is queued at a time; the drive's
// acknowledgement is what queues the next one, so the loop pops and answers in turn.
TEST_F(Kx1Frames, BlockWriteChunksAndFlags)
{
    _Kx1_Xfer& x = Qx.kx1.link.xfer;
    x.current = 0;
    x.end = 500;
    x.total = 500;
    for (int i = 0; i < 500; ++i)
        x.data[i] = std::uint8_t(i);
    KX1ser_write_block(x, 0);
    struct Want {
        unsigned n;
        std::uint8_t flags;
        unsigned off;
    };
    // Flag 1 marks a chunk with more to follow and 2 the last one. At offset 490 only 10 bytes are
    // left, so the third chunk carries 2.
    const Want want[] = {{245, 1, 0}, {245, 1, 245}, {10, 2, 490}};
    for (const Want& w : want) {
        const Bytes f = head_frame();
        // Eight bytes surround the data: length, command, two of offset, count, flags and two of
        // CRC.
        ASSERT_EQ(f.size(), 8 + w.n);
        EXPECT_EQ(f[1], 6);
        EXPECT_EQ(rd_be16(&f[2]), w.off);
        EXPECT_EQ(f[4], w.n);
        EXPECT_EQ(f[5], w.flags);
        // Data byte i holds the low byte of i, so the first byte of a chunk proves where it was
        // taken from: 490 gives 234.
        EXPECT_EQ(f[6], std::uint8_t(w.off));
        KX1ser_queue_pop();
        // The acknowledgement sends the next chunk.
        EXPECT_TRUE(feed(6, {}));
    }
    // The acknowledgement of the last chunk queues nothing, and current has reached end.
    EXPECT_EQ(KX1ser_queue_count(), 0);
    EXPECT_EQ(x.current, 500);

    x.current = 0;
    x.end = 100;
    // 100 bytes fit one chunk, so it is the last one at once (2). The second argument 3 adds 8,
    // which 0 did not do above.
    KX1ser_write_block(x, 3);
    EXPECT_EQ(head_frame()[5], 2 | 8);
}

TEST_F(Kx1Frames, ReplyTimeoutByBaud)
{
    // The times are not a formula of the rate: 4800 gets 1000 ms although the faster 9600 gets
    // 1200.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {9600, 1200},  {19200, 700},  {38400, 450}, {56000, 220}, {57600, 200},
        {115200, 150}, {128000, 150}, {250000, 80}, {256000, 80}, {4800, 1000},
    };
    for (auto [baud, ms] : cases)
        EXPECT_EQ(KX1ser_reply_timeout(baud), ms) << baud;
}

// Nothing is checked after each refused call. The queue starts empty, so the count of 0 at the end
// covers all five builder calls together.
TEST_F(Kx1Frames, BuildersRefuseWithoutCompatibleLink)
{
    Qx.kx1.link.flags = KX1_LINK_CONNECTED;  // not compatible
    std::uint16_t n = 10;
    KX1ser_read_block(0, n);
    KX1ser_send_cmd(1);
    Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_COMPATIBLE;
    Qx.kx1.link.stat_flags = 1;  // boot loader
    KX1ser_send_cmd(1);
    Qx.kx1.link.stat_flags = 0;
    Qx.kx1.cur_image = 1;  // the drive-file page edits
    KX1ser_write_par(&Qx.kx1.par[0].can_node_id, 1, 0);
    Qx.kx1.cur_image = 0;
    // Cleared first so that the text compared below can only come from the call that follows.
    KX1bus_clear_last_message();
    ExpectMessages missing({"1 INDEX NOT EXIST!"}, UI_ID_OK, ExpectMessages::Required);
    KX1ser_write_par(kx1par_bytes(Qx.kx1.par[0]) + 22, 1, 0);  // no dictionary row
    EXPECT_EQ(KX1bus_last_message(), "1 INDEX NOT EXIST!");
    EXPECT_EQ(KX1ser_queue_count(), 0);
}

// Four writes of one parameter leave three nodes: value 1 at the head, value 3 in place of 2, and
// value 4 on its own because of its store flag.
TEST_F(Kx1Frames, QueueCoalescesBehindHeadAndRefusesBeyond200)
{
    _Kx1_Par& p = Qx.kx1.par[0];
    p.can_node_id = 1;
    KX1ser_write_par(&p.can_node_id, 1, 0);  // head: never changed
    p.can_node_id = 2;
    KX1ser_write_par(&p.can_node_id, 1, 0);
    p.can_node_id = 3;
    KX1ser_write_par(&p.can_node_id, 1, 0);  // replaces the second
    p.can_node_id = 4;
    KX1ser_write_par(&p.can_node_id, 1, 1);  // store flag differs: own node
    EXPECT_EQ(KX1ser_queue_count(), 3);
    // Byte 9 is the low byte of the written value, the last one before the CRC.
    EXPECT_EQ(head_frame()[9], 1);
    KX1ser_queue_pop();
    EXPECT_EQ(head_frame()[9], 3);

    KX1ser_queue_clear();
    // Equal commands are not merged, unlike writes of one parameter, so they fill the queue. The
    // last five of the 205 are refused.
    for (int i = 0; i < 205; ++i)
        KX1ser_send_cmd(1);
    EXPECT_EQ(KX1ser_queue_count(), 200);
}

TEST_F(Kx1Frames, HeldWritesLetKeysOvertakeAndSentNodeIsPoppedOnce)
{
    KX1ser_write_par(&Qx.kx1.par[0].can_node_id, 0, 0);
    KX1ser_send_terminal_char('x');
    // While this bit is set the queue skips parameter writes but still hands out other nodes, so
    // the key queued second goes first. With only the write left, the standing poll is returned
    // instead.
    Qx.kx1.link.stat_flags = 0x08;  // the drive holds writes back
    _Kx1_Tx_Node n;
    KX1ser_queue_next(n);
    EXPECT_EQ(n.bytes[1], 1);
    // Pops by the id of the node that was handed out, since the node sent need not be the head:
    // here the write is still in front of it.
    KX1ser_queue_pop_sent(n.id);
    KX1ser_queue_next(n);
    EXPECT_EQ(n.id, KX1_NODE_POLL);  // the write waits
    Qx.kx1.link.stat_flags = 0;
    KX1ser_queue_next(n);
    EXPECT_EQ(n.bytes[1], 4);
    // The head went away meanwhile (cleared by a window): the sent id no longer pops.
    KX1ser_send_cmd(5);
    // n still holds the id of the write removed here. Popping whatever is at the head would now
    // lose the query, which was never sent; it travels as command 7, hence the check below.
    KX1ser_queue_remove_cmd(4);
    KX1ser_queue_pop_sent(n.id);
    EXPECT_TRUE(KX1ser_queue_has_cmd(7));
}

TEST_F(Kx1Frames, FramesWithBadCrcOrOwnIdentifyLengthAreDropped)
{
    EXPECT_FALSE(feed(0, status_bytes(1), true));
    // These are the same first four bytes as the identify request. An echo of it must not pass for
    // the drive's answer, which has 52 bytes of payload.
    EXPECT_FALSE(feed(10, {3, 22}));  // 6 bytes: the program's own identify frame
    EXPECT_TRUE(feed(10, Bytes(52, 0)));
    EXPECT_TRUE(feed(20, {}));  // unknown replies are dropped but answer the request
}

// Versions are major * 256 + minor, so 777 is 3.09 and 776 is 3.08. Byte i of the frame holds 0x10
// + i, which lets each expected value be read back as an offset.
TEST_F(Kx1Frames, StatusLayoutBeforeAndFromVersion777)
{
    Bytes s(28);
    for (int i = 0; i < 28; ++i)
        s[i] = std::uint8_t(0x10 + i);
    s[0] = 0x00;
    s[1] = 0x08;
    struct Case {
        std::uint16_t ver;
        std::uint16_t w8, w10;
        std::int32_t speed;
        std::uint8_t io0;
    };
    // Up to 776 word8 and word10 start at bytes 10 and 12, speed is 16 bits at 14 and io[0] is
    // byte 8. From 777 the words start at 8 and 10, speed is 32 bits at 12 and io[0] is byte 26.
    // The alarm at 4, current at 16 and heatsink at 24 do not move.
    const Case cases[] = {
        {776, 0x1A1B, 0x1C1D, std::int16_t(0x1E1F), 0x18},
        {777, 0x1819, 0x1A1B, 0x1C1D1E1F, 0x2A},
    };
    for (const Case& c : cases) {
        Qx.kx1.link.drive_version = c.ver;
        EXPECT_TRUE(feed(0, s));
        const _Ser_Stat& st = Qx.kx1.link.stat;
        EXPECT_EQ(st.flags, 0x0008);
        EXPECT_EQ(st.alarm, 0x14151617u) << c.ver;
        EXPECT_EQ(st.word8, c.w8) << c.ver;
        EXPECT_EQ(st.word10, c.w10) << c.ver;
        EXPECT_EQ(st.speed, c.speed) << c.ver;
        EXPECT_EQ(st.current, 0x2021);
        EXPECT_EQ(st.heatsink, 0x2829);
        EXPECT_EQ(st.io[0], c.io0) << c.ver;
        EXPECT_EQ(Qx.kx1.link.stat_flags, 0x0008);
    }
    // Negative 16-bit speed of the old layout is sign-extended.
    Qx.kx1.link.drive_version = 776;
    // 0xFF9C is -100 as a signed 16-bit number; without sign extension it would read 65436.
    s[14] = 0xFF;
    s[15] = 0x9C;
    feed(0, s);
    EXPECT_EQ(Qx.kx1.link.stat.speed, -100);
    // The boot loader keeps only the flags.
    s[1] = 0x01;
    // The frame still carries an alarm value at byte 4, yet alarm must read 0: with bit 0 set
    // those bytes are not taken as status.
    feed(0, s);
    EXPECT_EQ(Qx.kx1.link.stat.alarm, 0u);
    EXPECT_EQ(Qx.kx1.link.stat.flags, 1);
}

// Four characters written from 4198 land at 4198, 4199, 0 and 1. The closing zero does not advance
// the write position, so it ends at 2 and not 3.
TEST_F(Kx1Frames, TerminalTextWrapsAt4200)
{
    Qx.kx1.link.term_wr = 4198;
    Bytes msg = {'a', 'b', 'c', 'd', 0};
    EXPECT_TRUE(feed(1, msg));
    EXPECT_EQ(Qx.kx1.link.term[4198], 'a');
    EXPECT_EQ(Qx.kx1.link.term[4199], 'b');
    EXPECT_EQ(Qx.kx1.link.term[0], 'c');
    EXPECT_EQ(Qx.kx1.link.term_wr, 2);
}

TEST_F(Kx1Frames, DriveTextArgumentsHighByteFirst)
{
    // A message is the format text with its closing zero, followed by the arguments packed without
    // padding: 4 bytes for an integer, 8 for a double, and strings with their own closing zero.
    auto fmt = [](Bytes m) {
        char out[300];
        KX1str_format_drive_msg(out, sizeof out, m.data(), m.size());
        return std::string(out);
    };
    EXPECT_EQ(fmt({'%', 'd', 0, 0x00, 0x00, 0x01, 0x00}), "256");
    EXPECT_EQ(fmt({'%', 'd', 0, 0xFF, 0xFF, 0xFF, 0xFE}), "-2");
    EXPECT_EQ(fmt({'T', '=', '%', '.', '2', 'f', 0, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}), "T=1.50");
    EXPECT_EQ(fmt({'%', 's', '/', '%', 's', 0, 'a', 'b', 0, 'c', 0}), "ab/c");
    EXPECT_EQ(fmt({'x', '%', 'n', '%', '%', 0}), "x%");
    EXPECT_EQ(fmt({'p', 'l', 'a', 'i', 'n', 0}), "plain");
    // Arguments missing from the message print nothing; nothing is read beyond it.
    EXPECT_EQ(fmt({'%', 'x', '|', '%', 's', 0, 0, 0}), "|");
    // A width from the drive cannot make the output outgrow its buffer.
    char small[8];
    const Bytes wide = {'%', '9', '9', '9', '9', 'd', 0, 0, 0, 0, 1};
    // The result is the length really stored, unlike snprintf, which returns the length that would
    // have been needed.
    EXPECT_LT(KX1str_format_drive_msg(small, sizeof small, wide.data(), wide.size()), 8);
}

TEST_F(Kx1Frames, BlockReadAcceptsOnlyTheRequestedChunk)
{
    std::uint16_t n = 251;
    KX1ser_read_block(0, n);
    // The request is popped as if sent, so the head seen after the short reply can only be the
    // repeated one.
    KX1ser_queue_pop();
    // A short reply asks for the same chunk again.
    EXPECT_TRUE(feed(3, Bytes(250, 0xAA)));
    Bytes f = head_frame();
    EXPECT_EQ(rd_be16(&f[2]), 0);
    EXPECT_EQ(f[4], 251);
    KX1ser_queue_pop();
    EXPECT_EQ(Qx.kx1.par[5].check, 0);

    // A drive image read chunk by chunk ends swapped in images 0 and 2.
    _Kx1_Par drive;
    SetDat.kx1_flags = 0;
    Qx.kx1.link.size_list = 0;
    KX1init_drive_data(drive, 0, 0);
    // Kept in PC order before the swap. It also holds the version that is blanked in the drive's
    // copy, and the comparisons at the end expect that version in the received images.
    const _Kx1_Par pc = drive;
    drive.ver_major = 0;  // an old drive leaves the data version empty
    KX1swap_drive_data(drive);
    const std::uint8_t* b = kx1par_bytes(drive);
    unsigned pos = 0, reads = 0;
    // 2412 bytes are nine chunks of 251 and one of 153. The first reply here answers the request
    // repeated above for address 0, so no new read is started.
    while (pos < 2412) {
        const unsigned chunk = std::min(251u, 2412 - pos);
        EXPECT_EQ(Qx.kx1.link.read_chunk, chunk);
        EXPECT_TRUE(feed(3, Bytes(b + pos, b + pos + chunk)));
        pos += chunk;
        ++reads;
        // The last chunk leads to no further block request, so the head is looked at only while
        // bytes remain.
        if (pos < 2412) {
            f = head_frame();
            EXPECT_EQ(rd_be16(&f[2]), pos);
            KX1ser_queue_pop();
        }
    }
    EXPECT_EQ(reads, 10u);
    EXPECT_TRUE(Qx.kx1.link.image_flags & KX1_IMG_COMPLETE);
    EXPECT_EQ(std::memcmp(&Qx.kx1.par[0], &pc, sizeof pc), 0);
    EXPECT_EQ(std::memcmp(&Qx.kx1.par[2], &pc, sizeof pc), 0);
    EXPECT_EQ(Qx.kx1.link.main_refresh, 0xFF);
}

TEST_F(Kx1Frames, QueryCountsAreBoundedByFrameAndTable)
{
    Bytes q = {9};
    const Bytes st = status_bytes(0);
    // The data asks for 1000 bytes from index 250, but the frame holds 8. Six fill entries 250 to
    // 255 and two wrap to 0 and 1, so neither the count nor the index reaches past the table.
    q.insert(q.end(), st.begin(), st.end());
    // phase, procedure, angle, zero count, index 250, count 1000 but 8 table bytes sent
    const Bytes d = {1, 2, 0, 3, 0, 0, 0, 4, 0, 250, 0x03, 0xE8, 1, 2, 3, 4, 5, 6, 7, 8};
    q.insert(q.end(), d.begin(), d.end());
    std::uint8_t* tab = kx1par_bytes(Qx.kx1.par[0]) + 876;
    // A guard value just behind the 256 entries; it must survive the wrap.
    tab[256] = 0xEE;  // first byte after the table
    EXPECT_TRUE(feed(7, q));
    EXPECT_EQ(tab[250], 1);
    EXPECT_EQ(tab[255], 6);
    EXPECT_EQ(tab[0], 7);  // the index wraps at 256
    EXPECT_EQ(tab[1], 8);
    EXPECT_EQ(tab[256], 0xEE);
    EXPECT_EQ(Qx.kx1.link.drv.cog_zero_count, 4u);
    EXPECT_TRUE(Qx.kx1.link.drv.cog_flags & 0x08);
    EXPECT_TRUE(Qx.kx1.link.image_flags & KX1_IMG_PROC_DATA);

    // A text longer than its declared 32 bytes, and one cut by the frame.
    Bytes t = {4};
    t.insert(t.end(), st.begin(), st.end());
    t.push_back(200);
    for (int i = 0; i < 40; ++i)
        t.push_back('A');
    EXPECT_TRUE(feed(7, t));
    EXPECT_EQ(std::strlen(Qx.kx1.link.drv.text1), 32u);
    // Cut to sub-command, 28 status bytes, the length byte and three characters. The length byte
    // still says 200, so the frame's end has to limit the copy.
    t.resize(1 + 28 + 1 + 3);
    EXPECT_TRUE(feed(7, t));
    EXPECT_EQ(std::string(Qx.kx1.link.drv.text1), "AAA");
    // A query too short for its status changes nothing.
    Qx.kx1.link.stat.alarm = 5;
    EXPECT_TRUE(feed(7, {0, 1, 2}));
    EXPECT_EQ(Qx.kx1.link.stat.alarm, 5u);
}

TEST_F(Kx1Frames, ObjectListValuesLandInPcOrder)
{
    Qx.kx1.link.image_flags = KX1_IMG_READY;
    std::uint8_t land[3][4] = {};
    _Kx1_Obj_Item items[3];
    // The top three bits give the value size in bytes: 2, 4 and 1. The landing pointers lead into
    // land, which must therefore live until the reply has been parsed.
    const std::uint8_t attrs[3] = {2 << 5, 4 << 5, 1 << 5};
    for (int i = 0; i < 3; ++i) {
        items[i].index = std::uint16_t(0x40 + i);
        items[i].landing = land[i];
        items[i].attr = attrs[i];
    }
    EXPECT_TRUE(KX1ser_read_obj_list(items, 3));
    EXPECT_FALSE(KX1ser_read_obj_list(items, 3));  // one list at a time
    const Bytes f = head_frame();
    // The third byte is 64 plus the number of entries. Each entry takes three bytes, its index
    // high byte first and a 0, so 3 + 9 + 2 CRC bytes make 14.
    EXPECT_EQ(f, with_crc({14, 30, 1 * 64 + 3, 0, 0x40, 0, 0, 0x41, 0, 0, 0x42, 0}));
    // Entries 0 and 2 answered, 2 + 1 bytes.
    EXPECT_TRUE(feed(30, {0, 0, 0, 5, 0x12, 0x34, 0x56}));
    EXPECT_EQ(land[0][0], 0x34);
    EXPECT_EQ(land[0][1], 0x12);
    EXPECT_EQ(land[1][0], 0);
    EXPECT_EQ(land[2][0], 0x56);
    EXPECT_EQ(Qx.cm.deb.kx1.list_mismatches.load(), 0u);
    // This call does more than check: it makes the list pending again, which the next reply needs.
    EXPECT_TRUE(KX1ser_read_obj_list(items, 3));  // no longer pending
    // A 32-bit value lands low byte first as well.
    EXPECT_TRUE(feed(30, {0, 0, 0, 7, 0xAB, 0xCD, 0x01, 0x02, 0x03, 0x04, 0x77}));
    std::uint16_t v16 = 0;
    std::uint32_t v32 = 0;
    std::memcpy(&v16, land[0], 2);
    std::memcpy(&v32, land[1], 4);
    EXPECT_EQ(v16, 0xABCD);
    EXPECT_EQ(v32, 0x01020304u);
    EXPECT_EQ(land[2][0], 0x77);
}

TEST_F(Kx1Frames, ObjectListReplyOfAnotherLengthLandsNothingAndIsNotedOnce)
{
    Qx.kx1.link.image_flags = KX1_IMG_READY;
    Qx.cm.deb.kx1.reset();
    std::uint8_t land[3][4] = {};
    _Kx1_Obj_Item items[3];
    const std::uint8_t attrs[3] = {2 << 5, 4 << 5, 1 << 5};
    for (int i = 0; i < 3; ++i) {
        items[i].index = std::uint16_t(0x40 + i);
        items[i].landing = land[i];
        items[i].attr = attrs[i];
    }
    // Entries 0 and 2 answered: the rows ask for 3 value bytes.
    struct Case {
        const char* name;
        Bytes payload;
        unsigned received;
    };
    const Case cases[] = {
        {"one byte short", {0, 0, 0, 5, 0x12, 0x34}, 6 + 2},
        {"one byte more", {0, 0, 0, 5, 0x12, 0x34, 0x56, 0x78}, 6 + 4},
        {"no mask", {0, 0}, 4},
    };
    for (const auto& c : cases) {
        // Succeeds on the second and third round only because a reply of the wrong length also
        // ends the pending read.
        ASSERT_TRUE(KX1ser_read_obj_list(items, 3)) << c.name;
        // The pending list is kept in the link and not in the queue, so dropping the request does
        // not stop the reply from being matched.
        KX1ser_queue_clear();
        EXPECT_TRUE(feed(30, c.payload)) << c.name;
        for (auto& l : land)
            EXPECT_EQ(l[0], 0) << c.name;
        EXPECT_EQ(Qx.kx1.link.list_pending, nullptr) << c.name;  // the page may ask again
    }
    EXPECT_EQ(Qx.cm.deb.kx1.list_mismatches.load(), 3u);
    EXPECT_EQ(Qx.cm.deb.kx1.list_first_count.load(), 3);  // the first mismatch is the one kept
    // Three mismatches are counted but only the first is described: 3 entries, 9 bytes expected
    // and 8 received. Both figures count length, command and mask (6) plus the values, without the
    // CRC.
    EXPECT_EQ(Qx.cm.deb.kx1.list_first_expected.load(), 6 + 3);
    EXPECT_EQ(Qx.cm.deb.kx1.list_first_received.load(), 6 + 2);
    Qx.cm.deb.kx1.reset();

    // A list read that the full queue refuses is not left pending.
    KX1ser_queue_clear();
    KX1ser_cancel_obj_list(items);
    for (int i = 0; i < 200; ++i)
        KX1ser_send_cmd(1);
    // True does not mean that the request was queued: the queue is full and holds no command 30.
    // The second call below succeeds because the refused one left nothing pending.
    EXPECT_TRUE(KX1ser_read_obj_list(items, 3));
    EXPECT_FALSE(KX1ser_queue_has_cmd(30));
    KX1ser_queue_clear();
    EXPECT_TRUE(KX1ser_read_obj_list(items, 3));
    EXPECT_TRUE(KX1ser_queue_has_cmd(30));
}

TEST_F(Kx1Frames, IdentificationSetsCompatibilityAndDriveData)
{
    // Builds the 52-byte identify payload: product at 4, version at 12 and 13, flags at 14, name
    // from 16. The zeros of the vector end the name.
    auto ident = [](std::uint8_t major, std::uint8_t minor, std::uint16_t flags, std::uint32_t product) {
        Bytes b(52);
        wr_be32(&b[4], product);
        b[12] = major;
        b[13] = minor;
        wr_be16(&b[14], flags);
        std::memcpy(&b[16], "KX1 DRIVE", 9);
        return b;
    };
    // Cleared so that the compatible bit checked next must come from the reply.
    Qx.kx1.link.flags = 0;
    EXPECT_TRUE(feed(10, ident(3, 9, 0, 787544)));
    EXPECT_TRUE(Qx.kx1.link.flags & KX1_LINK_COMPATIBLE);
    EXPECT_EQ(Qx.kx1.link.drive_version, 777);
    EXPECT_STREQ(Qx.kx1.link.drv.text2, "Software Vers: 3.09");
    EXPECT_STREQ(Qx.kx1.link.drv.text1, "KX1 DRIVE");
    EXPECT_EQ(Qx.kx1.link.size_list, 0);
    EXPECT_FALSE(Qx.kx1.link.flash_state & 0x08);

    EXPECT_TRUE(feed(10, ident(4, 0, 0, 1)));  // other data version
    EXPECT_FALSE(Qx.kx1.link.flags & KX1_LINK_COMPATIBLE);
    EXPECT_EQ(Qx.kx1.link.size_list, 1);
    EXPECT_TRUE(Qx.kx1.link.flash_state & 0x08);

    // Same version and product as the first, accepted reply; the boot loader flag alone makes the
    // link incompatible.
    EXPECT_TRUE(feed(10, ident(3, 9, 1, 787544)));  // boot loader
    EXPECT_FALSE(Qx.kx1.link.flags & KX1_LINK_COMPATIBLE);
    EXPECT_EQ(Qx.kx1.link.stat_flags & 1, 1);
}

TEST_F(Kx1Frames, ScopeStatusPieceOfEveryNibbleStaysInTheAssembly)
{
    // Pieces 0..6 fill the 28-byte status, 4 bytes each; 7..15 carry no status
    // bytes (the buffer holds 32), so all their bytes are samples.
    _Osc_Stream& s = Qx.osc.stream;
    std::uint8_t* const stat_asm = Qx.kx1.link.scope_stat_asm;
    Qx.kx1.link.stat_size = 28;
    for (std::uint8_t k = 0; k < 16; ++k) {
        SCOPED_TRACE(int(k));
        std::memset(stat_asm, 0, sizeof Qx.kx1.link.scope_stat_asm);
        // Large enough that the few sample bytes fed here do not wrap the read index.
        s.drv_ring_size = 1000;
        s.drv_read_index = 0;
        s.capturing = 0;
        const Bytes bytes = {std::uint8_t(0xA0 + k), 0xB1, 0xC2, 0xD3, 0xE4, 0xF5};
        Bytes payload = {k};
        payload.insert(payload.end(), bytes.begin(), bytes.end());
        EXPECT_TRUE(feed(11, payload));
        const unsigned piece = k < 7 ? 4 : 0;
        for (unsigned i = 0; i < sizeof Qx.kx1.link.scope_stat_asm; ++i) {
            const bool in_piece = i >= 4u * k && i < 4u * k + piece;
            EXPECT_EQ(stat_asm[i], in_piece ? bytes[i - 4u * k] : 0) << i;
        }
        // Only sample bytes move the read index, so it ends at 2 for pieces 0 to 6 and at 6 for
        // the others.
        EXPECT_EQ(s.drv_read_index.load(), 6 - piece);
        if (k == 6) {  // the last piece completes the status, which is decoded
            // Piece 6 starts at status byte 24, where heatsink lies, so its first two bytes A6 B1
            // are the value.
            EXPECT_EQ(KX1ser_stat().heatsink, std::int16_t(((0xA0 + 6) << 8) | 0xB1));
        }
    }
}

TEST_F(Kx1Frames, ScopeStreamRebuildsSamplesFromResiduals)
{
    // This reply has its words low byte first, unlike the status: E8 03 is 0x03E8, 1000.
    EXPECT_TRUE(feed(12, {0xE8, 0x03, 0xD0, 0x07}));
    EXPECT_EQ(Qx.osc.stream.drv_ring_size, 1000);
    EXPECT_EQ(Qx.osc.stream.capturing, 1);
    KX1ser_queue_clear();
    // Piece 7 (beyond the 28-byte status): no status bytes. Two samples with all width
    // codes 0 (four 4-bit residuals, 3 bytes each): (5, 1, 0, 0) and (4, -1, 0, 0).
    EXPECT_TRUE(feed(11, {0x07, 0x00, 0x15, 0x00, 0x00, 0xF4, 0x00}));
    // The second sample ends with the last byte: it waits for the next frame.
    EXPECT_EQ(fz_cmp_ring_pending(Qx.osc.ring, Qx.osc.reader), 1u);
    EXPECT_TRUE(feed(11, {0x07, 0x00, 0x00}));
    ASSERT_EQ(fz_cmp_ring_pending(Qx.osc.ring, Qx.osc.reader), 2u);
    const auto& slot = Qx.osc.ring.slot;
    EXPECT_EQ(slot[0][0], 5);  // 5 + 0 + (0 - 0) / 2
    EXPECT_EQ(slot[0][1], 1);
    EXPECT_EQ(slot[1][0], 4 + 5 + 2);   // 4 + t0 5 + (5 - 0) >> 1
    EXPECT_EQ(slot[1][1], -1 + 1 + 0);  // -1 + t0 1 + (1 - 0) >> 1
    // The 6 and 2 data bytes of the two frames; the piece byte is not counted.
    EXPECT_EQ(Qx.osc.stream.drv_read_index, 8);
    EXPECT_TRUE(KX1ser_queue_has_cmd(11));
    // The drive's buffer overflowed: no samples stored, capture flag cleared.
    EXPECT_TRUE(feed(11, {0x17, 0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(fz_cmp_ring_pending(Qx.osc.ring, Qx.osc.reader), 2u);
    EXPECT_EQ(Qx.osc.stream.capturing, 0);
    EXPECT_EQ(Qx.osc.stream.drv_buf_flags & OSC_DRV_OVERFLOW, OSC_DRV_OVERFLOW);
}

TEST_F(Kx1Frames, CutRepliesChangeNothing)
{
    // Each reply lands whole first; every shorter cut of it, sent as a sound frame of
    // its own length, then leaves status, drive data, image and scope as they were.
    const Bytes st = status_bytes(0x30);
    // Query replies share one shape: the sub-command, the 28 status bytes, then data of their own.
    // A cut can therefore fall inside the status or behind it.
    auto query = [&](std::uint8_t sub, const Bytes& data) {
        Bytes p = {sub};
        p.insert(p.end(), st.begin(), st.end());
        p.insert(p.end(), data.begin(), data.end());
        return p;
    };
    Bytes head(sizeof(_Kx1_Par::head_text) + 1);
    for (std::size_t i = 0; i < head.size(); ++i)
        head[i] = std::uint8_t(0x41 + i % 26);
    struct Case {
        const char* what;
        std::uint8_t cmd;
        Bytes payload;
    };
    const Case cases[] = {
        {"status", 0, st},
        {"image head", 5, head},
        {"query progress", 7, query(1, {0, 1, 0, 2, 0, 0, 0, 0})},
        {"query counter", 7, query(2, {0, 1, 0x86, 0xA0, 3})},
        {"query temperatures", 7, query(3, {0x11, 0x22})},
        {"query monitors", 7, query(8, {4, 1, 1, 0, 0xFF, 0xFE})},
        {"query absolute", 7, query(10, {4, 1, 1, 0, 0xFF, 0xFE})},
        {"scope start", 12, {0x00, 0x04, 0x10, 0x00}},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh link, and the version has to follow because SetUp resets it
        // along with the rest of Qx.kx1.
        SetUp();
        Qx.kx1.link.drive_version = 777;
        feed(c.cmd, c.payload);
        const _Kx1_Par image = Qx.kx1.par[0];
        const _Ser_Stat stat = KX1ser_stat();
        const _Kx1_Drv_Data drv = KX1ser_drv_data();
        const std::uint16_t ring = Qx.osc.stream.drv_ring_size;
        // From empty up to one byte short. feed() gives every cut a matching length byte and CRC,
        // so only the handler's own length check can turn it away.
        for (std::size_t n = 0; n < c.payload.size(); ++n) {
            feed(c.cmd, Bytes(c.payload.begin(), c.payload.begin() + std::ptrdiff_t(n)));
            EXPECT_EQ(std::memcmp(&image, &Qx.kx1.par[0], sizeof image), 0) << c.what << " cut to " << n;
            const _Ser_Stat now = KX1ser_stat();
            EXPECT_EQ(std::memcmp(&stat, &now, sizeof stat), 0) << c.what << " cut to " << n;
            const _Kx1_Drv_Data d = KX1ser_drv_data();
            EXPECT_EQ(std::memcmp(&drv, &d, sizeof drv), 0) << c.what << " cut to " << n;
            EXPECT_EQ(Qx.osc.stream.drv_ring_size.load(), ring) << c.what << " cut to " << n;
        }
        TearDown();
    }
}
