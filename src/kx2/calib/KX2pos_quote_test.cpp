/*
 * Borrows the drive for a positioning test and gives it back afterwards. FormShow saves the
 * drive's settings and writes the test set-up, a 20 ms timer then follows the drive's status, and
 * the destructor writes the saved settings back. The window, the edits and the transfers all work
 * on parameter image 0, and the saved record and the current row live in A().pos_test. That record
 * outlives the window, so a restore that could not be sent is still owed at the next test.
 */
#include "kx2/calib/KX2pos_quote_test.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "calib/Calib_util.h"
#include "core/Globvar.h"
#include "core/Stbarx.h"
#include "kx2/calib/KX2calib.h"
#include "kx2/calib/KX2calib_msg.h"
#include "kx2/zeroing/KX2azzera.h"
#include "zeroing/Azzera_wizard.h"
#include "zeroing/Azzera_msg.h"
#include "link/Comx.h"
#include "link/Kx2drvctl.h"
#include "model/Kx2busx.h"
#include "platform/Uix.h"

using kx2::A;
using kx2::L;

TKX2Form_pos_quote_test* KX2Form_pos_quote_test = nullptr;

namespace {
// The parameter image of drive 0. The write functions take an address inside it, so a field gets
// its new value first and is sent afterwards.
_Kx2_Fields& F() { return Qx.kx2.par[0].f; }
bool linear() { return F().type_motor == 1; }
void write_nostore(void* v) { KX2com_write_par_nostore(v); }
void write_cfg(void* v) { KX2com_write_par_cfg(v); }
// The saved range runs from byte 1728 up to, but not including, byte 3108 of the raw image.
constexpr std::size_t SAVE_BLOCK = 1728, SAVE_SIZE = 1380;
constexpr int STB_POS_TEST = 4;

// The entries are matched by position with the members of CalibPosTexts, so a new text must go in
// at the same place in both. The last two are arrays and pass the address of their first entry.
const CalibPosTexts texts = {
    &msgc_pt_hint_power, &msgc_pt_hint_test, &msgc_pt_hint_reset, &msgc_pt_hint_jog_plus, &msgc_pt_hint_jog_minus,
    &msgc_pt_hint_home,  &msg_close,         &msgc_pt_insert,     &msgc_pt_delete,        &msgc_pt_on_fly,
    &msgc_pt_error_time, &msgc_pt_threshold, &msgc_pt_pos_error,  &msgc_pt_counts,        &msgc_pt_vel,
    &msgc_pt_acc,        &msgc_pt_dec,       msgc_pt_profile,     msgc_pt_smoothing};

std::uint8_t* raw0() { return Qx.kx2.par[0].raw; }

// The main window's input button I.n: its down state, and its handler when asked.
void set_input(int n, bool down, bool run_handler)
{
    // The hook may be missing or may return null; both cases end in the direct send below when the
    // handler is asked for.
    QToolButton* b = KX2calib_hooks.io_button ? KX2calib_hooks.io_button(n) : nullptr;
    if (b)
        b->setChecked(down);
    // setChecked does not emit clicked, so without this request the button changes its look and
    // nothing goes to the drive.
    if (!run_handler)
        return;
    if (b && KX2calib_hooks.io_click) {
        KX2calib_hooks.io_click(n);
        return;
    }
    // Changes one bit and keeps the others. With n = 5 the bit is 0x20: from inputs 0x02, pressing
    // sends 0x22 and releasing sends 0x02 again.
    const std::uint16_t bit = std::uint16_t(1u << n), vi = L().virtual_inputs.load();
    KX2bus_send_virtual_inputs(down ? std::uint16_t(vi | bit) : std::uint16_t(vi & ~bit));
}

// The button counts before the link's own word; bit n of the virtual inputs is read just when
// there is no button.
bool input_down(int n)
{
    QToolButton* b = KX2calib_hooks.io_button ? KX2calib_hooks.io_button(n) : nullptr;
    return b ? b->isChecked() : (L().virtual_inputs.load() & (1u << n)) != 0;
}

// Without a button the answer is false, so the take-over then records that the PC did not have
// control and the restore hands it back.
bool remote_down()
{
    QToolButton* b = KX2calib_hooks.remote_button ? KX2calib_hooks.remote_button() : nullptr;
    return b && b->isChecked();
}

void set_remote_down(bool down)
{
    if (QToolButton* b = KX2calib_hooks.remote_button ? KX2calib_hooks.remote_button() : nullptr)
        b->setChecked(down);
}

void main_window_refresh()
{
    if (KX2calib_hooks.update_tree_bus)
        KX2calib_hooks.update_tree_bus(0);
    if (KX2calib_hooks.show_current_page)
        KX2calib_hooks.show_current_page();
    if (KX2calib_hooks.refresh_io_panels)
        KX2calib_hooks.refresh_io_panels();
}

void wait_send()
{
    if (KX2calib_hooks.wait_send)
        KX2calib_hooks.wait_send(4);
    else
        KX2calib_wait_send(4);
}

void set_io_bar_enabled(bool on)
{
    if (QWidget* bar = KX2calib_hooks.io_bar ? KX2calib_hooks.io_bar() : nullptr)
        bar->setEnabled(on);
}

Upanel* panel(QWidget* parent, const char* name) { return calib_panel(parent, name); }
QLabel* readout(QWidget* parent, const char* name, int width) { return calib_readout(parent, name, width); }
QPushButton* button(QWidget* parent, const char* name, const QString& text) { return calib_button(parent, name, text); }

// Word 168: the row count and the table's options.
std::uint16_t& table_word() { return F().pos_test_value2; }
void send_table_word() { KX2com_write_par_cfg(&F().pos_test_value2); }

// Row 1 is the first table entry, since row 0 holds the headings. For a linear motor the raw
// values are hundredths and tenths: position 12345 shows as 123.45 and velocity 1234 as 123.4. A
// rotary motor shows the raw numbers.
QString value_text(int row, int col)
{
    const _Kx2_Pos_Entry& e = F().pos_table[row - 1];
    const bool lin = linear();
    if (col == 1)
        return lin ? QString::number(e.position * 0.01, 'f', 2) : QString::number(e.position);
    const std::uint32_t v = col == 2 ? e.velocity : col == 3 ? e.accel : e.decel;
    return lin ? QString::number(v * 0.1, 'f', 1) : QString::number(v);
}

// Column 0 is the row number and has no entry in the arrays, so columns 1 to 4 use index c - 1.
QString head_text(int c)
{
    static Msg3* const heads[4] = {&msg_position, &msgc_pt_vel, &msgc_pt_acc, &msgc_pt_dec};
    static const char* const lin_units[4] = {"[mm]", "[mm/s]", "[mm/s\u00b2]", "[mm/s\u00b2]"};
    if (c == 0)
        return QStringLiteral("N\u00b0");
    if (linear())
        return msg3(*heads[c - 1]) + QString::fromUtf8(lin_units[c - 1]);
    // Built at each call and not static, because the counts text depends on the current language.
    const QString rot_units[4] = {"[" + msg3(msgc_pt_counts) + "]", "[rpm]", "[rpm/s]", "[rpm/s]"};
    return msg3(*heads[c - 1]) + rot_units[c - 1];
}

// Plain header and row numbers; the editor sits a little inside the cell, its arrows 18
// pixels wide.
const CalibPosFamily family = {{false, false, false, "  ", 2, 18, 3, 6, 4, 4},
                               linear,
                               table_word,
                               send_table_word,
                               head_text,
                               value_text,
                               KX2calib_link_open,
                               [](bool down) { set_input(0, down, true); },
                               [] { KX2com_send_cmd_val(6, 1); },
                               KX2pos_reset_pulse};
}  // namespace

