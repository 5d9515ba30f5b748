// The Modbus main and auxiliary speed pages and the record table grid on the fake link:
// the record layout, the grid's combo and text checks, the layout by reference kind,
// the table-mode reference, the poll rotation and spacing, and the shared words.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <tuple>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/KX2Frm_mdb_speed_aux.h"
#include "kx2/fieldbus/KX2Frm_mdb_speed_main.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"

namespace {

template <class P>
P* page(const _Page_Node* node, int image)
{
    return dynamic_cast<P*>(page_of(node, image));
}

void set32(int image, std::size_t offset, std::uint32_t v) { std::memcpy(Qx.kx2.par[image].raw + offset, &v, 4); }
std::uint32_t get32(int image, std::size_t offset)
{
    std::uint32_t v;
    std::memcpy(&v, Qx.kx2.par[image].raw + offset, 4);
    return v;
}

void press(QWidget* w, int key)
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? "\r" : "");
    QApplication::sendEvent(w, &e);
}

// A single-object read as the frame carries it: (index, byte length).
std::pair<std::uint16_t, std::uint16_t> obj_read(const Kx2Request& r)
{
    return {std::uint16_t(r.frame[4] | (r.frame[5] << 8)), std::uint16_t(r.frame[7] | (r.frame[8] << 8))};
}

void end_obj_read()
{
    Qx.kx2.link.obj_pending = nullptr;
    Qx.kx2.link.obj_len = 0;
}

class MdbSpeed : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        SetDat.kx2_flags = 0;
        link.set_bus_type(KX2_BUS_MODBUS);
        area.resize(900, 800);
        area.show();
        std::memset(Qx.kx2.par[0].raw + KX2MDB_TABLE_OFFSET, 0, KX2MDB_TABLE_BYTES);
        std::memset(Qx.kx2.par[4].raw + KX2MDB_TABLE_OFFSET, 0, KX2MDB_TABLE_BYTES);
        for (int r = 0; r < KX2MDB_TABLE_RECORDS; ++r)
            for (std::size_t f : {4u, 8u, 12u}) {
                set32(0, KX2mdb_table_offset(r, f), 1);
                set32(4, KX2mdb_table_offset(r, f), 1);
            }
    }
    void TearDown() override
    {
        for (const _Page_Node* n : {&KX2node_mdb_vel, &KX2node_mdb_vel_aux})
            for (int image : {0, 1})
                page_destroy(n, image);
        end_obj_read();
    }
    std::vector<std::pair<std::uint16_t, std::uint32_t>> writes()
    {
        std::vector<std::pair<std::uint16_t, std::uint32_t>> out;
        for (const Kx2Request& r : link.take(4))
            out.emplace_back(r.index, r.value);
        return out;
    }
    // The drive's copy lands equal to what the page shows (no polled change pending).
    static void sync_landing() { std::memcpy(Qx.kx2.par[4].raw, Qx.kx2.par[0].raw, sizeof Qx.kx2.par[0].raw); }
    TKX2Frame_mdb_speed_main* main_page(int image = 0)
    {
        sync_landing();
        page_create(&KX2node_mdb_vel, image, &area);
        return page<TKX2Frame_mdb_speed_main>(&KX2node_mdb_vel, image);
    }
    using Writes = std::vector<std::pair<std::uint16_t, std::uint32_t>>;
    Kx2FakeLink link;
    QWidget area;
};

