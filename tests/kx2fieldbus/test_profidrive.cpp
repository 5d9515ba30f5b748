// The Profidrive state, Control and Control Setting pages of both buses on the fake
// link, with real widgets: state numbers and the Profibus mode map as tables, what the
// state pages redraw, the operating mode (who decides it, what reaches the drive, what a
// mode without an item shows), the settings' take-over gate, the poll rhythm, and the
// drive-file pages that neither write nor poll.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <cstring>

#include "controls/Descpage.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_stm.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_Ctrl.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_Ctrl_Var.h"
#include "kx2/fieldbus/Kx2prfdrv.h"
#include "kx2/main/KX2main_remote.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "model/Busstm.h"
#include "model/Kx2rt.h"

namespace {

constexpr std::size_t OFF_MODE = 7328, OFF_COM_MODE = 7336, OFF_INPUT_SET = 7892;

// Puts the words straight into the link's status record, ZSW1 at byte 8 and STW1 at byte 10, in
// the host's byte order. No request is queued; the tests tick the page afterwards so that it reads
// them.
void set_words(std::uint16_t zsw1, std::uint16_t stw1, std::int8_t mode)
{
    auto* rec = reinterpret_cast<std::uint8_t*>(&Qx.kx2.link.stat);
    std::memcpy(rec + 8, &zsw1, 2);
    std::memcpy(rec + 10, &stw1, 2);
    Qx.kx2.link.stat.ctrl_type = mode;
}

TEST(ProfidriveTables, StateNumbers)
{
    struct Case {
        std::uint16_t zsw1, stw1;
        int profinet, profibus;
    };
    // Each row gives ZSW1, STW1, then the Profinet and the Profibus state. Profinet looks at ZSW1
    // alone, Profibus also at STW1: with ZSW1 0x0037, STW1 0x040F, 0x0407 and 0x040E give 4, 6 and
    // 8 there but 4 each time on Profinet. ZSW1 0x0023 is 6 on one and 3 on the other.
    const Case cases[] = {
        {0x0040, 0x040F, 1, 1}, {0x0001, 0x0000, 2, 2}, {0x0013, 0x0401, 5, 5}, {0x0023, 0x0401, 6, 3},
        {0x0033, 0x0401, 3, 3}, {0x0033, 0x0400, 3, 8}, {0x0037, 0x040F, 4, 4}, {0x0037, 0x0407, 4, 6},
        {0x0037, 0x040E, 4, 8}, {0x0027, 0x040F, 4, 0}, {0x0017, 0x040F, 4, 5}, {0x0000, 0x0000, 0, 0},
        {0x0008, 0x0400, 0, 0}, {0xFF37, 0xFF0F, 4, 4},  // only the low bytes count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.zsw1 << " " << c.stw1);
        EXPECT_EQ(KX2prfdrv_stm_state(c.zsw1), c.profinet);
        EXPECT_EQ(KX2prfbus_stm_state(c.zsw1, c.stw1), c.profibus);
    }
    SetDat.language = 1;
    EXPECT_EQ(KX2prf_state_name(4), "Operation");
    EXPECT_EQ(KX2prf_state_name(8), "Ramp Off");
    // The highest state number is 8; the one past it gives an empty text.
    EXPECT_EQ(KX2prf_state_name(9), "");
    SetDat.language = 2;
    EXPECT_EQ(KX2prf_state_name(1), "Not ready to switch on");
    EXPECT_EQ(KX2prf_state_name(8), "Rampe Off");
}

TEST(ProfidriveTables, ProfibusModeMap)
{
    // Modes 1, 2, -1, -2 and -3 have an index of their own. The others tried here, up to both ends
    // of the 16-bit range, fall to index 0, the same as mode 1.
    const std::pair<std::int16_t, int> to_index[] = {{1, 0}, {2, 1}, {-1, 2}, {-2, 3},    {-3, 4},
                                                     {0, 0}, {3, 0}, {-4, 0}, {32767, 0}, {-32768, 0}};
    for (auto [mode, index] : to_index)
        EXPECT_EQ(KX2prfbus_mode_to_index(mode), index) << mode;
    // The reverse map: indexes 0 to 4 lead back to their modes, while 5 and -1, which is also
    // QComboBox's index for no selection, lead to mode 1.
    const std::pair<int, std::int16_t> to_mode[] = {{0, 1}, {1, 2}, {2, -1}, {3, -2}, {4, -3}, {5, 1}, {-1, 1}};
    for (auto [index, mode] : to_mode)
        EXPECT_EQ(KX2prfbus_index_to_mode(index), mode) << index;
    // The main window's control-type text comes from the same map.
    EXPECT_STREQ(KX2main_control_type_text(KX2_BUS_PROFIBUS, -2, 1), "[-2]Digital torque");
    EXPECT_STREQ(KX2main_control_type_text(KX2_BUS_PROFIBUS, -1, 0), "[-1]Velocit\u00e0 an.");
    // An unknown mode is shown by its replacement: 7 maps to index 0, and the text carries that
    // entry's code, 1, and not 7.
    EXPECT_STREQ(KX2main_control_type_text(KX2_BUS_PROFIBUS, 7, 2), "[ 1]Vitesse num.");
    EXPECT_STREQ(KX2prfbus_mode_name(4, 2), "[-3]Couple analogique");
}

// Counts the main window's clearing of the control word, and what was queued before it.
int clears = 0;
std::size_t queued_at_clear = 0;

// Gives each test a fake link and a shown parent widget. TearDown removes the pages while both
// still exist, since the members are destroyed only after it.
class PrfPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_PROFINET);
        link.set_edit_state(0x09);  // the PC controls the drive
        for (int image : {0, 1, 4}) {
            kx2_set_image16(image, OFF_MODE, 1);
            kx2_set_image16(image, OFF_COM_MODE, 0);
            kx2_set_image16(image, OFF_INPUT_SET, 0);
        }
        kx2_set_image16(1, 90, KX2_BUS_PROFINET);
        set_words(0x0040, 0x0400, 1);
        clears = 0;
        // The lambda captures nothing and keeps its findings in globals. The queue length is taken
        // inside the call, since afterwards the mode write would be in it too.
        KX2page_main.clear_bus_ctrl_word = [] {
            ++clears;
            queued_at_clear = KX2com_queue_count();
        };
        area.resize(1000, 900);
        area.show();
    }
    void TearDown() override
    {
        // Goes through all six page nodes and both images, whether the test made the page or
        // already destroyed it, so a failed assertion leaves no page behind for the next test.
        for (const _Page_Node* n : {&KX2node_prfnet_stm, &KX2node_prfbus_stm, &KX2node_prfnet_ctrl,
                                    &KX2node_prfbus_ctrl, &KX2node_prfnet_ctrl_var, &KX2node_prfbus_ctrl_var})
            for (int image : {0, 1})
                page_destroy(n, image);
        KX2page_main.clear_bus_ctrl_word = nullptr;
    }
    // The bus type is kept twice: the link has the drive's, and word 90 of image 1 the file's.
    // Both change together, or pages on the two images would disagree about the bus.
    void use_bus(std::uint16_t bus)
    {
        link.set_bus_type(bus);
        kx2_set_image16(1, 90, bus);
    }
    // Creates the page and throws away the requests that creation queued, so later checks see only
    // what the test causes. The result is null if the page is not a P, so callers assert it first.
    template <class P>
    P* make(const _Page_Node* node, int image)
    {
        page_create(node, image, &area);
        link.take();
        return dynamic_cast<P*>(page_of(node, image));
    }
    // Each step moves the link by 10 ms and then ticks the page, so n = 6 stands for 60 ms. The
    // settings pages are Descpages, and their tests call tick() directly.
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