void KX2pos_unit_factors(bool lin, std::uint32_t pitch, std::uint32_t out[6]) { calib_unit_factors(lin, pitch, out); }

// Saves the drive's settings and then puts the drive into the test set-up. The test is switched
// off and the forced inputs are cleared before anything else changes, so the drive does not run
// the table while it is rewritten. FormShow calls this before it fills the edits, because they
// show the values set here.
void KX2pos_take_over()
{
    _Kx2_Fields& f = F();
    _Pos_Test_Save& s = A().pos_test;
    // 1. The drive's own settings, once: a second take-over (re-show, reconnect) or a
    // restore still owed from an earlier test keeps the record.
    if (!s.saved) {
        s.fieldbus_flags = f.fieldbus_flags;
        s.control_mode = f.control_mode;
        s.homing_method = f.homing_method;
        s.pos_time = f.pos_time;
        s.jerk = f.pos_jerk;
        std::memcpy(s.input_func, f.input_func, 16);
        std::memcpy(s.factors, &f.pos_factor_num, 24);
        s.max_pos_error = f.max_pos_error;
        s.time_error = f.time_error;
        // Keeps the whole 1380-byte range, although the steps below change a few fields of the
        // image, so that the restore can put all of it back in one copy.
        std::memcpy(s.block, raw0() + SAVE_BLOCK, SAVE_SIZE);
        s.remote_down = remote_down() ? 1 : 0;
        // Set once the record is complete. Without this guard a second take-over would save the
        // test set-up as if it were the drive's own.
        s.saved = 1;
    }
    KX2com_send_cmd_val(6, 0);                 // 2. test off
    KX2bus_send_virtual_inputs(0);             // 3. no forced inputs
    KX2com_send_cmd_val(3, 0);                 // 4. control to the PC
    f.fieldbus_flags &= std::uint16_t(~0x08);  // 5. the drive obeys its inputs
    write_nostore(&f.fieldbus_flags);
    // Worked out after the flag above was cleared, since the bus type may differ from the one
    // before the test.
    A().bus_type[0] = KX2get_bus_type(0);  // 6.
    s.bus_type = A().bus_type[0];
    f.control_mode = 3;  // 7. position control
    write_nostore(&f.control_mode);
    f.homing_method = 0;  // 8.
    write_nostore(&f.homing_method);
    // The place in the array is the input number that set_input uses: code 12 goes to input 2 for
    // jog plus, 13 to input 3 for jog minus, 11 to input 4 for homing and 4 to input 5 for the
    // reset pulse. Moving a code means changing those calls too.
    static const std::uint16_t inputs[8] = {1, 3, 12, 13, 11, 4, 0, 0};  // 9.
    std::memcpy(f.input_func, inputs, 16);
    KX2com_write_block(f.input_func, 16);
    write_nostore(&f.input_func[0]);
    std::uint32_t factors[6];  // 10.
    KX2pos_unit_factors(linear(), f.pole_pitch, factors);
    // Walks six 32-bit fields from pos_factor_num on, so these must stay next to each other in the
    // structure; the 24 bytes saved above rest on the same layout.
    std::uint32_t* fw = &f.pos_factor_num;
    for (int i = 0; i < 6; ++i) {
        fw[i] = factors[i];
        write_nostore(&fw[i]);
    }
    f.pos_management = 0;  // 11.
    f.pos_options &= std::uint16_t(~0x20);
    std::uint16_t w1782;
    std::memcpy(&w1782, f.res1782, 2);
    // Clears bit 0x04, sets bit 0x08 and keeps the rest: 0x0005 becomes 0x0009.
    w1782 = std::uint16_t((w1782 & ~0x04) | 0x08);
    std::memcpy(f.res1782, &w1782, 2);
    f.pos_mode_end = 1;
    f.pos_time = SetDat.kx2_pt_smoothing;
    f.pos_jerk = SetDat.kx2_pt_jerk;
    f.pos_options &= std::uint16_t(~0x01);
    // Sends bytes 1728 to 1799, the head of the saved range, in one transfer after the fields
    // above have their test values.
    KX2com_write_block(raw0() + SAVE_BLOCK, 72);
    // Brings back the rows of the last test; KX2pos_restore_drive_state copies them to SetDat when
    // a test ends.
    std::memcpy(f.pos_table, SetDat.kx2_pt_rows, 100);  // 12.
    KX2com_write_block(f.pos_table, 100);
    f.control_mode = 3;  // 13.
    write_nostore(&f.control_mode);
    main_window_refresh();  // 14.
    // Must come after the record was made, or the saved button state would be the one of the test.
    set_remote_down(true);
    KX2pos_reset_pulse();  // 15.
    wait_send();           // 16.
}

