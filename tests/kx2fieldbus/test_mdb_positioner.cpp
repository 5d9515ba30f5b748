// The Modbus positioner page on the fake link: sequences and row looks over mode,
// position setting and start inputs, the grid combo's bits in each column layout, the
// blend refusal on the last entry, the poll rotation, and the shared words.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <functional>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos_ctrl.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

constexpr std::uint32_t YELLOW = 0xCBFEFD, WHITE = CL_WHITE, GREY = CL_GRAY, BLACK = CL_BLACK, NAVY = CL_NAVY,
                        RED = CL_RED;

void set16(int image, std::size_t offset, std::uint16_t v) { std::memcpy(Qx.kx2.par[image].raw + offset, &v, 2); }
void set32(int image, std::size_t offset, std::uint32_t v) { std::memcpy(Qx.kx2.par[image].raw + offset, &v, 4); }
std::uint16_t flags(int image, int record) { return kx2_image16(image, KX2mdb_table_offset(record, 18)); }

class MdbPos : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        SetDat.kx2_flags = 0;
        link.set_bus_type(KX2_BUS_MODBUS);
        area.resize(1000, 800);
        area.show();
        for (int image : {0, 1}) {
            std::memset(Qx.kx2.par[image].raw + KX2MDB_TABLE_OFFSET, 0, KX2MDB_TABLE_BYTES);
            for (int r = 0; r < KX2MDB_TABLE_RECORDS; ++r)
                for (std::size_t f : {4u, 8u, 12u})
                    set32(image, KX2mdb_table_offset(r, f), 1);
            set16(image, 1790, 4);  // cycle index
            set16(image, 1782, 0);  // positioner flags
            set16(image, 6404, 0);  // Modbus control type
            set16(image, 140, 0);   // I/O control type
            for (int i = 0; i < 8; ++i) {
                set16(image, 142 + 2 * i, 0);
                set16(image, 6414 + 2 * i, 0);
            }
        }
        const std::uint16_t none = 0;
        std::memcpy(&KX2rt.mdb_0315, &none, 2);
        std::memcpy(&KX2rt.mdb_0315_l, &none, 2);
    }
    void TearDown() override
    {
        page_destroy(&KX2node_mdb_pos, 0);
        page_destroy(&KX2node_mdb_pos, 1);
        Qx.kx2.link.obj_pending = nullptr;
        Qx.kx2.link.obj_len = 0;
    }
    TKX2Frame_mdb_pos* open(int image, std::uint16_t mode)
    {
        set16(image, 1788, mode);
        std::memcpy(Qx.kx2.par[4].raw, Qx.kx2.par[0].raw, sizeof Qx.kx2.par[0].raw);
        page_create(&KX2node_mdb_pos, image, &area);
        return dynamic_cast<TKX2Frame_mdb_pos*>(page_of(&KX2node_mdb_pos, image));
    }
    std::vector<std::pair<std::uint16_t, std::uint32_t>> writes()
    {
        std::vector<std::pair<std::uint16_t, std::uint32_t>> out;
        for (const Kx2Request& r : link.take(4))
            out.emplace_back(r.index, r.value);
        return out;
    }
    using Writes = std::vector<std::pair<std::uint16_t, std::uint32_t>>;
    Kx2FakeLink link;
    QWidget area;
};

