/*
 * Runs the window that edits a drive's PID gains and controls its waveform generator. The gain
 * edits are bound straight to words of the drive's parameter image, while the generator edits are
 * bound to SetDat, and a change in either goes out through busx calls. A timer polls the link and
 * drive state, enables or locks the controls to match, and redraws the status bar when the polled
 * state changes. Switching the generator on saves the oscilloscope configuration before a preset
 * overwrites it, and switching it off copies that saved one back, so the save must come first.
 */
#include "oscx/Oscx_PID.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstddef>

#include "charts/Diagramx.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "oscx/Oscx.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "oscx/Oscxset.h"

// The constructor sets this and the destructor clears it. The free routines below reach the window
// through it, and those that update the window return at once when it is null.
TForm_Oscx_PID* Form_Oscx_PID = nullptr;

// Indexed by language, then by waveform type. The order within a row matters: types 0 to 2 are
// treated as speed waves and 3 to 5 as current waves throughout the code.
const char* const oscx_pid_wave_names[3][6] = {
    {"Onda Quadra Velocit\u00e0", "Onda Triangolare Velocit\u00e0", "Onda Sinusoidale Velocit\u00e0",
     "Onda Quadra Corrente", "Onda Triangolare Corrente", "Onda Sinusoidale Corrente"},
    {"Square Speed Wave", "Triangular Speed Wave", "Sinusoidal Speed Wave", "Square Current Wave",
     "Triangular Current Wave", "Sinusoidal Current Wave"},
    {"Onde Carr\u00e9e Vitesse", "Onde Triangulaire Vitesse", "Onde Sinuso\u00efdale Vitesse",
     "Onde Carr\u00e9e Courant", "Onde Triangulaire Courant", "Onde Sinuso\u00efdale Courant"}};

namespace {
Msg3 t_pid = {"Regolatori PID", "PID Regulators", "R\u00e9gulateurs PID"};
Msg3 t_waves = {"Generatore d'Onda", "Waves Generator", "G\u00e9n\u00e9rateur d'Ondes"};
Msg3 t_enable_waves = {"Abilita Generatore d'Onda", "Enable Waves Generator", "Activer G\u00e9n\u00e9rateur d'Ondes"};
Msg3 t_signal = {"Segnale", "Signal", "Signal"};
Msg3 t_half_period = {"Semiperiodo", "Half period", "Demi-p\u00e9riode"};
// Same order as gains[], FlowPanel_gain and edit_gain, because one index i addresses them
// together.
Msg3 t_gain[7] = {{"Kp Corrente", "Current Kp", "Kp Courant"},    {"Ki Corrente", "Current Ki", "Ki Courant"},
                  {"Kd Corrente", "Current Kd", "Kd Courant"},    {"Kp Velocit\u00e0", "Speed Kp", "Kp Vitesse"},
                  {"Ki Velocit\u00e0", "Speed Ki", "Ki Vitesse"}, {"Kd Velocit\u00e0", "Speed Kd", "Kd Vitesse"},
                  {"Kp Posizione", "Position Kp", "Kp Position"}};

// The seven gains: image offsets and ranges of each family, and the page they are on.
struct GainDef {
    // Byte offsets from the start of parameter block 0, not word indexes.
    std::size_t kx1_off, kx2_off;
    std::uint16_t kx1_max, kx1_min, kx2_max, kx2_min;
    int page;  // 0 current, 1 speed, 2 position
};
// Row 3, the speed Kp, is at byte 186 for family 0 and at byte 1364 for the others, and sits on
// page 1. The TabSheet handlers rely on the row order: 0 to 2 current, 3 to 5 speed, 6 position.
constexpr GainDef gains[7] = {{156, 236, 2000, 1, 65535, 1, 0},  {158, 238, 2000, 0, 65535, 0, 0},
                              {160, 240, 1000, 0, 65535, 0, 0},  {186, 1364, 3000, 1, 65535, 1, 1},
                              {188, 1366, 3000, 0, 65535, 0, 1}, {190, 1368, 1000, 0, 65535, 0, 1},
                              {192, 1370, 4000, 0, 4000, 0, 2}};

constexpr std::size_t KX2_INPUT_OPTIONS = 1466;  // bit 3: PID compatibility

bool is_kx1() { return SetDat.family == 0; }
bool is_kx2() { return SetDat.family == 1 || SetDat.family == 2; }

// Returns a pointer into the live image, so an edit bound to it changes the image directly. A
// family other than 0 takes the kx2 branch.
std::uint16_t* gain_field(int i)
{
    auto* base = is_kx1() ? reinterpret_cast<std::uint8_t*>(&Qx.kx1.par[0]) : Qx.kx2.par[0].raw;
    return reinterpret_cast<std::uint16_t*>(base + (is_kx1() ? gains[i].kx1_off : gains[i].kx2_off));
}

// Tests the ready flag of the connected family's image; an unknown family counts as not loaded.
bool image_loaded()
{
    if (is_kx1())
        return Qx.kx1.link.image_flags.load() & KX1_IMG_READY;
    if (is_kx2())
        return Qx.kx2.link.image_flags.load() & IMG_READY;
    return false;
}

// Returns a reference because it serves both ways: the generator's start saves the configuration
// into it and oscx_pid_restore_scope reads it back. Both must run with the same family selected,
// or the wrong slot is restored.
_Osc_Cfg& family_settings_copy() { return is_kx1() ? SetDat.osc_kx1 : SetDat.osc_kx2; }

// Status bar: link state, alarm, drive state of the family.
_Stb_Cell pid_cells[3] = {{0, 0, 0, 95, nullptr}, {0, 0, 0, 90, nullptr}, {0, 0, 0, 85, nullptr}};
// The null entry ends the list. The draw pointers stay null until the constructor fills them in.
_Stb_Cell* pid_cell_list[4] = {&pid_cells[0], &pid_cells[1], &pid_cells[2], nullptr};
// Stand-by painter for a cell when oscx_links offers none, so that each cell has a callable draw
// function.
void blank_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    StbCellPaint c(image, cells, index);
    (void)c;
}

