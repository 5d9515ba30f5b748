// The Modbus factor page and its result dialog on the fake link, with real widgets:
// the update of the six factor registers (order, transfer wait, refusal, the master
// lock, the drive file, the redraw without a fieldbus), an overflow that keeps the
// dialog closed, and the two reversal bits of their flag words.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <cstring>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "factor/Factor_tool.h"
#include "factor/Fct_page.h"
#include "kx2/fieldbus/KX2Form_Mdb_Factor_Toolx.h"
#include "kx2/fieldbus/KX2Frm_mdb_factor.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_FACTORS = 1304, OFF_VEL_FLAGS = 6406, OFF_POS_FLAGS = 1780;

std::uint32_t image32(int image, std::size_t offset)
{
    std::uint32_t v;
    std::memcpy(&v, Qx.kx2.par[image].raw + offset, 4);
    return v;
}
void set_image32(int image, std::size_t offset, std::uint32_t v) { std::memcpy(Qx.kx2.par[image].raw + offset, &v, 4); }
void set_image16(int image, std::size_t offset, std::uint16_t v) { std::memcpy(Qx.kx2.par[image].raw + offset, &v, 2); }

std::vector<std::uint16_t> waits;

class Kx2MdbFactor : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_MODBUS);
        link.set_edit_state(0x09);
        factor_tool_init_settings(SetDat.fct[0]);
        factor_tool_init_settings(SetDat.fct[1]);
        Qx.kx2.cur_image = 0;
        set_image16(1, 90, KX2_BUS_MODBUS);  // the drive file's fieldbus
        for (int image : {0, 1})
            for (int k = 0; k < 6; ++k)
                set_image32(image, OFF_FACTORS + 4 * k, 7);
        waits.clear();
        KX2page_main.wait_send = [](std::uint16_t n) { waits.push_back(n); };
        area.resize(1000, 900);
        area.show();
    }
    void TearDown() override
    {
        KX2page_main.wait_send = nullptr;
        for (int image : {0, 1})
            page_destroy(&KX2node_mdb_factor, image);
    }
    Fct_page* make(int image)
    {
        page_create(&KX2node_mdb_factor, image, &area);
        link.take();
        return dynamic_cast<Fct_page*>(page_of(&KX2node_mdb_factor, image));
    }
    Kx2FakeLink link;
    QWidget area;
};

// Connected drive, disabled: after confirmation the six factors go out in their fixed
// register order, then the transfer wait; the page shows them at once where its own
// refresh would not (no fieldbus, or the master not in control).
TEST_F(Kx2MdbFactor, UpdateWritesTheSixFactorsInOrderThenWaits)
{
    struct Case {
        std::uint16_t bus;
        std::uint8_t edit;
        bool redrawn;
    } cases[] = {{KX2_BUS_MODBUS, 0x09, true}, {KX2_BUS_NONE, 0x09, true}, {KX2_BUS_NONE, 0x01, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bus " + std::to_string(c.bus) + " e " + std::to_string(c.edit));
        link.set_bus_type(c.bus);
        link.set_edit_state(c.edit);
        waits.clear();
        for (int k = 0; k < 6; ++k)
            set_image32(0, OFF_FACTORS + 4 * k, 7);
        auto* page = make(0);
        TKX2Form_mdb_factor_tool dialog(&area);
        EXPECT_EQ(dialog.values[2]->text(), "16384");
        EXPECT_EQ(dialog.values[3]->text(), "15");
        ASSERT_TRUE(dialog.BitBtn_aggiorna->isEnabled());
        ExpectMessages confirm({"Factors data will be overwritten !"}, UI_ID_OK, ExpectMessages::Required);
        ExpectMessages done({"Factors updated !"}, UI_ID_OK, ExpectMessages::Required);
        dialog.BitBtn_aggiorna->click();
        const auto sent = link.take(4);
        const std::uint16_t regs[6] = {0x0609, 0x060B, 0x0406, 0x0408, 0x040A, 0x040C};
        const std::uint32_t values[6] = {1, 1, 16384, 15, 16384, 15};
        ASSERT_EQ(sent.size(), 6u);
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(sent[k].index, regs[k]);
            EXPECT_EQ(sent[k].value, values[k]);
            EXPECT_EQ(image32(0, OFF_FACTORS + 4 * k), values[k]);
        }
        EXPECT_EQ(waits, std::vector<std::uint16_t>{4});
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(memo_of(page, "FlowPanel_vel_factor_den")->text(), c.redrawn ? "15" : "7");
        page_destroy(&KX2node_mdb_factor, 0);
    }
}