// Record r's fields sit at 1800 + 20 r + byte; the dictionary names the same registers
// (ten per record, a 32-bit field's high word with the lower register).
TEST_F(MdbSpeed, RecordOffsetsAndRegisters)
{
    static_assert(KX2mdb_table_offset(0, 0) == 1800 && KX2mdb_table_offset(63, 18) == 3078);
    static_assert(KX2mdb_table_offset(32, 0) == 1800 + KX2MDB_TABLE_HALF);
    struct Case {
        int record;
        std::size_t field;
        std::uint16_t reg;
        const char* label;
    } cases[] = {
        {0, 0, 0x3001, "[3000h,3001h]"},  {0, 4, 0x3003, "[3002h,3003h]"}, {1, 8, 0x300F, "[300Eh,300Fh]"},
        {5, 12, 0x3039, "[3038h,3039h]"}, {0, 16, 0x3008, "[3008h]"},      {63, 18, 0x327F, "[327Fh]"},
        {32, 0, 0x3141, "[3140h,3141h]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(KX2mdb_table_register(c.record, c.field), c.reg);
        char buf[64];
        KX2get_bus_ob_index_str(Qx.kx2.par[0].raw + KX2mdb_table_offset(c.record, c.field), buf, sizeof buf, 0);
        EXPECT_EQ(QString::fromUtf8(buf).trimmed(), QString::fromUtf8(c.label));
    }
}

// Choosing "Tab-Speed" writes 3 and shows the sizeable table layout; another kind goes
// back to the tab sheets.
TEST_F(MdbSpeed, KindChoosesTheLayout)
{
    KX2page_commit16(0, 1592, 0);
    TKX2Frame_mdb_speed_main* f = main_page();
    link.take();
    EXPECT_TRUE(f->Panel_TabSheet_tab->isHidden());
    f->rif_main_vel->box->setCurrentIndex(3);
    EXPECT_EQ(writes(), (Writes{{0x0501, 3}}));
    EXPECT_FALSE(f->Panel_TabSheet_tab->isHidden());
    EXPECT_TRUE(f->Panel_TabSheet_velx->isHidden());
    EXPECT_EQ(f->page_size().style, 2);
    EXPECT_EQ(f->page_size().height, 750);
    f->rif_main_vel->box->setCurrentIndex(2);
    EXPECT_EQ(writes(), (Writes{{0x0501, 2}}));
    EXPECT_TRUE(f->Panel_TabSheet_tab->isHidden());
    EXPECT_EQ(f->PageControl_rif_main_vel->currentIndex(), 2);
    EXPECT_EQ(f->page_size().style, 3);
    EXPECT_EQ(f->page_size().height, 400);
    // The tab layout: the kind panel 370 wide, the page 34 wider.
    EXPECT_EQ(f->rif_main_vel->panel->width(), 370);
    EXPECT_EQ(f->page_size().width, 404);
    EXPECT_EQ(f->width(), 404);
}

// The "Setting speed" combo of a row sets bit 1 of that row's flags word alone and
// writes that word; numeric cells write their own field.
TEST_F(MdbSpeed, GridEditsWriteTheRowsFields)
{
    KX2page_commit16(0, 1592, 3);
    KX2page_commit16(0, KX2mdb_table_offset(4, 18), 0x00F5);  // positioner bits of the record
    TKX2Frame_mdb_speed_main* f = main_page();
    Kx2fb_table* t = f->table.get();
    link.take();
    t->set_current(5, 4);
    ASSERT_EQ(t->shown_editor(), t->Panel_CombBox_grid);
    EXPECT_EQ(t->ComboBox_grid->currentIndex(), 0);
    t->ComboBox_grid->setCurrentIndex(1);
    emit t->ComboBox_grid->activated(1);
    EXPECT_EQ(writes(), (Writes{{0x3031, 0x00F7}}));
    t->set_current(3, 2);
    ASSERT_EQ(t->shown_editor(), t->FlowPanel_dat_grid_u32);
    t->edit_u32->memo->setText("2500");
    press(t->edit_u32->memo, Qt::Key_Return);
    EXPECT_EQ(get32(0, KX2mdb_table_offset(2, 8)), 2500u);
    EXPECT_EQ(writes(), (Writes{{0x3018, 2500}}));  // a register pair is written from its first register
}

// Pasted text that is no number is refused with the range message; the value stays and
// nothing is sent. A number out of the column's range is refused as well.
TEST_F(MdbSpeed, GridRefusesTextThatIsNoNumber)
{
    KX2page_commit16(0, 1592, 3);
    set32(0, KX2mdb_table_offset(0, 0), 77);
    TKX2Frame_mdb_speed_main* f = main_page();
    Kx2fb_table* t = f->table.get();
    t->set_current(1, 1);
    link.take();
    struct Case {
        QLineEdit* memo;
        const char* text;
    } cases[] = {{t->edit_i32->memo, "12a4"}, {t->edit_i32->memo, "--5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectMessages box([](const UiMessage& m) { return m.text.contains("[-2147483648"); }, UI_ID_OK,
                           ExpectMessages::Required);
        c.memo->setText(QString::fromUtf8(c.text));
        press(c.memo, Qt::Key_Return);
        EXPECT_EQ(get32(0, KX2mdb_table_offset(0, 0)), 77u);
        EXPECT_EQ(c.memo->text(), "77");
    }
    t->set_current(1, 2);
    {
        ExpectMessages range([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
        t->edit_u32->memo->setText("0");
        press(t->edit_u32->memo, Qt::Key_Return);
    }
    EXPECT_EQ(get32(0, KX2mdb_table_offset(0, 8)), 1u);
    for (const auto& w : writes())
        EXPECT_NE(w.first, 0x3001);  // the refused text reached nothing
}

// The reference of a row that takes its speed from analog input 1: reading times full
// scale / 2^15 on line 2, / 2^11 elsewhere, truncated toward zero.
TEST_F(MdbSpeed, AnalogReferenceByProductLine)
{
    struct Case {
        std::int16_t reading;
        std::uint32_t fs;
        unsigned line;
        std::int32_t ref;
    } cases[] = {
        {1024, 3000, 0, 1500}, {1024, 3000, 1, 1500}, {1024, 3000, 2, 93},
        {-1, 3000, 0, -1},     {2047, 2048, 0, 2047}, {-32768, 3000, 2, -3000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KX2mdb_speed_analog_ref(c.reading, c.fs, c.line), c.ref) << c.reading << " line " << c.line;
}

// The selected row below 64 shows its speed and is marked; from 64 on the reference
// reads "-----" and no row is read past the table.
TEST_F(MdbSpeed, SelectedRowOnlyInsideTheTable)
{
    KX2page_commit16(0, 1592, 3);
    set32(0, KX2mdb_table_offset(10, 0), 321);
    TKX2Frame_mdb_speed_main* f = main_page();
    struct Case {
        std::uint16_t sel;
        const char* ref;
    } cases[] = {{10, "321"}, {64, "-----"}, {0xFFFF, "-----"}, {10, "321"}};
    for (const Case& c : cases) {
        std::memcpy(&KX2rt.mdb_0314_l, &c.sel, 2);
        f->tick();
        EXPECT_EQ(ui_caption(f->Panel_index_select_dat), QString::number(c.sel));
        EXPECT_EQ(ui_caption(f->Panel_vel_speed_tab_rif_dat), QString::fromUtf8(c.ref));
        f->table->grid->grab();  // paints every visible row with this selection
    }
}

// Offsets carry one decimal: raw 15 shows 1.5, typing 2.5 stores 25.
TEST_F(MdbSpeed, OffsetsWithOneDecimal)
{
    KX2page_commit16(0, 1592, 0);
    set32(0, 1548, 15);
    set32(0, 1560, 15);
    TKX2Frame_mdb_speed_main* m = main_page();
    page_create(&KX2node_mdb_vel_aux, 0, &area);
    auto* a = page<TKX2Frame_mdb_speed_aux>(&KX2node_mdb_vel_aux, 0);
    const QString sep = memoupdwx::decimal_separator();
    for (auto [edit, off] : {std::pair{m->vel_main_analog_Offset->memo(), std::size_t(1548)},
                             std::pair{memo_of(a, "FlowPanel_vel_aux_analog_Offset"), std::size_t(1560)}}) {
        EXPECT_EQ(edit->text(), "1" + sep + "5");
        edit->setText("2" + sep + "5");
        press(edit, Qt::Key_Return);
        EXPECT_EQ(get32(0, off), 25u);
    }
}

// Pulses per revolution typed one digit too long: the range message, the stored value
// kept, never the number cut to five digits sent.
TEST_F(MdbSpeed, PulsesTypedTooLongAreRefused)
{
    link.set_edit_state(0x09);  // the PC controls the Modbus drive
    KX2page_commit16(0, 1592, 0);
    KX2page_commit16(0, 1588, 1000);
    TKX2Frame_mdb_speed_main* f = main_page();
    link.take();
    QLineEdit* memo = f->freq_main_imp_giro->memo();
    ASSERT_TRUE(memo->isEnabled());
    memo->clear();
    QTest::keyClicks(memo, "163840");
    {
        ExpectMessages refused(
            [](const UiMessage& m) { return m.text.endsWith("must be between : [128  and  16384] !"); }, UI_ID_OK,
            ExpectMessages::Required);
        QTest::keyClick(memo, Qt::Key_Return);
    }
    EXPECT_EQ(KX2fb_word(0, 1588), 1000);
    for (const auto& [index, value] : writes())
        EXPECT_EQ(value, 1000u) << std::hex << index;
}

// Main page in table mode: list D, first half (3001h, 640 bytes), second half (3141h)
// in turn, at most every 26 ms; a refused read still moves on. Other kinds poll their
// own list.
TEST_F(MdbSpeed, PollRotationAndSpacing)
{
    KX2page_commit16(0, 1592, 3);
    TKX2Frame_mdb_speed_main* f = main_page();
    link.take();
    std::vector<std::pair<std::int64_t, std::string>> sent;
    const std::int64_t t0 = link.now();
    auto run = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            f->tick();
            for (const Kx2Request& r : link.take()) {
                if (r.cmd == 30)
                    sent.emplace_back(link.now() - t0, "list" + std::to_string(r.entries.size()));
                if (r.cmd == 31) {
                    const auto [index, length] = obj_read(r);
                    sent.emplace_back(link.now() - t0, std::to_string(index) + "/" + std::to_string(length));
                }
            }
            link.answer_list();
            end_obj_read();
            link.tick(1);
        }
    };
    run(80);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].second, "list6");
    EXPECT_EQ(sent[1].second, std::to_string(0x3001) + "/640");
    EXPECT_EQ(sent[2].second, std::to_string(0x3141) + "/640");
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent[i].first - sent[i - 1].first, 26);

    // A list read still pending: the first-half read goes out at the next tick instead.
    sent.clear();
    f->table_poll.phase = 0;
    link.tick(30);                                               // the spacing has passed
    Qx.kx2.link.list_pending = reinterpret_cast<_Obj_Item*>(1);  // another page's read
    f->tick();
    Qx.kx2.link.list_pending = nullptr;
    Qx.kx2.link.list_count = 0;
    EXPECT_TRUE(link.take(30).empty());
    link.tick(1);
    f->tick();
    auto reads = link.take(31);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(obj_read(reads[0]).first, 0x3001);

    // The auxiliary page polls its visible sheet's list at most every 51 ms.
    KX2page_commit16(0, 1594, 0);
    sync_landing();
    page_create(&KX2node_mdb_vel_aux, 0, &area);
    auto* a = page<TKX2Frame_mdb_speed_aux>(&KX2node_mdb_vel_aux, 0);
    end_obj_read();
    link.take();
    std::vector<std::int64_t> at;
    for (int i = 0; i < 150; ++i) {
        a->tick();
        for (const Kx2Request& r : link.take(30)) {
            at.push_back(link.now());
            // Each 32-bit value by its low word's register first.
            EXPECT_EQ(r.entries,
                      (std::vector<std::pair<std::uint16_t, std::uint8_t>>{
                          {0x0502, 0}, {0x0200, 0}, {0x050C, 0}, {0x050B, 0}, {0x050E, 0}, {0x050D, 0}, {0x0500, 0}}));
        }
        link.answer_list();
        link.tick(1);
    }
    ASSERT_GE(at.size(), 2u);
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_EQ(at[i] - at[i - 1], 51);
}