TEST_F(PrfPages, ProfinetStatePageRedrawsOnlyWhatChanged)
{
    auto* f = make<TKX2Frame_Prf_stm>(&KX2node_prfnet_stm, 0);
    ASSERT_TRUE(f);
    set_words(0x0037, 0x040F, 1);
    ticks(f);
    EXPECT_EQ(f->state(), 4);
    EXPECT_EQ(f->Panel_state_machine_dat->text(), "Operation");
    EXPECT_EQ(f->status_word->text(), "0037h");
    EXPECT_EQ(f->control_word->text(), "040Fh");
    const unsigned draws = f->draws();
    set_words(0x0037, 0x0407, 1);  // STW1 alone: its panel only
    ticks(f, 3);
    EXPECT_EQ(f->draws(), draws);
    EXPECT_EQ(f->control_word->text(), "0407h");
    EXPECT_TRUE(link.take().empty());  // the state pages add no link traffic

    link.set_connected(false);
    ticks(f);
    for (QLabel* l : {f->control_word, f->status_word, f->Panel_state_machine_dat})
        EXPECT_EQ(l->text(), "-----");
    // No words are set again after the reconnection: the texts come back from those still in the
    // status record.
    link.set_connected(true);
    ticks(f);
    EXPECT_EQ(f->Panel_state_machine_dat->text(), "Operation");
    EXPECT_EQ(f->control_word->text(), "0407h");
}