// Nothing is stored or sent while the drive is enabled or on Cancel.
TEST_F(Kx2MdbFactor, UpdateRefusals)
{
    make(0);
    {
        SCOPED_TRACE("enabled");
        Qx.kx2.link.stat_flags = std::uint8_t(Qx.kx2.link.stat_flags | 0x20);
        TKX2Form_mdb_factor_tool dialog(&area);
        ExpectMessages refuse({"Disable the drive before sending the factors!"}, UI_ID_OK, ExpectMessages::Required);
        dialog.BitBtn_aggiorna->click();
        EXPECT_EQ(dialog.result(), 0);  // stays open
        Qx.kx2.link.stat_flags = std::uint8_t(Qx.kx2.link.stat_flags & ~0x20);
    }
    {
        SCOPED_TRACE("cancel");
        TKX2Form_mdb_factor_tool dialog(&area);
        ExpectMessages confirm({"Factors data will be overwritten !"}, UI_ID_CANCEL, ExpectMessages::Required);
        dialog.BitBtn_aggiorna->click();
    }
    EXPECT_TRUE(link.take(4).empty());
    EXPECT_EQ(image32(0, OFF_FACTORS), 7u);
    EXPECT_TRUE(waits.empty());
}

// The drive file: the values go into image 1 at once and the whole page shows them;
// nothing is asked or sent and image 0 stays.
TEST_F(Kx2MdbFactor, DriveFileChangesOnlyItsImage)
{
    auto* page = make(1);
    Qx.kx2.cur_image = 1;
    SetDat.fct[1].pos_kind_rot = 7;  // degree: 8192 / 45
    link.set_connected(false);
    TKX2Form_mdb_factor_tool dialog(&area);
    ASSERT_TRUE(dialog.BitBtn_aggiorna->isEnabled());
    ExpectMessages done({"Factors updated !"}, UI_ID_OK, ExpectMessages::Required);
    dialog.BitBtn_aggiorna->click();
    EXPECT_EQ(image32(1, OFF_FACTORS), 8192u);
    EXPECT_EQ(image32(1, OFF_FACTORS + 4), 45u);
    EXPECT_EQ(image32(0, OFF_FACTORS), 7u);
    EXPECT_EQ(memo_of(page, "FlowPanel_pos_factor_num")->text(), "8192");
    EXPECT_EQ(memo_of(page, "FlowPanel_acc_factor_den")->text(), "15");
    EXPECT_TRUE(link.take().empty());
}

// The calculate button opens the dialog only when every factor could be formed; an
// overflow shows its box and no dialog.
TEST_F(Kx2MdbFactor, CalculateOpensTheDialogOnlyWithoutOverflow)
{
    auto* page = make(0);
    QString shown;
    auto watch = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* d = dynamic_cast<TKX2Form_mdb_factor_tool*>(QApplication::activeModalWidget())) {
                shown = d->values[3]->text() + "|" + d->windowTitle() + "|" + d->captions[1]->caption();
                // The painted caption ends left of its value panel.
                for (int k = 0; k < 6; ++k) {
                    const int text_end = 4 + d->captions[k]->fontMetrics().horizontalAdvance(d->captions[k]->caption());
                    if (d->values[k]->geometry().left() <= text_end)
                        shown += QStringLiteral("|caption %1 overlaps").arg(k);
                }
                d->BitBtn_close->click();
            }
        });
    };
    watch();
    page->BitBtn_calcola_fattori->click();
    EXPECT_EQ(shown, "15|Result calculation factors|[060Bh,060Ch] Pos factor - den");

    shown.clear();
    SetDat.fct[0].vel_kind_rot = 1;  // label: 65536 x 65535 turns per unit
    SetDat.fct[0].label_turns = 65535;
    SetDat.fct[0].label_units = 1;
    {
        ExpectMessages overflow({"Overflow calculation velocity factors!"}, UI_ID_OK, ExpectMessages::Required);
        watch();
        page->BitBtn_calcola_fattori->click();
        QApplication::processEvents();
    }
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(link.take(4).empty());
}

