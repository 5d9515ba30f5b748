// The generic page rendered from a description, on the fake KX2 link: what each row
// kind shows on the drive and the drive-file page, in the three languages; how the
// edit state colours and enables the rows; what a user's edit writes and in which
// order; and what the object list polls and takes into image 0.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>

#include "Kx2fakelink.h"
#include "controls/Descpage.h"
#include "core/Globvar.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "testutil.h"

namespace {
// Byte offsets into a parameter image. The row tables and the tests use the same constants, so a
// value put in with kx2_set_image16 is the one its row shows.
constexpr std::uint16_t OFF_HIGH = KX2_OFF(high_current), OFF_KP = KX2_OFF(speed_kp), OFF_OPTIONS = KX2_OFF(io_options),
                        OFF_MODE = KX2_OFF(control_mode), OFF_CURRENT = KX2_OFF(current_limit),
                        OFF_FAN = KX2_OFF(temp_fan_on);

// Each text array is indexed by SetDat.language: 0 Italian, 1 English, 2 French.
const char* const t_title[3] = {"Pagina", "Page", "Page FR"};
const char* const t_group[3] = {"Gruppo", "Group", "Groupe"};
const char* const t_check[3] = {"Abilita", "Enable", "Activer"};
const char* const t_note[3] = {"Nota", "Note", "Remarque"};
const char* const t_sheet1[3] = {"Uno", "One", "Un"};
const char* const t_sheet2[3] = {"Due", "Two", "Deux"};
// A flat table of items by languages: item i in language l stands at i * 3 + l. Item 2 in English
// is entry 7, "two".
const char* const t_modes[3 * 3] = {"zero", "zero", "zéro", "uno", "one", "un", "due", "two", "deux"};

// The position in this array is the row number that page->edit() takes, and End rows count too: 1
// is the high current, 2 the speed gain, 9 the fan row inside the first sheet. Inserting a row
// shifts the numbers the tests use. Group and Sheet rows stay open until their End. The second
// sheet names no tab control and joins the one opened by the first. The Check and Hex rows share
// one parameter, but only the Check row carries ROW_POLL.
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Group, .host = "GroupBox_a", .text = t_group},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_high",
     .offset = OFF_HIGH,
     .decimals = 2,
     .min = 1,
     .max = 60000,
     .width = 70,
     .flags = ROW_POLL},
    {.kind = Rowkind::Edit, .host = "FlowPanel_kp", .offset = OFF_KP, .min = 0, .max = 30000, .flags = ROW_POLL},
    {.kind = Rowkind::End},
    {.kind = Rowkind::Check,
     .host = "Panel_opt",
     .ctl = "CheckBox_opt",
     .aux = "Panel_opt_on_off",
     .aux2 = "Panel_opt_hex",
     .offset = OFF_OPTIONS,
     .bit = 1,
     .text = t_check,
     .flags = ROW_POLL | ROW_HEX},
    {.kind = Rowkind::Combo,
     .host = "Panel_mode",
     .ctl = "ComboBox_mode",
     .offset = OFF_MODE,
     .width = 120,
     .items = t_modes,
     .item_count = 3},
    {.kind = Rowkind::Live,
     .host = "Panel_current",
     .ctl = "Label_current",
     .offset = OFF_CURRENT,
     .decimals = 1,
     .flags = ROW_POLL},
    {.kind = Rowkind::Hex, .host = "Panel_options", .ctl = "Label_options", .offset = OFF_OPTIONS},
    {.kind = Rowkind::Sheet, .host = "Sheet_one", .ctl = "PageControl_x", .text = t_sheet1},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_fan",
     .offset = OFF_FAN,
     .decimals = 1,
     .min = 0,
     .max = 2000,
     .flags = ROW_RESERVED},
    {.kind = Rowkind::End},
    {.kind = Rowkind::Sheet, .host = "Sheet_two", .text = t_sheet2},
    {.kind = Rowkind::Text, .host = "Label_note", .text = t_note, .flags = ROW_IMAGE0},
    {.kind = Rowkind::End},
};
// The panel size differs from the frame size on purpose of the check below: page_size() must
// report the panel width of 398, not 400. The row count is taken from the array, so it follows
// when rows are added.
constexpr Pagedesc desc = {.family = Vpage::KX2,
                           .name = "TKX2Frame_test",
                           .group = "GroupBox_test",
                           .title = t_title,
                           .width = 400,
                           .height = 300,
                           .panel_width = 398,
                           .panel_height = 297,
                           .rows = rows,
                           .row_count = pagedesc_count(rows)};