// Packs the states the status bar depends on into one number, so that the timer can detect a
// change with a single comparison: link state from bit 0, run flag at bit 8, alarm from bit 9, the
// two drive bits at 17 and 18.
std::uint32_t link_signature()
{
    return std::uint32_t(busx_get_link_state()) | (std::uint32_t(busx_is_link_run()) << 8) |
           (std::uint32_t(busx_get_alarm_code()) << 9) | (std::uint32_t(busx_get_drive_stat_b5()) << 17) |
           (std::uint32_t(busx_get_drive_stat_b4()) << 18);
}
std::uint32_t shown_signature = 0xFFFFFFFF;

// Overwrites the remembered values with 0xFFFF, which lies above the upper limits of the generator
// edits (10000 and 1000), so none of them can match an edited value. Nothing is touched unless a
// capture is running.
void invalidate_sent_values()
{
    if (Qx.osc.stream.capturing.load())
        for (std::uint16_t& v : Qx.osc.stream.gen_sent)
            v = 0xFFFF;
}

// Record length of three half periods (settings units of 0.01 s).
std::uint32_t three_half_periods(std::uint16_t half_period, const _Osc_Cfg& cfg)
{
    // The negated test below also catches a NaN period, which would pass a plain t <= 0 check;
    // both cases fall back to the longest record.
    const double t = oscxset_period_seconds(SetDat.family, cfg.period_index);
    if (!(t > 0))
        return OSC_LENGTH_MAX;
    // With a half period of 50 (0.5 s) and a sample period of 0.001 s this gives 150 / 0.1 = 1500
    // samples. The small addend keeps a quotient that rounding left just under a whole number from
    // losing a sample.
    const double n = std::trunc(3.0 * half_period / (100.0 * t) + 1e-9);
    return oscxset_clamp_length(n >= double(OSC_LENGTH_MAX) ? OSC_LENGTH_MAX : std::uint32_t(n));
}

// Truncates toward zero and saturates at the 32-bit limits, since converting an out-of-range
// double to an integer is undefined in C++. NaN becomes 0; -2.7 becomes -2.
std::int32_t trunc_i32(double v)
{
    if (!(v == v))
        return 0;
    v = std::trunc(v);
    return v > 2147483647.0 ? 2147483647 : v < -2147483648.0 ? std::int32_t(-2147483647 - 1) : std::int32_t(v);
}

void set_grey(QWidget* w, bool grey)
{
    ui_set_font_color(w, grey ? std::uint32_t(CL_GRAY) : std::uint32_t(CL_WINDOWTEXT));
}

// Changes only the look of the buttons: setChecked does not emit clicked, so no control bit is
// sent. Callers that must also drop the drive's control bits call busx_set_ctrl(0) themselves.
void buttons_up(TForm_Oscx_PID* w)
{
    w->SpeedButton_wvg_power->setChecked(false);
    w->SpeedButton_wvg_operative->setChecked(false);
}

// Sends the edited word and only raises a flag for the other page. The timer picks the flag up, so
// several edits between two ticks cost one refresh.
void on_gain_change(void* bound)
{
    busx_write_par(bound);
    if (Form_Oscx_PID)
        Form_Oscx_PID->gains_changed = true;
}
// Each of these three sends just the one setting that was edited, unlike a change of waveform,
// which sends the whole block.
void on_speed_ampl(void*) { busx_send_wave_set(OSCX_WAVE_SPEED); }
void on_current_ampl(void*) { busx_send_wave_set(OSCX_WAVE_CURRENT); }
void on_half_period(void*) { busx_send_wave_set(OSCX_WAVE_HALF_PERIOD); }

