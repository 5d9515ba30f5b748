/*
 * Drives the KX2 USB link thread against a simulated drive served in the same process, and checks
 * both ends: the link's shared state in Qx and the requests the drive has logged. Each test starts
 * from cleared globals and one selected device; most connect, read the whole parameter image, arm
 * a fault or queue a request, and then poll until the outcome shows. The link runs in its own
 * thread, so the tests wait on atomics and take sim.m or data_lock around data that both sides
 * touch. Faults are counters in the simulator, set after the image read where they are meant for
 * later traffic.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include "core/Bytes.h"
#include "link/Comx.h"
#include "link/Kx2scope.h"
#include "link/Usbtx.h"
#include "platform/Devenum_usb.h"
#include "sim/Kx2sim.h"
#include "testutil.h"

namespace {
// The link thread connected to an in-process simulated drive.
struct Link : ::testing::Test {
    ScratchDir dir;
    Kx2Sim sim;
    std::unique_ptr<Kx2SimServer> server;

    // The order matters: the directory variable is set before the server starts and before the
    // scan, and the globals are cleared before the link is opened on them. The scan then has to
    // list the attached drive before device 0 can be tested and selected. No connect happens here,
    // so a test can still change the drive before its first request.
    void SetUp() override
    {
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        globvar_reset(Qx.kx2);
        SetDat = _Set_Dat{};
        KX2com_open();
        server = std::make_unique<Kx2SimServer>(sim, "linktest");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        scan();
        _Usb_Dev dev;
        ASSERT_TRUE(KX2usb_test_device(dev, 0));
        KX2usb_set_selected(dev);
    }
    void TearDown() override
    {
        // The link is closed while its drive still exists, and only then is the server destroyed.
        KX2com_close();
        server.reset();
    }
    static void scan() { KX2usb_scan_devices(KX2usb_drive_pattern()); }
    static bool wait_for(const std::function<bool()>& done, int ms = 10000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // The condition is tested before the clock, so it is evaluated at least once and a late
        // success still counts. It runs again about every millisecond, so conditions that need a
        // lock take it inside and free it between polls.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    static std::uint8_t lflags() { return Qx.kx2.link.flags.load(); }
    static bool image_read() { return Qx.kx2.link.image_flags.load() & IMG_READ_DONE; }
    std::vector<Kx2Frame> requests()
    {
        // Hands out a copy made under the lock, so a caller can walk the log while the drive goes
        // on appending to it. Two calls may therefore return different lengths.
        std::lock_guard lk(sim.m);
        return sim.requests;
    }
    // The command sits in the upper six bits of the second byte: 0x28 >> 2 is 10 (identify) and
    // 0x20 >> 2 is 8.
    static int cmd(const Kx2Frame& f) { return f[1] >> 2; }
    int count_cmd(int c)
    {
        int n = 0;
        for (auto& f : requests())
            n += cmd(f) == c;
        return n;
    }
    void connect_and_read()
    {
        KX2link_connect(1);
        ASSERT_TRUE(wait_for(image_read));
    }
};
}  // namespace

// The image is 8,184 bytes and one reply carries at most 1,015 of them: 8 x 1,015 = 8,120, which
// leaves 64 for the ninth chunk. The first three requests are fixed too, so the log must hold at
// least 3 + 9 = 12 frames.
TEST_F(Link, ConnectIdentifiesAndReadsTheWholeImageInNineChunks)
{
    connect_and_read();
    EXPECT_EQ(lflags() & (LNK_CONNECTED | LNK_IDENTIFIED | LNK_COMPATIBLE | LNK_STARTED),
              LNK_CONNECTED | LNK_IDENTIFIED | LNK_COMPATIBLE | LNK_STARTED);
    auto r = requests();
    ASSERT_GE(r.size(), 12u);
    EXPECT_EQ(r[0], (Kx2Frame{0x02, 0x28}));            // identify
    EXPECT_EQ(r[1], (Kx2Frame{0x05, 0x20, 10, 0, 0}));  // PC control flags 0
    EXPECT_EQ(r[2], (Kx2Frame{0x05, 0x38, 1, 0, 0}));   // waveform generator off
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(cmd(r[3 + i]), 3) << i;
        EXPECT_EQ(rd_le16(r[3 + i].data() + 2), 1015 * i) << i;
        EXPECT_EQ(rd_le16(r[3 + i].data() + 4), i < 8 ? 1015 : 64) << i;
    }
    std::lock_guard lk(Qx.kx2.link.data_lock);
    // One read from the drive has to fill all four of these images with the same bytes.
    for (int img : {0, 2, 4, 5})
        EXPECT_EQ(std::memcmp(Qx.kx2.par[img].raw, sim.image, 8184), 0) << img;
    EXPECT_EQ(Qx.kx2.link.product_code, 787556u);
    EXPECT_EQ(Qx.kx2.link.refresh_marker.load(), 0xFF);
}

TEST_F(Link, ChunkAtAWrongOffsetIsAskedForAgainAndVersionZeroIsCompleted)
{
    // The fault hits the chunk at 3 x 1,015 = 3,045, the fourth one. That offset must then appear
    // exactly twice in the log: the spoiled try and its repeat.
    sim.bad_chunk_at = 3 * 1015;
    sim.image[2] = 0;  // an image without a data version
    wr_le16(sim.image + 140, 9);
    connect_and_read();
    int asked = 0;
    for (auto& f : requests())
        asked += cmd(f) == 3 && rd_le16(f.data() + 2) == 3045;
    EXPECT_EQ(asked, 2);
    std::lock_guard lk(Qx.kx2.link.data_lock);
    // A zero in byte 2 makes the link fill in the PC's version in bytes 2 and 3 and clear the word
    // at 140, which held 9. The two comparisons below cover 4 to 139 and 142 to 8,183, so a change
    // anywhere else in those ranges would show.
    EXPECT_EQ(Qx.kx2.par[0].raw[2], KX2_PC_VER_MAJOR);
    EXPECT_EQ(Qx.kx2.par[0].raw[3], KX2_PC_VER_MINOR);
    EXPECT_EQ(rd_le16(Qx.kx2.par[0].raw + 140), 0);
    EXPECT_EQ(std::memcmp(Qx.kx2.par[0].raw + 4, sim.image + 4, 140 - 4), 0);
    EXPECT_EQ(std::memcmp(Qx.kx2.par[0].raw + 142, sim.image + 142, 8184 - 142), 0);
}

// Round 0 gives the drive major version 3, round 1 gives it major 4 with the boot flag. In both
// the link must stay connected but unidentified, and go on asking for the identity.
TEST_F(Link, IncompatibleOrBootLoaderDriveIsIdentifiedAgainAndNeverRead)
{
    for (int boot = 0; boot < 2; ++boot) {
        {
            std::lock_guard lk(sim.m);
            sim.set_major(boot ? 4 : 3);
            sim.set_boot(boot);
            sim.requests.clear();
        }
        KX2link_connect(1);
        // Five identify requests show that the link keeps asking, and give it several chances to
        // start an image read (command 3) that the next check would catch.
        ASSERT_TRUE(wait_for([&] { return count_cmd(10) >= 5; })) << boot;
        EXPECT_EQ(count_cmd(3), 0) << boot;
        EXPECT_FALSE(lflags() & LNK_IDENTIFIED) << boot;
        EXPECT_TRUE(lflags() & LNK_CONNECTED) << boot;
        EXPECT_TRUE(Qx.kx2.link.flash_state.load() & FLASH_MISMATCH) << boot;
        EXPECT_EQ(bool(KX2com_get_status().state & DRV_BOOT), bool(boot)) << boot;
        // Disconnects before the next round changes the drive, so its cleared log holds only
        // requests of the new connect.
        KX2link_disconnect_other();
    }
}

// Failures add up over the life of a connection: a valid reply does not take the count back. Three
// unanswered requests bring it to 3, more than five further transactions leave it there, and a
// single bad length then makes the fourth failure, which drops the device.
TEST_F(Link, FourthFailureDropsEvenWithValidTransactionsBetween)
{
    connect_and_read();
    {
        std::lock_guard lk(sim.m);
        sim.mute = 3;
    }
    ASSERT_TRUE(wait_for([] { return Qx.kx2.link.fail_count.load() == 3; }));
    // Taken while the link still stands, so any rise in this count later means that the device was
    // dropped and identified anew.
    const int idents = count_cmd(10);
    const std::uint64_t served = sim.served.load();
    ASSERT_TRUE(wait_for([&] { return sim.served.load() > served + 5; }));  // valid transactions
    EXPECT_TRUE(lflags() & LNK_CONNECTED);
    EXPECT_EQ(Qx.kx2.link.fail_count.load(), 3u);
    {
        std::lock_guard lk(sim.m);
        sim.wrong_len = 1;  // header length 2 more than the bytes sent
    }
    // dropped, reopened while still listed, identified and read again
    ASSERT_TRUE(wait_for([&] { return count_cmd(10) > idents; }));
    ASSERT_TRUE(wait_for(image_read));
    EXPECT_EQ(Qx.kx2.link.fail_count.load(), 0u);
}

TEST_F(Link, InvalidRepliesCountAsFailuresAndTheRequestIsRepeated)
{
    connect_and_read();
    // a terminal key accepts any reply command below 35
    struct Case {
        const char* name;
        // Points to the simulator's counter for this kind of fault, so one loop can arm them all;
        // setting it to 1 spoils one reply.
        int Kx2Sim::*fault;
        int request;
        int reply;
    };
    const Case cases[] = {{"wrong command", &Kx2Sim::wrong_cmd, 8, -1},
                          {"wrong length", &Kx2Sim::wrong_len, 8, -1},
                          {"command 35", &Kx2Sim::wrong_cmd, 1, 35},
                          {"late", &Kx2Sim::late, 8, -1}};  // last: its reply comes later still
    for (const auto& c : cases) {
        // Each case adds at least one failure and the fourth drops the device, so without this
        // reset the last case would fail on the sum of the earlier ones.
        Qx.kx2.link.fail_count = 0;
        {
            std::lock_guard lk(sim.m);
            sim.*c.fault = 1;
            sim.wrong_cmd_to = c.reply;
            sim.fault_cmd = c.request;
            sim.requests.clear();
        }
        if (c.request == 8)
            KX2com_send_cmd_val(6, 0x4242);
        else
            KX2com_send_terminal_char('q');
        // Waits for the same request to be logged twice, the first try and its repeat. Command 8
        // carries other settings as well, so there the sub-code 6 in the third byte must match
        // too.
        ASSERT_TRUE(wait_for([&] {
            int n = 0;
            for (auto& f : requests())
                n += cmd(f) == c.request && (c.request == 1 || f[2] == 6);
            return n >= 2;
        })) << c.name;
        EXPECT_GE(Qx.kx2.link.fail_count.load(), 1u) << c.name;
        EXPECT_TRUE(lflags() & LNK_CONNECTED) << c.name;
    }
}

TEST_F(Link, TextInsteadOfAnAcknowledgementCompletesTheWrite)
{
    connect_and_read();
    {
        std::lock_guard lk(sim.m);
        sim.text_instead = 1;
    }
    // The descriptor's bytes reach the drive in order, as the last check shows: 0x77 0x77, 1, then
    // 2 << 3 = 0x10, then the four value bytes.
    _Wr_Desc d{0x7777, 1, 2 << 3, {0x34, 0x12, 0, 0}};
    ASSERT_TRUE(KX2com_write_par_desc(d, nullptr, true, false));
    std::string text;
    ASSERT_TRUE(wait_for([&] {
        KX2com_text_ring_read(text);
        return text.find("done\n") != std::string::npos;
    }));
    // No failure and an empty queue together show that the text ended the write: it was neither
    // counted as a bad reply nor left to be sent again.
    EXPECT_EQ(Qx.kx2.link.fail_count.load(), 0u);
    EXPECT_EQ(KX2com_queue_count(), 0);
    std::lock_guard lk(sim.m);
    EXPECT_EQ(sim.last_write, (std::vector<std::uint8_t>{0x77, 0x77, 1, 0x10, 0x34, 0x12, 0, 0}));
}

// Under a full queue the status poll (command 0) must still get its turn. With 60 queued requests,
// 21 go out between two polls, so at least two polls fall inside the batch.
TEST_F(Link, ForcedPollAfterTwentyOneOtherRequests)
{
    connect_and_read();
    {
        std::lock_guard lk(sim.m);
        sim.late = 1;
        sim.late_ms = 40;  // holds the thread while the batch is queued
        sim.requests.clear();
    }
    ASSERT_TRUE(wait_for([&] { return !requests().empty(); }));  // the thread waits for the late reply
    for (int i = 0; i < 60; ++i)
        KX2com_send_cmd_val(2, std::uint16_t(i));
    ASSERT_TRUE(wait_for([&] { return count_cmd(8) >= 60; }));
    auto r = requests();
    std::vector<std::size_t> polls;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (cmd(r[i]) == 8 && r[i][2] == 2) {
            // Index 0 can stand for "none yet" because the log already held a request before the
            // batch was queued, so no batch request can be at index 0.
            if (!first)
                first = i;
            last = i;
        }
    }
    for (std::size_t i = first; i <= last; ++i)
        if (cmd(r[i]) == 0)
            polls.push_back(i);
    ASSERT_GE(polls.size(), 2u);
    // The difference of the positions less one is the number of requests between two polls: with
    // polls at 10 and 32 it is 21.
    EXPECT_EQ(polls[1] - polls[0] - 1, 21u);
}

TEST_F(Link, UnpluggedDriveIsDroppedAndReopenedWhenListedAgain)
{
    connect_and_read();
    // Nothing in this test calls connect again. The link drops the device by itself when it
    // vanishes, and reopens it once a scan lists it again.
    server->set_present(false);
    ASSERT_TRUE(wait_for([] { return !(lflags() & LNK_CONNECTED); }));
    EXPECT_FALSE(lflags() & LNK_IDENTIFIED);
    scan();
    EXPECT_EQ(KX2usb_device_count(), 0);
    {
        std::lock_guard lk(sim.m);
        sim.requests.clear();
    }
    // Clears the read-done bit of the first read, which would otherwise end the wait below at
    // once.
    Qx.kx2.link.image_flags = 0;
    server->set_present(true);
    scan();
    ASSERT_TRUE(wait_for(image_read));
    auto r = requests();
    auto first = [&](int c) {
        for (std::size_t i = 0; i < r.size(); ++i)
            if (cmd(r[i]) == c)
                return i;
        // A command that was not logged gets the position past the end, so the comparison below
        // fails if no identify request was sent.
        return r.size();
    };
    EXPECT_LT(first(10), first(3));  // identified again before the image is read
}

TEST_F(Link, ParameterWritesAndListReadsGoThroughTheDictionary)
{
    connect_and_read();
    Qx.kx2.link.image_flags |= IMG_READY;
    // the first general row that lives in the image
    const _Bus_Dict& d = KX2bus_dicts[0];
    // The row is searched for rather than named, so the test holds for any dictionary with a
    // 2-byte object in the image.
    const _Obj_Rec* row = nullptr;
    for (int i = 0; i < d.count && !row; ++i)
        if ((d.tpl[i].variable & OBJ_AREA_MASK) == OBJ_AREA_IMAGE && obj_size(d.tpl[i].attribute) == 2)
            row = &d.tpl[i];
    ASSERT_NE(row, nullptr);
    // The whole variable field serves as the offset into the image, which holds only while the
    // area bits of an image row are zero.
    const std::uint32_t off = row->variable;
    std::uint8_t* var = Qx.kx2.par[0].raw + off;
    {
        std::lock_guard lk(Qx.kx2.link.data_lock);
        wr_le16(var, 0x5A5A);
    }
    // The write gets just an address inside image 0, so the object to write has to be found from
    // it; a pointer to a copy of the value would not do.
    ASSERT_TRUE(KX2com_write_par(var, true, false));
    ASSERT_TRUE(wait_for([&] {
        std::lock_guard lk(sim.m);
        return rd_le16(sim.image + off) == 0x5A5A;
    }));

    {
        std::lock_guard lk(sim.m);
        // Changes the value in the drive alone. The PC's image still holds 0x5A5A, so 0x1234 in
        // the landing place can only have come over the link.
        wr_le16(sim.image + off, 0x1234);
    }
    std::uint16_t landing = 0;
    _Obj_Item item;
    item.index = row->index;
    item.subindex = std::uint8_t(row->subindex);
    item.attribute = row->attribute;
    item.landing = &landing;
    ASSERT_TRUE(KX2com_read_obj_list(&item, 1, 0));
    // The link thread fills the landing variable on this stack, so the test must not go on until
    // the pending list is cleared.
    ASSERT_TRUE(wait_for([] { return Qx.kx2.link.list_pending.load() == nullptr; }));
    std::lock_guard lk(Qx.kx2.link.data_lock);
    EXPECT_EQ(landing, 0x1234);
}

// The list asks for 4 and 2 bytes where the drive sends 2 and 2. A reply of the wrong total length
// cannot be split among the items, so nothing may be stored; it is recorded as a mismatch and not
// as a link failure, which would drop the device at the fourth poll.
TEST_F(Link, ListWhoseWidthsDisagreeWithTheDriveNeitherDropsTheLinkNorLands)
{
    connect_and_read();
    Qx.kx2.link.image_flags |= IMG_READY;
    // two general rows of 2 bytes that live in the image; the page's list claims 4
    // bytes for the first, as a wrongly sized dictionary row would
    const _Bus_Dict& d = KX2bus_dicts[0];
    std::vector<const _Obj_Rec*> rows;
    for (int i = 0; i < d.count && rows.size() < 2; ++i)
        if ((d.tpl[i].variable & OBJ_AREA_MASK) == OBJ_AREA_IMAGE && obj_size(d.tpl[i].attribute) == 2)
            rows.push_back(&d.tpl[i]);
    ASSERT_EQ(rows.size(), 2u);
    // A fill pattern in both places shows that not even the second item, whose width is right, was
    // stored.
    std::uint32_t landing[2] = {0xDEADBEEF, 0xDEADBEEF};
    _Obj_Item items[2];
    for (int i = 0; i < 2; ++i) {
        items[i].index = rows[std::size_t(i)]->index;
        items[i].subindex = std::uint8_t(rows[std::size_t(i)]->subindex);
        // The size is in the top three bits of the attribute: the mask keeps the low five, and 4
        // << 5 = 0x80 or 2 << 5 = 0x40 puts the claimed width in.
        items[i].attribute = std::uint8_t((rows[std::size_t(i)]->attribute & ~0xE0) | ((i == 0 ? 4 : 2) << 5));
        items[i].landing = &landing[i];
    }
    Qx.cm.deb.kx2.reset();
    const std::uint64_t idents = count_cmd(10);
    constexpr int polls = 12;  // three times the failures that drop a device
    for (int n = 0; n < polls; ++n) {
        ASSERT_TRUE(KX2com_read_obj_list(items, 2, 0)) << n;
        ASSERT_TRUE(wait_for([] { return Qx.kx2.link.list_pending.load() == nullptr; })) << n;
    }
    EXPECT_TRUE(lflags() & LNK_CONNECTED);
    EXPECT_TRUE(lflags() & LNK_IDENTIFIED);
    EXPECT_EQ(Qx.kx2.link.fail_count.load(), 0u);
    EXPECT_EQ(count_cmd(10), idents);  // never dropped and identified again
    {
        std::lock_guard lk(Qx.kx2.link.data_lock);
        EXPECT_EQ(landing[0], 0xDEADBEEFu);
        EXPECT_EQ(landing[1], 0xDEADBEEFu);
    }
    EXPECT_EQ(Qx.cm.deb.kx2.list_mismatches.load(), std::uint32_t(polls));
    EXPECT_EQ(Qx.cm.deb.kx2.list_first_count.load(), 2);
    // The 6 bytes ahead of the values are the same in both sums, so the first record shows 12
    // bytes expected against 10 received.
    EXPECT_EQ(Qx.cm.deb.kx2.list_first_expected.load(), 6 + 4 + 2);
    EXPECT_EQ(Qx.cm.deb.kx2.list_first_received.load(), 6 + 2 + 2);

    // a connect starts a new record
    KX2link_disconnect_other();
    Qx.kx2.link.image_flags = 0;
    KX2link_connect(1);
    EXPECT_EQ(Qx.cm.deb.kx2.list_mismatches.load(), 0u);
    ASSERT_TRUE(wait_for(image_read));
}

TEST_F(Link, ScopeStartsAndSamplesFillTheRing)
{
    connect_and_read();
    Qx.kx2.link.image_flags |= IMG_READY;
    {
        std::lock_guard lk(sim.m);
        for (int i = 0; i < 70; ++i)
            sim.scope_samples.push_back({std::uint32_t(i), std::uint32_t(-i), 0, 0});
        sim.scope_channels[1][0] = 0x40000000;  // factor 2.0
        sim.scope_channels[1][1] = 0x40;        // unsigned integer
    }
    // Static because Qx.osc.var_list keeps pointing at them after the test body has ended, while
    // the link thread still runs until TearDown.
    static _Smp_Var vars[4];
    for (int c = 0; c < 4; ++c) {
        vars[c] = {};
        vars[c].code = std::uint16_t(c + 1);
        // 7 / 7 is a mark: the start reply must replace it with 1 / 1 for codes 3 and 4 and leave
        // it alone for code 1.
        vars[c].num = vars[c].den = 7;
        Qx.osc.cfg.chn[c].var_index = std::uint16_t(c);
        Qx.osc.cfg.chn[c].var_code = vars[c].code;
    }
    Qx.osc.var_list = vars;
    Qx.osc.var_count = 4;
    KX2com_scope_setup();
    ASSERT_TRUE(wait_for([] { return Qx.osc.stream.capturing.load() != 0; }));
    // Sampling is requested only after the setup has set capturing; both are cleared again before
    // the ring is looked at.
    Qx.osc.stream.start_requested = 1;
    ASSERT_TRUE(wait_for([] { return fz_cmp_ring_pending(Qx.osc.ring, Qx.osc.reader) >= 70; }));
    Qx.osc.stream.start_requested = 0;
    Qx.osc.stream.capturing = 0;
    EXPECT_EQ(Qx.osc.ring.slot[69][0], 69.0);
    // The ring holds the raw value: -69 sent as an unsigned 32-bit number reads 4,294,967,227, and
    // the channel's factor of 2.0 is not applied to it.
    EXPECT_EQ(Qx.osc.ring.slot[69][1], double(std::uint32_t(-69)));
    std::lock_guard lk(Qx.osc.stream.var_lock);
    EXPECT_EQ(vars[1].factor, 2.0f);
    EXPECT_EQ(vars[1].kind, 0x40);
    // the current variables (codes 3 and 4) scale by 1 / 1 after the start reply
    EXPECT_EQ(vars[2].num, 1u);
    EXPECT_EQ(vars[3].den, 1u);
    EXPECT_EQ(vars[0].num, 7u);
}

// Sends a small block and then nearly the whole image. In both cases the test makes a single call,
// and the link thread sends each further chunk when the one before it is acknowledged.
TEST_F(Link, BlockWritesReachTheDriveChunkByChunk)
{
    connect_and_read();
    {
        std::lock_guard lk(Qx.kx2.link.data_lock);
        std::memset(Qx.kx2.par[0].raw + 2000, 0xC5, 500);
    }
    ASSERT_TRUE(KX2com_write_block_store(Qx.kx2.par[0].raw + 2000, 500));
    ASSERT_TRUE(wait_for([] { return Qx.kx2.link.xfer.done.load() != 0; }));
    {
        std::lock_guard lk(sim.m);
        EXPECT_EQ(sim.image[2000], 0xC5);
        EXPECT_EQ(sim.image[2499], 0xC5);
        // The block covers 2,000 to 2,499, so the byte after it must keep its old value.
        EXPECT_NE(sim.image[2500], 0xC5);
    }

    // a whole-image send as the send dialogs set it up: 8,156 bytes from offset 28
    auto& x = Qx.kx2.link.xfer;
    // The pattern repeats every 256 bytes and 1,014 is no multiple of that, so a chunk stored one
    // place too early or too late would not match.
    for (int i = 0; i < 8184; ++i)
        x.image[i] = std::uint8_t(i * 7);
    x.flags = 3;
    x.start = x.current = 28;
    x.end = 8184;
    x.total = 8156;
    // Still set from the block write above; left so, the wait below would end before the first
    // chunk is out.
    x.done = 0;
    {
        std::lock_guard lk(sim.m);
        sim.requests.clear();
    }
    KX2com_send_block_chunk(x);
    ASSERT_TRUE(wait_for([&] { return x.done.load() != 0; }));
    EXPECT_EQ(count_cmd(6), 9);  // 8 x 1,014 + 44
    KX2com_read_image_head();
    KX2com_send_cmd(1);
    ASSERT_TRUE(wait_for([] {
        return (Qx.kx2.link.image_flags.load() & (IMG_HEAD | IMG_WR_PROGRESS)) == (IMG_HEAD | IMG_WR_PROGRESS);
    }));
    std::lock_guard lk(sim.m);
    EXPECT_EQ(std::memcmp(sim.image + 28, x.image + 28, 8156), 0);
    // The count is that of this send alone; carried on from the 500 bytes before, it would be
    // 8,656.
    EXPECT_EQ(Qx.kx2.link.xfer.confirmed.load(), 8156u) << "the drive counts each send from zero";
}

TEST_F(Link, ALateAcknowledgementNeitherSkipsNorRepeatsAChunk)
{
    // The first chunk's acknowledgement comes after the read gave up: the chunk is sent
    // again, and the late reply must not pass for the acknowledgement of a later request.
    connect_and_read();
    auto& x = Qx.kx2.link.xfer;
    for (int i = 0; i < 8184; ++i)
        x.image[i] = std::uint8_t(i * 3 + 1);
    x.flags = 3;
    x.start = x.current = 28;
    x.end = 8184;
    x.total = 8156;
    x.done = 0;
    {
        std::lock_guard lk(sim.m);
        sim.requests.clear();
        // The delay applies to one reply to command 6 only, so the polls around it are answered in
        // time.
        sim.late = 1;
        sim.late_ms = 700;  // after the link gave up, within its wait for a late reply
        sim.fault_cmd = 6;
    }
    KX2com_send_block_chunk(x);
    ASSERT_TRUE(wait_for([&] { return x.done.load() != 0; }));
    // what a shifted acknowledgement would still send
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<int> offsets;
    // Block writes carry their offset high byte first, unlike the image reads, whose offset is low
    // byte first.
    for (auto& f : requests())
        if (cmd(f) == 6)
            offsets.push_back(rd_be16(f.data() + 2));
    // Only the first offset appears twice; the rest go up by 1,014 from 28 to 28 + 8 x 1,014 =
    // 8,140. A late reply taken for a newer one would leave out an offset, and one answered twice
    // would add one.
    EXPECT_EQ(offsets, (std::vector<int>{28, 28, 1042, 2056, 3070, 4084, 5098, 6112, 7126, 8140}));
    EXPECT_EQ(Qx.kx2.link.fail_count.load(), 1u);
    std::lock_guard lk(sim.m);
    EXPECT_EQ(std::memcmp(sim.image + 28, x.image + 28, 8156), 0);
}

TEST_F(Link, DisconnectEndsAPendingReadAndTheLinkConnectsAgain)
{
    connect_and_read();
    {
        std::lock_guard lk(sim.m);
        // A negative value silences the drive until it is set back to 0, where a positive one
        // counts the unanswered requests.
        sim.mute = -1;
    }
    // Had the thread started another transaction after the disconnect began, the drive
    // would see its request and the disconnect would wait out its 100 ms read time-out
    // (a time-out never ends early); a read ended by the abort counts no failure. On a
    // loaded machine an attempt may still show a request, a long disconnect or a failure
    // for an innocent reason (a transaction under way before the state changed, a
    // time-out just before it), so such an attempt is made again; with a fault every
    // attempt shows it.
    bool shown = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
        if (attempt > 0)
            KX2link_connect(1);
        // the link thread has sent a request that gets no answer: its read is pending
        const std::uint64_t before = sim.served.load();
        // The drive counts a request as served even when it gives no answer, so a rise means that
        // the link is now waiting for a reply.
        ASSERT_TRUE(wait_for([&] { return sim.served.load() > before; }));
        const std::uint64_t served = sim.served.load();
        const std::uint32_t fails = Qx.kx2.link.fail_count.load();
        const auto t0 = std::chrono::steady_clock::now();
        KX2link_disconnect_other();
        const auto took = std::chrono::steady_clock::now() - t0;
        // An attempt passes if no failure was added and either no new request reached the drive or
        // the disconnect took under 100 ms.
        shown = (sim.served.load() == served || took < std::chrono::milliseconds(100)) &&
                Qx.kx2.link.fail_count.load() == fails;
        EXPECT_LT(took, std::chrono::seconds(5));  // hang guard only
        EXPECT_FALSE(Qx.kx2.link.busy.load());
        EXPECT_EQ(Qx.kx2.link.link_state.load(), 1);
        EXPECT_FALSE(lflags() & LNK_CONNECTED);
        EXPECT_EQ(KX2com_queue_count(), 0);
    }
    EXPECT_TRUE(shown) << "every disconnect started a transaction, waited out a read time-out or counted a failure";
    {
        std::lock_guard lk(sim.m);
        sim.mute = 0;
    }
    Qx.kx2.link.image_flags = 0;
    KX2link_connect(1);
    ASSERT_TRUE(wait_for(image_read)) << "flags " << int(lflags()) << " image " << int(Qx.kx2.link.image_flags.load())
                                      << " fails " << Qx.kx2.link.fail_count.load() << " state "
                                      << int(Qx.kx2.link.link_state.load()) << " served " << sim.served.load()
                                      << " read_pos " << Qx.kx2.link.read_pos.load() << " queue "
                                      << KX2com_queue_count() << " open " << KX2usb_device_open();
    // Disconnecting leaves the thread running in state 1, ready for another connect; stopping ends
    // and joins it, and the state becomes 0.
    KX2link_stop();
    EXPECT_EQ(Qx.kx2.link.link_state.load(), 0);
    EXPECT_FALSE(Qx.kx2.link.thread.joinable());
}

TEST_F(Link, ConnectAgainEndsAPendingReadAndReadsTheImage)
{
    // A read waiting for a silent drive must not outlive the new connect: its step would
    // go on with the device the connect has just reopened.
    connect_and_read();
    {
        std::lock_guard lk(sim.m);
        sim.mute = -1;
    }
    bool quick = false;
    for (int attempt = 0; attempt < 5 && !quick; ++attempt) {
        const std::uint64_t before = sim.served.load();
        ASSERT_TRUE(wait_for([&] { return sim.served.load() > before; }));
        const auto t0 = std::chrono::steady_clock::now();
        // Connects without disconnecting first, so the connect itself has to end the pending read.
        KX2link_connect(1);
        // the silent drive's read lasts longer than the connect's wait for the thread
        quick = std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(400);
    }
    EXPECT_TRUE(quick) << "every connect waited for the pending read";
    {
        std::lock_guard lk(sim.m);
        sim.mute = 0;
    }
    // The bit from the first read is cleared before this last connect, so the wait needs an image
    // read from the drive now that it answers again.
    Qx.kx2.link.image_flags = 0;
    KX2link_connect(1);
    EXPECT_TRUE(wait_for(image_read));
}

TEST_F(Link, FlashModeRunsTheFlashStepsAndEmptiesTheQueue)
{
    connect_and_read();
    // Static, so the hook below can reach it without a capture and it outlives a step that is
    // still running when the test returns.
    static std::atomic<int> steps;
    steps = 0;
    KX2usb_run_cdx_step = [] {
        ++steps;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // Only asks for the change: the link thread takes it up between its own steps, and link_mode
    // tells when it has.
    Qx.kx2.link.req_mode = 0;
    ASSERT_TRUE(wait_for([] { return steps.load() > 3; }));
    EXPECT_EQ(Qx.kx2.link.link_mode.load(), 0);
    EXPECT_EQ(Qx.kx2.link.mode_changed.load(), 1);
    KX2com_send_cmd(3);  // builders send nothing outside the normal mode
    EXPECT_EQ(KX2com_queue_count(), 0);
    Qx.kx2.link.req_mode = 1;
    ASSERT_TRUE(wait_for([] { return Qx.kx2.link.link_mode.load() == 1; }));
    // The hook is taken away only after the link is back in mode 1, since in mode 0 its thread
    // keeps calling it.
    KX2usb_run_cdx_step = nullptr;
}

TEST_F(Link, EveryQuerySubCodeAndTheDriveTextsArrive)
{
    connect_and_read();
    Qx.cm.deb.path = dir.file("datdbx.txt");
    for (std::uint8_t sub = 0; sub <= 12; ++sub)
        KX2com_send_cmd(sub);
    // The text's argument is four bytes, low byte first, so {7, 0, 0, 0} prints as 7.
    sim.send_text("T=%d\n", {7, 0, 0, 0});
    sim.send_debug(0, "dbg %s;", {'o', 'k', 0});
    sim.send_debug(1);
    ASSERT_TRUE(wait_for([&] {
        std::lock_guard lk(sim.m);
        return sim.unsolicited.empty() && sim.requests.size() > 40;
    }));
    auto file_text = [&] {
        std::ifstream f(dir.file("datdbx.txt"));
        return std::string((std::istreambuf_iterator<char>(f)), {});
    };
    ASSERT_TRUE(wait_for([&] { return KX2com_queue_count() == 0 && file_text() == "dbg ok;"; }));
    // The drive's last frame (sub-code 1 closes the file) may still sit in a reply the
    // link has not handled: it handles each reply before it sends its next request.
    const std::size_t sent = requests().size();
    ASSERT_TRUE(wait_for([&] { return requests().size() > sent; }));
    EXPECT_EQ(Qx.kx2.link.fail_count.load(), 0u);
    {
        std::lock_guard lk(Qx.kx2.link.data_lock);
        const auto& q = Qx.kx2.link.query;
        EXPECT_EQ(q.temps[0], 41);
        EXPECT_STREQ(q.text[1], "SIM-PN2");
        EXPECT_EQ(q.two[1], 0xA5);
        EXPECT_EQ(q.abs_step, 2);
        EXPECT_EQ(q.enc_step, 3);
        EXPECT_EQ(Qx.kx2.par[0].raw[264 + 5], 0x80);
    }
    EXPECT_TRUE(Qx.kx2.link.image_flags.load() & IMG_PROC_DATA);
    std::string text;
    KX2com_text_ring_read(text);
    EXPECT_NE(text.find("T=7\n"), std::string::npos);
    // The thread that writes the debug file is stopped before its stream pointer is read.
    KX2link_stop();
    EXPECT_EQ(Qx.cm.deb.stream, nullptr);  // closed by the drive's sub-code 1
    // The path is a global, and later tests must not write into this test's scratch directory.
    Qx.cm.deb.path.clear();
}
