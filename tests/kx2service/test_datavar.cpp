// Generic drive data page on the drive-file image (no link) and on image 0.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/service/KX2datavar.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "testutil.h"

namespace {
struct DataPage : ::testing::Test {
    std::unique_ptr<QWidget> area = std::make_unique<QWidget>();
    void SetUp() override
    {
        KX2bus_init_ranges();
        KX2bus_init_dicts();
        SetDat.language = 1;
        SetDat.family = 1;
        Qx.cm.access = ACCESS_RESERVED;
        area->resize(800, 400);
        area->show();
    }
    void TearDown() override
    {
        page_destroy(&KX2node_data_var, 0);
        page_destroy(&KX2node_data_var, 1);
        KX2com_queue_clear();
    }
    static std::uint16_t word(int image, int n) { return Qx.kx2.par[image].f.generic_data[n]; }
    // Types into a cell as a user does: select it, type, Enter.
    static void type(TKX2Frame_data_var* f, int row, int col, const QString& keys)
    {
        QTableWidget* g = f->StringGrid_data_var;
        g->setCurrentCell(row, col);
        g->editItem(g->item(row, col));
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        ASSERT_TRUE(editor);
        editor->clear();  // as the first key typed into a cell replaces its text
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();  // the view commits the edit when its loop comes round
    }
};
}  // namespace

TEST(DataPageHex, TextBecomesTheLow16BitsOfItsHexDigits)
{
    const struct {
        const char* text;
        std::uint16_t value;
    } cases[] = {{"1a2b", 0x1A2B}, {"1A2B", 0x1A2B},    {"", 0},   {"12345", 0x2345}, {"ffff", 0xFFFF},
                 {"0x12", 0x0012}, {"12 ab\n", 0x12AB}, {"g-h", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(KX2datavar_parse_hex(c.text), c.value) << c.text;
}

TEST_F(DataPage, TypedWordsGoIntoTheFileImageAsHex)
{
    page_create(&KX2node_data_var, 1, area.get());
    TKX2Frame_data_var* f = KX2datavar_frame(1);
    ASSERT_TRUE(f);
    EXPECT_FALSE(f->BitBtn_Salva->isVisible());  // the file page has no Save and no poll
    EXPECT_FALSE(f->Timer_com->isActive());
    type(f, 1, 1, "1a2b");
    EXPECT_EQ(word(1, 0), 0x1A2B);
    EXPECT_EQ(f->StringGrid_data_var->item(1, 1)->text(), "1A2B");
    type(f, 2, 3, "1z2x3");  // not hex: swallowed
    EXPECT_EQ(word(1, 6), 0x0123);
    type(f, 4, 4, "123456");  // typing stops at the four digits a word holds
    EXPECT_EQ(word(1, 15), 0x1234);
    EXPECT_EQ(f->StringGrid_data_var->item(4, 4)->text(), "1234");
    // a pasted text with more digits than a word holds is refused, never cut to its low digits
    f->StringGrid_data_var->item(4, 4)->setText("12345");
    {
        ExpectMessages range({"Value must be between : [0000  and  FFFF] !"}, UI_ID_OK, ExpectMessages::Required);
        KX2datavar_commit_cell(f, 4, 4);
    }
    EXPECT_EQ(word(1, 15), 0x1234);
    EXPECT_EQ(f->StringGrid_data_var->item(4, 4)->text(), "1234");
    // a pasted text reaches the cell whole: the hex digits in it count
    f->StringGrid_data_var->item(3, 2)->setText("ab:cd");
    KX2datavar_commit_cell(f, 3, 2);
    EXPECT_EQ(word(1, 9), 0xABCD);
    EXPECT_EQ(f->StringGrid_data_var->item(3, 2)->text(), "ABCD");
    f->StringGrid_data_var->item(3, 2)->setText("");
    KX2datavar_commit_cell(f, 3, 2);
    EXPECT_EQ(f->StringGrid_data_var->item(3, 2)->text(), "0000");
    EXPECT_EQ(word(0, 0), 0);  // the drive's image is not touched
}

TEST_F(DataPage, TextRowsShowBytesLowByteFirst)
{
    Qx.kx2.par[1].f.generic_data[0] = 0x4142;
    Qx.kx2.par[1].f.generic_data[1] = 0x0A20;
    Qx.kx2.par[1].f.generic_data[2] = 0x7A30;
    Qx.kx2.par[1].f.generic_data[3] = 0xFF00;
    EXPECT_EQ(KX2datavar_row_text(1, 1, false), "BA .0z..");
    EXPECT_EQ(KX2datavar_row_text(1, 1, true), "4241200A307A00FF");
    page_create(&KX2node_data_var, 1, area.get());
    TKX2Frame_data_var* f = KX2datavar_frame(1);
    EXPECT_EQ(f->StringGrid_data_var->item(1, 1)->text(), "4142");
    f->ComboBox_show_dati->setCurrentIndex(1);
    EXPECT_EQ(SetDat.generic_display[1], 1);  // the display choice is kept per image
    EXPECT_EQ(SetDat.generic_display[0], 0);
}

TEST_F(DataPage, EditingNeedsTheServiceLevel)
{
    Qx.kx2.link.link_state = 2;
    Qx.kx2.link.flags = LNK_CONNECTED | LNK_COMPATIBLE;
    Qx.kx2.app.edit_state = 1;
    Qx.cm.access = 0;
    page_create(&KX2node_data_var, 0, area.get());
    TKX2Frame_data_var* f = KX2datavar_frame(0);
    EXPECT_TRUE(f->BitBtn_Salva->isVisible());
    EXPECT_FALSE(f->StringGrid_data_var->isEnabled());
    EXPECT_FALSE(f->BitBtn_Salva->isEnabled());
    Qx.cm.access = ACCESS_RESERVED;
    page_set_edit_state(&KX2node_data_var, 1);
    EXPECT_TRUE(f->StringGrid_data_var->isEnabled());
    EXPECT_TRUE(f->BitBtn_Salva->isEnabled());
    page_set_edit_state(&KX2node_data_var, 0);  // no drive
    EXPECT_FALSE(f->StringGrid_data_var->isEnabled());
}

TEST_F(DataPage, SaveWritesTheSixteenWordsAsOneStoredBlock)
{
    KX2com_queue_init();
    Qx.kx2.link.link_state = 2;
    Qx.kx2.link.flags = LNK_CONNECTED | LNK_COMPATIBLE;
    Qx.kx2.link.link_mode = 1;
    Qx.kx2.app.edit_state = 1;
    page_create(&KX2node_data_var, 0, area.get());
    TKX2Frame_data_var* f = KX2datavar_frame(0);
    type(f, 1, 2, "beef");
    EXPECT_EQ(word(0, 1), 0xBEEF);
    EXPECT_EQ(Qx.kx2.link.queue.count, 0);  // an edit sends nothing
    f->BitBtn_SalvaClick();
    _Tx_Node* n = Qx.kx2.link.queue.head;
    ASSERT_TRUE(n);
    EXPECT_EQ(n->cmd(), 6);
    EXPECT_EQ((n->frame[2] << 8) | n->frame[3], 1424);  // offset, high byte first
    EXPECT_EQ((n->frame[4] << 8) | n->frame[5], 32);
    EXPECT_TRUE(n->frame[6] & 0x04);  // stored
    EXPECT_EQ(n->frame[7 + 2], 0xEF);
}
