// Motor page on the fake link: the V/Hz characteristic and its curve, Align, the
// in-cell edit of the table, the choice of the polled list, the live values, and a
// motor type the product line does not offer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <array>
#include <cstring>
#include <memory>

#include "Kx2fakelink.h"
#include "charts/DiagramxLt.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/files/Kx2files.h"
#include "kx2/main/KX2load_motor.h"
#include "kx2/pages/KX2Frm_motore.h"
#include "model/Kx2init.h"
#include "model/Kx2rt.h"

namespace {

void set_table(int image, std::array<std::uint16_t, 5> f, std::array<std::uint16_t, 5> v)
{
    for (int i = 0; i < 5; ++i) {
        kx2_set_image16(image, 570 + 2 * std::size_t(i), f[std::size_t(i)]);
        kx2_set_image16(image, 580 + 2 * std::size_t(i), v[std::size_t(i)]);
    }
}

std::array<std::uint16_t, 5> voltages(int image)
{
    std::array<std::uint16_t, 5> v{};
    for (int i = 0; i < 5; ++i)
        v[std::size_t(i)] = kx2_image16(image, 580 + 2 * std::size_t(i));
    return v;
}

void set_line(unsigned line) { SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18) | (line << 3)); }

class Kx2Motore : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        set_line(2);
        area.resize(620, 700);
        area.show();
        for (int image : {0, 1}) {
            kx2_set_image16(image, 212, 2);
            kx2_set_image16(image, 218, 3);
            set_table(image, {200, 400, 600, 800, 1000}, {100, 300, 500, 700, 900});
        }
    }
    void TearDown() override
    {
        for (int image : {0, 1})
            page_destroy(&KX2node_motore, image);
    }
    TKX2Frame_motore* show(int image)
    {
        page_create(&KX2node_motore, image, &area);
        link.take();
        return KX2motore_frame(image);
    }

    Kx2FakeLink link;
    QWidget area;
};

