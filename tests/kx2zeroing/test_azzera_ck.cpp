/*
 * Drives the calibration settings dialog through its own widgets, on the link that
 * kx2_test_link_up() prepares. The tests put starting values into the global parameter record,
 * open the dialog, type or click as an operator would, and then check the widgets, the record and
 * the frames left in the send queue. An ExpectMessages object is created ahead of the action whose
 * message it catches. The record outlives a test, so the fixture writes its fields again before
 * each one.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <cstdlib>

#include "core/Globvar.h"
#include "kx2/zeroing/KX2azzera.h"
#include "zeroing/Azzera_msg.h"
#include "link/Kx2_testutil.h"
#include "testutil.h"

namespace {
_Kx2_Par& P0() { return Qx.kx2.par[0]; }

// The bit counts start at 19 + 11 = 30, one below the limit of 31, so a single step reaches the
// limit.
struct Ck : ::testing::Test {
    void SetUp() override
    {
        SetDat.language = 1;
        kx2_test_link_up();
        P0().f.nominal_current = 500;
        P0().f.encoder_impulses = 2048;
        P0().f.bit_single_turn = 19;
        P0().f.bit_multi_turn = 11;
        P0().f.motor_poles = 3;
        P0().f.feedback_type = 3;
    }
    // Sets the text and hands a Return key press straight to the edit's handler, so no window
    // needs the focus and the value is taken or refused by the time the call returns.
    static void type(MemoUpDwx<std::uint16_t>* e, const char* text)
    {
        e->memo->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        e->on_memo_key_press(&enter);
    }
    // Parameter writes (command 4) queued since the last call.
    static int writes()
    {
        int n = 0;
        // Taking a frame removes it, so frames of other commands are dropped uncounted and the
        // queue ends empty. The command sits above the two low bits of byte 1: 0x10 >> 2 is 4.
        while (KX2com_queue_count())
            n += kx2_test_take()[1] >> 2 == 4;
        return n;
    }
};
}  // namespace

TEST_F(Ck, BitSumUpTo31IsAcceptedAndARefusalGivesOneMessage)
{
    TKX2Form_Azzera_Enc_Ck dlg(nullptr);
    dlg.show();
    type(dlg.edit_single_turn, "20");  // 20 + 11 = 31
    EXPECT_EQ(P0().f.bit_single_turn, 20);
    EXPECT_EQ(writes(), 1);

    const QString sum = dlg.bit_sum_message();
    EXPECT_EQ(sum, "The sum of 'Bit single-turn'  and  'Bit multi-turn'\n must not exceed the value 31!");
    ExpectMessages box({sum}, UI_ID_OK, ExpectMessages::Required);
    type(dlg.edit_single_turn, "21");               // refused without the edit's own warning
    dlg.edit_multi_turn->on_updown_changing(true);  // refused too, within the same 50 ms
    EXPECT_EQ(P0().f.bit_single_turn, 20);
    EXPECT_EQ(P0().f.bit_multi_turn, 11);
    ASSERT_TRUE(pump_until([&] { return !box.seen().empty(); }, 2000));
    // The condition never holds, so this runs the event loop for the full 200 ms. A second message
    // from the second refusal would show up in that time and break the count below.
    pump_until([] { return false; }, 200);
    EXPECT_EQ(box.seen().size(), 1u);
    EXPECT_FALSE(dlg.Timer_chk->isActive());

    // The edits' own limits: single-turn not below 4 even with no multi-turn bits.
    P0().f.bit_multi_turn = 0;
    ExpectMessages range([](const UiMessage& m) { return m.text.contains("[4") || m.text.contains("4 "); }, UI_ID_OK,
                         ExpectMessages::Required);
    // 3 + 0 is far below 31, so only the edit's own lower limit can refuse this value.
    type(dlg.edit_single_turn, "3");
    EXPECT_EQ(P0().f.bit_single_turn, 20);
}

TEST_F(Ck, FeedbackTypeChoosesPageButtonAndWarning)
{
    struct Case {
        std::uint16_t type;
        bool pages;
        int page;
        int width;
        const char* button;
        const char* warning_start;
    };
    const Case cases[] = {
        {1, true, 0, 155, "Current confirmation", "Incorrect setting of the current\n can damage the motor!"},
        {2, false, -1, 155, "Current confirmation", "Incorrect setting of the current\n can damage the motor!"},
        {3, true, 1, 225, "Current confirm. - Motor Poles",
         "Incorrect setting of the current\n can damage the motor!\n"
         "Incorrect setting of the motor poles"},
    };
    // Types 1 and 3 both write height_with_pages and the later one, type 3, remains; type 2 alone
    // fills height_without.
    int height_with_pages = 0, height_without = 0;
    for (const Case& c : cases) {
        P0().f.feedback_type = c.type;
        TKX2Form_Azzera_Enc_Ck dlg(nullptr);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "calibration settings");
        EXPECT_EQ(dlg.PageControl_feedback_type->isVisible(), c.pages) << c.type;
        if (c.pages) {
            EXPECT_EQ(dlg.PageControl_feedback_type->currentIndex(), c.page) << c.type;
        }
        (c.pages ? height_with_pages : height_without) = dlg.height();
        EXPECT_EQ(dlg.BitBtn_conferma_corrente->width(), c.width) << c.type;
        EXPECT_EQ(dlg.BitBtn_conferma_corrente->text(), c.button) << c.type;
        EXPECT_EQ(dlg.Panel_encoder_risoluzione_giro_dat_increment->text(), "8192");  // four counts per line
        EXPECT_EQ(dlg.ComboBox_poli_motore_rotativo->currentText(), "6");
        EXPECT_FALSE(dlg.BitBtn_continua->isEnabled());
        ExpectMessages warn([&](const UiMessage& m) { return m.text.startsWith(c.warning_start); }, UI_ID_OK,
                            ExpectMessages::Required);
        dlg.BitBtn_conferma_corrente->click();
        EXPECT_TRUE(dlg.BitBtn_continua->isEnabled());
    }
    EXPECT_LT(height_without, height_with_pages);
}

TEST_F(Ck, EditsWriteAtOnceAndTheButtonsGiveTheirResults)
{
    P0().f.feedback_type = 1;
    P0().f.motor_poles = 0;
    {
        TKX2Form_Azzera_Enc_Ck dlg(nullptr);
        dlg.show();
        EXPECT_EQ(dlg.ComboBox_poli_motore_rotativo->currentIndex(), -1);  // pole field 0: no item
        EXPECT_EQ(Form_Azzera_Enc_Ck, &dlg);
        type(dlg.edit_current, "600");  // 600.00 A, the largest value
        EXPECT_EQ(P0().f.nominal_current, 60000);
        dlg.edit_impulses->memo->setText("5000");
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        dlg.edit_impulses->on_memo_key_press(&enter);
        EXPECT_EQ(dlg.Panel_encoder_risoluzione_giro_dat_increment->text(), "20000");
        EXPECT_EQ(writes(), 2);
        dlg.BitBtn_close->click();
        EXPECT_EQ(dlg.result(), 7);                 // "no": the caller does not go on
        EXPECT_EQ(P0().f.encoder_impulses, 5000u);  // the edited values stay
    }
    // The global pointer follows the dialog's life: it pointed to the dialog while that was open
    // and is null once the block has destroyed it.
    EXPECT_EQ(Form_Azzera_Enc_Ck, nullptr);
    TKX2Form_Azzera_Enc_Ck dlg(nullptr);
    dlg.show();
    ExpectMessages warn([](const UiMessage&) { return true; });
    dlg.BitBtn_conferma_corrente->click();
    // Continue starts disabled and confirming the current enables it, so this click has to come
    // second: Qt's click() does nothing on a disabled button.
    dlg.BitBtn_continua->click();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
}

// The dialog in the three languages; with VANTREL_SHOTS naming a folder it is saved
// there as PNG files.
TEST_F(Ck, TextsInThreeLanguages)
{
    const char* shots = std::getenv("VANTREL_SHOTS");
    for (std::uint16_t type : {1, 3}) {
        P0().f.feedback_type = type;
        for (std::uint8_t lang = 0; lang < 3; ++lang) {
            SetDat.language = lang;
            TKX2Form_Azzera_Enc_Ck dlg(nullptr);
            dlg.show();
            EXPECT_EQ(dlg.windowTitle(), msg3(msgz_ck_caption, lang));
            EXPECT_EQ(dlg.BitBtn_continua->text(), msg3(msgz_ck_continue, lang));
            EXPECT_TRUE(dlg.RichEdit_dialog->toPlainText().contains(msg3(msgz_ck_rotor_free, lang)));
            // getenv gives null when the variable is not set, and nothing is saved then. Type 3 in
            // language 2 would go to settings_3_2.png.
            if (shots)
                dlg.grab().save(QStringLiteral("%1/settings_%2_%3.png").arg(shots).arg(type).arg(lang));
        }
    }
}
