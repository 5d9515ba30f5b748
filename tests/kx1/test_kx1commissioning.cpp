// KX1 positioning test and position-sensor calibration: the take-over and restore write
// lists, the copy that belongs to one drive, the table's row count and profile columns,
// the calibration record as the KX1 link stores it and the run window's steps on it,
// and both windows end to end on the simulated drive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>

#include "core/Accesscode.h"
#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx1/KX1main.h"
#include "kx1/KX1tree.h"
#include "kx1/commissioning/KX1commissioning.h"
#include "kx1/commissioning/KX1pos_quote_test.h"
#include "kx1/commissioning/KX1tar_pos_sensor.h"
#include "kx1/pages/KX1Frm_motore.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "oscx/Oscx.h"
#include "press_key.h"
#include "platform/Uix.h"
#include "sim/Kx1sim.h"
#include "testutil.h"
#include "zeroing/Azzera_msg.h"

namespace {
// Image 0 as plain bytes, so tests can write a parameter by its offset, the same number that
// drain() prints after "o". The bytes are in host order, while the frames and the simulator's
// image are big-endian.
std::uint8_t* raw0() { return reinterpret_cast<std::uint8_t*>(&Qx.kx1.par[0]); }
void put32(std::size_t off, std::uint32_t v) { std::memcpy(raw0() + off, &v, 4); }
void put16(std::size_t off, std::uint16_t v) { std::memcpy(raw0() + off, &v, 2); }

// Queued frames as the drive would read them: command 8 as "8:code:value", writes of a
// control word as "cw:value", other parameter writes as "o<image offset>=<value>".
std::vector<std::string> drain()
{
    // Empties the queue as it decodes, so a second call returns just what was queued since the
    // first. Tests use it both to check frames and to throw away those they don't care about.
    std::vector<std::string> out;
    while (KX1ser_queue_count() > 0) {
        _Kx1_Tx_Node n;
        KX1ser_queue_next(n);
        const std::uint8_t cmd = n.bytes[1];
        const std::uint8_t* p = n.bytes + 2;
        // Four bytes of a frame are not payload: two stand before p and the rest behind it. The
        // subtraction is unsigned, so a frame shorter than four bytes would wrap to a huge length.
        const std::size_t len = n.len - 4;
        if (cmd == 8 && len == 2) {
            out.push_back("8:" + std::to_string(p[0]) + ":" + std::to_string(p[1]));
        } else if (cmd == 4 && len == 8) {
            // A parameter write carries the index in two bytes, the subindex in p[2], a selector
            // in the low three bits of p[3], then a 32-bit value, also for fields that are 16 bits
            // wide.
            const std::uint16_t index = rd_be16(p);
            const std::uint32_t value = rd_be32(p + 4);
            // The key is looked up first with the selector from p[3] and then with 0. A write
            // whose key is in neither place still shows up as "reg<index>", so an unexpected frame
            // makes a comparison fail instead of vanishing.
            _Kx1_Row_Ref r{};
            if (index == 0x0300 || index == 0x6040)
                out.push_back("cw:" + std::to_string(value));
            else if (KX1bus_find_key(p[3] & 7, index, p[2], &r) || KX1bus_find_key(0, index, p[2], &r))
                out.push_back("o" + std::to_string(r.offset) + "=" + std::to_string(value));
            else
                out.push_back("reg" + std::to_string(index));
        } else {
            out.push_back("cmd" + std::to_string(cmd));
        }
        // KX1ser_queue_next leaves the frame in the queue; without this pop the loop would decode
        // the same frame for ever.
        KX1ser_queue_pop();
    }
    return out;
}

// Keeps parameter writes in their sending order and drops control words, command 8 and the rest.
// f[0] needs a non-empty string, which drain() guarantees because each form it pushes starts with
// a letter or a digit.
std::vector<std::string> only_writes(const std::vector<std::string>& frames)
{
    std::vector<std::string> out;
    for (const std::string& f : frames)
        if (f[0] == 'o')
            out.push_back(f);
    return out;
}

// Offsets the restore sends back, in its order, and a distinct value for each.
constexpr std::uint16_t restore_order[] = {616, 620, 624, 628, 632, 636, 476, 480, 484, 488, 640,
                                           644, 648, 652, 656, 670, 660, 668, 664, 492, 496, 712};
// The two-byte fields among the restored ones. The width matters when filling the image: a
// four-byte write at 668 would run over the field at 670.
bool is16(std::uint16_t off) { return off == 670 || off == 668 || off == 496 || off == 712; }
// Gives each field a value that fits its width and that no other field in the list has: 670 gives
// 336, 632 gives 6321. The 16-bit results stay below 400 and the 32-bit ones start at 4761, so a
// swapped or misplaced restore write is seen.
std::uint32_t own_value(std::uint16_t off) { return is16(off) ? off / 2u + 1u : off * 10u + 1u; }

// Makes the link report a drive. Tests change just code2, so 7 and 8 stand for two different
// drives of the same type. The record is filled under rec_lock, as the other link records here
// are.
void identify(std::uint32_t code2)
{
    std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
    Qx.kx1.link.ident = {};
    Qx.kx1.link.ident.code = 0x4B583120;
    Qx.kx1.link.ident.code2 = code2;
    std::strcpy(Qx.kx1.link.ident.type_name, "KX1 SIM");
}

class Kx1Commissioning : public ::testing::Test {
public:
    void SetUp() override
    {
        // The five kx1_pt settings come back as writes in the take-over list: 100 at offset 664,
        // 10000 at 652, 12000 at 656, 910 at 492 and 200 at 496. Changing one here means changing
        // the expected list too.
        SetDat.language = 1;
        SetDat.kx1_pt_jog_speed = 100;
        SetDat.kx1_pt_jog_acc = 10000;
        SetDat.kx1_pt_jog_dec = 12000;
        SetDat.kx1_pt_max_err = 910;
        SetDat.kx1_pt_err_time = 200;
        KX1comm_hooks = {};
        // The saved copy outlives the window that made it, so it has to be dropped between tests
        // or one test's drive values would reach the next.
        KX1pos_forget_copy();
        Qx.kx1.cur_image = 0;
    }
    void TearDown() override
    {
        // The window goes first because closing it can queue a restore; clearing the queue
        // afterwards removes those frames too. Deleting a null pointer does nothing, so tests that
        // closed the window themselves end here as well.
        delete KX1Form_pos_quote_test;
        KX1ser_queue_clear();
        Qx.kx1.link.tx_state = 0;
        Qx.kx1.link.flags = 0;
        KX1comm_hooks = {};
        KX1pos_forget_copy();
    }
    // The drive's own parameters: a motor, a fieldbus and a distinct value in every field
    // the test changes.
    static void own_image(bool linear, std::uint16_t bus)
    {
        // The image is zeroed before anything is set, so callers that need other values, such as
        // their own pos_mode or motor_poles, must write them after this call.
        Qx.kx1.par[0] = {};
        Qx.kx1.par[0].type_motor = linear ? 1 : 0;
        Qx.kx1.par[0].pole_pitch = 1000;
        Qx.kx1.par[0].bus_type = bus;
        // The control type that the take-over replaces with 3 and the restore must bring back as
        // 1.
        put16(466, 1);
        for (std::uint16_t off : restore_order)
            is16(off) ? put16(off, std::uint16_t(own_value(off))) : put32(off, own_value(off));
        Qx.kx1.par[0].pos_mode = 3;
    }
    // A compatible drive answering, without link threads: what is queued stays for drain().
    static void link_up(bool up)
    {
        // Sets the state that the commissioning code looks at instead of opening a port. With no
        // link thread running, nothing but the test takes frames out of the queue.
        Qx.kx1.link.tx_state = up ? 2 : 0;
        Qx.kx1.link.link_mode = 1;
        Qx.kx1.link.stat_flags = 0;
        Qx.kx1.link.flags = up ? (KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE) : 0;
    }
};
}  // namespace

