// KX1 send dialogs and the transfer window on a recording link: the frames an image
// send and a motor send queue, the progress machine of the dialogs, an early close,
// and the transfer window's wait.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <vector>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx1/KX1send_dat.h"
#include "kx1/files/KX1dattxrx.h"
#include "kx1/files/KX1send_drive.h"
#include "link/Kx1check.h"
#include "link/Sercom.h"
#include "model/Kx1init.h"
#include "testutil.h"

using kx1::L;

namespace {
using Frame = std::vector<std::uint8_t>;

// The link as a served drive gives it, without threads: the test takes the frames.
void link_ready()
{
    L().tx_state = 2;
    L().flags = KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
    L().link_mode = 1;
    L().stat_flags = 0;
}

void set_stat_flags(std::uint16_t flags)
{
    std::lock_guard<std::mutex> g(L().rec_lock);
    L().stat.flags = flags;
    L().stat_flags = flags;
}

std::vector<Frame> drain()
{
    std::vector<Frame> out;
    while (KX1ser_queue_count() > 0) {
        _Kx1_Tx_Node n;
        KX1ser_queue_next(n);
        out.emplace_back(n.bytes, n.bytes + n.len);
        KX1ser_queue_pop();
    }
    return out;
}

std::vector<std::uint8_t> commands(const std::vector<Frame>& frames)
{
    std::vector<std::uint8_t> c;
    for (const Frame& f : frames)
        c.push_back(f[1]);
    return c;
}

// The drive's progress report as the link stores it.
void report(std::uint16_t done)
{
    L().xfer.confirmed = done;
    L().image_flags.fetch_or(KX1_IMG_WR_PROGRESS);
}

struct Kx1Send : ::testing::Test {
    void SetUp() override
    {
        SetDat.language = 1;
        link_ready();
        drain();
    }
    void TearDown() override
    {
        drain();
        L().flags = 0;
        L().tx_state = 0;
    }
};
}  // namespace

// Bytes 28..2407 go in ten command-6 pieces: the first with flags 9, the middle ones 1,
// the last with flags 2 and 175 bytes; each piece holds the image in the drive's order.
TEST_F(Kx1Send, ImageSendPieces)
{
    _Kx1_Par image;
    for (std::size_t i = 0; i < sizeof image; ++i)
        kx1par_bytes(image)[i] = std::uint8_t(i * 11 + 3);
    KX1send_prepare_image(image);
    _Kx1_Par wire = image;
    KX1swap_drive_data(wire);

    TKX1Form_send_drive d(nullptr);
    d.show();
    QApplication::processEvents();
    ASSERT_TRUE(d.BitBtn_send_all->isEnabled());
    d.BitBtn_send_all->click();
    EXPECT_FALSE(d.BitBtn_send_all->isEnabled());
    EXPECT_EQ(d.line(1), "Data Writing...");
    std::vector<Frame> first = drain();
    // the drive's size code stored, the first piece, the first progress query
    ASSERT_EQ(commands(first), (std::vector<std::uint8_t>{4, 6, 7}));
    EXPECT_EQ(first[2], (Frame{first[2][0], 7, 1, first[2][3], first[2][4]}));
    std::vector<Frame> pieces{first[1]};
    for (int i = 0; i < 20 && KX1ser_queue_count() == 0; ++i) {
        KX1ser_reply_handlers[6]();  // the drive confirms the last piece
        for (Frame& f : drain())
            pieces.push_back(f);
    }
    ASSERT_EQ(pieces.size(), 10u);
    std::size_t off = 28;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        SCOPED_TRACE(k);
        const Frame& f = pieces[k];
        const std::size_t n = k < 9 ? 245 : 175;
        ASSERT_EQ(f.size(), n + 8);
        EXPECT_EQ(f[0], n + 8);
        EXPECT_EQ(f[1], 6);
        EXPECT_EQ(rd_be16(f.data() + 2), off);
        EXPECT_EQ(f[4], n);
        EXPECT_EQ(f[5], k == 0 ? 9 : k < 9 ? 1 : 2);
        EXPECT_EQ(std::memcmp(f.data() + 6, kx1par_bytes(wire) + off, n), 0);
        off += n;
    }
    EXPECT_EQ(off, 2408u);
}

