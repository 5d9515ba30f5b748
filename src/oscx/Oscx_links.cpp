// The oscilloscope's commands that hand over to other windows (the PID window and the
// positioning test of the connected family), and the texts of the cursor and scale
// pages and of these commands.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "oscx/Oscx.h"
#include "oscx/Oscx_PID.h"
#include "oscx/Oscx_priv.h"
#include "platform/Uix.h"

// Hooks through which the scope reaches other windows. BitBtn_pos_testClick tests open_pos_test
// before calling it, so it may stay unset.
_Oscx_Links oscx_links;

namespace oscx {
Msg3 t_pid = {"Regolatori PID", "PID Regulators", "R\u00e9gulateurs PID"};
Msg3 t_unzoom = {"Ripristina Grafico", "Refresh Graphic", "Actualiser Graphique"};
Msg3 t_clear = {"Cancella Grafico", "Cancel Graphic", "Annuler Graphique"};
Msg3 t_change_color = {"Cambia Colore", "Change Color", "Changer la Couleur"};
Msg3 t_cursors = {"Cursori", "Cursors", "Curseurs"};
Msg3 t_scale = {"Scala", "Scale", "\u00c9chelle"};
Msg3 t_cursor_y = {"Cursori Asse Y", "Cursors Axis Y", "Curseurs Axe Y"};
Msg3 t_cursor_t = {"Cursori Asse T", "Cursors Axis T", "Curseurs Axe T"};
Msg3 t_left_axis = {"Asse Sinistro", "Left Axis", "Axe Gauche"};
Msg3 t_right_axis = {"Asse Destro", "Right Axis", "Axe Droit"};
Msg3 t_automatic = {"Automatica", "Automatic", "Automatique"};
Msg3 t_fixed = {"Fissa", "Fixed", "Fixe"};

// Writes the texts without testing a single widget, so the cursor, scale and trigger pages and the
// widgets of build_link_commands must all exist before the call. It only sets texts and can be
// repeated.
void set_scale_cursor_texts(TForm_Oscx* w)
{
    w->Menu_Regolatori->setText(msg3(t_pid));
    w->BitBtn_PID->setToolTip(msg3(t_pid));
    w->Menu_unzoom->setText(msg3(t_unzoom));
    w->BitBtn_unzoom->setToolTip(msg3(t_unzoom));
    w->Menu_clear->setText(msg3(t_clear));
    w->BitBtn_clear->setToolTip(msg3(t_clear));
    for (int c = 0; c < 4; ++c) {
        w->SpeedButton_scala_color_CH[c]->setToolTip(msg3(t_change_color));
        w->SpeedButton_color_CH[c]->setToolTip(msg3(t_change_color));
        w->RadioButton_scala_aut[c]->setText(msg3(t_automatic));
        w->RadioButton_scala_fix[c]->setText(msg3(t_fixed));
    }
    QTabWidget* pc = w->PageControl_scope;
    // Tabs are looked up by their page, so these lines stay right if the order of the tabs
    // changes.
    pc->setTabText(pc->indexOf(w->TabSheet_cursori), msg3(t_cursors));
    pc->setTabText(pc->indexOf(w->TabSheet_scala), msg3(t_scale));
    pc->setTabText(pc->indexOf(w->TabSheet_trigger), msg3(t_trigger_tab));
    w->CheckBox_cursor_asseY->setText(msg3(t_cursor_y));
    w->CheckBox_cursor_asseT->setText(msg3(t_cursor_t));
    w->Panel_left_axis->setText(msg3(t_left_axis));
    w->Panel_right_axis->setText(msg3(t_right_axis));
}
}  // namespace oscx

using namespace oscx;

// Adds the PID and Test buttons to the tool bar and the PID entry to the settings menu. The
// unchecked cast requires ToolBar_uno to have a QHBoxLayout already.
void TForm_Oscx::build_link_commands()
{
    auto* tb = static_cast<QHBoxLayout*>(ToolBar_uno->layout());
    // The new buttons go right after the time combo: if it sits at 5, PID gets 6 and Test 7. If
    // the combo is not in the layout, indexOf gives -1 and they start at 0.
    const int at = tb->indexOf(static_cast<QWidget*>(ComboBox_time_cmp)) + 1;
    BitBtn_PID = new QToolButton(ToolBar_uno);
    BitBtn_PID->setObjectName("BitBtn_PID");
    BitBtn_PID->setText(QStringLiteral("PID"));
    BitBtn_PID->setAutoRaise(true);
    BitBtn_pos_test = new QToolButton(ToolBar_uno);
    BitBtn_pos_test->setObjectName("BitBtn_pos_test");
    BitBtn_pos_test->setText(QStringLiteral("Test"));
    BitBtn_pos_test->setAutoRaise(true);
    tb->insertWidget(at, BitBtn_PID);
    tb->insertWidget(at + 1, BitBtn_pos_test);
    // The menu entry has no text until set_scale_cursor_texts runs.
    Menu_Regolatori = Menu_Impostazioni->addAction(QString());
    connect(BitBtn_PID, &QToolButton::clicked, this, &TForm_Oscx::BitBtn_PIDClick);
    connect(Menu_Regolatori, &QAction::triggered, this, &TForm_Oscx::BitBtn_PIDClick);
    connect(BitBtn_pos_test, &QToolButton::clicked, this, &TForm_Oscx::BitBtn_pos_testClick);
}

void TForm_Oscx::BitBtn_PIDClick() { oscx_pid_show(nullptr); }

void TForm_Oscx::BitBtn_pos_testClick()
{
    // The PID window is closed first, even when the condition below then keeps the test from
    // opening.
    oscx_close_pid_window();
    // Only families 0 to 2 get the positioning test, and only when the hook has been set.
    if (SetDat.family <= 2 && oscx_links.open_pos_test)
        oscx_links.open_pos_test(nullptr);
}

// Closes and destroys the PID window; without one it does nothing, so callers need no test.
void oscx_close_pid_window()
{
    if (!Form_Oscx_PID)
        return;
    // The local copy keeps the address for the delete even if closing changes the global pointer.
    // The window must not delete itself on close, because it is deleted here.
    TForm_Oscx_PID* w = Form_Oscx_PID;
    if (w->isVisible())
        w->close();
    delete w;
}