TEST_F(PrfPages, ProfibusStatePageFollowsStw1)
{
    use_bus(KX2_BUS_PROFIBUS);
    auto* f = make<TKX2Frame_Prf_stm>(&KX2node_prfbus_stm, 0);
    ASSERT_TRUE(f);
    set_words(0x0037, 0x040F, 2);
    ticks(f);
    EXPECT_EQ(f->Panel_state_machine_dat->text(), "Operation");
    const unsigned draws = f->draws();
    ticks(f, 2);
    EXPECT_EQ(f->draws(), draws);  // nothing changed, nothing drawn
    set_words(0x0037, 0x040E, 2);  // STW1 alone: ON withdrawn, ramp off
    ticks(f);
    EXPECT_EQ(f->draws(), draws + 1);
    EXPECT_EQ(f->state(), 8);
    EXPECT_EQ(f->Panel_state_machine_dat->text(), "Ramp Off");
    EXPECT_EQ(std::uint16_t(KX2rt.prf_967), 0x040E);  // the PC's STW1 follows the drive's
    EXPECT_EQ(std::uint16_t(KX2rt.prf_968), 0x0037);
}

TEST_F(PrfPages, StatePagesOfTheFileAndOfAnotherBus)
{
    for (const _Page_Node* node : {&KX2node_prfnet_stm, &KX2node_prfbus_stm}) {
        // The bus is made to match the page, so the dashes below come from the file image and not
        // from a wrong bus.
        use_bus(node == &KX2node_prfnet_stm ? KX2_BUS_PROFINET : KX2_BUS_PROFIBUS);
        auto* f = make<TKX2Frame_Prf_stm>(node, 1);
        ASSERT_TRUE(f);
        for (QLabel* l : {f->control_word, f->status_word, f->Panel_state_machine_dat})
            EXPECT_EQ(l->text(), "-----");
        EXPECT_FALSE(fb_timer_active(f));
        page_destroy(node, 1);
    }
    // A Profinet page while the drive reports Profibus: no labels, nothing asked.
    use_bus(KX2_BUS_PROFIBUS);
    auto* ctrl = make<TKX2Frame_Prf_Ctrl>(&KX2node_prfnet_ctrl, 0);
    ASSERT_TRUE(ctrl);
    // Ten ticks are 100 ms, twice the control page's 50 ms poll period, so a poll would have shown
    // up.
    ticks(ctrl, 10);
    EXPECT_TRUE(link.take().empty());
    auto* set = make<Descpage>(&KX2node_prfnet_ctrl_var, 0);
    ASSERT_TRUE(set);
    for (int i = 0; i < 10; ++i) {
        link.tick(10);
        set->tick();
    }
    EXPECT_TRUE(link.take().empty());
}

