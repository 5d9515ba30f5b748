// The send dialogs against a simulated drive on the USB list: chunks, progress,
// completion, the generic-data option and a link lost in the middle of a send.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <memory>
#include <set>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "kx2/files/KX2send_drive.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "platform/Devenum_usb.h"
#include "sim/Kx2sim.h"
#include "testutil.h"

namespace {
int callbacks = 0;
bool done_at_callback = false;
bool holding_at_callback = true;
Kx2Sim* the_sim = nullptr;

void on_done()
{
    ++callbacks;
    done_at_callback = Qx.kx2.link.xfer.done.load() != 0;
    std::lock_guard lk(the_sim->m);
    holding_at_callback = the_sim->status[offsetof(_Drv_Stat, state)] & DRV_HOLD_WRITES;
}

struct Send : ::testing::Test {
    ScratchDir dir;
    Kx2Sim sim;
    std::unique_ptr<Kx2SimServer> server;

    void SetUp() override
    {
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        the_sim = &sim;
        callbacks = 0;
        done_at_callback = false;
        holding_at_callback = true;
        {
            std::lock_guard lk(sim.m);
            sim.progress_per_block = true;
            sim.status[offsetof(_Drv_Stat, state)] &= std::uint8_t(~0x20);  // not powered: takes block writes
        }
        KX2com_open();
        server = std::make_unique<Kx2SimServer>(sim, "sendtest");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        KX2usb_scan_devices(KX2usb_drive_pattern());
        _Usb_Dev dev;
        ASSERT_TRUE(KX2usb_test_device(dev, 0));
        KX2usb_set_selected(dev);
        KX2link_connect(1);
        ASSERT_TRUE(pump_until(linked, link_bound));
    }
    void TearDown() override
    {
        KX2com_close();
        server.reset();
        the_sim = nullptr;
    }
    // Identifying and reading the whole image: a second or two, much longer on a
    // loaded machine.
    static constexpr int link_bound = 30000;
    static bool linked()
    {
        return (Qx.kx2.link.flags.load() & LNK_COMPATIBLE) && (Qx.kx2.link.image_flags.load() & IMG_READ_DONE);
    }
    // The transfer as a caller sets it up: the drive's image with a pattern in the cam
    // points (values that change nothing in the drive's state), start, length, flags.
    void prepare(std::uint32_t start, std::uint32_t total, std::uint8_t flags)
    {
        _Xfer_Rec& x = Qx.kx2.link.xfer;
        {
            std::lock_guard lk(sim.m);
            std::memcpy(x.image, sim.image, sizeof x.image);
        }
        for (std::size_t i = 3124; i < 5364; ++i)
            x.image[i] = std::uint8_t(i * 5 + 1);
        x.flags = flags;
        x.start = x.current = start;
        x.end = start + total;
        x.total = total;
        x.expected = total;
        x.done = 0;
        x.on_done = on_done;
    }
    std::vector<Kx2Frame> chunks()
    {
        std::lock_guard lk(sim.m);
        std::vector<Kx2Frame> out;
        for (const Kx2Frame& f : sim.requests)
            if ((f[1] >> 2) == 6)
                out.push_back(f);
        return out;
    }
    void clear_requests()
    {
        std::lock_guard lk(sim.m);
        sim.requests.clear();
    }
};

// The dialog shown without a modal loop; the test drives it.
struct Dialog {
    std::unique_ptr<TKX2Form_send_drive> d{new TKX2Form_send_drive(nullptr)};
    Dialog()
    {
        d->Panel_dat_send->setText("Send");
        d->set_lines("first", QString(), "third");
        d->show();
    }
};
}  // namespace

