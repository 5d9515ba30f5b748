// The KX2 cam editor window: one cam of the block at a time in a grid and a graph,
// with its point count, three curve cursors and three fills, cam files, sending the
// block to the drive, reloading it from the image, and the watch of the drive's block
// while the fieldbus master runs the drive (the editor is read-only then).
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>

#include "controls/MemoUpDwx.h"
#include "core/Kx2par.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class Upanel;

// Makes cam k (0..7) the current cam and opens the editor on it, modally, on the image
// the main window has selected; the window is deleted when it closes.
void KX2camx_edit(QWidget* owner, std::uint16_t cam);

class TKX2Form_Camx : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_Camx(QWidget* owner);
    ~TKX2Form_Camx() override;

    // tool bar
    QWidget* ControlBar_main = nullptr;
    QToolButton* BitBtn_open = nullptr;
    QToolButton* BitBtn_save = nullptr;
    QToolButton* BitBtn_cam_load = nullptr;
    QToolButton* BitBtn_print = nullptr;
    QToolButton* BitBtn_preview = nullptr;
    QToolButton* BitBtn_unzoom = nullptr;
    QToolButton* SpeedButton_points_show = nullptr;
    QToolButton* SpeedButton_CAM0 = nullptr;
    QToolButton* SpeedButton_CAM1 = nullptr;
    QLabel* Panel_nome_CM0 = nullptr;
    QLabel* Panel_nome_CM1 = nullptr;
    QLabel* Shape_color_CAM0 = nullptr;
    QLabel* Shape_color_CAM1 = nullptr;
    QToolButton* SpeedButton_color_CAM0 = nullptr;
    QToolButton* SpeedButton_color_CAM1 = nullptr;
    QToolButton* BitBtn_cam_send = nullptr;
    // graph and tabs
    QWidget* Panel_graph = nullptr;
    QTabWidget* PageControl_cam = nullptr;
    QWidget* TabSheet_cursori = nullptr;
    QWidget* TabSheet_scala = nullptr;
    QWidget* TabSheet_curve = nullptr;
    QCheckBox* CheckBox_cursor_asseY = nullptr;
    QCheckBox* CheckBox_cursor_asseX = nullptr;
    QLabel* Shape_cursor0 = nullptr;
    QLabel* Shape_cursor1 = nullptr;
    QLabel* Panel_cursor0_nome = nullptr;
    QLabel* Panel_cursor_master_nome = nullptr;
    QLabel* Panel_cursor0_y1 = nullptr;
    QLabel* Panel_cursor0_y2 = nullptr;
    QLabel* Panel_cursor0_dy = nullptr;
    QLabel* Panel_cursor_asse_x1 = nullptr;
    QLabel* Panel_cursor_asse_x2 = nullptr;
    QLabel* Panel_cursor_asse_dx = nullptr;
    QLabel* Shape_scala0 = nullptr;
    QLabel* Shape_scala1 = nullptr;
    QLabel* Panel_scala_nome = nullptr;
    QRadioButton* RadioButton_scala_aut = nullptr;
    QRadioButton* RadioButton_scala_fix = nullptr;
    Upanel* FlowPanel_scala_max = nullptr;
    Upanel* FlowPanel_scala_min = nullptr;
    QCheckBox* CheckBox_cam_index_fz_enable = nullptr;
    QLabel* Panel_dato_cam_index_fz_enable_on_off = nullptr;
    QComboBox* ComboBox_type_curve = nullptr;
    QPushButton* BitBtn_set_curva = nullptr;
    QLabel* FlowPanel_indice = nullptr;
    QLabel* FlowPanel_valore = nullptr;
    Upanel* FlowPanel_cam_index_fz_start = nullptr;
    Upanel* FlowPanel_cam_index_fz_inter = nullptr;
    Upanel* FlowPanel_cam_index_fz_end = nullptr;
    Upanel* FlowPanel_cam_fz_dato_start = nullptr;
    Upanel* FlowPanel_cam_fz_dato_inter = nullptr;
    Upanel* FlowPanel_cam_fz_dato_end = nullptr;
    // table
    QGroupBox* GroupBox_cam_table = nullptr;
    QTableWidget* StringGrid_cam = nullptr;
    Upanel* FlowPanel_cam_num_punti = nullptr;
    QLabel* Panel_cam_select = nullptr;
    QComboBox* ComboBox_cam = nullptr;
    QLabel* Panel_punti_disponibili_str = nullptr;
    QLabel* Panel_punti_disponibili_dat = nullptr;
    QWidget* PanelCamxStb = nullptr;
    QTimer* Timer_monitor = nullptr;
    // menu
    QMenuBar* MainMenu1 = nullptr;
    QMenu* Menu_File = nullptr;
    QAction* Menu_open = nullptr;
    QAction* Menu_Save = nullptr;
    QAction* Menu_Chiudi = nullptr;
    QMenu* Menu_Printx = nullptr;
    QAction* Menu_Stampa = nullptr;
    QAction* Menu_AnteprimadiStampa = nullptr;
    QMenu* Menu_Option = nullptr;
    QAction* Menu_ColorePuntoSelezione1 = nullptr;
    QAction* Menu_ColorePuntiIntervallo1 = nullptr;

    // the nine edits
    std::unique_ptr<MemoUpDwx<std::uint16_t>> edit_count;
    std::unique_ptr<MemoUpDwx<std::int32_t>> edit_scale_max, edit_scale_min;
    std::unique_ptr<MemoUpDwx<std::int32_t>> edit_index[3];   // start, intermediate, end
    std::unique_ptr<MemoUpDwx<std::uint16_t>> edit_value[3];  // start, intermediate, end

    QString cam_file_name;         // last cam file opened
    std::int64_t last_watch = 0;   // tick of the last accepted watch request
    std::uint8_t watch_step = 0;   // 0, 1, 2: the watch object asked next
    std::uint8_t grid_ready = 0;   // cleared while the grid is refilled
    std::uint16_t remembered = 0;  // point count grid and graph were built for
    bool closing_done = false;

    // Opening (the first show) and the handlers, public so that tests drive them.
    void FormShow();
    bool FormClose();  // false: the window stays open
    void set_texts();
    void apply_view();
    void refill_view();
    void refresh_after_load();  // free points, grid, graph, cursors
    void show_free_points();
    void init_cursors();
    void check_cursors();
    void enable_curves(std::uint8_t on);
    void commit_cell(std::uint16_t i);
    // Point i of the working copy into the graph. A graph showing everything keeps doing
    // so, its scale following the new value; a zoomed or moved view stays as it is.
    void graph_point(std::uint16_t i);
    void select_cursor_point(int c);
    void show_cursor_value(int c);
    void write_selected_value(int c);
    void refill_if_changed();
    void tick();  // one Timer_monitor tick: watch, changed marks, free points

    void ComboBox_camChange();
    void CheckBox_cam_index_fz_enableClick();
    void ComboBox_type_curveChange();
    void BitBtn_set_curvaClick();
    void TabSheet_curveShow();
    void TabSheet_scalaShow();
    void scale_changed(bool max);
    void RadioButton_scalaClick(bool fixed);
    void SpeedButton_CAMClick(int channel);
    void SpeedButton_color_CAMClick(int channel);
    void Menu_colourClick(bool interval);
    void SpeedButton_points_showClick();
    void CheckBox_cursorClick(bool y);
    void BitBtn_unzoomClick();
    void BitBtn_openClick();
    void BitBtn_saveClick();
    void BitBtn_cam_sendClick();
    void BitBtn_cam_loadClick();
    void grid_select(int row);

    std::uint8_t ready = 0;  // editor ready: set once shown, cleared while code adjusts values

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool shown_ = false;
    bool filling_ = false;  // grid text set by the program
    void build();
    void point_value_from_graph(std::uint16_t v, std::int32_t k);
    void set_cell(std::uint32_t i, std::uint16_t v);
};

