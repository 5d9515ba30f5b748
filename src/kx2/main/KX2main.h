#pragma once
// The KX2 main window: USB connection, page tree and the page of the selected node,
// drive state, live values and I/O panels, status bar, remote-control toolbars,
// menus and commands. Its units, each with its own header: KX2main.cpp (lifecycle,
// connection, timers), KX2main_ui.cpp (controls and menus), KX2main_status.cpp (status
// display), KX2main_panels.cpp (drive state, I/O panels, live values), KX2main_texts.cpp
// (texts), KX2main_menus.cpp (commands) and KX2main_standins.cpp (parts later work fills).
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <array>

#include "platform/Utoolbar.h"

class Uimage;
class Upanel;

class TKX2Form_main : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_main(QWidget* owner);
    ~TKX2Form_main() override;

    // Toolbar.
    Utoolbar* ToolBar_uno;
    QComboBox* ComboBox_DevType;
    QToolButton* BitBtn_connect;
    QToolButton* BitBtn_disconnect;
    QComboBox* ComboBox_usb_com;
    QToolButton* BitBtn_preview;
    QToolButton* BitBtn_print;
    QToolButton* BitBtn_carica_default;
    QToolButton* BitBtn_invia;
    QToolButton* BitBtn_tar_sensor_pos;
    QToolButton* BitBtn_open_dati_drive_def;
    QToolButton* BitBtn_load_dati_drive;
    QToolButton* BitBtn_salva_dati_drive;
    QToolButton* BitBtn_open_dati_motor_def;
    QToolButton* BitBtn_load_dati_motor;
    QToolButton* BitBtn_salva_dati_motor;
    QToolButton* BitBtn_oscx;
    QToolButton* BitBtn_oscx_open;
    QToolButton* BitBtn_stato;

    // Remote-control toolbars.
    Utoolbar* ToolBar_remote;
    QToolButton* SpeedButton_bus_remote;
    QToolButton* SpeedButton_bus_power;
    QToolButton* SpeedButton_bus_operative;
    QToolButton* BitBtn_bus_reset_alarm;
    QToolButton* SpeedButton_bus_halt;
    Utoolbar* ToolBar_inputs;
    std::array<QToolButton*, 11> SpeedButton_io{};  // SpeedButton_io_I0 .. I10

    // Page tree and page area.
    QGroupBox* GroupBox_menu;
    QTreeWidget* TreeView_menu;
    QGroupBox* GroupBox_dati_drive;
    QScrollArea* ScrollBox_Menu;
    QWidget* ScrollBox_page;  // the page's parent inside the scroll box

    // Live values.
    QGroupBox* GroupBoxmonitor_dati;
    QLabel* Panel_taglia_drive_str;
    QLabel* Panel_taglia_drive;
    QLabel* Panel_crtl_type_str;
    QLabel* Panel_crtl_type;
    QLabel* Panel_str_speed;
    QLabel* Panel_speed;
    QLabel* Panel_str_current;
    QLabel* Panel_current;
    QLabel* Panel_str_radtemp;
    QLabel* Panel_radtemp;
    QGroupBox* GroupBox_position;
    QLabel* Panel_turns;
    QLabel* Panel_offset;
    QLabel* Panel_position;

    // I/O images.
    QGroupBox* GroupBox_Input;
    Uimage* Image_Input;
    QGroupBox* GroupBox_Output;
    Uimage* Image_Output;

    // Service panels.
    QWidget* Panel_debug1;
    QToolButton* BitBtn_load;
    QToolButton* BitBtn_prog;
    QToolButton* BitBtn_Terminal;
    QWidget* Panel_debug2;
    std::array<QToolButton*, 7> BitBtn_F{};  // BitBtn_F1 .. F7
    QToolButton* BitBtn_R;
    QWidget* Panel_filedat_flashx;
    Uimage* Image_filedat_flashx;

    // Status bar host.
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
    QAction* Menu_KESTA;
    QAction* Menu_BRANOL;
    QAction* Menu_QEM;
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

    QTimer* Timer_com;   // 20 ms
    QTimer* Timer_ctrl;  // 30 ms

    // Lifecycle and timers. The handlers of menus and controls are free functions
    // KX2main_<control><event>(form), declared in KX2main_menus.h and connected in
    // KX2main_connect_commands.
    void FormCreate();
    void FormShow();
    bool FormClose();  // false: the window stays open
    void Timer_comTimer();
    void Timer_ctrlTimer();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void create_controls();
    void create_menus();
    bool shown_ = false;
    bool link_open_ = false;  // FormCreate opened the link; FormClose or the destructor closes it
};

// Set while the window exists.
extern TKX2Form_main* KX2Form_main;

void KX2main_connect(int mode);
void KX2main_disconnect();
void KX2main_disconnect_other();
void KX2main_stop_link();
void KX2main_enable_connect_controls();
// The save prompt: 2 go on, 0 stay.
int KX2main_ask_save();