TEST_F(Send, WholeImageAndAfterHeadSendsInChunksAndCompleteOnce)
{
    struct Case {
        std::uint32_t start, total;
        std::size_t last;
    } cases[] = {{0, 8184, 72}, {28, 8156, 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        callbacks = 0;
        {
            std::lock_guard lk(sim.m);
            sim.store_queries = 3;  // the drive stores for three more reports after the last chunk
        }
        prepare(c.start, c.total, 0x03);
        clear_requests();
        Dialog w;
        EXPECT_FALSE(w.d->Panel_overwrite_generic_data->isVisible());
        ASSERT_TRUE(pump_until([&] { return w.d->BitBtn_send_all->isEnabled(); }));
        w.d->BitBtn_send_all->click();
        EXPECT_FALSE(w.d->BitBtn_send_all->isEnabled());
        EXPECT_EQ(w.d->line(1), "Scrittura Dati...");
        ASSERT_TRUE(pump_until([] { return callbacks > 0; }));
        EXPECT_TRUE(done_at_callback);
        EXPECT_FALSE(holding_at_callback);
        EXPECT_FALSE(w.d->sending);
        EXPECT_EQ(w.d->line(1), "Scrittura terminata");
        EXPECT_TRUE(w.d->BitBtn_send_all->isEnabled());
        EXPECT_EQ(KX2send_drive_progress.done, c.total);
        // later ticks run nothing more
        for (int i = 0; i < 20; ++i)
            KX2send_drive_monitor(w.d.get());
        EXPECT_EQ(callbacks, 1);

        const auto f = chunks();
        ASSERT_EQ(f.size(), 9u);
        for (std::size_t i = 0; i < 9; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rd_be16(&f[i][2]), c.start + 1014 * i);
            EXPECT_EQ(rd_be16(&f[i][4]), i < 8 ? 1014u : c.last);
            EXPECT_EQ(f[i][6], i == 0 ? 0x01 : i == 8 ? 0x0E : 0x00);
        }
        std::lock_guard lk(sim.m);
        EXPECT_EQ(std::memcmp(sim.image + c.start, Qx.kx2.link.xfer.image + c.start, c.total), 0);
    }
}

TEST_F(Send, GenericDataOptionDecidesWhoseWordsTheDriveKeeps)
{
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite);
        callbacks = 0;
        SetDat.kx2_flags = overwrite ? 0x04 : 0x00;
        prepare(0, 8184, 0x07);
        std::uint8_t own[32];
        for (int i = 0; i < 32; ++i)
            own[i] = std::uint8_t(0xC0 + i);
        std::memcpy(Qx.kx2.par[0].raw + 1424, own, 32);
        std::uint8_t file_words[32];
        std::memcpy(file_words, Qx.kx2.link.xfer.image + 1424, 32);
        Dialog w;
        ASSERT_TRUE(w.d->Panel_overwrite_generic_data->isVisible());
        EXPECT_EQ(w.d->CheckBox_overwrite_generic_data->isChecked(), overwrite);
        EXPECT_EQ(w.d->Panel_overwrite_generic_data_on_off->text(), overwrite ? "On" : "Off");
        ASSERT_TRUE(pump_until([&] { return w.d->BitBtn_send_all->isEnabled(); }));
        w.d->BitBtn_send_all->click();
        ASSERT_TRUE(pump_until([] { return callbacks > 0; }));
        std::lock_guard lk(sim.m);
        EXPECT_EQ(std::memcmp(sim.image + 1424, overwrite ? file_words : own, 32), 0);
    }
    // the check box sets the option
    SetDat.kx2_flags = 0;
    Dialog w;
    w.d->CheckBox_overwrite_generic_data->click();
    EXPECT_EQ(SetDat.kx2_flags & 0x04, 0x04);
    EXPECT_EQ(w.d->Panel_overwrite_generic_data_on_off->text(), "On");
}

