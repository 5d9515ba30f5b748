// The Profibus positioning, position settings, positioning-by-input and jog pages on the
// fake link, with real widgets: each check box changes only its bit of the bus's flag
// field and the rest reaches the drive as it was, the Profibus enable byte is 0 or 1,
// the rounding combo changes only bit 2, edit ranges, drive-side takeover, object lists
// and their spacing, the drive file, and the jog page on both buses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <cstdlib>
#include <cstring>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Jog.h"
#include "kx2/fieldbus/KX2Frm_PrfDrv_Pos.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "testutil.h"

namespace {

constexpr std::size_t NET_FLAGS = 1780, BUS_ROUNDING = 7894, BUS_INX_ENABLE = 7895, BUS_PROFILE = 7888;

std::uint32_t field(int image, std::size_t offset, int size)
{
    std::uint32_t v = 0;
    std::memcpy(&v, Qx.kx2.par[image].raw + offset, std::size_t(size));
    return v;
}
void set_field(int image, std::size_t offset, int size, std::uint32_t v)
{
    std::memcpy(Qx.kx2.par[image].raw + offset, &v, std::size_t(size));
}

bool profinet_node(const _Page_Node* node)
{
    return node == &KX2node_prfnet_pos_ctrl || node == &KX2node_prfnet_pos_inx;
}

class Kx2PrfPosPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        bus(KX2_BUS_PROFINET);
        link.set_edit_state(0x09);  // PC in control
        Qx.kx2.cur_image = 0;
        area.resize(900, 1000);
        area.show();
    }
    void TearDown() override
    {
        for (const _Page_Node* node : nodes)
            for (int image : {0, 1})
                page_destroy(node, image);
        SetDat.language = 1;
    }
    void bus(std::uint16_t type)
    {
        link.set_bus_type(type);
        kx2_set_image16(1, 90, type);
    }
    template <class T>
    T* make(const _Page_Node* node, int image)
    {
        page_create(node, image, &area);
        link.take();
        auto* page = dynamic_cast<T*>(page_of(node, image));
        // VANTREL_SHOTS=dir: the page as the user sees it, for review.
        if (const char* dir = std::getenv("VANTREL_SHOTS"); dir && page)
            page->grab().save(QStringLiteral("%1/prfpos_%2_%3_i%4.png")
                                  .arg(QString::fromLocal8Bit(dir), QString::fromUtf8(page_node_title(node, 1)),
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name())
                                  .arg(image));
        return page;
    }
    const _Page_Node* const nodes[6] = {&KX2node_prfbus_pos,     &KX2node_prfnet_pos_ctrl, &KX2node_prfbus_pos_ctrl,
                                        &KX2node_prfnet_pos_inx, &KX2node_prfbus_pos_inx,  &KX2node_prfdrv_jog};
    Kx2FakeLink link;
    QWidget area;
};