Upanel* flow(QWidget* parent, const char* name)
{
    auto* p = new Upanel(parent);
    p->setObjectName(name);
    p->setMinimumHeight(24);
    return p;
}

// Applies the enable states for the link (L) and drive state (D).
void apply_state(TForm_Oscx_PID* w, bool link, bool drive)
{
    // Read again here because the option bit comes from the image, which may have been loaded
    // since the last call.
    oscx_pid_show_compat_option();
    for (MemoUpDwx<std::uint16_t>* e : w->edit_gain)
        if (link)
            e->enable();
        else
            e->disable();
    w->CheckBox_compatibility_pid->setEnabled(link && !drive);
    // With the generator off, its controls stay as oscx_pid_disable_generator left them.
    if (!Qx.osc.stream.wave_on.load())
        return;
    for (MemoUpDwx<std::uint16_t>* e : {w->edit_speed_ampl, w->edit_current_ampl, w->edit_half_period})
        if (link)
            e->enable();
        else
            e->disable();
    for (QWidget* b : std::initializer_list<QWidget*>{w->SpeedButton_wvg_power, w->SpeedButton_wvg_operative,
                                                      w->BitBtn_wvg_reset_alarm})
        b->setEnabled(link);
    // The waveform can be chosen only while the drive bit is clear; amplitude and half period stay
    // editable with the drive on.
    const bool combo = link && !drive;
    w->ComboBox_waveg_type->setEnabled(combo);
    set_grey(w->Label_waveg_type, !combo);
    set_grey(w->ComboBox_waveg_type, !combo);
}
}  // namespace

// ---- the window -----------------------------------------------------------------------------