TEST_F(Send, LinkLostMidSendAbandonsAndANewSendStartsFromTheFirstChunk)
{
    prepare(28, 8156, 0x03);
    {
        std::lock_guard lk(sim.m);
        sim.drop_after_chunks = 3;
    }
    clear_requests();
    Dialog w;
    ASSERT_TRUE(pump_until([&] { return w.d->BitBtn_send_all->isEnabled(); }));
    w.d->BitBtn_send_all->click();
    ASSERT_TRUE(pump_until([&] { return !(Qx.kx2.link.flags.load() & LNK_COMPATIBLE); }, link_bound));
    ASSERT_TRUE(pump_until([&] { return !w.d->sending; }));
    EXPECT_FALSE(w.d->BitBtn_send_all->isEnabled());
    // Three chunks were answered. The link repeats the fourth until it gives up, unless a
    // status poll due at that moment (a busy machine) was the frame that found the drive
    // silent: then the fourth never went out. No chunk past it either way.
    std::set<std::uint16_t> offsets;
    for (const Kx2Frame& f : chunks())
        offsets.insert(rd_be16(&f[2]));
    const std::set<std::uint16_t> answered{28, 1042, 2056}, fourth{28, 1042, 2056, 3070};
    EXPECT_TRUE(offsets == answered || offsets == fourth) << ::testing::PrintToString(offsets);
    EXPECT_EQ(callbacks, 0);

    // the drive answers again: the link identifies it, Send All comes back
    {
        std::lock_guard lk(sim.m);
        sim.mute = 0;
    }
    ASSERT_TRUE(pump_until(linked, link_bound));
    ASSERT_TRUE(pump_until([&] { return w.d->BitBtn_send_all->isEnabled(); }));
    EXPECT_EQ(callbacks, 0);
    clear_requests();
    w.d->BitBtn_send_all->click();
    ASSERT_TRUE(pump_until([] { return callbacks > 0; }));
    const auto f = chunks();
    ASSERT_EQ(f.size(), 9u);
    EXPECT_EQ(rd_be16(&f[0][2]), 28);
    EXPECT_EQ(f[0][6], 0x01);
    EXPECT_EQ(callbacks, 1);
    std::lock_guard lk(sim.m);
    EXPECT_EQ(std::memcmp(sim.image + 28, Qx.kx2.link.xfer.image + 28, 8156), 0);
}

TEST_F(Send, DriveRefusingBlockWritesKeepsSendAllDisabled)
{
    prepare(0, 8184, 0x03);
    {
        std::lock_guard lk(sim.m);
        sim.status[offsetof(_Drv_Stat, state)] |= 0x20;
    }
    Dialog w;
    ASSERT_TRUE(pump_until([&] { return !w.d->BitBtn_send_all->isEnabled(); }));
    {
        std::lock_guard lk(sim.m);
        sim.status[offsetof(_Drv_Stat, state)] &= std::uint8_t(~0x20);
    }
    ASSERT_TRUE(pump_until([&] { return w.d->BitBtn_send_all->isEnabled(); }));
}

// The store dialog starts by itself, writes the drive size, and closes itself a second
// after the drive's last report; a link loss makes it start again from the first chunk.
TEST_F(Send, StoreDialogRestartsAfterALinkLossAndClosesItself)
{
    prepare(28, 8156, 0x01);
    Qx.kx2.par[0].f.drive_size = 3;
    {
        std::lock_guard lk(sim.m);
        sim.drop_after_chunks = 2;
    }
    clear_requests();
    int result = -1;
    bool unmuted = false;
    QTimer t;
    t.setInterval(5);
    QObject::connect(&t, &QTimer::timeout, [&] {
        // once the link is down, the drive comes back
        if (!unmuted && KX2Form_send_dat && KX2Form_send_dat->restart) {
            unmuted = true;
            std::lock_guard lk(sim.m);
            sim.mute = 0;
        }
    });
    t.start();
    result = KX2send_dat_show(nullptr, "Store");
    t.stop();
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_TRUE(unmuted);
    EXPECT_EQ(KX2Form_send_dat, nullptr);
    // after the two chunks answered (and the link's repeats of the unanswered third) the whole
    // block again, from the first chunk
    const auto f = chunks();
    ASSERT_GE(f.size(), 11u);
    const std::size_t restart = f.size() - 9;
    EXPECT_EQ(f[restart][6], 0x01);
    EXPECT_EQ(rd_be16(&f[restart][2]), 28);
    for (std::size_t i = 0; i < restart; ++i)
        EXPECT_LE(rd_be16(&f[i][2]), 2056);
    std::lock_guard lk(sim.m);
    EXPECT_EQ(sim.image[1], 3);
    EXPECT_EQ(std::memcmp(sim.image + 28, Qx.kx2.link.xfer.image + 28, 8156), 0);
}

TEST_F(Send, DataTransferWaitReturnsOnceTheQueueDrains)
{
    KX2dattxrx_wait_send(0);  // nothing queued beyond the poll: returns at once
    EXPECT_EQ(KX2Form_DatTxRx, nullptr);
    for (int i = 0; i < 5; ++i)
        KX2com_send_cmd(1);
    KX2dattxrx_wait_receive(7);
    EXPECT_FALSE(KX2com_queue_has_cmd(7));
}