// The characteristic: below the first point on the line from the origin, between two
// points on their line, beyond the last point on the line to (100 %, 100 %) and flat at
// 100 % above it.
TEST_F(Kx2Motore, VhzVoltage)
{
    struct Case {
        std::array<std::uint16_t, 5> f, v;
        float x, percent;
    } cases[] = {
        {{200, 400, 600, 800, 1000}, {100, 300, 500, 700, 900}, 0.5f, 40.0f},
        {{200, 400, 600, 800, 1000}, {100, 300, 500, 700, 900}, 0.1f, 5.0f},
        {{200, 400, 600, 800, 1000}, {100, 300, 500, 700, 900}, 1.05f, 100.0f},
        {{200, 400, 600, 800, 1000}, {100, 300, 500, 700, 900}, 0.2f, 10.0f},
        {{200, 400, 600, 800, 800}, {100, 300, 500, 700, 700}, 0.8f, 70.0f},
        {{200, 400, 600, 700, 800}, {100, 300, 500, 600, 700}, 0.9f, 85.0f},
        {{200, 400, 600, 700, 800}, {100, 300, 500, 600, 700}, 1.0f, 100.0f},
        {{200, 400, 600, 700, 800}, {100, 300, 500, 600, 700}, 1.5f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        set_table(0, c.f, c.v);
        EXPECT_NEAR(KX2motore_vhz_voltage(0, c.x), c.percent, 1e-3);
    }
}

// The curve holds exactly the 200 points of the table shown, also after the table
// changed (a stale first point would shift it by one sample).
TEST_F(Kx2Motore, CurveIsRedrawnFromEmpty)
{
    TKX2Frame_motore* f = show(0);
    ASSERT_TRUE(f->Timer_chk->isActive());
    DiagramxLt& chart = *f->chart;
    auto check = [&] {
        ASSERT_EQ(chart.stored_count(), 200u);
        double x = 0;
        for (std::uint32_t k = 0; k < 200; ++k, x += 0.55)
            ASSERT_NEAR(chart.value(chart.ring_add(chart.first, k), 0), KX2motore_vhz_voltage(0, float(x * 0.01)), 1e-4)
                << "sample " << k;
    };
    check();
    set_table(0, {100, 300, 500, 700, 900}, {200, 400, 600, 800, 950});
    f->Timer_chkTimer();
    check();
    EXPECT_NEAR(chart.value(chart.ring_add(chart.first, 199), 0), 100.0, 1e-6);
    EXPECT_EQ(chart.trace_width, 2u);
    EXPECT_EQ(chart.time_step, 0.55);
}

// Align sets the points after the selected one on the line to (100 %, 100 %); on row 5
// only V5 := 100 % when F5 is 100 %. A point already at 100 % has no slope: nothing
// changes. Results stay within 0..100.0 %. Image 0 writes all five voltages.
TEST_F(Kx2Motore, Align)
{
    struct Case {
        const char* name;
        std::array<std::uint16_t, 5> f, v;
        int row;
        std::array<std::uint16_t, 5> after;
        bool writes;
    } cases[] = {
        {"row 2", {100, 200, 400, 600, 800}, {50, 100, 0, 0, 0}, 2, {50, 100, 325, 550, 775}, true},
        {"row 5 at 100 %", {100, 200, 400, 600, 1000}, {50, 100, 0, 0, 0}, 5, {50, 100, 0, 0, 1000}, true},
        {"row 5 below 100 %", {100, 200, 400, 600, 800}, {50, 100, 0, 0, 0}, 5, {50, 100, 0, 0, 0}, false},
        {"F(k) at 100 %", {100, 200, 1000, 1000, 1000}, {50, 100, 300, 0, 0}, 3, {50, 100, 300, 0, 0}, false},
        {"F(k) beyond 100 %", {100, 200, 1200, 1300, 1400}, {50, 100, 300, 0, 0}, 3, {50, 100, 300, 0, 0}, false},
        {"clamped high", {100, 200, 400, 600, 2000}, {50, 100, 0, 0, 0}, 2, {50, 100, 325, 550, 1000}, true},
        {"capped", {100, 200, 400, 600, 800}, {50, 1200, 0, 0, 0}, 2, {50, 1200, 1000, 1000, 1000}, true},
        {"not below 0", {100, 990, 1200, 1300, 1400}, {50, 1100, 0, 0, 0}, 2, {50, 1100, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKX2Frame_motore* f = show(0);
        set_table(0, c.f, c.v);
        f->StringGrid_VHz_dati->setCurrentCell(c.row, 2);
        link.take();
        f->Popup_Allinea_VHzClick();
        EXPECT_EQ(voltages(0), c.after);
        EXPECT_EQ(link.take(4).size(), c.writes ? 5u : 0u);
        page_destroy(&KX2node_motore, 0);
    }
    // The drive file changes its own image and sends nothing.
    TKX2Frame_motore* f = show(1);
    set_table(1, {100, 200, 400, 600, 800}, {50, 100, 0, 0, 0});
    f->StringGrid_VHz_dati->setCurrentCell(2, 1);
    f->Popup_Allinea_VHzClick();
    EXPECT_EQ(voltages(1), (std::array<std::uint16_t, 5>{50, 100, 325, 550, 775}));
    EXPECT_TRUE(link.take().empty());
}

// The in-cell edit binds to the cell's point with the range that keeps the frequencies
// rising; a commit of image 0 writes the point.
TEST_F(Kx2Motore, InCellEditRanges)
{
    TKX2Frame_motore* f = show(0);
    struct Case {
        int row, col;
        std::size_t offset;
        double min, max;
    } cases[] = {
        {1, 1, 570, 0, 399},    {2, 1, 572, 201, 599}, {3, 1, 574, 401, 799}, {4, 1, 576, 601, 999},
        {5, 1, 578, 801, 1000}, {1, 2, 580, 0, 1000},  {5, 2, 588, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
        f->StringGrid_VHz_dati->setCurrentCell(c.row, c.col);
        Kx2Edit* e = f->grid_edit.get();
        EXPECT_FALSE(f->FlowPanel_dat_grid_u16->isHidden());
        EXPECT_EQ(static_cast<void*>(e->bound), Qx.kx2.par[0].raw + c.offset);
        EXPECT_EQ(e->raw_min, c.min);
        EXPECT_EQ(e->raw_max, c.max);
        EXPECT_EQ(e->decimals, 1);
    }
    // A frequency outside the open interval of its neighbours is refused.
    f->StringGrid_VHz_dati->setCurrentCell(2, 1);
    {
        ExpectMessages box([](const UiMessage&) { return true; }, UI_ID_OK, ExpectMessages::Required);
        f->grid_edit->memo->setText(memoupdwx::format_value(60.0, 1));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(f->grid_edit->memo, &press);
    }
    EXPECT_EQ(kx2_image16(0, 572), 400);
    link.take();
    f->grid_edit->memo->setText(memoupdwx::format_value(45.0, 1));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(f->grid_edit->memo, &press);
    EXPECT_EQ(kx2_image16(0, 572), 450);
    EXPECT_EQ(link.take(4).size(), 1u);

    // With the drive not answering the table takes no input; back when it answers.
    link.set_edit_state(0);
    f->Timer_chkTimer();
    EXPECT_TRUE(f->FlowPanel_dat_grid_u16->isHidden());
    link.set_edit_state(1);
    f->Timer_chkTimer();
    EXPECT_FALSE(f->FlowPanel_dat_grid_u16->isHidden());
}

// The polled list by motor type and fieldbus, with its dictionary selector, at most one
// request per 100 ms.
TEST_F(Kx2Motore, PollListChoice)
{
    struct Case {
        std::uint16_t type, bus;
        std::uint16_t count;  // 0: nothing polled
        std::uint8_t selector;
    } cases[] = {
        {0, KX2_BUS_NONE, 17, 1},
        {1, KX2_BUS_MODBUS, 17, 1},
        {2, KX2_BUS_CANOPEN, 16, 2},
        {0, KX2_BUS_ETHERCAT, 16, 2},
        {0, KX2_BUS_PROFINET, 16, 3},
        {1, KX2_BUS_PROFIBUS, 16, 3},
        {0, 6, 0, 0},
        {3, KX2_BUS_NONE, 23, 0},
        {3, KX2_BUS_CANOPEN, 23, 0},
        {4, KX2_BUS_MODBUS, 25, 0},
        {4, KX2_BUS_PROFINET, 25, 0},
        {5, KX2_BUS_NONE, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " on bus " + std::to_string(c.bus));
        link.set_bus_type(c.bus);
        kx2_set_image16(0, 218, c.type);
        std::uint16_t count = 0;
        std::uint8_t selector = 0;
        const _Obj_Item* list = KX2motore_poll_list(&count, &selector);
        EXPECT_EQ(list != nullptr, c.count != 0);
        if (!list)
            continue;
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(selector, c.type >= 3 ? KX2get_bus_dict(c.bus) : c.selector);
    }

    link.set_bus_type(KX2_BUS_CANOPEN);
    kx2_set_image16(0, 218, 4);
    link.set_polled16(218, 4);  // the drive's own type, which the refresh takes
    TKX2Frame_motore* f = show(0);
    ASSERT_TRUE(f->Timer_com->isActive());
    std::vector<std::int64_t> sent;
    const std::int64_t t0 = link.now();
    for (int i = 0; i <= 30; ++i) {
        f->Timer_comTimer();
        for (const Kx2Request& r : link.take(30)) {
            sent.push_back(link.now() - t0);
            EXPECT_EQ(r.count, 25);
        }
        link.answer_list();
        link.tick(10);
    }
    EXPECT_EQ(sent, (std::vector<std::int64_t>{0, 110, 220}));
}

// Live values of the field-oriented mode: shown from the drive record at show time, a
// differing answer is shown by the next tick; the drive file shows "---" and never polls.
TEST_F(Kx2Motore, LiveValues)
{
    KX2rt.flux_nom = 1234;
    KX2rt.foc_ts = 57;
    TKX2Frame_motore* f = show(0);
    EXPECT_EQ(f->live_dat[0]->text(), memoupdwx::format_value(12.34, 2));
    EXPECT_EQ(f->live_dat[5]->text(), memoupdwx::format_value(5.7, 1));
    KX2rt.cur_iq_max_l = 250;
    f->Timer_comTimer();
    EXPECT_EQ(f->live_dat[4]->text(), memoupdwx::format_value(2.5, 2));

    TKX2Frame_motore* file = show(1);
    for (QLabel* l : file->live_dat)
        EXPECT_EQ(l->text(), "---");
    EXPECT_FALSE(file->Timer_com->isActive());
    file->Timer_comTimer();
    EXPECT_TRUE(link.take().empty());
}

// A type the line does not offer (an induction type outside QEM) is shown as not
// supported and kept: showing the page writes nothing. Choosing a type in the list
// changes and sends it. On QEM the type is shown as it is.
TEST_F(Kx2Motore, UnofferedTypeIsShownNotChanged)
{
    for (unsigned line : {0u, 1u}) {
        SCOPED_TRACE(line);
        set_line(line);
        kx2_set_image16(0, 218, 4);
        TKX2Frame_motore* f = show(0);
        EXPECT_TRUE(link.take().empty()) << "showing the page wrote to the drive";
        EXPECT_EQ(kx2_image16(0, 218), 4);
        EXPECT_EQ(f->ComboBox_motor_type->count(), 3);
        EXPECT_EQ(f->ComboBox_motor_type->currentIndex(), -1);
        EXPECT_TRUE(f->ComboBox_motor_type->placeholderText().contains("not supported"));
        EXPECT_EQ(f->PageControl_asincrono->currentWidget(), f->TabSheet_Asincrono_FOC);

        f->ComboBox_motor_type->setCurrentIndex(0);
        f->ComboBox_motor_typeChange();
        EXPECT_EQ(kx2_image16(0, 218), 0);
        const auto writes = link.take(4);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].value, 0u);
        EXPECT_EQ(f->PageControl_mot->currentWidget(), f->TabSheet_set_dati_I);
        page_destroy(&KX2node_motore, 0);
    }
    set_line(2);
    kx2_set_image16(0, 218, 4);
    TKX2Frame_motore* f = show(0);
    EXPECT_EQ(f->ComboBox_motor_type->count(), 5);
    EXPECT_EQ(f->ComboBox_motor_type->currentIndex(), 4);
    EXPECT_TRUE(link.take(4).empty());
}

// Layout by motor type: rows of the first sheet and the sheet shown.
TEST_F(Kx2Motore, LayoutByType)
{
    struct Case {
        std::uint16_t type;
        bool poles, linear, flux, pitch, async;
        bool second_sheet;
    } cases[] = {
        {0, true, false, true, false, false, false},   {1, false, true, true, true, false, false},
        {2, false, false, false, false, false, false}, {3, true, false, false, false, true, true},
        {4, true, false, false, false, true, true},
    };
    TKX2Frame_motore* f = show(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        kx2_set_image16(1, 218, c.type);
        page_show_values(&KX2node_motore, 1);
        EXPECT_EQ(!f->Panel_poli_motore->isHidden() && !f->ComboBox_poli_motore_rotativo->isHidden(), c.poles);
        EXPECT_EQ(!f->Panel_poli_motore_linear->isHidden(), c.linear);
        EXPECT_EQ(!f->edit_at(244)->parent->isHidden(), c.flux);
        EXPECT_EQ(!f->pitch->parent->isHidden(), c.pitch);
        EXPECT_EQ(!f->Panel_async_par_cm->isHidden(), c.async);
        EXPECT_EQ(f->PageControl_mot->currentWidget() == f->TabSheet_set_dati_II, c.second_sheet);
    }
}

}  // namespace

namespace {
// The page of each motor type as a user sees it, in each language: every picture is
// drawn; with VANTREL_SHOT_DIR set they are saved there to be looked at.
TEST_F(Kx2Motore, PicturesOfEveryType)
{
    const QString dir = qEnvironmentVariable("VANTREL_SHOT_DIR");
    link.set_bus_type(KX2_BUS_MODBUS);
    for (std::uint16_t type = 0; type < 5; ++type)
        for (int lang : {0, 1, 2}) {
            SetDat.language = std::uint8_t(lang);
            kx2_set_image16(0, 218, type);
            page_destroy(&KX2node_motore, 0);
            TKX2Frame_motore* f = show(0);
            f->Timer_chkTimer();
            const QPixmap shot = f->grab();
            ASSERT_FALSE(shot.isNull());
            EXPECT_EQ(f->group->title(), lang == 0 ? "Dati Motore" : lang == 1 ? "Motor Data" : "Donn\u00e9es Moteur");
            if (!dir.isEmpty())
                shot.save(dir + QStringLiteral("/motore_type%1_lang%2.png").arg(type).arg(lang));
        }
}
}  // namespace

// Field 212 holds pole pairs. The page, the motor editor and the motor file show and
// keep the same count: the page and the editor list poles ("2" .. "50"), a choice
// stores its pairs, and the file keeps the field as it is. The calibration stores the
// pairs it measured in image 0 (a pole value of 4 is shown there as 8) and redisplays
// the page, which must then show 8 too.
TEST_F(Kx2Motore, PoleCountReadsAlikeOnPageEditorAndFile)
{
    KX2ver_set_id_version();
    KX2drv_id_select(1);
    ScratchDir dir;
    const QString path = QString::fromStdString(dir.file("poles.mot"));
    auto block16 = [](std::size_t offset) {
        return reinterpret_cast<std::uint16_t*>(Qx.kx2.motor_block + (offset - KX2MOTOR_BLOCK_START));
    };
    struct Case {
        std::uint16_t pairs;
        const char* shown;
    } cases[] = {{1, "2"}, {3, "6"}, {4, "8"}, {25, "50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // the motor file written from the editor's block and read back
        *block16(212) = c.pairs;
        ASSERT_TRUE(KX2main_write_motor_file(path, Qx.kx2.motor_block));
        *block16(212) = 0;
        ASSERT_TRUE(KX2motfile_load(nullptr, path, Qx.kx2.motor_block));
        EXPECT_EQ(*block16(212), c.pairs);

        std::memcpy(Qx.kx2.motor_saved, Qx.kx2.motor_block, KX2MOTOR_BLOCK_SIZE);
        auto editor = std::make_unique<TKX2Form_load_motor>(nullptr);
        editor->show();
        EXPECT_EQ(editor->ComboBox_poli_motore_rotativo->currentText(), c.shown);

        // the drive file's image with that motor block, and image 0 as the calibration leaves it
        std::memcpy(Qx.kx2.par[1].raw + KX2MOTOR_BLOCK_START, Qx.kx2.motor_block, KX2MOTOR_BLOCK_SIZE);
        kx2_set_image16(0, 212, c.pairs);
        for (int image : {1, 0}) {
            SCOPED_TRACE(image);
            TKX2Frame_motore* f = show(image);
            ASSERT_TRUE(f);
            page_show_values(&KX2node_motore, image);
            EXPECT_EQ(f->ComboBox_poli_motore_rotativo->currentText(), c.shown);
            EXPECT_EQ(f->ComboBox_poli_motore_rotativo->count(), 25);
            page_destroy(&KX2node_motore, image);
        }

        // choosing a count stores its pairs, on the page and in the editor
        TKX2Frame_motore* f = show(1);
        ASSERT_TRUE(f);
        kx2_set_image16(1, 212, 0);
        const int at = f->ComboBox_poli_motore_rotativo->findText(c.shown);
        f->ComboBox_poli_motore_rotativo->setCurrentIndex(at);
        emit f->ComboBox_poli_motore_rotativo->activated(at);
        EXPECT_EQ(kx2_image16(1, 212), c.pairs);
        *block16(212) = 0;
        editor->ComboBox_poli_motore_rotativo->setCurrentIndex(at);
        emit editor->ComboBox_poli_motore_rotativo->activated(at);
        EXPECT_EQ(*block16(212), c.pairs);
        page_destroy(&KX2node_motore, 1);
    }
}
