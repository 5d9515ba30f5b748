// Controls and menus of the KX2 main window.
#include <QActionGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "kx2/main/KX2main.h"
#include "platform/Uimage.h"

namespace {
// Builds the widgets of the main window in code: create_controls lays out the menu bar, tool bars,
// page tree, page area, value panels, debug row and bottom strip, and create_menus then fills the
// menu bar. create_controls has to run first, because create_menus parents its menus to MainMenu.
// The small helpers here make one object each, give it a parent that will delete it and set its
// object name; the caller stores the pointer in a member and, except for menu entries, puts it in
// its place. Neither method connects a signal or starts a timer.
QToolButton* tool(QWidget* parent, const char* name, const QString& text = QString())
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    // Without a text the object name is shown as the caption. When the name is empty too, as for
    // the buttons made in a loop in create_controls, the button stays blank until the caller sets
    // its text.
    b->setText(text.isEmpty() ? QString::fromLatin1(name) : text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// Makes one label and leaves its text empty. The plain form serves for captions; sunken adds the
// frame, right alignment and filled background of a value field.
QLabel* panel(QWidget* parent, const char* name, bool sunken = false)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    if (sunken) {
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setAutoFillBackground(true);
    }
    return l;
}

// Appends the entry to the menu at once, so the order of the item calls is the order of the
// entries. The menu owns the returned action.
QAction* item(QMenu* menu, const char* name, const QString& text)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    return a;
}

// Only makes the menu: the parent given here decides who deletes it, and it shows up nowhere until
// addMenu places it. Both are needed, because addMenu takes no ownership.
QMenu* submenu(QWidget* parent, const char* name, const QString& text)
{
    auto* m = new QMenu(text, parent);
    m->setObjectName(name);
    return m;
}
}  // namespace

