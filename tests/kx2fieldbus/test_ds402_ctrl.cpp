// The DS402 state, Control and Control Setting pages on the fake link, with real
// widgets: the state shown for a status word, the live words after the link returns,
// the mode of operation combo (items both ways, who decides it, what reaches the drive),
// the option-code combos and what a drive or file value without an item selects, and
// pages on a drive whose fieldbus is not CANopen or EtherCAT.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <cstring>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Ctrl.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Ctrl_Var.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_stm.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2fakelink.h"
#include "model/Kx2rt.h"
#include "model/Kx2tables.h"

namespace {

// Byte offsets into the raw parameter image. The mode is a single signed byte, read and written
// through raw[]; the other three are 16-bit words that go through the kx2_set_image16 and
// kx2_image16 helpers.
constexpr std::size_t OFF_MODE = 7128, OFF_QUICK_STOP = 7124, OFF_HALT = 7126, OFF_ERROR_CODE = 7086;

// Puts the live words straight into the link's status record, as if the drive had just reported
// them: status word at byte 8, control word at byte 10, mode in ctrl_type. No image is touched, so
// a test can make the reported mode differ from the stored one.
void set_words(std::uint16_t status, std::uint16_t control, std::int8_t mode)
{
    auto* rec = reinterpret_cast<std::uint8_t*>(&Qx.kx2.link.stat);
    std::memcpy(rec + 8, &status, 2);
    std::memcpy(rec + 10, &control, 2);
    Qx.kx2.link.stat.ctrl_type = mode;
}

// Builds the pages as children of a real widget on the fake link. Image 0 is the connected drive,
// image 1 the drive file and image 4 the values polled from the drive. The PC has the control
// unless a test sets edit state 0x01.
class Ds402Ctrl : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_CANOPEN);
        link.set_edit_state(0x09);  // the PC controls the drive
        // The drive file carries its own fieldbus type in the word at offset 90, so it is set
        // apart from the link's.
        kx2_set_image16(1, 90, KX2_BUS_CANOPEN);
        for (int image : {0, 1}) {
            Qx.kx2.par[image].raw[OFF_MODE] = 1;
            kx2_set_image16(image, OFF_QUICK_STOP, 0);
            kx2_set_image16(image, OFF_HALT, 0);
        }
        // The polled copy starts with the same mode as image 0, so the two do not differ before a
        // test changes one of them.
        Qx.kx2.par[4].raw[OFF_MODE] = 1;
        set_words(0x0040, 0x0000, 1);
        area.resize(1000, 900);
        area.show();
    }
    // Pages are destroyed here, while their parent widget and the link still exist; both are
    // fixture members and go only after TearDown.
    void TearDown() override
    {
        for (const _Page_Node* n : {&KX2node_ds402_stm, &KX2node_ds402_ctrl, &KX2node_ds402_ctrl_var})
            for (int image : {0, 1})
                page_destroy(n, image);
    }
    // Creates the page and drops whatever its creation queued, so later take() calls return only
    // what the test caused. The result is null if the page is missing or of another type, hence
    // the ASSERT_TRUE after each use.
    template <class P>
    P* make(const _Page_Node* node, int image)
    {
        page_create(node, image, &area);
        link.take();
        return dynamic_cast<P*>(page_of(node, image));
    }
    // Each round moves the link's clock by 10 before the page ticks, so the page works on the
    // link's new state.
    void ticks(Vpage* f, int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            link.tick(10);
            fb_tick(f);
        }
    }
    Kx2FakeLink link;
    QWidget area;
};

