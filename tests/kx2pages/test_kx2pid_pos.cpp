// Position loop page on the fake link: what shows by the position feedback source, the
// positioning mode and the product line; what edits and combos write; the counts per
// turn; the polled values and live positions; the resolver state; when the diagram is
// drawn again; the drive-file page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "Kx2fakelink.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/pages/KX2Frm_pid_pos.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {

void choose(QComboBox* c, int index)
{
    c->setCurrentIndex(index);
    emit c->activated(index);
}

void set_image32(int image, std::size_t off, std::uint32_t v) { std::memcpy(Qx.kx2.par[image].raw + off, &v, 4); }
std::uint32_t image32(int image, std::size_t off)
{
    std::uint32_t v;
    std::memcpy(&v, Qx.kx2.par[image].raw + off, 4);
    return v;
}

// The positioning mode of the connected drive (no fieldbus): its control-mode byte.
void set_drive_mode(std::int8_t mode)
{
    std::lock_guard<std::mutex> g(Qx.kx2.link.data_lock);
    Qx.kx2.link.stat.ctrl_type = mode;
}

void set_live32(void* field, std::int32_t v) { std::memcpy(field, &v, 4); }
void set_live16(void* field, std::uint16_t v) { std::memcpy(field, &v, 2); }

class Kx2PidPos : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        SetDat.kx2_flags = 0;
        area.resize(600, 800);
        area.show();
        kx2_set_image16(0, 546, 1);
        kx2_set_image16(1, 546, 1);
        set_image32(0, 1472, 1);
        set_image32(1, 1472, 1);
        set_image32(0, 1512, 1024);
        set_image32(1, 1512, 1024);
    }
    void TearDown() override
    {
        page_destroy(&KX2node_pid_pos, 0);
        page_destroy(&KX2node_pid_pos, 1);
    }
    TKX2Frame_pid_pos* open(int image = 0)
    {
        page_create(&KX2node_pid_pos, image, &area);
        link.take();
        return KX2pid_pos_frame(image);
    }

    Kx2FakeLink link;
    QWidget area;
};

// ---- layout -----------------------------------------------------------------------------------

// Which settings show by the position feedback source (1510), the motor feedback (242)
// and the positioning mode, and whether the diagram takes the external path.
TEST_F(Kx2PidPos, LayoutBySourceAndMode)
{
    enum Sheet { NONE, ENCODER, SSI, RESOLVER };
    struct Case {
        std::uint16_t source, feedback;
        std::int8_t mode;
        bool sensor_rows, hall_row, end_row;
        Sheet sheet;
        std::uint8_t flag;
    } cases[] = {
        {0, 0, 3, false, false, false, NONE, 0},    {1, 0, 3, true, false, true, ENCODER, 1},
        {1, 0, 2, true, false, false, ENCODER, 0},  // gear mode: the reference encoder
        {1, 0, 4, true, false, false, ENCODER, 0},  // cam mode
        {2, 0, 3, true, true, true, ENCODER, 0},    // the motor's encoder itself
        {2, 1, 3, true, true, true, ENCODER, 0},    {2, 2, 3, true, true, true, ENCODER, 1},
        {3, 3, 2, true, false, false, SSI, 0},      {3, 0, 2, true, false, false, SSI, 1},
        {4, 5, 4, true, false, false, RESOLVER, 0}, {4, 0, 3, true, false, true, RESOLVER, 1},
        {2, 0, 0, true, true, true, ENCODER, 1},  // not positioning: always the external path
    };
    TKX2Frame_pid_pos* f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << ", feedback " << c.feedback << ", mode "
                                        << int(c.mode));
        kx2_set_image16(0, 1510, c.source);
        kx2_set_image16(0, 242, c.feedback);
        // The end-position row keeps its state in modes other than 2, 3 and 4.
        set_drive_mode(c.end_row ? 3 : 2);
        page_show_values(&KX2node_pid_pos, 0);
        set_drive_mode(c.mode);
        page_show_values(&KX2node_pid_pos, 0);
        EXPECT_EQ(f->Panel_pos_estern_sensor_par->isVisibleTo(f), c.sensor_rows);
        if (c.sensor_rows) {
            EXPECT_EQ(f->Panel_enc_type_input_hall->isVisibleTo(f), c.hall_row);
            EXPECT_EQ(f->Panel_mode_end_quota->isVisibleTo(f), c.end_row);
            QWidget* sheets[] = {nullptr, f->TabSheet_pos_ext_encoder, f->TabSheet_pos_ext_encod_SSI,
                                 f->TabSheet_pos_ext_resolv};
            EXPECT_EQ(f->PageControl_pos_ext_sensor->currentWidget(), sheets[c.sheet]);
        }
        EXPECT_EQ(f->flag, c.flag);
        if (c.source != 0) {  // without a source the layout gives 0 whatever the rule says
            EXPECT_EQ(KX2pid_pos_sensor_flag(0, unsigned(c.mode == 0 ? 255 : c.mode)), c.flag);
        }
    }
}