void TKX2Form_main::create_controls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName("MainMenu");
    // A layout's menu bar sits above its contents and takes no row, so the tool bar added next is
    // the first row.
    root->setMenuBar(MainMenu);

    ToolBar_uno = new Utoolbar(this);
    ToolBar_uno->setObjectName("ToolBar_uno");
    ComboBox_DevType = new QComboBox(ToolBar_uno);
    ComboBox_DevType->setObjectName("ComboBox_DevType");
    ToolBar_uno->addWidget(ComboBox_DevType);
    BitBtn_connect = tool(ToolBar_uno, "BitBtn_connect", "Connect");
    BitBtn_disconnect = tool(ToolBar_uno, "BitBtn_disconnect", "Disconnect");
    ToolBar_uno->addWidget(BitBtn_connect);
    ToolBar_uno->addWidget(BitBtn_disconnect);
    ComboBox_usb_com = new QComboBox(ToolBar_uno);
    ComboBox_usb_com->setObjectName("ComboBox_usb_com");
    ComboBox_usb_com->setMinimumWidth(180);
    ToolBar_uno->addWidget(ComboBox_usb_com);
    ToolBar_uno->addSeparator();
    // The loop walks the addresses of the pointer members, so writing through b stores each new
    // button in its member. The buttons enter the tool bar in this order, still without name and
    // text.
    for (QToolButton** b :
         {&BitBtn_preview, &BitBtn_print, &BitBtn_carica_default, &BitBtn_invia, &BitBtn_tar_sensor_pos, &BitBtn_oscx,
          &BitBtn_oscx_open, &BitBtn_stato, &BitBtn_open_dati_drive_def, &BitBtn_load_dati_drive,
          &BitBtn_salva_dati_drive, &BitBtn_open_dati_motor_def, &BitBtn_load_dati_motor, &BitBtn_salva_dati_motor}) {
        *b = tool(ToolBar_uno, "");
        ToolBar_uno->addWidget(*b);
    }
    // This table copies the pointer values, so it can be built only after the loop above has
    // filled the members; earlier it would hold pointers to no button.
    const std::pair<QToolButton*, const char*> names[] = {
        {BitBtn_preview, "BitBtn_preview"},
        {BitBtn_print, "BitBtn_print"},
        {BitBtn_carica_default, "BitBtn_carica_default"},
        {BitBtn_invia, "BitBtn_invia"},
        {BitBtn_tar_sensor_pos, "BitBtn_tar_sensor_pos"},
        {BitBtn_oscx, "BitBtn_oscx"},
        {BitBtn_oscx_open, "BitBtn_oscx_open"},
        {BitBtn_stato, "BitBtn_stato"},
        {BitBtn_open_dati_drive_def, "BitBtn_open_dati_drive_def"},
        {BitBtn_load_dati_drive, "BitBtn_load_dati_drive"},
        {BitBtn_salva_dati_drive, "BitBtn_salva_dati_drive"},
        {BitBtn_open_dati_motor_def, "BitBtn_open_dati_motor_def"},
        {BitBtn_load_dati_motor, "BitBtn_load_dati_motor"},
        {BitBtn_salva_dati_motor, "BitBtn_salva_dati_motor"},
    };
    // Matched to names by position alone: both have 14 entries, and an entry added or moved in one
    // has to be added or moved in the other. For example names[5] is BitBtn_oscx and glyphs[5] is
    // Osc.
    const char* glyphs[] = {"Prv",  "Prn",  "Def",  "Send", "Pos",  "Osc",  "OscF",
                            "Stat", "DrvD", "DrvL", "DrvS", "MotD", "MotL", "MotS"};
    int gi = 0;
    for (auto [b, n] : names) {
        b->setObjectName(n);
        b->setText(glyphs[gi++]);
    }
    root->addWidget(ToolBar_uno);

    auto* remote_row = new QHBoxLayout;
    ToolBar_remote = new Utoolbar(this);
    ToolBar_remote->setObjectName("ToolBar_remote");
    SpeedButton_bus_remote = tool(ToolBar_remote, "SpeedButton_bus_remote", "Remote");
    SpeedButton_bus_remote->setCheckable(true);
    SpeedButton_bus_power = tool(ToolBar_remote, "SpeedButton_bus_power", "Power");
    SpeedButton_bus_power->setCheckable(true);
    SpeedButton_bus_operative = tool(ToolBar_remote, "SpeedButton_bus_operative", "Operation");
    SpeedButton_bus_operative->setCheckable(true);
    BitBtn_bus_reset_alarm = tool(ToolBar_remote, "BitBtn_bus_reset_alarm", "Reset");
    SpeedButton_bus_halt = tool(ToolBar_remote, "SpeedButton_bus_halt", "Halt");
    SpeedButton_bus_halt->setCheckable(true);
    for (QToolButton* b : {SpeedButton_bus_remote, SpeedButton_bus_power, SpeedButton_bus_operative,
                           BitBtn_bus_reset_alarm, SpeedButton_bus_halt})
        ToolBar_remote->addWidget(b);
    ToolBar_inputs = new Utoolbar(this);
    ToolBar_inputs->setObjectName("ToolBar_inputs");
    // Makes 11 input buttons: index 0 is named SpeedButton_io_I0 and shows [I.0], index 10 is
    // named SpeedButton_io_I10 and shows [I.10]. The bound has to fit the size of the
    // SpeedButton_io array.
    for (int i = 0; i < 11; ++i) {
        const QByteArray name = "SpeedButton_io_I" + QByteArray::number(i);
        SpeedButton_io[i] = tool(ToolBar_inputs, name.constData(), "[I." + QString::number(i) + "]");
        SpeedButton_io[i]->setCheckable(true);
        ToolBar_inputs->addWidget(SpeedButton_io[i]);
    }
    remote_row->addWidget(ToolBar_remote);
    remote_row->addWidget(ToolBar_inputs);
    remote_row->addStretch(1);
    root->addLayout(remote_row);

    auto* middle = new QHBoxLayout;
    GroupBox_menu = new QGroupBox(this);
    GroupBox_menu->setObjectName("GroupBox_menu");
    auto* menu_box = new QVBoxLayout(GroupBox_menu);
    TreeView_menu = new QTreeWidget(GroupBox_menu);
    TreeView_menu->setObjectName("TreeView_menu");
    TreeView_menu->setHeaderHidden(true);
    menu_box->addWidget(TreeView_menu);
    GroupBox_menu->setMinimumWidth(200);
    // Stretch 0 against the 1 of the page area: when the window widens, the extra width goes to
    // the page, and the tree keeps its preferred width of at least 200 pixels.
    middle->addWidget(GroupBox_menu, 0);

    GroupBox_dati_drive = new QGroupBox(this);
    GroupBox_dati_drive->setObjectName("GroupBox_dati_drive");
    auto* page_box = new QVBoxLayout(GroupBox_dati_drive);
    ScrollBox_Menu = new QScrollArea(GroupBox_dati_drive);
    ScrollBox_Menu->setObjectName("ScrollBox_Menu");
    ScrollBox_Menu->setWidgetResizable(true);
    // Made without a parent, since setWidget below hands it to the scroll area, which then owns
    // it.
    ScrollBox_page = new QWidget;
    ScrollBox_page->setObjectName("ScrollBox_page");
    ScrollBox_Menu->setWidget(ScrollBox_page);
    page_box->addWidget(ScrollBox_Menu);
    middle->addWidget(GroupBox_dati_drive, 1);

    auto* right = new QVBoxLayout;
    GroupBoxmonitor_dati = new QGroupBox(this);
    GroupBoxmonitor_dati->setObjectName("GroupBoxmonitor_dati");
    auto* grid = new QGridLayout(GroupBoxmonitor_dati);
    Panel_taglia_drive_str = panel(GroupBoxmonitor_dati, "Panel_taglia_drive_str");
    Panel_taglia_drive = panel(GroupBoxmonitor_dati, "Panel_taglia_drive", true);
    Panel_crtl_type_str = panel(GroupBoxmonitor_dati, "Panel_crtl_type_str");
    Panel_crtl_type = panel(GroupBoxmonitor_dati, "Panel_crtl_type", true);
    Panel_str_speed = panel(GroupBoxmonitor_dati, "Panel_str_speed");
    Panel_speed = panel(GroupBoxmonitor_dati, "Panel_speed", true);
    Panel_str_current = panel(GroupBoxmonitor_dati, "Panel_str_current");
    Panel_current = panel(GroupBoxmonitor_dati, "Panel_current", true);
    Panel_str_radtemp = panel(GroupBoxmonitor_dati, "Panel_str_radtemp");
    Panel_radtemp = panel(GroupBoxmonitor_dati, "Panel_radtemp", true);
    const std::pair<QLabel*, QLabel*> rows[] = {{Panel_taglia_drive_str, Panel_taglia_drive},
                                                {Panel_crtl_type_str, Panel_crtl_type},
                                                {Panel_str_speed, Panel_speed},
                                                {Panel_str_current, Panel_current},
                                                {Panel_str_radtemp, Panel_radtemp}};
    // Counts the grid rows. It is raised after the value cell is placed, so caption and value
    // share a row, and after the five pairs it is 5, the row given to the position box.
    int r = 0;
    for (auto [caption, value] : rows) {
        grid->addWidget(caption, r, 0);
        grid->addWidget(value, r++, 1);
    }
    GroupBox_position = new QGroupBox(GroupBoxmonitor_dati);
    GroupBox_position->setObjectName("GroupBox_position");
    auto* pos = new QGridLayout(GroupBox_position);
    Panel_turns = panel(GroupBox_position, "Panel_turns", true);
    Panel_offset = panel(GroupBox_position, "Panel_offset", true);
    Panel_position = panel(GroupBox_position, "Panel_position", true);
    pos->addWidget(Panel_turns, 0, 0);
    pos->addWidget(Panel_offset, 0, 1);
    pos->addWidget(Panel_position, 1, 0, 1, 2);
    grid->addWidget(GroupBox_position, r, 0, 1, 2);
    right->addWidget(GroupBoxmonitor_dati);

    GroupBox_Input = new QGroupBox("Input", this);
    GroupBox_Input->setObjectName("GroupBox_Input");
    Image_Input = new Uimage(GroupBox_Input);
    Image_Input->setObjectName("Image_Input");
    Image_Input->setMinimumSize(180, 140);
    (new QVBoxLayout(GroupBox_Input))->addWidget(Image_Input);
    right->addWidget(GroupBox_Input);
    GroupBox_Output = new QGroupBox("Output", this);
    GroupBox_Output->setObjectName("GroupBox_Output");
    Image_Output = new Uimage(GroupBox_Output);
    Image_Output->setObjectName("Image_Output");
    Image_Output->setMinimumSize(180, 60);
    (new QVBoxLayout(GroupBox_Output))->addWidget(Image_Output);
    right->addWidget(GroupBox_Output);
    right->addStretch(1);
    middle->addLayout(right, 0);
    // The only row of root with a vertical stretch, so the tree and the page area take the extra
    // height of a taller window while the rows above and below keep theirs.
    root->addLayout(middle, 1);

    auto* debug_row = new QHBoxLayout;
    Panel_debug1 = new QWidget(this);
    Panel_debug1->setObjectName("Panel_debug1");
    auto* d1 = new QHBoxLayout(Panel_debug1);
    BitBtn_load = tool(Panel_debug1, "BitBtn_load", "Load");
    BitBtn_prog = tool(Panel_debug1, "BitBtn_prog", "Prog");
    BitBtn_Terminal = tool(Panel_debug1, "BitBtn_Terminal", "Terminal Debug");
    d1->addWidget(BitBtn_load);
    d1->addWidget(BitBtn_prog);
    d1->addWidget(BitBtn_Terminal);
    Panel_debug2 = new QWidget(this);
    Panel_debug2->setObjectName("Panel_debug2");
    auto* d2 = new QHBoxLayout(Panel_debug2);
    // BitBtn_F is indexed from 0 but named and labelled from 1: BitBtn_F[0] is BitBtn_F1 with the
    // text F1, and BitBtn_F[6] is BitBtn_F7.
    for (int i = 0; i < 7; ++i) {
        const QByteArray name = "BitBtn_F" + QByteArray::number(i + 1);
        BitBtn_F[i] = tool(Panel_debug2, name.constData(), "F" + QString::number(i + 1));
        d2->addWidget(BitBtn_F[i]);
    }
    BitBtn_R = tool(Panel_debug2, "BitBtn_R", "R");
    d2->addWidget(BitBtn_R);
    Panel_filedat_flashx = new QWidget(this);
    Panel_filedat_flashx->setObjectName("Panel_filedat_flashx");
    Image_filedat_flashx = new Uimage(Panel_filedat_flashx);
    Image_filedat_flashx->setObjectName("Image_filedat_flashx");
    (new QHBoxLayout(Panel_filedat_flashx))->addWidget(Image_filedat_flashx);
    Panel_filedat_flashx->setMinimumHeight(24);
    debug_row->addWidget(Panel_debug1);
    debug_row->addWidget(Panel_debug2);
    debug_row->addWidget(Panel_filedat_flashx, 1);
    root->addLayout(debug_row);

    PanelMainStb = new QWidget(this);
    PanelMainStb->setObjectName("PanelMainStb");
    PanelMainStb->setFixedHeight(22);
    root->addWidget(PanelMainStb);

    Timer_com = new QTimer(this);
    Timer_com->setObjectName("Timer_com");
    // Only the interval of 20 ms is set; the timer does not run until something calls start, and
    // then it repeats.
    Timer_com->setInterval(20);
    Timer_ctrl = new QTimer(this);
    Timer_ctrl->setObjectName("Timer_ctrl");
    Timer_ctrl->setInterval(30);
}

