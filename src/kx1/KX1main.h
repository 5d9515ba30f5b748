#pragma once
// The KX1 main window: serial connection, page tree and the page of the selected node,
// data monitor, I/O images, status bar, menus. Its units: KX1main.cpp (lifecycle,
// connection, timers, close handshake), KX1main_ui.cpp (controls and menus),
// KX1main_status.cpp (status refresh, edit state, status-bar cells) and
// KX1main_displays.cpp (data monitor, control type, I/O images, texts, title).
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QString>
#include <cstdint>

#include "core/Familywin.h"
#include "kx1/KX1first_show.h"

class Uimage;
class Utoolbar;
struct _Stb_Cell;

class TKX1Form_main : public KX1first_show<TFamilyForm> {
    Q_OBJECT
public:
    explicit TKX1Form_main(QWidget* owner);
    ~TKX1Form_main() override;

    // Toolbar (ComboBox_DevType comes with the family window).
    Utoolbar* ToolBar_uno;
    QToolButton* BitBtn_connect;
    QToolButton* BitBtn_disconnect;
    QComboBox* ComboBox_porta_com;
    QToolButton* BitBtn_print;
    QToolButton* BitBtn_preview;
    QToolButton* BitBtn_carica_default;
    QToolButton* BitBtn_invia;
    QToolButton* BitBtn_tar_sensor_pos;
    QToolButton* BitBtn_open_dati_drive_def;
    QToolButton* BitBtn_load_dati_drive;
    QToolButton* BitBtn_salva_dati_drive;
    QToolButton* BitBtn_open_dati_motor_def;
    QToolButton* BitBtn_load_dati_motor;
    QToolButton* BitBtn_salva_dati_motor;
    QToolButton* BitBtn_stato;
    QToolButton* BitBtn_oscx;
    QToolButton* BitBtn_oscx_open;

    // Remote control (KX1main_remote.cpp): the row below the toolbar holds the remote
    // switch, the bus bar (fieldbus) or the I/O bar (none), then the mode bar.
    QHBoxLayout* remote_row;
    Utoolbar* ToolBar_remoto_ctrl;
    QToolButton* SpeedButton_bus_remote;
    Utoolbar* ToolBar_bus_power_operational;
    QToolButton* SpeedButton_bus_power;
    QToolButton* SpeedButton_bus_operative;
    QToolButton* BitBtn_bus_reset_alarm;
    QToolButton* SpeedButton_bus_halt;
    Utoolbar* ToolBar_io_power_operational;
    // SpeedButton_io_I0_power, _I1_operative, _I2_CW, _I3_CCW, _I4_input, _I5_reset_alarm
    QToolButton* SpeedButton_io[6];

    // Data monitor.
    QGroupBox* GroupBoxmonitor_dati;
    QLabel* Panel_taglia_drive_str;
    QLabel* Panel_taglia_drive;
    QLabel* Panel_crtl_type_str;
    QLabel* Panel_bus_control_type;
    QLabel* Panel_crtl_type_dat;
    QLabel* Panel_str_speed;
    QLabel* Panel_speed;
    QLabel* Panel_vel_unit_mis;
    QLabel* Panel_str_current;
    QLabel* Panel_corr;
    QLabel* Panel_str_radtemp;
    QLabel* Panel_radtemp;
    QGroupBox* GroupBox_pos_mis;
    QWidget* Panel_pos_giri_offset_mis;
    QLabel* Panel_giri;
    QLabel* Panel_offset_giro;
    QWidget* Panel_pos_mis_var;
    QLabel* Panel_pos_mis;
    QLabel* Panel_pos_unit_mis;
    QGroupBox* GroupBox_Input;
    Uimage* Image_Input;
    QGroupBox* GroupBox_Output;
    Uimage* Image_Output;

    // Page tree and page area.
    QGroupBox* GroupBox_menu;
    QTreeWidget* TreeView_menu;
    QGroupBox* GroupBox_dati_drive;
    QScrollArea* ScrollBox_Menu;
    QWidget* ScrollBox_page;  // the page's parent inside the scroll box

    QWidget* PanelMainStb;

    // Menus.
    QMenuBar* MainMenu;
    QMenu* Menu_File;
    QMenu* Menu_ArchivioDrive;
    QAction* Menu_Carica_Drive;
    QAction* Menu_Salva_Drive;
    QMenu* Menu_ArchivioMotore;
    QAction* Menu_Carica_Motore;
    QAction* Menu_Salva_Motore;
    QAction* Menu_Exit;
    QMenu* Menu_Comandi;
    QMenu* Menu_TipoDrive1;
    QAction* Menu_KESTA1;
    QAction* Menu_BRANOL1;
    QAction* Menu_CaricaDefault;
    QAction* Menu_tar_sensor_pos;
    QMenu* Menu_Opzioni1;
    QAction* Menu_Autosalva1;
    QAction* FlashWrite;
    QAction* Menu_Password;
    QMenu* Menu_Printx;
    QAction* Menu_AnteprimadiStampa;
    QAction* Menu_Stampa;
    QMenu* Menu_lingua;
    QAction* Menu_Italiano;
    QAction* Menu_Inglese;
    QAction* Menu_Francese;
    QMenu* Menu_About;
    QAction* Menu_Ver_Drive;
    QMenu* Menu_Monitor;
    QAction* Menu_MonitorI2t;
    QAction* Menu_Terminal;

