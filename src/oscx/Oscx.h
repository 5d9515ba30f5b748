#pragma once
// The oscilloscope window: four drive variables of the connected drive (either family)
// sampled at a chosen period and plotted live in the Diagramx chart, rolling or
// through the software trigger (automatic or one shot, slope, level, pre-trigger
// position and record length, with two draggable markers), Force Trigger and
// Retrigger, the capture state, the link load and the run state, and the status bar
// with the sampling period. One window exists at a time; its opener creates it with
// oscx_show; closing it ends the capture and frees it.
#include <QDialog>
#include <cstdint>

#include "controls/MemoUpDwx.h"
#include "core/Oscxvar.h"
#include "core/Setdat.h"
#include "core/Stbarx.h"

class Diagramx;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QRadioButton;
class QScrollBar;
class QTabWidget;
class QTimer;
class QToolButton;
class Uimage;

struct _Oscx_Stb_Painters {
    StbDrawFn com = nullptr;
    StbDrawFn alarm = nullptr;
    StbDrawFn drive = nullptr;
};

class TForm_Oscx : public QDialog {
    Q_OBJECT
public:
    TForm_Oscx(QWidget* owner, const _Oscx_Stb_Painters& painters);
    ~TForm_Oscx() override;

    QMenuBar* MainMenu;
    QMenu* Menu_File;
    QMenu* Menu_Comandi;
    QMenu* Menu_Impostazioni;
    QAction* Menu_Chiudi;
    QAction* Menu_Start;
    QAction* Menu_Stop;
    QAction* Menu_Retrigger;
    QAction* Menu_forza_trigger;
    QAction* Menu_ImpostaCanali;

    QFrame* ControlBar_main;
    QFrame* ToolBar_due;
    QFrame* ToolBar_uno;
    QFrame* Panel_CH[4];
    QComboBox* ComboBox_CH[4];
    QToolButton* SpeedButton_CH[4];
    QFrame* Shape_color_CH[4];
    QToolButton* BitBtn_cmp_start;
    QToolButton* BitBtn_cmp_stop;
    QToolButton* BitBtn_retrigger;
    QToolButton* BitBtn_forza_trigger;
    QComboBox* ComboBox_time_cmp;

    QFrame* Panel_graph;
    QTabWidget* PageControl_scope;
    QWidget* TabSheet_trigger;
    // trigger page
    QCheckBox* CheckBox_trigger_show;
    QScrollBar* ScrollBar_time_data_set;
    QLabel* Panel_time_data_set;
    Uimage* Image_trigger_asse_y;
    Uimage* Image_time_set;
    QGroupBox* GroupBox_trigger_axis_X;
    QLabel* Panel_trigger_time_percent;
    QLabel* Panel_trigger_time_sec;
    QGroupBox* GroupBox_trigger_axis_Y;
    QLabel* Panel_trigger_y_asse_percent_str;
    QLabel* Panel_trigger_y_asse_percent;
    QLabel* Panel_trigger_ch;
    QComboBox* ComboBox_trigger_ch;
    QLabel* Panel_trigger_y_asse_set_srt;
    QLabel* Panel_trigger_y_asse_set;
    QFrame* FlowPanel_scala_trigger_max;
    QFrame* FlowPanel_scala_trigger_min;
    QLabel* Panel_trigger_pendenza;
    QComboBox* ComboBox_trigger_pendenza;
    QLabel* Panel_trigger_type;
    QComboBox* ComboBox_trigger_type;
    QCheckBox* CheckBox_trigger_dynamic;

    QFrame* PanelOscxStb;
    Uimage* Image_trigger_state;  // capture state
    Uimage* Image_buf_cmp;        // link load
    Uimage* Image_stato_cmp;      // run state

    QTimer* Timer_diagramx;         // 1 ms
    QTimer* Timer_monitor;          // 2 ms
    QTimer* Timer_buffer_overflow;  // 2 ms, single

    Diagramx* plot = nullptr;
    Stbarx* stbar = nullptr;
    MemoUpDwx<std::int32_t>* edit_trig_max = nullptr;
    MemoUpDwx<std::int32_t>* edit_trig_min = nullptr;

