// The DS402 factor page and its result dialog on the fake link, with real widgets:
// the update of the six factors (order, transfer wait, refusals, the master lock, the
// drive file), a factor that cannot be formed, the polarity bits, the unit texts and
// combo contents by motor type and application, and factor files through the file hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <cstring>

#include "core/Globvar.h"
#include "core/Vpage.h"
#include "factor/Factor_tool.h"
#include "factor/Fct_page.h"
#include "kx2/fieldbus/KX2Form_Can_Factor_Toolx.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_Factor.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2fieldbus/Fbpage.h"
#include "kx2pages/Kx2fakelink.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {

constexpr std::size_t OFF_FACTORS = 1304, OFF_POLARITY = 7153;

std::uint32_t image32(int image, std::size_t offset)
{
    std::uint32_t v;
    std::memcpy(&v, Qx.kx2.par[image].raw + offset, 4);
    return v;
}
void set_image32(int image, std::size_t offset, std::uint32_t v) { std::memcpy(Qx.kx2.par[image].raw + offset, &v, 4); }
void set_image16(int image, std::size_t offset, std::uint16_t v) { std::memcpy(Qx.kx2.par[image].raw + offset, &v, 2); }

std::vector<Kx2Request> waited_after;  // writes queued when the transfer wait began
std::vector<std::uint16_t> waits;

class Kx2Factor : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        link.set_bus_type(KX2_BUS_CANOPEN);
        link.set_edit_state(0x09);
        factor_tool_init_settings(SetDat.fct[0]);
        factor_tool_init_settings(SetDat.fct[1]);
        Qx.kx2.cur_image = 0;
        set_image16(1, 90, KX2_BUS_CANOPEN);  // the drive file's fieldbus
        waits.clear();
        waited_after.clear();
        KX2page_main.wait_send = [](std::uint16_t n) { waits.push_back(n); };
        area.resize(1000, 900);
        area.show();
    }
    void TearDown() override
    {
        KX2page_main.wait_send = nullptr;
        for (int image : {0, 1})
            page_destroy(&KX2node_ds402_factor, image);
    }
    Fct_page* make(int image)
    {
        page_create(&KX2node_ds402_factor, image, &area);
        link.take();
        return dynamic_cast<Fct_page*>(page_of(&KX2node_ds402_factor, image));
    }
    Kx2FakeLink link;
    QWidget area;
};

// Connected drive, disabled, PC in control: after confirmation the six factors go out in
// their fixed order, then the transfer dialog waits for them.
TEST_F(Kx2Factor, UpdateWritesTheSixFactorsInOrderThenWaits)
{
    KX2page_main.wait_send = [](std::uint16_t n) { waits.push_back(n); };
    make(0);
    TKX2Form_can_factor_tool dialog(&area);
    EXPECT_EQ(dialog.values[2]->text(), "16384");
    EXPECT_EQ(dialog.values[3]->text(), "15");
    ASSERT_TRUE(dialog.BitBtn_aggiorna->isEnabled());
    ExpectMessages confirm({"Factors data will be overwritten !"}, UI_ID_OK, ExpectMessages::Required);
    ExpectMessages done({"Factors updated !"}, UI_ID_OK, ExpectMessages::Required);
    dialog.BitBtn_aggiorna->click();
    const auto sent = link.take(4);
    const std::pair<std::uint16_t, std::uint8_t> objects[6] = {{0x6093, 1}, {0x6093, 2}, {0x6094, 1},
                                                               {0x6094, 2}, {0x6097, 1}, {0x6097, 2}};
    const std::uint32_t values[6] = {1, 1, 16384, 15, 16384, 15};
    ASSERT_EQ(sent.size(), 6u);
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(sent[k].index, objects[k].first);
        EXPECT_EQ(sent[k].subindex, objects[k].second);
        EXPECT_EQ(sent[k].value, values[k]);
        EXPECT_EQ(image32(0, OFF_FACTORS + 4 * k), values[k]);
    }
    EXPECT_EQ(waits, std::vector<std::uint16_t>{4});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Nothing is stored or sent while the drive is enabled or on Cancel.
