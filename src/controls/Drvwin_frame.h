#pragma once
// The frame both families' drive-file windows share: File and Print menus, the tool bar
// (Default, Open, Save, Preview, Print, Send), the page tree beside the scrolling page
// area, the status-bar panel and the 20 ms run timer. Each family names its menu
// commands as its own window does and supplies the handlers.
#include <QDialog>

class QAction;
class QGroupBox;
class QMenu;
class QMenuBar;
class QScrollArea;
class QTimer;
class QToolButton;
class QTreeWidget;

struct Drvwin_names {
    const char* open;  // object names of the File and Print commands
    const char* save;
    const char* print;
    const char* preview;
    int tree_width;        // least width of the tree's group
    int tree_indentation;  // 0: the style's
};

class Drvwin_frame : public QDialog {
    Q_OBJECT
public:
    Drvwin_frame(QWidget* owner, const char* object_name, const Drvwin_names& names);
    ~Drvwin_frame() override;

    QMenuBar* MainMenu;
    QMenu* Menu_File;
    QAction* Menu_Default;
    QAction* Menu_Save_as;
    QAction* Menu_Chiudi;
    QMenu* Menu_Printx;

    QToolButton* BitBtn_open_dati_drive_def;
    QToolButton* BitBtn_open_dati_drive;
    QToolButton* BitBtn_salva_dati_drive;
    QToolButton* BitBtn_preview;
    QToolButton* BitBtn_print;
    QToolButton* BitBtn_invia;

    QGroupBox* GroupBox_menu;
    QTreeWidget* TreeView_menu;
    QGroupBox* GroupBox_dati_drive;
    QScrollArea* ScrollBox_Menu;
    QWidget* Panel_Load_dat_DRVSBar;
    QTimer* Timer_run;  // 20 ms

    virtual void TreeView_menuChange() = 0;
    virtual void Timer_runTimer() = 0;
    virtual void BitBtn_open_dati_drive_defClick() = 0;
    virtual void BitBtn_open_dati_driveClick() = 0;
    virtual void BitBtn_salva_dati_driveClick() = 0;
    virtual void Menu_Save_asClick() = 0;
    virtual void Menu_ChiudiClick() = 0;
    virtual void BitBtn_previewClick() = 0;
    virtual void BitBtn_printClick() = 0;
    virtual void BitBtn_inviaClick() = 0;

protected:
    // The File menu's Open and Save, the Print menu's Print and Preview; each family
    // knows them by its own names.
    QAction* open_action;
    QAction* save_action;
    QAction* print_action;
    QAction* preview_action;
};
