// The scope window's file and print commands: Open (the trace viewer), Save (a trace
// file of the plot), Print and Print Preview of the plot.
#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>

#include "core/Messaggi.h"
#include "oscx/Oscx.h"
#include "oscx/Oscx_load_dat.h"
#include "oscx/Oscxprint.h"
#include "oscx/Oscxtrace.h"

namespace {
// Texts run in the order Italian, English, French, and msg3 picks the one to show.
Msg3 t_preview = {"Anteprima Stampa", "Print Preview", "Aper\303\247u avant Impression"};

// Makes a flat tool button owned by its parent. The text is set although only the icon is drawn.
QToolButton* file_button(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setAutoRaise(true);
    return b;
}
}  // namespace

// Creates every file command twice, as a button and as a menu action, and wires both to one slot
// so they cannot drift apart. The tool bar, main menu, Menu_File, Menu_Chiudi and Menu_Comandi
// must exist before this runs.
void TForm_Oscx::build_file_commands()
{
    BitBtn_open = file_button(ToolBar_uno, "BitBtn_open", QStringLiteral("Open"), QStyle::SP_DialogOpenButton);
    BitBtn_save = file_button(ToolBar_uno, "BitBtn_save", QStringLiteral("Save"), QStyle::SP_DialogSaveButton);
    BitBtn_print = file_button(ToolBar_uno, "BitBtn_print", QStringLiteral("Print"), QStyle::SP_FileIcon);
    BitBtn_preview =
        file_button(ToolBar_uno, "BitBtn_preview", QStringLiteral("Preview"), QStyle::SP_FileDialogContentsView);
    // The cast gives null if the bar has no horizontal layout, and the buttons then stay unplaced.
    // Otherwise they take positions 0 to 3 and push the widgets already there to the right.
    if (auto* h = qobject_cast<QHBoxLayout*>(ToolBar_uno->layout())) {
        int at = 0;
        for (QToolButton* b : {BitBtn_open, BitBtn_save, BitBtn_print, BitBtn_preview})
            h->insertWidget(at++, b);
    }
    Menu_open = new QAction(this);
    Menu_open->setObjectName("Menu_open");
    Menu_Save = new QAction(this);
    Menu_Save->setObjectName("Menu_Save");
    // Both actions go in directly before Menu_Chiudi, so the menu reads Open, Save, then
    // Menu_Chiudi.
    Menu_File->insertAction(Menu_Chiudi, Menu_open);
    Menu_File->insertAction(Menu_Chiudi, Menu_Save);
    Menu_Printx = new QMenu(this);
    Menu_Printx->setObjectName("Menu_Printx");
    // The print actions start without text; oscx_file_set_texts fills them in.
    Menu_Stampa = Menu_Printx->addAction(QString());
    Menu_Stampa->setObjectName("Menu_Stampa");
    Menu_AnteprimadiStampa = Menu_Printx->addAction(QString());
    Menu_AnteprimadiStampa->setObjectName("Menu_AnteprimadiStampa");
    MainMenu->insertMenu(Menu_Comandi->menuAction(), Menu_Printx);

    connect(BitBtn_open, &QToolButton::clicked, this, &TForm_Oscx::BitBtn_openClick);
    connect(Menu_open, &QAction::triggered, this, &TForm_Oscx::BitBtn_openClick);
    connect(BitBtn_save, &QToolButton::clicked, this, &TForm_Oscx::BitBtn_saveClick);
    connect(Menu_Save, &QAction::triggered, this, &TForm_Oscx::BitBtn_saveClick);
    connect(BitBtn_print, &QToolButton::clicked, this, &TForm_Oscx::BitBtn_printClick);
    connect(Menu_Stampa, &QAction::triggered, this, &TForm_Oscx::BitBtn_printClick);
    connect(BitBtn_preview, &QToolButton::clicked, this, &TForm_Oscx::BitBtn_previewClick);
    connect(Menu_AnteprimadiStampa, &QAction::triggered, this, &TForm_Oscx::BitBtn_previewClick);
}

void oscx_file_set_texts()
{
    TForm_Oscx* w = Form_Oscx;
    // BitBtn_open stands for the whole set, because build_file_commands creates all these widgets
    // together.
    if (!w || !w->BitBtn_open)
        return;
    w->BitBtn_open->setToolTip(msg3(msg_open));
    w->Menu_open->setText(msg3(msg_open));
    w->BitBtn_save->setToolTip(msg3(msg_save));
    w->Menu_Save->setText(msg3(msg_save));
    w->Menu_Printx->setTitle(msg3(msg_print));
    w->Menu_Stampa->setText(msg3(msg_print));
    w->BitBtn_print->setToolTip(msg3(msg_print));
    w->Menu_AnteprimadiStampa->setText(msg3(t_preview));
    w->BitBtn_preview->setToolTip(msg3(t_preview));
}

// Returns only when the viewer has been closed, since oscx_load_dat_run executes it as a modal
// dialog.
void TForm_Oscx::BitBtn_openClick() { oscx_load_dat_run(this); }

void TForm_Oscx::BitBtn_saveClick()
{
    // The plot is dereferenced here, so without one the command does nothing.
    if (plot)
        oscx_trace_save(this, *plot);
}

// Print and preview share one routine that takes the plot as a pointer; the last argument is true
// for the preview.
void TForm_Oscx::BitBtn_printClick() { oscx_print_command(this, plot, false); }
void TForm_Oscx::BitBtn_previewClick() { oscx_print_command(this, plot, true); }