// A reversal box changes only bit 0 of its flag word: the drive gets the whole word and
// the hexadecimal panel shows it; the file's image changes alone.
TEST_F(Kx2MdbFactor, PolarityChangesOnlyBitZero)
{
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint16_t reg;
        const char* box;
        const char* word;
    } cases[] = {
        {"velocity", OFF_VEL_FLAGS, 0x0400, "CheckBox_vel_polarity", "Panel_par_set_flg_dat_vel_polarity"},
        {"position", OFF_POS_FLAGS, 0x0600, "CheckBox_pos_polarity", "Panel_par_pos_flg_dat_pos_polarity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_image16(0, c.offset, 0xA5A4);
        set_image16(1, c.offset, 0x1230);
        auto* p0 = make(0);
        EXPECT_EQ(named<QLabel>(p0, c.word)->text(), "A5A4h");
        named<QCheckBox>(p0, c.box)->click();
        EXPECT_EQ(kx2_image16(0, c.offset), 0xA5A5);
        EXPECT_EQ(named<QLabel>(p0, c.word)->text(), "A5A5h");
        const auto sent = link.take(4);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].index, c.reg);
        EXPECT_EQ(sent[0].value, 0xA5A5u);

        auto* p1 = make(1);
        named<QCheckBox>(p1, c.box)->click();
        EXPECT_EQ(kx2_image16(1, c.offset), 0x1231);
        EXPECT_EQ(kx2_image16(0, c.offset), 0xA5A5);
        EXPECT_TRUE(link.take(4).empty());
        page_destroy(&KX2node_mdb_factor, 0);
        page_destroy(&KX2node_mdb_factor, 1);
    }
}

// A refresh takes each flag word whole from the drive (the words are shared with other
// pages and the master), and only where the page refreshes at all (Modbus, the master in
// control).
TEST_F(Kx2MdbFactor, RefreshTakesTheWholeFlagWords)
{
    struct Case {
        std::uint16_t bus;
        std::uint8_t edit;
        bool taken;
    } cases[] = {{KX2_BUS_MODBUS, 0x01, true}, {KX2_BUS_MODBUS, 0x09, false}, {KX2_BUS_NONE, 0x01, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("bus " + std::to_string(c.bus) + " e " + std::to_string(c.edit));
        link.set_bus_type(c.bus);
        link.set_edit_state(c.edit);
        set_image16(0, OFF_VEL_FLAGS, 0x00F0);
        set_image16(0, OFF_POS_FLAGS, 0x0F01);
        auto* f = make(0);
        link.set_polled16(OFF_VEL_FLAGS, 0xAB01);
        link.set_polled16(OFF_POS_FLAGS, 0x3300);
        link.tick(10);
        fb_tick(f);
        EXPECT_EQ(kx2_image16(0, OFF_VEL_FLAGS), c.taken ? 0xAB01 : 0x00F0);
        EXPECT_EQ(kx2_image16(0, OFF_POS_FLAGS), c.taken ? 0x3300 : 0x0F01);
        EXPECT_EQ(named<QCheckBox>(f, "CheckBox_vel_polarity")->isChecked(), c.taken);
        EXPECT_EQ(named<QLabel>(f, "Panel_par_pos_flg_dat_pos_polarity")->text(), c.taken ? "3300h" : "0F01h");
        EXPECT_TRUE(link.take(4).empty());
        link.answer_list();
        page_destroy(&KX2node_mdb_factor, 0);
    }
}

// The page polls the velocity flag word, the six factors as register pairs, the velocity
// flag word again and the positioner flag word.
TEST_F(Kx2MdbFactor, PollList)
{
    Vpage* p = page_create(&KX2node_mdb_factor, 0, &area);
    link.take();
    link.tick(100);
    fb_tick(p);
    const auto reads = link.take(30);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].entries, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{0x0400, 0},
                                                                                     {0x060A, 0},
                                                                                     {0x0609, 0},
                                                                                     {0x060C, 0},
                                                                                     {0x060B, 0},
                                                                                     {0x0407, 0},
                                                                                     {0x0406, 0},
                                                                                     {0x0409, 0},
                                                                                     {0x0408, 0},
                                                                                     {0x040B, 0},
                                                                                     {0x040A, 0},
                                                                                     {0x040D, 0},
                                                                                     {0x040C, 0},
                                                                                     {0x0400, 0},
                                                                                     {0x0600, 0}}));
}

}  // namespace
