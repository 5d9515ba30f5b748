// Terminal, temperature monitor and system-state window on link records set by the
// test (no link thread).
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <mutex>

#include "core/Globvar.h"
#include "kx2/service/KX2Allarmi.h"
#include "kx2/service/KX2Terminal.h"
#include "kx2/service/KX2monitor_i2t.h"
#include "kx2/service/Kx2grid.h"
#include "link/Comx.h"
#include "testutil.h"

namespace {
// Calls the polls and timer handlers of the three windows directly, after writing the link records
// they read. Requests pile up in the transmit queue, where queued can count them, because nothing
// here takes them out.
struct Monitors : ::testing::Test {
    void SetUp() override
    {
        SetDat.language = 1;
        KX2com_queue_init();
    }
    void TearDown() override
    {
        // All three are destroyed after every test, whichever of them it created, so no window or
        // text carries over to the next one.
        KX2terminal_destroy();
        KX2monitor_i2t_destroy();
        KX2allarmi_destroy();
        KX2com_queue_clear();
    }
    static void link(std::uint8_t flags)
    {
        Qx.kx2.link.link_state = 2;
        Qx.kx2.link.flags = flags;
    }
    static void alarms(std::uint32_t a)
    {
        // Alarms and temperatures are written under data_lock, the rule for link data shared with
        // other threads.
        std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
        Qx.kx2.link.stat.alarms = a;
    }
    // Counts the waiting requests with this command without removing them, so later counts in a
    // test include the earlier ones.
    static int queued(int cmd)
    {
        int n = 0;
        for (_Tx_Node* q = Qx.kx2.link.queue.head; q; q = q->next)
            n += q->cmd() == cmd;
        return n;
    }
    // Fills all 2048 bytes with repeating letters and places the read and write positions; the
    // text to be read runs from r up to w, wrapping at the end of the buffer.
    static void fill_ring(std::uint16_t r, std::uint16_t w)
    {
        _Text_Ring& ring = Qx.kx2.link.text;
        for (int i = 0; i < 2048; ++i)
            ring.buf[i] = std::uint8_t('a' + i % 26);
        ring.r = r;
        ring.w = w;
    }
};
}  // namespace

TEST_F(Monitors, RingIsDrainedInChunksOf499)
{
    fill_ring(100, 1100);
    // One byte more than the largest chunk, for the closing zero.
    char out[500];
    std::vector<int> sizes;
    // The 1000 waiting bytes come out as 499, 499 and 2; the next call returns 0 for an empty ring
    // and ends the loop.
    while (int n = KX2terminal_take_chunk(Qx.kx2.link.text, out))
        sizes.push_back(n);
    EXPECT_EQ(sizes, (std::vector<int>{499, 499, 2}));
    EXPECT_EQ(Qx.kx2.link.text.r.load(), 1100);
}

TEST_F(Monitors, ChunkWrapsAtTheEndOfTheRing)
{
    fill_ring(2040, 10);
    _Text_Ring& ring = Qx.kx2.link.text;
    char out[500];
    // Eight bytes from 2040 to the end of the ring and ten from its start make one chunk of 18.
    ASSERT_EQ(KX2terminal_take_chunk(ring, out), 18);
    EXPECT_EQ(std::memcmp(out, ring.buf + 2040, 8), 0);
    EXPECT_EQ(std::memcmp(out + 8, ring.buf, 10), 0);
    EXPECT_EQ(out[18], 0);
    EXPECT_EQ(ring.r.load(), 10);
}

TEST_F(Monitors, TerminalShowsDriveTextKeepsAtMost3000LinesAndSendsKeys)
{
    link(LNK_CONNECTED);
    KX2terminal_show();
    TKX2Form_terminal* t = KX2Form_terminal;
    std::string lines;
    for (int i = 0; i < 3000; ++i)
        lines += "line " + std::to_string(i) + "\n";
    t->RichEdit_ser_rx->setPlainText(QString::fromStdString(lines));  // 3,001 blocks with the last, empty one
    // 4 + 4 + 6 bytes, newlines included. The three new lines push the document over its limit, so
    // old ones have to go.
    KX2com_text_ring_append("one\ntwo\nthree\n", 14);
    KX2terminal_poll();
    const QStringList now = t->RichEdit_ser_rx->toPlainText().split('\n');
    EXPECT_EQ(t->RichEdit_ser_rx->document()->blockCount(), KX2TERMINAL_MAX_LINES);
    // The text ends with a newline, so the last piece of the split is empty and the newest line is
    // the one before it.
    EXPECT_EQ(now[now.size() - 2], "three");
    EXPECT_EQ(Qx.kx2.link.text.r.load(), Qx.kx2.link.text.w.load());

    QTest::keyClicks(t->RichEdit_ser_rx, "ab");
    // Each key is queued as its own request.
    EXPECT_EQ(queued(1), 2);
    EXPECT_EQ(now.join('\n'), t->RichEdit_ser_rx->toPlainText());  // nothing typed locally
    t->SpeedButton9->click();
    EXPECT_TRUE(t->RichEdit_ser_rx->toPlainText().isEmpty());
    t->SpeedButton8->click();
    EXPECT_FALSE(t->isVisible());
    EXPECT_EQ(KX2Form_terminal, t);  // only hidden
}

