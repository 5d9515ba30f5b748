// The digital input, digital output, input filter and analog output pages on the fake
// link: which inputs give up a function when another takes it and in which order the
// words are written, the status texts by control mode, the product lines, the range
// check of the output functions, the owners of the bits of the shared I/O word, the
// scaling of filter times and the divider, and values from the drive that are shown
// but never written back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <map>

#include "Kx2fakelink.h"
#include "controls/Descpage.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/pages/KX2Frm_inout_input.h"
#include "kx2/pages/KX2Frm_filtro_notch.h"
#include "kx2/pages/KX2Frm_FPB_iq.h"
#include "kx2/pages/KX2Frm_ObserverPos.h"
#include "kx2/pages/KX2Frm_mot_feedback.h"
#include "kx2/pages/KX2Frm_modo_allarmi.h"
#include "kx2/pages/KX2Frm_motore.h"
#include "kx2/pages/KX2Frm_pid_pos.h"
#include "kx2/pages/KX2Frm_pid_vel.h"
#include "kx2/pages/KX2Frm_setup_avanzato.h"
#include "kx2/pages/KX2Frm_input_flt.h"
#include "kx2/pages/KX2Frm_out_analog.h"
#include "kx2/pages/KX2Frm_output.h"
#include "kx2/pages/Kx2iohooks.h"
#include "model/Kx2busx.h"
#include "model/Kx2iofunc.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"
#include "testutil.h"

namespace {
constexpr std::size_t OFF_IO = KX2_OFF(io_options);

int refreshes = 0, output_redraws = 0;

void set_line(unsigned line) { SetDat.kx2_flags = std::uint8_t(line << 3); }

std::uint16_t& input_word(int image, unsigned n)
{
    _Kx2_Par& p = Qx.kx2.par[image];
    return n < 8 ? p.f.input_func[n] : p.f.input_func_hi[n - 8];
}

// Input numbers of the parameter writes, in queue order (by the dictionary index of
// each input's function word).
std::vector<int> written_inputs(const std::vector<Kx2Request>& writes)
{
    std::map<std::uint16_t, int> input_of;
    for (unsigned n = 0; n < 11; ++n) {
        _Obj_Req r;
        r.variable = &input_word(0, n);
        if (KX2get_bus_ob(&r))
            input_of[r.index] = int(n);
    }
    std::vector<int> out;
    for (const Kx2Request& w : writes)
        out.push_back(input_of.count(w.index) ? input_of[w.index] : -1);
    return out;
}

void choose(QComboBox* box, int item)
{
    box->setCurrentIndex(item);
    emit box->activated(item);
}

QString shown(const char* text) { return QString::fromLatin1(text).replace('.', memoupdwx::decimal_separator()); }

class Kx2IoPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 0;
        saved_hooks = KX2page_io_hooks;
        refreshes = output_redraws = 0;
        KX2page_io_hooks = {[] { ++refreshes; }, [] { ++output_redraws; }};
        area.resize(700, 900);
        area.show();
    }
    void TearDown() override
    {
        for (const _Page_Node* n : {&KX2node_inout_input, &KX2node_output, &KX2node_input_flt, &KX2node_out_analog})
            for (int image : {0, 1})
                page_destroy(n, image);
        KX2page_io_hooks = saved_hooks;
    }

    Kx2FakeLink link;
    QWidget area;
    _Kx2_Io_Hooks saved_hooks;
};

// ---- digital inputs ---------------------------------------------------------------------