TEST_F(PrfPages, ModeChangeClearsTheControlWordFirst)
{
    for (std::uint16_t bus : {KX2_BUS_PROFINET, KX2_BUS_PROFIBUS}) {
        SCOPED_TRACE(bus);
        use_bus(bus);
        // Picking the positioner must be a real change in both rounds; without the reset the
        // second could start at mode 2, and the control word would not be cleared.
        kx2_set_image16(0, OFF_MODE, 1);
        const _Page_Node* node = bus == KX2_BUS_PROFINET ? &KX2node_prfnet_ctrl : &KX2node_prfbus_ctrl;
        auto* f = make<TKX2Frame_Prf_Ctrl>(node, 0);
        ASSERT_TRUE(f);
        clears = 0;
        pick_item(f->ComboBox_modes_of_operation, 1);  // the positioner
        EXPECT_EQ(clears, 1);
        EXPECT_EQ(queued_at_clear, 0u);  // before the mode is written
        auto sent = link.take(4);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].index, 930);
        EXPECT_EQ(sent[0].value & 0xFFFF, 2u);
        // The same mode picked again: written again, the control word left alone.
        pick_item(f->ComboBox_modes_of_operation, 1);
        EXPECT_EQ(clears, 1);
        sent = link.take(4);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].index, 930);
        EXPECT_EQ(sent[0].value & 0xFFFF, 2u);
        // A mode set by the program (the drive's own, a refill) writes nothing.
        f->ComboBox_modes_of_operation->setCurrentIndex(0);
        // QComboBox emits activated only for the user's choice, not for setCurrentIndex; that is
        // also why other tests here emit it by hand.
        EXPECT_TRUE(link.take(4).empty());
        page_destroy(node, 0);
    }
    // Profibus torque: the code and the bit names of the mode.
    auto* f = make<TKX2Frame_Prf_Ctrl>(&KX2node_prfbus_ctrl, 0);
    pick_item(f->ComboBox_modes_of_operation, 3);
    auto sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    // Item 3 is mode -2, and its low 16 bits are 0xFFFE.
    EXPECT_EQ(sent[0].value & 0xFFFF, 0xFFFEu);
    // The bit names are read as last drawn, so the page gets a tick after the choice.
    ticks(f);
    const _Bit_Name* bits = f->drawn_control_bits();
    EXPECT_FALSE(bits[4].used);
    EXPECT_FALSE(bits[5].used);
    EXPECT_STREQ(bits[6].name[1], "Enable Setpoint");
    EXPECT_STREQ(bits[4].name[1], "Device-specific");
}

TEST_F(PrfPages, ControlPageFollowsTheDriveOnlyWithoutThePc)
{
    // Without bit 0x08 the PC does not control the drive, and the page takes over the drive's
    // mode.
    link.set_edit_state(0x01);
    auto* f = make<TKX2Frame_Prf_Ctrl>(&KX2node_prfnet_ctrl, 0);
    ASSERT_TRUE(f);
    ticks(f);
    set_words(0x0040, 0x0400, 2);  // the drive switched itself to positioning
    ticks(f);
    EXPECT_EQ(f->ComboBox_modes_of_operation->currentIndex(), 1);
    EXPECT_STREQ(f->drawn_control_bits()[4].name[1], "Not Reject Traver. Task");
    EXPECT_STREQ(f->drawn_control_bits()[11].name[1], "Start Homing Procedure");
    EXPECT_EQ(kx2_image16(0, OFF_MODE), 2);
    EXPECT_TRUE(link.take(4).empty());

    // With the PC in control the page keeps the user's choice.
    link.set_edit_state(0x09);
    set_words(0x0040, 0x0400, 1);
    // Following the drive would put the box back to index 0, since it now reports mode 1.
    ticks(f, 3);
    EXPECT_EQ(f->ComboBox_modes_of_operation->currentIndex(), 1);
}

TEST_F(PrfPages, ProfinetModeWithoutAnItem)
{
    for (int image : {0, 1})
        kx2_set_image16(image, OFF_MODE, 3);
    for (int image : {0, 1}) {
        auto* f = make<TKX2Frame_Prf_Ctrl>(&KX2node_prfnet_ctrl, image);
        ASSERT_TRUE(f);
        ticks(f);
        // -1 is QComboBox's index for no selection; mode 3 does not fall back to the first item
        // here as it does in the Profibus map.
        EXPECT_EQ(f->ComboBox_modes_of_operation->currentIndex(), -1);
        const _Bit_Name* bits = f->drawn_control_bits();
        ASSERT_TRUE(bits);
        // Only the bits both modes name alike.
        EXPECT_STREQ(bits[0].name[1], "Switch On");
        EXPECT_STREQ(bits[10].name[1], "Control By PLC");
        for (int b : {4, 5, 6, 8, 9, 11, 15}) {
            EXPECT_FALSE(bits[b].used) << b;
            EXPECT_STREQ(bits[b].name[1], "Device-specific");
        }
    }
}

