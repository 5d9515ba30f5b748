/*
 * Checks the bus helpers and the value-drawing helpers against the global Qx and SetDat, with no
 * drive attached. The fixture marks the link as up by hand, so requests made by the bus functions
 * stay in the link's queue, where the tests decode the frames to see what would go out and in
 * which order. The display tests instead call the helpers on plain variables, labels and images
 * and look at the resulting text, pixels or enabled state.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <vector>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "controls/MemoUpDwx.h"
#include "controls/Utxgraph.h"
#include "model/Kx2busx.h"
#include "model/Kx2init.h"
#include "platform/Ucontrols.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {
// A KX2 link that accepts requests into its queue, with no thread sending them.
struct QueuedKx2 : ::testing::Test {
    void SetUp() override
    {
        // The reset has to come first, because the link state and flags set below live in the same
        // Qx.kx2.
        globvar_reset(Qx.kx2);
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        KX2com_queue_init();
        Qx.kx2.link.link_state = 2;
        Qx.kx2.link.flags = LNK_CONNECTED | LNK_COMPATIBLE;
    }
    void TearDown() override
    {
        // The queue hangs off Qx.kx2.link, so it is emptied while its head is still valid, before
        // the reset.
        KX2com_queue_clear();
        globvar_reset(Qx.kx2);
    }
    // (command, code, value) of the queued frames, in order.
    struct Req {
        int cmd, code, value;
    };
    // Walks the list without removing anything, so a test may call it again after queuing more.
    static std::vector<Req> queued()
    {
        std::vector<Req> out;
        for (_Tx_Node* n = Qx.kx2.link.queue.head; n; n = n->next) {
            const std::uint8_t* f = n->frame.get();
            // The command is in the upper six bits of byte 1: 0x20 >> 2 gives 8.
            const int cmd = f[1] >> 2;
            // Code and value are decoded for command 8 only; zeros on another command mean "not
            // read", not a value in the frame.
            out.push_back(cmd == 8 ? Req{cmd, f[2], rd_le16(f + 3)} : Req{cmd, 0, 0});
        }
        return out;
    }
};
}  // namespace

TEST(Busx, AlarmCodes)
{
    struct Case {
        std::uint32_t word;
        std::uint8_t code;
    };
    // The lowest set bit decides: 0x00008004 has bits 2 and 15 and gives 0x80 + 2 = 0x82. Bits 14
    // and 15 give their plain number, while 0x30000000 and 0x80000000 both give 28.
    const Case cases[] = {{0, 0},           {0x00000001, 0x80}, {0x00004000, 14},   {0x00020000, 0x91},
                          {0x30000000, 28}, {0x80000000, 28},   {0x00008004, 0x82}, {0x00008000, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(busx_alarm_code(c.word), c.code) << std::hex << c.word;
}

TEST_F(QueuedKx2, ControlFlagsGoOutAsDriveCommand10)
{
    busx_set_ctrl(0x21);
    auto q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].cmd, 8);
    EXPECT_EQ(q[0].code, 10);
    EXPECT_EQ(q[0].value, 0x21);
}

TEST_F(QueuedKx2, PulseHoldsBit5ForNinePolls)
{
    Qx.kx2.link.pc_ctrl_flags = 0x03;
    busx_pulse_ctrl_b5();
    const auto q = queued();
    // One frame with the old flags, one with bit 5 added (0x03 | 0x20 = 0x23), nine polls that
    // keep it set for a while, and one that restores 0x03: 12 in all.
    ASSERT_EQ(q.size(), 12u);
    EXPECT_EQ(q[0].value, 0x03);
    EXPECT_EQ(q[1].value, 0x23);
    for (int i = 2; i < 11; ++i)
        EXPECT_EQ(q[i].cmd, 0) << i;
    EXPECT_EQ(q[11].cmd, 8);
    EXPECT_EQ(q[11].value, 0x03);
}

TEST_F(QueuedKx2, UnknownFamilyAnswersNothing)
{
    SetDat.family = 3;
    // Alarm and resolution are non-zero, so a zero answer can come only from the family check and
    // not from empty data.
    Qx.kx2.link.stat.alarms = 1;
    wr_le32(Qx.kx2.par[0].raw + 200, 4096);
    EXPECT_EQ(busx_get_alarm_word(), 0u);
    EXPECT_EQ(busx_get_link_state(), 0);
    EXPECT_FALSE(busx_is_link_run());
    busx_set_ctrl(0x21);
    EXPECT_TRUE(queued().empty());
    char buf[50] = "x";
    EXPECT_STREQ(busx_get_bus_ob_str(Qx.kx2.par[0].raw + 200, 0, buf, sizeof buf), "");
    // The encoder resolution treats every non-KX1 family byte as KX2.
    EXPECT_EQ(busx_get_enc_resolution(0), 4096u);
}

TEST(Utxgraph, PolledValuesShownOnlyWhenChanged)
{
    QLabel label;
    std::uint32_t image = 0, polled = 0x0000ABCD;
    EXPECT_TRUE(utxgraph_update_value_hex(&image, &polled, &label, 4));
    EXPECT_EQ(label.text(), "0000ABCDh");
    // A marker text shows whether the second call, with equal values, writes to the label at all.
    label.setText("untouched");
    EXPECT_FALSE(utxgraph_update_value_hex(&image, &polled, &label, 4));
    EXPECT_EQ(label.text(), "untouched");
    polled = 1;
    EXPECT_FALSE(utxgraph_update_value_hex(&image, &polled, &label, 3));  // no such width
    // The refused width leaves the stored image alone too, so the change to 1 is still pending.
    EXPECT_EQ(image, 0x0000ABCDu);

    std::uint16_t a = 0, b = 0xFFFF;
    EXPECT_TRUE(utxgraph_update_value_num(&a, &b, &label, 2));
    EXPECT_EQ(label.text(), "65535");
    // The call above copied b into a, so a must differ again. The same 16 bits 0xFFFF then read as
    // signed.
    a = 0;
    EXPECT_TRUE(utxgraph_update_value_text(&a, &b, &label, 2));
    EXPECT_EQ(label.text(), "-1");
    std::int32_t c = 0, d = -5;
    EXPECT_TRUE(utxgraph_update_value_num(&c, &d, &label, 4));
    EXPECT_EQ(label.text(), "-5");
}

TEST(Utxgraph, PdoTypeText)
{
    SetDat.language = 1;
    QLabel label;
    struct Case {
        std::uint8_t type;
        const char* text;
    };
    const Case cases[] = {
        {1, "1 - (Cyclic-Sync)"}, {245, "245 - ---"}, {0, "0 - (Acyclic-Sync)"}, {255, "255 - (Async-Device)"}};
    for (const Case& c : cases) {
        // Starting one above the type forces a change; for 255 the cast wraps to 0, which still
        // differs.
        std::uint8_t image = std::uint8_t(c.type + 1), polled = c.type;
        EXPECT_TRUE(utxgraph_update_pdo_type(&image, &polled, &label));
        EXPECT_EQ(label.text(), c.text);
    }
    SetDat.language = 2;
    EXPECT_EQ(utxgraph_pdo_type_text(1), "1 - (Cyclique-Sync)");
}

TEST(Utxgraph, WordBitsColours)
{
    SetDat.language = 1;
    _Bit_Name names[16]{};
    for (auto& n : names)
        n.used = 1;
    Uimage image;
    image.resize(200, UTXGRAPH_WORD_BITS_HEIGHT);
    const QColor blue = ui_color(CL_BLUE), grey = ui_color(CL_GRAY);
    auto value_cell_has = [&](int bit, QColor c) {
        const QImage& pic = image.picture();
        // Rows are 16 pixels high below a 19-pixel top, so bit 15 starts at 19 + 240 = 259.
        const int y0 = 18 + 1 + bit * 16;
        for (int y = y0 + 2; y < y0 + 14; ++y)
            for (int x = 20; x < 34; ++x)
                if (const QColor p = pic.pixelColor(x, y);
                    std::abs(p.red() - c.red()) + std::abs(p.green() - c.green()) + std::abs(p.blue() - c.blue()) < 60)
                    return true;  // near the colour: small text is antialiased
        return false;
    };
    utxgraph_draw_word_bits(&image, 0x8001, names, true, true);
    EXPECT_TRUE(value_cell_has(0, blue));
    EXPECT_TRUE(value_cell_has(15, blue));
    EXPECT_FALSE(value_cell_has(1, blue));
    EXPECT_TRUE(value_cell_has(1, Qt::black));
    // Drawn over the same image, so this also shows that the earlier blue is painted out.
    utxgraph_draw_word_bits(&image, 0x8001, names, false, true);
    EXPECT_FALSE(value_cell_has(0, blue));
    EXPECT_TRUE(value_cell_has(0, grey));
}

TEST(Busx, BoundEditFollowsTheParameterAccess)
{
    globvar_reset(Qx.kx2);
    SetDat = _Set_Dat{};
    SetDat.family = 1;
    SetDat.language = 1;
    KX2init_axis_blocks(&Qx.kx2.par[0], 0, 0);
    busx_install_edit_lookups();  // as the family main windows do
    Upanel panel;
    // The edit is bound to an address inside the parameter image, which is what lets its
    // dictionary row be found; the local variable used further down has none.
    auto* field = reinterpret_cast<std::uint16_t*>(Qx.kx2.par[0].raw + 212);
    MemoUpDwx<std::uint16_t> edit(&panel, field, 0, 65535, 0, 0, nullptr);
    edit.set_caption_par(0);
    EXPECT_FALSE(panel.caption().isEmpty());  // the parameter's label
    edit.set_state_color(0x00);               // no drive: greyed
    EXPECT_FALSE(edit.memo->isEnabled());
    EXPECT_FALSE(edit.updown->isEnabled());
    edit.set_state_color(0x01);  // a compatible drive: editable
    EXPECT_TRUE(edit.memo->isEnabled());
    EXPECT_EQ(panel.captionColor(), std::uint32_t(KX2_CL_BLACK));
    // A field without a dictionary row leaves the edit as it is; the user is told.
    ExpectMessages missing({"1 INDEX NOT EXIST!"}, UI_ID_OK, ExpectMessages::Required);
    std::uint16_t loose = 0;
    Upanel other;
    MemoUpDwx<std::uint16_t> unbound(&other, &loose, 0, 10, 0, 0, nullptr);
    // The same state that greyed the bound edit has no effect here.
    unbound.set_state_color(0x00);
    EXPECT_TRUE(unbound.memo->isEnabled());
}