// The page shrinks without an external sensor, and get_size reports what it shows.
TEST_F(Kx2PidPos, PageSizeFollowsTheSource)
{
    set_drive_mode(3);
    kx2_set_image16(0, 1510, 1);
    TKX2Frame_pid_pos* f = open();
    _Page_Size with{}, without{};
    page_get_size(&KX2node_pid_pos, 0, &with);
    choose(f->ComboBox_type_feedback_pos, 0);
    page_get_size(&KX2node_pid_pos, 0, &without);
    EXPECT_LT(without.height, with.height - 100);
    EXPECT_EQ(without.height, f->Panel_frm->height());
    EXPECT_EQ(with.style, 3);
    EXPECT_GE(f->height(), f->Panel_frm->height());
    // Everything it shows fits.
    for (QWidget* w : {static_cast<QWidget*>(f->Panel_pos_mis_ext_str), static_cast<QWidget*>(f->Image_block_control)})
        EXPECT_LE(w->mapTo(f->Panel_frm, QPoint(0, w->height())).y(), f->Panel_frm->height());
}

// The source items name the connectors of the product line; a source without an item
// (SSI encoder, resolver) selects nothing and hands the diagram an empty text.
TEST_F(Kx2PidPos, SourceItemsByProductLine)
{
    struct Case {
        std::uint8_t line;
        const char *reference, *feedback;
    } cases[] = {
        {0, "Encoder reference - J3", "Encoder feedback - J4"},
        {1, "Encoder reference - J4", "Encoder feedback - J5"},
        {2, "Encoder reference - J7", "Encoder feedback - J5"},
    };
    TKX2Frame_pid_pos* f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.line));
        SetDat.kx2_flags = std::uint8_t(c.line << 3);
        page_set_texts(&KX2node_pid_pos, 0);
        QComboBox* box = f->ComboBox_type_feedback_pos;
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->itemText(0), "Motor feedback");
        EXPECT_EQ(box->itemText(1), c.reference);
        EXPECT_EQ(box->itemText(2), c.feedback);
    }
    SetDat.language = 2;
    page_set_texts(&KX2node_pid_pos, 0);
    EXPECT_EQ(f->ComboBox_type_feedback_pos->itemText(1), QString::fromUtf8("Encodeur r\u00e9f\u00e9rences - J7"));
    kx2_set_image16(0, 1510, 4);
    page_show_values(&KX2node_pid_pos, 0);
    EXPECT_EQ(f->ComboBox_type_feedback_pos->currentIndex(), -1);
    EXPECT_EQ(f->drawn.feedback_text, QString());
}

// ---- what the user's changes write ------------------------------------------------------------

// Each combo stores its item in its field (the other bits of a flag word unchanged) and
// queues one write of that field; on the drive file only image 1 changes.
TEST_F(Kx2PidPos, CombosWriteTheirFields)
{
    struct Case {
        const char* name;
        QComboBox* TKX2Frame_pid_pos::*box;
        int item;
        std::size_t offset;
        std::uint16_t before, after;
    } cases[] = {
        {"source", &TKX2Frame_pid_pos::ComboBox_type_feedback_pos, 2, 1510, 0, 2},
        {"frequency mode", &TKX2Frame_pid_pos::ComboBox_encder_freq_mode, 2, 1466, 0xF0F9, 0xF0FA},
        {"end position", &TKX2Frame_pid_pos::ComboBox_mode_end_quota, 1, 1466, 0xF0F9, 0xF0FD},
        {"encoder input", &TKX2Frame_pid_pos::ComboBox_enc_type_input_hall, 1, 216, 0x1234, 0x123C},
        {"resolution", &TKX2Frame_pid_pos::ComboBox_resolv_pos_resolution, 1, 216, 0x12C4, 0x1244},
        {"pole pairs", &TKX2Frame_pid_pos::ComboBox_resolver_cp, 3, 546, 1, 4},
    };
    for (int image : {0, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " on image " << image);
            kx2_set_image16(0, c.offset, c.before);
            kx2_set_image16(1, c.offset, c.before);
            TKX2Frame_pid_pos* f = open(image);
            choose(f->*c.box, c.item);
            EXPECT_EQ(kx2_image16(image, c.offset), c.after);
            EXPECT_EQ(kx2_image16(1 - image, c.offset), c.before);
            const auto writes = link.take(4);
            if (image == 0) {
                ASSERT_EQ(writes.size(), 1u);
                EXPECT_EQ(writes[0].value, c.after);
            } else {
                EXPECT_TRUE(writes.empty());
            }
            page_destroy(&KX2node_pid_pos, image);
        }
    // The hex panels show the words as they are now.
    TKX2Frame_pid_pos* f = open();
    EXPECT_EQ(f->Panel_flgx_mode_end_quota->text(), "F0F9h");
    EXPECT_EQ(f->Panel_par_cm_vel_flg_dat_freq_modo->text(), "F0F9h");
    EXPECT_EQ(f->Panel_par_mot_flg_resolv_pos_resolution->text(), "12C4h");
    choose(f->ComboBox_resolv_pos_resolution, 0);
    EXPECT_EQ(f->Panel_par_mot_flg_enc_type_input_hall->text(), "1204h");
    EXPECT_EQ(f->ComboBox_resolver_cp->itemText(3), "8") << "twice the pole pairs";
}