TForm_Oscx_PID::TForm_Oscx_PID(QWidget* owner) : QDialog(owner)
{
    setObjectName("Form_Oscx_PID");
    setWindowFlags(Qt::Window);
    // Set before the rest of the setup because oscx_pid_show_compat_option, called further down,
    // finds the window through this pointer and would otherwise do nothing.
    Form_Oscx_PID = this;
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(3);

    ControlBar_main = new QFrame(this);
    ControlBar_main->setObjectName("ControlBar_main");
    ToolBar_main = new QFrame(ControlBar_main);
    ToolBar_main->setObjectName("ToolBar_main");
    auto* tb = new QHBoxLayout(ToolBar_main);
    tb->setContentsMargins(0, 0, 0, 0);
    BitBtn_Close = new QPushButton(ToolBar_main);
    BitBtn_Close->setObjectName("BitBtn_Close");
    tb->addWidget(BitBtn_Close);
    tb->addStretch(1);
    ControlBar_main->setFixedHeight(32);
    v->addWidget(ControlBar_main);

    GroupBox_pid = new QGroupBox(this);
    GroupBox_pid->setObjectName("GroupBox_pid");
    auto* gp = new QVBoxLayout(GroupBox_pid);
    PageControl_pid = new QTabWidget(GroupBox_pid);
    PageControl_pid->setObjectName("PageControl_pid");
    QWidget* pages[3];
    const char* page_names[3] = {"TabSheet_pid_cor", "TabSheet_pid_vel", "TabSheet_pid_pos"};
    QVBoxLayout* page_lay[3];
    for (int p = 0; p < 3; ++p) {
        // Created without a parent; addTab hands the page to the tab widget, which then owns it.
        pages[p] = new QWidget;
        pages[p]->setObjectName(page_names[p]);
        page_lay[p] = new QVBoxLayout(pages[p]);
        page_lay[p]->setContentsMargins(4, 4, 4, 4);
        PageControl_pid->addTab(pages[p], QString());
    }
    TabSheet_pid_cor = pages[0];
    TabSheet_pid_vel = pages[1];
    TabSheet_pid_pos = pages[2];
    static const char* const gain_names[7] = {"FlowPanel_cor_kp", "FlowPanel_cor_ki", "FlowPanel_cor_kd",
                                              "FlowPanel_vel_kp", "FlowPanel_vel_ki", "FlowPanel_vel_kd",
                                              "FlowPanel_pos_kp"};
    for (int i = 0; i < 7; ++i) {
        FlowPanel_gain[i] = flow(pages[gains[i].page], gain_names[i]);
        page_lay[gains[i].page]->addWidget(FlowPanel_gain[i]);
    }
    Panel_compatibility_pid = new QFrame(TabSheet_pid_vel);
    Panel_compatibility_pid->setObjectName("Panel_compatibility_pid");
    auto* cp = new QHBoxLayout(Panel_compatibility_pid);
    cp->setContentsMargins(0, 0, 0, 0);
    CheckBox_compatibility_pid = new QCheckBox(Panel_compatibility_pid);
    CheckBox_compatibility_pid->setObjectName("CheckBox_compatibility_pid");
    Panel_compatibility_pid_on_off = new QLabel(Panel_compatibility_pid);
    Panel_compatibility_pid_on_off->setObjectName("Panel_compatibility_pid_on_off");
    Panel_compatibility_pid_on_off->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_compatibility_pid_on_off->setFixedWidth(36);
    Panel_compatibility_pid_on_off->setAlignment(Qt::AlignCenter);
    cp->addWidget(CheckBox_compatibility_pid, 1);
    cp->addWidget(Panel_compatibility_pid_on_off);
    page_lay[1]->addWidget(Panel_compatibility_pid);
    for (QVBoxLayout* l : page_lay)
        l->addStretch(1);
    gp->addWidget(PageControl_pid);
    v->addWidget(GroupBox_pid);

    GroupBox_waveg = new QGroupBox(this);
    GroupBox_waveg->setObjectName("GroupBox_waveg");
    auto* gw = new QGridLayout(GroupBox_waveg);
    CheckBox_waveg_enable = new QCheckBox(GroupBox_waveg);
    CheckBox_waveg_enable->setObjectName("CheckBox_waveg_enable");
    Label_waveg_type = new QLabel(GroupBox_waveg);
    Label_waveg_type->setObjectName("Label_waveg_type");
    ComboBox_waveg_type = new QComboBox(GroupBox_waveg);
    ComboBox_waveg_type->setObjectName("ComboBox_waveg_type");
    // Filled after it is first shown, and again for each language: as wide as the
    // longest item each time.
    ComboBox_waveg_type->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Panel_waveg_ampl = new QFrame(GroupBox_waveg);
    Panel_waveg_ampl->setObjectName("Panel_waveg_ampl");
    auto* al = new QVBoxLayout(Panel_waveg_ampl);
    al->setContentsMargins(0, 0, 0, 0);
    FlowPanel_speed_ampl = flow(Panel_waveg_ampl, "FlowPanel_speed_ampl");
    FlowPanel_current_ampl = flow(Panel_waveg_ampl, "FlowPanel_current_ampl");
    al->addWidget(FlowPanel_speed_ampl);
    al->addWidget(FlowPanel_current_ampl);
    FlowPanel_half_period = flow(GroupBox_waveg, "FlowPanel_half_period");
    SpeedButton_wvg_power = new QToolButton(GroupBox_waveg);
    SpeedButton_wvg_power->setObjectName("SpeedButton_wvg_power");
    SpeedButton_wvg_power->setText(QStringLiteral("Power"));
    SpeedButton_wvg_power->setCheckable(true);
    SpeedButton_wvg_operative = new QToolButton(GroupBox_waveg);
    SpeedButton_wvg_operative->setObjectName("SpeedButton_wvg_operative");
    SpeedButton_wvg_operative->setText(QStringLiteral(" Oper."));
    SpeedButton_wvg_operative->setCheckable(true);
    BitBtn_wvg_reset_alarm = new QToolButton(GroupBox_waveg);
    BitBtn_wvg_reset_alarm->setObjectName("BitBtn_wvg_reset_alarm");
    BitBtn_wvg_reset_alarm->setText(QStringLiteral("Reset"));
    gw->addWidget(CheckBox_waveg_enable, 0, 0, 1, 3);
    gw->addWidget(Label_waveg_type, 1, 0);
    gw->addWidget(ComboBox_waveg_type, 1, 1, 1, 2);
    gw->addWidget(Panel_waveg_ampl, 2, 0, 1, 3);
    gw->addWidget(FlowPanel_half_period, 3, 0, 1, 3);
    gw->addWidget(SpeedButton_wvg_power, 4, 0);
    gw->addWidget(SpeedButton_wvg_operative, 4, 1);
    gw->addWidget(BitBtn_wvg_reset_alarm, 4, 2);
    v->addWidget(GroupBox_waveg);

    PanelOscxPIDStb = new QFrame(this);
    PanelOscxPIDStb->setObjectName("PanelOscxPIDStb");
    PanelOscxPIDStb->setFixedHeight(21);
    v->addWidget(PanelOscxPIDStb);

    Timer_monitor = new QTimer(this);
    Timer_monitor->setInterval(2);
    connect(Timer_monitor, &QTimer::timeout, this, &TForm_Oscx_PID::Timer_monitorTimer);
    // Connected after the tabs are added: adding the first tab makes it current and emits this
    // signal, and the handlers use gain edits that do not exist until the end of the constructor.
    connect(PageControl_pid, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            TabSheet_pid_corShow();
        else if (i == 1)
            TabSheet_pid_velShow();
        else if (i == 2)
            TabSheet_pid_posShow();
    });
    // clicked and activated report user actions only. Code that unticks the box with setChecked
    // therefore has to call CheckBox_waveg_enableClick itself.
    connect(CheckBox_waveg_enable, &QCheckBox::clicked, this, &TForm_Oscx_PID::CheckBox_waveg_enableClick);
    connect(ComboBox_waveg_type, &QComboBox::activated, this, &TForm_Oscx_PID::ComboBox_waveg_typeChange);
    connect(SpeedButton_wvg_power, &QToolButton::clicked, this, &TForm_Oscx_PID::SpeedButton_wvg_powerClick);
    connect(SpeedButton_wvg_operative, &QToolButton::clicked, this, &TForm_Oscx_PID::SpeedButton_wvg_operativeClick);
    connect(BitBtn_wvg_reset_alarm, &QToolButton::clicked, this, &TForm_Oscx_PID::BitBtn_wvg_reset_alarmClick);
    connect(CheckBox_compatibility_pid, &QCheckBox::clicked, this, &TForm_Oscx_PID::CheckBox_compatibility_pidClick);
    connect(BitBtn_Close, &QPushButton::clicked, this, &TForm_Oscx_PID::BitBtn_CloseClick);

    // FormCreate: gain limits, first page, status bar, the ten edits.
    busx_set_pid_limits();
    PageControl_pid->setCurrentIndex(0);
    // For any other family stbar stays null, which is why the timer tests it before redrawing.
    if (SetDat.family <= 2) {
        const _Oscx_Stb_Painters& p = oscx_links.painters;
        pid_cells[0].draw = p.com ? p.com : blank_cell;
        pid_cells[1].draw = p.alarm ? p.alarm : blank_cell;
        pid_cells[2].draw = p.drive ? p.drive : blank_cell;
        stbar = new Stbarx(PanelOscxPIDStb, pid_cell_list, 0);
    }
    // The address and limits are picked once, from the family selected at this moment. The edits
    // do not follow a later change of family.
    for (int i = 0; i < 7; ++i) {
        const GainDef& g = gains[i];
        const double mx = is_kx1() ? g.kx1_max : g.kx2_max, mn = is_kx1() ? g.kx1_min : g.kx2_min;
        edit_gain[i] =
            new MemoUpDwx<std::uint16_t>(FlowPanel_gain[i], gain_field(i), 0, mx, mn, 0, 70, 0, on_gain_change);
    }
    oscx_pid_show_compat_option();
    edit_speed_ampl =
        new MemoUpDwx<std::uint16_t>(FlowPanel_speed_ampl, &SetDat.gen_speed_amp, 0, 10000, 0, 0, 70, 0, on_speed_ampl);
    // Stored in tenths of a percent: the full 1000 gives a factor of 1 in
    // oscx_set_current_wave_scope.
    edit_current_ampl = new MemoUpDwx<std::uint16_t>(FlowPanel_current_ampl, &SetDat.gen_current_amp, 0, 1000, 0, 1, 70,
                                                     0, on_current_ampl);
    // Counts units of 0.01 s, so 1 to 1000 covers 0.01 s to 10 s. The minimum of 1 rules out a
    // zero half period.
    edit_half_period =
        new MemoUpDwx<std::uint16_t>(FlowPanel_half_period, &SetDat.gen_period, 0, 1000, 1, 2, 70, 0, on_half_period);
    Timer_monitor->start();
}