// Each reference kind reads its own list, in the drive's order; a kind chosen on the page
// reads its list from the next read on.
TEST_F(MdbSpeed, EachKindReadsItsList)
{
    using Regs = std::vector<std::uint16_t>;
    // The measured speed's two halves are registers 0308h and 051Dh.
    const std::uint16_t kind = 0x0501, speed_lo = 0x0308, speed_hi = 0x051D;
    struct Case {
        std::uint16_t kind;
        Regs regs;
    } cases[] = {
        {0, {kind, 0x0200, 0x0504, 0x0503, 0x0506, 0x0505, 0x0507, 0x0500, speed_lo, speed_hi}},
        {1, {kind, 0x0509, 0x0508, speed_lo, speed_hi}},
        {2, {kind, 0x050A, 0x0500, speed_lo, speed_hi}},
        {3, {kind, 0x0504, 0x0503, speed_lo, speed_hi, 0x0314}},
    };
    auto first_list = [&](TKX2Frame_mdb_speed_main* f) {
        Regs regs;
        for (int i = 0; i < 10 && regs.empty(); ++i) {
            link.tick(10);
            f->tick();
            for (const Kx2Request& r : link.take(30))
                for (const auto& e : r.entries)
                    regs.push_back(e.first);
            link.answer_list();
            end_obj_read();
        }
        return regs;
    };
    KX2page_commit16(0, 1592, 0);
    TKX2Frame_mdb_speed_main* f = main_page();
    link.take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        f->rif_main_vel->box->setCurrentIndex(c.kind);
        link.set_polled16(1592, c.kind);  // the drive took it
        link.take();
        EXPECT_EQ(first_list(f), c.regs);
    }
}