// Each check box sets and clears only its own bit of the bus's flag field; the other
// bits (rounding, the other pages' enables) reach the drive unchanged with the write,
// and both hexadecimal panels show the whole field.
TEST_F(Kx2PrfPosPages, FlagBitsPerBus)
{
    const struct {
        const _Page_Node* node;
        std::uint16_t bus;
        std::size_t check, offset;
        int size;
        unsigned bit;
        std::uint16_t pnu;
        std::uint32_t others;
        const char* hex_on;
    } cases[] = {
        {&KX2node_prfnet_pos_ctrl, KX2_BUS_PROFINET, 0, NET_FLAGS, 2, 1, 103, 0x8019, "801Bh"},
        {&KX2node_prfnet_pos_ctrl, KX2_BUS_PROFINET, 1, NET_FLAGS, 2, 2, 103, 0x0018, "001Ch"},
        {&KX2node_prfbus_pos_ctrl, KX2_BUS_PROFIBUS, 0, BUS_ROUNDING, 1, 0, 100, 0xF4, "F5h"},
        {&KX2node_prfbus_pos_ctrl, KX2_BUS_PROFIBUS, 1, BUS_ROUNDING, 1, 1, 100, 0x04, "06h"},
        {&KX2node_prfnet_pos_inx, KX2_BUS_PROFINET, 0, NET_FLAGS, 2, 4, 103, 0x000E, "001Eh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << page_node_title(c.node, 1) << " bit " << c.bit);
        bus(c.bus);
        set_field(0, c.offset, c.size, c.others);
        Qx.kx2.par[0].raw[c.offset + std::size_t(c.size)] = 0x5A;  // the next field
        auto* p = make<TKX2Frame_prf_motion>(c.node, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->check(c.check)->isChecked());

        p->check(c.check)->click();
        EXPECT_EQ(field(0, c.offset, c.size), c.others | (1u << c.bit));
        EXPECT_EQ(Qx.kx2.par[0].raw[c.offset + std::size_t(c.size)], 0x5A);
        EXPECT_EQ(p->on_off(c.check)->text(), "On");
        for (QLabel* hex : p->findChildren<QLabel*>(QRegularExpression("^Panel_(posflg|flgx)")))
            EXPECT_EQ(hex->text(), c.hex_on) << hex->objectName().toStdString();
        auto sent = link.take(4);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].index, c.pnu);
        EXPECT_EQ(sent[0].size, c.size);
        EXPECT_EQ(sent[0].value, c.others | (1u << c.bit));

        p->check(c.check)->click();
        EXPECT_EQ(field(0, c.offset, c.size), c.others);
        sent = link.take(4);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].value, c.others);
        page_destroy(c.node, 0);
    }
}

// The Profibus input enable is a byte of its own: whatever it held, a click writes exactly
// 0 or 1 and leaves the rounding byte before it alone.
TEST_F(Kx2PrfPosPages, ProfibusEnableByteIsZeroOrOne)
{
    bus(KX2_BUS_PROFIBUS);
    Qx.kx2.par[0].raw[BUS_ROUNDING] = 0xA5;
    Qx.kx2.par[0].raw[BUS_INX_ENABLE] = 0x06;
    auto* p = make<TKX2Frame_PrfBus_Pos_Inx_Tac>(&KX2node_prfbus_pos_inx, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->CheckBox_enable_inx_tac()->isChecked());
    EXPECT_EQ(p->hex_panel(0)->text(), "06h");
    EXPECT_EQ(p->CheckBox_enable_inx_tac()->text(), "[96,0]Enable positioning - input 7");
    for (std::uint32_t expect : {0u, 1u, 0u}) {
        p->CheckBox_enable_inx_tac()->click();
        EXPECT_EQ(Qx.kx2.par[0].raw[BUS_INX_ENABLE], expect);
        const auto sent = link.take(4);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].index, 96);
        EXPECT_EQ(sent[0].size, 1);
        EXPECT_EQ(sent[0].value, expect);
    }
    EXPECT_EQ(Qx.kx2.par[0].raw[BUS_ROUNDING], 0xA5);
}