// The timer stops first so that no tick meets half-deleted members. The edits go while their
// panels still exist, since Qt deletes the child widgets only after this body has run.
TForm_Oscx_PID::~TForm_Oscx_PID()
{
    Timer_monitor->stop();
    stbar_delete_bar(&stbar);
    for (MemoUpDwx<std::uint16_t>*& e : edit_gain) {
        delete e;
        e = nullptr;
    }
    delete edit_speed_ampl;
    delete edit_current_ampl;
    delete edit_half_period;
    edit_speed_ampl = edit_current_ampl = edit_half_period = nullptr;
    if (Form_Oscx_PID == this)
        Form_Oscx_PID = nullptr;
    Qx.osc.stream.gen_live = 0;
}

void TForm_Oscx_PID::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, for example on restoring a minimised window.
    // Skipping them keeps such a restore from resetting a running generator.
    if (!e->spontaneous())
        FormShow();
}

void TForm_Oscx_PID::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The tool bar is not in a layout of its parent, so its width has to be followed by hand.
    ToolBar_main->setFixedWidth(ControlBar_main->width());
}

// Runs at each opening, because the window is kept between openings. It rereads the edits from
// their variables and brings the generator to its off state.
void TForm_Oscx_PID::FormShow()
{
    Qx.osc.stream.gen_live = 1;
    oscx_pid_set_texts();
    for (MemoUpDwx<std::uint16_t>* e : edit_gain)
        e->show_value();
    oscx_pid_reset_generator();
    for (MemoUpDwx<std::uint16_t>* e : {edit_speed_ampl, edit_current_ampl, edit_half_period})
        e->show_value();
    // Storing the opposite of the real link state makes the next tick see a change and set the
    // enable states afresh; the signature below does the same for the status bar.
    last_link = !busx_is_link_run();
    shown_signature = 0xFFFFFFFF;
}

