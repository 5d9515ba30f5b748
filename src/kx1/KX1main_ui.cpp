// Controls and menus of the KX1 main window.
#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/AboutBox.h"
#include "core/Globvar.h"
#include "core/Password.h"
#include "kx1/KX1main.h"
#include "kx1/flash/KX1FlashSH.h"
#include "kx1/KX1main_remote.h"
#include "kx1/KX1Allarmi.h"
#include "kx1/KX1Terminal.h"
#include "kx1/KX1monitor_i2t.h"
#include "kx1/KX1tree.h"
#include "kx1/commissioning/KX1commissioning.h"
#include "kx1/files/KX1file_cmds.h"
#include "kx1/print/KX1prn.h"
#include "oscx/Oscx.h"
#include "oscx/Oscx_load_dat.h"
#include "platform/Uimage.h"
#include "platform/Utoolbar.h"
#include "platform/Uiform.h"

namespace {
// Creates the button under its object name but does not place it; the caller has to add it to the
// toolbar.
QToolButton* tool(QWidget* parent, const char* name, const QString& text)
{
    auto* b = ui_named<QToolButton>(name, parent);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Creates a caption label, or with value set a read-only display field. The caller puts it into a
// layout.
QLabel* panel(QWidget* parent, const char* name, bool value = false)
{
    auto* l = ui_named<QLabel>(name, parent);
    if (value) {
        // Read-only drive values: white, right-aligned, sunken.
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Without this the label would not paint its own background, and the white set in the
        // palette below would not show.
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, Qt::white);
        l->setPalette(pal);
        // Keeps the field from shrinking to the width of a short or empty value.
        l->setMinimumWidth(70);
    }
    return l;
}

// The action belongs to the menu it is added to. Items created without a text start out blank.
QAction* item(QMenu* menu, const char* name, const QString& text = QString())
{
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

// Only creates the menu. It becomes reachable when the caller passes it to addMenu of its parent
// menu or the menu bar; being a child of it is not enough.
QMenu* submenu(QWidget* parent, const char* name, const QString& text = QString())
{
    return ui_named<QMenu>(name, text, parent);
}
}  // namespace

// Builds the window from top to bottom: menu bar, toolbar, remote row, three columns (live data,
// tree, parameter page) and the status-bar panel. It must run before create_menus, which uses
// MainMenu and the toolbar buttons made here.
void TKX1Form_main::create_controls()
{
    // Passing the window installs this as its top-level layout; the rows added below are placed in
    // it in the order of the calls.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    MainMenu = ui_named<QMenuBar>("MainMenu", this);
    root->setMenuBar(MainMenu);

    ToolBar_uno = ui_named<Utoolbar>("ToolBar_uno", this);
    // ComboBox_DevType is not created here and has to exist already when this function runs.
    ToolBar_uno->addWidget(ComboBox_DevType);
    BitBtn_connect = tool(ToolBar_uno, "BitBtn_connect", "Connect");
    BitBtn_disconnect = tool(ToolBar_uno, "BitBtn_disconnect", "Disconnect");
    // Connect stays enabled and Disconnect does not, as there is no link yet when the window is
    // built.
    BitBtn_disconnect->setEnabled(false);
    ToolBar_uno->addWidget(BitBtn_connect);
    ToolBar_uno->addWidget(BitBtn_disconnect);
    ComboBox_porta_com = ui_named<QComboBox>("ComboBox_porta_com", ToolBar_uno);
    ComboBox_porta_com->setMinimumWidth(110);
    ToolBar_uno->addWidget(ComboBox_porta_com);
    ToolBar_uno->addSeparator();
    // Pairs the address of each member pointer with its object name and caption, so the loop can
    // fill the members. The order of the entries is the order on the toolbar; a new button needs a
    // line here and a member to receive it.
    const std::pair<QToolButton**, std::pair<const char*, const char*>> buttons[] = {
        {&BitBtn_print, {"BitBtn_print", "Prn"}},
        {&BitBtn_preview, {"BitBtn_preview", "Prv"}},
        {&BitBtn_carica_default, {"BitBtn_carica_default", "Def"}},
        {&BitBtn_invia, {"BitBtn_invia", "Send"}},
        {&BitBtn_tar_sensor_pos, {"BitBtn_tar_sensor_pos", "Pos"}},
        {&BitBtn_open_dati_drive_def, {"BitBtn_open_dati_drive_def", "DrvD"}},
        {&BitBtn_load_dati_drive, {"BitBtn_load_dati_drive", "DrvL"}},
        {&BitBtn_salva_dati_drive, {"BitBtn_salva_dati_drive", "DrvS"}},
        {&BitBtn_open_dati_motor_def, {"BitBtn_open_dati_motor_def", "MotD"}},
        {&BitBtn_load_dati_motor, {"BitBtn_load_dati_motor", "MotL"}},
        {&BitBtn_salva_dati_motor, {"BitBtn_salva_dati_motor", "MotS"}},
        {&BitBtn_stato, {"BitBtn_stato", "Stat"}},
        {&BitBtn_oscx, {"BitBtn_oscx", "Osc"}},
        {&BitBtn_oscx_open, {"BitBtn_oscx_open", "OscF"}},
    };
    // The members are unusable before this loop has run, so the code that disables some of them
    // has to follow it.
    for (const auto& [b, nt] : buttons) {
        *b = tool(ToolBar_uno, nt.first, QString::fromLatin1(nt.second));
        ToolBar_uno->addWidget(*b);
    }
    // Enabled once an image was read, or by the drive's edit state.
    for (QToolButton* b : {BitBtn_print, BitBtn_preview, BitBtn_carica_default, BitBtn_invia, BitBtn_tar_sensor_pos,
                           BitBtn_salva_dati_drive, BitBtn_salva_dati_motor, BitBtn_oscx})
        b->setEnabled(false);
    root->addWidget(ToolBar_uno);
    // The row must exist and have its place in the window before KX1main_create_remote fills it.
    // Adding it here puts the remote bars between the toolbar and the data area.
    remote_row = new QHBoxLayout;
    remote_row->setSpacing(2);
    root->addLayout(remote_row);
    KX1main_create_remote(this);

    // The layouts of this part have no parent at first; they come under the window when they are
    // added to their outer layout further down.
    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    GroupBoxmonitor_dati = ui_named<QGroupBox>("GroupBoxmonitor_dati", this);
    auto* grid = new QGridLayout(GroupBoxmonitor_dati);
    Panel_taglia_drive_str = panel(GroupBoxmonitor_dati, "Panel_taglia_drive_str");
    Panel_taglia_drive = panel(GroupBoxmonitor_dati, "Panel_taglia_drive", true);
    Panel_crtl_type_str = panel(GroupBoxmonitor_dati, "Panel_crtl_type_str");
    Panel_bus_control_type = panel(GroupBoxmonitor_dati, "Panel_bus_control_type", true);
    // Overrides the right alignment that panel gives to value fields; the control type is text
    // rather than a number.
    Panel_bus_control_type->setAlignment(Qt::AlignCenter);
    Panel_crtl_type_dat = panel(GroupBoxmonitor_dati, "Panel_crtl_type_dat", true);
    Panel_crtl_type_dat->setAlignment(Qt::AlignCenter);
    Panel_str_speed = panel(GroupBoxmonitor_dati, "Panel_str_speed");
    Panel_speed = panel(GroupBoxmonitor_dati, "Panel_speed", true);
    Panel_vel_unit_mis = panel(GroupBoxmonitor_dati, "Panel_vel_unit_mis");
    Panel_str_current = panel(GroupBoxmonitor_dati, "Panel_str_current");
    Panel_corr = panel(GroupBoxmonitor_dati, "Panel_corr", true);
    // The unit labels for ampere and degrees have fixed texts, so no member keeps them; their
    // group box owns and deletes them.
    auto* amp = panel(GroupBoxmonitor_dati, "Panel_corr_unit");
    amp->setText("A");
    Panel_str_radtemp = panel(GroupBoxmonitor_dati, "Panel_str_radtemp");
    Panel_radtemp = panel(GroupBoxmonitor_dati, "Panel_radtemp", true);
    auto* deg = panel(GroupBoxmonitor_dati, "Panel_radtemp_unit");
    // The escape takes exactly four hex digits, so the C after it is a separate letter and the
    // text reads as the degree sign followed by C.
    deg->setText(QString::fromUtf8("\u00b0C"));
    grid->addWidget(Panel_taglia_drive_str, 0, 0);
    // The grid has three columns: caption, value, unit. Fields without a unit span the last two.
    grid->addWidget(Panel_taglia_drive, 0, 1, 1, 2);
    grid->addWidget(Panel_crtl_type_str, 1, 0);
    grid->addWidget(Panel_bus_control_type, 1, 1, 1, 2);
    // Row 2 has no caption of its own; it continues the control-type entry begun in row 1.
    grid->addWidget(Panel_crtl_type_dat, 2, 1, 1, 2);
    grid->addWidget(Panel_str_speed, 3, 0);
    grid->addWidget(Panel_speed, 3, 1);
    grid->addWidget(Panel_vel_unit_mis, 3, 2);
    grid->addWidget(Panel_str_current, 4, 0);
    grid->addWidget(Panel_corr, 4, 1);
    grid->addWidget(amp, 4, 2);
    grid->addWidget(Panel_str_radtemp, 5, 0);
    grid->addWidget(Panel_radtemp, 5, 1);
    grid->addWidget(deg, 5, 2);
    // The position group holds two rows, turns with offset and position with unit. Each row is a
    // widget of its own, so it can be shown or hidden as a whole without touching its labels.
    GroupBox_pos_mis = ui_named<QGroupBox>("GroupBox_pos_mis", GroupBoxmonitor_dati);
    auto* pos = new QVBoxLayout(GroupBox_pos_mis);
    Panel_pos_giri_offset_mis = ui_named<QWidget>("Panel_pos_giri_offset_mis", GroupBox_pos_mis);
    auto* turns_row = new QHBoxLayout(Panel_pos_giri_offset_mis);
    turns_row->setContentsMargins(0, 0, 0, 0);
    Panel_giri = panel(Panel_pos_giri_offset_mis, "Panel_giri", true);
    Panel_offset_giro = panel(Panel_pos_giri_offset_mis, "Panel_offset_giro", true);
    turns_row->addWidget(Panel_giri);
    turns_row->addWidget(Panel_offset_giro);
    Panel_pos_mis_var = ui_named<QWidget>("Panel_pos_mis_var", GroupBox_pos_mis);
    auto* pos_row = new QHBoxLayout(Panel_pos_mis_var);
    pos_row->setContentsMargins(0, 0, 0, 0);
    Panel_pos_mis = panel(Panel_pos_mis_var, "Panel_pos_mis", true);
    Panel_pos_unit_mis = panel(Panel_pos_mis_var, "Panel_pos_unit_mis");
    // The stretch of 1 gives spare width to the value, while the unit beside it keeps its natural
    // size.
    pos_row->addWidget(Panel_pos_mis, 1);
    pos_row->addWidget(Panel_pos_unit_mis);
    pos->addWidget(Panel_pos_giri_offset_mis);
    pos->addWidget(Panel_pos_mis_var);
    // Spans all three columns below the single-line values.
    grid->addWidget(GroupBox_pos_mis, 6, 0, 1, 3);
    left->addWidget(GroupBoxmonitor_dati);

    GroupBox_Input = ui_named<QGroupBox>("GroupBox_Input", "Input", this);
    Image_Input = ui_named<Uimage>("Image_Input", GroupBox_Input);
    (new QVBoxLayout(GroupBox_Input))->addWidget(Image_Input);
    left->addWidget(GroupBox_Input);
    GroupBox_Output = ui_named<QGroupBox>("GroupBox_Output", "Output", this);
    Image_Output = ui_named<Uimage>("Image_Output", GroupBox_Output);
    (new QVBoxLayout(GroupBox_Output))->addWidget(Image_Output);
    left->addWidget(GroupBox_Output);
    // Takes up the spare height, so the groups stay together at the top of the column.
    left->addStretch(1);
    middle->addLayout(left, 0);

    GroupBox_menu = ui_named<QGroupBox>("GroupBox_menu", this);
    TreeView_menu = ui_named<QTreeWidget>("TreeView_menu", GroupBox_menu);
    TreeView_menu->setHeaderHidden(true);
    (new QVBoxLayout(GroupBox_menu))->addWidget(TreeView_menu);
    // Stops the layout from squeezing the tree when the window gets narrow. The tree has stretch
    // 0, so extra width goes to the parameter page.
    GroupBox_menu->setMinimumWidth(210);
    middle->addWidget(GroupBox_menu, 0);

    GroupBox_dati_drive = ui_named<QGroupBox>("GroupBox_dati_drive", this);
    ScrollBox_Menu = ui_named<QScrollArea>("ScrollBox_Menu", GroupBox_dati_drive);
    // Lets the scroll area resize the page widget with its viewport; otherwise the page would keep
    // its own size.
    ScrollBox_Menu->setWidgetResizable(true);
    // Created without a parent on purpose of the call below: setWidget makes the scroll area its
    // owner.
    ScrollBox_page = ui_named<QWidget>("ScrollBox_page");
    auto* page_box = new QVBoxLayout(ScrollBox_page);
    // The trailing stretch pushes page content to the top. Content has to be inserted before it,
    // because anything appended would end up below the empty space.
    page_box->addStretch(1);
    ScrollBox_Menu->setWidget(ScrollBox_page);
    (new QVBoxLayout(GroupBox_dati_drive))->addWidget(ScrollBox_Menu);
    middle->addWidget(GroupBox_dati_drive, 1);
    // The stretch of 1 hands all extra window height to the middle area; the bars above and the
    // panel below keep theirs.
    root->addLayout(middle, 1);

    // An empty holder of fixed height for the status bar; no cells are created here.
    PanelMainStb = ui_named<QWidget>("PanelMainStb", this);
    PanelMainStb->setFixedHeight(22);
    root->addWidget(PanelMainStb);

    Timer_com = ui_named<QTimer>("Timer_com", this);
    // The timers are only configured here, not started. An interval of 30 ms is about 33 ticks a
    // second, which sets the pace of the status refresh and the resolution of its 500 ms blinking.
    Timer_com->setInterval(30);
    Timer_ctrl = ui_named<QTimer>("Timer_ctrl", this);
    Timer_ctrl->setInterval(30);
}

// Builds the menus, disables what needs a drive image, then connects menu items and toolbar
// buttons to their commands. It needs the pointers set by create_controls. Where a command has
// both a menu item and a button, both lead to the same function.
void TKX1Form_main::create_menus()
{
    Menu_File = submenu(MainMenu, "Menu_File", "File");
    Menu_ArchivioDrive = submenu(Menu_File, "Menu_ArchivioDrive");
    Menu_Carica_Drive = item(Menu_ArchivioDrive, "Menu_Carica_Drive");
    Menu_Salva_Drive = item(Menu_ArchivioDrive, "Menu_Salva_Drive");
    // The parent passed to submenu gives ownership; this call is what makes the archive menu
    // appear in File, at this position.
    Menu_File->addMenu(Menu_ArchivioDrive);
    Menu_ArchivioMotore = submenu(Menu_File, "Menu_ArchivioMotore");
    Menu_Carica_Motore = item(Menu_ArchivioMotore, "Menu_Carica_Motore");
    Menu_Salva_Motore = item(Menu_ArchivioMotore, "Menu_Salva_Motore");
    Menu_File->addMenu(Menu_ArchivioMotore);
    Menu_File->addSeparator();
    Menu_Exit = item(Menu_File, "Menu_Exit");
    MainMenu->addMenu(Menu_File);

    Menu_Comandi = submenu(MainMenu, "Menu_Comandi");
    Menu_TipoDrive1 = submenu(Menu_Comandi, "Menu_TipoDrive1");
    // An action group is exclusive by default, so checking one drive line unchecks the other.
    // Neither is checked at this point.
    auto* lines = new QActionGroup(this);
    Menu_KESTA1 = item(Menu_TipoDrive1, "Menu_KESTA1", "KESTA");
    Menu_BRANOL1 = item(Menu_TipoDrive1, "Menu_BRANOL1", "BRANOL");
    for (QAction* a : {Menu_KESTA1, Menu_BRANOL1}) {
        a->setCheckable(true);
        lines->addAction(a);
    }
    Menu_Comandi->addMenu(Menu_TipoDrive1);
    Menu_CaricaDefault = item(Menu_Comandi, "Menu_CaricaDefault");
    Menu_tar_sensor_pos = item(Menu_Comandi, "Menu_tar_sensor_pos");
    Menu_Opzioni1 = submenu(Menu_Comandi, "Menu_Opzioni1");
    Menu_Autosalva1 = item(Menu_Opzioni1, "Menu_Autosalva1");
    // A plain on-off item outside any action group, so it toggles independently.
    Menu_Autosalva1->setCheckable(true);
    Menu_Comandi->addMenu(Menu_Opzioni1);
    // Not among the actions disabled below, so it can be used without a parameter image having
    // been read.
    FlashWrite = item(Menu_Comandi, "FlashWrite", "Flash Write");
    Menu_Comandi->addSeparator();
    Menu_Password = item(Menu_Comandi, "Menu_Password", "Password");
    MainMenu->addMenu(Menu_Comandi);

    Menu_Printx = submenu(MainMenu, "Menu_Printx");
    Menu_AnteprimadiStampa = item(Menu_Printx, "Menu_AnteprimadiStampa");
    Menu_Stampa = item(Menu_Printx, "Menu_Stampa");
    MainMenu->addMenu(Menu_Printx);

    Menu_lingua = submenu(MainMenu, "Menu_lingua");
    // Makes the three languages exclusive, like the drive lines above; the current one is not
    // marked here.
    auto* langs = new QActionGroup(this);
    Menu_Italiano = item(Menu_lingua, "Menu_Italiano");
    Menu_Inglese = item(Menu_lingua, "Menu_Inglese");
    Menu_Francese = item(Menu_lingua, "Menu_Francese");
    for (QAction* a : {Menu_Italiano, Menu_Inglese, Menu_Francese}) {
        a->setCheckable(true);
        langs->addAction(a);
    }
    MainMenu->addMenu(Menu_lingua);

    Menu_About = submenu(MainMenu, "Menu_About", "About");
    Menu_Ver_Drive = item(Menu_About, "Menu_Ver_Drive");
    MainMenu->addMenu(Menu_About);

    Menu_Monitor = submenu(MainMenu, "Menu_Monitor", "Monitor");
    Menu_MonitorI2t = item(Menu_Monitor, "Menu_MonitorI2t", "Monitor I2t");
    Menu_Terminal = item(Menu_Monitor, "Menu_Terminal", "Terminal");
    MainMenu->addMenu(Menu_Monitor);

    // Enabled once an image was read, or by the drive's edit state.
    for (QAction* a : {Menu_Salva_Drive, Menu_Salva_Motore, Menu_AnteprimadiStampa, Menu_Stampa, Menu_CaricaDefault,
                       Menu_tar_sensor_pos})
        a->setEnabled(false);
    // The commands and their windows.
    connect(Menu_tar_sensor_pos, &QAction::triggered, this, [this] { KX1tar_pos_open(this); });
    // The window is passed as context object in these connections. Qt drops them when the window
    // is destroyed, so a lambda cannot run with a dangling this.
    connect(FlashWrite, &QAction::triggered, this, [this] { KX1flash_show_window(this); });
    connect(Menu_Password, &QAction::triggered, this, [this] { password_show(this); });
    connect(Menu_Ver_Drive, &QAction::triggered, this, [this] { about_show(this); });
    connect(Menu_MonitorI2t, &QAction::triggered, this, [] { KX1monitor_i2t_show(); });
    connect(Menu_Terminal, &QAction::triggered, this, [] { KX1term_show(); });
    // Opens the same window as the menu item, but the button is enabled separately:
    // KX1main_update_drive_buttons also looks at the motor type for it.
    connect(BitBtn_tar_sensor_pos, &QToolButton::clicked, this, [this] { KX1tar_pos_open(this); });
    // Print and print preview of the drive's parameter list.
    connect(Menu_Stampa, &QAction::triggered, this, [this] { KX1main_print_command(this, false); });
    // The last argument selects the output: true for the preview, false for printing.
    connect(Menu_AnteprimadiStampa, &QAction::triggered, this, [this] { KX1main_print_command(this, true); });
    connect(BitBtn_print, &QToolButton::clicked, this, [this] { KX1main_print_command(this, false); });
    connect(BitBtn_preview, &QToolButton::clicked, this, [this] { KX1main_print_command(this, true); });
    // Drive and motor files, whole-image sends.
    const auto save_drive = [this] { KX1main_save_drive_file(this); };
    // These lambdas are named because a menu item and a button each connect to them. Connect
    // stores its own copy, so they may go out of scope at the end of this function.
    const auto save_motor = [this] { KX1main_save_motor_file(this); };
    const auto send_default = [this] { KX1main_send_default(this); };
    const auto load_drive = [this] { KX1main_open_drive_file(this); };
    const auto load_motor = [this] { KX1main_open_motor_file(this); };
    connect(Menu_Carica_Drive, &QAction::triggered, this, load_drive);
    connect(BitBtn_load_dati_drive, &QToolButton::clicked, this, load_drive);
    // The default files, here and for the motor below, are reached from the toolbar alone and have
    // no menu item.
    connect(BitBtn_open_dati_drive_def, &QToolButton::clicked, this, [this] { KX1main_open_drive_default(this); });
    connect(Menu_Carica_Motore, &QAction::triggered, this, load_motor);
    connect(BitBtn_load_dati_motor, &QToolButton::clicked, this, load_motor);
    connect(BitBtn_open_dati_motor_def, &QToolButton::clicked, this, [this] { KX1main_open_motor_default(this); });
    connect(Menu_Salva_Drive, &QAction::triggered, this, save_drive);
    connect(BitBtn_salva_dati_drive, &QToolButton::clicked, this, save_drive);
    connect(Menu_Salva_Motore, &QAction::triggered, this, save_motor);
    connect(BitBtn_salva_dati_motor, &QToolButton::clicked, this, save_motor);
    connect(Menu_CaricaDefault, &QAction::triggered, this, send_default);
    connect(BitBtn_carica_default, &QToolButton::clicked, this, send_default);
    // Sends the current image, unlike the button before it, which runs the send-default command.
    // Both are enabled together by the edit state.
    connect(BitBtn_invia, &QToolButton::clicked, this, [this] { KX1main_send_image(this); });
    connect(BitBtn_oscx_open, &QToolButton::clicked, this, [this] { oscx_load_dat_run(this); });
    connect(BitBtn_stato, &QToolButton::clicked, this, [this] { KX1allarmi_show(this); });
    // The oscilloscope window receives the drawing functions for its link, alarm and state cells,
    // so it shows this drive family's status without knowing how it is derived.
    connect(BitBtn_oscx, &QToolButton::clicked, this, [this] {
        oscx_show(this, {KX1stb_draw_com_cell, KX1stb_draw_alarm_cell, KX1stb_draw_mode_cell});
    });
    // What the oscilloscope hands over to this family: the positioning test and the loop
    // pages that the PID window re-shows.
    oscx_links.open_pos_test = KX1pos_open_test;
    oscx_links.close_pos_test = KX1pos_close_test;
    // Captures nothing, so the stored function does not depend on the window's lifetime. It
    // refreshes the page only for image 0 and when one of the three loop pages is on show; pages
    // are recognised by node address, and a null node simply matches none.
    oscx_links.refresh_loop_page = [] {
        const _Page_Node* node = Qx.kx1.main.cur_node[0];
        if (Qx.kx1.cur_image == 0 && (node == &KX1node_pid_cor || node == &KX1node_pid_vel || node == &KX1node_pid_pos))
            KX1main_refresh_page();
    };
}