// The edits refuse what their ranges exclude, with the edit's message, and nothing of the
// refused value reaches the drive.
TEST_F(Kx2PrfPosPages, EditRanges)
{
    struct Case {
        const _Page_Node* node;
        std::uint16_t bus;
        std::size_t edit, offset;
        int size;
        const char* text;
        bool taken;
    };
    const Case cases[] = {
        {&KX2node_prfnet_pos_ctrl, KX2_BUS_PROFINET, 0, 1344, 4, "0", false},  // error window
        {&KX2node_prfnet_pos_ctrl, KX2_BUS_PROFINET, 0, 1344, 4, "32768", false},
        {&KX2node_prfbus_pos_ctrl, KX2_BUS_PROFIBUS, 0, 1344, 4, "32767", true},
        {&KX2node_prfnet_pos_ctrl, KX2_BUS_PROFINET, 1, 1352, 2, "9", false},  // error time
        {&KX2node_prfbus_pos_ctrl, KX2_BUS_PROFIBUS, 1, 1352, 2, "10001", false},
        {&KX2node_prfnet_pos_ctrl, KX2_BUS_PROFINET, 1, 1352, 2, "10", true},
        {&KX2node_prfdrv_jog, KX2_BUS_PROFINET, 2, 1336, 4, "0", false},  // jog acceleration
        {&KX2node_prfdrv_jog, KX2_BUS_PROFIBUS, 3, 1340, 4, "0", false},  // jog deceleration
        {&KX2node_prfdrv_jog, KX2_BUS_PROFIBUS, 3, 1340, 4, "6000000", true},
        {&KX2node_prfbus_pos, KX2_BUS_PROFIBUS, 1, 1732, 2, "65536", false},  // Profibus velocity
        {&KX2node_prfbus_pos, KX2_BUS_PROFIBUS, 1, 1732, 2, "65535", true},
        {&KX2node_prfbus_pos_inx, KX2_BUS_PROFIBUS, 1, 7372, 4, "0", true},  // inhibition distance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << page_node_title(c.node, 1) << " " << c.text);
        bus(c.bus);
        set_field(0, c.offset, 4, 0);
        set_field(0, c.offset, c.size, 77);
        auto* p = make<TKX2Frame_prf_motion>(c.node, 0);
        ASSERT_NE(p, nullptr);
        {
            ExpectMessages range([](const UiMessage&) { return true; }, UI_ID_OK,
                                 c.taken ? ExpectMessages::Optional : ExpectMessages::Required);
            type_enter(p->edit(c.edit), QString::fromLatin1(c.text));
        }
        const auto sent = link.take(4);
        if (c.taken) {
            EXPECT_EQ(field(0, c.offset, c.size), QString::fromLatin1(c.text).toUInt());
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].value, QString::fromLatin1(c.text).toUInt());
        } else {
            EXPECT_EQ(field(0, c.offset, c.size), 77u);
            for (const Kx2Request& r : sent)
                EXPECT_EQ(r.value, 77u);
        }
        page_destroy(c.node, 0);
    }
}

// Profibus positioning: the rounding combo changes only bit 2 of its byte (the byte after
// it, the input enable, is another parameter); the profile combo writes the whole type.
TEST_F(Kx2PrfPosPages, ProfibusRoundingAndProfile)
{
    bus(KX2_BUS_PROFIBUS);
    Qx.kx2.par[0].raw[BUS_ROUNDING] = 0xFB;
    Qx.kx2.par[0].raw[BUS_INX_ENABLE] = 0x01;
    kx2_set_image16(0, BUS_PROFILE, 1);
    auto* p = make<TKX2Frame_PrfBus_Pos>(&KX2node_prfbus_pos, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->rounding()->box->currentIndex(), 0);
    EXPECT_EQ(p->profile()->box->currentIndex(), 1);
    EXPECT_EQ(p->hex_panel(0)->text(), "FBh");

    p->rounding()->box->setCurrentIndex(1);
    EXPECT_EQ(Qx.kx2.par[0].raw[BUS_ROUNDING], 0xFF);
    EXPECT_EQ(Qx.kx2.par[0].raw[BUS_INX_ENABLE], 0x01);
    EXPECT_EQ(p->hex_panel(0)->text(), "FFh");
    auto sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 100);
    EXPECT_EQ(sent[0].size, 1);
    EXPECT_EQ(sent[0].value, 0xFFu);
    p->rounding()->box->setCurrentIndex(0);
    EXPECT_EQ(Qx.kx2.par[0].raw[BUS_ROUNDING], 0xFB);
    link.take(4);

    p->profile()->box->setCurrentIndex(2);
    EXPECT_EQ(kx2_image16(0, BUS_PROFILE), 2);
    sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 85);
    EXPECT_EQ(sent[0].value, 2u);
}