// Choosing a function on an input resets the others that may not hold it as well; the
// resets are written in input order, then the input's own word.
TEST_F(Kx2IoPages, InputFunctionExclusivity)
{
    struct Case {
        const char* name;
        unsigned line;
        std::map<unsigned, std::uint16_t> held;  // input -> code before
        unsigned input;
        std::uint16_t code;
        std::vector<int> writes;                  // inputs written, in order
        std::map<unsigned, std::uint16_t> after;  // inputs whose code is checked after
    } cases[] = {
        {"power on takes it from power on and power on / reset",
         0,
         {{1, 1}, {5, 2}},
         3,
         1,
         {1, 5, 3},
         {{1, 0}, {5, 0}, {3, 1}}},
        {"reset alarm takes it from reset and power on / reset",
         0,
         {{0, 4}, {2, 2}, {4, 1}},
         6,
         4,
         {0, 2, 6},
         {{0, 0}, {2, 0}, {4, 1}, {6, 4}}},
        {"power on / reset clears 2, then 1, then 4",
         0,
         {{0, 4}, {1, 1}, {2, 2}},
         5,
         2,
         {2, 1, 0, 5},
         {{0, 0}, {1, 0}, {2, 0}, {5, 2}}},
        {"the seventh Select/Start resets the highest holder",
         0,
         {{0, 14}, {1, 14}, {2, 14}, {3, 14}, {4, 14}, {5, 14}},
         7,
         14,
         {5, 7},
         {{4, 14}, {5, 0}, {7, 14}}},
        {"the seventh Select/Start on QEM",
         2,
         {{0, 14}, {2, 14}, {3, 14}, {6, 14}, {8, 14}, {9, 14}},
         10,
         14,
         {9, 10},
         {{8, 14}, {9, 0}, {10, 14}}},
        {"a sixth Select/Start keeps the others",
         0,
         {{0, 14}, {1, 14}, {2, 14}, {3, 14}, {4, 14}},
         6,
         14,
         {6},
         {{4, 14}, {6, 14}}},
        {"the fourth cam select resets the third holder",
         0,
         {{1, 17}, {2, 17}, {4, 17}},
         6,
         17,
         {4, 6},
         {{1, 17}, {2, 17}, {4, 0}, {6, 17}}},
        {"another code is held by one input only", 0, {{2, 8}, {7, 9}}, 4, 8, {2, 4}, {{2, 0}, {4, 8}, {7, 9}}},
        {"the code already held does nothing", 0, {{2, 8}, {3, 8}}, 2, 8, {}, {{2, 8}, {3, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_line(c.line);
        for (unsigned n = 0; n < 11; ++n)
            input_word(0, n) = 3;  // "Abilita Rif." held by no case
        for (auto [n, code] : c.held)
            input_word(0, n) = code;
        page_create(&KX2node_inout_input, 0, &area);
        TKX2Frame_inout_input* f = KX2inout_input_frame(0);
        link.take();
        refreshes = 0;
        // Every input not in the case holds code 3 and keeps it.
        choose(f->ComboBox_input[c.input], c.code);
        EXPECT_EQ(written_inputs(link.take(4)), c.writes);
        for (auto [n, code] : c.after) {
            EXPECT_EQ(input_word(0, n), code) << "input " << n;
            EXPECT_EQ(f->ComboBox_input[n]->currentIndex(), int(code)) << "input " << n;
        }
        EXPECT_EQ(refreshes, c.writes.empty() ? 0 : 1);
        page_destroy(&KX2node_inout_input, 0);
    }
    set_line(0);
}

// Null-Off is as exclusive as any other code: the inputs already at 0 are written again.
TEST_F(Kx2IoPages, NullOffRewritesTheOtherNullInputs)
{
    for (unsigned n = 0; n < 8; ++n)
        input_word(0, n) = std::uint16_t(n < 3 ? 0 : 8 + n);
    page_create(&KX2node_inout_input, 0, &area);
    link.take();
    choose(KX2inout_input_frame(0)->ComboBox_input[5], 0);
    EXPECT_EQ(written_inputs(link.take(4)), (std::vector<int>{0, 1, 2, 5}));
    EXPECT_EQ(input_word(0, 5), 0);
}

// The drive-file page changes its image only: nothing is written, the main window's
// rows stay.
TEST_F(Kx2IoPages, DriveFileInputsAreNotSent)
{
    input_word(1, 1) = 1;
    input_word(0, 3) = 0;
    page_create(&KX2node_inout_input, 1, &area);
    link.take();
    choose(KX2inout_input_frame(1)->ComboBox_input[3], 1);
    EXPECT_EQ(input_word(1, 1), 0);
    EXPECT_EQ(input_word(1, 3), 1);
    EXPECT_EQ(input_word(0, 3), 0);
    EXPECT_TRUE(link.take().empty());
    EXPECT_EQ(refreshes, 0);
}

// The status panel of each input by the control mode of the image (drive file: its own
// words), and the mode panels.
TEST_F(Kx2IoPages, StatusTextsByControlMode)
{
    constexpr std::uint32_t black = 0x000000, grey = 0x808080;
    struct Case {
        const char* name;
        unsigned line;
        std::uint16_t mode, pos_sub, speed_type, io_word, flags;
        std::map<unsigned, std::uint16_t> codes;
        std::map<unsigned, std::pair<const char*, std::uint32_t>> expect;
        const char* mode_text;
        const char* sub_text;
    } cases[] = {
        {"pos-tab input-selection: select/start counts its bits",
         0,
         3,
         2,
         0,
         0,
         0,
         {{2, 14}, {5, 14}, {1, 5}},
         {{2, {" Selez./Start: Bit0/In0", black}},
          {5, {" Selez./Start: Bit1/In1", black}},
          {1, {" Fine Corsa CW", black}},
          {0, {" -----", grey}}},
         "[3]Posizionatore",
         "Pos-Tab input-selezione"},
        {"speed: select/start does not act",
         0,
         0,
         0,
         0,
         0,
         0,
         {{2, 14}, {3, 10}},
         {{2, {" -----", grey}}, {3, {" Inverte Velocit\u00e0", black}}},
         "[0]Velocit\u00e0",
         "-----"},
        {"speed table", 0, 0, 0, 3, 0, 0, {{3, 10}}, {{3, {" -----", grey}}}, "[0]Velocit\u00e0", "Tab-Vel"},
        {"torque",
         0,
         1,
         0,
         0,
         0,
         0,
         {{4, 5}, {0, 1}},
         {{4, {" -----", grey}}, {0, {" Power on", black}}},
         "[1]Coppia",
         "-----"},
        {"electric cam: cam selects count from 0",
         0,
         4,
         0,
         0,
         0,
         0,
         {{1, 17}, {4, 17}},
         {{1, {" Selezione Cam: Bit0", black}}, {4, {" Selezione Cam: Bit1", black}}},
         "[4]Camma Elettr.",
         "-----"},
        {"analog terminals as analog inputs",
         0,
         0,
         0,
         0,
         0,
         0,
         {{6, 1}},
         {{6, {"In. Analogico 1", black}}, {7, {"In. Analogico 2", black}}},
         "[0]Velocit\u00e0",
         "-----"},
        {"An1 as digital input shows its function",
         0,
         0,
         0,
         0,
         0x0004,
         0,
         {{6, 1}},
         {{6, {" Power on", black}}, {7, {"In. Analogico 2", black}}},
         "[0]Velocit\u00e0",
         "-----"},
        {"BRANOL input 7 with the terminal as output 2",
         1,
         0,
         0,
         0,
         0x0008,
         0x0040,
         {{7, 1}},
         {{7, {" -----", grey}}},
         "[0]Velocit\u00e0",
         "-----"},
        {"BRANOL input 7 as digital input 7",
         1,
         0,
         0,
         0,
         0x0008,
         0x0000,
         {{7, 1}},
         {{7, {" Power on", black}}},
         "[0]Velocit\u00e0",
         "-----"},
        {"QEM An3 terminal",
         2,
         0,
         0,
         0,
         0,
         0,
         {{10, 1}},
         {{10, {"In. Analogico 3", black}}},
         "[0]Velocit\u00e0",
         "-----"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_line(c.line);
        Qx.kx2.par[1] = _Kx2_Par{};
        _Kx2_Par& p = Qx.kx2.par[1];
        p.f.control_mode = c.mode;
        p.f.pos_management = c.pos_sub;
        p.f.speed_ref_type = c.speed_type;
        p.f.io_options = c.io_word;
        p.f.input_options = c.flags;
        for (auto [n, code] : c.codes)
            input_word(1, n) = code;
        page_create(&KX2node_inout_input, 1, &area);
        TKX2Frame_inout_input* f = KX2inout_input_frame(1);
        for (auto [n, e] : c.expect) {
            EXPECT_EQ(f->Panel_input[n]->text(), QString::fromUtf8(e.first)) << "input " << n;
            EXPECT_EQ(ui_colorref(f->Panel_input[n]->palette().color(QPalette::WindowText)), e.second) << "input " << n;
        }
        EXPECT_EQ(f->Panel_ctrl_dat->text(), QString::fromUtf8(c.mode_text));
        EXPECT_EQ(f->Panel_tipo_pos_mode->text(), QString::fromUtf8(c.sub_text));
        page_destroy(&KX2node_inout_input, 1);
    }
    set_line(0);
}

// Switching An1 to digital: the status follows, the word at 1360 keeps the bits of the
// other pages and is written once, and the main window's rows are redrawn.
TEST_F(Kx2IoPages, AnalogTerminalBecomesDigital)
{
    Qx.kx2.par[0].f.io_options = 0xC030;
    input_word(0, 6) = 1;
    page_create(&KX2node_inout_input, 0, &area);
    TKX2Frame_inout_input* f = KX2inout_input_frame(0);
    EXPECT_EQ(f->Panel_input[6]->text(), "In. Analogico 1");
    EXPECT_EQ(f->ComboBox_set_input_an[0]->itemText(1), "In. Digitale 6");
    link.take();
    choose(f->ComboBox_set_input_an[0], 1);
    EXPECT_EQ(f->Panel_input[6]->text(), " Power on");
    const auto writes = link.take(4);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 0xC034u);
    EXPECT_EQ(refreshes, 1);
}

// Rows, selectors and the texts of the An lists by product line.
TEST_F(Kx2IoPages, InputsPageFollowsTheProductLine)
{
    struct Case {
        unsigned line;
        int rows;
        bool an3, shared;
        const char* an1_digital;
    } cases[] = {{0, 8, false, false, "In. Digitale 6"},
                 {1, 8, false, true, "In. Digitale 6"},
                 {2, 11, true, false, "In. Digitale 8"}};
    for (const Case& c : cases)
        for (int image : {0, 1}) {
            SCOPED_TRACE("line " + std::to_string(c.line) + ", image " + std::to_string(image));
            set_line(c.line);
            page_create(&KX2node_inout_input, image, &area);
            TKX2Frame_inout_input* f = KX2inout_input_frame(image);
            int rows = 0;
            for (QWidget* r : f->Panel_In)
                rows += r->isVisibleTo(f) ? 1 : 0;
            EXPECT_EQ(rows, c.rows);
            EXPECT_EQ(f->Panel_set_input_an[2]->isVisibleTo(f), c.an3);
            EXPECT_EQ(f->Panel_set_brn_out2_analog2->isVisibleTo(f), c.shared);
            EXPECT_EQ(f->ComboBox_set_input_an[0]->itemText(1), c.an1_digital);
            EXPECT_EQ(f->ComboBox_input[0]->count(), 24);
            page_destroy(&KX2node_inout_input, image);
        }
    set_line(0);
}

// Items of the function lists: black where the function acts in the control mode, grey
// elsewhere, all grey while the connected drive is enabled.
TEST_F(Kx2IoPages, FunctionItemColours)
{
    Qx.kx2.par[1].f.control_mode = 1;  // torque
    EXPECT_EQ(KX2inout_input_item_colour(1, 8, true, false), 0x000000u);
    EXPECT_EQ(KX2inout_input_item_colour(1, 5, true, false), 0x808080u);
    EXPECT_EQ(KX2inout_input_item_colour(1, 5, true, true), 0xFFFFFFu);
    EXPECT_EQ(KX2inout_input_item_colour(1, 8, false, false), 0x808080u);
    Qx.kx2.link.stat.ctrl_type = 1;
    Qx.kx2.link.stat.state = 0x00;
    EXPECT_EQ(KX2inout_input_item_colour(0, 8, true, false), 0x000000u);
    Qx.kx2.link.stat.state = 0x20;  // enabled
    EXPECT_EQ(KX2inout_input_item_colour(0, 8, true, false), 0x808080u);
}

// ---- digital outputs --------------------------------------------------------------------

// A stored function beyond the list of output 0: one message, the default, one write;
// the same value is a valid function on BRANOL.
TEST_F(Kx2IoPages, OutputRangeCheck)
{
    set_line(0);
    Qx.kx2.par[0].f.setting_out[0] = 9;
    {
        ExpectMessages range([](const UiMessage& m) { return m.text.contains("parametro fuori range!"); }, UI_ID_OK,
                             ExpectMessages::Required);
        page_create(&KX2node_output, 0, &area);
        EXPECT_EQ(range.seen().size(), 1u);
    }
    EXPECT_EQ(Qx.kx2.par[0].f.setting_out[0], 5);
    const auto writes = link.take(4);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 5u);
    EXPECT_EQ(KX2output_frame(0)->ComboBox_outset[0]->currentText(), "[5] Drive OK");
    page_destroy(&KX2node_output, 0);

    set_line(1);
    Qx.kx2.par[0].f.setting_out[0] = 9;
    page_create(&KX2node_output, 0, &area);
    EXPECT_EQ(Qx.kx2.par[0].f.setting_out[0], 9);
    EXPECT_TRUE(link.take(4).empty());
    EXPECT_EQ(KX2output_frame(0)->ComboBox_outset[0]->currentText(), "[9] Home eseguita");
    set_line(0);
}

// Words of outputs 3 to 6 beyond their lists select nothing, on the page and in the
// drive file; nothing is read beyond a table.
TEST_F(Kx2IoPages, OutputWordsBeyondTheirLists)
{
    set_line(2);
    for (int image : {0, 1}) {
        _Kx2_Par& p = Qx.kx2.par[image];
        p.f.setting_out[3] = 10;
        p.f.setting_out4 = 0xFFFF;
        p.f.setting_out5 = 200;
        p.f.setting_out6 = 9;
        page_create(&KX2node_output, image, &area);
        TKX2Frame_output* f = KX2output_frame(image);
        for (unsigned k = 3; k < 7; ++k)
            EXPECT_EQ(f->ComboBox_outset[k]->currentIndex(), -1) << "output " << k;
        EXPECT_EQ(f->ComboBox_outset[6]->itemText(7), "[7] Riservato");
    }
    for (unsigned k = 3; k < 7; ++k) {
        const _Bit_Tab& tab = KX2output_table(2, k);
        EXPECT_GE(KX2output_func(Qx.kx2.par[0], k), tab.count) << "kept as stored";
    }
    set_line(0);
}

// Output panels by product line; the configuration group with a fieldbus only.
TEST_F(Kx2IoPages, OutputsPageFollowsTheProductLine)
{
    struct Case {
        unsigned line;
        int outputs;
        bool shared;
        int functions0;
    } cases[] = {{0, 2, false, 9}, {1, 3, true, 10}, {2, 7, false, 10}};
    for (const Case& c : cases)
        for (std::uint16_t bus : {0, 2}) {
            SCOPED_TRACE("line " + std::to_string(c.line) + ", bus " + std::to_string(bus));
            set_line(c.line);
            link.set_bus_type(bus);
            page_create(&KX2node_output, 0, &area);
            TKX2Frame_output* f = KX2output_frame(0);
            int shown = 0, times = 0;
            for (unsigned k = 0; k < 7; ++k) {
                shown += f->Panel_outset[k]->isVisibleTo(f) ? 1 : 0;
                times += f->out_time[k]->parent->isHidden() ? 0 : 1;
            }
            EXPECT_EQ(shown, c.outputs);
            EXPECT_EQ(times, c.outputs);
            EXPECT_EQ(f->Panel_set_brn_out2_analog2->isVisibleTo(f), c.shared);
            EXPECT_EQ(f->GroupBox_configurazione_output->isVisibleTo(f), bus != 0);
            EXPECT_EQ(f->ComboBox_outset[0]->count(), c.functions0);
            page_destroy(&KX2node_output, 0);
        }
    set_line(0);
}

// Choosing a function brings the sheet of its settings; the divider item "64" stores 6;
// the configuration word shows in hexadecimal.
TEST_F(Kx2IoPages, OutputChoices)
{
    set_line(1);
    link.set_bus_type(2);
    Qx.kx2.par[0].f.io_options = 0x0030;
    page_create(&KX2node_output, 0, &area);
    TKX2Frame_output* f = KX2output_frame(0);
    EXPECT_EQ(f->Panel_var_flg_config_out[0]->text(), "0030h");
    EXPECT_EQ(f->ComboBox_config_out[1]->currentText(), "Controllo Bus");
    link.take();
    choose(f->ComboBox_outset[2], 7);  // "Pos-Freq out" on BRANOL
    EXPECT_EQ(f->PageControl_output->currentWidget(), f->TabSheet_pos_freq);
    EXPECT_EQ(output_redraws, 1);
    choose(f->ComboBox_outset[1], 2);
    EXPECT_EQ(f->PageControl_output->currentWidget(), f->TabSheet_speed0);
    choose(f->ComboBox_config_out[2], 1);  // to the fieldbus: the sheet stays
    EXPECT_EQ(f->PageControl_output->currentWidget(), f->TabSheet_speed0);
    EXPECT_EQ(f->Panel_var_flg_config_out[5]->text(), "0070h");
    choose(f->ComboBox_config_out[2], 0);  // back to its function
    EXPECT_EQ(f->PageControl_output->currentWidget(), f->TabSheet_pos_freq);
    choose(f->ComboBox_freq_pos_div_out, 6);
    EXPECT_EQ(f->ComboBox_freq_pos_div_out->currentText(), "64");
    EXPECT_EQ(Qx.kx2.par[0].f.divisor_count_encoder, 6);
    // Outputs 2 and 1, the configuration word (its second write replaces the first in
    // the queue), the divider.
    const auto writes = link.take(4);
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[2].value, 0x0030u);
    EXPECT_EQ(writes.back().value, 6u);
    set_line(0);
}

// What the drive reports lands on the page and in image 0 without a write; the live
// output state is shown in hexadecimal, and as "-----" for the drive file.
TEST_F(Kx2IoPages, OutputRefreshNeverWritesBack)
{
    link.set_bus_type(2);
    page_create(&KX2node_output, 0, &area);
    TKX2Frame_output* f = KX2output_frame(0);
    link.take();
    link.set_polled16(OFF_IO, 0x0010);
    link.set_polled16(KX2_OFF(setting_out) + 2, 4);
    link.set_polled16(KX2_OFF(divisor_count_encoder), 3);
    link.set_polled16(KX2_OFF(time_output), 150);
    KX2rt.output_l = 0x3;
    link.tick(60);
    f->Timer_comTimer();
    EXPECT_EQ(Qx.kx2.par[0].f.io_options, 0x0010);
    EXPECT_EQ(f->ComboBox_config_out[0]->currentIndex(), 1);
    EXPECT_EQ(Qx.kx2.par[0].f.setting_out[1], 4);
    EXPECT_EQ(f->ComboBox_outset[1]->currentIndex(), 4);
    EXPECT_EQ(f->ComboBox_freq_pos_div_out->currentText(), "8");
    EXPECT_EQ(f->out_time[0]->memo->text(), shown("1.50"));
    EXPECT_EQ(f->Panel_digital_output_dat->text(), "03h");
    EXPECT_GE(output_redraws, 1);
    const auto sent = link.take();
    for (const Kx2Request& r : sent)
        EXPECT_NE(r.cmd, 4) << "a write went out";
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, 30);
    EXPECT_EQ(sent[0].entries.size(), 21u);

    page_create(&KX2node_output, 1, &area);
    EXPECT_EQ(KX2output_frame(1)->Panel_digital_output_dat->text(), "-----");
    EXPECT_FALSE(KX2output_frame(1)->Timer_com->isActive());
}