// Keeps running while the window is hidden, since only the destructor stops it. The state update
// comes first, so the controls already fit the link when the bar is redrawn.
void TForm_Oscx_PID::Timer_monitorTimer()
{
    oscx_pid_update_state();
    oscx_pid_refresh_loop_page();
    const std::uint32_t sig = link_signature();
    if (sig != shown_signature && stbar) {
        shown_signature = sig;
        stbar->redraw();
    }
}

void TForm_Oscx_PID::TabSheet_pid_corShow()
{
    for (int i = 0; i < 3; ++i)
        edit_gain[i]->show_value();
}
void TForm_Oscx_PID::TabSheet_pid_velShow()
{
    for (int i = 3; i < 6; ++i)
        edit_gain[i]->show_value();
}
void TForm_Oscx_PID::TabSheet_pid_posShow() { edit_gain[6]->show_value(); }

// Also called from code after the box has been unticked, so it acts on the box's present state and
// not on a transition.
void TForm_Oscx_PID::CheckBox_waveg_enableClick()
{
    const bool link = busx_is_link_run();
    _Osc_Stream& s = Qx.osc.stream;
    if (CheckBox_waveg_enable->isChecked()) {
        s.wave_on = 1;
        invalidate_sent_values();
        family_settings_copy() = Qx.osc.cfg;  // the user's configuration, put back when the generator stops
        oscx_pid_apply_wave_scope();
        // A capture already running got the new configuration from oscx_pid_apply_wave_scope; only
        // an idle one needs starting.
        if (link && !s.capturing.load())
            oscx_start_capture();
        oscx_pid_show_amplitude_edit();
        busx_send_wave_set(OSCX_WAVE_ALL);
        // Forces the next tick to run apply_state, which now enables the generator controls
        // because wave_on is set. Without a link the stored value becomes true, the tick sees a
        // lost link, and the box is unticked again with the scope restored.
        last_link = !link;
    } else {
        s.wave_on = 0;
        invalidate_sent_values();
        // The control bits are dropped before the wave is switched off, and only if the drive
        // reports itself on.
        if (busx_get_drive_stat_b5()) {
            busx_set_ctrl(0);
            buttons_up(this);
        }
        busx_set_wave_on(false);
        oscx_pid_disable_generator();
        oscx_pid_restore_scope();
    }
}

// The preset must be applied first, as it also rewrites gen_period. The edits are then reread to
// show the new half period, and the whole block is sent because more than the type has changed.
void TForm_Oscx_PID::ComboBox_waveg_typeChange()
{
    const int sel = ComboBox_waveg_type->currentIndex();
    if (filling_ || sel < 0 || sel > 5)
        return;
    SetDat.gen_type = std::uint8_t(sel);
    oscx_pid_apply_wave_scope();
    oscx_pid_show_amplitude_edit();
    busx_send_wave_set(OSCX_WAVE_ALL);
}

void TForm_Oscx_PID::SpeedButton_wvg_powerClick() { busx_set_ctrl_b0(SpeedButton_wvg_power->isChecked()); }
void TForm_Oscx_PID::SpeedButton_wvg_operativeClick() { busx_set_ctrl_b1(SpeedButton_wvg_operative->isChecked()); }
void TForm_Oscx_PID::BitBtn_wvg_reset_alarmClick() { busx_pulse_ctrl_b5(); }

void TForm_Oscx_PID::CheckBox_compatibility_pidClick()
{
    if (!is_kx2() || !CheckBox_compatibility_pid->isEnabled())
        return;
    const int on = utx_check_on_off(CheckBox_compatibility_pid, Panel_compatibility_pid_on_off);
    _Kx2_Fields& f = Qx.kx2.par[0].f;
    std::uint16_t opts = f.input_options;
    // Only bit 3 changes and the other options are kept: 0x0015 becomes 0x001D when switched on
    // and returns to 0x0015 when switched off.
    opts = std::uint16_t(on ? (opts | 0x08) : (opts & ~0x08));
    f.input_options = opts;
    // The write is addressed by byte offset, so KX2_INPUT_OPTIONS has to name the same word as the
    // input_options field just stored.
    KX2com_write_par_cfg(&Qx.kx2.par[0].raw[KX2_INPUT_OPTIONS]);
}

void TForm_Oscx_PID::BitBtn_CloseClick() { close(); }

// Accepting the event hides the window without deleting it. With status bit 4 clear the generator
// is left as it is, and oscx_pid_reset_generator switches it off at the next opening.
void TForm_Oscx_PID::closeEvent(QCloseEvent* e)
{
    if (busx_get_drive_stat_b4()) {
        busx_set_ctrl(0);
        buttons_up(this);
        busx_set_wave_on(false);
        oscx_pid_restore_scope();
    }
    Qx.osc.stream.gen_live = 0;
    e->accept();
    QDialog::closeEvent(e);
}

// ---- routines -------------------------------------------------------------------------------