// 0500h and 0200h are shared: each control changes its own bits and writes the word.
TEST_F(MdbSpeed, SharedWordsChangeOnlyTheirBits)
{
    link.set_edit_state(0x09);  // the PC controls the Modbus drive
    KX2page_commit16(0, 1592, 2);
    KX2page_commit16(0, 1590, 0xFFF8);  // other pages' bits set, frequency mode 0
    KX2page_commit16(0, 1360, 0xFFF3);
    TKX2Frame_mdb_speed_main* m = main_page();
    page_create(&KX2node_mdb_vel_aux, 0, &area);
    auto* a = page<TKX2Frame_mdb_speed_aux>(&KX2node_mdb_vel_aux, 0);
    link.take();
    m->rif_freq_modo->box->setCurrentIndex(2);
    EXPECT_EQ(writes(), (Writes{{0x0500, 0xFFFA}}));
    a->CheckBox_enable_aux_speed->click();
    EXPECT_EQ(writes(), (Writes{{0x0500, 0xFFFE}}));
    m->set_input_an0->box->setCurrentIndex(1);
    EXPECT_EQ(writes(), (Writes{{0x0200, 0xFFF7}}));
    pick(a->set_type_input_7->box, 1);
    EXPECT_EQ(writes(), (Writes{{0x0200, 0xFFFF}}));
    EXPECT_EQ(ui_caption(m->Panel_par_cm_vel_flg_dat_freq_modo), QString("FFFEh"));  // shown again with 0200h
}