// Sequence numbers and what each row looks like, over the mode, the position settings,
// the start inputs and the link.
TEST_F(MdbPos, SequencesAndRowLooks)
{
    struct Row {
        int row;
        KX2mdb_pos_look look;
        int seq;
    };
    struct Case {
        const char* what;
        std::uint16_t mode;
        std::uint16_t bus;
        std::function<void()> setup;
        std::vector<Row> rows;
    };
    const Case cases[] = {
        {"cyclic: rows up to the cycle index",
         3,
         KX2_BUS_MODBUS,
         [] {},
         {{1, {YELLOW, BLACK, NAVY, false, 0}, 0},
          {4, {YELLOW, BLACK, NAVY, false, 0}, 3},
          {5, {WHITE, GREY, GREY, false, 0}, 4}}},
        {"selection: every entry its own sequence",
         2,
         KX2_BUS_MODBUS,
         [] {},
         {{1, {WHITE, BLACK, NAVY, true, RED}, 0},
          {2, {YELLOW, BLACK, NAVY, true, RED}, 1},
          {3, {WHITE, BLACK, NAVY, true, RED}, 2}}},
        {"selection: blends make one sequence",
         2,
         KX2_BUS_MODBUS,
         [] {
             for (int r = 0; r < 63; ++r)
                 set16(0, KX2mdb_table_offset(r, 18), 1 << 2);
         },
         {{1, {WHITE, BLACK, NAVY, true, RED}, 0},
          {2, {WHITE, BLACK, NAVY, false, RED}, 0},
          {64, {WHITE, BLACK, NAVY, false, RED}, 0}}},
        {"setting 3 continues, 'return' starts anew",
         2,
         KX2_BUS_MODBUS,
         [] {
             set16(0, KX2mdb_table_offset(0, 18), 3 << 2);
             set16(0, KX2mdb_table_offset(1, 18), 2 << 2);
         },
         {{2, {WHITE, BLACK, NAVY, false, RED}, 0}, {3, {YELLOW, BLACK, NAVY, true, RED}, 1}}},
        {"start inputs, Modbus: two inputs run sequences 0 and 1",
         4,
         KX2_BUS_MODBUS,
         [] {
             set16(0, 6404, 3);
             set16(0, 6414, 32);
             set16(0, 6420, 32);
         },
         {{2, {YELLOW, BLACK, NAVY, true, RED}, 1}, {3, {WHITE, GREY, GREY, true, GREY}, 2}}},
        {"start inputs, no fieldbus: I/O control functions",
         4,
         KX2_BUS_NONE,
         [] {
             set16(0, 140, 3);
             set16(0, 142, 14);
         },
         {{1, {WHITE, BLACK, NAVY, true, RED}, 0}, {2, {YELLOW, GREY, GREY, true, GREY}, 1}}},
        {"start inputs of another control type do not count",
         4,
         KX2_BUS_MODBUS,
         [] {
             set16(0, 6404, 2);
             set16(0, 6414, 32);
         },
         {{1, {WHITE, GREY, GREY, true, GREY}, 0}}},
        {"the drive's running entry",
         2,
         KX2_BUS_MODBUS,
         [] {
             const std::uint16_t n = 2;
             std::memcpy(&KX2rt.mdb_0315, &n, 2);
         },
         {{2, {YELLOW, BLACK, RED, true, RED}, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        link.set_bus_type(c.bus);
        c.setup();
        set16(0, 1788, c.mode);
        KX2mdb_pos_sequence(0);
        for (const Row& r : c.rows) {
            SCOPED_TRACE("row " + std::to_string(r.row));
            const KX2mdb_pos_look l = KX2mdb_pos_row_look(0, r.row);
            EXPECT_EQ(l.background, r.look.background);
            EXPECT_EQ(l.text, r.look.text);
            EXPECT_EQ(l.number, r.look.number);
            EXPECT_EQ(l.seq_shown, r.look.seq_shown);
            if (r.look.seq_shown) {
                EXPECT_EQ(l.seq_colour, r.look.seq_colour);
            }
            EXPECT_EQ(pos_seq_marks[0][std::size_t(r.row - 1)].seq, r.seq);
        }
    }
    // Without a drive the table text is grey (no editing offline).
    link.set_edit_state(0);
    set16(0, 1788, 2);
    EXPECT_EQ(KX2mdb_pos_row_look(0, 1).text, GREY);
    EXPECT_EQ(KX2mdb_pos_row_look(1, 1).text, BLACK);
}

// The grid combo writes its own bits of the entry's flags word in every column layout.
TEST_F(MdbPos, GridComboBitsInEachLayout)
{
    struct Case {
        std::uint16_t mode, flags0622;
        int columns, col, item;
        std::uint16_t expect;
    } cases[] = {
        {3, 0, 7, 5, 1, 0x8001},                            // manual cyclic: absolute/relative in column 5
        {3, 0, 7, 6, 1, 0x8002},                            // ... velocity mode in column 6
        {3, 1, 8, 6, 1, 0x8001},                            // automatic: the time column comes back
        {3, 1, 8, 7, 1, 0x8002},  {2, 0, 9, 8, 2, 0x8008},  // position setting "return"
        {4, 0, 10, 9, 3, 0x8030},                           // output Out2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " col " + std::to_string(c.col));
        set16(0, 1782, c.flags0622);
        set16(0, KX2mdb_table_offset(6, 18), 0x8000);  // a bit of no column
        SetDat.kx2_flags = 1 << 3;                     // four output items
        TKX2Frame_mdb_pos* f = open(0, c.mode);
        ASSERT_EQ(f->table->grid->columnCount(), c.columns);
        link.take();
        f->table->set_current(7, c.col);
        ASSERT_EQ(f->table->shown_editor(), f->table->Panel_CombBox_grid);
        f->table->ComboBox_grid->setCurrentIndex(c.item);
        emit f->table->ComboBox_grid->activated(c.item);
        EXPECT_EQ(writes(), (Writes{{KX2mdb_table_register(6, 18), c.expect}}));
        page_destroy(&KX2node_mdb_pos, 0);
    }
    // Switching manual/automatic in mode 3 rebuilds the columns.
    set16(0, 1782, 0);
    TKX2Frame_mdb_pos* f = open(0, 3);
    EXPECT_EQ(f->table->grid->columnCount(), 7);
    f->tipo_cicli_man_or_aut->box->setCurrentIndex(1);
    EXPECT_EQ(f->table->grid->columnCount(), 8);
}

// "Blend next" on the last entry is refused with a warning and nothing is written; on
// another entry it is written once, and the next entry joins its sequence.
TEST_F(MdbPos, BlendRefusedOnTheLastEntry)
{
    TKX2Frame_mdb_pos* f = open(0, 2);
    Kx2fb_table* t = f->table.get();
    link.take();
    t->set_current(64, 8);
    ASSERT_EQ(t->shown_editor(), t->Panel_CombBox_grid);
    {
        ExpectMessages refused({"Setting not permitted!"}, UI_ID_OK, ExpectMessages::Required);
        t->ComboBox_grid->setCurrentIndex(1);
        emit t->ComboBox_grid->activated(1);
    }
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(t->ComboBox_grid->currentIndex(), 0);
    EXPECT_EQ(flags(0, 63), 0);

    t->set_current(63, 8);
    t->ComboBox_grid->setCurrentIndex(1);
    emit t->ComboBox_grid->activated(1);
    EXPECT_EQ(writes(), (Writes{{KX2mdb_table_register(62, 18), 0x0004}}));
    EXPECT_FALSE(KX2mdb_pos_row_look(0, 64).seq_shown);
    emit t->ComboBox_grid->activated(1);  // the same setting again: nothing to send
    EXPECT_TRUE(writes().empty());
}

// Table modes poll list (12 entries), first block (3001h, 640 bytes), second block
// (3141h), at most every 26 ms; a refused request still moves the rotation on.
TEST_F(MdbPos, PollRotationWithRefusal)
{
    TKX2Frame_mdb_pos* f = open(0, 3);
    link.take();
    std::vector<std::string> sent;
    auto tick = [&] {
        f->tick();
        for (const Kx2Request& r : link.take()) {
            if (r.cmd == 30)
                sent.push_back("list" + std::to_string(r.entries.size()));
            else if (r.cmd == 31)
                sent.push_back(std::to_string(r.frame[4] | (r.frame[5] << 8)) + "/" +
                               std::to_string(r.frame[7] | (r.frame[8] << 8)));
        }
    };
    link.tick(30);  // the spacing has passed
    tick();         // list
    link.answer_list();
    link.tick(26);
    tick();  // 26 ms are not more than 25: still the first block's turn
    link.tick(1);
    tick();  // first block; it stays pending
    link.tick(30);
    tick();  // second block refused (the first is still pending): rotation moves on
    link.tick(1);
    Qx.kx2.link.obj_pending = nullptr;
    Qx.kx2.link.obj_len = 0;
    tick();  // list again
    EXPECT_EQ(sent, (std::vector<std::string>{"list12", std::to_string(0x3001) + "/640", "list12"}));
    EXPECT_EQ(f->table_poll.phase, 1);

    // Single position: the 20-entry list.
    page_destroy(&KX2node_mdb_pos, 0);
    link.answer_list();
    f = open(0, 0);
    link.take();
    link.tick(30);
    f->tick();
    auto lists = link.take(30);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].entries.size(), 20u);

    // A table mode chosen on the page reads the table modes' list from the next read on.
    link.answer_list();
    f->pos_mode->box->setCurrentIndex(2);
    link.set_polled16(1788, 2);  // the drive took it
    link.take();
    link.tick(30);
    f->tick();
    lists = link.take(30);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].entries.size(), 12u);
}