    // event handlers
    void FormShow();
    void ComboBox_CHChange(int channel);
    void SpeedButton_CHClick(int channel);
    void ComboBox_time_cmpChange();
    void BitBtn_cmp_startClick();
    void BitBtn_cmp_stopClick();
    void BitBtn_forza_triggerClick();
    void BitBtn_retriggerClick();
    void Timer_diagramxTimer();
    void Timer_monitorTimer();
    void Timer_buffer_overflowTimer();
    void ComboBox_trigger_typeChange();
    void ComboBox_trigger_pendenzaChange();
    void ComboBox_trigger_chChange();
    void CheckBox_trigger_dynamicClick();
    void CheckBox_trigger_showClick();
    void TabSheet_triggerShow();
    void ScrollBar_time_data_setChange();

    // mouse on the two marker images
    void level_mouse(int kind, int x, int y);  // kind 0 down, 1 move, 2 up or leave
    void time_mouse(int kind, int x, int y);

    // File and print commands (Oscx_file.cpp).
    QToolButton* BitBtn_open = nullptr;
    QToolButton* BitBtn_save = nullptr;
    QToolButton* BitBtn_print = nullptr;
    QToolButton* BitBtn_preview = nullptr;
    QAction* Menu_open = nullptr;
    QAction* Menu_Save = nullptr;
    QMenu* Menu_Printx = nullptr;
    QAction* Menu_Stampa = nullptr;
    QAction* Menu_AnteprimadiStampa = nullptr;
    void BitBtn_openClick();
    void BitBtn_saveClick();
    void BitBtn_printClick();
    void BitBtn_previewClick();
    void build_file_commands();
    // ---- channel scales, colours, cursors, axes and the linked windows ----
    QToolButton* SpeedButton_color_CH[4] = {};  // tool-bar colour buttons
    QToolButton* BitBtn_clear = nullptr;
    QToolButton* BitBtn_unzoom = nullptr;
    QToolButton* BitBtn_PID = nullptr;
    QToolButton* BitBtn_pos_test = nullptr;
    QAction* Menu_clear = nullptr;
    QAction* Menu_unzoom = nullptr;
    QAction* Menu_Regolatori = nullptr;
    // cursor page
    QWidget* TabSheet_cursori = nullptr;
    QCheckBox* CheckBox_cursor_asseY = nullptr;
    QLabel* Panel_cursor_nome[4] = {};
    QFrame* Shape_cursor[4] = {};
    QLabel* Panel_cursor_y1[4] = {};
    QLabel* Panel_cursor_y2[4] = {};
    QLabel* Panel_cursor_dy[4] = {};
    QCheckBox* CheckBox_cursor_asseT = nullptr;
    QLabel* Panel_cursor_time_nome = nullptr;
    QLabel* Panel_cursor_time_t1 = nullptr;
    QLabel* Panel_cursor_time_t2 = nullptr;
    QLabel* Panel_cursor_time_dt = nullptr;
    // scale page
    QWidget* TabSheet_scala = nullptr;
    QFrame* Panel_scala_CH[4] = {};
    QLabel* Panel_scala_nome[4] = {};
    QToolButton* SpeedButton_scala_color_CH[4] = {};
    QFrame* Shape_scala[4] = {};
    QRadioButton* RadioButton_scala_aut[4] = {};
    QRadioButton* RadioButton_scala_fix[4] = {};
    QFrame* FlowPanel_scala_max[4] = {};
    QFrame* FlowPanel_scala_min[4] = {};
    MemoUpDwx<std::int32_t>* edit_scale_max[4] = {};
    MemoUpDwx<std::int32_t>* edit_scale_min[4] = {};
    QLabel* Panel_left_axis = nullptr;
    QComboBox* ComboBox_index_asse_y_left = nullptr;
    QLabel* Panel_right_axis = nullptr;
    QComboBox* ComboBox_index_asse_y_right = nullptr;