TEST_F(Monitors, TerminalDrainsWhileHiddenAndReadsNothingWithoutADrive)
{
    KX2terminal_create();
    KX2com_text_ring_append("hello", 5);
    // The text stays in the ring while there is no link, which is why the later poll can still
    // show it.
    KX2terminal_poll();  // link not running
    EXPECT_TRUE(KX2Form_terminal->RichEdit_ser_rx->toPlainText().isEmpty());
    link(LNK_CONNECTED);
    KX2terminal_poll();
    EXPECT_EQ(KX2Form_terminal->RichEdit_ser_rx->toPlainText(), "hello");
}

TEST_F(Monitors, TemperatureIsTheByteAbove25Degrees)
{
    link(LNK_CONNECTED | LNK_COMPATIBLE);
    KX2monitor_i2t_show();
    TKX2Form_monitor_I2t* m = KX2Form_monitor_I2t;
    const struct {
        std::uint8_t drive, motor;
        const char *drive_text, *motor_text;
    } cases[] = {{40, 41, "65 \u00B0", "66 \u00B0"}, {0, 255, "25 \u00B0", "280 \u00B0"}};
    for (const auto& c : cases) {
        {
            std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
            Qx.kx2.link.query.temps[0] = c.drive;
            Qx.kx2.link.query.temps[1] = c.motor;
        }
        m->Timer_check_i2tTimer();
        EXPECT_EQ(m->Panel_I2t_drive->text(), QString::fromUtf8(c.drive_text));
        EXPECT_EQ(m->Panel_I2t_motore->text(), QString::fromUtf8(c.motor_text));
    }
    // One query for each of the two timer calls above. The call without a compatible drive adds
    // none, the next one makes three, and the call on the hidden window leaves it at three.
    EXPECT_EQ(queued(7), 2);  // the temperature query, while visible
    // Still connected, but no longer compatible: that alone blanks the reading.
    link(LNK_CONNECTED);
    m->Timer_check_i2tTimer();
    EXPECT_EQ(m->Panel_I2t_drive->text(), QString::fromUtf8("----- \u00B0"));
    link(LNK_CONNECTED | LNK_COMPATIBLE);
    m->Timer_check_i2tTimer();  // the same byte is drawn again after the gap
    EXPECT_EQ(m->Panel_I2t_drive->text(), QString::fromUtf8("25 \u00B0"));
    EXPECT_EQ(queued(7), 3);
    m->hide();
    m->Timer_check_i2tTimer();
    EXPECT_EQ(queued(7), 3);
}

TEST_F(Monitors, AlarmListHasOneRowPerBitWithCodeAndKind)
{
    // The number shown is the low part plus one: 0x84 gives 4 + 1 = 05 and 14 gives 15. The 0x80
    // bit selects FA instead of F.
    EXPECT_EQ(KX2allarmi_code_text(0x84), "FA - [05]");
    EXPECT_EQ(KX2allarmi_code_text(14), "F  - [15]");
    link(LNK_CONNECTED | LNK_COMPATIBLE);
    std::memset(Qx.kx2.app.stat_copy, 0xFF, sizeof Qx.kx2.app.stat_copy);  // as after connect
    KX2allarmi_show();
    TKX2Form_allarmi* w = KX2Form_allarmi;
    const struct {
        std::uint32_t word;
        std::vector<std::uint8_t> entries;
        int rows;
    } cases[] = {
        {0x00004010, {0x84, 14}, 3}, {0x00100001, {0x80, 0x94}, 3},  // another word: rebuilt in bit order
        {0x00000000, {}, 2},                                         // one empty row under the header
        {0xF0000000, {}, 1},                                         // bits 28..31 list nothing
        {0x00050000, {16, 18}, 3},                                   // warnings
    };
    // In 0x00004010 bits 4 and 14 are set: bit 4 is listed as 0x80 + 4 = 0x84, bit 14 as plain 14,
    // and the header makes three rows. Each word differs from the one before, so every refresh has
    // a change to show.
    for (const auto& c : cases) {
        alarms(c.word);
        w->refresh_list();
        EXPECT_EQ(std::vector<std::uint8_t>(KX2allarmi_list.entry, KX2allarmi_list.entry + KX2allarmi_list.count),
                  c.entries)
            << std::hex << c.word;
        EXPECT_EQ(w->StringGrid_alarm->rowCount(), c.rows) << std::hex << c.word;
    }
    KX2allarmi_set_alarm_panel("COM - OFF", 0);
    EXPECT_EQ(w->Panel_alarm->text(), "COM - OFF");
}