// Writes the recorded settings back and returns false when a record existed but the link could not
// carry the writes. The image gets the old values in both cases, so after a false result the image
// and the drive differ.
bool KX2pos_restore_drive_state()
{
    _Kx2_Fields& f = F();
    _Pos_Test_Save& s = A().pos_test;
    const bool sendable = KX2calib_link_open() && KX2calib_compatible();
    // Taken before the image goes back to the recorded values, so the rows edited in the test are
    // kept for the next one.
    std::memcpy(SetDat.kx2_pt_rows, f.pos_table, 100);  // 1.
    KX2bus_send_virtual_inputs(0);                      // 2.
    // Control goes back just when the PC did not have it before the test; otherwise the remote
    // button stays down.
    if (!s.remote_down) {                               // 3.
        KX2com_send_cmd_val(3, 1);
        set_remote_down(false);
    }
    // No take-over left anything to undo, so this counts as success and the destructor shows no
    // message.
    if (!s.saved)
        return true;
    f.homing_method = s.homing_method;  // 4.
    write_nostore(&f.homing_method);
    f.max_pos_error = s.max_pos_error;
    write_nostore(&f.max_pos_error);
    f.time_error = s.time_error;
    write_nostore(&f.time_error);
    std::memcpy(f.input_func, s.input_func, 16);  // 5.
    KX2com_write_block(f.input_func, 16);
    std::uint32_t* fw = &f.pos_factor_num;  // 7.
    for (int i = 0; i < 6; ++i) {
        fw[i] = s.factors[i];
        write_nostore(&fw[i]);
    }
    // The whole range returns to the image, but the drive gets two parts of it: the first 72 bytes
    // and the 100 bytes of the position table. The time and jerk fields are set after the copy and
    // before the transfer.
    std::memcpy(raw0() + SAVE_BLOCK, s.block, SAVE_SIZE);  // 8., with 1786 and 1744 (6.)
    f.pos_time = s.pos_time;
    f.pos_jerk = s.jerk;
    KX2com_write_block(raw0() + SAVE_BLOCK, 72);  // 9.
    KX2com_write_block(f.pos_table, 100);
    // The fieldbus flags and the control mode go last, once inputs, factors and position settings
    // are back. The bus type is worked out from the restored flags, before the main window is
    // redrawn with it.
    f.fieldbus_flags = s.fieldbus_flags;  // 10.
    write_nostore(&f.fieldbus_flags);
    A().bus_type[0] = KX2get_bus_type(0);
    f.control_mode = s.control_mode;
    write_nostore(&f.control_mode);
    main_window_refresh();  // 11.
    wait_send();
    if (!sendable) {
        // The writes were dropped: the drive still holds the test set-up. The record
        // stays for the next test, whose close sends it again.
        s.pending = 1;
        return false;
    }
    // Frees the record, so the next take-over reads the drive's settings afresh.
    s.saved = 0;
    s.pending = 0;
    return true;
}