// The function words of outputs 4 to 6 are read from the drive on QEM only: on the
// other lines their landing fields are never filled and must not reach image 0.
TEST_F(Kx2IoPages, OutputRefreshTakesOnlyTheWordsItReads)
{
    link.set_bus_type(2);
    struct Case {
        unsigned line;
        bool taken;
        std::size_t entries;
    } cases[] = {{0, false, 21}, {1, false, 21}, {2, true, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line));
        set_line(c.line);
        Qx.kx2.par[0].f.setting_out5 = 1;
        page_create(&KX2node_output, 0, &area);
        TKX2Frame_output* f = KX2output_frame(0);
        link.set_polled16(KX2_OFF(setting_out5), 3);
        link.answer_list();
        link.take();
        link.tick(60);
        f->Timer_comTimer();
        EXPECT_EQ(Qx.kx2.par[0].f.setting_out5, c.taken ? 3 : 1);
        const auto sent = link.take(30);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].entries.size(), c.entries);
        page_destroy(&KX2node_output, 0);
    }
    set_line(0);
}

// Words the I/O and parameter pages share with other pages and with the fieldbus master
// (0200h, the analog-use bits 2, 3, 11 belong to the input pages; 0222h; the motor flag
// word 216 of the motor, feedback and position loop pages; the alarm, sensorless and
// observer flag words): while the master controls the drive it sets a bit the page does
// not show; handed back to the PC, the user changes the page's own bit, and the word
// written keeps the master's bit (the page took the word whole). What the page shows of
// its own bits stays as the drive has them.
TEST_F(Kx2IoPages, AWriteKeepsTheBitsTheMasterSet)
{
    struct Case {
        const char* name;
        const _Page_Node* node;
        std::size_t offset;
        std::uint16_t master;  // the drive's word after the master's change
        void (*edit)();        // the user's change of the page's own bit
        std::uint16_t written;
        void (*tick)();  // the page's poll timer
        unsigned line = 1;
    };
    const auto output_tick = [] { KX2output_frame(0)->Timer_comTimer(); };
    const auto analog_tick = [] { KX2out_analog_frame(0)->Timer_comTimer(); };
    const Case cases[] = {
        {"output 1 to the fieldbus", &KX2node_output, OFF_IO, 0x0804,
         [] { choose(KX2output_frame(0)->ComboBox_config_out[0], 1); }, 0x0814, output_tick},
        {"output 2 on analog 2", &KX2node_output, KX2_OFF(input_options), 0x1201,
         [] { choose(KX2output_frame(0)->ComboBox_set_brn_out2_analog2, 1); }, 0x1241, output_tick},
        {"analog output 2 source", &KX2node_out_analog, OFF_IO, 0x0814,
         [] { KX2out_analog_frame(0)->item[1][3]->click(); }, 0xC814, analog_tick},
        {"notch filter", &KX2node_filtro_notch, OFF_IO, 0x0814,
         [] { KX2notch_frame(0)->findChild<QCheckBox*>("CheckBox_enable_filtro_notch")->click(); }, 0x0815,
         [] { KX2notch_frame(0)->Timer_comTimer(); }},
        {"Iq filter", &KX2node_fpb_iq, OFF_IO, 0x0814,
         [] { page_of(&KX2node_fpb_iq, 0)->findChild<QCheckBox*>("CheckBox_enable_FPB_iq")->click(); }, 0x0816,
         [] { static_cast<Descpage*>(page_of(&KX2node_fpb_iq, 0))->tick(); }},
        {"speed loop compatibility", &KX2node_pid_vel, KX2_OFF(input_options), 0x1201,
         [] { page_of(&KX2node_pid_vel, 0)->findChild<QCheckBox*>("CheckBox_compatibility_pid")->click(); }, 0x1209,
         [] { static_cast<Descpage*>(page_of(&KX2node_pid_vel, 0))->tick(); }},
        {"position observer", &KX2node_observerpos, KX2_OFF(axis_1504), 0x0102,
         [] { page_of(&KX2node_observerpos, 0)->findChild<QCheckBox*>("CheckBox_enable_ObserverPos")->click(); },
         0x0103, [] { static_cast<Descpage*>(page_of(&KX2node_observerpos, 0))->tick(); }},
        {"encoder output", &KX2node_setup_avanzato, KX2_OFF(input_options), 0x1201,
         [] { choose(KX2setup_avanzato_frame(0)->ComboBox_select_encoder_out, 1); }, 0x1211,
         [] { KX2setup_avanzato_frame(0)->Timer_monitor_serialeTimer(); }, 2},
        {"position loop, frequency mode", &KX2node_pid_pos, KX2_OFF(input_options), 0x1240,
         [] { choose(KX2pid_pos_frame(0)->ComboBox_encder_freq_mode, 1); }, 0x1241,
         [] { KX2pid_pos_frame(0)->Timer_comTimer(); }},
        {"position loop, encoder input", &KX2node_pid_pos, 216, 0x0401,
         [] { choose(KX2pid_pos_frame(0)->ComboBox_enc_type_input_hall, 1); }, 0x0409,
         [] { KX2pid_pos_frame(0)->Timer_comTimer(); }},
        {"motor connection", &KX2node_motore, 216, 0x0408,
         [] { choose(KX2motore_frame(0)->ComboBox_tipo_connessione, 1); }, 0x0409,
         [] { KX2motore_frame(0)->Timer_comTimer(); }},
        {"feedback reverse", &KX2node_mot_feedback, 216, 0x0001, [] { KX2mot_feedback_frame(0)->reverse.box->click(); },
         0x0003, [] { KX2mot_feedback_frame(0)->Timer_comTimer(); }},
        {"sensorless zero crossing", &KX2node_mot_feedback, 528, 0x0100,
         [] { choose(KX2mot_feedback_frame(0)->zero_cross.combo, 1); }, 0x0101,
         [] { KX2mot_feedback_frame(0)->Timer_comTimer(); }},
        {"alarm modes", &KX2node_modo_allarmi, KX2_OFF(loop_options), 0x0410,
         [] { choose(KX2modo_allarmi_frame(0)->findChild<QComboBox*>("ComboBox_modo_al_overvolt"), 1); }, 0x0411,
         [] { KX2modo_allarmi_frame(0)->Timer_comTimer(); }},
    };
    link.set_bus_type(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_line(c.line);
        kx2_set_image16(0, c.offset, 0);
        link.set_polled16(c.offset, 0);
        link.set_edit_state(0x01);  // the master controls the drive
        Vpage* page = page_create(c.node, 0, &area);
        ASSERT_TRUE(page);
        link.take();
        link.set_polled16(c.offset, c.master);
        link.answer_list();
        link.tick(60);
        c.tick();
        EXPECT_EQ(kx2_image16(0, c.offset), c.master);
        EXPECT_TRUE(link.take(4).empty()) << "a polled change sends nothing";

        link.set_edit_state(0x09);  // handed back to the PC
        page_set_edit_state(c.node, 0x09);
        c.edit();
        const auto sent = link.take(4);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].value & 0xFFFFu, c.written);
        link.answer_list();
        page_destroy(c.node, 0);
    }
    set_line(0);
}