// Relies on MainMenu from create_controls. Each top-level menu is filled first and then added to
// the bar, so the addMenu calls on MainMenu give the order of the bar. Entries made with an empty
// text stay blank until other code sets one.
void TKX2Form_main::create_menus()
{
    Menu_File = submenu(MainMenu, "Menu_File", "File");
    // The submenu is already a child of Menu_File, but its place among the entries is fixed by the
    // addMenu call after it is filled. That puts it above the separator and the exit entry.
    Menu_ArchivioDrive = submenu(Menu_File, "Menu_ArchivioDrive", "");
    Menu_Carica_Drive = item(Menu_ArchivioDrive, "Menu_Carica_Drive", "");
    Menu_Salva_Drive = item(Menu_ArchivioDrive, "Menu_Salva_Drive", "");
    Menu_File->addMenu(Menu_ArchivioDrive);
    Menu_ArchivioMotore = submenu(Menu_File, "Menu_ArchivioMotore", "");
    Menu_Carica_Motore = item(Menu_ArchivioMotore, "Menu_Carica_Motore", "");
    Menu_Salva_Motore = item(Menu_ArchivioMotore, "Menu_Salva_Motore", "");
    Menu_File->addMenu(Menu_ArchivioMotore);
    Menu_File->addSeparator();
    Menu_Exit = item(Menu_File, "Menu_Exit", "");
    MainMenu->addMenu(Menu_File);

    Menu_Comandi = submenu(MainMenu, "Menu_Comandi", "");
    Menu_TipoDrive1 = submenu(Menu_Comandi, "Menu_TipoDrive1", "");
    // An action group is exclusive by default, so checking one of the three entries added below
    // unchecks the other two. None of them is checked here.
    auto* lines = new QActionGroup(this);
    Menu_KESTA = item(Menu_TipoDrive1, "Menu_KESTA", "KESTA VEX");
    Menu_BRANOL = item(Menu_TipoDrive1, "Menu_BRANOL", "BRANOL");
    Menu_QEM = item(Menu_TipoDrive1, "Menu_QEM", "QEM");
    for (QAction* a : {Menu_KESTA, Menu_BRANOL, Menu_QEM}) {
        a->setCheckable(true);
        lines->addAction(a);
    }
    Menu_Comandi->addMenu(Menu_TipoDrive1);
    Menu_CaricaDefault = item(Menu_Comandi, "Menu_CaricaDefault", "");
    Menu_tar_sensor_pos = item(Menu_Comandi, "Menu_tar_sensor_pos", "");
    Menu_Opzioni1 = submenu(Menu_Comandi, "Menu_Opzioni1", "");
    Menu_Autosalva1 = item(Menu_Opzioni1, "Menu_Autosalva1", "");
    Menu_Autosalva1->setCheckable(true);
    Menu_Comandi->addMenu(Menu_Opzioni1);
    FlashWrite = item(Menu_Comandi, "FlashWrite", "Flash Write");
    Menu_Comandi->addSeparator();
    Menu_Password = item(Menu_Comandi, "Menu_Password", "Password");
    MainMenu->addMenu(Menu_Comandi);

    Menu_Printx = submenu(MainMenu, "Menu_Printx", "");
    Menu_AnteprimadiStampa = item(Menu_Printx, "Menu_AnteprimadiStampa", "");
    Menu_Stampa = item(Menu_Printx, "Menu_Stampa", "");
    MainMenu->addMenu(Menu_Printx);

    Menu_lingua = submenu(MainMenu, "Menu_lingua", "");
    // A second group keeps the language choice apart from the entries grouped in lines: ticking a
    // language leaves those as they are.
    auto* langs = new QActionGroup(this);
    Menu_Italiano = item(Menu_lingua, "Menu_Italiano", "");
    Menu_Inglese = item(Menu_lingua, "Menu_Inglese", "");
    Menu_Francese = item(Menu_lingua, "Menu_Francese", "");
    for (QAction* a : {Menu_Italiano, Menu_Inglese, Menu_Francese}) {
        a->setCheckable(true);
        langs->addAction(a);
    }
    MainMenu->addMenu(Menu_lingua);

    Menu_About = submenu(MainMenu, "Menu_About", "About");
    Menu_Ver_Drive = item(Menu_About, "Menu_Ver_Drive", "");
    MainMenu->addMenu(Menu_About);

    Menu_Monitor = submenu(MainMenu, "Menu_Monitor", "Monitor");
    Menu_MonitorI2t = item(Menu_Monitor, "Menu_MonitorI2t", "Monitor I2t");
    Menu_Terminal = item(Menu_Monitor, "Menu_Terminal", "Terminal");
    MainMenu->addMenu(Menu_Monitor);
}
