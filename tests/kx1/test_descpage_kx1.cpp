// The generic page in the KX1 look, on the KX1 link's queue (no drive): a user's edits
// are queued as parameter writes in the order made, only for the drive's page; the
// polled rows are asked for in the description's order at most every 100 ms and are
// taken into image 0 only while the family's refresh rule allows; the page's pending
// list read goes with the page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>

#include "controls/Descpage.h"
#include "core/Globvar.h"
#include "link/Sercom.h"
#include "testutil.h"

namespace {
// The three texts stand in the order Italian, English, French. The language number picks one, and
// SetUp sets it to 1 for English.
const char* const t_title[3] = {"Limiti", "Limit", "Limites"};
const char* const t_check[3] = {"Abilita", "Enable", "Activer"};
constexpr std::uint16_t OFF_CURRENT = KX1_OFF(current_limit), OFF_SPEED = KX1_OFF(speed_limit),
                        OFF_FAN = KX1_OFF(temp_fan_on);
// The position in this table is the row number that the tests pass to edit(), so row 1 is the
// speed limit. The check row has no ROW_POLL flag and is missing from poll_order.
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_limite_corrente",
     .offset = OFF_CURRENT,
     .decimals = 1,
     .min = 0,
     .max = 3000,
     .width = 70,
     .flags = ROW_POLL},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_limite_vel",
     .offset = OFF_SPEED,
     .min = 0,
     .max = 20000,
     .width = 70,
     .flags = ROW_POLL},
    {.kind = Rowkind::Check, .host = "Panel_fan", .ctl = "CheckBox_fan", .offset = OFF_FAN, .bit = 0, .text = t_check},
};
// Speed comes before current here, the reverse of the row table, so the poll sequence is
// independent of the layout. The length is repeated by hand in poll_count and has to follow any
// change.
constexpr std::uint16_t poll_order[] = {OFF_SPEED, OFF_CURRENT};
constexpr Pagedesc desc = {.family = Vpage::KX1,
                           .name = "KX1Frame_test",
                           .group = "GroupBox_test",
                           .title = t_title,
                           .rows = rows,
                           .row_count = pagedesc_count(rows),
                           .poll = poll_order,
                           .poll_count = 2};

// index and count overlap: both use byte 2 of the frame, so cmd decides which of the two has a
// meaning.
struct Queued {
    std::uint8_t cmd;
    std::uint16_t index;
    std::uint8_t count;  // command 30: entries
};
// Empties the queue and returns what was in it. Tests also call it for the emptying alone, to drop
// what building a page has queued.
std::vector<Queued> drain()
{
    std::vector<Queued> out;
    while (KX1ser_queue_count() > 0) {
        _Kx1_Tx_Node n;
        KX1ser_queue_next(n);
        // The index is sent high byte first: bytes 0x01 0x2C give 0x012C = 300, while count would
        // read the same 0x01 as one entry.
        out.push_back({n.bytes[1], std::uint16_t(n.bytes[2] << 8 | n.bytes[3]), n.bytes[2]});
        KX1ser_queue_pop();
    }
    return out;
}

// The offset counts bytes, not 16-bit words. The result is a reference into the global image, so a
// test can both set and check a parameter through it.
std::uint16_t& field(int image, std::uint16_t offset)
{
    return *reinterpret_cast<std::uint16_t*>(kx1par_bytes(Qx.kx1.par[image]) + offset);
}

class Kx1Descpage : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        // Image 0 is the drive's page, image 1 a page that sends nothing, and image 4 holds the
        // polled values before they are taken into image 0.
        for (int image : {0, 1, 4})
            Qx.kx1.par[image] = _Kx1_Par{};
        for (int image : {0, 1}) {
            field(image, OFF_CURRENT) = 1500;
            field(image, OFF_SPEED) = 3000;
        }
        Qx.kx1.par[0].bus_type = 1;
        // Bit 0x08 of this state blocks the taking of polled values, so the tests start with it
        // clear.
        Qx.kx1.link.main_state = 0;
        Qx.kx1.link.tx_state = 2;
        Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
        Qx.kx1.link.image_flags = KX1_IMG_READY;
        Qx.kx1.link.link_mode = 1;
        Qx.kx1.main.edit_state = 0x01;
        KX1ser_queue_clear();
    }
    void TearDown() override { KX1ser_queue_clear(); }
    // The caller owns the page. A local page is destroyed at the end of the test body, before
    // TearDown clears the queue.
    std::unique_ptr<Descpage> make(int image)
    {
        auto page = std::unique_ptr<Descpage>(static_cast<Descpage*>(descpage_new(desc, image)));
        page->refresh_all();
        return page;
    }
    // Time moves by advance() alone, so the poll period does not depend on how fast the test runs.
    TestClock clock;
};

TEST_F(Kx1Descpage, EditsQueueWritesOnlyForTheDrive)
{
    for (int image : {0, 1}) {
        SCOPED_TRACE(image);
        auto page = make(image);
        drain();
        auto* memo = page->edit<std::uint16_t>(1)->memo;
        memo->setText("2500");
        // The Return key commits the text. The event goes straight to the memo, so the page needs
        // neither to be shown nor to have the focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(memo, &press);
        page->findChild<QCheckBox*>("CheckBox_fan")->click();
        EXPECT_EQ(field(image, OFF_SPEED), 2500);
        EXPECT_EQ(field(image, OFF_FAN), 1);
        std::vector<std::uint8_t> writes;
        for (const Queued& q : drain())
            if (q.cmd == 4)
                writes.push_back(q.cmd);
        // One write comes from the speed edit and one from the check box. The file image takes the
        // same two values but queues nothing.
        EXPECT_EQ(writes.size(), image == 0 ? 2u : 0u);
    }
}

TEST_F(Kx1Descpage, PollsEvery100MsAndTakesByTheFamilyRule)
{
    auto page = make(0);
    drain();
    int lists = 0;
    for (int i = 0; i < 25; ++i) {
        page->tick();
        for (const Queued& q : drain())
            lists += q.cmd == 30 ? 1 : 0;
        // No drive answers here, so the test drops the list read itself and the next tick finds
        // none pending.
        KX1ser_cancel_obj_list(nullptr);
        clock.advance(10);
    }
    // The 25 ticks cover 0 to 240 ms. At 100 ms the period has not yet been exceeded, so the
    // second read comes at 110; a fourth would be due at 330, after the last tick.
    EXPECT_EQ(lists, 3) << "one list read per 100 ms: at 0, 110 and 220 ms";

    const std::uint16_t before = field(0, OFF_SPEED);
    field(4, OFF_SPEED) = 1234;
    Qx.kx1.link.main_state = 0x08;  // the PC controls the drive: nothing is taken
    page->tick();
    EXPECT_EQ(field(0, OFF_SPEED), before);
    Qx.kx1.link.main_state = 0;
    // The value still waits in image 4 from before, so clearing the state bit is enough for this
    // tick to take it.
    page->tick();
    EXPECT_EQ(field(0, OFF_SPEED), 1234);
    EXPECT_EQ(page->edit<std::uint16_t>(1)->memo->text(), "1234");
    // Setting the memo from a polled value must not count as a user's edit, or the page would send
    // the drive its own value back.
    for (const Queued& q : drain())
        EXPECT_NE(q.cmd, 4) << "a polled value was written back";
}
}  // namespace