TEST_F(PrfPages, FileImagePagesNeitherWriteNorPoll)
{
    for (std::uint16_t bus : {KX2_BUS_PROFINET, KX2_BUS_PROFIBUS}) {
        use_bus(bus);
        const bool net = bus == KX2_BUS_PROFINET;
        auto* c = make<TKX2Frame_Prf_Ctrl>(net ? &KX2node_prfnet_ctrl : &KX2node_prfbus_ctrl, 1);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->Panel_control_word_dat->text(), "---");
        // The choice goes into image 1 only: index 1 is stored as mode 2, without a request and
        // without clearing the control word.
        pick_item(c->ComboBox_modes_of_operation, 1);
        EXPECT_EQ(kx2_image16(1, OFF_MODE), 2);
        EXPECT_EQ(clears, 0);
        EXPECT_FALSE(fb_timer_active(c));
        auto* s = make<Descpage>(net ? &KX2node_prfnet_ctrl_var : &KX2node_prfbus_ctrl_var, 1);
        ASSERT_TRUE(s);
        auto* box = s->findChild<QComboBox*>("ComboBox_type_err_com");
        ASSERT_TRUE(box);
        box->setCurrentIndex(1);
        emit box->activated(1);
        EXPECT_EQ(kx2_image16(1, OFF_COM_MODE), 1);
        EXPECT_FALSE(s->tick_timer()->isActive());
        EXPECT_TRUE(link.take().empty());
        page_destroy(net ? &KX2node_prfnet_ctrl : &KX2node_prfbus_ctrl, 1);
        page_destroy(net ? &KX2node_prfnet_ctrl_var : &KX2node_prfbus_ctrl_var, 1);
        // Both words go back to their start values; otherwise the second bus would find 2 and 1
        // already there, and the checks would pass without a write.
        kx2_set_image16(1, OFF_MODE, 1);
        kx2_set_image16(1, OFF_COM_MODE, 0);
    }
}

TEST_F(PrfPages, ControlPagePollsItsListEvery50Ms)
{
    auto* f = make<TKX2Frame_Prf_Ctrl>(&KX2node_prfnet_ctrl, 0);
    ASSERT_TRUE(f);
    // Six ticks are 60 ms, past the 50 ms period once, so one list read is due.
    ticks(f, 6);
    auto reads = link.take(30);
    ASSERT_EQ(reads.size(), 1u);
    const std::vector<std::pair<std::uint16_t, std::uint8_t>> entries = {{922, 0}, {801, 0}};
    EXPECT_EQ(reads[0].entries, entries);
    ticks(f, 10);  // still pending: refused, asked again on the next tick
    EXPECT_TRUE(link.take(30).empty());
    // The answer frees the list; as the period ran out long ago, one tick is enough for the next
    // read. After the second answer the period counts from that read: nothing after 40 ms, one
    // read by 60 ms.
    link.answer_list();
    ticks(f);
    EXPECT_EQ(link.take(30).size(), 1u);
    link.answer_list();
    ticks(f, 4);
    EXPECT_TRUE(link.take(30).empty());  // 40 ms
    ticks(f, 2);
    EXPECT_EQ(link.take(30).size(), 1u);
}