// Each test holds its pages in local variables, so they are destroyed before the area and the fake
// link, which are members of the fixture. A page must not outlive either of them.
class Descpages : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        Qx.cm.access = 0;
        // Images 0 (drive), 1 (drive file) and 4 (polled values) are cleared first, so nothing
        // from an earlier test is left when the values below go in.
        Qx.kx2.par[0] = _Kx2_Par{};
        Qx.kx2.par[1] = _Kx2_Par{};
        Qx.kx2.par[4] = _Kx2_Par{};
        for (int image : {0, 1}) {
            // Both images get the same values, so one set of expectations serves both pages. With
            // its two decimals, 1234 shows as 12.34.
            kx2_set_image16(image, OFF_HIGH, 1234);
            kx2_set_image16(image, OFF_KP, 77);
            // Bit 1 is set, so the box starts checked. Bit 8 belongs to no row and shows whether
            // an edit or a poll disturbs its neighbours.
            kx2_set_image16(image, OFF_OPTIONS, 0x0102);
            kx2_set_image16(image, OFF_MODE, 2);
            kx2_set_image16(image, OFF_CURRENT, 456);
            kx2_set_image16(image, OFF_FAN, 600);
        }
        area.resize(500, 400);
        area.show();
    }
    // Builds the page in the order the tests rely on: create, place in the area, then fill from
    // the image. The caller owns the result. Language, access and image values have to be set
    // before the call to be seen by this first fill.
    std::unique_ptr<Descpage> make(int image)
    {
        // The cast is unchecked and holds because desc is a plain description that yields a
        // Descpage.
        auto page = std::unique_ptr<Descpage>(static_cast<Descpage*>(descpage_new(desc, image)));
        page_place(page.get(), &area);
        page->refresh_all();
        return page;
    }
    template <class T = QWidget>
    static T* find(Descpage& page, const char* name)
    {
        T* w = page.findChild<T*>(QString::fromUtf8(name));
        EXPECT_TRUE(w) << name;
        return w;
    }
    Kx2FakeLink link;
    QWidget area;
};