// Raises input 5 for 100 ms and lowers it again. Nothing is sent unless the test window exists and
// the link is open. Events run during the pause, so the window's timer may tick in between.
void KX2pos_reset_pulse()
{
    if (!KX2Form_pos_quote_test || !KX2calib_link_open())
        return;
    set_input(5, true, true);
    KX2calib_pause(100);
    set_input(5, false, true);
}

// Homes the drive by a pulse on input 4, with homing method 35 set for the length of the pulse and
// 0 afterwards. Without a link nothing is sent, but the current row still goes back to 0.
void KX2pos_set_home()
{
    if (KX2calib_link_open()) {
        _Kx2_Fields& f = F();
        f.homing_method = 35;
        write_nostore(&f.homing_method);
        // Input 4 may still be high, by the button or by the drive's own report, where 0x10 is bit
        // 4. It is lowered for 20 ms first, so that the pulse below starts with a rise.
        if (input_down(4) || (KX2com_get_status().forced_inputs & 0x10)) {
            set_input(4, false, true);
            KX2calib_pause(20);
        }
        if (TKX2Form_pos_quote_test* w = KX2Form_pos_quote_test) {
            // Both jog buttons are released before the click handler is called, so it sends inputs
            // 3 and 2 low and no jog runs during homing.
            w->SpeedButton_jog_piu->setChecked(false);
            w->SpeedButton_jog_meno->setChecked(false);
            w->SpeedButton_jog_piuClick();
        }
        set_input(4, true, true);
        KX2calib_pause(100);
        f.homing_method = 0;
        write_nostore(&f.homing_method);
        set_input(4, false, true);
    }
    A().pos_test.row = 0;
}