// Items are positions in the combo, not mode numbers: mode 5 has no item, so mode 6 is item 4, and
// mode -1 comes last as item 9. A mode without an item gives -1, and the way back is checked only
// for real items.
TEST(Ds402Tables, ModeItemsBothWays)
{
    struct Case {
        int mode, item;
    } cases[] = {{1, 0}, {4, 3}, {6, 4}, {10, 8}, {-1, 9}, {0, -1}, {5, -1}, {11, -1}, {-100, -1}, {127, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(KX2can_mode_item(c.mode), c.item) << c.mode;
        if (c.item >= 0) {
            EXPECT_EQ(KX2can_index_to_mode(c.item), c.mode) << c.item;
        }
    }
    // bit names of a mode without an item are those of the first item, never past the table
    EXPECT_EQ(KX2can_ctrl_word_bits(-1), KX2can_ctrl_word_bits(0));
    // Ten items are numbered 0 to 9, so 10 is the first index past the end, as -1 is the one
    // before the start.
    EXPECT_EQ(KX2can_status_word_bits(10), KX2can_status_word_bits(0));
    // The argument is an item, not a mode: 9 stands for mode -1, and 4 in the next check for mode
    // 6, homing. The second index is the bit and name[] is chosen by language.
    EXPECT_STREQ(KX2can_ctrl_word_bits(9)[9].name[2], "D\u00e9phasage");
    EXPECT_STREQ(KX2can_status_word_bits(4)[12].name[0], "Homing raggiunta");
    EXPECT_FALSE(KX2can_status_word_bits(1)[10].used);  // "Reserved"
    EXPECT_FALSE(KX2can_ctrl_word_bits(3)[4].used);
}

// Values 3 and 4 have no item, so 5 and 6 move down to items 3 and 4.
TEST(Ds402Tables, QuickStopOptionItemsBothWays)
{
    struct Case {
        int value, item;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 3}, {6, 4}, {3, -1}, {4, -1}, {7, -1}, {-1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(KX2can_quick_stop_item(c.value), c.item) << c.value;
        if (c.item >= 0) {
            EXPECT_EQ(KX2can_quick_stop_value(c.item), c.value) << c.item;
        }
    }
}

TEST_F(Ds402Ctrl, StatePageShowsTheStateOfTheStatusWord)
{
    kx2_set_image16(0, OFF_ERROR_CODE, 0x8130);
    // The polled copy gets the same code, so the ticks in the loop below have no different value
    // to show.
    link.set_polled16(OFF_ERROR_CODE, 0x8130);
    auto* f = make<TKX2Frame_CanDS402_stm>(&KX2node_ds402_stm, 0);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Panel_can_error_code_str->caption(), "[603Fh,0] Error code");
    // Only some bits decide the state: 0627h is Operation enabled by its low byte 27h, whatever
    // bits 9 and 10 hold. 0001h fits no DS402 state pattern and is shown as Start.
    struct Case {
        std::uint16_t status;
        int state;
        const char* name;
    } cases[] = {{0x0040, 2, "Switch on disabled"},
                 {0x0627, 5, "Operation enabled"},
                 {0x0008, 8, "Fault"},
                 {0x000F, 7, "Fault reaction active"},
                 {0x0001, 0, "Start"}};
    for (const Case& c : cases) {
        set_words(c.status, 0x000F, 1);
        ticks(f);
        EXPECT_EQ(f->state(), c.state) << std::hex << c.status;
        EXPECT_EQ(f->Panel_state_machine_dat->text(), c.name);
        EXPECT_EQ(f->status_word->text(), KX2page_hex_word(c.status));
    }
    EXPECT_EQ(f->control_word->text(), "000Fh");
    EXPECT_EQ(f->Panel_can_error_code_dat->text(), "8130h");
    // the error code polled
    kx2_set_image16(4, OFF_ERROR_CODE, 0x2310);
    // The error code is only displayed, so the polled value is taken even though the PC has the
    // control, unlike the mode and the option codes.
    ticks(f);
    EXPECT_EQ(f->Panel_can_error_code_dat->text(), "2310h");

    // the link stops: dashes; it returns with the same words: shown again
    link.set_connected(false);
    ticks(f);
    for (QLabel* l : {f->status_word, f->control_word, f->Panel_state_machine_dat, f->Panel_can_error_code_dat})
        EXPECT_EQ(l->text(), "-----");
    link.set_connected(true);
    ticks(f);
    // The words have not changed since the dashes were drawn, so a page that redrew only on a
    // changed word would keep the dashes. 0001h is the last case of the loop above.
    EXPECT_EQ(f->Panel_state_machine_dat->text(), "Start");
    EXPECT_EQ(f->status_word->text(), "0001h");
    EXPECT_EQ(f->control_word->text(), "000Fh");
    EXPECT_EQ(f->Panel_can_error_code_dat->text(), "2310h");
}

