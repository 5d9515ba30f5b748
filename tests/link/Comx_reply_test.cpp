/*
 * Feeds hand-built reply frames straight into the handler table, with no device or link thread,
 * and checks what the handlers accept, refuse and store. A payload is wrapped by frame(),
 * dispatched by handle(), and the result is read back from the shared globals Qx and KX2rt.
 * Because that state outlives a test, those that run handlers begin with kx2_test_link_up().
 * Replies that carry a drive status also need set_line() first, since the product line decides how
 * long the status is. List, object and block write replies act on an earlier request, so those
 * tests issue the request before handling the reply.
 */
#include <memory>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "Kx2_testutil.h"
#include "core/Bytes.h"
#include "link/Kx2ident.h"
#include "link/Kx2scope.h"
#include "model/Kx2rt.h"
#include "testutil.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Builds the two header bytes: the low eight length bits, then length bits 8 and 9 below the
// six-bit command. The length counts the header itself: command 10 with 57 bytes gives 59, so the
// header is 0x3B, 0x28. A frame over 1023 bytes carries its length modulo 1024.
Bytes frame(std::uint8_t cmd, const Bytes& payload)
{
    Bytes f(2 + payload.size());
    f[0] = std::uint8_t(f.size());
    f[1] = std::uint8_t(((f.size() >> 8) & 3) | (cmd << 2));
    std::copy(payload.begin(), payload.end(), f.begin() + 2);
    return f;
}

// Picks the handler by the command bits and passes the real vector size, not the length in the
// header. This lets a test hand over a frame whose header and size disagree. False means the
// handler refused the reply.
bool handle(const Bytes& f) { return KX2com_reply_handlers[f[1] >> 2](f.data(), std::uint32_t(f.size())); }

// Neighbouring bytes differ, so a field copied from the wrong offset shows up in a comparison.
// Byte 0 holds the drive flags and is set apart from the pattern.
Bytes status40()
{
    Bytes s(40);
    for (int i = 0; i < 40; ++i)
        s[i] = std::uint8_t(0x10 + i);
    s[0] = 0x60;
    return s;
}

// The product line as the link thread reads it (copied from the settings at connect).
void set_line(int line)
{
    SetDat.kx2_flags = std::uint8_t(line << 3);
    Qx.kx2.link.product_line = std::uint8_t(line);
}
}  // namespace