// Builds the widgets and edits without writing to the drive; the take-over waits for FormShow. The
// panels must exist before build_edits, which places the edits in them, and the timer is left
// stopped.
TKX2Form_pos_quote_test::TKX2Form_pos_quote_test(QWidget* owner) : TCalib_pos_test(owner, family)
{
    KX2Form_pos_quote_test = this;
    setObjectName("KX2Form_pos_quote_test");
    resize(720, 560);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 2);

    ToolBar_pos = new QWidget(this);
    auto* tb = new QHBoxLayout(ToolBar_pos);
    tb->setContentsMargins(0, 0, 0, 0);
    build_buttons(ToolBar_pos, tb, true);
    top->addWidget(ToolBar_pos);

    GroupBox_settings = new QGroupBox(this);
    auto* gs = new QVBoxLayout(GroupBox_settings);
    auto* line1 = new QHBoxLayout;
    Label_type_profilo = new QLabel(GroupBox_settings);
    ComboBox_type_profilo = new QComboBox(GroupBox_settings);
    ComboBox_type_profilo->setObjectName("ComboBox_type_profilo");
    ComboBox_type_profilo->setFixedWidth(150);
    Label_jerk_time = new QLabel(GroupBox_settings);
    ComboBox_jerk_time = new QComboBox(GroupBox_settings);
    ComboBox_jerk_time->setObjectName("ComboBox_jerk_time");
    ComboBox_jerk_time->setFixedWidth(90);
    FlowPanel_pos_jerk = panel(GroupBox_settings, "FlowPanel_pos_jerk");
    FlowPanel_pos_time_smooth = panel(GroupBox_settings, "FlowPanel_pos_time_smooth");
    FlowPanel_pos_jerk->setFixedWidth(230);
    FlowPanel_pos_time_smooth->setFixedWidth(230);
    line1->addWidget(Label_type_profilo);
    line1->addWidget(ComboBox_type_profilo);
    line1->addWidget(Label_jerk_time);
    line1->addWidget(ComboBox_jerk_time);
    line1->addWidget(FlowPanel_pos_jerk);
    line1->addWidget(FlowPanel_pos_time_smooth);
    line1->addStretch(1);
    gs->addLayout(line1);
    auto* line2 = new QHBoxLayout;
    CheckBox_enable_pos_fly = new QCheckBox(GroupBox_settings);
    CheckBox_enable_pos_fly->setObjectName("CheckBox_enable_pos_fly");
    Panel_on_off_fly = new QLabel(GroupBox_settings);
    Panel_on_off_fly->setFixedWidth(40);
    Panel_numq = panel(GroupBox_settings, "Panel_numq");
    Panel_numq_dat = readout(Panel_numq, "Panel_numq_dat", 30);
    Panel_numq->addRight(Panel_numq_dat);
    Panel_numq_max = panel(GroupBox_settings, "Panel_numq_max");
    Panel_numq_max_dat = readout(Panel_numq_max, "Panel_numq_max_dat", 30);
    Panel_numq_max->addRight(Panel_numq_max_dat);
    // Hands the label to the shared base class, which owns this member.
    rows_max_ = Panel_numq_max_dat;
    BitBtn_ins = button(GroupBox_settings, "BitBtn_ins", QString());
    BitBtn_canc = button(GroupBox_settings, "BitBtn_canc", QString());
    Panel_imp_giro = panel(GroupBox_settings, "Panel_imp_giro");
    Panel_imp_giro_dat = readout(Panel_imp_giro, "Panel_imp_giro_dat", 60);
    Panel_imp_giro_dat->setText(QStringLiteral("65536"));
    Panel_imp_giro->addRight(Panel_imp_giro_dat);
    Panel_numq->setMinimumWidth(70);
    Panel_numq_max->setMinimumWidth(80);
    Panel_imp_giro->setMinimumWidth(250);
    line2->addWidget(CheckBox_enable_pos_fly);
    line2->addWidget(Panel_on_off_fly);
    line2->addWidget(Panel_numq);
    line2->addWidget(Panel_numq_max);
    line2->addWidget(BitBtn_ins);
    line2->addWidget(BitBtn_canc);
    line2->addWidget(Panel_imp_giro);
    line2->addStretch(1);
    gs->addLayout(line2);
    top->addWidget(GroupBox_settings);

    // Five columns: the row number, position, speed, acceleration and deceleration.
    build_grid(top, 5);
    // The two cell editors are children of the viewport, so they share the coordinates of the
    // cells they cover. They stay hidden until place_cell_edit puts one over the selected cell.
    FlowPanel_pos_grid = new QWidget(StringGrid_pos_dati->viewport());
    FlowPanel_pos_grid->setObjectName("FlowPanel_pos_grid");
    FlowPanel_dat_grid_u32 = new QWidget(StringGrid_pos_dati->viewport());
    FlowPanel_dat_grid_u32->setObjectName("FlowPanel_dat_grid_u32");
    FlowPanel_pos_grid->hide();
    FlowPanel_dat_grid_u32->hide();

    auto* bottom = new QHBoxLayout;
    PageControl_pos = begin_tabs("PageControl_pos");
    auto* tp = new QVBoxLayout(TabSheet_pos);
    stack_panels(TabSheet_pos, tp,
                 {{&FlowPanel_dpos_fly, "FlowPanel_dpos_fly"},
                  {&FlowPanel_error_max, "FlowPanel_error_max"},
                  {&FlowPanel_error_time, "FlowPanel_error_time"}});
    end_tabs(PageControl_pos, bottom, false);
    GroupBox_monitor = new QGroupBox(this);
    auto* gm = new QVBoxLayout(GroupBox_monitor);
    Panel_speed_cap = panel(GroupBox_monitor, "Panel_speed_cap");
    Panel_speed = readout(Panel_speed_cap, "Panel_speed", 100);
    Panel_speed_cap->addRight(Panel_speed);
    Panel_pos_cap = panel(GroupBox_monitor, "Panel_pos_cap");
    Panel_pos_mis = readout(Panel_pos_cap, "Panel_pos_mis", 100);
    Panel_pos_cap->addRight(Panel_pos_mis);
    Panel_corr_cap = panel(GroupBox_monitor, "Panel_corr_cap");
    Panel_corr = readout(Panel_corr_cap, "Panel_corr", 100);
    Panel_corr_cap->addRight(Panel_corr);
    for (Upanel* p : {Panel_speed_cap, Panel_pos_cap, Panel_corr_cap})
        gm->addWidget(p);
    bottom->addWidget(GroupBox_monitor, 1);
    top->addLayout(bottom, 1);
    build_footer(top);
    connect_controls(PageControl_pos);

    // Create: the edits and the status bar.
    build_edits();
    // The hooks are read once here; a draw hook installed later does not reach this bar.
    build_status_bar(KX2calib_hooks.draw_com_cell, KX2calib_hooks.draw_drive_cell, KX2calib_hooks.draw_drive_state);
    Qx.kx2.stb[STB_POS_TEST] = bar_;
    Timer_ctrl = new QTimer(this);
    Timer_ctrl->setInterval(20);
    connect(Timer_ctrl, &QTimer::timeout, this, [this] { Timer_ctrlTimer(); });
}