// ---- input filter and analog outputs ----------------------------------------------------

TEST_F(Kx2IoPages, FilterTimes)
{
    for (unsigned line : {0u, 2u}) {
        SCOPED_TRACE(line);
        set_line(line);
        page_create(&KX2node_input_flt, 0, &area);
        auto* f = static_cast<KX2input_flt_page*>(page_of(&KX2node_input_flt, 0));
        int rows = 0;
        for (unsigned n = 0; n < 11; ++n)
            rows += f->filter(n)->parent->isVisibleTo(f) ? 1 : 0;
        EXPECT_EQ(rows, line == 2 ? 11 : 8);
        link.take();
        link.answer_list();
        link.tick(60);
        f->tick();
        const auto reads = link.take(30);
        ASSERT_EQ(reads.size(), 1u);
        EXPECT_EQ(reads[0].entries.size(), line == 2 ? 11u : 8u);
        link.answer_list();
        page_destroy(&KX2node_input_flt, 0);
    }
    set_line(2);
    page_create(&KX2node_input_flt, 0, &area);
    auto* f = static_cast<KX2input_flt_page*>(page_of(&KX2node_input_flt, 0));
    link.take();
    type_enter(f->filter(9), shown("12.5"));
    EXPECT_EQ(Qx.kx2.par[0].f.filter_time_input_hi[1], 125);
    auto writes = link.take(4);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 125u);
    {
        ExpectMessages refused([](const UiMessage& m) { return m.text.contains("6000.0"); }, UI_ID_OK,
                               ExpectMessages::Required);
        type_enter(f->filter(0), shown("6000.1"));
    }
    EXPECT_EQ(Qx.kx2.par[0].f.filter_time_input[0], 0);
    for (const Kx2Request& r : link.take(4))
        EXPECT_EQ(r.value, 0u) << "only the value kept may be sent";
    set_line(0);
}