TForm_Oscx_PID* oscx_pid_show(QWidget* owner)
{
    // The result of new is not kept because the constructor stores itself in Form_Oscx_PID. The
    // owner therefore matters only on the first call.
    if (!Form_Oscx_PID)
        new TForm_Oscx_PID(owner);
    Form_Oscx_PID->show();
    Form_Oscx_PID->raise();
    return Form_Oscx_PID;
}

void oscx_pid_set_texts()
{
    TForm_Oscx_PID* w = Form_Oscx_PID;
    if (!w)
        return;
    w->setWindowTitle(msg3(t_pid));
    w->GroupBox_pid->setTitle(msg3(t_pid));
    w->PageControl_pid->setTabText(0, msg3(msg_current));
    w->PageControl_pid->setTabText(1, msg3(msg_speed));
    w->PageControl_pid->setTabText(2, msg3(msg_position));
    for (int i = 0; i < 7; ++i)
        ui_set_caption(w->FlowPanel_gain[i], msg3(t_gain[i]));
    w->GroupBox_waveg->setTitle(msg3(t_waves));
    w->CheckBox_waveg_enable->setText(msg3(t_enable_waves));
    w->Label_waveg_type->setText(msg3(t_signal));
    {
        const QSignalBlocker block(w->ComboBox_waveg_type);
        w->ComboBox_waveg_type->clear();
        // A language index above 2 falls back to row 1, the English names.
        for (const char* n : oscx_pid_wave_names[set_language() <= 2 ? set_language() : 1])
            w->ComboBox_waveg_type->addItem(QString::fromUtf8(n));
        // clear() dropped the selection, so it is set again from the settings, with 0 for a stored
        // type outside 0 to 5.
        w->ComboBox_waveg_type->setCurrentIndex(SetDat.gen_type <= 5 ? SetDat.gen_type : 0);
        // The window is already shown: only a larger minimum widens it for the longest item.
        w->ComboBox_waveg_type->setMinimumWidth(w->ComboBox_waveg_type->sizeHint().width());
    }
    ui_set_caption(w->FlowPanel_speed_ampl, msg3(msg_speed) + " [rpm]");
    ui_set_caption(w->FlowPanel_current_ampl, msg3(msg_current) + " [%]");
    ui_set_caption(w->FlowPanel_half_period, msg3(t_half_period) + " [s]");
    w->BitBtn_Close->setText(msg3(msg_close));
}

// With link and image present, it acts only when the link or drive state differs from the last one
// applied. Otherwise a change of link shuts the generator down once, and storing the new state
// keeps later ticks from repeating it.
void oscx_pid_update_state()
{
    TForm_Oscx_PID* w = Form_Oscx_PID;
    if (!w)
        return;
    const bool link = busx_is_link_run();
    const bool drive = busx_get_drive_stat_b5() != 0;
    if (link && image_loaded()) {
        if (link != w->last_link || drive != w->last_drive) {
            w->last_link = link;
            w->last_drive = drive;
            apply_state(w, link, drive);
        }
        return;
    }
    w->last_drive = !drive;  // the first tick with the link and the image applies
    if (link != w->last_link) {
        // Cleared before apply_state below, which then returns early and leaves the generator
        // controls disabled.
        Qx.osc.stream.wave_on = 0;
        if (w->CheckBox_waveg_enable->isChecked()) {
            w->CheckBox_waveg_enable->setChecked(false);
            w->CheckBox_waveg_enableClick();
        }
        buttons_up(w);
        w->last_link = link;
        apply_state(w, link, drive);
    }
}

void oscx_pid_refresh_loop_page()
{
    TForm_Oscx_PID* w = Form_Oscx_PID;
    if (!w || !w->gains_changed)
        return;
    // Cleared before the call, so a gain changed during the refresh is kept for the next tick.
    w->gains_changed = false;
    if (oscx_links.refresh_loop_page)
        oscx_links.refresh_loop_page();
}

void oscx_pid_show_compat_option()
{
    TForm_Oscx_PID* w = Form_Oscx_PID;
    if (!w)
        return;
    // Bits 3 and 4 of the flags select the caption: 0x08 gives 1 and the second text, while 0x10
    // gives 2, which hides the panel.
    const unsigned line = (SetDat.kx2_flags >> 3) & 3;
    if (!is_kx2() || line > 1) {
        w->Panel_compatibility_pid->setVisible(false);
        return;
    }
    const QString caption =
        line == 0 ? QStringLiteral("Compability PID Kestan") : QStringLiteral("Compability PID Branol");
    if (w->CheckBox_compatibility_pid->text() != caption)
        w->CheckBox_compatibility_pid->setText(caption);
    const bool on = Qx.kx2.par[0].raw[KX2_INPUT_OPTIONS] & 0x08;
    {
        const QSignalBlocker block(w->CheckBox_compatibility_pid);
        utx_set_on_off(w->CheckBox_compatibility_pid, w->Panel_compatibility_pid_on_off, on);
    }
    w->Panel_compatibility_pid->setVisible(true);
}