// A motor set is one command-9 frame of 64 bytes, the 60 bytes in the drive's order;
// once the drive has written it, image 0 takes it.
TEST_F(Kx1Send, MotorSendAndItsEnd)
{
    _Kx1_Mot motor{};
    motor.pole_pitch = 0x01020304;
    motor.nominal_speed = 0x0A0B;
    motor.res_50[9] = 0x77;
    TKX1Form_send_motor d(nullptr);
    d.motor = motor;
    d.show();
    QApplication::processEvents();
    d.BitBtn_continua->click();
    const std::vector<Frame> sent = drain();
    ASSERT_EQ(commands(sent), (std::vector<std::uint8_t>{9, 7}));
    ASSERT_EQ(sent[0].size(), 64u);
    EXPECT_EQ(sent[0][0], 64);
    _Kx1_Mot wire = motor;
    KX1swap_motor_data(wire);
    EXPECT_EQ(std::memcmp(sent[0].data() + 2, &wire, 60), 0);
    EXPECT_EQ(rd_be32(sent[0].data() + 2 + 4), 0x01020304u);
    EXPECT_EQ(sent[0][2 + 59], 0x77);  // reserved bytes as they are

    report(121);
    d.Timer_monitor_serialeTimer();
    EXPECT_NE(d.line(1), "Write finished");
    drain();
    report(122);
    d.Timer_monitor_serialeTimer();
    EXPECT_EQ(d.line(1), "Write finished");
    EXPECT_EQ(kx1par_motor(Qx.kx1.par[0]).pole_pitch, 0x01020304u);
    EXPECT_TRUE(L().image_flags.load() & KX1_IMG_COMPLETE);
}

// The drive dialog's progress machine, one tick per row.
TEST_F(Kx1Send, ProgressMachine)
{
    KX1send_prepare_image(Qx.kx1.par[0]);
    TKX1Form_send_drive d(nullptr);
    int completions = 0;
    d.completion = [&] { ++completions; };
    d.show();
    QApplication::processEvents();
    // power on: no send can start
    set_stat_flags(0x20);
    d.Timer_monitor_serialeTimer();
    EXPECT_FALSE(d.BitBtn_send_all->isEnabled());
    set_stat_flags(0);
    d.Timer_monitor_serialeTimer();
    EXPECT_TRUE(d.BitBtn_send_all->isEnabled());
    d.BitBtn_send_all->click();
    drain();
    L().xfer.chunk_sent = 1;  // the drive confirmed pieces

    struct Row {
        const char* what;
        std::uint16_t done;
        std::uint16_t flags;  // status flags (bit 3: the drive still stores)
        int queued;           // frames waiting before the tick
        bool query;           // a new progress query is queued
        bool finished;
    } rows[] = {
        {"counting", 2000, 0, 0, true, false},
        {"queue of 10: no query", 3000, 0, 10, false, false},
        {"whole count, still storing", 4762, 0x08, 0, true, false},
        {"whole count, stored", 4762, 0, 0, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        set_stat_flags(r.flags);
        for (int i = 0; i < r.queued; ++i)
            KX1ser_send_cmd_val(9, std::uint8_t(i));
        report(r.done);
        d.Timer_monitor_serialeTimer();
        const std::vector<Frame> sent = drain();
        const bool query = !sent.empty() && sent.back()[1] == 7;
        EXPECT_EQ(query, r.query);
        EXPECT_EQ(bool(L().image_flags.load() & KX1_IMG_WR_PROGRESS), !r.query);
        EXPECT_EQ(d.line(1) == "Write finished", r.finished);
        EXPECT_EQ(d.BitBtn_send_all->isEnabled(), r.finished);
        EXPECT_EQ(completions, r.finished ? 1 : 0);
    }
    // the completion runs once
    report(4762);
    d.Timer_monitor_serialeTimer();
    EXPECT_EQ(completions, 1);

    // link lost while sending: the button goes off and the send is dropped; back, it
    // comes on again and the user starts anew
    d.BitBtn_send_all->click();
    drain();
    L().flags = KX1_LINK_CONNECTED;
    d.Timer_monitor_serialeTimer();
    EXPECT_FALSE(d.BitBtn_send_all->isEnabled());
    EXPECT_FALSE(d.sending);
    link_ready();
    d.Timer_monitor_serialeTimer();
    EXPECT_TRUE(d.BitBtn_send_all->isEnabled());
}

// Closed before the drive confirmed the end: no completion; the transfer window waits
// for the queued pieces, then the image is read again.
TEST_F(Kx1Send, EarlyCloseWaitsAndReadsTheImageAgain)
{
    KX1send_prepare_image(Qx.kx1.par[0]);
    TKX1Form_send_drive d(nullptr);
    int completions = 0;
    d.completion = [&] { ++completions; };
    d.show();
    QApplication::processEvents();
    d.BitBtn_send_all->click();
    bool window_seen = false;
    std::vector<Frame> sent;
    QTimer link;  // the link sends one frame per tick
    QObject::connect(&link, &QTimer::timeout, [&] {
        if (KX1Form_DatTxRx)
            window_seen = true;
        if (KX1ser_queue_count() > 0) {
            _Kx1_Tx_Node n;
            KX1ser_queue_next(n);
            sent.emplace_back(n.bytes, n.bytes + n.len);
            KX1ser_queue_pop();
        }
    });
    link.start(5);
    d.BitBtn_close->click();
    link.stop();
    EXPECT_TRUE(window_seen);
    EXPECT_EQ(completions, 0);
    const std::vector<Frame> after = drain();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after[0][1], 3);  // the whole-image read
    EXPECT_EQ(commands(sent), (std::vector<std::uint8_t>{4, 6, 7}));
}