// A polled auxiliary kind updates the combo but keeps the visible sheet (and its list).
TEST_F(MdbSpeed, PolledAuxKindKeepsTheSheet)
{
    link.set_edit_state(0x01);
    KX2page_commit16(0, 1594, 0);
    link.set_polled16(1594, 0);
    sync_landing();
    page_create(&KX2node_mdb_vel_aux, 0, &area);
    auto* a = page<TKX2Frame_mdb_speed_aux>(&KX2node_mdb_vel_aux, 0);
    link.set_polled16(1594, 2);
    a->tick();
    EXPECT_EQ(a->rif_aux_vel->box->currentIndex(), 2);
    EXPECT_EQ(a->PageControl_rif_aux_vel->currentIndex(), 0);
}

// On product line 2 the input combos name digital inputs 8 and 9.
TEST_F(MdbSpeed, InputItemsByProductLine)
{
    SetDat.kx2_flags = 2 << 3;
    TKX2Frame_mdb_speed_main* m = main_page();
    page_create(&KX2node_mdb_vel_aux, 0, &area);
    auto* a = page<TKX2Frame_mdb_speed_aux>(&KX2node_mdb_vel_aux, 0);
    EXPECT_EQ(m->set_input_an0->box->itemText(1), "Digital Input 8");
    EXPECT_EQ(a->set_type_input_7->box->itemText(1), "Digital Input 9");
}

}  // namespace