// Binds each edit to its field in the image, together with its limits, maximum first, and the
// function that sends it. The decimals follow the motor type: a linear position has two, so 12345
// is edited as 123.45, and a rotary one has none. The two grid edits start on the first table row
// and are bound anew for each selected cell.
void TKX2Form_pos_quote_test::build_edits()
{
    const bool lin = linear();
    const unsigned d2 = lin ? 2 : 0, d1 = lin ? 1 : 0;
    _Kx2_Fields& f = F();
    edit_grid_pos = new MemoUpDwx<std::int32_t>(FlowPanel_pos_grid, &f.pos_table[0].position, 0, 2147483647.0,
                                                -2147483648.0, d2, 80, 0, write_nostore);
    edit_grid_u32 = new MemoUpDwx<std::uint32_t>(FlowPanel_dat_grid_u32, &f.pos_table[0].velocity, 0, 2147483647.0, 1,
                                                 d1, 80, 0, write_nostore);
    edit_error_time =
        new MemoUpDwx<std::uint16_t>(FlowPanel_error_time, &f.time_error, 0, 10000, 10, 0, 0, 0, write_nostore);
    edit_jerk =
        new MemoUpDwx<std::uint32_t>(FlowPanel_pos_jerk, &f.pos_jerk, 0, 2147483647.0, 1, 0, 110, 0, write_nostore);
    edit_time_smooth =
        new MemoUpDwx<std::uint16_t>(FlowPanel_pos_time_smooth, &f.pos_time, 0, 65535, 1, 0, 0, 0, write_nostore);
    // The field is edited through a signed pointer; the limits 0 to 2147483647 stay where signed
    // and unsigned values agree.
    edit_dpos_fly = new MemoUpDwx<std::int32_t>(FlowPanel_dpos_fly, reinterpret_cast<std::int32_t*>(&f.pos_test_value),
                                                0, 2147483647.0, 0, d2, 90, 0, write_cfg);
    edit_error_max = new MemoUpDwx<std::uint32_t>(FlowPanel_error_max, &f.max_pos_error, 0, 2147483647.0, 1, d2, 90, 0,
                                                  write_nostore);
    edit_jog_rif = new MemoUpDwx<std::int32_t>(FlowPanel_pos_jog_rif, &f.jog1_velocity, 0, 2147483647.0, 1, d1, 0, 0,
                                               write_nostore);
    edit_jog_acc =
        new MemoUpDwx<std::uint32_t>(FlowPanel_pos_jog_acc, &f.jog_accel, 0, 2147483647.0, 1, d1, 0, 0, write_nostore);
    edit_jog_dec =
        new MemoUpDwx<std::uint32_t>(FlowPanel_pos_jog_dec, &f.jog_decel, 0, 2147483647.0, 1, d1, 0, 0, write_nostore);
}

// The timer stops first, because the restore runs the event loop and a tick would work on a window
// that is being taken down. The restore comes next, while the image and the edits still exist. The
// warning waits until the global pointers are cleared, and has no parent because this window is
// going away.
TKX2Form_pos_quote_test::~TKX2Form_pos_quote_test()
{
    Timer_ctrl->stop();
    const bool restored = KX2pos_restore_drive_state();
    set_io_bar_enabled(true);
    azzera_delete_edit(edit_grid_pos);
    azzera_delete_edit(edit_grid_u32);
    azzera_delete_edit(edit_error_time);
    azzera_delete_edit(edit_jerk);
    azzera_delete_edit(edit_time_smooth);
    azzera_delete_edit(edit_dpos_fly);
    azzera_delete_edit(edit_error_max);
    azzera_delete_edit(edit_jog_rif);
    azzera_delete_edit(edit_jog_acc);
    azzera_delete_edit(edit_jog_dec);
    // Another window may have put its own bar here since; the slot is cleared just when it still
    // holds this one.
    if (Qx.kx2.stb[STB_POS_TEST] == bar_)
        Qx.kx2.stb[STB_POS_TEST] = nullptr;
    stbar_delete_bar(&bar_);
    if (KX2Form_pos_quote_test == this)
        KX2Form_pos_quote_test = nullptr;
    if (!restored)
        ui_message_box(nullptr, msg3(msgc_pt_restore_failed), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
}

void TKX2Form_pos_quote_test::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    fit_columns();
    place_cell_edit();
}

// Prepares the window each time it is shown. The main window's input bar is locked because the
// test drives the inputs itself. The take-over comes before the edits are filled, and the timer
// starts last, when the drive and the grid are ready.
void TKX2Form_pos_quote_test::FormShow()
{
    Panel_debug->hide();
    set_io_bar_enabled(false);
    A().pos_test.row = 0;
    set_rows(rows_in_use());
    KX2pos_take_over();
    SpeedButton_test_on_off->setChecked(false);
    // setChecked does not run the click handler, so it is called here to send test off and to
    // enable the jog and home buttons.
    SpeedButton_test_on_offClick();
    set_input(5, false, true);
    KX2pos_set_texts(this);
    show_values();
    if (KX2calib_hooks.show_current_page)
        KX2calib_hooks.show_current_page();
    const bool time = (F().pos_test_value2 & 0x10) != 0;
    FlowPanel_pos_jerk->setVisible(!time);
    FlowPanel_pos_time_smooth->setVisible(time);
    refresh_grid();
    if (bar_)
        bar_->redraw();
    Timer_ctrl->start();
}