TEST(Kx2Reply, StatusOf32And40BytesAndInTheBootLoader)
{
    kx2_test_link_up();
    Bytes s = status40();
    set_line(2);
    ASSERT_TRUE(handle(frame(0, s)));
    _Drv_Stat st = KX2com_get_status();
    EXPECT_EQ(std::memcmp(&st, s.data(), 40), 0);

    set_line(0);
    ASSERT_TRUE(handle(frame(0, Bytes(s.begin(), s.begin() + 32))));
    st = KX2com_get_status();
    auto* b = reinterpret_cast<const std::uint8_t*>(&st);
    EXPECT_EQ(std::memcmp(b, s.data(), 26), 0);
    EXPECT_EQ(rd_le16(b + 26), s[26]);  // inputs widened
    EXPECT_EQ(rd_le16(b + 28), s[27]);  // forced inputs widened
    EXPECT_EQ(rd_le16(b + 30), rd_le16(s.data() + 28));
    EXPECT_EQ(rd_le16(b + 32), rd_le16(s.data() + 30));
    EXPECT_EQ(rd_le16(b + 34), 0);
    EXPECT_FALSE(handle(frame(0, Bytes(s.begin(), s.begin() + 31))));  // short

    // With these flags the bytes from 4 on must read as zero, although the frame still carries
    // values there. The status handled just before left nonzero values in those places, so a
    // handler that merely skipped the copy would fail here.
    s[0] = 0x09;  // boot loader
    ASSERT_TRUE(handle(frame(0, Bytes(s.begin(), s.begin() + 32))));
    st = KX2com_get_status();
    b = reinterpret_cast<const std::uint8_t*>(&st);
    EXPECT_EQ(b[0], 0x09);
    EXPECT_EQ(b[3], s[3]);
    for (int i = 4; i < 40; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(Qx.kx2.link.stat_flags.load(), 0x09);
}

TEST(Kx2Reply, AcceptanceTable)
{
    // Lists, for one request command, reply commands that must and must not be taken as its
    // answer. A reply in neither list is not checked, so an empty bad list says nothing about
    // refusals.
    struct Case {
        std::uint8_t req;
        std::vector<std::uint8_t> ok, bad;
    };
    // Most requests are answered by their own command number. Requests 8 and 14 expect 0 or 1 and
    // refuse their own number, while request 4 takes 0, 1 or 4.
    const Case cases[] = {
        {3, {3}, {0, 1, 5}}, {5, {5}, {0, 3}},        {6, {6}, {0}},    {7, {7}, {0, 1}},       {10, {10}, {0}},
        {11, {11}, {12}},    {12, {12}, {11}},        {13, {13}, {0}},  {4, {0, 1, 4}, {3, 7}}, {8, {0, 1}, {8, 4}},
        {14, {0, 1}, {14}},  {0, {0, 1, 31, 63}, {}}, {1, {5, 28}, {}}, {29, {29, 0}, {}},      {30, {30, 2}, {}},
    };
    for (const auto& c : cases) {
        for (auto r : c.ok)
            EXPECT_TRUE(KX2link_reply_fits(c.req, r)) << int(c.req) << "/" << int(r);
        for (auto r : c.bad)
            EXPECT_FALSE(KX2link_reply_fits(c.req, r)) << int(c.req) << "/" << int(r);
    }
}

TEST(Kx2Reply, SampleConversion)
{
    auto bits = [](float f) {
        std::uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The second argument selects how the 32 raw bits are read: 0xFFFFFFFE is -2 as a signed
    // number, and 4294967294 once 0x40 is set.
    EXPECT_EQ(KX2com_convert_sample(0xFFFFFFFE, 0x00, 9), -2.0);
    EXPECT_EQ(KX2com_convert_sample(0xFFFFFFFE, 0x40, 9), 4294967294.0);
    // With 0x10 the sample is a single bit whose number stands from bit 7 upwards: 5 * 128 selects
    // bit 5, so 1 << 5 gives 1 and 1 << 4 gives 0.
    EXPECT_EQ(KX2com_convert_sample(1u << 5, 0x10 | (5 * 128), 9), 1.0);
    EXPECT_EQ(KX2com_convert_sample(1u << 4, 0x10 | (5 * 128), 9), 0.0);
    EXPECT_EQ(KX2com_convert_sample(bits(-2.5f), 0x20, 9), -2.5);
    const double big = std::numeric_limits<float>::max();
    // Infinities become plus or minus 2 to the power 127, about half the largest float, so later
    // arithmetic on the samples stays finite.
    EXPECT_EQ(KX2com_convert_sample(bits(inf), 0x20, 9), std::ldexp(1.0, 127));
    EXPECT_EQ(KX2com_convert_sample(bits(-inf), 0x20, 9), -std::ldexp(1.0, 127));
    // For a NaN the exact replacement is left open; it has to be finite and no larger than the
    // largest float.
    double nan = KX2com_convert_sample(0x7FC00000u, 0x20, 9);
    EXPECT_TRUE(std::isfinite(nan));
    EXPECT_LE(nan, big);
    // For 0x30 the raw bits are ignored and the third argument comes back as the value.
    EXPECT_EQ(KX2com_convert_sample(1234, 0x30, 9), 9.0);
}

TEST(Kx2Reply, IdentificationSetsBitsByVersionAndBootLoader)
{
    struct Case {
        std::uint8_t major, flags, mode;
        bool compatible, identified;
    };
    // In flash mode any answer identifies the device for the loader run; only a
    // compatible drive in normal mode is compatible.
    const Case cases[] = {{4, 0, 1, true, true},
                          {3, 0, 1, false, false},
                          {4, 1, 1, false, false},
                          {4, 0, 0, false, true},
                          {3, 1, 0, false, true}};
    for (const auto& c : cases) {
        kx2_test_link_up();
        // Overwrites the whole flag word, so the identified and compatible bits checked below can
        // come from this reply alone and not from the previous case.
        Qx.kx2.link.flags = LNK_CONNECTED;
        Qx.kx2.link.link_mode = c.mode;
        // Payload offsets used here: product code at 8, major and minor version at 16 and 17,
        // flags at 18, device name at 20 and option board at 56. The last one makes 57 bytes the
        // shortest valid payload.
        Bytes id(57);
        wr_le32(id.data() + 8, 787600);
        id[16] = c.major;
        id[17] = 7;
        id[18] = c.flags;
        std::memcpy(id.data() + 20, "DRIVE", 5);
        id[56] = 3;  // option board
        ASSERT_TRUE(handle(frame(10, id)));
        auto f = Qx.kx2.link.flags.load();
        EXPECT_EQ(bool(f & LNK_IDENTIFIED), c.identified);
        EXPECT_EQ(bool(f & LNK_COMPATIBLE), c.compatible);
        EXPECT_TRUE(f & LNK_NEW_IDENT);
        // The mismatch flag follows compatibility, not identification. In flash mode a 4.07 drive
        // is therefore identified and still marked as a mismatch.
        EXPECT_EQ(bool(Qx.kx2.link.flash_state.load() & FLASH_MISMATCH), !c.compatible);
        EXPECT_EQ(bool(Qx.kx2.link.stat_flags.load() & DRV_BOOT), bool(c.flags & 1));
        EXPECT_EQ(Qx.kx2.link.size_list.load(), 2);
        EXPECT_EQ(Qx.kx2.link.option_board.load(), 3);
        EXPECT_STREQ(Qx.kx2.link.type_text, "DRIVE");
        // The minor version is padded to two digits, so 7 appears as ".07".
        EXPECT_EQ(std::string(Qx.kx2.link.version_text), "Software Vers: " + std::to_string(c.major) + ".07");
    }
    EXPECT_FALSE(handle(frame(10, Bytes(56))));  // without the option byte
}

// The DS301 identity objects: the identification sets product code, revision, device
// name and "Software Vers: M.mm"; queries 4 and 5 fill the landing texts and query 6
// the landing copy of the store entry. A text of 32 characters or more is cut to 31 and
// terminated, the rest of the field zero.
TEST(Kx2Reply, Ds301IdentityAndStoreProgress)
{
    kx2_test_link_up();
    set_line(0);
    // The counter runs on across tests, so the check is on its increase and not on a fixed value.
    const std::uint32_t ident_before = KX2com_ident_count.load();
    Bytes id(57);
    wr_le32(id.data() + 8, 787556);
    wr_le32(id.data() + 12, 0x00040011);
    id[16] = 4;
    id[17] = 3;
    std::memcpy(id.data() + 20, "SERVO", 5);
    ASSERT_TRUE(handle(frame(10, id)));
    EXPECT_EQ(KX2com_ident_count.load(), ident_before + 1);
    EXPECT_EQ(KX2rt_get<std::uint32_t>(&KX2rt.can_product_code), 787556u);
    EXPECT_EQ(KX2rt_get<std::uint32_t>(&KX2rt.can_revision), 0x00040011u);
    EXPECT_STREQ(KX2rt.can_device_name, "SERVO");
    EXPECT_STREQ(KX2rt.can_sw_version, "Software Vers: 4.03");

    Bytes st(32);
    auto query = [&](std::uint8_t sub, const Bytes& data) {
        Bytes p(1 + st.size() + data.size());
        p[0] = sub;
        std::copy(st.begin(), st.end(), p.begin() + 1);
        std::copy(data.begin(), data.end(), p.begin() + 1 + std::ptrdiff_t(st.size()));
        return handle(frame(7, p));
    };
    // The landing fields are 32 bytes wide. Texts of 40 and 32 characters both fill the field to
    // its last byte, with no terminator; 31 characters leave one zero and "V1" leaves thirty.
    struct Case {
        std::uint8_t sub;
        std::string sent, landed;
    } cases[] = {
        {4, std::string(40, 'n'), std::string(32, 'n')},
        {4, std::string(32, 'm'), std::string(32, 'm')},
        {4, std::string(31, 'k'), std::string(31, 'k')},
        {5, "V1", "V1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        char* field = c.sub == 4 ? KX2rt.can_device_name_l : KX2rt.can_sw_version_l;
        // Prefilling with 'x' shows whether the handler zeroes the rest of the field instead of
        // leaving old text behind the new one.
        std::memset(field, 'x', 32);
        Bytes data = {std::uint8_t(c.sent.size())};
        data.insert(data.end(), c.sent.begin(), c.sent.end());
        ASSERT_TRUE(query(c.sub, data));
        // A full field has no terminating zero, so the length search has to stop at 32 bytes.
        EXPECT_EQ(std::string(field, strnlen(field, 32)), c.landed);
        EXPECT_EQ(Bytes(field + c.landed.size(), field + 32), Bytes(32 - c.landed.size(), 0));
    }
    ASSERT_TRUE(query(6, {0x73, 0x61, 0x76, 0x65, 2, 0, 4, 0}));
    EXPECT_EQ(Bytes(KX2rt.can_store_l, KX2rt.can_store_l + 8), (Bytes{0x73, 0x61, 0x76, 0x65, 2, 0, 4, 0}));
}

TEST(Kx2Reply, ListReadUsesMaskBitsModulo32AndDropsMisfits)
{
    kx2_test_link_up();
    Qx.cm.deb.kx2.reset();
    std::uint16_t landing[40] = {};
    _Obj_Item list[40];
    for (int i = 0; i < 40; ++i) {
        list[i].index = std::uint16_t(0x100 + i);
        // The size of an entry in bytes stands from bit 5 upwards. Here it is 2, matching the
        // 16-bit landing variables.
        list[i].attribute = 2 << 5;
        list[i].landing = &landing[i];
    }
    ASSERT_TRUE(KX2com_read_obj_list(list, 40, 0));
    // Drops the queued request frame but not the note of what was asked, so a reply handled
    // afterwards still finds its landing fields.
    KX2com_queue_clear();
    // mask bits 0 and 3: entries 0, 3, 32 and 35 answered
    Bytes p = {0x09, 0, 0, 0};
    for (std::uint16_t v : {100, 103, 132, 135}) {
        p.push_back(std::uint8_t(v));
        p.push_back(std::uint8_t(v >> 8));
    }
    // a reply of another length is sound but its values cannot be placed: none
    // lands, the list read is over, the first misfit is noted
    Bytes shorter = p, longer = p;
    shorter.pop_back();
    longer.push_back(0);
    // A misfit is accepted and ends the pending read, so the list must be requested again before
    // the next reply. The request made in the last pass is the one answered by the fitting reply
    // further down.
    for (const Bytes* misfit : {&shorter, &longer}) {
        EXPECT_TRUE(handle(frame(30, *misfit)));
        EXPECT_EQ(Qx.kx2.link.list_pending.load(), nullptr);
        ASSERT_TRUE(KX2com_read_obj_list(list, 40, 0));
        KX2com_queue_clear();
    }
    for (std::uint16_t v : landing)
        EXPECT_EQ(v, 0);
    // Both misfits are counted, but the details stay those of the first. Expected is 14 bytes: 2
    // header, 4 mask and four values of 2. The shorter frame had 13; the longer one with 15 must
    // not replace it.
    EXPECT_EQ(Qx.cm.deb.kx2.list_mismatches.load(), 2u);
    EXPECT_EQ(Qx.cm.deb.kx2.list_first_count.load(), 40);
    EXPECT_EQ(Qx.cm.deb.kx2.list_first_expected.load(), 6 + 8);
    EXPECT_EQ(Qx.cm.deb.kx2.list_first_received.load(), 6 + 7);
    ASSERT_TRUE(handle(frame(30, p)));
    EXPECT_EQ(landing[0], 100);
    EXPECT_EQ(landing[3], 103);
    EXPECT_EQ(landing[32], 132);
    EXPECT_EQ(landing[35], 135);
    EXPECT_EQ(landing[1], 0);
    EXPECT_EQ(Qx.kx2.link.list_pending.load(), nullptr);
    EXPECT_TRUE(handle(frame(30, {0, 0, 0, 0})));  // nothing pending: accepted, nothing copied

    // An object reply starts with a 16-bit count. If it disagrees with the bytes present, the
    // reply is refused; if it agrees but differs from the requested length, the reply is accepted
    // and nothing is copied. Values arrive low byte first.
    _Obj_Req one;
    std::uint32_t value = 0;
    one.landing = &value;
    one.length = 4;
    ASSERT_TRUE(KX2com_read_obj(&one, 0));
    EXPECT_FALSE(handle(frame(31, {4, 0, 1, 2, 3})));  // count says 4, 3 came
    ASSERT_TRUE(handle(frame(31, {2, 0, 1, 2})));      // other length: not copied
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(KX2com_read_obj(&one, 0));
    ASSERT_TRUE(handle(frame(31, {4, 0, 1, 2, 3, 4})));
    EXPECT_EQ(value, 0x04030201u);
}

// A page that asked for a list or an object and was closed before the reply came: the
// reply still lands in the landing fields and reads nothing of the page's freed records
// (the address sanitizer build catches a read).
TEST(Kx2Reply, RepliesOutliveTheRecordsThatAskedForThem)
{
    kx2_test_link_up();
    std::uint16_t landing[2] = {};
    auto list = std::make_unique<_Obj_Item[]>(2);
    for (int i = 0; i < 2; ++i) {
        list[i].index = std::uint16_t(0x200 + i);
        list[i].attribute = 2 << 5;
        list[i].landing = &landing[i];
    }
    ASSERT_TRUE(KX2com_read_obj_list(list.get(), 2, 0));
    KX2com_queue_clear();
    // Frees the records between request and reply. The landing variables must still outlive the
    // reply, because the handler writes through pointers it took over when the read was requested.
    list.reset();
    ASSERT_TRUE(handle(frame(30, {0x03, 0, 0, 0, 7, 0, 9, 0})));
    EXPECT_EQ(landing[0], 7);
    EXPECT_EQ(landing[1], 9);
    EXPECT_EQ(Qx.kx2.link.list_pending.load(), nullptr);

    std::uint32_t value = 0;
    auto one = std::make_unique<_Obj_Req>();
    one->landing = &value;
    one->length = 4;
    ASSERT_TRUE(KX2com_read_obj(one.get(), 0));
    KX2com_queue_clear();
    one.reset();
    ASSERT_TRUE(handle(frame(31, {4, 0, 1, 2, 3, 4})));
    EXPECT_EQ(value, 0x04030201u);
}

TEST(Kx2Reply, QueryDataIsBoundedByTheReplyAndItsDestination)
{
    kx2_test_link_up();
    set_line(0);
    Bytes st(32);
    auto query = [&](std::uint8_t sub, const Bytes& data) {
        Bytes p(1 + st.size() + data.size());
        p[0] = sub;
        std::copy(st.begin(), st.end(), p.begin() + 1);
        std::copy(data.begin(), data.end(), p.begin() + 1 + std::ptrdiff_t(st.size()));
        return handle(frame(7, p));
    };
    auto& q = Qx.kx2.link.query;
    ASSERT_TRUE(query(3, {0x11, 0x22}));
    // The two temperatures are stored in the reverse of the order in which they arrive.
    EXPECT_EQ(q.temps[0], 0x22);
    EXPECT_EQ(q.temps[1], 0x11);
    Bytes text = {40};
    for (int i = 0; i < 40; ++i)
        text.push_back(std::uint8_t('a' + i % 26));
    ASSERT_TRUE(query(4, text));
    // The count says 40, but the destination keeps 32 characters. Unlike the landing fields, this
    // text has room for a terminator, so strlen is usable.
    EXPECT_EQ(std::strlen(q.text[0]), 32u);
    EXPECT_FALSE(query(5, {10, 'a', 'b'}));  // count beyond the reply
    ASSERT_TRUE(query(1, {0, 0, 0x34, 0x12, 0, 0, 0, 0}));
    EXPECT_EQ(Qx.kx2.link.xfer.confirmed.load(), 0x1234u);
    EXPECT_TRUE(Qx.kx2.link.image_flags.load() & IMG_WR_PROGRESS);
    ASSERT_TRUE(query(2, {1, 2, 0x01, 0x02, 9}));
    EXPECT_EQ(q.angle, 0x0102);

    // cogging table: n + 1 bytes from index 254, wrapping at 256
    std::uint8_t* table = Qx.kx2.par[0].raw + 264;
    // After eight leading bytes come the start index 254 and the count 3, both 16 bits with the
    // low byte first, then the values from offset 12. A count of 3 means four values, which land
    // at 254, 255, 0 and 1.
    Bytes cog = {1, 2, 0, 0, 0, 0, 0, 0, 254, 0, 3, 0, 0xA0, 0xA1, 0xA2, 0xA3};
    ASSERT_TRUE(query(9, cog));
    EXPECT_EQ(table[254], 0xA0);
    EXPECT_EQ(table[255], 0xA1);
    EXPECT_EQ(table[0], 0xA2);
    EXPECT_EQ(table[1], 0xA3);
    EXPECT_EQ(table[2], 0);
    EXPECT_TRUE(q.cog_flags & 0x08);
    // This count asks for 65,536 values while two are present. Computed in 16 bits, count plus one
    // would wrap to 0 and seem to fit.
    Bytes hostile = {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 1, 2};  // count 65,535
    EXPECT_FALSE(query(9, hostile));
    // The first byte behind the 256-byte table must be untouched, which shows that the index wraps
    // instead of running on.
    EXPECT_EQ(Qx.kx2.par[0].raw[264 + 256], 0);
}

TEST(Kx2Reply, TextRingKeepsTheNewestTextWhenItOverflows)
{
    kx2_test_link_up();
    auto text = [](const std::string& s) {
        Bytes m(s.begin(), s.end());
        m.push_back(0);
        return handle(frame(1, m));
    };
    ASSERT_TRUE(text("hello "));
    std::string out;
    KX2com_text_ring_read(out);
    EXPECT_EQ(out, "hello ");
    std::string line(200, 'x');
    // Eleven lines of 200 characters make 2200, more than the 2048-byte ring. One place stays free
    // to tell full from empty, so 2047 characters remain and the oldest 153 are lost. The last
    // line starts with 'K', exactly 200 from the end, because terminators are not stored.
    for (int i = 0; i < 11; ++i) {
        line[0] = char('A' + i);
        text(line);
    }
    out.clear();
    KX2com_text_ring_read(out);
    EXPECT_EQ(out.size(), 2047u);  // the oldest text was overwritten
    EXPECT_EQ(out.substr(out.size() - 200, 1), "K");
}

TEST(Kx2Reply, FlashDumpAndDebugTextFiles)
{
    ScratchDir dir;
    kx2_test_link_up();
    Qx.cm.working_folder = dir.path();
    Qx.cm.deb.path = dir.file("datdbx.txt");
    // This is the address the next chunk must have; each accepted chunk moves it on by its length.
    Qx.kx2.link.flash_addr = 0x100000;
    auto chunk = [](std::uint32_t addr, std::uint16_t n, std::uint8_t fill) {
        Bytes p(6);
        wr_le32(p.data(), addr);
        wr_le16(p.data() + 4, n);
        p.insert(p.end(), n, fill);
        return frame(29, p);
    };
    ASSERT_TRUE(handle(chunk(0x100000, 0x4000, 1)));
    EXPECT_TRUE(KX2com_queue_has_cmd(29));
    // One data byte is removed and the header length corrected to match, so the chunk's own count
    // is what disagrees. The refusal must not move the expected address: the same chunk is sent
    // whole right after and has to fit, giving 0x8000 bytes in the file.
    Bytes lying = chunk(0x104000, 0x4000, 2);
    lying.resize(lying.size() - 1);
    lying[0] = std::uint8_t(lying.size());
    lying[1] = std::uint8_t((lying[1] & 0xFC) | ((lying.size() >> 8) & 3));
    EXPECT_FALSE(handle(lying));
    ASSERT_TRUE(handle(chunk(0x104000, 0x4000, 2)));
    EXPECT_EQ(Qx.kx2.link.flash_file, nullptr);  // passed 0x107FFF: closed
    std::ifstream f(dir.file("e2pflash.dat"), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(f)), {});
    ASSERT_EQ(data.size(), 0x8000u);
    EXPECT_EQ(data[0x3FFF], 1);
    EXPECT_EQ(data[0x4000], 2);

    // a lost chunk closes the file
    Qx.kx2.link.flash_addr = 0x100000;
    // After these 16 bytes the next expected address is 0x100010. The chunk at 0x100020 leaves a
    // gap; the reply itself is accepted, but the dump ends.
    ASSERT_TRUE(handle(chunk(0x100000, 16, 1)));
    EXPECT_NE(Qx.kx2.link.flash_file, nullptr);
    ASSERT_TRUE(handle(chunk(0x100020, 16, 1)));
    EXPECT_EQ(Qx.kx2.link.flash_file, nullptr);

    // A debug text is a sub-command, a zero-terminated format and the raw arguments: four bytes,
    // low byte first, for %d and a zero-terminated string in place for %s.
    auto dbg = [](std::uint8_t sub, const std::string& s, const Bytes& args) {
        Bytes p = {sub};
        p.insert(p.end(), s.begin(), s.end());
        p.push_back(0);
        p.insert(p.end(), args.begin(), args.end());
        return handle(frame(28, p));
    };
    ASSERT_TRUE(dbg(0, "a=%d;", {5, 0, 0, 0}));
    ASSERT_TRUE(dbg(0, "%s", {'x', 0}));
    // Sub-command 1 closes the stream, which must happen before the file is read back, or buffered
    // text could be absent from it.
    ASSERT_TRUE(dbg(1, "", {}));
    EXPECT_EQ(Qx.cm.deb.stream, nullptr);
    std::ifstream t(dir.file("datdbx.txt"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(t)), {}), "a=5;x");
    // Qx outlives this test, so the paths are emptied to keep later tests from writing into this
    // directory.
    Qx.cm.deb.path.clear();
    Qx.cm.working_folder.clear();
}

TEST(Kx2Reply, CutRepliesAreRefusedAndChangeNothing)
{
    // Each reply is handled whole first; then every shorter cut of it (and, where the
    // reply's length is declared, one byte more) is refused and leaves the records as
    // the whole reply left them. The frames are exactly as long as their bytes, so a
    // read past the end shows under the address sanitizer.
    const Bytes st(32, 0x40);
    auto with_status = [&](std::uint8_t sub, const Bytes& data) {
        Bytes p = {sub};
        p.insert(p.end(), st.begin(), st.end());
        p.insert(p.end(), data.begin(), data.end());
        return p;
    };
    Bytes head(KX2_SIZE(head_byte) + KX2_SIZE(head_text));
    for (std::size_t i = 0; i < head.size(); ++i)
        head[i] = std::uint8_t(0x30 + i);
    Bytes ident(57);
    wr_le32(ident.data() + 8, 787556);
    ident[16] = 4;
    std::memcpy(ident.data() + 20, "CUT", 3);
    // Three leading bytes plus one sample of four 4-byte channels make 19.
    Bytes sample(19, 0);
    sample[2] = 1;  // one sample of four channels
    struct Case {
        const char* what;
        std::uint8_t cmd;
        Bytes payload;
        bool exact;  // the reply's own count fixes its length
    };
    const Case cases[] = {
        {"status", 0, st, false},
        {"block", 3, {0, 0, 2, 0, 0xAB, 0xCD}, true},
        {"image head", 5, head, false},
        {"query temperatures", 7, with_status(3, {0x11, 0x22}), false},
        {"query progress", 7, with_status(1, {0, 0, 0x34, 0x12, 0, 0, 0, 0}), false},
        {"query text", 7, with_status(5, {3, 'a', 'b', 'c'}), false},
        {"query cogging", 7, with_status(9, {1, 2, 3, 0, 4, 0, 0, 0, 10, 0, 1, 0, 0x5A, 0x5B}), false},
        {"query monitors", 7, with_status(8, {1, 2, 3, 4, 5, 6}), false},
        {"identification", 10, ident, false},
        {"scope samples", 11, sample, true},
        {"debug text", 28, {1}, false},
        {"flash chunk", 29, {0x34, 0x12, 0, 0, 2, 0, 1, 2}, true},
        {"object list", 30, {0, 0, 0, 0}, false},
        {"object", 31, {2, 0, 7, 8}, true},
    };
    for (const auto& c : cases) {
        kx2_test_link_up();
        set_line(0);
        const Bytes whole = frame(c.cmd, c.payload);
        ASSERT_TRUE(handle(whole)) << c.what;
        auto& k = Qx.kx2.link;
        // The snapshots are taken after the whole reply was handled, so what it stored counts as
        // the baseline and any byte written by a refused cut shows as a difference.
        const _Kx2_Par image = Qx.kx2.par[0];
        const _Drv_Stat stat = KX2com_get_status();
        const _Kx2_Query query = k.query;
        Bytes ident_before(k.ident, k.ident + sizeof k.ident);
        auto unchanged = [&](const char* how) {
            EXPECT_EQ(std::memcmp(&image, &Qx.kx2.par[0], sizeof image), 0) << c.what << how;
            const _Drv_Stat now = KX2com_get_status();
            EXPECT_EQ(std::memcmp(&stat, &now, sizeof stat), 0) << c.what << how;
            EXPECT_EQ(std::memcmp(&query, &k.query, sizeof query), 0) << c.what << how;
            EXPECT_EQ(Bytes(k.ident, k.ident + sizeof k.ident), ident_before) << c.what << how;
        };
        // Starts at 2 because handle() needs the command in byte 1. Each cut keeps the header of
        // the whole frame, so a handler that trusted the header length would read past the end.
        for (std::size_t n = 2; n < whole.size(); ++n) {
            Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
            EXPECT_FALSE(handle(cut)) << c.what << " cut to " << n;
            unchanged(" (cut)");
        }
        if (c.exact) {
            Bytes longer = whole;
            longer.push_back(0);
            EXPECT_FALSE(handle(longer)) << c.what << " one byte longer";
            unchanged(" (longer)");
        }
    }
}

// Pages queue block writes one after another without waiting for replies, so the record
// is set up for the next write while a chunk of the last one is in transit. The reply
// to that chunk must move on only the write it belongs to: else it skips the first
// bytes of the next write, ends it before its own reply, or sends the second chunk of
// a long transfer before the first one was acknowledged.
TEST(Kx2Reply, AChunkReplyMovesOnlyTheBlockWriteItBelongsTo)
{
    kx2_test_link_up();
    auto& x = Qx.kx2.link.xfer;
    const auto take_chunk = [] {
        _Tx_Node* n = KX2com_queue_next();
        EXPECT_EQ(n->cmd(), 6);
        return n;
    };
    // The chunk's offset in the image is at frame bytes 2 and 3 and its length at 4 and 5, both
    // high byte first, unlike the fields in the replies.
    const auto offset = [](const _Tx_Node* n) { return rd_be16(n->frame.get() + 2); };

    // Two one-chunk writes of a page.
    ASSERT_TRUE(KX2com_write_block(Qx.kx2.par[0].raw + 1728, 72));
    _Tx_Node* first = take_chunk();
    ASSERT_TRUE(KX2com_write_block(Qx.kx2.par[0].raw + 1800, 100));
    // The reply is handled while the first chunk is still the node in transit, before
    // KX2com_queue_done() releases it. By now the record describes the write at 1800, so it must
    // neither advance nor be marked done.
    ASSERT_TRUE(handle(frame(6, {})));
    KX2com_queue_done(first, true);
    EXPECT_EQ(x.current, 1800u);
    EXPECT_EQ(x.done.load(), 0);
    _Tx_Node* second = take_chunk();
    EXPECT_EQ(offset(second), 1800);
    EXPECT_EQ(rd_be16(second->frame.get() + 4), 100);
    ASSERT_TRUE(handle(frame(6, {})));
    KX2com_queue_done(second, true);
    EXPECT_EQ(x.done.load(), 1);

    // A page's write in transit when a send dialog starts a long transfer.
    ASSERT_TRUE(KX2com_write_block(Qx.kx2.par[0].raw + 1728, 72));
    first = take_chunk();
    // Fills in the record by hand for 3000 bytes from 28 to 3028. All fields must be set before
    // KX2com_send_block_chunk(), which takes the chunk's place and length from them.
    x.flags = 3;
    x.start = x.current = 28;
    x.end = 3028;
    x.total = 3000;
    x.done = 0;
    KX2com_send_block_chunk(x);
    ASSERT_TRUE(handle(frame(6, {})));
    KX2com_queue_done(first, true);
    EXPECT_EQ(x.current, 28u);
    EXPECT_EQ(KX2com_queue_count(), 1) << "no chunk before the first one's reply";
    std::vector<std::uint16_t> offsets;
    // Each reply queues the following chunk, so the loop ends when the last reply queues none.
    // Full chunks carry 1014 bytes: 28, 1042, 2056, and then the remaining 972 up to 3028.
    while (KX2com_queue_count() > 0) {
        _Tx_Node* n = take_chunk();
        offsets.push_back(offset(n));
        ASSERT_TRUE(handle(frame(6, {})));
        KX2com_queue_done(n, true);
    }
    EXPECT_EQ(offsets, (std::vector<std::uint16_t>{28, 1042, 2056}));
    EXPECT_EQ(x.done.load(), 1);
}