TEST_F(PrfPages, SettingsTakeOverOnlyThroughTheGate)
{
    use_bus(KX2_BUS_PROFIBUS);
    link.set_edit_state(0x01);
    auto* s = make<Descpage>(&KX2node_prfbus_ctrl_var, 0);
    ASSERT_TRUE(s);
    auto* box = s->findChild<QComboBox*>("ComboBox_type_err_com");
    auto* check = s->findChild<QCheckBox*>("CheckBox_set_out_lock");
    auto* hex = s->findChild<QLabel*>("Panel_inset_set_out_lock");
    ASSERT_TRUE(box && check && hex);
    auto step = [&] {
        link.tick(10);
        s->tick();
    };
    // The PC in control, or the image not read: nothing is taken.
    link.set_polled16(OFF_COM_MODE, 1);
    // Closes one condition at a time: round 0 has the PC in control with the image read, round 1
    // the PC out of control with the image not read. The polled value 1 must stay out of image 0
    // both times.
    for (auto gate : {0, 1}) {
        link.set_edit_state(gate == 0 ? 0x09 : 0x01);
        link.set_image_read(gate != 1);
        step();
        EXPECT_EQ(kx2_image16(0, OFF_COM_MODE), 0) << gate;
    }
    link.set_image_read(true);
    link.set_edit_state(0x01);
    step();
    EXPECT_EQ(kx2_image16(0, OFF_COM_MODE), 1);
    EXPECT_EQ(box->currentIndex(), 1);
    // PNU 202: only bit 5 is the page's, but the word (shared with the input page and the
    // master) is taken whole.
    link.set_polled16(OFF_INPUT_SET, 0x0003);
    step();
    EXPECT_EQ(kx2_image16(0, OFF_INPUT_SET), 0x0003);
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(hex->text(), "0003h");
    // 0x0023 is 0x0003 plus bit 5, 0x0020, so the check box changes its state, while the label
    // shows the whole word.
    link.set_polled16(OFF_INPUT_SET, 0x0023);
    step();
    EXPECT_EQ(kx2_image16(0, OFF_INPUT_SET), 0x0023);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(hex->text(), "0023h");
    // Nothing taken over is written back; the list asks for the nine objects.
    for (int i = 0; i < 6; ++i)
        step();
    const auto sent = link.take();
    for (const Kx2Request& r : sent)
        EXPECT_NE(r.cmd, 4);
    // front() on an empty container is undefined, so this check has to end the test.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().cmd, 30);
    EXPECT_EQ(sent.front().entries.size(), 9u);
    EXPECT_EQ(sent.front().entries.back(), (std::pair<std::uint16_t, std::uint8_t>{202, 0}));
}

// The operating mode's label on both control pages, in the three languages.
TEST_F(PrfPages, ModeLabelInEveryLanguage)
{
    struct Case {
        std::uint16_t bus;
        const _Page_Node* node;
        const char* names[3];
    } cases[] = {
        {KX2_BUS_PROFIBUS, &KX2node_prfbus_ctrl, {"Modo Operativo", "Operating mode", "Operating mode"}},
        {KX2_BUS_PROFINET, &KX2node_prfnet_ctrl, {"Operating mode", "Operating mode", "Operating mode"}},
    };
    for (const Case& c : cases) {
        use_bus(c.bus);
        auto* f = make<TKX2Frame_Prf_Ctrl>(c.node, 0);
        ASSERT_TRUE(f);
        for (unsigned lang = 0; lang < 3; ++lang) {
            SCOPED_TRACE(std::to_string(c.bus) + " language " + std::to_string(lang));
            SetDat.language = std::uint8_t(lang);
            page_set_texts(c.node, 0);
            // Only the end of the caption is compared, from the "]" on; the text before it is left
            // open.
            EXPECT_TRUE(f->Panel_modes_of_operation->caption().endsWith(QStringLiteral("]") + c.names[lang]))
                << f->Panel_modes_of_operation->caption().toStdString();
        }
        SetDat.language = 1;
        page_destroy(c.node, 0);
    }
}

TEST_F(PrfPages, SettingsWriteTheChosenValue)
{
    auto* s = make<Descpage>(&KX2node_prfnet_ctrl_var, 0);
    ASSERT_TRUE(s);
    auto* box = s->findChild<QComboBox*>("ComboBox_modo_fault_reaction");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->count(), 3);
    box->setCurrentIndex(2);
    emit box->activated(2);
    auto sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    // The choice goes to both sides: it is sent as parameter 129 and stored in image 0. Item 2 is
    // written as the value 2 itself, unlike the operating mode, where index 1 becomes 2.
    EXPECT_EQ(sent[0].index, 129);
    EXPECT_EQ(sent[0].value & 0xFFFF, 2u);
    EXPECT_EQ(kx2_image16(0, 6402), 2);
}

}  // namespace