// 0600h, 0622h and 0200h are shared words: each control changes its own bit and sends
// the whole word. The absolute/relative choice shows without fieldbus while the start
// signal controls the position, never on Modbus.
TEST_F(MdbPos, SharedWordsAndTheInputWordBit)
{
    set16(0, 1780, 0xFF00);
    set16(0, 1782, 0xFFF0);
    set16(0, 1360, 0x00F3);
    TKX2Frame_mdb_pos* f = open(0, 0);
    link.take();
    KX2mdb_pos_set_flag(0, 5, true);
    EXPECT_EQ(writes(), (Writes{{0x0600, 0xFF20}}));
    f->tipo_single_inedge_or_cont->box->setCurrentIndex(1);
    EXPECT_EQ(writes(), (Writes{{0x0622, 0xFFF8}}));
    f->w_dati_or_analog->box->setCurrentIndex(1);
    EXPECT_EQ(writes(), (Writes{{0x0622, 0xFFFC}}));
    f->set_input_an1->box->setCurrentIndex(1);
    EXPECT_EQ(writes(), (Writes{{0x0200, 0x00FB}}));
    EXPECT_EQ(ui_caption(f->Panel_flgx_tipo_single_inedge_or_cont), "FFFCh");
    EXPECT_TRUE(f->pos_single_assol_relativ->panel->isHidden());
    page_destroy(&KX2node_mdb_pos, 0);

    link.set_bus_type(KX2_BUS_NONE);
    set16(0, 1782, 0);
    set16(0, 1780, 0xFF00);
    f = open(0, 0);
    EXPECT_FALSE(f->pos_single_assol_relativ->panel->isHidden());
    f->tipo_single_inedge_or_cont->box->setCurrentIndex(1);
    EXPECT_TRUE(f->pos_single_assol_relativ->panel->isHidden());
    f->tipo_single_inedge_or_cont->box->setCurrentIndex(0);
    link.take();
    f->pos_single_assol_relativ->box->setCurrentIndex(1);
    EXPECT_EQ(writes(), (Writes{{0x0600, 0xFF20}}));
}