    void SpeedButton_scala_color_CHClick(int channel);
    void RadioButton_scala_autClick(int channel);
    void RadioButton_scala_fixClick(int channel);
    void ComboBox_index_asse_y_leftChange();
    void ComboBox_index_asse_y_rightChange();
    void CheckBox_cursor_asseYClick();
    void CheckBox_cursor_asseTClick();
    void TabSheet_scalaShow();
    void BitBtn_clearClick();
    void BitBtn_unzoomClick();
    void BitBtn_PIDClick();
    void BitBtn_pos_testClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool filling_ = false;  // controls are being filled: their handlers do nothing
    bool closed_ = false;
    void build_channel_bar();
    void build_tool_bar();
    void build_trigger_page();
    void build_status_panel();
    void build_scale_cursor_pages();
    void build_link_commands();
    void destroy_scale_edits();
};

// The window while it exists.
extern TForm_Oscx* Form_Oscx;

// Creates the window when there is none and shows it (modeless). The opener hands in
// the painters of the status-bar cells that belong to its family (link state, alarm,
// drive state); a cell without one stays empty.
TForm_Oscx* oscx_show(QWidget* owner, const _Oscx_Stb_Painters& painters = {});
// Closes and frees the window when it exists.
void oscx_destroy();

// The window's plot and status bar, or null without a window.
Diagramx* oscx_plot();
Stbarx* oscx_stbar();
// The drive state changed: its cell of the status bar and the capture-state image again.
void oscx_redraw_state_cell();

// Shows a changed live configuration (settings or drive-line change, PID window).
void oscx_apply_config(_Osc_Cfg& cfg);
// Paints the capture state; force draws the lit phase whatever the blink phase.
void oscx_draw_capture_state(std::uint8_t force);
// Starts a capture: empties ring and plot, arms the trigger and sends the set-up.
void oscx_start_capture();
// Texts of the window in the current language.
void oscx_set_texts();
// Texts of the file and print commands.
void oscx_file_set_texts();
// Sends the changed set-up of a running capture.
void oscx_send_scope_update();
// Loads the current or speed square-wave test configuration of the settings.
void oscx_preset_current_test();
void oscx_preset_speed_test();

// Index of the first variable with the code, 0 when none has it.
std::uint16_t oscx_find_var_index(std::uint16_t code, const _Smp_Var* list, std::uint16_t count);
// Membership of element n (0..12) in a set stored as bits (bit n mod 8 of byte n / 8).
std::uint8_t oscx_test_bit(const std::uint8_t* set, int n);

// Rolling, automatic and one-shot texts of the capture-state image: the last drawn
// state box (for tests and the smoke walk): 0 link down, 1 off, 2 on, 3 waiting "T",
// 4 dark phase, 5 done.
int oscx_capture_box_shown();
// Drawings of the plot since the window was created.
std::uint64_t oscx_plot_draws();

// ---- channel scales, colours, cursors and axes ----
// Rebinds the eight scale edits to the channel limits of the live configuration (each
// bound by the other: maximum above minimum), with the channel decimals.
void oscx_bind_scale_edits();
// Called by a scale edit after the user committed a value.
void oscx_on_scale_edit(void* bound);
// Hands the plot the read-out panels of the cursor page.
void oscx_bind_cursor_readouts();
// Fonts of the value (time) read-outs: black while the cursors are on, grey with "-----" otherwise.
void oscx_show_y_cursor_state();
void oscx_show_t_cursor_state();
// Index text of a channel-combo item: "[001]" .. "[999]".
QString oscx_var_item_index(int index);

// ---- linked windows ----
// What the family main windows hand the oscilloscope: the positioning test of the
// connected family, and the PID window's view of the main window.
struct _Oscx_Links {
    void (*open_pos_test)(QWidget* owner) = nullptr;  // creates the test window when needed and shows it
    void (*close_pos_test)() = nullptr;               // closes and frees it when it exists
    // Re-shows the main window's current-, speed- or position-loop page when it is the page shown.
    void (*refresh_loop_page)() = nullptr;
    // Status-bar painters of the family (link state, alarm, drive state) for the PID window;
    // the oscilloscope sets them when it is created.
    _Oscx_Stb_Painters painters;
};
extern _Oscx_Links oscx_links;
// Closes and frees the PID window when it exists.
void oscx_close_pid_window();
