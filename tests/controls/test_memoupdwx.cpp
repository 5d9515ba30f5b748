#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <vector>

#include "controls/MemoUpDwx.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {
std::vector<void*> changes;
void on_change(void* p) { changes.push_back(p); }

double refused_candidate = 1e300;
bool refuse_one(void*, double x, std::int16_t, double, double) { return x == refused_candidate; }

class MemoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        changes.clear();
        refused_candidate = 1e300;
        SetDat.language = 1;
        QLocale::setDefault(QLocale::c());
        panel.setCaption("Speed");
        panel.resize(300, 30);
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    std::vector<QString> shown() const
    {
        std::vector<QString> t;
        for (const UiMessage& m : ui_messages())
            t.push_back(m.text);
        return t;
    }
    Upanel panel;
};
}  // namespace

TEST(MemoText, TextToRaw)
{
    struct Case {
        const char* text;
        unsigned dec;
        double raw;
    };
    const Case cases[] = {
        {"1.5", 2, 150},
        {"1.239", 2, 123},
        {"-0.5", 1, -5},
        {"7", 2, 700},
        {"7.567", 2, 756},
        {"12.34", 2, 1234},
        {"0", 0, 0},
        {"1.5", 3, 1500},
        {"-2.0001", 4, -20001},
        {"0.123456", 5, 12345},
        {"3", 6, 3000000},
        {"-32768", 0, -32768},
        {"9999999999", 0, 9999999999.0},
        {".5", 1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memoupdwx::text_to_raw(c.text, c.dec), c.raw) << c.text;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    EXPECT_EQ(memoupdwx::text_to_raw("1,5", 2), 150);
    EXPECT_EQ(memoupdwx::format_value(12.34, 2), "12,34");
    QLocale::setDefault(QLocale::c());
}

TEST_F(MemoTest, ShowsTypedValuesAndWarnsOutOfRange)
{
    std::uint16_t v = 1234;
    MemoUpDwx<std::uint16_t> e(&panel, &v, 0, 5000, 0, 2, 0, 0, on_change);
    EXPECT_EQ(e.memo->text(), "12.34");
    EXPECT_EQ(e.memo->toolTip(), QString::fromUtf8("Range: [0.00 \xC3\xB7 50.00]"));

    struct Step {
        const char* typed;
        std::uint16_t stored;
        const char* text;
    };
    const Step steps[] = {{"7", 700, "7.00"},     {"7.5", 750, "7.50"}, {"7.567", 756, "7.56"},
                          {"1.2.3", 756, "7.56"},  // invalid: kept, no warning
                          {"", 756, "7.56"},      {"-", 756, "7.56"},   {".", 756, "7.56"}};
    for (const Step& s : steps) {
        e.memo->setText(s.typed);
        e.on_memo_exit();
        EXPECT_EQ(v, s.stored) << s.typed;
        EXPECT_EQ(e.memo->text(), s.text) << s.typed;
    }
    EXPECT_TRUE(ui_messages().empty());
    EXPECT_EQ(changes.size(), std::size(steps));  // every exit notifies, also without change

    // Enter keeps the typed text; leaving afterwards restores the old value.
    ExpectMessages warnings(
        {"Speed must be between : [0.00  and  50.00] !", "Value must be between : [0.00  and  50.00] !"}, UI_ID_OK,
        ExpectMessages::Required);
    e.memo->setText("60");
    QTest::keyClick(e.memo, Qt::Key_Return);
    EXPECT_EQ(e.memo->text(), "60");
    EXPECT_EQ(v, 756);
    e.on_memo_exit();
    EXPECT_EQ(e.memo->text(), "7.56");
    EXPECT_EQ(shown(), (std::vector<QString>{"Speed must be between : [0.00  and  50.00] !",
                                             "Value must be between : [0.00  and  50.00] !"}));
    EXPECT_EQ(ui_messages()[0].caption, "Attention");
    EXPECT_EQ(ui_messages()[0].icon, unsigned(UI_ICON_WARNING));

    // Enter on a good value stores it.
    e.memo->setText("3.1");
    QTest::keyClick(e.memo, Qt::Key_Return);
    EXPECT_EQ(v, 310);
    EXPECT_EQ(e.memo->text(), "3.10");
}

TEST_F(MemoTest, WarningsInEveryLanguage)
{
    std::int32_t v = 5;
    MemoUpDwx<std::int32_t> e(&panel, &v, 0, 10, -10, 0, 0, 0, on_change, std::uint8_t(1));
    const char* expected[3][2] = {
        {"Zero escluso!", "Il valore deve essere compreso tra : [-10  e  10] !"},
        {"Zero excluded", "Value must be between : [-10  and  10] !"},
        {"Z\xC3\xA9ro exclus!", "La valeur doit \xC3\xAAtre comprise entre: [-10  et  10] !"},
    };
    QStringList all;
    for (const auto& texts : expected)
        all << QString::fromUtf8(texts[0]) << QString::fromUtf8(texts[1]);
    ExpectMessages warnings(all, UI_ID_OK, ExpectMessages::Required);
    for (int lang = 0; lang < 3; ++lang) {
        SetDat.language = std::uint8_t(lang);
        ui_messages().clear();
        e.memo->setText("0");
        e.on_memo_exit();
        e.memo->setText("11");
        e.on_memo_exit();
        ASSERT_EQ(ui_messages().size(), 2u);
        EXPECT_EQ(ui_messages()[0].text, QString::fromUtf8(expected[lang][0]));
        EXPECT_EQ(ui_messages()[1].text, QString::fromUtf8(expected[lang][1]));
        EXPECT_EQ(v, 5);
    }
}

TEST_F(MemoTest, SteppingSkipsExcludedZeroAndStopsAtLimits)
{
    std::int32_t v = -1;
    MemoUpDwx<std::int32_t> e(&panel, &v, 0, 10, -10, 0, 0, 0, on_change, std::uint8_t(1));
    e.on_updown_changing(true);
    EXPECT_EQ(v, 1);
    e.on_updown_changing(false);
    EXPECT_EQ(v, -1);
    v = 10;
    e.show_value();
    changes.clear();
    e.on_updown_changing(true);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(changes.size(), 1u);  // still notified at the limit
    // Uncommitted typing counts as the start of the step.
    e.memo->setText("4");
    e.on_updown_changing(false);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(e.memo->text(), "3");
}

TEST_F(MemoTest, RangeCheckRefusesSilently)
{
    std::uint16_t v = 10;
    int steps = 0;
    MemoUpDwx<std::uint16_t> e(&panel, &v, 0, 100, 0, 0, 0, 0, on_change, refuse_one);
    e.on_step_hook = [&] { ++steps; };
    refused_candidate = 42;
    e.memo->setText("42");
    e.on_memo_exit();
    EXPECT_EQ(v, 10);
    EXPECT_EQ(e.memo->text(), "10");
    EXPECT_TRUE(ui_messages().empty());
    EXPECT_EQ(changes.size(), 1u);
    refused_candidate = 11;
    e.on_updown_changing(true);
    EXPECT_EQ(v, 10);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(MemoTest, OnlyImageZeroNotifiesAndDriveValuesNeverDo)
{
    std::uint16_t file_value = 3;
    MemoUpDwx<std::uint16_t> file(&panel, &file_value, 1, 100, 0, 0, on_change);
    file.memo->setText("5");
    file.on_memo_exit();
    file.on_updown_changing(true);
    EXPECT_EQ(file_value, 6);
    EXPECT_TRUE(changes.empty());

    std::uint16_t v = 3;
    MemoUpDwx<std::uint16_t> drive(&panel, &v, 0, 100, 0, 0, on_change);
    const std::uint16_t polled = 77;
    drive.update_from_drive(&v, &polled, 3);  // no such width
    EXPECT_EQ(v, 3);
    EXPECT_EQ(drive.memo->text(), "3");
    drive.update_from_drive(&v, &polled, 2);
    EXPECT_EQ(v, 77);
    EXPECT_EQ(drive.memo->text(), "77");
    EXPECT_TRUE(changes.empty());
}

TEST_F(MemoTest, WideTextNeverWrapsIntoRange)
{
    std::uint32_t v = 1;
    MemoUpDwx<std::uint32_t> e(&panel, &v, 0, 2147483647.0, 0, 0, 0, 0, on_change);
    ExpectMessages warning({"Value must be between : [0  and  2147483647] !"}, UI_ID_OK, ExpectMessages::Required);
    e.memo->setText("9999999999");
    e.on_memo_exit();
    EXPECT_EQ(v, 1u);
    ASSERT_EQ(ui_messages().size(), 1u);
    EXPECT_EQ(ui_messages()[0].text, "Value must be between : [0  and  2147483647] !");
}

// The memo holds as many characters as its longer limit. Typing goes one character
// further, so that a number typed too long reaches the range check instead of being cut,
// and a longer text (typed or pasted) is refused with the range message, never cut into
// another number.
TEST_F(MemoTest, LongerTextIsRefusedNeverCut)
{
    std::uint32_t v = 500;
    MemoUpDwx<std::uint32_t> e(&panel, &v, 0, 6000000, 1, 0, 0, 0, on_change);
    e.memo->clear();
    QTest::keyClicks(e.memo, "123456789");
    EXPECT_EQ(e.memo->text().toStdString(), "12345678") << "an eighth typed digit is taken, a ninth dropped";
    e.memo->selectAll();
    QTest::keyClicks(e.memo, "9");
    EXPECT_EQ(e.memo->text(), "9") << "typing over a selection";

    QApplication::clipboard()->setText("2147483647");
    e.memo->selectAll();
    QTest::keyClick(e.memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.memo->text(), "2147483647") << "the pasted text stays whole";
    {
        ExpectMessages range({"Speed must be between : [1  and  6000000] !"}, UI_ID_OK, ExpectMessages::Required);
        QTest::keyClick(e.memo, Qt::Key_Return);
    }
    EXPECT_EQ(v, 500u);
    // A longer text of a number in range is refused too (it is not what the memo holds).
    for (const char* text : {"00000123", "2147483647"}) {
        SCOPED_TRACE(text);
        e.memo->setText(text);
        ExpectMessages range({"Value must be between : [1  and  6000000] !"}, UI_ID_OK, ExpectMessages::Required);
        e.on_memo_exit();
        EXPECT_EQ(v, 500u);
        EXPECT_EQ(e.memo->text(), "500");
    }
    // A step from such a text is refused as well, the stored value shown again.
    e.memo->setText("99999999");
    {
        ExpectMessages range({"Value must be between : [1  and  6000000] !"}, UI_ID_OK, ExpectMessages::Required);
        e.on_updown_changing(true);
    }
    EXPECT_EQ(v, 500u);
    EXPECT_EQ(e.memo->text(), "500");
    for (void* p : changes)
        EXPECT_EQ(p, &v);  // the stored value may be sent again, never a cut one
}

// A number typed longer than the edit's range allows, Enter then leaving: the range
// message both times, the stored value kept and shown again, nothing else sent.
namespace {
template <class T>
void type_too_long(Upanel& panel, T stored, double max, double min, unsigned decimals, const char* typed,
                   const char* memo_holds, const char* range)
{
    SCOPED_TRACE(typed);
    changes.clear();
    T v = stored;
    MemoUpDwx<T> e(&panel, &v, 0, max, min, decimals, 0, 0, on_change);
    const QString old_text = e.memo->text();
    e.memo->clear();
    QTest::keyClicks(e.memo, typed);
    EXPECT_EQ(e.memo->text().toStdString(), memo_holds);
    {
        ExpectMessages warned({QStringLiteral("Speed must be between : ") + range}, UI_ID_OK, ExpectMessages::Required);
        QTest::keyClick(e.memo, Qt::Key_Return);
    }
    EXPECT_EQ(v, stored);
    EXPECT_EQ(e.memo->text().toStdString(), memo_holds) << "Enter keeps the typed text";
    {
        ExpectMessages warned({QStringLiteral("Value must be between : ") + range}, UI_ID_OK, ExpectMessages::Required);
        e.on_memo_exit();
    }
    EXPECT_EQ(v, stored);
    EXPECT_EQ(e.memo->text().toStdString(), old_text.toStdString());
    EXPECT_FALSE(changes.empty());
    for (void* p : changes)
        EXPECT_EQ(p, &v);
}
}  // namespace

TEST_F(MemoTest, TypedTooLongGetsTheRangeMessage)
{
    // edit type, stored, max, min, decimals, typed, what the memo holds, range text
    type_too_long<std::uint32_t>(panel, 1, 6000000, 1, 0, "2147483647", "21474836", "[1  and  6000000] !");
    type_too_long<std::uint32_t>(panel, 1, 6000000, 1, 0, "60000000", "60000000", "[1  and  6000000] !");
    type_too_long<std::uint16_t>(panel, 1000, 16384, 128, 0, "163840", "163840", "[128  and  16384] !");
    type_too_long<std::uint16_t>(panel, 7, 60000, 0, 0, "600000", "600000", "[0  and  60000] !");
    type_too_long<std::int32_t>(panel, -5, 2147483647.0, -2147483648.0, 0, "214748364700", "214748364700",
                                "[-2147483648  and  2147483647] !");
    type_too_long<std::int16_t>(panel, 12, 3000, -3000, 1, "-3000.0", "-3000.0", "[-300.0  and  300.0] !");
    type_too_long<std::uint8_t>(panel, 3, 255, 0, 0, "2550", "2550", "[0  and  255] !");

    // Fraction digits beyond the decimals are no longer number: they go, as ever.
    changes.clear();
    std::uint16_t v = 100;
    MemoUpDwx<std::uint16_t> e(&panel, &v, 0, 5000, 0, 2, 0, 0, on_change);
    const std::size_t boxes = ui_messages().size();
    e.memo->clear();
    QTest::keyClicks(e.memo, "12.345");
    QTest::keyClick(e.memo, Qt::Key_Return);
    EXPECT_EQ(v, 1234);
    EXPECT_EQ(e.memo->text(), "12.34");
    EXPECT_EQ(ui_messages().size(), boxes);
}

TEST_F(MemoTest, KeysFilterAndMinusToggles)
{
    std::int16_t v = 12;
    MemoUpDwx<std::int16_t> e(&panel, &v, 0, 100, -100, 1, 0, 0, on_change);
    e.memo->setText("12");
    e.memo->setCursorPosition(1);
    QTest::keyClick(e.memo, Qt::Key_Minus);
    EXPECT_EQ(e.memo->text(), "-12");
    EXPECT_EQ(e.memo->cursorPosition(), 2);  // still before the same digit
    QTest::keyClick(e.memo, Qt::Key_Minus);
    EXPECT_EQ(e.memo->text(), "12");
    EXPECT_EQ(e.memo->cursorPosition(), 1);
    e.memo->setCursorPosition(2);
    QTest::keyClicks(e.memo, "a,5,");
    EXPECT_EQ(e.memo->text(), "12.5");

    std::uint16_t u = 3;
    MemoUpDwx<std::uint16_t> unsigned_edit(&panel, &u, 0, 100, 0, 0, on_change);
    unsigned_edit.memo->setText("3");
    QTest::keyClicks(unsigned_edit.memo, "-.");
    EXPECT_EQ(unsigned_edit.memo->text(), "3");
}

TEST_F(MemoTest, TabWalksTheGrid)
{
    QTableWidget grid(3, 3);
    grid.setProperty("fixedRows", 1);
    grid.setProperty("fixedCols", 1);
    std::uint32_t v = 0;
    MemoUpDwx<std::uint32_t> e(&panel, &v, 1, 100, 0, 0, 0, 0, on_change);
    e.set_grid(&grid);
    grid.setCurrentCell(2, 2);
    QTest::keyClick(e.memo, Qt::Key_Tab);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.currentColumn(), 1);
    QTest::keyClick(e.memo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid.currentRow(), 2);
    EXPECT_EQ(grid.currentColumn(), 2);
}

// The label and access colours come from lookups handed in from above the core; the
// edit asks them about its bound field and applies their answer.
namespace {
const void* lookup_var = nullptr;  // the field the lookups know
const void* asked_var = nullptr;
int asked_image = -1;
int asked_state = -1;
const char* fake_label(const void* var, int image, char* buf, unsigned size)
{
    asked_var = var;
    asked_image = image;
    std::snprintf(buf, size, "%s", var == lookup_var ? "Max speed" : "");
    return buf;
}
bool fake_color(const void* var, std::uint8_t state, std::uint32_t& cap, std::uint32_t& val, bool& en)
{
    asked_var = var;
    asked_state = state;
    if (var != lookup_var)
        return false;  // no dictionary row
    cap = state ? CL_BLACK : CL_GRAY;
    val = state ? CL_BLACK : CL_RED;
    en = state != 0;
    return true;
}
}  // namespace

TEST_F(MemoTest, LabelAndColoursComeFromTheHandedInLookups)
{
    struct Restore {
        memoupdwx::ParLabelFn label = memoupdwx::par_label_lookup();
        memoupdwx::ParColorFn color = memoupdwx::par_color_lookup();
        ~Restore() { memoupdwx::set_par_lookups(label, color); }
    } restore;
    std::uint16_t v = 5;
    MemoUpDwx<std::uint16_t> e(&panel, &v, 0, 100, 0, 0, on_change);

    memoupdwx::set_par_lookups(nullptr, nullptr);  // nothing handed in: the edit stays as it is
    e.set_caption_par(0);
    e.set_state_color(0x00);
    EXPECT_EQ(panel.caption(), "Speed");
    EXPECT_TRUE(e.memo->isEnabled());

    lookup_var = &v;
    memoupdwx::set_par_lookups(fake_label, fake_color);
    e.set_caption_par(2);
    EXPECT_EQ(asked_var, &v);
    EXPECT_EQ(asked_image, 2);
    EXPECT_EQ(panel.caption(), "Max speed");
    e.set_state_color(0x00);
    EXPECT_EQ(asked_state, 0x00);
    EXPECT_EQ(panel.captionColor(), std::uint32_t(CL_GRAY));
    EXPECT_EQ(ui_font_color(e.memo), std::uint32_t(CL_RED));
    EXPECT_FALSE(e.memo->isEnabled());
    EXPECT_FALSE(e.updown->isEnabled());
    e.set_state_color(0x01);
    EXPECT_TRUE(e.memo->isEnabled());
    EXPECT_TRUE(e.updown->isEnabled());

    // A field the lookups do not know keeps its state.
    std::uint16_t loose = 0;
    Upanel other;
    MemoUpDwx<std::uint16_t> unbound(&other, &loose, 0, 10, 0, 0, on_change);
    unbound.set_state_color(0x00);
    EXPECT_EQ(asked_var, &loose);
    EXPECT_TRUE(unbound.memo->isEnabled());
}

// An edit that goes while its memo has the focus: the focus change of its destruction
// neither commits nor calls back into the edit being destroyed.
TEST_F(MemoTest, DeletedWithTheFocusCallsNothing)
{
    panel.show();
    QApplication::setActiveWindow(&panel);
    std::uint16_t v = 100;
    auto* e = new MemoUpDwx<std::uint16_t>(&panel, &v, 0, 5000, 0, 0, 0, 0, on_change);
    e->memo->setFocus();
    ASSERT_TRUE(pump_until([e] { return e->memo->hasFocus(); }, 2000));
    e->memo->setText("77");
    delete e;
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(v, 100);
}

// The red flash after an exit, an Enter or a step shows at once and ends on a timer:
// the handler returns without waiting, and the memo then takes the colour it is to
// have (black after an exit, blue while focused after Enter, grey when the edit was
// disabled during the flash).
TEST_F(MemoTest, FlashEndsOnATimerWithTheSettledColour)
{
    std::uint16_t v = 3;
    MemoUpDwx<std::uint16_t> e(&panel, &v, 0, 100, 0, 0, on_change);
    auto colour = [&] { return ui_font_color(e.memo); };
    auto settles_to = [&](std::uint32_t c) { return pump_until([&] { return colour() == c; }, 5000); };

    e.on_memo_enter();
    EXPECT_EQ(colour(), std::uint32_t(CL_BLUE));
    e.memo->setText("7");
    e.on_memo_exit();
    EXPECT_EQ(v, 7);
    EXPECT_EQ(colour(), std::uint32_t(CL_RED));
    EXPECT_FALSE(e.memo->font().bold());
    EXPECT_TRUE(settles_to(CL_BLACK));

    e.on_memo_enter();
    e.memo->setText("8");
    e.commit_text("Speed");
    EXPECT_EQ(colour(), std::uint32_t(CL_RED));
    EXPECT_TRUE(settles_to(CL_BLUE));
    EXPECT_TRUE(e.memo->font().bold());

    e.on_updown_changing(true);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(colour(), std::uint32_t(CL_RED));
    e.disable();
    EXPECT_TRUE(settles_to(CL_GRAY));
}

// Typing over a value as in any numeric field: the click that brings the focus into the
// edit selects the whole value wherever it lands, Ctrl+A selects it again after the
// caret was placed, and a later click places the caret as usual. Enter then commits
// the typed value, never the typed digits merged into the old ones.
TEST_F(MemoTest, ClickAndCtrlASelectTheValueSoTypingReplacesIt)
{
    QWidget window;
    auto* box = new QVBoxLayout(&window);
    auto* other = new QLineEdit(&window);
    auto* host = new Upanel(&window);
    host->setCaption("Speed Kp");
    host->setFixedSize(300, 30);
    box->addWidget(other);
    box->addWidget(host);
    std::uint16_t v = 1000;
    MemoUpDwx<std::uint16_t> e(host, &v, 0, 65535, 0, 0, 0, 0, on_change);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(pump_until([&] { return window.isActiveWindow(); }, 5000));

    const QPoint left(3, e.memo->height() / 2), right(e.memo->width() - 3, e.memo->height() / 2);
    enum Click { none, at_left, at_right };
    struct Case {
        const char* what;
        Click first, second;
        bool ctrl_a;
        const char* typed;
        std::uint16_t stored;
    };
    const Case cases[] = {
        {"first click at the left edge", at_left, none, false, "1234", 1234},
        {"first click at the right edge", at_right, none, false, "77", 77},
        {"caret placed again, then Ctrl+A", at_left, at_left, true, "1234", 1234},
        {"a later click places the caret", at_left, at_right, false, "\b5", 1005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        other->setFocus();
        ASSERT_TRUE(pump_until([&] { return other->hasFocus(); }, 2000));
        v = 1000;
        e.show_value();
        QTest::mouseClick(e.memo, Qt::LeftButton, {}, c.first == at_left ? left : right);
        ASSERT_TRUE(e.memo->hasFocus());
        if (c.second != none)
            QTest::mouseClick(e.memo, Qt::LeftButton, {}, c.second == at_left ? left : right);
        if (c.ctrl_a)
            QTest::keyClick(e.memo, Qt::Key_A, Qt::ControlModifier);
        for (const char* k = c.typed; *k; ++k)
            QTest::keyClick(e.memo, *k == '\b' ? Qt::Key_Backspace : Qt::Key(*k));
        QTest::keyClick(e.memo, Qt::Key_Return);
        EXPECT_EQ(v, c.stored);
        EXPECT_EQ(e.memo->text(), QString::number(c.stored));
    }
    EXPECT_TRUE(ui_messages().empty());
}