// The editor while it is open (null otherwise).
extern TKX2Form_Camx* KX2Form_Camx;
// Set when the editor's data differ from image 0's cam block; shown in the status bar.
extern std::uint8_t KX2cam_changed;

// The block's counts are those of a block the editor could have made: each at most the
// drive's maximum of 912 points, all together within the pool.
bool KX2cam_block_valid(const _Cam_Blk& block);
// Highest point count the current cam may take: the stored count plus the free points,
// at most 912.
std::uint16_t KX2cam_count_limit();
// The editor is read-only: image 0, the drive answers, the PC does not control it and
// it has a fieldbus (its master may rewrite the cams).
bool KX2cam_read_only();

// How KX2cam_set_enable sets the window up for the current state.
enum class Kx2CamEnable { ReadOnly, Drive, Other };
Kx2CamEnable KX2cam_enable_mode();
// Called by the main window whenever its edit-state byte changes (and by the editor at
// the end of its opening); does nothing while the editor is closed.
void KX2cam_set_enable(TKX2Form_Camx* editor, std::uint8_t edit_state);

// True when the editor's data differ from the cam block of the image.
bool KX2cam_differs(int image);
// One watch step: rotates through the three reads of the drive's block into image 4
// and takes over a changed (valid) block.
void KX2cam_watch_drive(TKX2Form_Camx* editor);
// Sets the changed flags of the live drive or the drive-file window.
void KX2cam_mark_modified(TKX2Form_Camx* editor);
// Completion of the send dialog: the drive holds the block now.
void KX2cam_send_done();
// Sets up the link's transfer record for the block (the current cam stored first).
void KX2cam_prepare_send();

// What closing does: image 1 copies the block back without asking; image 0 asks when
// the editor's data differ from the drive's block.
enum class Kx2CamClose { CopyToFile, Ask, Close };
Kx2CamClose KX2cam_close_action(int image, bool differs);

// Resolves the three watch objects (the drive's block in reads of 1,000, 1,000 and 64
// bytes landing in image 4) from the active dictionary.
void KX2cam_resolve_watch();
// The editor's status bar: link state, alarm state, changed mark, file name.
void KX2cam_make_status_bar(TKX2Form_Camx* editor);
// Working block = the image's block; a block whose counts break the pool is cut to fit,
// with the corrupt-data warning.
void KX2cam_take_image_block(QWidget* parent, int image);

// The drive-file window as the editor sees it; set by that window while it exists.
struct _Kx2_Cam_File_Hooks {
    bool (*unchanged)() = nullptr;     // the window exists and its changed flag is clear
    void (*mark_changed)() = nullptr;  // flag set, Save enabled, its status cell redrawn
};
extern _Kx2_Cam_File_Hooks KX2cam_file_hooks;