// The analog-output source bits change alone and the whole word is written once; the
// drive's word is taken whole (shared with the master) and shown without a write.
TEST_F(Kx2IoPages, AnalogOutputSourcesShareTheWord)
{
    link.set_bus_type(2);
    link.set_edit_state(0x09);  // the PC edits the drive's fieldbus parameters
    Qx.kx2.par[0].f.io_options = 0x0030;
    page_create(&KX2node_out_analog, 0, &area);
    TKX2Frame_out_analog* f = KX2out_analog_frame(0);
    EXPECT_TRUE(f->item[0][0]->isChecked());
    link.take();
    f->item[1][3]->click();  // "Corrente Misurata" for analog output 2
    EXPECT_EQ(f->item[1][3]->text(), "Corrente Misurata");
    EXPECT_EQ(Qx.kx2.par[0].f.io_options, 0xC030);
    const auto writes = link.take(4);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 0xC030u);

    link.set_edit_state(0x01);          // a fieldbus master may change the drive
    link.set_polled16(OFF_IO, 0xEFFF);  // output 1 measured speed; other bits not this page's
    link.answer_list();
    link.tick(60);
    f->Timer_comTimer();
    EXPECT_EQ(Qx.kx2.par[0].f.io_options, 0xEFFF);
    EXPECT_TRUE(f->item[0][2]->isChecked());
    EXPECT_TRUE(link.take(4).empty());

    page_create(&KX2node_out_analog, 1, &area);
    Qx.kx2.par[1].f.io_options = 0;
    KX2out_analog_frame(1)->item[0][1]->click();
    EXPECT_EQ(Qx.kx2.par[1].f.io_options, 0x1000);
    EXPECT_TRUE(link.take().empty());
}