// The profile items in the three languages; the English item 2 begins with "[0]".
TEST_F(Kx2PrfPosPages, ProfileTexts)
{
    bus(KX2_BUS_PROFIBUS);
    const struct {
        unsigned language;
        const char* items[3];
        const char* rounding;
    } cases[] = {
        {0, {"[0] Profilo Trap.(Continuo)", "[1] Profilo \"S\"", "[2] Profilo Trap."}, "Tempo"},
        {1, {"[0] Profile Trap.(Continue)", "[1] Profile \"S\"", "[0] Profile Trap."}, "Time"},
        {2, {"[0] Profil Trap.(Continuer)", "[1] Profil \"S\"", "[2] Profil Trap."}, "Temps"},
    };
    auto* p = make<TKX2Frame_PrfBus_Pos>(&KX2node_prfbus_pos, 0);
    ASSERT_NE(p, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        SetDat.language = std::uint8_t(c.language);
        p->set_texts();
        ASSERT_EQ(p->profile()->box->count(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(p->profile()->box->itemText(i), QString::fromUtf8(c.items[i]));
        EXPECT_EQ(p->rounding()->box->itemText(1), QString::fromUtf8(c.rounding));
    }
    EXPECT_TRUE(link.take(4).empty());  // refilling the lists writes nothing
}

// While the master is in control a drive-side change is taken over: every page takes the
// whole flag field (a bit of another page redraws the hexadecimal display, the check box
// or the rounding combo stays as its bit says). With the PC in control nothing is taken.
TEST_F(Kx2PrfPosPages, DriveSideChanges)
{
    const struct {
        const _Page_Node* node;
        std::uint16_t bus;
        std::size_t offset;
        int size;
        std::uint32_t before, polled, after;
        bool checked;
        const char* hex;
    } cases[] = {
        {&KX2node_prfnet_pos_ctrl, KX2_BUS_PROFINET, NET_FLAGS, 2, 0x0002, 0x001A, 0x001A, true, "001Ah"},
        {&KX2node_prfbus_pos_ctrl, KX2_BUS_PROFIBUS, BUS_ROUNDING, 1, 0x00, 0x04, 0x04, false, "04h"},
        {&KX2node_prfnet_pos_inx, KX2_BUS_PROFINET, NET_FLAGS, 2, 0x0010, 0x0018, 0x0018, true, "0018h"},
        {&KX2node_prfbus_pos_inx, KX2_BUS_PROFIBUS, BUS_INX_ENABLE, 1, 0x00, 0x01, 0x01, true, "01h"},
        {&KX2node_prfbus_pos, KX2_BUS_PROFIBUS, BUS_ROUNDING, 1, 0x00, 0x03, 0x03, false, "03h"},
        {&KX2node_prfbus_pos, KX2_BUS_PROFIBUS, BUS_ROUNDING, 1, 0x00, 0x07, 0x07, false, "07h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << page_node_title(c.node, 1) << " " << c.polled);
        bus(c.bus);
        set_field(0, c.offset, c.size, c.before);
        set_field(4, c.offset, c.size, c.polled);
        link.set_edit_state(0x09);
        auto* p = make<TKX2Frame_prf_motion>(c.node, 0);
        ASSERT_NE(p, nullptr);
        link.tick(20);
        p->tick();
        EXPECT_EQ(field(0, c.offset, c.size), c.before);  // the PC edits: nothing taken

        link.set_edit_state(0x01);
        link.tick(20);
        p->tick();
        EXPECT_EQ(field(0, c.offset, c.size), c.after);
        EXPECT_EQ(p->hex_panel(0)->text(), c.hex);
        if (c.node == &KX2node_prfbus_pos)
            EXPECT_EQ(p->combo(1)->box->currentIndex(), (c.after >> 2) & 1);
        else
            EXPECT_EQ(p->check(0)->isChecked(), c.checked);
        EXPECT_TRUE(link.take(4).empty());  // taken, never written back
        page_destroy(c.node, 0);
    }
}

// Each page polls its list, in its order, no earlier than its spacing after the last read.
TEST_F(Kx2PrfPosPages, ObjectListsAndSpacing)
{
    const struct {
        const _Page_Node* node;
        std::uint16_t bus;
        std::int64_t spacing;
        std::vector<std::uint16_t> pnus;
    } cases[] = {
        {&KX2node_prfbus_pos, KX2_BUS_PROFIBUS, 50, {80, 81, 82, 83, 84, 102, 85, 100, 88, 249}},
        {&KX2node_prfnet_pos_ctrl, KX2_BUS_PROFINET, 50, {90, 91, 99, 98, 89, 103, 88, 249}},
        {&KX2node_prfbus_pos_ctrl, KX2_BUS_PROFIBUS, 50, {90, 91, 99, 98, 89, 100, 88, 249}},
        {&KX2node_prfnet_pos_inx, KX2_BUS_PROFINET, 100, {97, 103, 88, 249}},
        {&KX2node_prfbus_pos_inx, KX2_BUS_PROFIBUS, 100, {97, 96, 101, 88, 249}},
        {&KX2node_prfdrv_jog, KX2_BUS_PROFINET, 50, {92, 93, 94, 95}},
        {&KX2node_prfdrv_jog, KX2_BUS_PROFIBUS, 50, {92, 93, 94, 95}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(page_node_title(c.node, 1));
        bus(c.bus);
        auto* p = make<TKX2Frame_prf_motion>(c.node, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(fb_timer_active(p));
        link.tick(c.spacing + 1);
        p->tick();
        auto reads = link.take(30);
        ASSERT_EQ(reads.size(), 1u);
        ASSERT_EQ(reads[0].entries.size(), c.pnus.size());
        for (std::size_t i = 0; i < c.pnus.size(); ++i)
            EXPECT_EQ(reads[0].entries[i].first, c.pnus[i]) << i;
        link.answer_list();
        link.tick(c.spacing);
        p->tick();
        EXPECT_TRUE(link.take(30).empty());
        link.tick(1);
        p->tick();
        EXPECT_EQ(link.take(30).size(), 1u);
        link.answer_list();
        page_destroy(c.node, 0);
    }
}

// The drive-file copy shows dashes, never polls and never writes; an edit changes the
// file image only.
TEST_F(Kx2PrfPosPages, DriveFileNeitherWritesNorPolls)
{
    for (const _Page_Node* node : nodes) {
        SCOPED_TRACE(page_node_title(node, 1));
        bus(profinet_node(node) ? KX2_BUS_PROFINET : KX2_BUS_PROFIBUS);
        set_field(0, 1340, 4, 500);
        set_field(1, 1340, 4, 500);
        auto* p = make<TKX2Frame_prf_motion>(node, 1);
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(fb_timer_active(p));
        if (node != &KX2node_prfdrv_jog) {  // the jog page shows no live values
            EXPECT_EQ(p->live_panel(0)->text(), "-----");
            EXPECT_EQ(p->live_panel(1)->text(), "-----");
        }
        for (QComboBox* b : p->findChildren<QComboBox*>())
            b->setCurrentIndex((b->currentIndex() + 1) % b->count());
        for (QCheckBox* b : p->findChildren<QCheckBox*>())
            b->click();
        if (node == &KX2node_prfdrv_jog) {
            type_enter(p->edit(3), "1234");
            EXPECT_EQ(field(1, 1340, 4), 1234u);
            EXPECT_EQ(field(0, 1340, 4), 500u);
        }
        link.tick(200);
        p->tick();
        EXPECT_TRUE(link.take().empty());
        page_destroy(node, 1);
    }
}

// The jog page shows the same values on both buses; its labels come from the bus's
// dictionary.
TEST_F(Kx2PrfPosPages, JogSameValuesOnBothBuses)
{
    set_field(0, 1328, 4, std::uint32_t(-1500));
    set_field(0, 1332, 4, 2500);
    set_field(0, 1336, 4, 300);
    set_field(0, 1340, 4, 400);
    for (std::uint16_t b : {KX2_BUS_PROFINET, KX2_BUS_PROFIBUS}) {
        SCOPED_TRACE(b);
        bus(b);
        auto* p = make<TKX2Frame_PrfDrv_jog>(&KX2node_prfdrv_jog, 0);
        ASSERT_NE(p, nullptr);
        const char* shown[4] = {"-1500", "2500", "300", "400"};
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(p->edit(i)->memo()->text(), shown[i]) << i;
        EXPECT_EQ(static_cast<Upanel*>(p->edit(0)->host())->caption(), "[92,0]Jog1");
        EXPECT_EQ(static_cast<Upanel*>(p->edit(2)->host())->caption(), "[94,0]Acceleration");
        page_destroy(&KX2node_prfdrv_jog, 0);
    }
}

}  // namespace
