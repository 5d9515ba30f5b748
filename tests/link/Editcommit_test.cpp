// Edits of a drive image on the window thread while the link thread completes a
// whole-image read and copies it over image 0. Both sides take the link's image lock:
// under ThreadSanitizer an unlocked side shows as a data race, and here the edit that
// comes last is the value the image holds.
#include <gtest/gtest.h>

#include <QWidget>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Kx2_testutil.h"
#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Linkedit.h"
#include "controls/MemoUpDwx.h"
#include "link/Kx1queue_priv.h"
#include "link/Sercom.h"
#include "testutil.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Ends the KX2 whole-image read with its last chunk, as the drive's reply does.
void kx2_complete_image()
{
    auto& k = Qx.kx2.link;
    k.read_pos = std::uint16_t(KX2_IMAGE_SIZE - 4);
    k.read_chunk = 4;
    Bytes f = {10, 3 << 2, 0, 0, 4, 0, 1, 2, 3, 4};
    wr_le16(f.data() + 2, std::uint16_t(KX2_IMAGE_SIZE - 4));
    ASSERT_TRUE(KX2com_reply_handlers[3](f.data(), std::uint32_t(f.size())));
}

// The same for KX1, through the frame parser of the receive thread.
void kx1_complete_image()
{
    auto& l = Qx.kx1.link;
    l.read_pos = std::uint16_t(KX1_PAR_SIZE - 4);
    l.read_chunk = 4;
    Bytes f = {8, 3, 1, 2, 3, 4};
    const std::uint16_t c = kx1_crc16(f.data(), f.size());
    f.push_back(std::uint8_t(c));
    f.push_back(std::uint8_t(c >> 8));
    {
        std::lock_guard<std::mutex> g(l.rx_lock);
        std::memcpy(l.rx_buf, f.data(), f.size());
        l.rx_count = std::uint16_t(f.size());
        KX1ser_parse_frame();
    }
    kx1_reply_wait(0);
}

// Steps the edit up while `complete` runs on another thread, then checks that the last
// step is what the image holds.
void edit_against_link(std::uint16_t* field, void (*complete)())
{
    QWidget parent;
    MemoUpDwx<std::uint16_t> edit(&parent, field, 0, 1000, 0, 0, nullptr);
    std::atomic<bool> stop{false};
    std::thread link([&] {
        while (!stop.load())
            complete();
    });
    for (int i = 0; i < 40; ++i)
        edit.on_updown_changing(true);
    stop = true;
    link.join();
    edit.on_updown_changing(true);
    std::uint16_t v = 0;
    link_commit_edit(&v, field, sizeof v);
    EXPECT_EQ(v, edit.memo->text().toUInt());
    EXPECT_GT(v, 0);
}
}  // namespace

TEST(EditCommit, Kx2EditAndImageReadTakeTheSameLock)
{
    kx2_test_link_up();
    edit_against_link(reinterpret_cast<std::uint16_t*>(Qx.kx2.par[0].raw + 200), kx2_complete_image);
}

TEST(EditCommit, Kx1EditAndImageReadTakeTheSameLock)
{
    KX1ser_queue_clear();
    globvar_reset(Qx.kx1);
    kx1_queue_make_standing(3, 22);
    Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_COMPATIBLE;
    Qx.kx1.link.link_mode = 1;
    kx1_reply_drain();
    edit_against_link(reinterpret_cast<std::uint16_t*>(kx1par_bytes(Qx.kx1.par[0]) + 200), kx1_complete_image);
    KX1ser_queue_clear();
}

TEST(EditCommit, CopiesInsideAndOutsideTheImages)
{
    kx2_test_link_up();
    // a value taken from the drive lands once, and only when it differs
    const std::uint8_t polled[2] = {0x34, 0x12};
    std::uint8_t* field = Qx.kx2.par[0].raw + 300;
    EXPECT_TRUE(link_take_value(field, polled, 2));
    EXPECT_EQ(rd_le16(field), 0x1234);
    EXPECT_FALSE(link_take_value(field, polled, 2));
    // a range outside the images (a settings record) is copied as it is
    std::uint8_t plain[4] = {};
    const std::uint8_t v[4] = {1, 2, 3, 4};
    link_commit_edit(plain, v, 4);
    EXPECT_EQ(Bytes(plain, plain + 4), Bytes(v, v + 4));
    link_commit_edit(nullptr, v, 4);  // nothing bound: nothing happens
}

TEST(EditCommit, ACallerHoldingTheImageLockIsNotMadeToWaitForItself)
{
    // A page's refresh holds the lock while it moves polled values into image 0 and
    // its edits; an edit that commits from there must not wait for the lock.
    kx2_test_link_up();
    std::uint8_t* field = Qx.kx2.par[0].raw + 400;
    const std::uint8_t v[2] = {7, 9};
    {
        std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
        link_commit_edit(field, v, 2);
        EXPECT_FALSE(link_take_value(field, v, 2));
    }
    EXPECT_EQ(rd_le16(field), 0x0907);
    {
        std::lock_guard<std::mutex> g(Qx.kx1.link.par_lock);
        link_commit_edit(kx1par_bytes(Qx.kx1.par[0]) + 10, v, 2);
    }
    EXPECT_EQ(kx1par_bytes(Qx.kx1.par[0])[10], 7);
}