void KX2pos_set_texts(TKX2Form_pos_quote_test* w)
{
    if (!w)
        return;
    const bool lin = linear();
    w->setWindowTitle(QString::fromUtf8(msgc_pt_caption));
    w->set_common_texts(texts);
    w->Panel_pos_cap->setCaption(msg3(msg_position));
    w->Panel_speed_cap->setCaption(msg3(msgc_pt_speed));
    w->Panel_corr_cap->setCaption(msg3(msg_current));
    w->GroupBox_monitor->setTitle(msg3(msgc_pt_monitor));
    w->GroupBox_settings->setTitle(msg3(msgc_pt_settings));
    w->FlowPanel_pos_time_smooth->setCaption(msg3(msgc_pt_time) + " [ms]");
    w->FlowPanel_pos_jerk->setCaption(msg3(msgc_pt_smoothing[0]));
    w->Panel_imp_giro->setCaption(msg3(msgc_pt_pulses_turn));
    w->Panel_imp_giro->setVisible(!lin);
    w->Label_type_profilo->setText(msg3(msg_type));
    w->Label_jerk_time->setText(msg3(msgc_pt_jerk_time));
    w->Panel_numq->setCaption(QStringLiteral("N\u00b0"));
    w->Panel_numq_max->setCaption(QStringLiteral("Max"));
    w->refresh_grid();
}

void TKX2Form_pos_quote_test::show_values()
{
    // The edits are instances of different templates, so they are grouped by value type: 16-bit,
    // then unsigned 32-bit, then the two signed ones. The grid edits are missing here because
    // place_cell_edit shows their values.
    for (auto* e : {edit_error_time, edit_time_smooth})
        e->show_value();
    for (auto* e : {edit_jerk, edit_error_max, edit_jog_acc, edit_jog_dec})
        e->show_value();
    edit_dpos_fly->show_value();
    edit_jog_rif->show_value();
    const bool fly = (F().pos_test_value2 & 0x08) != 0;
    CheckBox_enable_pos_fly->setChecked(fly);
    Panel_on_off_fly->setText(fly ? QStringLiteral("On") : QStringLiteral("Off"));
}

void TKX2Form_pos_quote_test::refresh_grid()
{
    QTableWidget* g = StringGrid_pos_dati;
    // The stored row counts from 0 and grid row 0 holds the headings, so stored row 2 is grid row
    // 3. A row beyond the grid leaves the number blank.
    const int executing = A().pos_test.row + 1;
    paint_rows(executing);
    Panel_numq_dat->setText(executing < g->rowCount() ? QString::number(executing) : QString());
    fit_columns();
    place_cell_edit();
}

// Puts the matching editor over the selected cell and binds it to that table entry. Column 1 needs
// the signed editor, because positions may be negative; columns 2 to 4 share the unsigned one.
// Headings, the number column and an empty selection leave both hidden.
void TKX2Form_pos_quote_test::place_cell_edit()
{
    // Placing an editor can lead back here through resize or selection events, so a nested call
    // returns at once. Resize events may also come before build_edits has run, when the edit is
    // still null.
    if (placing_ || !edit_grid_pos)
        return;
    placing_ = true;
    QTableWidget* g = StringGrid_pos_dati;
    const int r = g->currentRow(), c = g->currentColumn();
    FlowPanel_pos_grid->hide();
    FlowPanel_dat_grid_u32->hide();
    if (r >= 1 && r < g->rowCount() && c >= 1 && c <= 4) {
        const bool lin = linear();
        _Kx2_Pos_Entry& e = F().pos_table[r - 1];
        if (c == 1) {
            edit_grid_pos->rebind(&e.position, lin ? 2 : 0, 2147483647.0, -2147483648.0);
            edit_grid_pos->show_value();
            fit_editor(FlowPanel_pos_grid, edit_grid_pos->memo, edit_grid_pos->updown, r, c);
        } else {
            std::uint32_t* v = c == 2 ? &e.velocity : c == 3 ? &e.accel : &e.decel;
            edit_grid_u32->rebind(v, lin ? 1 : 0, 2147483647.0, 1);
            edit_grid_u32->show_value();
            fit_editor(FlowPanel_dat_grid_u32, edit_grid_u32->memo, edit_grid_u32->updown, r, c);
        }
    }
    placing_ = false;
}