// The transfer window: the bar counts what drained beyond the level, the window
// closes when fewer than n frames remain (true), or when the link goes (false).
TEST_F(Kx1Send, TransferWindowWaitsForTheQueue)
{
    for (int i = 0; i < 10; ++i)
        KX1ser_send_cmd_val(9, std::uint8_t(i));
    std::vector<int> positions;
    QTimer link;  // reads the bar, then the link sends one frame
    QObject::connect(&link, &QTimer::timeout, [&] {
        if (!KX1Form_DatTxRx || !KX1Form_DatTxRx->isVisible())
            return;
        KX1Form_DatTxRx->Timer_comTimer();
        if (!KX1Form_DatTxRx->isVisible())
            return;
        positions.push_back(KX1Form_DatTxRx->ProgressBar_DatTxRx->value());
        EXPECT_EQ(KX1Form_DatTxRx->windowTitle(), "Data transfer");
        KX1ser_queue_pop();
    });
    link.start(5);
    EXPECT_TRUE(KX1dattxrx_wait_send(4));
    link.stop();
    ASSERT_FALSE(positions.empty());
    EXPECT_EQ(positions.front(), 4);  // 10 + 4 - 10 of 10
    EXPECT_EQ(KX1ser_queue_count(), 3);
    EXPECT_EQ(KX1Form_DatTxRx, nullptr);

    // n = 0 waits for an empty queue; a lost link ends the wait as not drained
    KX1ser_send_cmd_val(9, 0);
    QTimer::singleShot(20, [] { L().flags = 0; });
    EXPECT_FALSE(KX1dattxrx_wait_send(0));
    link_ready();
    drain();
    EXPECT_TRUE(KX1dattxrx_wait_send(0));  // nothing queued: closes at its first tick
}

// The check window follows the link's check time and closes when it reaches the end.
TEST_F(Kx1Send, CheckWindowFollowsTheCheckTime)
{
    KX1ser_check_elapsed = 0;
    int seen = -1;
    QTimer link;
    QObject::connect(&link, &QTimer::timeout, [&] {
        if (!KX1Form_DatChk)
            return;
        if (KX1ser_check_elapsed.load() == 0) {
            KX1ser_check_elapsed = 700;  // the drive answers after 700 ms
        } else if (seen < 0 && KX1Form_DatChk->ProgressBar_DatChk->value() == 700) {
            seen = 700;
            EXPECT_EQ(KX1Form_DatChk->windowTitle(), "Comunication verify");
            KX1ser_check_elapsed = 5000;  // check over
        }
    });
    link.start(5);
    KX1datchk_show(5000, KX1datchk_caption());
    link.stop();
    EXPECT_EQ(seen, 700);
    EXPECT_EQ(KX1Form_DatChk, nullptr);
}

// The self-running store dialog: while the drive is gone it offers Cancel; when the
// drive is back the send starts again from the first piece.
TEST_F(Kx1Send, StoreDialogOffersCancelWhileTheDriveIsGone)
{
    KX1main_prepare_send();
    TKX1Form_send_dat d(nullptr);
    d.show();
    QApplication::processEvents();
    d.Timer_monitor_seriale->stop();
    EXPECT_EQ(commands(drain()), (std::vector<std::uint8_t>{4, 6, 7}));
    EXPECT_FALSE(d.BitBtn_cancel->isVisible());
    L().flags = 0;
    d.Timer_monitor_serialeTimer();
    EXPECT_TRUE(d.BitBtn_cancel->isVisible());
    EXPECT_EQ(d.BitBtn_cancel->text(), "Cancel");
    link_ready();
    d.Timer_monitor_serialeTimer();
    EXPECT_FALSE(d.BitBtn_cancel->isVisible());
    const std::vector<Frame> again = drain();
    ASSERT_EQ(commands(again), (std::vector<std::uint8_t>{4, 6, 7}));
    EXPECT_EQ(again[1][5], 9);  // the first piece again
    L().flags = 0;
    d.Timer_monitor_serialeTimer();
    d.BitBtn_cancel->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
}