// Every row kind on the drive and the drive-file page, in the three languages.
TEST_F(Descpages, RowsShowTheImageInEveryLanguage)
{
    struct Lang {
        std::uint8_t language;
        const char *title, *group, *check, *mode, *tab2;
    } langs[] = {{0, "Pagina", "Gruppo", "Abilita", "due", "Due"},
                 {1, "Page", "Group", "Enable", "two", "Two"},
                 {2, "Page FR", "Groupe", "Activer", "deux", "Deux"}};
    for (int image : {0, 1})
        for (const Lang& l : langs) {
            SCOPED_TRACE(testing::Message() << "image " << image << " language " << int(l.language));
            SetDat.language = l.language;
            // A new page for each pass, made after the language is set, so building and filling
            // both happen in that language.
            auto page = make(image);
            EXPECT_EQ(page->title_group()->title(), l.title);
            EXPECT_EQ(find<QGroupBox>(*page, "GroupBox_a")->title(), l.group);
            // The separator comes from the edit control itself, so the expectation does not depend
            // on the machine's locale.
            EXPECT_EQ(page->edit<std::uint16_t>(1)->memo->text(),
                      QString("12") + memoupdwx::decimal_separator() + "34");
            EXPECT_EQ(page->edit<std::uint16_t>(2)->memo->text(), "77");
            auto* box = find<QCheckBox>(*page, "CheckBox_opt");
            EXPECT_EQ(box->text(), l.check);
            EXPECT_TRUE(box->isChecked());
            EXPECT_EQ(find<QLabel>(*page, "Panel_opt_hex")->text(), "0102h");
            auto* combo = find<QComboBox>(*page, "ComboBox_mode");
            EXPECT_EQ(combo->count(), 3);
            EXPECT_EQ(combo->currentText(), l.mode);
            EXPECT_EQ(find<QLabel>(*page, "Label_current")->text(),
                      QString("45") + memoupdwx::decimal_separator() + "6");
            EXPECT_EQ(find<QLabel>(*page, "Label_options")->text(), "0102h");
            auto* tabs = find<QTabWidget>(*page, "PageControl_x");
            ASSERT_EQ(tabs->count(), 2) << "consecutive sheets share one tab control";
            EXPECT_EQ(tabs->tabText(1), l.tab2);
            // isHidden() tells only whether the label itself was hidden. isVisible() would also
            // depend on which tab is current, and the note lies on the second one. ROW_IMAGE0
            // keeps it for the drive page.
            EXPECT_EQ(!find<QLabel>(*page, "Label_note")->isHidden(), image == 0);
            EXPECT_EQ(page->page_size().width, 398);
            EXPECT_TRUE(link.take(4).empty()) << "showing the page wrote";
        }
}

// The dictionary's rule for each edit-state byte: a general row, a fieldbus row, a
// box and a combo of fieldbus rows, and a reserved row with and without the service
// access. The drive-file page ignores the edit state.
TEST_F(Descpages, EditStateColoursAndEnables)
{
    link.set_bus_type(KX2_BUS_CANOPEN);
    // In these cases a general row needs bit 0, a fieldbus row bits 0 and 3, and a reserved row
    // bit 0 plus the service access. So 0x01 with access enables the general and reserved rows but
    // not the fieldbus one, and 0x09 without access enables all but the reserved one.
    struct Case {
        std::uint8_t e;
        bool access;
        bool general, bus, reserved;
    } cases[] = {
        {0x00, true, false, false, false}, {0x01, true, true, false, true},   {0x09, true, true, true, true},
        {0x09, false, true, true, false},  {0x01, false, true, false, false},
    };
    // One page goes through all the cases, so rows must also be disabled again: the fieldbus row
    // is enabled by 0x09 and must go back with the last case, 0x01.
    auto page = make(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "edit state " << int(c.e) << " access " << c.access);
        // Access and link state are set before the page is told, because set_edit_state is the
        // only call that makes the page look at them here.
        Qx.cm.access = c.access ? ACCESS_RESERVED : 0;
        link.set_edit_state(c.e);
        page->set_edit_state(c.e);
        EXPECT_EQ(page->edit<std::uint16_t>(1)->memo->isEnabled(), c.general);
        EXPECT_EQ(page->edit<std::uint16_t>(2)->memo->isEnabled(), c.bus);
        EXPECT_EQ(page->edit<std::uint16_t>(9)->memo->isEnabled(), c.reserved);
        EXPECT_EQ(page->edit<std::uint16_t>(9)->updown->isEnabled(), c.reserved);
    }
    auto file = make(1);
    // State 0x00 disables every checked row of the drive page, yet the file's row stays enabled.
    file->set_edit_state(0x00);
    EXPECT_TRUE(file->edit<std::uint16_t>(2)->memo->isEnabled());
}