TEST_F(Ds402Ctrl, ChosenModeIsWrittenAndSelectsTheBitNames)
{
    auto* f = make<TKX2Frame_CanDS402_Ctrl>(&KX2node_ds402_ctrl, 0);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->ComboBox_modes_of_operation->count(), 10);
    EXPECT_EQ(f->ComboBox_modes_of_operation->currentIndex(), 0);
    EXPECT_TRUE(f->ComboBox_modes_of_operation->isEnabled());
    pick_item(f->ComboBox_modes_of_operation, 9);  // "[-1]GearBox Mode"
    // take(4) returns the queued writes and empties them, so each check below sees only the writes
    // made since the previous one.
    auto sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 0x6060);
    // The mode is signed: -1 travels as the byte FFh, so both the request and the image are cast
    // before comparing.
    EXPECT_EQ(std::int8_t(sent[0].value), -1);
    EXPECT_EQ(std::int8_t(Qx.kx2.par[0].raw[OFF_MODE]), -1);
    // The mode shown picked again is written again.
    pick_item(f->ComboBox_modes_of_operation, 9);
    sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 0x6060);
    // the PC keeps control: the drive's mode byte does not move the combo
    set_words(0x0627, 0x000F, 1);
    ticks(f, 2);
    EXPECT_EQ(f->ComboBox_modes_of_operation->currentIndex(), 9);
    EXPECT_EQ(f->drawn_mode_index(), 9);
    EXPECT_EQ(f->Panel_status_word_dat->text(), "0627h");
    EXPECT_EQ(f->Panel_control_word_dat->text(), "000Fh");
}

TEST_F(Ds402Ctrl, ComboFollowsTheDriveWhileTheMasterControls)
{
    link.set_edit_state(0x01);  // the fieldbus master controls the drive
    auto* f = make<TKX2Frame_CanDS402_Ctrl>(&KX2node_ds402_ctrl, 0);
    ASSERT_TRUE(f);
    // The combo item and the bit-name table differ for mode 0: without an item the combo is left
    // unselected (-1), while the names fall back to table 0.
    struct Case {
        std::int8_t mode;
        int item, table;
    } cases[] = {{6, 4, 4}, {-1, 9, 9}, {0, -1, 0}, {3, 2, 2}};
    for (const Case& c : cases) {
        set_words(0x0627, 0x001F, c.mode);
        ticks(f);
        EXPECT_EQ(f->ComboBox_modes_of_operation->currentIndex(), c.item) << int(c.mode);
        // The followed mode is stored in the drive's image and in the polled copy, so the two
        // agree afterwards.
        EXPECT_EQ(std::int8_t(Qx.kx2.par[0].raw[OFF_MODE]), c.mode);
        EXPECT_EQ(std::int8_t(Qx.kx2.par[4].raw[OFF_MODE]), c.mode);
        EXPECT_EQ(f->drawn_mode_index(), c.table);
    }
    EXPECT_TRUE(link.take(4).empty());  // following the drive writes nothing
}

TEST_F(Ds402Ctrl, LiveValuesAndTheLinkStopping)
{
    auto* f = make<TKX2Frame_CanDS402_Ctrl>(&KX2node_ds402_ctrl, 0);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Panel_DC_Bus_str->caption().startsWith("[6079h,0]")) << f->Panel_DC_Bus_str->caption().toStdString();
    // 6079h counts thousandths: 560250 is shown as 560.250. 6061h is shown as the plain mode
    // number, 4, not as combo item 3.
    KX2rt.can_6079_l = 560250;
    KX2rt.can_6061_l = 4;
    ticks(f);
    EXPECT_EQ(f->Panel_DC_Bus_dat->text(), "560.250");
    EXPECT_EQ(f->Panel_modes_of_operation_display->text(), "4");
    link.set_connected(false);
    ticks(f);
    EXPECT_EQ(f->Panel_DC_Bus_dat->text(), "-----");
    EXPECT_EQ(f->Panel_status_word_dat->text(), "----");
    link.set_connected(true);
    ticks(f);
    EXPECT_EQ(f->Panel_DC_Bus_dat->text(), "560.250");
    // a list read asks for 6061h and 6079h
    link.tick(100);
    f->tick();
    auto reads = link.take(30);
    ASSERT_FALSE(reads.empty());
    // Only the last list read is compared, since the earlier ticks may have queued others.
    EXPECT_EQ(reads.back().entries, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{0x6061, 0}, {0x6079, 0}}));
}

TEST_F(Ds402Ctrl, FileWindowModeChangeRedrawsAndSendsNothing)
{
    auto* f = make<TKX2Frame_CanDS402_Ctrl>(&KX2node_ds402_ctrl, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Panel_DC_Bus_dat->text(), "-----");
    EXPECT_EQ(f->drawn_mode_index(), 0);
    pick_item(f->ComboBox_modes_of_operation, 4);
    // Item 4 is mode 6; it goes straight into the file's image.
    EXPECT_EQ(Qx.kx2.par[1].raw[OFF_MODE], 6);
    EXPECT_EQ(f->drawn_mode_index(), 4);
    // The page's timer is not running for a file, so the tick is called directly to show that even
    // then nothing is queued.
    f->tick();
    EXPECT_TRUE(link.take().empty());
    EXPECT_FALSE(fb_timer_active(f));
}