namespace {

// The current row scrolled out of view moves to the nearest wholly visible row, and the
// in-cell editor follows it.
TEST_F(MdbSpeed, SelectionFollowsTheScrolledRows)
{
    KX2page_commit16(0, 1592, 3);
    TKX2Frame_mdb_speed_main* f = main_page();
    Kx2fb_table* t = f->table.get();
    t->set_current(1, 2);
    QScrollBar* bar = t->grid->verticalScrollBar();
    bar->setValue(bar->maximum());
    t->supervise();
    auto [first, last] = t->visible_rows();
    EXPECT_GT(first, 1);
    EXPECT_EQ(last, KX2MDB_TABLE_RECORDS);
    EXPECT_EQ(t->row(), first);
    t->supervise();  // the moved cell places the editor
    ASSERT_EQ(t->shown_editor(), t->FlowPanel_dat_grid_u32);
    const QRect cell = t->grid->visualRect(t->grid->model()->index(t->row() - 1, 2));
    EXPECT_EQ(t->FlowPanel_dat_grid_u32->geometry().top(), cell.top() + 2);

    // While the drive does not answer the table takes no input; the editor comes back with it.
    link.set_edit_state(0);
    t->supervise();
    EXPECT_EQ(t->shown_editor(), nullptr);
    link.set_edit_state(1);
    t->supervise();
    EXPECT_EQ(t->shown_editor(), t->FlowPanel_dat_grid_u32);

    bar->setValue(0);
    t->supervise();
    std::tie(first, last) = t->visible_rows();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(t->row(), last);
    const QRect bottom = t->grid->visualRect(t->grid->model()->index(last - 1, 2));
    EXPECT_LE(bottom.bottom(), t->grid->viewport()->height());
}

}  // namespace

namespace {

// With the master in control the polled kind re-lays the page, and the polled 0500h is
// taken whole (its frequency-mode bits in the combo).
TEST_F(MdbSpeed, PolledKindAndFrequencyBits)
{
    KX2page_commit16(0, 1592, 0);
    KX2page_commit16(0, 1590, 0x0004);
    TKX2Frame_mdb_speed_main* f = main_page();
    link.set_polled16(1592, 3);
    link.set_polled16(1590, 0x0012);
    f->tick();
    EXPECT_FALSE(f->Panel_TabSheet_tab->isHidden());
    EXPECT_EQ(f->page_size().style, 2);
    EXPECT_EQ(f->rif_main_vel->box->currentIndex(), 3);
    EXPECT_EQ(kx2_image16(0, 1590), 0x0012);
    EXPECT_EQ(f->rif_freq_modo->box->currentIndex(), 2);
    link.set_polled16(1592, 1);
    f->tick();
    EXPECT_TRUE(f->Panel_TabSheet_tab->isHidden());
    EXPECT_EQ(f->PageControl_rif_main_vel->currentIndex(), 1);
}

}  // namespace