// A user's edits reach the drive in the order made, each as one parameter write; the
// box changes only its bit. On the drive-file page only the image changes.
TEST_F(Descpages, EditsWriteInOrder)
{
    Qx.cm.access = ACCESS_RESERVED;
    // Bits 0 and 3 are both needed, since the speed gain is a fieldbus row.
    link.set_edit_state(0x09);
    auto page = make(0);
    page->set_edit_state(0x09);
    // Drops whatever was sent while the page was built, so only the edits are counted.
    link.take();
    type_enter(page->edit<std::uint16_t>(2)->memo, "88");
    find<QCheckBox>(*page, "CheckBox_opt")->click();
    // Qt emits activated only for a user's choice, so the test emits it with the chosen item. The
    // stored mode goes from 2 to 1.
    emit find<QComboBox>(*page, "ComboBox_mode")->activated(1);
    const auto sent = link.take(4);
    // ASSERT, because the lines below index the three entries.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].value, 88u);
    EXPECT_EQ(sent[1].value, 0x0100u) << "bit 1 cleared, the others kept";
    EXPECT_EQ(sent[2].value, 1u);
    EXPECT_EQ(kx2_image16(0, OFF_KP), 88);
    EXPECT_EQ(kx2_image16(0, OFF_OPTIONS), 0x0100);
    EXPECT_EQ(kx2_image16(0, OFF_MODE), 1);
    EXPECT_EQ(find<QLabel>(*page, "Panel_opt_hex")->text(), "0100h");
    EXPECT_EQ(find<QLabel>(*page, "Panel_opt_on_off")->text(), "Off");

    // Image 1 still holds the values from SetUp, as the edits above went to image 0 only. Its box
    // therefore starts checked, and the click clears bit 1 there too: 0x0102 becomes 0x0100.
    auto file = make(1);
    type_enter(file->edit<std::uint16_t>(2)->memo, "99");
    find<QCheckBox>(*file, "CheckBox_opt")->click();
    EXPECT_TRUE(link.take(4).empty());
    EXPECT_EQ(kx2_image16(1, OFF_KP), 99);
    EXPECT_EQ(kx2_image16(1, OFF_OPTIONS), 0x0100);
}

// The polled rows in row order, at most every 50 ms; their values land in image 0 and
// show without being written back; the box takes only its bit; nothing is taken while
// the PC edits the drive, and the drive-file page polls nothing.
TEST_F(Descpages, PollAndTake)
{
    link.set_bus_type(KX2_BUS_MODBUS);
    // Bit 3 is clear, so the PC is not in control and the page may take polled values in.
    link.set_edit_state(0x01);
    auto page = make(0);
    ASSERT_TRUE(page->tick_timer());
    EXPECT_TRUE(page->tick_timer()->isActive());
    EXPECT_EQ(page->tick_timer()->interval(), 10);
    link.take();
    std::vector<std::int64_t> at;
    const std::int64_t t0 = link.now();
    // Thirteen ticks 10 ms apart cover 0 to 120 ms. The tick at exactly 50 ms sends nothing, so
    // the reads fall at 0, 60 and 120.
    for (int i = 0; i <= 12; ++i) {
        page->tick();
        for (const Kx2Request& r : link.take(30)) {
            at.push_back(link.now() - t0);
            std::vector<std::pair<std::uint16_t, std::uint8_t>> expected;
            // The expected entries go through the same address-to-object lookup, so no object
            // numbers are written here. The order is that of the rows with ROW_POLL; the combo,
            // the hex label and the fan row lack the flag and must be absent.
            for (std::uint16_t off : {OFF_HIGH, OFF_KP, OFF_OPTIONS, OFF_CURRENT}) {
                _Obj_Item item;
                item.variable = Qx.kx2.par[0].raw + off;
                KX2get_bus_ob_list(&item, 1);
                expected.emplace_back(item.index, item.subindex);
            }
            EXPECT_EQ(r.entries, expected);
        }
        // Each read is answered before the next tick; a pending one would hold back the following
        // read and spoil the times.
        link.answer_list();
        link.tick(10);
    }
    EXPECT_EQ(at, (std::vector<std::int64_t>{0, 60, 120}));

    link.set_polled16(OFF_KP, 4321);
    link.set_polled16(OFF_OPTIONS, 0xF0F0);
    link.set_polled16(OFF_CURRENT, 999);
    // The high current is polled with the value it already has, so that row stays as it is.
    link.set_polled16(OFF_HIGH, 1234);
    // Read here instead of assuming 77, because the ticks above may already have taken an answer
    // in.
    const std::uint16_t kp_before = kx2_image16(0, OFF_KP);
    link.set_edit_state(0x09);
    // The clock stands still between this tick and the next one, so only the edit state decides
    // whether the values are taken.
    page->tick();
    EXPECT_EQ(kx2_image16(0, OFF_KP), kp_before) << "taken while the PC edits the drive";
    link.set_edit_state(0x01);
    page->tick();
    EXPECT_EQ(kx2_image16(0, OFF_KP), 4321);
    EXPECT_EQ(page->edit<std::uint16_t>(2)->memo->text(), "4321");
    // Bit 1 of 0xF0F0 is 0, so the box clears its bit in 0x0102 and the other polled bits stay
    // out.
    EXPECT_EQ(kx2_image16(0, OFF_OPTIONS), 0x0100) << "only bit 1 is the box's";
    EXPECT_EQ(find<QLabel>(*page, "Label_current")->text(), QString("99") + memoupdwx::decimal_separator() + "9");
    EXPECT_TRUE(link.take(4).empty()) << "a polled value was written back";

    auto file = make(1);
    EXPECT_FALSE(file->tick_timer()->isActive());
}