TEST_F(Kx2Factor, UpdateRefusals)
{
    make(0);
    set_image32(0, OFF_FACTORS, 7);
    {
        SCOPED_TRACE("enabled");
        Qx.kx2.link.stat_flags = std::uint8_t(Qx.kx2.link.stat_flags | 0x20);
        TKX2Form_can_factor_tool dialog(&area);
        ExpectMessages refuse({"Disable the drive before sending the factors!"}, UI_ID_OK, ExpectMessages::Required);
        dialog.BitBtn_aggiorna->click();
        EXPECT_EQ(dialog.result(), 0);  // stays open
        Qx.kx2.link.stat_flags = std::uint8_t(Qx.kx2.link.stat_flags & ~0x20);
    }
    {
        SCOPED_TRACE("cancel");
        TKX2Form_can_factor_tool dialog(&area);
        ExpectMessages confirm({"Factors data will be overwritten !"}, UI_ID_CANCEL, ExpectMessages::Required);
        dialog.BitBtn_aggiorna->click();
    }
    {
        SCOPED_TRACE("image not read");
        link.set_image_read(false);
        TKX2Form_can_factor_tool dialog(&area);
        EXPECT_FALSE(dialog.BitBtn_aggiorna->isEnabled());
        link.set_image_read(true);
    }
    EXPECT_TRUE(link.take(4).empty());
    EXPECT_EQ(image32(0, OFF_FACTORS), 7u);
    EXPECT_TRUE(waits.empty());
}

// The drive file: the pairs go into image 1 at once and the page shows them; nothing
// is asked or sent and image 0 stays.
TEST_F(Kx2Factor, DriveFileChangesOnlyItsImage)
{
    auto* page = make(1);
    Qx.kx2.cur_image = 1;
    SetDat.fct[1].pos_kind_rot = 7;  // degree: 8192 / 45
    link.set_connected(false);
    TKX2Form_can_factor_tool dialog(&area);
    ASSERT_TRUE(dialog.BitBtn_aggiorna->isEnabled());
    ExpectMessages done({"Factors updated !"}, UI_ID_OK, ExpectMessages::Required);
    dialog.BitBtn_aggiorna->click();
    EXPECT_EQ(image32(1, OFF_FACTORS), 8192u);
    EXPECT_EQ(image32(1, OFF_FACTORS + 4), 45u);
    EXPECT_EQ(image32(1, OFF_FACTORS + 8), 16384u);
    EXPECT_EQ(image32(0, OFF_FACTORS), 0u);
    EXPECT_EQ(memo_of(page, "FlowPanel_position_factor_feed")->text(), "45");
    EXPECT_TRUE(link.take().empty());
}

// A factor that cannot be formed shows its overflow text and blocks the update, for the
// drive and for the file alike; no overflow box.
TEST_F(Kx2Factor, FailedFactorBlocksTheUpdate)
{
    for (int image : {0, 1}) {
        SCOPED_TRACE(image);
        Qx.kx2.cur_image = std::uint16_t(image);
        SetDat.fct[image].vel_kind_rot = 1;  // label: 65536 x 65535 turns per unit
        SetDat.fct[image].label_turns = 65535;
        SetDat.fct[image].label_units = 1;
        TKX2Form_can_factor_tool dialog(&area);
        EXPECT_EQ(dialog.values[0]->text(), "1");
        EXPECT_EQ(dialog.values[2]->text(), "Overflow calculation velocity factors!");
        EXPECT_EQ(dialog.values[4]->text(), "16384");
        EXPECT_FALSE(dialog.BitBtn_aggiorna->isEnabled());
        dialog.BitBtn_aggiornaClick();
        EXPECT_EQ(image32(image, OFF_FACTORS + 8), 0u);
    }
    EXPECT_TRUE(link.take(4).empty());
}

// The calculate button opens the dialog modally with the computed factors.
TEST_F(Kx2Factor, CalculateOpensTheDialog)
{
    auto* page = make(0);
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<TKX2Form_can_factor_tool*>(QApplication::activeModalWidget());
        if (d) {
            shown = d->values[3]->text() + "|" + d->windowTitle();
            d->BitBtn_close->click();
        }
    });
    page->BitBtn_calcola_fattori->click();
    EXPECT_EQ(shown, "15|Result calculation factors");
}