TEST_F(Kx1Commissioning, TakeOverAndRestoreSendTheirListsInOrder)
{
    struct Case {
        bool linear;
        std::uint16_t bus;
        std::vector<std::string> take_over;
    };
    // With bus type 2 a control word of 0 goes out before the control is taken; with bus type 0
    // that frame is absent. The rest of the opening is the same.
    const std::vector<std::string> head_can = {"8:6:0", "8:3:0", "cw:0", "8:4:0"};
    const std::vector<std::string> head_none = {"8:6:0", "8:3:0", "8:4:0"};
    // Offset 670 is written with its own value except for bit 0, which is cleared. The other five
    // values come from the SetDat fields set in SetUp.
    const std::vector<std::string> tail = {
        "o670=" + std::to_string(own_value(670) & ~1u), "o664=100", "o652=10000", "o656=12000", "o492=910", "o496=200"};
    // Joins the opening commands, three fixed parameter writes, six factors and the six writes of
    // the tail. That makes 3 + 6 + 6 = 15 parameter writes, the count the link test below relies
    // on.
    auto list = [&](const std::vector<std::string>& head, std::vector<std::string> factors) {
        std::vector<std::string> v = head;
        v.insert(v.end(), {"o110=1", "o466=3", "o712=0"});
        v.insert(v.end(), factors.begin(), factors.end());
        v.insert(v.end(), tail.begin(), tail.end());
        return v;
    };
    // For the linear motor the pole pitch of 1000 from own_image is the divisor in all three
    // factor pairs, at 636, 480 and 488. The rotary motor gets fixed factors that don't use it.
    const Case cases[] = {
        {true, 2,
         list(head_can, {"o632=655360", "o636=1000", "o476=6553600", "o480=1000", "o484=6553600", "o488=1000"})},
        {false, 0, list(head_none, {"o632=1", "o636=1", "o476=16384", "o480=15", "o484=16384", "o488=15"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linear ? "linear" : "rotary");
        KX1pos_forget_copy();
        own_image(c.linear, c.bus);
        // Taken before the take-over changes image 0, so the comparison at the end shows that the
        // restore puts back the image in memory as well as the drive.
        const _Kx1_Par before = Qx.kx1.par[0];
        link_up(true);
        identify(7);
        KX1pos_setup_drive();
        EXPECT_EQ(drain(), c.take_over);
        ASSERT_TRUE(KX1pos_copy_held());

        // The restore: test off and control back, then every saved field in its order,
        // the control type and last the bus type, all with the drive's own values.
        std::vector<std::string> restore = {"cw:0", "8:6:0", "8:4:0", "8:3:1"};
        // Unlike the take-over, the restore opens with the control word for both bus types, since
        // both have been switched to bus type 1 by then.
        for (std::uint16_t off : restore_order)
            restore.push_back("o" + std::to_string(off) + "=" + std::to_string(own_value(off)));
        restore.push_back("o466=1");
        restore.push_back("o110=" + std::to_string(c.bus));
        EXPECT_TRUE(KX1pos_restore_drive_setup());
        EXPECT_EQ(drain(), restore);
        EXPECT_EQ(std::memcmp(&before, &Qx.kx1.par[0], sizeof before), 0);
        EXPECT_FALSE(KX1pos_copy_held());
    }
}

TEST_F(Kx1Commissioning, WithoutALinkTheTakeOverWaitsAndAnotherDriveGetsNoRestore)
{
    own_image(true, 2);
    link_up(false);
    identify(7);
    bool image_valid = false;
    // A lambda without captures can still reach a static, so the hook reads the local flag through
    // this pointer. It points to a local of this test, so the window has to be closed before the
    // test body ends.
    static bool* valid;
    valid = &image_valid;
    KX1comm_hooks.image_valid = [] { return *valid; };
    KX1pos_open_test(nullptr);
    TKX1Form_pos_quote_test* w = KX1Form_pos_quote_test;
    ASSERT_TRUE(w);
    // Nothing sent; the factors and settings are in image 0 for the window to show.
    EXPECT_TRUE(drain().empty());
    // 655360 is the linear factor from the take-over list. It is in image 0 although no frame was
    // sent and no copy was taken, because there is no drive yet whose values could be saved.
    EXPECT_EQ(Qx.kx1.par[0].mdb_pos_factor_num, 655360u);
    EXPECT_FALSE(KX1pos_copy_held());

    // The drive comes: once its image has been shown the whole take-over goes, once.
    own_image(true, 2);
    // Image 0 has just been filled again, as if the drive's parameters had been read over the
    // values the window put there. The copy must be made from these, not from the window's own
    // factors.
    link_up(true);
    // The link is up but the hook still reports the image as not valid, so the take-over has to
    // wait for a later tick.
    w->Timer_testTimer();
    EXPECT_TRUE(drain().empty());
    image_valid = true;
    w->Timer_testTimer();
    EXPECT_EQ(only_writes(drain()).size(), 15u);
    EXPECT_TRUE(KX1pos_copy_held());
    // A further tick with the same drive must not send the list again; a second take-over would
    // also risk saving the test's values as the drive's own.
    w->Timer_testTimer();
    EXPECT_TRUE(only_writes(drain()).empty());

    // Another drive on the same port: taken over, but the copy stays the first drive's
    // and nothing of it is written into this one.
    link_up(false);
    // The timer runs once with the link down, so the window sees the loss before another drive
    // answers. The take-over is due again after that.
    w->Timer_testTimer();
    identify(8);
    own_image(false, 0);
    link_up(true);
    w->Timer_testTimer();
    EXPECT_EQ(only_writes(drain()).size(), 15u);
    // Closing is what triggers the restore. The copy belongs to the drive with code2 7 and the
    // link now reports 8, so no parameter write may go out.
    delete w;
    const std::vector<std::string> frames = drain();
    EXPECT_TRUE(only_writes(frames).empty()) << ::testing::PrintToString(frames);
    EXPECT_TRUE(KX1pos_copy_held());

    // The first drive back, but the link is lost during the restore's transfer wait:
    // the user is warned and the copy stays for the next test.
    identify(7);
    own_image(true, 2);
    KX1pos_open_test(nullptr);
    drain();
    // The restore waits for its frames to be sent; a false result from this hook stands for a link
    // that drops during that wait.
    KX1comm_hooks.wait_send = [](int) { return false; };
    {
        // Any message text is accepted, but one has to appear. The inner block ends the
        // expectation right after the close, so a later message can't satisfy it.
        ExpectMessages warned(ExpectMessages::Match([](const UiMessage&) { return true; }), UI_ID_OK,
                              ExpectMessages::Required);
        delete KX1Form_pos_quote_test;
    }
    KX1comm_hooks.wait_send = nullptr;
    drain();
    EXPECT_TRUE(KX1pos_copy_held());

    // The first drive back in a later test: its own values return on that test's close.
    identify(7);
    own_image(true, 2);
    // Opening the test again must not replace the copy still held for this drive. If it did, 4242
    // would be saved and sent back as the drive's own value instead of 6321.
    put32(632, 4242);  // what the first test left in the drive
    KX1pos_open_test(nullptr);
    drain();
    delete KX1Form_pos_quote_test;
    const std::vector<std::string> back = only_writes(drain());
    ASSERT_FALSE(back.empty());
    EXPECT_NE(std::find(back.begin(), back.end(), "o632=" + std::to_string(own_value(632))), back.end());
}

TEST_F(Kx1Commissioning, RowCountInsertDeleteAndProfileColumns)
{
    struct Case {
        std::uint16_t stored;
        int shown;
        int after_insert;  // 0: Insert sends nothing
        int after_delete;  // 0: Delete sends nothing
    };
    // The stored count is held within 2 to 5 for display. Insert and Delete work from the count
    // shown, not the one stored: 7 shows 5 rows and Delete sends 4, while 0 shows 2 and Insert
    // sends 3. At 5 Insert sends nothing, at 2 Delete sends nothing.
    const Case cases[] = {{0, 2, 3, 0}, {1, 2, 3, 0}, {2, 2, 3, 0}, {4, 4, 5, 3}, {5, 5, 0, 4}, {7, 5, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        own_image(true, 1);
        // The row count sits in the low bits of pos_mode. Bit 4 is set as well to check that
        // Insert and Delete leave the other bits alone: from a stored 1, Insert must send 0x10 |
        // 3, which is 19.
        Qx.kx1.par[0].pos_mode = std::uint16_t(0x10 | c.stored);
        link_up(true);
        identify(7);
        KX1pos_open_test(nullptr);
        TKX1Form_pos_quote_test* w = KX1Form_pos_quote_test;
        drain();
        EXPECT_EQ(w->Panel_numq_max->text(), QString::number(c.shown));
        // Row 0 of the grid holds the headings, so there is one grid row more than table rows, and
        // grid row n belongs to pos_table[n - 1].
        EXPECT_EQ(w->StringGrid_pos_dati->rowCount(), c.shown + 1);
        // The editor reaches the last row shown and never a field behind the table.
        w->StringGrid_pos_dati->setCurrentCell(c.shown, 1);
        EXPECT_EQ(w->edit_grid->bound, &Qx.kx1.par[0].pos_table[c.shown - 1].position);

        for (auto [button, expected] : {std::pair{w->BitBtn_ins, c.after_insert}, {w->BitBtn_canc, c.after_delete}}) {
            // Kept so that Delete starts from the same stored count as Insert; without putting it
            // back, Delete would just undo the insertion.
            const std::uint16_t word = Qx.kx1.par[0].pos_mode;
            button->click();
            const std::vector<std::string> sent = drain();
            if (expected == 0) {
                EXPECT_TRUE(sent.empty());
                EXPECT_EQ(Qx.kx1.par[0].pos_mode, word);
            } else {
                EXPECT_EQ(sent, std::vector<std::string>{"o408=" + std::to_string(0x10 | expected)});
                EXPECT_EQ(w->StringGrid_pos_dati->rowCount(), expected + 1);
            }
            Qx.kx1.par[0].pos_mode = word;
            // The word was changed behind the window's back, so the grid and the count have to be
            // built again before the next button is tried.
            w->show_values();
        }
        delete w;
        // Closing queues a restore. Its frames and any copy are dropped here, so the next count
        // starts with a fresh take-over.
        drain();
        KX1pos_forget_copy();
    }

    // The trapezoidal profile drops the jerk/time column; the S profile brings it back.
    own_image(false, 1);
    link_up(true);
    KX1pos_open_test(nullptr);
    TKX1Form_pos_quote_test* w = KX1Form_pos_quote_test;
    EXPECT_EQ(w->StringGrid_pos_dati->columnCount(), 6);
    EXPECT_EQ(w->StringGrid_pos_dati->item(0, 5)->text(), QString::fromUtf8("Jerk[rpm/s\u00b2]"));
    drain();
    for (int profile : {1, 0}) {
        w->ComboBox_type_profilo->setCurrentIndex(profile);
        w->ComboBox_type_profiloChange();
        EXPECT_EQ(w->StringGrid_pos_dati->columnCount(), profile ? 5 : 6);
        // Bit 5 of pos_mode selects the profile and the row count of 3 stays: 3 | 32 = 35 for the
        // trapezoidal one, then 3 again for the S profile.
        EXPECT_EQ(drain(), std::vector<std::string>{"o408=" + std::to_string(3 | (profile << 5))});
    }
}

// A number typed into a table cell longer than the column allows reaches the range
// check: the range message, the cell's field kept, nothing but the stored value sent.
TEST_F(Kx1Commissioning, TableCellRefusesANumberTypedTooLong)
{
    own_image(false, 1);
    link_up(true);
    identify(7);
    Qx.kx1.par[0].pos_table[0].position = 40;
    Qx.kx1.par[0].pos_table[0].accel = 50;
    KX1pos_open_test(nullptr);
    TKX1Form_pos_quote_test* w = KX1Form_pos_quote_test;
    struct Case {
        int col;
        const char* typed;
        const char* range;
        std::int32_t stored;
    };
    // Each number has one character more than the longest value in its range: 12 digits against
    // the 11 characters of -2147483648, and 11 digits against the 10 of 2147483647. Cut to the
    // allowed length, either could pass as a different number, which is why the message is
    // required.
    const Case cases[] = {
        {1, "214748364700", "[-2147483648  and  2147483647] !", 40},
        {2, "21474836470", "[1  and  2147483647] !", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w->StringGrid_pos_dati->setCurrentCell(1, c.col);
        // The columns follow the row's fields as consecutive 32-bit values: column 1 is the
        // position holding 40, column 2 the acceleration holding 50. The assertion below checks
        // that the editor is bound to that same field.
        const std::int32_t* field = reinterpret_cast<std::int32_t*>(&Qx.kx1.par[0].pos_table[0]) + (c.col - 1);
        ASSERT_EQ(w->edit_grid->bound, field);
        drain();
        w->edit_grid->memo->clear();
        QTest::keyClicks(w->edit_grid->memo, c.typed);
        {
            const QString range = QString::fromUtf8(c.range);
            ExpectMessages refused(
                [range](const UiMessage& m) { return m.text.endsWith("must be between : " + range); }, UI_ID_OK,
                ExpectMessages::Required);
            // Return commits the entry and brings up the message, so it has to be pressed while
            // the expectation above is alive.
            QTest::keyClick(w->edit_grid->memo, Qt::Key_Return);
        }
        EXPECT_EQ(*field, c.stored);
        // The table starts at offset 304, so column 1 writes to "o304=" and column 2 to "o308=".
        // Sending the stored value again is accepted, and so is sending nothing; any other value
        // for this field fails.
        const std::string own = "o" + std::to_string(304 + 4 * (c.col - 1)) + "=";
        for (const std::string& sent : only_writes(drain())) {
            if (sent.rfind(own, 0) == 0) {
                EXPECT_EQ(sent, own + std::to_string(c.stored));
            }
        }
    }
}

namespace {
// The KX1 run window on a scripted calibration record and a test clock.
class Kx1CalibRun : public Kx1Commissioning {
public:
    // Starts a run from known values: 1 pole pair and 1234 in motor_128 are what must still be
    // there when a calibration fails. The mode has to be set before the window is built.
    void open(unsigned mode)
    {
        own_image(false, 0);
        Qx.kx1.par[0].motor_poles = 1;
        Qx.kx1.par[0].motor_128 = 1234;
        link_up(true);
        // Assigning straight away would build the new clock before destroying the old one, and the
        // old one's end would then undo the new one.
        clock.reset();  // a clock going away gives the time back to the system
        clock = std::make_unique<TestClock>();
        KX1tar_pos_set_mode(mode);
        w = std::make_unique<TKX1Form_tar_pos_sensor>(nullptr);
        w->show();
        tick();
    }
    void TearDown() override
    {
        // The window goes before the clock it runs on, and both before the base class clears the
        // queue and the link state.
        w.reset();
        clock.reset();
        Kx1Commissioning::TearDown();
    }
    // Plays one answer from the drive. The step is in the top byte, the poles in the next and the
    // offset in the low 16 bits, so reply(2, 5, 0x1000, 3) stores 0x02051000. The flag is set once
    // the record is complete, and the tick makes the window read it.
    void reply(std::uint8_t step, std::uint8_t poles, std::uint16_t offset, std::uint8_t status)
    {
        {
            std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
            Qx.kx1.link.drv.psc_value =
                std::int32_t((std::uint32_t(step) << 24) | (std::uint32_t(poles) << 16) | offset);
            Qx.kx1.link.drv.proc_code = status;
        }
        Qx.kx1.link.image_flags |= KX1_IMG_PROC_DATA;
        tick();
    }
    // Calls the window's timer slot by hand after moving the test clock, so timeouts are exact and
    // no real time is spent waiting.
    void tick(int ms = 1)
    {
        clock->advance(ms);
        w->Timer_monitor_serialeTimer();
    }
    // Replaces the whole status word, so any other flag is cleared too.
    void powered(bool on)
    {
        std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
        Qx.kx1.link.stat.flags = on ? 0x20 : 0;
    }
    void alarm(std::uint32_t a)
    {
        std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
        Qx.kx1.link.stat.alarm = a;
    }
    // Declared before the window because members are destroyed in reverse order; the window then
    // goes first even without TearDown.
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<TKX1Form_tar_pos_sensor> w;
};
}  // namespace

// Each case goes through start and step 2, then either meets a fault or gets the final step 6. A
// fault must leave poles at 1 and motor_128 at 1234 although step 2 already reported 5 poles:
// values are shown during the run but stored at a good end.
TEST_F(Kx1CalibRun, StepsStoreTheResultByModeAndEndOnFaults)
{
    using P = TForm_tar_pos_sensor::Prompt;
    struct Case {
        const char* name;
        unsigned mode;
        std::function<void(Kx1CalibRun&)> fault;  // after step 2; null: none
        P prompt;
        std::uint16_t poles, offset_field;
        const char* offset_text;
    };
    const Case cases[] = {
        {"poles and offset", 0, nullptr, P::done, 5, 9000, "16384"},
        {"poles only", 1, nullptr, P::done, 5, 1234, "-----"},
        {"failing status", 0, [](Kx1CalibRun& t) { t.reply(3, 5, 100, 2); }, P::incomplete, 1, 1234, "-----"},
        {"alarm", 0,
         [](Kx1CalibRun& t) {
             // The reply after the alarm carries the same status, 3, as a good one, so it is the
             // alarm alone that has to end the run.
             t.alarm(4);
             t.reply(3, 5, 100, 3);
         },
         P::incomplete, 1, 1234, "-----"},
        {"link silent 300 ms", 0,
         [](Kx1CalibRun& t) {
             link_up(false);
             // The limit is tested from both sides: after 299 ms of silence the run goes on, and
             // one more millisecond ends it.
             t.tick(299);
             EXPECT_TRUE(t.w->running);
             t.tick(1);
         },
         P::incomplete, 1, 1234, "-----"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.mode);
        w->BitBtn_start->click();
        // The mode picks the command code, 5 for poles only and 0 for poles and offset; the value
        // 1 starts the run. Stopping sends the same command with 0.
        EXPECT_EQ(drain(), std::vector<std::string>{c.mode ? "8:5:1" : "8:0:1"});
        // one line: the word, the mode and the dots
        EXPECT_EQ(w->RichEdit_taratura->toPlainText(),
                  c.mode ? "Tuning Motor Poles...." : "Tuning Motor Poles + Offset....");
        tick();
        // The tick after the start queues a frame of command 7. drain() takes apart just commands
        // 4 and 8, so it is listed by number.
        EXPECT_EQ(drain(), std::vector<std::string>{"cmd7"});
        reply(2, 5, 0x1000, 3);
        // The reply counts pole pairs and the panel shows poles, so 5 appears as 10. The field in
        // image 0 keeps the 5.
        EXPECT_EQ(w->Panel_poli_motore->text(), QStringLiteral("10  "));
        EXPECT_FALSE(w->BitBtn_close->isEnabled());
        if (c.fault)
            c.fault(*this);
        else
            reply(6, 5, 16384, 3);
        tick();
        EXPECT_EQ(w->prompt(), c.prompt);
        if (c.prompt == P::done) {
            EXPECT_EQ(w->RichEdit_taratura->toPlainText(),
                      c.mode ? "Tuning Motor Poles Ok!" : "Tuning Motor Poles + Offset Ok!");
        }
        EXPECT_FALSE(w->running);
        EXPECT_EQ(Qx.kx1.par[0].motor_poles, c.poles);
        // With poles and offset the reply's 16384 is shown unchanged but stored as 9000. With
        // poles only the same reply leaves 1234 in place and the panel shows dashes.
        EXPECT_EQ(Qx.kx1.par[0].motor_128, c.offset_field);
        EXPECT_EQ(w->Panel_offset_pos_sensor->text(), QString::fromLatin1(c.offset_text));
        EXPECT_TRUE(w->BitBtn_close->isEnabled());
        w.reset();
        // The status record is global and open() doesn't reset it, so the alarm would otherwise
        // still be there in the next case.
        alarm(0);
        drain();
    }
}

TEST_F(Kx1CalibRun, StartStopAndCloseStates)
{
    open(0);
    struct Row {
        const char* state;
        std::function<void(Kx1CalibRun&)> enter;
        bool start, stop, close;
    };
    // The rows are one sequence, not separate cases: each state is entered from the one before, so
    // their order can't be changed. Close is off while the drive runs but must come back when the
    // link is lost, or the window could not be left.
    const Row rows[] = {
        {"idle", [](Kx1CalibRun&) {}, true, false, true},
        {"running, data flowing, drive enabled",
         [](Kx1CalibRun& t) {
             t.w->BitBtn_start->click();
             t.powered(true);
             t.reply(1, 0, 10, 3);
         },
         false, true, false},
        {"stopped",
         [](Kx1CalibRun& t) {
             t.w->BitBtn_stop->click();
             t.powered(false);
             t.tick();
             EXPECT_TRUE(t.w->RichEdit_taratura->toPlainText().contains("Restart Tuning to complete it!"));
         },
         true, false, true},
        {"link lost",
         [](Kx1CalibRun& t) {
             link_up(false);
             // 400 ms is past the 300 ms of silence after which the window gives up on the link.
             t.tick(400);
         },
         false, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        r.enter(*this);
        EXPECT_EQ(w->BitBtn_start->isEnabled(), r.start);
        EXPECT_EQ(w->BitBtn_stop->isEnabled(), r.stop);
        EXPECT_EQ(w->BitBtn_close->isEnabled(), r.close);
    }
}

// Keys as a user presses them on the active window: Enter presses Start while it is on;
// Esc presses Stop wherever the focus is (the stop is sent, Stop goes off) and never
// closes the window, also while Stop is off.
TEST_F(Kx1CalibRun, EnterPressesStartAndEscPressesStopWhereverTheFocusIs)
{
    open(0);
    // Keys go to the active window, so the test can't start before the window system has activated
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    tick();
    drain();
    ASSERT_FALSE(w->BitBtn_stop->isEnabled());
    press_key(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(drain().empty());
    struct Row {
        const char* name;
        QWidget* focus;  // null: where pressing Start left it
    };
    const Row rows[] = {
        {"focus where Start left it", nullptr},
        {"focus on Stop", w->BitBtn_stop},
        {"focus in the message area", w->RichEdit_taratura},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Holds on the later passes because each one ends with the power off and a tick, which
        // brings Start back.
        ASSERT_TRUE(w->BitBtn_start->isEnabled());
        w->BitBtn_start->setFocus();
        press_key(w.get(), Qt::Key_Return);
        EXPECT_EQ(drain(), std::vector<std::string>{"8:0:1"});
        powered(true);
        reply(1, 0, 10, 3);
        ASSERT_TRUE(w->BitBtn_stop->isEnabled());
        press_key(w.get(), Qt::Key_Return);  // Start is off while the drive runs
        if (r.focus) {
            r.focus->setFocus();
            // Confirms that the focus really moved; otherwise the row would repeat the first one
            // unnoticed.
            ASSERT_EQ(w->focusWidget(), r.focus);
        }
        // Removes the frames the run has queued so far, so that the stop is the one frame left to
        // compare.
        drain();
        press_key(w.get(), Qt::Key_Escape);
        EXPECT_EQ(drain(), std::vector<std::string>{"8:0:0"});
        // Stop goes off with the key press itself, before any tick and while the drive still
        // reports power.
        EXPECT_FALSE(w->BitBtn_stop->isEnabled());
        EXPECT_FALSE(w->running);
        EXPECT_EQ(w->prompt(), TForm_tar_pos_sensor::Prompt::stopped);
        EXPECT_TRUE(w->isVisible());
        powered(false);
        tick();
        press_key(w.get(), Qt::Key_Escape);  // Stop is off now: nothing, the window stays
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(drain().empty());
    }
}

TEST_F(Kx1Commissioning, CalibrationModeFollowsTheFeedbackAndTheCommandRefuses)
{
    own_image(false, 0);
    link_up(true);
    // Feedback types 0 and 4 force poles only and lock the choice; 1 and 3 preselect poles and
    // offset and leave it open. Type 2 is refused further down.
    for (auto [type, mode, open] : {std::tuple{0, 1u, false}, {1, 0u, true}, {3, 0u, true}, {4, 1u, false}}) {
        SCOPED_TRACE(type);
        Qx.kx1.par[0].motor_162 = std::uint16_t(type);
        // The opposite mode is set first, so the check below proves that the window chose the mode
        // and didn't just find it there.
        KX1tar_pos_set_mode(1 - mode);
        TKX1Form_tar_pos_sensor_ck ck(nullptr);
        ck.show();
        EXPECT_EQ(KX1tar_pos_mode(), mode);
        EXPECT_EQ(ck.ComboBox_modo_tar->isEnabled(), open);
        EXPECT_EQ(ck.ComboBox_modo_tar->currentIndex(), int(mode));
        // Continue stays off until the motor current has been confirmed with its own button.
        EXPECT_FALSE(ck.BitBtn_continua->isEnabled());
    }
    Qx.kx1.par[0].motor_162 = 2;
    {
        ExpectMessages refuse({msg3(msgz_not_possible)}, UI_ID_OK, ExpectMessages::Required);
        KX1tar_pos_open(nullptr);
    }
    Qx.kx1.par[0].motor_162 = 1;
    {
        // The inner block gives the lock back before the command runs, so KX1tar_pos_open is not
        // called with rec_lock held by this thread.
        std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
        Qx.kx1.link.stat.alarm = 0x80;
    }
    {
        ExpectMessages alarm({msg3(msgz_alarm_system) + " !"}, UI_ID_OK, ExpectMessages::Required);
        KX1tar_pos_open(nullptr);
    }
    std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
    // The alarm is in a global record that TearDown leaves alone, so it has to be cleared for the
    // tests that follow.
    Qx.kx1.link.stat.alarm = 0;
}

namespace {
// Both windows on the simulated drive, with the main window connected to it.
class Kx1CommissioningSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        Qx.cm.working_folder = dir.path();
        // Set before utx_save_settings below, so the settings go to the scratch folder and not to
        // the user's file.
        Qx.cm.settings_path = dir.file("set_dat.dat");
        SetDat.family = 0;
        SetDat.language = 1;
        KX1pos_forget_copy();
        utx_save_settings();
        w = new TKX1Form_main(nullptr);
        w->show();
        // Both timers are stopped so that communication moves just when run_until calls the slot,
        // which keeps the tests in charge of the pace.
        w->Timer_com->stop();
        w->Timer_ctrl->stop();
        Qx.cm.access = ACCESS_REMOTE;
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The positioning window closes while the link still stands, then the link is closed, then
        // the main window goes, and last the simulator's ports, so no side is left talking to one
        // that is gone.
        delete KX1Form_pos_quote_test;
        KX1main_disconnect();
        delete w;
        for (const std::string& p : ports)
            kx1sim_stop_pty(p);
        Qx.cm.settings_path.clear();
        KX1pos_forget_copy();
    }
    // Each round does one communication step and then tests the condition, while pump_until keeps
    // Qt's events going. Returns false if the condition isn't met within ms.
    bool run_until(const std::function<bool()>& done, int ms = 15000)
    {
        return pump_until(
            [&] {
                w->Timer_comTimer();
                return done();
            },
            ms);
    }
    void connect_sim()
    {
        const std::string port = kx1sim_serve_pty(sim);
        // Noted before anything below can fail, so TearDown stops the port in that case too.
        ports.push_back(port);
        Qx.kx1.link.last_enum = 0;
        KX1ser_check_ports(w->ComboBox_porta_com, nullptr);
        w->ComboBox_porta_com->setCurrentText(QString::fromStdString(port));
        w->BitBtn_connect->click();
        // A failed assertion in a helper leaves just the helper; the calling test goes on.
        ASSERT_TRUE(run_until([] { return (Qx.kx1.link.image_flags & KX1_IMG_READY) != 0; }));
    }
    // Runs f on the simulator under its lock and returns the result by value. The lock is a plain
    // mutex, so f must not call sim_says again, nor wait for the simulator.
    template <typename F>
    auto sim_says(F f)
    {
        std::lock_guard<std::mutex> g(sim.m);
        return f(sim);
    }
    ScratchDir dir;
    Kx1Sim sim;
    TKX1Form_main* w = nullptr;
    std::vector<std::string> ports;
};
}  // namespace

TEST_F(Kx1CommissioningSim, ATestAndItsCloseLeaveTheDriveAsItWas)
{
    sim_says([](Kx1Sim& s) {
        wr_be16(s.image + KX1_OFF(type_motor), 1);
        wr_be32(s.image + KX1_OFF(pole_pitch), 3200);
        // Rows are 20 bytes apart and get the positions 1000 to 5000, so the position shown by the
        // monitor tells which row is running.
        for (int r = 0; r < 5; ++r)
            wr_be32(s.image + KX1_OFF(pos_table) + 20 * r, std::uint32_t(1000 * (r + 1)));
        wr_be16(s.image + KX1_OFF(pos_mode), 3);
        s.pos_row_polls = 2;
        return 0;
    });
    connect_sim();
    std::uint8_t before[KX1_PAR_SIZE];
    // Taken after the connection is complete, so the comparison at the end covers what the test
    // and its close do and nothing that connecting may have changed.
    sim_says([&](Kx1Sim& s) { return std::memcpy(before, s.image, sizeof before); });

    ASSERT_TRUE(oscx_links.open_pos_test);
    oscx_links.open_pos_test(nullptr);
    TKX1Form_pos_quote_test* t = KX1Form_pos_quote_test;
    ASSERT_TRUE(t);
    // The bus type is among the first parameters of the take-over, so seeing it in the drive isn't
    // enough; the empty queue shows that the rest has been sent as well.
    ASSERT_TRUE(run_until([&] {
        return sim_says([](Kx1Sim& s) { return rd_be16(s.image + KX1_OFF(bus_type)) == 1; }) &&
               KX1ser_queue_count() == 0;
    }));
    EXPECT_EQ(sim_says([](Kx1Sim& s) { return rd_be32(s.image + KX1_OFF(mdb_pos_factor_den)); }), 3200u);

    // The table runs: the marker follows the drive's row, the monitor its position.
    t->SpeedButton_test_on_off->click();
    EXPECT_EQ(t->SpeedButton_test_on_off->text(), QStringLiteral("Test ON"));
    EXPECT_FALSE(t->BitBtn_set_home->isEnabled());
    ASSERT_TRUE(run_until([&] { return t->Panel_numq->text() == QStringLiteral("3"); }));
    // Row 3 holds 3000, which the monitor shows with two decimals as 30.00.
    ASSERT_TRUE(run_until([&] { return t->Panel_offset_giro->text() == QStringLiteral("30.00"); }));
    t->SpeedButton_test_on_off->click();
    ASSERT_TRUE(run_until([&] { return !sim_says([](Kx1Sim& s) { return s.pos_test; }); }));

    // Set home: homing method 35 with the set-home bit, then method 0 again.
    t->BitBtn_set_home->click();
    ASSERT_TRUE(run_until([&] { return sim_says([](Kx1Sim& s) { return s.homings; }) == 1; }));
    ASSERT_TRUE(run_until([&] { return t->Panel_offset_giro->text() == QStringLiteral("0.00"); }));

    // Closing restores every parameter: the drive's image is what it was.
    oscx_links.close_pos_test();
    EXPECT_EQ(KX1Form_pos_quote_test, nullptr);
    // The close just queues writes, so the loop must keep sending until the queue is empty and the
    // drive's image matches byte for byte.
    ASSERT_TRUE(run_until([&] {
        return KX1ser_queue_count() == 0 &&
               sim_says([&](Kx1Sim& s) { return std::memcmp(before, s.image, sizeof before) == 0; });
    }));
}

TEST_F(Kx1CommissioningSim, CalibrationRunShowsTheNewPolesOnTheMotorPage)
{
    sim_says([](Kx1Sim& s) {
        wr_be16(s.image + KX1_OFF(motor_162), 1);
        wr_be16(s.image + KX1_OFF(motor_poles), 2);
        s.calib_poles = 7;
        return 0;
    });
    connect_sim();
    QTreeWidgetItem* it = KX1tree_find_node(w->TreeView_menu, &KX1node_motore);
    ASSERT_NE(it, nullptr);
    // The motor page has to be open before the calibration, as the test is about a page that is
    // already showing the old pole count.
    w->TreeView_menu->setCurrentItem(it);
    KX1motore_page* page = KX1motore_of(0);
    ASSERT_NE(page, nullptr);

    ExpectMessages confirm({msg3(msgz_ck_warn_current)}, UI_ID_OK, ExpectMessages::Required);
    bool done = false;
    QTimer driver;
    // KX1tar_pos_open doesn't return until its windows are closed, so this timer plays the user
    // meanwhile: confirm the current, continue, start, and close once the result is there. Each
    // tick does one step, chosen from what is visible and enabled.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (KX1Form_tar_pos_sensor_ck && KX1Form_tar_pos_sensor_ck->isVisible()) {
            if (!KX1Form_tar_pos_sensor_ck->BitBtn_continua->isEnabled())
                KX1Form_tar_pos_sensor_ck->BitBtn_conferma_corrente->click();
            else
                KX1Form_tar_pos_sensor_ck->BitBtn_continua->click();
        } else if (TKX1Form_tar_pos_sensor* r = KX1Form_tar_pos_sensor; r && r->isVisible()) {
            if (r->prompt() == TForm_tar_pos_sensor::Prompt::none && r->BitBtn_start->isEnabled())
                r->BitBtn_start->click();
            else if (r->prompt() == TForm_tar_pos_sensor::Prompt::done && r->BitBtn_close->isEnabled()) {
                done = true;
                r->BitBtn_close->click();
            }
        }
    });
    driver.start(20);
    // A way out if the sequence gets stuck: after 30 s the modal window is closed, the call below
    // returns and the assertion on done fails instead of the test hanging. It captures nothing, so
    // it can fire after the test has ended.
    QTimer::singleShot(30000, [] {
        if (QWidget* m = QApplication::activeModalWidget())
            m->close();
    });
    KX1tar_pos_open(w);
    driver.stop();
    ASSERT_TRUE(done);
    EXPECT_EQ(Qx.kx1.par[0].motor_poles, 7);
    EXPECT_EQ(Qx.kx1.par[0].motor_128, 9000);
    // The list starts at one pole pair, so 7 is at index 6. The page must have followed the
    // calibration without being opened again.
    EXPECT_EQ(page->ComboBox_poli_motore_rotativo->currentIndex(), 6);
}