TEST_F(Ds402Ctrl, OptionCombosSelectAndWrite)
{
    kx2_set_image16(0, OFF_QUICK_STOP, 5);
    kx2_set_image16(0, OFF_HALT, 7);  // no item
    auto* f = make<Descpage>(&KX2node_ds402_ctrl_var, 0);
    ASSERT_TRUE(f);
    QComboBox* quick_stop = named<QComboBox>(f, "ComboBox_quick_stop_option_code");
    QComboBox* halt = named<QComboBox>(f, "ComboBox_halt_option_code");
    EXPECT_EQ(quick_stop->currentIndex(), 3);
    EXPECT_EQ(halt->currentIndex(), -1);
    EXPECT_EQ(quick_stop->itemText(4), "[6] Quick stop ramp(Q.S.)");
    EXPECT_EQ(named<QComboBox>(f, "ComboBox_fault_reaction_option_code")->itemText(3), "[3] Torque limit");

    pick(quick_stop, 4);
    auto sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 0x605A);
    // The option codes are 16-bit, so only the low half of the request's value is compared. Item 4
    // is value 6.
    EXPECT_EQ(sent[0].value & 0xFFFF, 6u);
    pick(halt, 2);
    sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 0x605D);
    EXPECT_EQ(sent[0].value & 0xFFFF, 2u);

    // polled values are taken only while the fieldbus master controls the drive: 3 has
    // no item (the combo is left unselected), 1 selects its item
    link.set_polled16(OFF_QUICK_STOP, 3);
    link.set_polled16(OFF_HALT, 1);
    ticks(f);
    EXPECT_EQ(quick_stop->currentIndex(), 4);
    EXPECT_EQ(halt->currentIndex(), 2);
    link.set_edit_state(0x01);
    ticks(f);
    // The image takes the drive's value 3 although no item stands for it; only the combo shows
    // nothing selected.
    EXPECT_EQ(kx2_image16(0, OFF_QUICK_STOP), 3);
    EXPECT_EQ(quick_stop->currentIndex(), -1);
    EXPECT_EQ(halt->currentIndex(), 1);
    EXPECT_TRUE(link.take(4).empty());
}

TEST_F(Ds402Ctrl, FaultTorqueLimitInTenths)
{
    auto* f = make<Descpage>(&KX2node_ds402_ctrl_var, 1);
    ASSERT_TRUE(f);
    QLineEdit* memo = memo_of(f, "FlowPanel_emerg_lim_torque");
    // The text uses the decimal separator the edit expects, and the Return key below commits it.
    // 12.5 is stored in tenths, as 125.
    memo->setText(QStringLiteral("12.5").replace('.', memoupdwx::decimal_separator()));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(memo, &press);
    EXPECT_EQ(kx2_image16(1, 7190), 125);
    EXPECT_TRUE(link.take().empty());
}

TEST_F(Ds402Ctrl, OtherFieldbusPagesStayStill)
{
    link.set_bus_type(KX2_BUS_MODBUS);
    kx2_set_image16(1, 90, KX2_BUS_MODBUS);
    for (int image : {0, 1}) {
        auto* s = make<TKX2Frame_CanDS402_stm>(&KX2node_ds402_stm, image);
        auto* c = make<TKX2Frame_CanDS402_Ctrl>(&KX2node_ds402_ctrl, image);
        auto* v = make<Descpage>(&KX2node_ds402_ctrl_var, image);
        ASSERT_TRUE(s && c && v);
        for (Vpage* f : std::initializer_list<Vpage*>{s, c, v}) {
            // 200 is twice the step after which the CANopen Control page queues its list read, so
            // a page that polled here would have had time to ask.
            link.tick(200);
            fb_tick(f);
        }
        EXPECT_TRUE(link.take().empty()) << image;
        // On CANopen this caption begins with the object number, "[6079h,0]"; on a fieldbus
        // without these objects the prefix is left out.
        EXPECT_FALSE(c->Panel_DC_Bus_str->caption().startsWith("["));
    }
}

}  // namespace
