// The frame both families' drive-file windows share.
#include "controls/Drvwin_frame.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Lays the window out from top to bottom in one vertical layout, then creates the timer and last
// the connections. A handler must not be called from here, because the family's overrides do not
// exist while this base is being built. The strings in names are copied into object names, so they
// need not outlive the call.
Drvwin_frame::Drvwin_frame(QWidget* owner, const char* object_name, const Drvwin_names& names) : QDialog(owner)
{
    setObjectName(object_name);
    // Replaces the dialog type that QDialog sets with that of a plain window. The owner stays the
    // Qt parent and deletes this window with its other children.
    setWindowFlags(Qt::Window);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    MainMenu = new QMenuBar(this);
    v->setMenuBar(MainMenu);
    // The menu owns the action. Without a text the entry has an empty caption until someone sets
    // one, so code has to find it by pointer or object name.
    const auto action = [](QMenu* menu, const char* name, const char* text = "") {
        QAction* a = menu->addAction(QString::fromUtf8(text));
        a->setObjectName(name);
        return a;
    };
    Menu_File = MainMenu->addMenu("File");
    Menu_Default = action(Menu_File, "Menu_Default", "Default");
    open_action = action(Menu_File, names.open);
    save_action = action(Menu_File, names.save);
    Menu_Save_as = action(Menu_File, "Menu_Save_as");
    Menu_File->addSeparator();
    Menu_Chiudi = action(Menu_File, "Menu_Chiudi");
    Menu_Printx = MainMenu->addMenu("");
    print_action = action(Menu_Printx, names.print);
    preview_action = action(Menu_Printx, names.preview);

    auto* tools = new QHBoxLayout;
    // The layout only places the buttons, from left to right in the order of the calls; the window
    // is their parent and deletes them.
    const auto button = [this, tools](const char* name, const char* glyph) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(QString::fromUtf8(glyph));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tools->addWidget(b);
        return b;
    };
    BitBtn_open_dati_drive_def = button("BitBtn_open_dati_drive_def", "Def");
    BitBtn_open_dati_drive = button("BitBtn_open_dati_drive", "Open");
    BitBtn_salva_dati_drive = button("BitBtn_salva_dati_drive", "Save");
    tools->addSpacing(12);
    BitBtn_preview = button("BitBtn_preview", "Prev");
    BitBtn_print = button("BitBtn_print", "Print");
    tools->addSpacing(12);
    BitBtn_invia = button("BitBtn_invia", "");
    // A disabled button emits no clicked signal, so the user cannot reach BitBtn_inviaClick until
    // someone enables it.
    BitBtn_invia->setEnabled(false);
    tools->addStretch();
    v->addLayout(tools);

    auto* middle = new QHBoxLayout;
    GroupBox_menu = new QGroupBox(this);
    GroupBox_menu->setObjectName("GroupBox_menu");
    TreeView_menu = new QTreeWidget(GroupBox_menu);
    TreeView_menu->setObjectName("TreeView_menu");
    TreeView_menu->setHeaderHidden(true);
    if (names.tree_indentation > 0)
        TreeView_menu->setIndentation(names.tree_indentation);
    TreeView_menu->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (new QVBoxLayout(GroupBox_menu))->addWidget(TreeView_menu);
    GroupBox_menu->setMinimumWidth(names.tree_width);
    middle->addWidget(GroupBox_menu);
    GroupBox_dati_drive = new QGroupBox(this);
    GroupBox_dati_drive->setObjectName("GroupBox_dati_drive");
    ScrollBox_Menu = new QScrollArea(GroupBox_dati_drive);
    ScrollBox_Menu->setObjectName("ScrollBox_Menu");
    // The page follows the size of the visible area, and scroll bars appear once its minimum size
    // no longer fits.
    ScrollBox_Menu->setWidgetResizable(true);
    auto* page = new QWidget;
    page->setObjectName("ScrollBox_page");
    ScrollBox_Menu->setWidget(page);
    (new QVBoxLayout(GroupBox_dati_drive))->addWidget(ScrollBox_Menu);
    // Only this group has a stretch factor, so spare width goes to the page and not to the tree.
    middle->addWidget(GroupBox_dati_drive, 1);
    v->addLayout(middle, 1);

    Panel_Load_dat_DRVSBar = new QWidget(this);
    Panel_Load_dat_DRVSBar->setObjectName("Panel_Load_dat_DRVSBar");
    Panel_Load_dat_DRVSBar->setFixedHeight(22);
    v->addWidget(Panel_Load_dat_DRVSBar);

    Timer_run = new QTimer(this);
    // Sets the period only; the timer does not run until someone starts it.
    Timer_run->setInterval(20);

    // The handlers are the family's; connected here, they run only once it is built.
    using F = Drvwin_frame;
    connect(Timer_run, &QTimer::timeout, this, [this] { Timer_runTimer(); });
    connect(TreeView_menu, &QTreeWidget::itemSelectionChanged, this, [this] { TreeView_menuChange(); });
    // A click on the item already selected changes no selection, so this connection is what
    // reports it. A click that does change the selection calls TreeView_menuChange twice, and the
    // handler has to bear that.
    connect(TreeView_menu, &QTreeWidget::itemClicked, this, [this] { TreeView_menuChange(); });
    // The pointers name pure virtual methods of this class, but the call through this reaches the
    // family's override. The inner lambda copies f, since the parameter is gone when the click
    // comes.
    const auto click = [this](QToolButton* b, void (F::*f)()) {
        connect(b, &QToolButton::clicked, this, [this, f] { (this->*f)(); });
    };
    const auto on = [this](QAction* a, void (F::*f)()) {
        connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
    };
    click(BitBtn_open_dati_drive_def, &F::BitBtn_open_dati_drive_defClick);
    click(BitBtn_open_dati_drive, &F::BitBtn_open_dati_driveClick);
    click(BitBtn_salva_dati_drive, &F::BitBtn_salva_dati_driveClick);
    click(BitBtn_preview, &F::BitBtn_previewClick);
    click(BitBtn_print, &F::BitBtn_printClick);
    click(BitBtn_invia, &F::BitBtn_inviaClick);
    // Menu entries share the handlers of the buttons, so both ways do the same. Disabling a button
    // does not disable its menu entry; each has to be switched separately.
    on(Menu_Default, &F::BitBtn_open_dati_drive_defClick);
    on(open_action, &F::BitBtn_open_dati_driveClick);
    on(save_action, &F::BitBtn_salva_dati_driveClick);
    on(Menu_Save_as, &F::Menu_Save_asClick);
    on(Menu_Chiudi, &F::Menu_ChiudiClick);
    on(print_action, &F::BitBtn_printClick);
    on(preview_action, &F::BitBtn_previewClick);
}

// Runs after the family's destructor and before the Qt base deletes the child widgets, which is
// the last point where the connections can be cut by name.
Drvwin_frame::~Drvwin_frame()
{
    // The family's handlers are gone by now: a tree that signals while it is taken down
    // must not reach them.
    disconnect(TreeView_menu, nullptr, this, nullptr);
    disconnect(Timer_run, nullptr, this, nullptr);
}
