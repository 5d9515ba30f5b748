// The Profinet positioning page on the fake link: program grouping, the grid's mode
// columns and the blend refusal on the last block, SATZANW bits kept on mode and block
// number changes (and no made-up block number sent), Mdi Mod taken whole from the drive,
// the poll rotation by mode, blocks changed in the drive, texts, the drive file and the
// disconnected drive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <cstring>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_PrfNet_Pos.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {

constexpr std::size_t SATZANW = 7330, ROUNDING = 1780;
constexpr std::uint16_t BLEND = 1 << 2, RETURN = 2 << 2, THREE = 3 << 2;

void set16(int image, std::size_t offset, std::uint16_t v) { std::memcpy(Qx.kx2.par[image].raw + offset, &v, 2); }
void set32(int image, std::size_t offset, std::uint32_t v) { std::memcpy(Qx.kx2.par[image].raw + offset, &v, 4); }
std::uint32_t get32(int image, std::size_t offset)
{
    std::uint32_t v;
    std::memcpy(&v, Qx.kx2.par[image].raw + offset, 4);
    return v;
}
std::size_t mode_word(int block) { return KX2mdb_table_offset(block, 18); }
template <class T>
void set_rt(T& var, std::uint16_t v)
{
    std::memcpy(&var, &v, 2);
}

class PrfNetPos : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_PROFINET);
        link.set_edit_state(0x09);  // the PC controls the drive
        Qx.kx2.cur_image = 0;
        set16(1, 90, KX2_BUS_PROFINET);
        for (int image : {0, 1}) {
            std::memset(Qx.kx2.par[image].raw + KX2MDB_TABLE_OFFSET, 0, KX2MDB_TABLE_BYTES);
            for (int b = 0; b < KX2MDB_TABLE_RECORDS; ++b)
                for (std::size_t f : {4u, 8u, 12u})
                    set32(image, KX2mdb_table_offset(b, f), 1);
            set16(image, SATZANW, 0);
            set16(image, ROUNDING, 0);
        }
        for (auto* v :
             {&KX2rt.prf_237, &KX2rt.prf_237_l, &KX2rt.prf_803, &KX2rt.prf_803_l, &KX2rt.prf_804, &KX2rt.prf_804_l})
            set_rt(*v, 0);
        area.resize(1000, 900);
        area.show();
    }
    void TearDown() override
    {
        page_destroy(&KX2node_prfnet_pos, 0);
        page_destroy(&KX2node_prfnet_pos, 1);
        Qx.kx2.link.obj_pending = nullptr;
        Qx.kx2.link.obj_len = 0;
    }
    TKX2Frame_PrfNet_Pos* open(int image)
    {
        std::memcpy(Qx.kx2.par[4].raw, Qx.kx2.par[0].raw, sizeof Qx.kx2.par[0].raw);
        page_create(&KX2node_prfnet_pos, image, &area);
        link.take();
        return dynamic_cast<TKX2Frame_PrfNet_Pos*>(page_of(&KX2node_prfnet_pos, image));
    }
    using Writes = std::vector<std::tuple<std::uint16_t, std::uint8_t, std::uint32_t>>;
    Writes writes()
    {
        Writes out;
        for (const Kx2Request& r : link.take(4))
            out.emplace_back(r.index, r.subindex, r.value);
        return out;
    }
    Kx2FakeLink link;
    QWidget area;
};