// ---- pictures ---------------------------------------------------------------------------

// With VANTREL_SCREENSHOT_DIR set, each page of each product line is saved there as a
// picture (image 0 with a fieldbus, in Italian and English) for a person to look at.
TEST_F(Kx2IoPages, Screenshots)
{
    const QByteArray dir = qgetenv("VANTREL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "no VANTREL_SCREENSHOT_DIR";
    QDir().mkpath(QString::fromLocal8Bit(dir));
    _Kx2_Par& p = Qx.kx2.par[0];
    p.f.control_mode = 3;
    p.f.pos_management = 2;
    Qx.kx2.link.stat.ctrl_type = 3;
    for (unsigned n = 0; n < 11; ++n)
        input_word(0, n) = std::uint16_t(n == 2 || n == 5 ? 14 : n + 1);
    p.f.io_options = 0x0034;
    p.f.input_options = 0x0040;
    // The inputs page belongs to a drive without fieldbus; the outputs page shows its
    // configuration group with one.
    struct Page {
        const _Page_Node* node;
        const char* name;
        std::uint16_t bus;
    } pages[] = {{&KX2node_inout_input, "inputs", 0},
                 {&KX2node_output, "outputs", 2},
                 {&KX2node_input_flt, "filter", 0},
                 {&KX2node_out_analog, "analog_outs", 0}};
    for (unsigned line : {0u, 1u, 2u})
        for (unsigned lang : {0u, 1u, 2u})
            for (const Page& pg : pages) {
                set_line(line);
                SetDat.language = std::uint8_t(lang);
                link.set_bus_type(pg.bus);
                QWidget host;
                host.resize(700, 1000);
                host.show();
                page_create(pg.node, 0, &host);
                QWidget* frame = host.findChild<Vpage*>();
                ASSERT_NE(frame, nullptr);
                QApplication::processEvents();
                frame->grab().save(QStringLiteral("%1/%2_line%3_lang%4.png")
                                       .arg(QString::fromLocal8Bit(dir), pg.name)
                                       .arg(line)
                                       .arg(lang));
                page_destroy(pg.node, 0);
            }
    set_line(0);
}
}  // namespace
