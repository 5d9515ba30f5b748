#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Kx2_testutil.h"
#include "core/Bytes.h"

namespace {
void write_par(std::uint16_t index, std::uint32_t value, bool store)
{
    _Wr_Desc d{index, 0, 4 << 3, {}};
    wr_le32(d.value, value);
    KX2com_write_par_desc(d, nullptr, true, store);
}

std::uint32_t value_of(const std::vector<std::uint8_t>& f) { return rd_le32(f.data() + 6); }
}  // namespace

TEST(Kx2Queue, CoalescesOnlyBehindTheHeadAndWithTheSameStoreFlag)
{
    kx2_test_link_up();
    write_par(7, 1, false);  // head: may be in transit, never changed
    write_par(7, 2, false);
    EXPECT_EQ(KX2com_queue_count(), 2);
    write_par(7, 3, false);  // replaces the value of the second
    EXPECT_EQ(KX2com_queue_count(), 2);
    write_par(7, 4, true);   // other store flag: a node of its own
    write_par(8, 5, false);  // other object
    EXPECT_EQ(KX2com_queue_count(), 4);
    EXPECT_EQ(value_of(kx2_test_take()), 1u);
    EXPECT_EQ(value_of(kx2_test_take()), 3u);
    EXPECT_EQ(value_of(kx2_test_take()), 4u);
    EXPECT_EQ(value_of(kx2_test_take()), 5u);
}

TEST(Kx2Queue, RefusesThe201stNodeAndInsertsByPosition)
{
    kx2_test_link_up();
    for (int i = 0; i < 201; ++i)
        KX2com_send_cmd(std::uint8_t(i));
    EXPECT_EQ(KX2com_queue_count(), 200);
    KX2com_queue_clear();
    EXPECT_EQ(KX2com_queue_count(), 0);

    KX2com_send_cmd(1);
    KX2com_send_cmd(2);
    KX2com_queue_put(KX2com_new_node(11, 4), false, 1);  // right behind the head
    KX2com_queue_put(KX2com_new_node(5, 2), false, 9);   // past the end: the tail
    EXPECT_TRUE(KX2com_queue_has_cmd(11));
    std::vector<std::uint8_t> cmds;
    while (KX2com_queue_count())
        cmds.push_back(std::uint8_t(kx2_test_take()[1] >> 2));
    EXPECT_EQ(cmds, (std::vector<std::uint8_t>{7, 11, 7, 5}));
    EXPECT_FALSE(KX2com_queue_has_cmd(11));
}

TEST(Kx2Queue, TerminalKeysOvertakeHeldWrites)
{
    kx2_test_link_up();
    write_par(1, 10, false);
    write_par(2, 20, false);
    KX2com_send_terminal_char('k');
    Qx.kx2.link.stat_flags = DRV_HOLD_WRITES;
    auto f = kx2_test_take();
    EXPECT_EQ(f[1] >> 2, 1);
    EXPECT_EQ(f[2], 'k');
    _Tx_Node* idle = KX2com_queue_next();
    EXPECT_EQ(idle, Qx.kx2.link.queue.poll_node);
    KX2com_queue_done(idle, true);
    EXPECT_EQ(KX2com_queue_count(), 2);
    Qx.kx2.link.stat_flags = 0;
    EXPECT_EQ(value_of(kx2_test_take()), 10u);
    EXPECT_EQ(value_of(kx2_test_take()), 20u);
}

TEST(Kx2Queue, IdleNodeIsAStatusQueryWhenTheTextRingIsNearlyFull)
{
    kx2_test_link_up();
    auto& ring = Qx.kx2.link.text;
    ring.r = 0;
    ring.w = 2048 - 250;  // 250 free
    EXPECT_EQ(KX2com_queue_next(), Qx.kx2.link.queue.poll_node);
    KX2com_queue_done(Qx.kx2.link.queue.poll_node, true);
    ring.w = 2048 - 249;  // 249 free
    write_par(1, 1, false);
    Qx.kx2.link.stat_flags = DRV_HOLD_WRITES;
    auto f = kx2_test_take();
    EXPECT_EQ(f, (std::vector<std::uint8_t>{0x03, 0x1C, 0x03}));
    EXPECT_EQ(KX2com_queue_count(), 1);  // the held write stays
    Qx.kx2.link.flags = 0;               // no query without a link
    Qx.kx2.link.stat_flags = 0;
    KX2com_queue_clear();
    EXPECT_EQ(KX2com_queue_next(), Qx.kx2.link.queue.poll_node);
    KX2com_queue_done(Qx.kx2.link.queue.poll_node, true);
    ring.w = 0;
}

TEST(Kx2Queue, GivesUpAfterThreeSemaphoreWaits)
{
    kx2_test_link_up();
    KX2com_send_cmd(1);
    auto& sem = Qx.kx2.link.queue.sem;
    sem.acquire();  // another thread holds the queue
    auto t0 = std::chrono::steady_clock::now();
    KX2com_queue_put(KX2com_new_node(7, 3), false, 0);
    EXPECT_EQ(KX2com_queue_next(), Qx.kx2.link.queue.poll_node);
    EXPECT_FALSE(KX2com_queue_has_cmd(7));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    // three 20 ms waits per call (a wait never ends early); that the calls return
    // at all while the semaphore is held shows they gave up (no upper bound in
    // wall-clock time: a loaded machine may stretch the waits)
    EXPECT_GE(ms, 170);
    sem.release();
    EXPECT_EQ(KX2com_queue_count(), 1);
}

TEST(Kx2Queue, NodeInTransitSurvivesAClearFromAnotherThread)
{
    kx2_test_link_up();
    KX2com_send_cmd(9);
    _Tx_Node* sending = KX2com_queue_next();
    std::thread gui([] {
        KX2com_queue_clear();
        KX2com_queue_remove_cmd(7);
    });
    gui.join();
    EXPECT_EQ(KX2com_queue_count(), 0);
    EXPECT_EQ(sending->frame[2], 9);  // still owned by the link thread
    KX2com_queue_done(sending, true);
    EXPECT_EQ(KX2com_queue_count(), 0);
    KX2com_send_cmd(4);
    EXPECT_EQ(kx2_test_take()[2], 4);
}