// The edits take values at the ends of their ranges and refuse one beyond; the 32-bit
// gear ratio writes its whole value.
TEST_F(Kx2PidPos, EditRanges)
{
    TKX2Frame_pid_pos* f = open();
    struct Case {
        const char* name;
        std::function<void(const QString&)> type;
        std::size_t offset;
        bool wide;
        const char *low, *high, *below, *above;
    } cases[] = {
        {"Kp", [f](const QString& t) { type_enter(f->kp, t); }, 1370, false, "0", "4000", nullptr, "4001"},
        {"pulses", [f](const QString& t) { type_enter(f->pulses.get(), t); }, 1512, true, "128", "65536", "127",
         "65537"},
        {"single turn", [f](const QString& t) { type_enter(f->single_turn, t); }, 208, false, "4", "31", "3", "32"},
        {"multi turn", [f](const QString& t) { type_enter(f->multi_turn, t); }, 210, false, "0", "31", nullptr, "32"},
        {"numerator", [f](const QString& t) { type_enter(f->gear_num.get(), t); }, 1468, true, "0", "4294967295",
         nullptr, nullptr},
        {"denominator", [f](const QString& t) { type_enter(f->gear_den.get(), t); }, 1472, true, "1", "4294967295", "0",
         nullptr},
    };
    auto value = [](const Case& c) { return c.wide ? image32(0, c.offset) : kx2_image16(0, c.offset); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* ok : {c.low, c.high}) {
            link.take();
            c.type(QString::fromLatin1(ok));
            EXPECT_EQ(value(c), std::stoul(ok));
            const auto writes = link.take(4);
            ASSERT_EQ(writes.size(), 1u);
            EXPECT_EQ(writes[0].value, std::stoul(ok));
        }
        for (const char* bad : {c.below, c.above}) {
            if (!bad)
                continue;
            const std::uint32_t kept = value(c);
            {
                ExpectMessages refused([](const UiMessage& m) { return m.text.contains("must be between"); }, UI_ID_OK,
                                       ExpectMessages::Required);
                c.type(QString::fromLatin1(bad));
            }
            EXPECT_EQ(value(c), kept);
        }
    }
}

// Counts per turn: four per pulse with A-B channels, the pulses otherwise; Timer_chk
// follows changes of either.
TEST_F(Kx2PidPos, CountsPerTurn)
{
    kx2_set_image16(0, 1466, 0);
    TKX2Frame_pid_pos* f = open();
    EXPECT_EQ(f->Panel_encoder_risoluzione_giro_dat->text(), "4096");
    choose(f->ComboBox_encder_freq_mode, 1);
    f->Timer_chkTimer();
    EXPECT_EQ(f->Panel_encoder_risoluzione_giro_dat->text(), "1024");
    type_enter(f->pulses.get(), "65536");
    f->Timer_chkTimer();
    EXPECT_EQ(f->Panel_encoder_risoluzione_giro_dat->text(), "65536");
    choose(f->ComboBox_encder_freq_mode, 0);
    f->Timer_chkTimer();
    EXPECT_EQ(f->Panel_encoder_risoluzione_giro_dat->text(), "262144");
}

