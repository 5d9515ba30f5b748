#pragma once
// The trace viewer: a saved scope trace in the Diagramx chart, each channel shown or
// hidden with its colour, automatic or fixed scales, value and time cursors with
// read-outs, the channels of the left and right axis, a refresh of the scales, and
// printing with a preview. Opened modally from the main windows and the scope window;
// its trace (configuration, names, period, drive line, file name) stays in the scope
// state after it closes.
#include <QDialog>
#include <cstdint>
#include <functional>

#include "controls/MemoUpDwx.h"
#include "core/Stbarx.h"

class Diagramx;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QRadioButton;
class QTabWidget;
class QToolButton;
struct _Osc_Cfg;
struct _Trc_Loaded;

class TForm_Oscx_load_dat : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Oscx_load_dat(QWidget* owner);
    ~TForm_Oscx_load_dat() override;

    QMenuBar* MainMenu;
    QMenu* Menu_File;
    QAction* Menu_open;
    QAction* Menu_Chiudi;
    QMenu* Menu_Printx;
    QAction* Menu_Stampa;
    QAction* Menu_AnteprimadiStampa;

    QFrame* ControlBar_main;
    QFrame* ToolBar_main;
    QToolButton* BitBtn_open;
    QToolButton* BitBtn_print;
    QToolButton* BitBtn_preview;
    QToolButton* BitBtn_unzoom;
    QToolButton* SpeedButton_CH[4];
    QFrame* Shape_color_CH[4];
    QToolButton* SpeedButton_color_CH[4];
    QLabel* Panel_CH_nome[4];

    QFrame* Panel_graph;
    QTabWidget* PageControl_scope;
    QWidget* TabSheet_cursori;
    QCheckBox* CheckBox_cursor_asseY;
    QLabel* Panel_cursor_nome[4];
    QFrame* Shape_cursor[4];
    QLabel* Panel_cursor_y1[4];
    QLabel* Panel_cursor_y2[4];
    QLabel* Panel_cursor_dy[4];
    QCheckBox* CheckBox_cursor_asseT;
    QLabel* Panel_cursor_time_nome;
    QLabel* Panel_cursor_time_t1;
    QLabel* Panel_cursor_time_t2;
    QLabel* Panel_cursor_time_dt;
    QWidget* TabSheet_scala;
    QFrame* Panel_scala_CH[4];
    QLabel* Panel_scala_nome[4];
    QFrame* Shape_scala[4];
    QRadioButton* RadioButton_scala_aut[4];
    QRadioButton* RadioButton_scala_fix[4];
    QFrame* FlowPanel_scala_max[4];
    QFrame* FlowPanel_scala_min[4];
    QLabel* Panel_left_axis;
    QComboBox* ComboBox_index_asse_y_left;
    QLabel* Panel_right_axis;
    QComboBox* ComboBox_index_asse_y_right;
    QFrame* Panel_Oscx_Load_SBar;

    Diagramx* plot = nullptr;
    Stbarx* stbar = nullptr;
    MemoUpDwx<std::int32_t>* edit_max[4] = {};
    MemoUpDwx<std::int32_t>* edit_min[4] = {};

    void FormCreate();
    void FormShow();
    void FormClose();
    void BitBtn_openClick();
    void SpeedButton_CHClick(int c);
    void SpeedButton_color_CHClick(int c);
    void CheckBox_cursor_asseYClick();
    void CheckBox_cursor_asseTClick();
    void ComboBox_index_asse_y_leftChange();
    void ComboBox_index_asse_y_rightChange();
    void RadioButton_scala_autClick(int c);
    void RadioButton_scala_fixClick(int c);
    void TabSheet_scalaShow();
    void BitBtn_unzoomClick();
    void BitBtn_printClick();
    void BitBtn_previewClick();
    void Menu_ChiudiClick();

    // Shows a trace read from a file (the finish of every reader).
    void show_trace(_Trc_Loaded& t, const QString& path);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build_tool_bar();
    void build_cursor_page();
    void build_scale_page();
    bool closed_ = false;
};

// The viewer while it exists.
extern TForm_Oscx_load_dat* Form_Oscx_load_dat;

// Creates the viewer, shows it modally and deletes it.
void oscx_load_dat_run(QWidget* owner);

void oscx_load_dat_default_config();
void oscx_load_dat_init_labels();
void oscx_load_dat_show_config();
void oscx_load_dat_set_title(std::uint8_t line_code);
void oscx_load_dat_set_texts();
void oscx_load_dat_show_y_cursors();
void oscx_load_dat_show_t_cursors();
void oscx_load_dat_bind_scale_edits();

// Colour choice of the channel colour buttons: the class-library colour in and out,
// false when cancelled. Tests replace it; by default the system's colour dialog.
extern std::function<bool(QWidget* parent, std::uint32_t& colour)> oscx_load_dat_choose_colour;