// Texts by value stay inside their tables: an unknown management value or position
// setting reads "-----"; outputs read Null / OutN with as many items as the line has.
TEST_F(MdbPos, TextsByValue)
{
    EXPECT_EQ(KX2mdb_pos_setting_text(3), "-----");
    EXPECT_EQ(KX2mdb_pos_setting_text(1), "Blend next pos.");
    TKX2Frame_mdb_pos* f = open(0, 7);
    EXPECT_EQ(f->pos_mode->box->currentIndex(), -1);
    EXPECT_EQ(f->pos_mode->box->placeholderText(), "-----");
    page_destroy(&KX2node_mdb_pos, 0);
    f = open(0, 4);
    f->table->set_current(1, 9);
    EXPECT_EQ(f->table->ComboBox_grid->count(), 3);  // line 0: Null, Out0, Out1
    EXPECT_EQ(f->table->ComboBox_grid->itemText(2), "Out1");
}

// The drive file shows dashes for the live values, sends nothing and lets every cell be
// edited.
TEST_F(MdbPos, DriveFileCopy)
{
    TKX2Frame_mdb_pos* f = open(1, 2);
    link.take();
    EXPECT_EQ(ui_caption(f->Panel_mdb_pos_tab_mis_dat), "-----");
    EXPECT_EQ(ui_caption(f->Panel_pos_num_dat), "---");
    link.set_edit_state(0);
    f->table->set_current(3, 1);
    ASSERT_EQ(f->table->shown_editor(), f->table->FlowPanel_rifpw_grid);
    f->table->edit_i32->memo->setText("55");
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(f->table->edit_i32->memo, &e);
    std::int32_t v;
    std::memcpy(&v, Qx.kx2.par[1].raw + KX2mdb_table_offset(2, 0), 4);
    EXPECT_EQ(v, 55);
    EXPECT_TRUE(link.take().empty());
}

// In each table mode the whole grid lies inside the page and the rows above it keep their
// values in sight (within the page, at most a readable width); the single mode after a
// table mode fills its narrower page again.
TEST_F(MdbPos, TableModesFitTheirPage)
{
    for (std::uint16_t mode : {2, 3, 4}) {
        SCOPED_TRACE(mode);
        TKX2Frame_mdb_pos* f = open(0, mode);
        QApplication::processEvents();
        const QRect grid(f->table->grid->mapTo(f, QPoint(0, 0)), f->table->grid->size());
        EXPECT_LE(grid.bottom(), f->height());
        EXPECT_LE(grid.right(), f->width());
        for (QLabel* value : {f->Panel_pos_num_dat, f->Panel_index_select_dat}) {
            const QRect r(value->mapTo(f, QPoint(0, 0)), value->size());
            EXPECT_LE(r.right(), std::min(f->width(), grid.left() + 760));
        }
        page_destroy(&KX2node_mdb_pos, 0);
    }
    TKX2Frame_mdb_pos* f = open(0, 3);
    set16(0, 1788, 0);
    f->show_values();
    QApplication::processEvents();
    EXPECT_LE(f->GroupBox_quota_speed->mapTo(f, QPoint(f->GroupBox_quota_speed->width(), 0)).x(), f->width());
}

}  // namespace