// A list read still in the link's hands when its page goes answers into storage that
// outlives the page.
TEST_F(Descpages, ListOutlivesThePage)
{
    link.set_bus_type(KX2_BUS_MODBUS);
    auto page = make(0);
    page->tick();
    ASSERT_TRUE(link.list_pending());
    // The page has to go between the request and the answer; this order is what the test is about.
    page.reset();
    link.set_polled16(OFF_KP, 5);
    link.answer_list();
    EXPECT_FALSE(link.list_pending());
}
}  // namespace

namespace {
// A row that belongs to another fieldbus (the Profibus current limit) is hidden by the
// page's handler: it is neither captioned nor coloured (its parameter has no row in the
// connected drive's dictionary, which would raise an error box) nor polled.
const char* const t_lim[3] = {"Limiti", "Limit", "Limites"};
// Both rows carry ROW_POLL, so only row_visible can keep the second out of the list.
constexpr Pagerow lim_rows[] = {
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_limite_corrente",
     .offset = KX2_OFF(current_limit),
     .decimals = 1,
     .min = 0,
     .max = 10000,
     .width = 70,
     .flags = ROW_POLL},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_limite_corrente_pbus",
     .offset = KX2_OFF(pb_current_limit),
     .min = 0,
     .max = 250,
     .width = 70,
     .flags = ROW_POLL},
};
constexpr Pagedesc lim_desc = {.family = Vpage::KX2,
                               .name = "TKX2Frame_lim",
                               .group = "GroupBox_lim",
                               .title = t_lim,
                               .width = 361,
                               .height = 324,
                               .panel_width = 358,
                               .panel_height = 321,
                               .rows = lim_rows,
                               .row_count = pagedesc_count(lim_rows)};
// Stands in for a page with its own handler, always on image 0.
class LimPage : public Descpage {
public:
    LimPage() : Descpage(lim_desc, 0) {}

protected:
    // The argument is the index in lim_rows: 0 is the current limit, 1 the Profibus one.
    bool row_visible(int row) const override { return row == 0; }
};

TEST_F(Descpages, HiddenRowsAreLeftAlone)
{
    link.set_bus_type(KX2_BUS_MODBUS);
    link.set_edit_state(0x01);
    LimPage page;
    // Values, texts and colours are applied by separate calls, and each of them has to pass over
    // the hidden row.
    page.refresh_all();
    page.set_texts();
    page.set_edit_state(0x01);
    // The page is never shown, so isVisible() would be false for both rows and prove nothing.
    EXPECT_TRUE(page.findChild<QWidget*>("FlowPanel_limite_corrente_pbus")->isHidden());
    link.take();
    page.tick();
    const auto lists = link.take(30);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].entries.size(), 1u) << "the hidden row is not polled";
}
}  // namespace