    QTimer* Timer_com;   // 30 ms
    QTimer* Timer_ctrl;  // 30 ms

    void FormCreate();
    void FormShow() override;
    // The closing steps; false while the window stays open.
    bool FormClose();
    void Timer_comTimer();
    void Timer_ctrlTimer();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void create_controls();
    void create_menus();
    bool threads_ = false;  // FormCreate started the serial threads; FormClose or the destructor stops them
};

// Set while the window exists.
extern TKX1Form_main* KX1Form_main;

// Texts of the messages of this window.
extern const char* const KX1msg_no_port[3];
extern const char* const KX1msg_port_error[3];
extern const char* const KX1msg_save_data[3];

// ---- connection and lifecycle (KX1main.cpp) ------------------------------------------
void KX1main_connect(int mode);
void KX1main_disconnect();
// The save question: true when the window may close (or disconnect).
bool KX1main_ask_save();
// Applies the drive line of the settings to a tree and the window.
void KX1main_set_drive_line(QTreeWidget* tree);
// A drive of the other line switches the line (the settings file is not written).
void KX1main_check_drive_line();
// Close handshake: a window that sends its restore writes before the program closes
// starts it when it closes and marks its work queued when it is destroyed.
void KX1main_start_close_handshake();
void KX1main_close_handshake_queued();
// The handshake rule for one tick: 0 goes on, 1 ended without closing, 2 ended and the
// window is to close again (a close was requested meanwhile).
int KX1main_handshake_step(bool link_up, std::uint16_t queued, bool capturing);
// One Timer_com check of the handshake; true when it ended and closed the window.
bool KX1main_check_close_handshake();
// Store all data in the drive (the "Yes" of the save question).
void KX1main_store_all();
void KX1main_language(unsigned language);

// The flash part of the status refresh: programming time, progress bars, the periodic
// file watch while its flag is set, and the communication check of the flash check.
void KX1main_flash_refresh();
// The control timer's window due now: 0 none, 1 the flash window (a drive in its loader,
// 1 s after the connection), 2 the firmware-compatibility dialog.
int KX1main_flash_dialog_due(std::int64_t now);

// ---- status, edit state, cells (KX1main_status.cpp) ------------------------------------
// Alarm code of the drive state: 0 none, lowest set bit of bits 0..27 (+0x80 for an
// alarm of the mask 0x1FF23FFF), 28 when only bits 28..31 are set.
std::uint8_t KX1main_get_alarm();
void KX1main_update_status();
void KX1main_update_edit_state(int mode);
void KX1main_get_edit_state(std::uint8_t flags, bool& enable_a, bool& enable_b, std::uint32_t& colour_a,
                            std::uint32_t& colour_b);
void KX1main_update_drive_buttons(std::uint8_t flags);
void KX1main_check_changed();
void KX1main_update_mode_cell();
void KX1main_redraw_status_bars();

// What a status cell shows: text, its colour and weight, and the lamp colour; `suffix`
// is drawn after the text in navy, regular (the baud rate of the link cell).
struct KX1CellView {
    QString text;
    std::uint32_t colour;
    bool bold;
    std::uint32_t lamp;
    QString suffix;
};
KX1CellView KX1stb_com_view();
KX1CellView KX1stb_alarm_view();
KX1CellView KX1stb_mode_view();
KX1CellView KX1main_com_view();
KX1CellView KX1main_drive_view();
void KX1stb_draw_com_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX1stb_draw_mode_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX1stb_draw_alarm_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX1main_draw_com_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX1main_draw_drive_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX1main_draw_dcbus_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX1main_draw_fw_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX1main_draw_store_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
extern _Stb_Cell* KX1main_stb_cells[7];

// ---- displays (KX1main_displays.cpp) -----------------------------------------------------
// Mode 0 link lost or stopped (blank), 1 image just read (forced), 2 periodic (changes).
void KX1main_show_live(int mode);
void KX1main_set_motor_units();
void KX1main_show_control_type();
void KX1main_show_io(int mode);
void KX1main_size_io_images();
void KX1main_set_texts(unsigned language);
void KX1main_set_title();
// Text of the fieldbus-type panel and of the control-mode panel for a fieldbus type
// and the drive's control-mode byte.
QString KX1main_bus_type_name(std::uint16_t bus_type);
QString KX1main_ctrl_mode_name(std::uint16_t bus_type, std::int8_t mode);
// What the I/O images show for one cell.
struct KX1IoCell {
    QString name;
    bool valid;
    bool in_use;
    std::uint32_t on;
    std::uint32_t off;
};
KX1IoCell KX1main_input_cell(unsigned n);
KX1IoCell KX1main_output_cell(unsigned n);
unsigned KX1main_output_count();
// The output functions of out 0, 1 and 2 by drive line (0 the first): their count and
// the three-language name of an item (null beyond the list).
unsigned KX1main_output_func_count(unsigned out, unsigned line);
const char* const* KX1main_output_func_name(unsigned out, unsigned line, unsigned item);
// The output display is redrawn at its next refresh.
void KX1main_redraw_outputs();