// A polarity box changes only its bit; the drive gets 607Eh with the whole byte, the
// file's image changes alone.
TEST_F(Kx2Factor, PolarityChangesOnlyItsBit)
{
    Qx.kx2.par[0].raw[OFF_POLARITY] = 0x41;
    Qx.kx2.par[1].raw[OFF_POLARITY] = 0x01;
    auto* p0 = make(0);
    EXPECT_EQ(named<QLabel>(p0, "Panel_polarity_dat")->text(), "41h");
    named<QCheckBox>(p0, "CheckBox_polarity_pos")->click();
    EXPECT_EQ(Qx.kx2.par[0].raw[OFF_POLARITY], 0xC1);
    EXPECT_EQ(named<QLabel>(p0, "Panel_polarity_dat")->text(), "C1h");
    auto sent = link.take(4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].index, 0x607E);
    EXPECT_EQ(sent[0].value, 0xC1u);
    named<QCheckBox>(p0, "CheckBox_polarity_vel")->click();
    EXPECT_EQ(Qx.kx2.par[0].raw[OFF_POLARITY], 0x81);

    auto* p1 = make(1);
    named<QCheckBox>(p1, "CheckBox_polarity_vel")->click();
    EXPECT_EQ(Qx.kx2.par[1].raw[OFF_POLARITY], 0x41);
    EXPECT_EQ(Qx.kx2.par[0].raw[OFF_POLARITY], 0x81);
    link.take(4);
    named<QCheckBox>(p1, "CheckBox_polarity_pos")->click();
    EXPECT_TRUE(link.take(4).empty());
}

// The page polls the six factors, then the polarity byte (607Eh); a polled byte that
// differs is taken whole, and both options and the byte's panel show it.
TEST_F(Kx2Factor, PollListAndPolarityRefresh)
{
    link.set_edit_state(0x01);
    Qx.kx2.par[0].raw[OFF_POLARITY] = 0x00;
    auto* p = make(0);
    link.tick(100);
    fb_tick(p);
    const auto reads = link.take(30);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].entries,
              (std::vector<std::pair<std::uint16_t, std::uint8_t>>{
                  {0x6093, 1}, {0x6093, 2}, {0x6094, 1}, {0x6094, 2}, {0x6097, 1}, {0x6097, 2}, {0x607E, 0}}));
    link.answer_list();
    Qx.kx2.par[4].raw[OFF_POLARITY] = 0xC3;
    link.tick(10);
    fb_tick(p);
    EXPECT_EQ(Qx.kx2.par[0].raw[OFF_POLARITY], 0xC3);
    EXPECT_TRUE(named<QCheckBox>(p, "CheckBox_polarity_pos")->isChecked());
    EXPECT_TRUE(named<QCheckBox>(p, "CheckBox_polarity_vel")->isChecked());
    EXPECT_EQ(named<QLabel>(p, "Panel_polarity_dat")->text(), "C3h");
}

// Kind combos, sheets and unit texts follow the motor type and the application.
TEST_F(Kx2Factor, UnitsByMotorTypeAndApplication)
{
    set_image16(0, 218, 1);  // linear motor
    set_image32(0, 200, 10000);
    auto* p = make(0);
    EXPECT_EQ(p->ComboBox_pos_unit_mis->count(), 8);
    EXPECT_EQ(p->ComboBox_acc_unit_mis->count(), 8);
    EXPECT_EQ(p->mech->Panel_passo_polare_dat->text(), "10.000");
    EXPECT_TRUE(p->mech->ComboBox_appl_mot_rotativo->isHidden());
    EXPECT_TRUE(p->mech->GroupBox_unita_mis_applicazione->isHidden());
    EXPECT_EQ(p->mech->PageControl_factor_tool->currentIndex(), 8);
    EXPECT_EQ(p->Panel_unita_pos_mis_mot->text(), "mm");
    EXPECT_EQ(p->Panel_label_unit_mis_rev->text(), "Pole pitches");

    set_image16(0, 218, 0);
    page_show_values(&KX2node_ds402_factor, 0);
    EXPECT_EQ(p->ComboBox_pos_unit_mis->count(), 11);
    EXPECT_EQ(p->ComboBox_vel_unit_mis->count(), 19);
    EXPECT_EQ(p->Panel_unita_vel_mis_mot->text(), "rpm");
    EXPECT_EQ(p->Panel_label_unit_mis_rev->text(), "Motor revolutions");

    struct Case {
        int app;
        bool vel_acc_shown;
        int pos_units;
        const char* first_unit;
    } cases[] = {{4, true, 8, "Rad"}, {1, false, 6, "cm"}, {0, true, 8, "Rad"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app);
        p->mech->ComboBox_appl_mot_rotativo->setCurrentIndex(c.app);
        EXPECT_EQ(SetDat.fct[0].app_kind, c.app);
        EXPECT_EQ(p->mech->PageControl_factor_tool->currentIndex(), c.app);
        EXPECT_EQ(!p->mech->Panel_type_appl_mot_rotativo_vel_acc->isHidden(), c.vel_acc_shown);
        EXPECT_EQ(p->mech->ComboBox_app_unit_mis_list->count(), c.pos_units);
        EXPECT_EQ(p->mech->ComboBox_app_unit_mis_list->itemText(0), c.first_unit);
    }

    // Application units reach the unit text of kind 0; the label those of kind 1.
    p->ComboBox_pos_unit_mis->setCurrentIndex(0);
    p->mech->ComboBox_app_unit_mis_list->setCurrentIndex(4);
    EXPECT_EQ(SetDat.fct[0].rot_pos_unit, 4);
    EXPECT_EQ(p->Panel_unita_pos_mis_mot->text(), "Deg");
    p->ComboBox_pos_unit_mis->setCurrentIndex(1);
    p->ComboBox_vel_unit_mis->setCurrentIndex(1);
    p->Edit_label_unit_mis_str->setText("mm");
    EXPECT_EQ(p->Panel_unita_pos_mis_mot->text(), "mm");
    EXPECT_EQ(p->Panel_unita_vel_mis_mot->text(), "mm/s");
    for (const QString& key : {QString("1"), QString("."), QString::fromUtf8("\u00b5")}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(p->Edit_label_unit_mis_str, &press);
    }
    EXPECT_EQ(p->Edit_label_unit_mis_str->text(), "mm");
    // The label takes five letters at most.
    p->Edit_label_unit_mis_str->setText("abcdef");
    EXPECT_EQ(p->Edit_label_unit_mis_str->text(), "abcde");
    EXPECT_STREQ(SetDat.fct[0].label, "abcde");

    // Nothing of the description goes to the drive.
    EXPECT_TRUE(link.take(4).empty());
}