void TKX2Form_pos_quote_test::jerk_time_changed(bool time)
{
    FlowPanel_pos_jerk->setVisible(!time);
    FlowPanel_pos_time_smooth->setVisible(time);
    (time ? edit_time_smooth->show_value() : edit_jerk->show_value());
}

void TKX2Form_pos_quote_test::show_fly(bool on)
{
    Panel_on_off_fly->setText(on ? QStringLiteral("On") : QStringLiteral("Off"));
}

// Sends the test command and changes the button text when the link is open; without it the old
// text stays. Jog and homing are locked while the button is down, whether or not the command could
// be sent.
void TKX2Form_pos_quote_test::SpeedButton_test_on_offClick()
{
    const bool down = SpeedButton_test_on_off->isChecked();
    if (KX2calib_link_open()) {
        if (down) {
            KX2com_send_cmd_val(6, 1);
            SpeedButton_test_on_off->setText(QStringLiteral("Test ON"));
            KX2calib_pause(30);
        } else {
            KX2com_send_cmd_val(6, 0);
            SpeedButton_test_on_off->setText(QStringLiteral("Test OFF"));
        }
    }
    // Changes the look of the main window's button I.1 alone; its handler is not run, as the
    // command above has done the work.
    set_input(1, down, false);
    for (QWidget* b : std::initializer_list<QWidget*>{SpeedButton_jog_piu, SpeedButton_jog_meno, BitBtn_set_home})
        b->setEnabled(!down);
}

void TKX2Form_pos_quote_test::SpeedButton_jog_piuClick()
{
    if (!KX2calib_link_open())
        return;
    // The other direction is released and sent low first, so the two jog inputs are not requested
    // together. KX2pos_set_home also calls this with both buttons up, to lower both.
    SpeedButton_jog_meno->setChecked(false);
    set_input(3, SpeedButton_jog_meno->isChecked(), true);
    set_input(2, SpeedButton_jog_piu->isChecked(), true);
}

void TKX2Form_pos_quote_test::SpeedButton_jog_menoClick()
{
    if (!KX2calib_link_open())
        return;
    SpeedButton_jog_piu->setChecked(false);
    // The same order as for jog plus, mirrored: input 2 goes low before input 3 takes the button's
    // state.
    set_input(2, SpeedButton_jog_piu->isChecked(), true);
    set_input(3, SpeedButton_jog_meno->isChecked(), true);
}

void TKX2Form_pos_quote_test::BitBtn_set_homeClick()
{
    KX2pos_set_home();
    // Homing set the current row back to 0, which the grid does not show until it is redrawn.
    refresh_grid();
}

void TKX2Form_pos_quote_test::Timer_ctrlTimer()
{
    const _Drv_Stat st = KX2com_get_status();
    const bool lin = linear();
    if (KX2calib_compatible()) {
        // An alarm brings the power button back to off in the window; no command is sent from
        // here.
        if (st.alarms != 0 && SpeedButton_power_on_off->isChecked()) {
            SpeedButton_power_on_off->setChecked(false);
            SpeedButton_power_on_off->setText(QStringLiteral("Power OFF"));
        }
        // The high word is signed and the low word is not: 0xFFFF0001 gives -1 * 65536 + 1 =
        // -65535, which a linear motor shows as -655.35.
        const std::int64_t pos = std::int64_t(std::int16_t(st.position >> 16)) * 65536 + (st.position & 0xFFFF);
        Panel_speed->setText(lin ? QString::number(st.speed * 0.1, 'f', 1) : QString::number(st.speed));
        Panel_pos_mis->setText(lin ? QString::number(double(pos) * 0.01, 'f', 2) : QString::number(pos));
        Panel_corr->setText(QString::number(st.current * 0.01, 'f', 2));
    } else {
        for (QLabel* l : {Panel_speed, Panel_pos_mis, Panel_corr})
            l->setText(QStringLiteral("-----"));
    }
    const bool powered = (st.state & 0x20) != 0;
    // The colours and states are set on a change alone, with powered_shown_ forcing the first
    // pass. Profile and smoothing can be chosen just while the power is off.
    if (powered != powered_seen_ || !powered_shown_) {
        powered_seen_ = powered;
        powered_shown_ = true;
        for (QWidget* c : std::initializer_list<QWidget*>{ComboBox_type_profilo, ComboBox_jerk_time, Label_type_profilo,
                                                          Label_jerk_time}) {
            c->setEnabled(!powered);
            ui_set_font_color(c, powered ? CL_GRAY : CL_BLACK);
        }
    }
    // The row sits in bits 1 to 3, so 0x06 gives row 3 and the range is 0 to 7. The grid is
    // redrawn when the row changes and not at each tick, so that the cell editor is not placed
    // again every 20 ms.
    const std::uint8_t row = std::uint8_t((st.pos_row >> 1) & 7);
    if (row != A().pos_test.row) {
        A().pos_test.row = row;
        refresh_grid();
    }
}