// Shows one of two amplitude rows in the same place. The holder's height is fixed to one row, and
// the edits are reread because the presets change the half period behind them.
void oscx_pid_show_amplitude_edit()
{
    TForm_Oscx_PID* w = Form_Oscx_PID;
    if (!w)
        return;
    const bool speed = SetDat.gen_type <= 2;
    w->FlowPanel_speed_ampl->setVisible(speed);
    w->FlowPanel_current_ampl->setVisible(!speed);
    w->Panel_waveg_ampl->setFixedHeight(w->FlowPanel_speed_ampl->sizeHint().height());
    for (MemoUpDwx<std::uint16_t>* e : {w->edit_speed_ampl, w->edit_current_ampl, w->edit_half_period})
        e->show_value();
}

// Affects only the widgets; wave_on and the drive are the caller's concern.
void oscx_pid_disable_generator()
{
    TForm_Oscx_PID* w = Form_Oscx_PID;
    if (!w)
        return;
    for (MemoUpDwx<std::uint16_t>* e : {w->edit_speed_ampl, w->edit_current_ampl, w->edit_half_period})
        e->disable();
    for (QWidget* b : std::initializer_list<QWidget*>{w->SpeedButton_wvg_power, w->SpeedButton_wvg_operative,
                                                      w->BitBtn_wvg_reset_alarm})
        b->setEnabled(false);
    w->ComboBox_waveg_type->setEnabled(false);
    set_grey(w->Label_waveg_type, true);
    set_grey(w->ComboBox_waveg_type, true);
}

void oscx_pid_reset_generator()
{
    TForm_Oscx_PID* w = Form_Oscx_PID;
    if (!w)
        return;
    Qx.osc.stream.wave_on = 0;
    if (w->CheckBox_waveg_enable->isChecked()) {
        // The generator left on by the last showing goes off now.
        w->CheckBox_waveg_enable->setChecked(false);
        w->CheckBox_waveg_enableClick();
    }
    buttons_up(w);
    {
        const QSignalBlocker block(w->ComboBox_waveg_type);
        w->ComboBox_waveg_type->setCurrentIndex(SetDat.gen_type <= 5 ? SetDat.gen_type : 0);
    }
    oscx_pid_show_amplitude_edit();
    oscx_pid_disable_generator();
}

// The preset is written into Qx.osc.cfg, so the user's configuration must have been saved before
// the first call. Later calls, on a change of waveform, must not save again or they would store a
// preset in its place.
void oscx_pid_apply_wave_scope()
{
    if (SetDat.gen_type <= 2)
        oscx_set_speed_wave_scope();
    else
        oscx_set_current_wave_scope();
    oscx_apply_config(Qx.osc.cfg);
    if (Qx.osc.stream.capturing.load())
        oscx_send_scope_update();
}

// The capture is halted before the configuration is replaced, so it does not carry on with mixed
// settings. It is restarted only if it was running, after the plot has been cleared of curves
// drawn with the old scales.
void oscx_pid_restore_scope()
{
    _Osc_Stream& s = Qx.osc.stream;
    const bool was = s.capturing.load();
    s.capturing = 0;
    s.start_requested = 0;
    Qx.osc.cfg = family_settings_copy();
    oscx_apply_config(Qx.osc.cfg);
    if (was) {
        if (Diagramx* p = oscx_plot()) {
            p->clear();
            p->redraw();
        }
        s.capturing = 1;
        oscx_start_capture();
    }
}

void oscx_set_speed_wave_scope()
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    cfg = SetDat.osc_wave_speed;
    // An amplitude of 500 rpm gives scales of -1000 to 1000, so the wave fills half the height.
    const std::int32_t a = trunc_i32(2.0 * SetDat.gen_speed_amp);
    for (int c : {0, 1}) {
        cfg.chn[c].scale_max = a;
        cfg.chn[c].scale_min = -a;
    }
    // Overwrites the user's half period with 0.5 s. The length is worked out last because it needs
    // the sample period of the preset copied above.
    SetDat.gen_period = 50;
    cfg.length = three_half_periods(50, cfg);
}

void oscx_set_current_wave_scope()
{
    _Osc_Cfg& cfg = Qx.osc.cfg;
    cfg = SetDat.osc_wave_current;
    // With a wave scale of 200 and an amplitude of 250 (25 %), x is 50 and the scales become -100
    // and 100.
    const double x = double(busx_get_wave_scale()) * double(SetDat.gen_current_amp) * 0.001;
    for (int c : {2, 3}) {
        cfg.chn[c].scale_max = trunc_i32(2.0 * x);
        cfg.chn[c].scale_min = trunc_i32(-2.0 * x);
    }
    // Current waves start from a half period of 0.02 s; at a sample period of 0.0001 s the record
    // is 600 samples before clamping.
    SetDat.gen_period = 2;
    cfg.length = three_half_periods(2, cfg);
}