// Save writes the record to the chosen file; Open reads it back into the record and
// the page shows it; a failed save shows its error and no "saved" box.
TEST_F(Kx2Factor, OpenAndSaveThroughTheFileDialog)
{
    ScratchDir dir;
    Qx.cm.drive_folder = dir.file("Inverter");
    auto* p = make(0);
    SetDat.fct[0].app_kind = 3;
    SetDat.fct[0].belt_teeth = 42;
    SetDat.fct[0].reserved[5] = 0x5A;
    const _Fct_Set saved = SetDat.fct[0];
    std::vector<UiFileRequest> asked;
    QString answer = QString::fromStdString(dir.file("Inverter/axis.ftl"));
    ui_set_file_hook([&](const UiFileRequest& r) {
        asked.push_back(r);
        return answer;
    });
    {
        ExpectMessages ok({"Data Saved !"}, UI_ID_OK, ExpectMessages::Required);
        p->BitBtn_save->click();
    }
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].folder, QString::fromStdString(dir.file("Inverter")));
    EXPECT_EQ(QFile(answer).size(), 108);

    factor_tool_init_settings(SetDat.fct[0]);
    page_show_values(&KX2node_ds402_factor, 0);
    p->BitBtn_open->click();
    ui_set_file_hook(nullptr);
    EXPECT_FALSE(asked[1].save);
    EXPECT_EQ(std::memcmp(&SetDat.fct[0], &saved, sizeof saved), 0);
    EXPECT_EQ(p->mech->ComboBox_appl_mot_rotativo->currentIndex(), 3);
    EXPECT_EQ(p->mech->PageControl_factor_tool->currentIndex(), 3);

    // A folder where the file should go: the write fails.
    answer = QString::fromStdString(dir.file("blocked.ftl"));
    ASSERT_TRUE(QDir().mkpath(answer));
    ui_set_file_hook([&](const UiFileRequest&) { return answer; });
    {
        ExpectMessages error([](const UiMessage& m) { return !m.text.contains("Data Saved"); }, UI_ID_OK,
                             ExpectMessages::Required);
        p->BitBtn_save->click();
    }
    ui_set_file_hook(nullptr);
}

}  // namespace

namespace {

// The page stays while the connected drive changes its fieldbus: redrawn, coloured and
// ticked for a drive without DS402 objects it names, polls and reports nothing.
TEST_F(Kx2Factor, PageOutlivingItsFieldbusStaysQuiet)
{
    auto* p = make(0);
    link.set_bus_type(KX2_BUS_MODBUS);
    page_create(&KX2node_ds402_factor, 0, &area);
    link.tick(100);
    p->tick();
    EXPECT_TRUE(link.take().empty());
}

}  // namespace