// The frequency mode changes what the main window's live values mean: they are shown
// again from scratch, whether the user or the drive changed it.
TEST_F(Kx2PidPos, FrequencyModeRefreshesTheMainLiveValues)
{
    static int invalidated;
    invalidated = 0;
    KX2pid_pos_hooks.invalidate_live_values = [] { ++invalidated; };
    link.set_bus_type(KX2_BUS_MODBUS);
    kx2_set_image16(0, 1466, 0);
    TKX2Frame_pid_pos* f = open();
    choose(f->ComboBox_encder_freq_mode, 2);
    EXPECT_EQ(invalidated, 1);
    link.set_polled16(1466, 0x0001);
    f->Timer_comTimer();
    EXPECT_GE(invalidated, 2);
    EXPECT_EQ(f->ComboBox_encder_freq_mode->currentIndex(), 1);
    KX2pid_pos_hooks = {};
}

TEST_F(Kx2PidPos, ResetResolverSendsItsCommand)
{
    kx2_set_image16(0, 1510, 4);
    TKX2Frame_pid_pos* f = open();
    f->BitBtn_reset_resolver->click();
    const auto sent = link.take(8);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].code, 11);
    EXPECT_EQ(sent[0].value, 1u);
}

// ---- polling -----------------------------------------------------------------------------------

// Without fieldbus or with Modbus the 32-bit values go as two registers (19 entries),
// with the other fieldbuses as one object (14).
TEST_F(Kx2PidPos, ListLengthByFieldbus)
{
    struct Case {
        std::uint16_t bus;
        std::size_t entries;
    } cases[] = {{KX2_BUS_NONE, 19}, {KX2_BUS_MODBUS, 19}, {KX2_BUS_CANOPEN, 14}, {KX2_BUS_PROFINET, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bus);
        link.set_bus_type(c.bus);
        TKX2Frame_pid_pos* f = open();
        EXPECT_EQ(f->Timer_com->interval(), 10);
        link.answer_list();
        link.tick(100);
        f->Timer_comTimer();
        const auto reads = link.take(30);
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].entries.size(), c.entries);
        page_destroy(&KX2node_pid_pos, 0);
    }
}

// What a fieldbus master changed shows on the page without being written back; the
// measured positions always follow the drive.
TEST_F(Kx2PidPos, PolledValuesShowWithoutEcho)
{
    link.set_bus_type(KX2_BUS_MODBUS);
    kx2_set_image16(0, 216, 0x0001);
    TKX2Frame_pid_pos* f = open();
    std::memcpy(Qx.kx2.par[4].raw, Qx.kx2.par[0].raw, sizeof Qx.kx2.par[0].raw);
    link.set_polled16(1370, 321);
    set_image32(4, 1468, 70000);
    link.set_polled16(546, 3);
    link.set_polled16(216, 0x00C9);  // input bit 3 and resolution bits 6-7
    link.set_polled16(1466, 0x0004);
    set_live32(&KX2rt.pos_measured_motor_l, -123456);
    set_live32(&KX2rt.pos_measured_ext_l, 789);
    link.answer_list();
    link.tick(100);
    f->Timer_comTimer();
    EXPECT_EQ(f->kp->memo->text(), "321");
    EXPECT_EQ(f->gear_num->memo->text(), "70000");
    EXPECT_EQ(image32(0, 1468), 70000u);
    EXPECT_EQ(f->ComboBox_resolver_cp->currentIndex(), 2);
    EXPECT_EQ(f->ComboBox_enc_type_input_hall->currentIndex(), 1);
    EXPECT_EQ(f->ComboBox_resolv_pos_resolution->currentIndex(), 3);
    EXPECT_EQ(f->ComboBox_mode_end_quota->currentIndex(), 1);
    EXPECT_EQ(f->Panel_par_mot_flg_resolv_pos_resolution->text(), "00C9h");
    EXPECT_EQ(f->Panel_pos_mis_mot_dat->text(), "-123456");
    EXPECT_EQ(f->Panel_pos_mis_ext_dat->text(), "789");
    EXPECT_TRUE(link.take(4).empty());

    // Under the PC's own editing the parameters stay, the positions still follow.
    link.set_edit_state(0x09);
    link.set_polled16(1370, 5);
    set_live32(&KX2rt.pos_measured_ext_l, 790);
    link.tick(100);
    f->Timer_comTimer();
    EXPECT_EQ(kx2_image16(0, 1370), 321);
    EXPECT_EQ(f->Panel_pos_mis_ext_dat->text(), "790");
}