// Programs are runs of blocks joined by "blend into the next" (1, and 3 like it); a
// block that stops (0) or returns to the start (2) closes its program.
TEST_F(PrfNetPos, ProgramGrouping)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::uint16_t>> modes;  // block, mode word (others 0)
        int last;
        std::vector<std::tuple<int, int, bool, bool>> blocks;  // block, program, continues, parity
    };
    std::vector<std::pair<int, std::uint16_t>> blend_all;
    for (int b = 0; b < 63; ++b)
        blend_all.emplace_back(b, std::uint16_t(BLEND | 1));  // bit 0 (relative) does not matter
    const Case cases[] = {
        {"every block stops",
         {},
         63,
         {{0, 0, false, true}, {1, 1, false, false}, {2, 2, false, true}, {63, 63, false, false}}},
        {"blocks 0-62 blend, 63 stops", blend_all, 0, {{0, 0, false, true}, {1, 0, true, true}, {63, 0, true, true}}},
        {"return to the start closes a program",
         {{0, BLEND}, {1, RETURN}, {2, BLEND}},
         61,
         {{1, 0, true, true}, {2, 1, false, false}, {3, 1, true, false}, {4, 2, false, true}}},
        {"continuation 3 groups like blend",
         {{4, THREE}},
         62,
         {{4, 4, false, true}, {5, 4, true, true}, {6, 5, false, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(Qx.kx2.par[0].raw + KX2MDB_TABLE_OFFSET, 0, KX2MDB_TABLE_BYTES);
        for (auto [b, m] : c.modes)
            set16(0, mode_word(b), m);
        KX2prfnet_pos_group_programs(0);
        EXPECT_EQ(KX2prfnet_pos_last_program[0], c.last);
        for (auto [b, program, continues, parity] : c.blocks) {
            SCOPED_TRACE("block " + std::to_string(b));
            const Kx2fb_program_mark m = KX2prfnet_pos_programs[0][std::size_t(b)];
            EXPECT_EQ(m.seq, program);
            EXPECT_EQ(bool(m.mark & KX2FB_PROG_CONTINUES), continues);
            EXPECT_EQ(bool(m.mark & KX2FB_PROG_PARITY), parity);
        }
    }
}

// Column 6 writes the block's mode word (PNU 110, subindex = block) on every choice,
// column 7 only when the continuation changes; blend on block 63 is refused with a
// warning and writes nothing. Acceleration and deceleration take the dictionary's range.
TEST_F(PrfNetPos, GridModeColumnsAndBlendRefusal)
{
    set16(0, mode_word(9), THREE);
    TKX2Frame_PrfNet_Pos* f = open(0);
    ASSERT_TRUE(f);
    Kx2fb_table* t = f->table.get();

    t->set_current(5, 6);  // block 4, absolute
    ASSERT_EQ(t->shown_editor(), t->Panel_CombBox_grid);
    for (int round = 0; round < 2; ++round) {  // the same choice again is written again
        t->ComboBox_grid->setCurrentIndex(1);
        emit t->ComboBox_grid->activated(1);
        EXPECT_EQ(writes(), (Writes{{110, 4, 1}}));
    }

    t->set_current(5, 7);
    t->ComboBox_grid->setCurrentIndex(1);
    emit t->ComboBox_grid->activated(1);
    EXPECT_EQ(writes(), (Writes{{110, 4, 1 | BLEND}}));
    emit t->ComboBox_grid->activated(1);  // the same continuation again: nothing to send
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(KX2prfnet_pos_programs[0][5].mark & KX2FB_PROG_CONTINUES);

    t->set_current(64, 7);
    {
        ExpectMessages refused({"Setting not permitted!"}, UI_ID_OK, ExpectMessages::Required);
        t->ComboBox_grid->setCurrentIndex(1);
        emit t->ComboBox_grid->activated(1);
    }
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(t->ComboBox_grid->currentIndex(), 0);
    EXPECT_EQ(kx2_image16(0, mode_word(63)), 0);

    // A continuation the page offers no text for: no item (the combo shows "-----").
    t->set_current(10, 7);
    EXPECT_EQ(t->ComboBox_grid->currentIndex(), -1);

    for (int col : {3, 4}) {
        t->set_current(2, col);
        EXPECT_EQ(t->edit_u32->raw_max, 6000000);
        EXPECT_EQ(t->edit_u32->raw_min, 1);
    }
    t->set_current(2, 2);
    EXPECT_EQ(t->edit_u32->raw_max, 2147483647.0);
    type_enter(t->edit_u32->memo, "7000");
    EXPECT_EQ(get32(0, KX2mdb_table_offset(1, 4)), 7000u);
    EXPECT_EQ(writes(), (Writes{{106, 1, 7000}}));

    // A number pasted into the acceleration cell that is longer than the cell holds is
    // refused whole with the range message, never cut to seven digits and written.
    t->set_current(2, 3);
    QApplication::clipboard()->setText("2147483647");
    t->edit_u32->memo->selectAll();
    QTest::keyClick(t->edit_u32->memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(t->edit_u32->memo->text(), "2147483647");
    {
        ExpectMessages range(
            [](const UiMessage& m) { return m.text.endsWith("must be between : [1  and  6000000] !"); }, UI_ID_OK,
            ExpectMessages::Required);
        QTest::keyClick(t->edit_u32->memo, Qt::Key_Return);
    }
    EXPECT_EQ(get32(0, KX2mdb_table_offset(1, 8)), 1u);
    for (const auto& [index, sub, value] : writes())
        EXPECT_EQ(value, 1u) << index;  // the stored value may go again, never a cut one
}

// A number typed into a cell longer than the column's range allows reaches the range
// check: the range message, the block's field kept, nothing but the stored value sent.
TEST_F(PrfNetPos, GridCellRefusesANumberTypedTooLong)
{
    TKX2Frame_PrfNet_Pos* f = open(0);
    ASSERT_TRUE(f);
    Kx2fb_table* t = f->table.get();
    struct Case {
        int col;
        const char* typed;
        const char* range;
    };
    const Case cases[] = {
        {1, "214748364700", "[-2147483648  and  2147483647] !"},
        {2, "21474836470", "[1  and  2147483647] !"},
        {3, "60000000", "[1  and  6000000] !"},
        {4, "2147483647", "[1  and  6000000] !"},
        {5, "600000", "[0  and  60000] !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        t->set_current(2, c.col);
        const std::size_t field = t->columns()[std::size_t(c.col)].field;
        const std::uint32_t stored = get32(0, KX2mdb_table_offset(1, field));
        QLineEdit* memo = c.col == 1 ? t->edit_i32->memo : c.col == 5 ? t->edit_u16->memo : t->edit_u32->memo;
        link.take();
        memo->clear();
        QTest::keyClicks(memo, c.typed);
        {
            const QString range = QString::fromUtf8(c.range);
            ExpectMessages refused(
                [range](const UiMessage& m) { return m.text.endsWith("must be between : " + range); }, UI_ID_OK,
                ExpectMessages::Required);
            QTest::keyClick(memo, Qt::Key_Return);
        }
        EXPECT_EQ(get32(0, KX2mdb_table_offset(1, field)), stored);
        const std::uint32_t mask = c.col == 5 ? 0xFFFFu : 0xFFFFFFFFu;
        for (const auto& [index, sub, value] : writes())
            EXPECT_EQ(value, stored & mask) << index;  // the stored value may go again, never a cut one
    }
}

// Tab out of a cell writes its field once, also when the next cell has another editor
// (the first editor is hidden then and loses the focus).
TEST_F(PrfNetPos, TabOutOfACellWritesOnce)
{
    TKX2Frame_PrfNet_Pos* f = open(0);
    ASSERT_TRUE(f);
    Kx2fb_table* t = f->table.get();
    QApplication::setActiveWindow(&area);
    struct Case {
        int col;
        const char* typed;
        std::uint16_t pnu;
        std::uint32_t value;
    };
    const Case cases[] = {
        {5, "1234", 109, 1234},  // time to the combo of column 6
        {4, "5000", 108, 5000},  // deceleration to the time editor
        {1, "77", 105, 77},      // position to the velocity editor
        {2, "300", 106, 300},    // velocity to acceleration: the same editor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pnu);
        t->set_current(3, c.col);
        QLineEdit* memo = c.col == 1 ? t->edit_i32->memo : c.col == 5 ? t->edit_u16->memo : t->edit_u32->memo;
        memo->setFocus();
        ASSERT_TRUE(pump_until([memo] { return memo->hasFocus(); }, 2000));
        link.take();
        memo->clear();
        QTest::keyClicks(memo, c.typed);
        QTest::keyClick(memo, Qt::Key_Tab);
        EXPECT_EQ(t->col(), c.col + 1);
        EXPECT_EQ(writes(), (Writes{{c.pnu, 2, c.value}}));
    }
}

// The mode and the block number change only their bits of SATZANW; the first refresh
// shows the image's block number and never takes made-up bits into the image, so a mode
// change right after opening sends the block number the drive has.
TEST_F(PrfNetPos, SatzanwKeepsItsOtherBits)
{
    set16(0, SATZANW, 0x7C00 | 5);
    TKX2Frame_PrfNet_Pos* f = open(0);
    ASSERT_TRUE(f);
    link.set_edit_state(0x01);  // the fieldbus master in control: the page takes over
    link.tick(30);
    f->tick();
    EXPECT_EQ(kx2_image16(0, SATZANW), 0x7C05);
    EXPECT_EQ(f->pos_num_set->memo->text(), "5");
    link.set_edit_state(0x09);

    f->pos_mode->box->setCurrentIndex(1);
    EXPECT_EQ(writes(), (Writes{{802, 0, 0xFC05}}));
    EXPECT_TRUE(f->Panel_TabSheet_one->isVisibleTo(f));
    EXPECT_FALSE(f->Panel_TabSheet_tab->isVisibleTo(f));
    f->pos_mode->box->setCurrentIndex(0);
    EXPECT_EQ(writes(), (Writes{{802, 0, 0x7C05}}));

    type_enter(f->pos_num_set->memo, "12");
    EXPECT_EQ(kx2_image16(0, SATZANW), 0x7C0C);
    EXPECT_EQ(writes(), (Writes{{802, 0, 0x7C0C}}));
    {
        ExpectMessages range([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
        type_enter(f->pos_num_set->memo, "65");  // beyond the range: refused, nothing sent
    }
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(kx2_image16(0, SATZANW), 0x7C0C);

    // The drive's block number and mode arrive: the word is taken whole, bits 10-14 as
    // the drive has them (a later write must not bring back bits the drive cleared).
    link.set_edit_state(0x01);
    link.set_polled16(SATZANW, 0x8003);
    link.tick(30);
    f->tick();
    EXPECT_EQ(kx2_image16(0, SATZANW), 0x8003);
    EXPECT_EQ(f->pos_num_set->memo->text(), "3");
    EXPECT_EQ(f->pos_mode->box->currentIndex(), 1);
    EXPECT_TRUE(f->Panel_TabSheet_one->isVisibleTo(f));
    EXPECT_TRUE(writes().empty());
}

// Mdi Mod is the fieldbus master's too: the page takes the word whole from the drive, so
// the absolute/relative button writes the bits the master set and never brings back one
// the drive cleared. On opening, the page keeps the word it holds until the drive answers.
TEST_F(PrfNetPos, MdiModKeepsTheBitsTheMasterSet)
{
    set16(0, SATZANW, 0x8000);
    set_rt(KX2rt.prf_804, 0x0041);
    TKX2Frame_PrfNet_Pos* f = open(0);
    ASSERT_TRUE(f);
    link.set_edit_state(0x01);  // the master controls the drive
    link.tick(30);
    f->tick();
    EXPECT_EQ(f->Panel_mdi_mod_dat->text(), "0041h");
    EXPECT_TRUE(f->SpeedButton_prf_pos_ass_relativ->isChecked());

    set_rt(KX2rt.prf_804_l, 0x0104);  // bit 6 cleared, bits 2 and 8 set, relative
    link.answer_list();
    link.tick(30);
    f->tick();
    EXPECT_EQ(f->Panel_mdi_mod_dat->text(), "0104h");
    EXPECT_FALSE(f->SpeedButton_prf_pos_ass_relativ->isChecked());
    EXPECT_EQ(f->SpeedButton_prf_pos_ass_relativ->text(), "Pos-Relative");
    EXPECT_TRUE(writes().empty()) << "a polled change sends nothing";

    link.set_edit_state(0x09);  // handed back to the PC
    page_set_edit_state(&KX2node_prfnet_pos, 0x09);
    link.take();
    f->SpeedButton_prf_pos_ass_relativ->click();
    EXPECT_EQ(writes(), (Writes{{804, 0, 0x0105}}));
    EXPECT_EQ(f->Panel_mdi_mod_dat->text(), "0105h");
    EXPECT_EQ(f->SpeedButton_prf_pos_ass_relativ->text(), "Pos-Absolute");
}

// Pos-MDI is a 440 x 490 frame with every row of its set-point panel inside it, on the
// connected drive and on the file, opened in the mode or switched to it.
TEST_F(PrfNetPos, MdiFrameSizeHoldsItsRows)
{
    for (int image : {0, 1}) {
        set16(image, SATZANW, 0x8000);
        TKX2Frame_PrfNet_Pos* f = open(image);
        ASSERT_TRUE(f);
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(testing::Message() << "image " << image << " pass " << pass);
            EXPECT_EQ(f->size(), QSize(440, 490));
            const QRect inside = f->panel()->rect();
            for (QWidget* row : f->Panel_TabSheet_one->findChildren<Upanel*>()) {
                if (!row->isVisibleTo(f))
                    continue;
                const QRect r(row->mapTo(f->panel(), QPoint(0, 0)), row->size());
                EXPECT_TRUE(inside.contains(r)) << row->objectName().toStdString();
                EXPECT_GE(r.height(), row->minimumSizeHint().height()) << row->objectName().toStdString();
            }
            // To Pos-Prog and back.
            f->pos_mode->box->setCurrentIndex(0);
            EXPECT_GT(f->height(), 490);
            f->pos_mode->box->setCurrentIndex(1);
        }
        page_destroy(&KX2node_prfnet_pos, image);
    }
}

// Pos-Prog turns through the program list (10 entries, Pos number last), the first and
// the second half of the table (PNU 105 subindex 0 and 32, 640 bytes), more than 25 ms
// apart; a refused request still moves the turn on. Pos-MDI reads its 14-entry list only.
TEST_F(PrfNetPos, PollRotationByMode)
{
    TKX2Frame_PrfNet_Pos* f = open(0);
    std::vector<std::string> sent;
    auto tick = [&] {
        f->tick();
        for (const Kx2Request& r : link.take()) {
            if (r.cmd == 30)
                sent.push_back("list" + std::to_string(r.entries.size()) + "/" +
                               std::to_string(r.entries.back().first));
            else if (r.cmd == 31)
                sent.push_back(std::to_string(r.frame[4] | (r.frame[5] << 8)) + "." + std::to_string(r.frame[6]) + "/" +
                               std::to_string(r.frame[7] | (r.frame[8] << 8)));
        }
    };
    link.tick(30);
    tick();  // program list
    link.answer_list();
    link.tick(25);
    tick();  // 25 ms are not more than 25
    link.tick(1);
    tick();  // first half; it stays pending
    link.tick(30);
    tick();  // second half refused: the turn moves on
    link.tick(1);
    Qx.kx2.link.obj_pending = nullptr;
    Qx.kx2.link.obj_len = 0;
    tick();  // the list again
    EXPECT_EQ(sent, (std::vector<std::string>{"list10/237", "105.0/640", "list10/237"}));

    link.answer_list();
    sent.clear();
    f->pos_mode->box->setCurrentIndex(1);
    link.take();
    for (int i = 0; i < 6; ++i) {
        link.tick(30);
        tick();
        link.answer_list();
    }
    EXPECT_EQ(sent, std::vector<std::string>(6, "list14/128"));
}

// A block the drive changed is taken over (grid, program map) while the master controls
// the drive; the highlight row follows the Pos number. With the PC in control nothing
// is taken.
TEST_F(PrfNetPos, DriveChangesTheTable)
{
    TKX2Frame_PrfNet_Pos* f = open(0);
    link.set_edit_state(0x01);
    set32(4, KX2mdb_table_offset(6, 0), 123456);
    set16(4, mode_word(5), BLEND);
    set_rt(KX2rt.prf_237_l, 7);
    link.tick(30);
    f->tick();
    EXPECT_EQ(get32(0, KX2mdb_table_offset(6, 0)), 123456u);
    EXPECT_TRUE(KX2prfnet_pos_programs[0][6].mark & KX2FB_PROG_CONTINUES);
    EXPECT_EQ(f->Panel_pos_num_dat->text(), "7");

    link.set_edit_state(0x09);
    set32(4, KX2mdb_table_offset(6, 0), 99);
    link.tick(30);
    f->tick();
    EXPECT_EQ(get32(0, KX2mdb_table_offset(6, 0)), 123456u);
}

// The page's texts in the three languages; Mdi Mod bit 0 names the button.
TEST_F(PrfNetPos, TextsInThreeLanguages)
{
    set_rt(KX2rt.prf_804, 1);
    TKX2Frame_PrfNet_Pos* f = open(0);
    const struct {
        const char *prog_title, *button, *rounding_time, *profile_s, *setting_return;
    } want[3] = {
        {"Posizionatore", "Pos-Assoluta", "Tempo", "[0] Profilo \"S\"", "Ritorna pos. iniziale"},
        {"Position", "Pos-Absolute", "Time", "[0] Profile \"S\"", "Return start pos."},
        {"Positionneur", "Pos-Absolue", "Temps", "[0] Profil \"S\"", "Retour pos. d\u00e9part"},
    };
    const char* table[3] = {"Tabella", "Table", "Table"};
    for (int lang = 0; lang < 3; ++lang) {
        SCOPED_TRACE(lang);
        SetDat.language = std::uint8_t(lang);
        f->set_texts();
        f->show_values();
        EXPECT_EQ(f->title_group()->title(), QString::fromUtf8(want[lang].prog_title));
        EXPECT_EQ(f->GroupBox_table->title(), QString::fromUtf8(table[lang]));
        EXPECT_EQ(f->GroupBox_tabella_quote->title(), "Pos-Prog");
        EXPECT_EQ(f->SpeedButton_prf_pos_ass_relativ->text(), QString::fromUtf8(want[lang].button));
        EXPECT_EQ(f->rounding_one->box->itemText(1), QString::fromUtf8(want[lang].rounding_time));
        EXPECT_EQ(f->profile_tab->box->itemText(0), QString::fromUtf8(want[lang].profile_s));
        EXPECT_EQ(f->pos_mode->box->itemText(1), "[1]Pos-MDI");
        EXPECT_EQ(f->GroupBox_rounding_one->title(), "Arrotondamento");
        f->table->set_current(1, 7);
        EXPECT_EQ(f->table->ComboBox_grid->itemText(2), QString::fromUtf8(want[lang].setting_return));
    }
    SetDat.language = 1;
    EXPECT_EQ(f->Panel_mdi_mod_dat->text(), "0001h");
    EXPECT_TRUE(f->pos_mode->panel->caption().contains("SATZANW [b15]"));
}

// The drive file: dashes in the live panels, no poll, the table editable without a drive
// and nothing written; the connected image without a drive: no editor, grey cell texts.
TEST_F(PrfNetPos, FileImageAndDisconnectedDrive)
{
    link.set_connected(false);
    link.set_edit_state(0);
    TKX2Frame_PrfNet_Pos* file = open(1);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Panel_pos_one_mis_dat->text(), "-----");
    EXPECT_EQ(file->Panel_pos_mode_fb_dat->text(), "-----");
    EXPECT_EQ(file->Panel_pos_num_dat->text(), "---");
    EXPECT_EQ(file->SpeedButton_prf_pos_ass_relativ->text(), "Ass/Rel");
    EXPECT_FALSE(file->SpeedButton_prf_pos_ass_relativ->isEnabled());
    EXPECT_FALSE(fb_timer_active(file));
    file->table->set_current(3, 1);
    ASSERT_EQ(file->table->shown_editor(), file->table->FlowPanel_rifpw_grid);
    type_enter(file->table->edit_i32->memo, "-250");
    EXPECT_EQ(std::int32_t(get32(1, KX2mdb_table_offset(2, 0))), -250);
    type_enter(file->pos_num_set->memo, "9");
    EXPECT_EQ(kx2_image16(1, SATZANW) & 0x3FF, 9);
    EXPECT_TRUE(link.take().empty());

    TKX2Frame_PrfNet_Pos* drive = open(0);
    ASSERT_TRUE(drive);
    drive->table->set_current(3, 1);
    drive->table->supervise();
    EXPECT_EQ(drive->table->shown_editor(), nullptr);
    QImage cell(120, 26, QImage::Format_RGB32);
    cell.fill(Qt::white);
    set32(0, KX2mdb_table_offset(0, 0), 88888888);
    {
        QPainter p(&cell);
        drive->table->draw(p, 1, 1, cell.rect());
    }
    bool grey = false, black = false;
    for (int y = 0; y < cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x) {
            grey |= cell.pixelColor(x, y) == QColor(128, 128, 128);
            black |= cell.pixelColor(x, y) == QColor(Qt::black);
        }
    EXPECT_TRUE(grey);
    EXPECT_FALSE(black);
}

}  // namespace