// The resolver state shows "Ok" green for 0 and "Error" bold red otherwise, rewritten
// only when it changes.
TEST_F(Kx2PidPos, ResolverState)
{
    kx2_set_image16(0, 1510, 4);
    TKX2Frame_pid_pos* f = open();
    QLabel* l = f->Panel_resolv_stato_dat;
    int previous = -1;
    for (std::uint16_t state : {0, 5, 5, 0}) {
        SCOPED_TRACE(state);
        set_live16(&KX2rt.resolver_state_l, state);
        link.tick(100);
        f->Timer_comTimer();
        l->setText("x");
        f->Timer_chkTimer();
        if (state == previous) {
            EXPECT_EQ(l->text(), "x") << "an unchanged state is not rewritten";
            continue;
        }
        previous = state;
        EXPECT_EQ(l->text(), state ? "Error" : "Ok");
        EXPECT_EQ(l->font().bold(), state != 0);
        EXPECT_EQ(l->palette().color(QPalette::WindowText), ui_color(state ? CL_RED : CL_GREEN));
    }
}

// ---- diagram -----------------------------------------------------------------------------------

// The diagram is drawn again when one of its inputs changed, at the next Timer_chk, and
// not otherwise.
TEST_F(Kx2PidPos, DiagramRedrawsOnlyOnChange)
{
    link.set_bus_type(KX2_BUS_MODBUS);
    set_drive_mode(3);
    TKX2Frame_pid_pos* f = open();
    std::memcpy(Qx.kx2.par[4].raw, Qx.kx2.par[0].raw, sizeof Qx.kx2.par[0].raw);
    f->Timer_chkTimer();
    const unsigned settled = f->draws;
    f->Timer_chkTimer();
    EXPECT_EQ(f->draws, settled);

    set_image32(4, 1468, 12345);  // the drive's numerator
    link.tick(100);
    f->Timer_comTimer();
    EXPECT_EQ(f->draws, settled);
    f->Timer_chkTimer();
    EXPECT_EQ(f->draws, settled + 1);
    f->Timer_chkTimer();
    EXPECT_EQ(f->draws, settled + 1);

    struct Change {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"source", [f] { choose(f->ComboBox_type_feedback_pos, 1); }},
        {"gain", [f] { type_enter(f->kp, "77"); }},
        {"denominator", [f] { type_enter(f->gear_den.get(), "9"); }},
        {"positioning mode", [] { set_drive_mode(2); }},
        {"language",
         [] {
             SetDat.language = 0;
             page_set_texts(&KX2node_pid_pos, 0);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const unsigned before = f->draws;
        c.make();
        f->Timer_chkTimer();
        f->Timer_chkTimer();
        EXPECT_GT(f->draws, before);
        const unsigned after = f->draws;
        f->Timer_chkTimer();
        EXPECT_EQ(f->draws, after);
    }
}

// The drive-file page polls nothing and shows no live values; its colours stay.
TEST_F(Kx2PidPos, DriveFilePage)
{
    kx2_set_image16(1, 1510, 4);
    set_live16(&KX2rt.resolver_state, 3);
    TKX2Frame_pid_pos* f = open(1);
    EXPECT_FALSE(f->Timer_com->isActive());
    EXPECT_TRUE(f->Timer_chk->isActive());
    for (QLabel* l : {f->Panel_pos_mis_mot_dat, f->Panel_pos_mis_ext_dat, f->Panel_resolv_stato_dat})
        EXPECT_EQ(l->text(), "-----");
    f->Timer_chkTimer();
    EXPECT_EQ(f->Panel_resolv_stato_dat->text(), "-----");
    EXPECT_EQ(f->Panel_resolv_stato_dat->palette().color(QPalette::WindowText), ui_color(CL_BLACK));
    f->BitBtn_reset_resolver->click();
    link.tick(100);
    f->Timer_comTimer();
    EXPECT_TRUE(link.take(30).empty());
}

}  // namespace

namespace {
// Pictures of the page to look at (only with VANTREL_SCREENSHOT_DIR): each language, with
// the motor's feedback and with an external encoder in the positioning mode.
TEST_F(Kx2PidPos, Screenshots)
{
    const QByteArray dir = qgetenv("VANTREL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "no VANTREL_SCREENSHOT_DIR";
    set_drive_mode(3);
    set_image32(0, 1468, 3);
    set_image32(0, 1472, 2);
    kx2_set_image16(0, 1370, 150);
    for (std::uint16_t source : {0, 2})
        for (std::uint8_t lang : {0, 1, 2}) {
            SetDat.language = lang;
            kx2_set_image16(0, 1510, source);
            TKX2Frame_pid_pos* f = open();
            area.resize(f->size());
            QApplication::processEvents();
            f->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/pid_pos_%1_%2.png").arg(source).arg(lang));
            page_destroy(&KX2node_pid_pos, 0);
        }
}
}  // namespace
