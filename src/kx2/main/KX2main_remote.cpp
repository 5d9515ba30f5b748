// KX2 main window: fieldbus remote control from the PC.
#include "kx2/main/KX2main_remote.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <array>
#include <cstring>

#include "controls/Remotebar.h"
#include "core/Globvar.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_panels.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "link/Kx2drvctl.h"
#include "model/Busstm.h"
#include "model/Kx2iofunc.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"
#include "platform/Utoolbar.h"

using kx2::A;
using kx2::L;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }

// How a mode button acts.
enum Kind : std::uint8_t {
    CAN,  // bit of the DS402 controlword := down, written
    MDB,  // Modbus bit, through the input of its function when there is one
    PRF,  // bit of STW1 := down, written
};
// Lies above the function numbers used in the table (10 to 31). It has to be tested before a
// function number is used as an index or searched among the inputs.
constexpr std::uint8_t NO_FUNC = 0xFF;

// One row of the button table. The name serves as key as well as object name: index_of, the
// partner field and the comparisons in KX2main_mode_buttonClick all match its text, so a renamed
// button must be changed in each of those places.
struct ButtonDef {
    const char* name;
    const char* caption;
    KX2RemoteBar bar;
    Kind kind;
    // Position in the word chosen by the kind, counted from 0. For MDB rows it counts only when no
    // input carries the function, so two rows may share a bit: A/R, Res-Index and B0 of the
    // positioner all have 8.
    std::uint8_t bit;
    std::uint8_t function;  // Modbus input function, NO_FUNC none
    // Must be the exact name of another row, because KX2main_mode_buttonClick uses the index found
    // for it without testing for -1. The pairs name each other, so the release works in both
    // directions. CAN rows are handled without looking at it.
    const char* partner;    // button released first when this one is pressed
    const char* hint[3];    // null: the name of the Modbus input function, else the caption
};

// The three hints stand in the order of the language index: Italian 0, English 1, French 2. H1
// repeats one text for all three, and NOH leaves them null so that hints() picks the text.
#define H3(i, e, f)                                                                                                    \
    {                                                                                                                  \
        i, e, f                                                                                                        \
    }
#define H1(t) H3(t, t, t)
#define NOH                                                                                                            \
    {                                                                                                                  \
        nullptr, nullptr, nullptr                                                                                      \
    }

// The buttons of each toolbar, in their order on the bar.
const ButtonDef buttons[] = {
    {"SpeedButton_can_pos_start_quota", "St.Q.", KX2BAR_CAN_POS, CAN, 4, NO_FUNC, nullptr,
     H3("Nuovo set-point", "New set-point", "Nouvelle consigne")},
    {"SpeedButton_can_pos_ass_rel", "Ass./Rel.", KX2BAR_CAN_POS, CAN, 6, NO_FUNC, nullptr,
     H3("Assoluto / relativo", "Absolute / relative", "Absolu / relatif")},
    {"SpeedButton_can_pos_fly_change", "CHG", KX2BAR_CAN_POS, CAN, 5, NO_FUNC, nullptr,
     H3("Modifica immediata set", "Change set immediately", "Modifier aussit\u00f4t mis en")},
    {"SpeedButton_can_vel_mode_RFG_on_off", "RFG On/Off", KX2BAR_CAN_VEL, CAN, 4, NO_FUNC, nullptr,
     H3("Abilita funzione rampe", "Enable ramp function", "Activez la fonct. rampe")},
    {"SpeedButton_can_vel_mode_lock_on_off", "Lock On/Off", KX2BAR_CAN_VEL, CAN, 5, NO_FUNC, nullptr,
     H3("Sbocca funzione rampe", "Ramp function unlock", "Unlock la fonct. rampe")},
    {"SpeedButton_can_vel_mode_Ref_on_off", "Ref On/Off", KX2BAR_CAN_VEL, CAN, 6, NO_FUNC, nullptr,
     H3("Abilita rif. rampe", "Enable reference ramp", "Activer rampe r\u00e9f\u00e9rence")},
    {"SpeedButton_can_hp_start", "Start HP", KX2BAR_CAN_HP, CAN, 4, NO_FUNC, nullptr, H1("Homing start")},
    {"SpeedButton_can_grbx_start", "Start", KX2BAR_CAN_GRBX, CAN, 4, NO_FUNC, nullptr,
     H3("Abilita asse", "Enable axis", "Activer l'axe")},
    {"SpeedButton_can_grbx_res_enc", "Res Enc", KX2BAR_CAN_GRBX, CAN, 5, NO_FUNC, nullptr,
     H3("Azzera encoder", "Reset encoder", "R\u00e9initial. encoder")},
    {"SpeedButton_can_grbx_res_pos", "Res pos", KX2BAR_CAN_GRBX, CAN, 6, NO_FUNC, nullptr,
     H3("Azzera Posizione", "Reset position", "R\u00e9initial. position")},
    // Its caption follows the language, as its hint.
    {"SpeedButton_can_grbx_sfasa", "Sfasa", KX2BAR_CAN_GRBX, CAN, 9, NO_FUNC, nullptr,
     H3("Sfasa", "Shift", "D\u00e9phasage")},

    {"SpeedButton_mdb_pos_start_quota", "St.Q.", KX2BAR_MDB_POS, MDB, 4, 10, nullptr, NOH},
    {"SpeedButton_mdb_pos_ass_relativ", "A/R", KX2BAR_MDB_POS, MDB, 8, 11, nullptr, NOH},
    {"SpeedButton_mdb_pos_reset_index", "Res-Index", KX2BAR_MDB_POS, MDB, 8, 21, nullptr, NOH},
    {"SpeedButton_mdb_pos_jog_piu", "Jog+", KX2BAR_MDB_POS, MDB, 6, 13, "SpeedButton_mdb_pos_jog_meno", NOH},
    {"SpeedButton_mdb_pos_jog_meno", "Jog-", KX2BAR_MDB_POS, MDB, 5, 14, "SpeedButton_mdb_pos_jog_piu", NOH},
    {"SpeedButton_mdb_pos_set_home", "HP", KX2BAR_MDB_POS, MDB, 7, 12, nullptr, NOH},
    {"SpeedButton_mdb_pos_BitSel0", "B0", KX2BAR_MDB_POS, MDB, 8, 15, nullptr, NOH},
    {"SpeedButton_mdb_pos_BitSel1", "B1", KX2BAR_MDB_POS, MDB, 9, 16, nullptr, NOH},
    {"SpeedButton_mdb_pos_BitSel2", "B2", KX2BAR_MDB_POS, MDB, 10, 17, nullptr, NOH},
    {"SpeedButton_mdb_pos_BitSel3", "B3", KX2BAR_MDB_POS, MDB, 11, 18, nullptr, NOH},
    {"SpeedButton_mdb_pos_BitSel4", "B4", KX2BAR_MDB_POS, MDB, 12, 19, nullptr, NOH},
    {"SpeedButton_mdb_pos_BitSel5", "B5", KX2BAR_MDB_POS, MDB, 13, 20, nullptr, NOH},
    {"SpeedButton_mdb_vel_BitSel0", "B0", KX2BAR_MDB_VEL, MDB, 4, 15, nullptr, NOH},
    {"SpeedButton_mdb_vel_BitSel1", "B1", KX2BAR_MDB_VEL, MDB, 5, 16, nullptr, NOH},
    {"SpeedButton_mdb_vel_BitSel2", "B2", KX2BAR_MDB_VEL, MDB, 6, 17, nullptr, NOH},
    {"SpeedButton_mdb_vel_BitSel3", "B3", KX2BAR_MDB_VEL, MDB, 7, 18, nullptr, NOH},
    {"SpeedButton_mdb_vel_BitSel4", "B4", KX2BAR_MDB_VEL, MDB, 8, 19, nullptr, NOH},
    {"SpeedButton_mdb_vel_BitSel5", "B5", KX2BAR_MDB_VEL, MDB, 9, 20, nullptr, NOH},
    {"SpeedButton_mdb_grbx_start", "Start", KX2BAR_MDB_GRBX, MDB, 4, NO_FUNC, nullptr,
     H3("Abilita asse", "Enable axis", "Activer l'axe")},
    {"SpeedButton_mdb_grbx_res_enc", "Res Enc", KX2BAR_MDB_GRBX, MDB, 5, NO_FUNC, nullptr,
     H3("Azzera encoder", "Reset encoder", "R\u00e9initial. encoder")},
    {"SpeedButton_mdb_grbx_res_pos", "Res pos", KX2BAR_MDB_GRBX, MDB, 6, NO_FUNC, nullptr,
     H3("Azzera Posizione", "Reset position", "R\u00e9initial. position")},
    {"SpeedButton_mdb_grbx_sfasa_pos", "Sfasa p", KX2BAR_MDB_GRBX, MDB, 7, 29, nullptr,
     H3("Sfasa Posizione", "Position Shift", "Position Shift")},
    {"SpeedButton_mdb_grbx_sfasa_vel_piu", "Sfasa v+", KX2BAR_MDB_GRBX, MDB, 8, 30,
     "SpeedButton_mdb_grbx_sfasa_vel_meno", H3("Sfasa Velocit\u00e0 +", "Shift Speed +", "Shift Speed +")},
    {"SpeedButton_mdb_grbx_sfasa_vel_meno", "Sfasa v-", KX2BAR_MDB_GRBX, MDB, 9, 31,
     "SpeedButton_mdb_grbx_sfasa_vel_piu", H3("Sfasa Velocit\u00e0 -", "Shift Speed -", "Shift Speed -")},
    {"SpeedButton_mdb_grbx_jog_piu", "Jog+", KX2BAR_MDB_GRBX, MDB, 11, 13, "SpeedButton_mdb_grbx_jog_meno",
     H3("Jog - Velocit\u00e0 +", "Jog - Speed +", "Jog - Speed +")},
    {"SpeedButton_mdb_grbx_jog_meno", "Jog-", KX2BAR_MDB_GRBX, MDB, 10, 14, "SpeedButton_mdb_grbx_jog_piu",
     H3("Jog - Velocit\u00e0 -", "Jog - Speed -", "Jog - Speed -")},
    {"SpeedButton_mdb_grbx_set_home", "HP", KX2BAR_MDB_GRBX, MDB, 12, 12, nullptr,
     H3("Ricerca Origine", "Home Position", "Home Position")},
    {"SpeedButton_mdb_cam_start", "St.Cam", KX2BAR_MDB_CAM, MDB, 4, 10, nullptr, NOH},
    {"SpeedButton_mdb_cam_jog_piu", "Jog+", KX2BAR_MDB_CAM, MDB, 6, 13, "SpeedButton_mdb_cam_jog_meno", NOH},
    {"SpeedButton_mdb_cam_jog_meno", "Jog-", KX2BAR_MDB_CAM, MDB, 5, 14, "SpeedButton_mdb_cam_jog_piu", NOH},
    {"SpeedButton_mdb_cam_set_home", "HP", KX2BAR_MDB_CAM, MDB, 7, 12, nullptr, NOH},
    {"SpeedButton_mdb_cam_BitSel0", "B0", KX2BAR_MDB_CAM, MDB, 8, 24, nullptr, NOH},
    {"SpeedButton_mdb_cam_BitSel1", "B1", KX2BAR_MDB_CAM, MDB, 9, 25, nullptr, NOH},
    {"SpeedButton_mdb_cam_BitSel2", "B2", KX2BAR_MDB_CAM, MDB, 10, 26, nullptr, NOH},
    {"SpeedButton_mdb_cam_sfasa_vel_piu", "Sfasa v+", KX2BAR_MDB_CAM, MDB, 11, 30, "SpeedButton_mdb_cam_sfasa_vel_meno",
     NOH},
    {"SpeedButton_mdb_cam_sfasa_vel_meno", "Sfasa v-", KX2BAR_MDB_CAM, MDB, 12, 31, "SpeedButton_mdb_cam_sfasa_vel_piu",
     NOH},

    {"SpeedButton_prfnet_vel_mode_RFG_on_off", "RFG On/Off", KX2BAR_PRFNET_VEL, PRF, 4, NO_FUNC, nullptr,
     H1("Enable Ramp Generator")},
    {"SpeedButton_prfnet_vel_mode_lock_on_off", "Lock On/Off", KX2BAR_PRFNET_VEL, PRF, 5, NO_FUNC, nullptr,
     H1("Unfreeze Ramp Generator")},
    {"SpeedButton_prfnet_vel_mode_Ref_on_off", "Ref On/Off", KX2BAR_PRFNET_VEL, PRF, 6, NO_FUNC, nullptr,
     H1("Enable Setpoint")},
    {"SpeedButton_prfnet_pos_start_quota", "St.Q.", KX2BAR_PRFNET_POS, PRF, 6, NO_FUNC, nullptr,
     H1("Activate Traver. Task")},
    {"SpeedButton_prfnet_pos_jog1", "Jog1", KX2BAR_PRFNET_POS, PRF, 8, NO_FUNC, nullptr, H1("Jog 1 ON")},
    {"SpeedButton_prfnet_pos_jog2", "Jog2", KX2BAR_PRFNET_POS, PRF, 9, NO_FUNC, nullptr, H1("Jog 2 ON")},
    {"SpeedButton_prfnet_pos_set_home", "HP", KX2BAR_PRFNET_POS, PRF, 11, NO_FUNC, nullptr,
     H1("Start Homing Procedure")},
    {"SpeedButton_prfnet_Not_Reject_T", "Not Rej. T.", KX2BAR_PRFNET_POS, PRF, 4, NO_FUNC, nullptr,
     H1("Not Reject Traver. Task")},
    {"SpeedButton_prfnet_No_Int_Stop", "No I. Stop", KX2BAR_PRFNET_POS, PRF, 5, NO_FUNC, nullptr,
     H1("No Intermediate Stop")},
    {"SpeedButton_prfbus_pos_start_quota", "St.Q.", KX2BAR_PRFBUS_POS, PRF, 6, NO_FUNC, nullptr, H1("New set-point")},
    {"SpeedButton_prfbus_pos_ass_relativ", "A/R", KX2BAR_PRFBUS_POS, PRF, 12, NO_FUNC, nullptr,
     H1("Absolute / relative")},
    {"SpeedButton_prfbus_Not_Reject_T", "Not Rej. T.", KX2BAR_PRFBUS_POS, PRF, 4, NO_FUNC, nullptr,
     H1("Not Reject Position")},
    {"SpeedButton_prfbus_Start_Rcover_Pos", "S. Rec. P.", KX2BAR_PRFBUS_POS, PRF, 5, NO_FUNC, nullptr,
     H1("Start Recover Pos")},
    {"SpeedButton_prfbus_pos_jog1", "Jog1", KX2BAR_PRFBUS_POS, PRF, 8, NO_FUNC, "SpeedButton_prfbus_pos_jog2",
     H1("Jog 1 ON")},
    {"SpeedButton_prfbus_pos_jog2", "Jog2", KX2BAR_PRFBUS_POS, PRF, 9, NO_FUNC, "SpeedButton_prfbus_pos_jog1",
     H1("Jog 2 ON")},
    {"SpeedButton_prfbus_pos_set_home", "HP", KX2BAR_PRFBUS_POS, PRF, 11, NO_FUNC, nullptr,
     H1("Start Homing Procedure")},
    {"SpeedButton_prfbus_trq_enable", "Ref On/Off", KX2BAR_PRFBUS_TRQ, PRF, 6, NO_FUNC, nullptr, H1("Enable Setpoint")},
};
#undef H3
#undef H1
#undef NOH
// Also sizes Panel::buttons, so row i of the table and panel.buttons[i] are the same button. The
// loops below rely on that shared index.
constexpr std::size_t BUTTON_COUNT = std::size(buttons);

// Indexed by KX2RemoteBar when the bars are created, so the order here must stay that of the
// enumeration.
const char* const bar_names[KX2BAR_COUNT] = {
    "ToolBar_can_pos",    "ToolBar_can_vel_mode", "ToolBar_can_hp",     "ToolBar_can_grbx",
    "ToolBar_mdb_pos",    "ToolBar_mdb_vel",      "ToolBar_mdb_grbx",   "ToolBar_mdb_cam",
    "ToolBar_prfnet_vel", "ToolBar_prfnet_pos",   "ToolBar_prfbus_pos", "ToolBar_prfbus_trq",
};

// The panel of the window that exists.
struct Panel {
    // Window the pointers below belong to. They are plain references to widgets that live and die
    // with that window; nothing here deletes them.
    TKX2Form_main* form = nullptr;
    std::array<Utoolbar*, KX2BAR_COUNT> bars{};
    std::array<QToolButton*, BUTTON_COUNT> buttons{};
    QToolButton* coast = nullptr;
    // Holds the room of the positioner's "A/R" while that button is hidden by the
    // positioning options (management 0), so that the buttons after it stay in place.
    QWidget* abs_rel_room = nullptr;
    QLabel* bus_label = nullptr;
    // Worked out again at each KX2main_supervise_remote from the Remote button and the
    // compatibility of the drive. While it is false the commands are disabled and the drive
    // control functions are not called.
    bool active = false;  // remote control is with the PC's panel
};
// One instance serves the whole file. KX2main_create_remote_panel fills it, the destroyed signal
// of the window empties it, and between the two the layout functions choose the visible bar while
// the click handlers turn button states into control word bits or forced inputs.
Panel panel;

// True while the recorded window is also the current main window. Functions that touch the widgets
// test it first, since before creation and after destruction the pointers in the panel are null.
bool ready() { return panel.form && KX2Form_main == panel.form; }

// Compares the text, not the pointer, so names from other source files match too. An unknown name
// gives -1, which a caller must exclude before it indexes the table.
int index_of(const char* name)
{
    for (std::size_t i = 0; i < BUTTON_COUNT; ++i)
        if (std::strcmp(buttons[i].name, name) == 0)
            return int(i);
    return -1;
}
QToolButton* btn(const char* name)
{
    const int i = index_of(name);
    // Null for an unknown name, and also for a known one while no panel exists, because the array
    // then holds null pointers.
    return i >= 0 ? panel.buttons[std::size_t(i)] : nullptr;
}
bool down(const char* name)
{
    QToolButton* b = btn(name);
    // A missing button counts as released.
    return b && b->isChecked();
}
void press(const char* name, bool on)
{
    // setChecked does not emit clicked, so the handler of the button does not run and nothing goes
    // to the drive. The caller has to change the matching bit itself.
    if (QToolButton* b = btn(name))
        b->setChecked(on);
}

std::uint16_t bus() { return A().bus_type[0]; }
bool answering() { return L().flags.load() & LNK_CONNECTED; }
_Drv_Stat status() { return KX2com_get_status(); }
// Changes the given bits in one atomic step and leaves the others alone. Clearing 0x0C, for
// example, ands with 0xF3. In this file 0x01 goes with Power, 0x02 with Oper., and on Profibus
// 0x04 and 0x08 mean that the quick stop and ramp off buttons are released.
void set_flags(std::uint8_t bits, bool on)
{
    if (on)
        A().main_flags.fetch_or(bits);
    else
        A().main_flags.fetch_and(std::uint8_t(~bits));
}
// An index above 2 falls back to 1, English, so the result can index the three-entry text arrays
// without a further check.
unsigned language() { return set_language() <= 2 ? set_language() : 1u; }

// A control placed on a toolbar is shown and hidden through the toolbar.
void show_on_bar(QWidget* control, bool visible)
{
    // Lets callers pass the result of a name lookup without testing it.
    if (!control)
        return;
    // The cast yields null when the parent is some other widget; the control is then shown or
    // hidden directly.
    if (auto* bar = qobject_cast<Utoolbar*>(control->parentWidget()))
        bar->setItemVisible(control, visible);
    else
        control->setVisible(visible);
}

// The row of the window's layout that holds the remote toolbar.
QBoxLayout* row_of(QLayout* layout, QWidget* w)
{
    if (!layout)
        return nullptr;
    // indexOf sees only the direct items of a layout, hence the recursion below into nested ones.
    // If the layout that holds the widget is not a box layout, the result is null and the search
    // ends there.
    if (layout->indexOf(w) >= 0)
        return qobject_cast<QBoxLayout*>(layout);
    // An item that is a widget or a spacer has no layout and passes null down, which the first
    // test of the function turns into "not found".
    for (int i = 0; i < layout->count(); ++i)
        if (QBoxLayout* r = row_of(layout->itemAt(i)->layout(), w))
            return r;
    return nullptr;
}

// Profidrive control word 1.
std::uint16_t& stw1() { return KX2rt.prf_967; }
// stw1() hands out the shared word itself, so the handlers change it in place and then call this
// to send it. A change without this call stays in the PC.
void write_stw1() { KX2bus_write_ctrl_word(stw1()); }
void set_bit(std::uint16_t& word, unsigned bit, bool on)
{
    // The operands are promoted to int, so the result is cut back to 16 bits. With word 0x0006 and
    // bit 0, "on" gives 0x0007; "off" on that result gives 0x0006 again.
    word = on ? std::uint16_t(word | (1u << bit)) : std::uint16_t(word & ~(1u << bit));
}

void hints()
{
    const unsigned l = language();
    for (std::size_t i = 0; i < BUTTON_COUNT; ++i) {
        const ButtonDef& d = buttons[i];
        QString hint;
        // The hint of the row goes first. Without one, the name of the Modbus input function is
        // used if its number lies inside the table, and the caption is the last resort.
        if (d.hint[l])
            hint = u(d.hint[l]);
        else if (d.function != NO_FUNC && d.function < KX2mdb_input_tab.size)
            hint = u(KX2mdb_input_funcs[d.function].name[l]);
        else
            hint = u(d.caption);
        panel.buttons[i]->setToolTip(hint);
    }
    // The shift button of the CANopen gear box takes its caption from the hint.
    if (QToolButton* b = btn("SpeedButton_can_grbx_sfasa"))
        b->setText(b->toolTip());
}

void show_bar(KX2RemoteBar bar)
{
    Utoolbar* t = panel.bars[bar];
    // The buttons work only if flag 0x10 is set and the drive answers. The bar itself is shown in
    // either case, so the operator sees the mode even while its buttons are greyed.
    const bool on = (A().main_flags.load() & 0x10) && answering();
    for (std::size_t i = 0; i < BUTTON_COUNT; ++i)
        if (buttons[i].bar == bar)
            panel.buttons[i]->setEnabled(on);
    t->setVisible(true);
}

void release_bar(KX2RemoteBar bar)
{
    // Changes the look of the buttons only. The bits in the control word must be cleared by the
    // caller, as KX2main_clear_bus_ctrl_word does for the Profidrive modes.
    for (std::size_t i = 0; i < BUTTON_COUNT; ++i)
        if (buttons[i].bar == bar)
            panel.buttons[i]->setChecked(false);
}

}  // namespace

// ---- construction ---------------------------------------------------------------------

void KX2main_create_remote_panel(TKX2Form_main* w)
{
    // Drops the pointers of an earlier window before the first new widget is stored.
    panel = Panel{};
    panel.form = w;
    panel.coast = new QToolButton(w->ToolBar_remote);
    panel.coast->setObjectName("SpeedButton_bus_coast_stop");
    panel.coast->setText("No Coast S.");
    panel.coast->setCheckable(true);
    panel.coast->setToolButtonStyle(Qt::ToolButtonTextOnly);
    w->ToolBar_remote->addWidget(panel.coast);
    // Stays hidden until KX2main_layout_remote_panel finds Profinet or Profibus, the two buses
    // whose control word this button changes.
    w->ToolBar_remote->setItemVisible(panel.coast, false);

    QBoxLayout* row = row_of(w->layout(), w->ToolBar_remote);
    // The mode bars go directly after the input bar: if that is item 3 of the row, the first goes
    // to 4, the next to 5 and so on. If the input bar is not in the row, indexOf gives -1 and they
    // start at 0.
    int at = row ? row->indexOf(w->ToolBar_inputs) + 1 : 0;
    for (int b = 0; b < KX2BAR_COUNT; ++b) {
        auto* bar = new Utoolbar(w);
        bar->setObjectName(bar_names[b]);
        bar->setVisible(false);
        panel.bars[std::size_t(b)] = bar;
        // Without a row the bars still exist as children of the window, so later code can use them
        // without a test.
        if (row)
            row->insertWidget(at++, bar);
    }
    // Runs in table order, which therefore fixes the order of the buttons on each bar.
    for (std::size_t i = 0; i < BUTTON_COUNT; ++i) {
        QToolButton* b = remotebar_button(panel.bars[buttons[i].bar], buttons[i].name, u(buttons[i].caption));
        panel.buttons[i] = b;
        const char* name = buttons[i].name;
        // The lambda keeps the pointer to the name, which is a string literal and so outlives the
        // button. The signal is clicked rather than toggled: checks set by the program do not call
        // the handler, only the operator's clicks do.
        QObject::connect(b, &QToolButton::clicked, w, [w, name] { KX2main_mode_buttonClick(w, name); });
        if (std::strcmp(name, "SpeedButton_mdb_pos_ass_relativ") == 0) {
            // Added right after the A/R button and before the next one is created, so the empty
            // widget takes the same place on the bar when it stands in for the button.
            panel.abs_rel_room = new QWidget;
            panel.abs_rel_room->setObjectName("Panel_mdb_pos_ass_relativ_room");
            panel.bars[buttons[i].bar]->addWidget(panel.abs_rel_room);
            panel.bars[buttons[i].bar]->setItemVisible(panel.abs_rel_room, false);
        }
    }
    panel.bus_label = new QLabel(w->GroupBoxmonitor_dati);
    panel.bus_label->setObjectName("Panel_bus_type");
    panel.bus_label->setAlignment(Qt::AlignCenter);
    // rowCount() is the first row after the existing ones, so the label goes below them and spans
    // two columns.
    if (auto* grid = qobject_cast<QGridLayout*>(w->GroupBoxmonitor_dati->layout()))
        grid->addWidget(panel.bus_label, grid->rowCount(), 0, 1, 2);

    // Ties a button to a handler that takes the window. Passing w as context object removes the
    // connection when the window goes.
    auto click = [w](QToolButton* b, void (*f)(TKX2Form_main*)) {
        QObject::connect(b, &QToolButton::clicked, w, [w, f] { f(w); });
    };
    click(w->SpeedButton_bus_remote, KX2main_SpeedButton_bus_remoteClick);
    click(w->SpeedButton_bus_power, KX2main_SpeedButton_bus_powerClick);
    click(w->SpeedButton_bus_operative, KX2main_SpeedButton_bus_operativeClick);
    click(w->BitBtn_bus_reset_alarm, KX2main_BitBtn_bus_reset_alarmClick);
    click(w->SpeedButton_bus_halt, KX2main_SpeedButton_bus_haltClick);
    click(panel.coast, KX2main_SpeedButton_bus_coast_stopClick);
    // Starts disabled; KX2main_supervise_remote enables it once a compatible drive is present and
    // the access rights include remote control.
    w->SpeedButton_bus_remote->setEnabled(false);
    w->SpeedButton_bus_remote->setChecked(false);
    hints();
    // The window is being torn down here, so w is compared and not dereferenced. The comparison
    // keeps a late signal of an old window from emptying the panel of a newer one.
    QObject::connect(w, &QObject::destroyed, [w] {
        if (panel.form == w)
            panel = Panel{};
    });
}

// Null for a value outside the enumeration and while no panel exists.
Utoolbar* KX2main_remote_bar(KX2RemoteBar bar) { return bar < KX2BAR_COUNT ? panel.bars[bar] : nullptr; }
QToolButton* KX2main_remote_button(const char* name) { return btn(name); }
QToolButton* KX2main_coast_stop_button() { return panel.coast; }
QLabel* KX2main_bus_label() { return panel.bus_label; }

// ---- layout ---------------------------------------------------------------------------

void KX2main_hide_bus_toolbars()
{
    if (!ready())
        return;
    // With flag 0x10 set, hiding keeps the pressed buttons as they are, so a bar shown again by a
    // new layout has its old state. Without the flag they are released as well.
    const bool possible = A().main_flags.load() & 0x10;
    for (int b = 0; b < KX2BAR_COUNT; ++b) {
        panel.bars[std::size_t(b)]->setVisible(false);
        if (!possible)
            release_bar(KX2RemoteBar(b));
    }
}

void KX2main_show_can_toolbar()
{
    if (!ready())
        return;
    // The types are the DS402 modes named in KX2main_control_type_text. Modes without buttons of
    // their own, such as 3, 4 or 7 to 10, leave all the bars hidden if the caller has hidden them
    // first.
    switch (status().ctrl_type) {
    case 1: show_bar(KX2BAR_CAN_POS); break;
    case 2: show_bar(KX2BAR_CAN_VEL); break;
    case 6: show_bar(KX2BAR_CAN_HP); break;
    case -1: show_bar(KX2BAR_CAN_GRBX); break;
    default: break;
    }
}

void KX2main_update_bus_buttons()
{
    if (!ready())
        return;
    const _Kx2_Par& p = Qx.kx2.par[0];
    switch (status().ctrl_type) {
    case 0:
        // The B0 to B5 buttons are shown for control type 0 only with speed reference type 3; with
        // other reference types no bar is shown here.
        if (p.f.speed_ref_type == 3)
            show_bar(KX2BAR_MDB_VEL);
        break;
    case 2: show_bar(KX2BAR_MDB_GRBX); break;
    case 3: {
        Utoolbar* t = panel.bars[KX2BAR_MDB_POS];
        const unsigned management = p.f.pos_management;
        // Bit 3 of the positioning options word at image byte 1782.
        const bool no_abs_rel = (p.raw[1782] | (p.raw[1783] << 8)) & 0x08;
        // The management number indexes the five masks below. A larger one leaves the buttons of
        // the bar as they were last shown.
        if (management <= 4) {
            // The order of the names is the order of the mask bits. Management 0 has 0x003B, bits
            // 0, 1, 3, 4 and 5: St.Q., A/R, Jog+, Jog- and HP. Management 2 has 0x0FF9, which
            // drops A/R and Res-Index and adds B0 to B5. A new name must go with its bit in all
            // five masks.
            static constexpr const char* names[] = {
                "SpeedButton_mdb_pos_start_quota", "SpeedButton_mdb_pos_ass_relativ", "SpeedButton_mdb_pos_reset_index",
                "SpeedButton_mdb_pos_jog_piu",     "SpeedButton_mdb_pos_jog_meno",    "SpeedButton_mdb_pos_set_home",
                "SpeedButton_mdb_pos_BitSel0",     "SpeedButton_mdb_pos_BitSel1",     "SpeedButton_mdb_pos_BitSel2",
                "SpeedButton_mdb_pos_BitSel3",     "SpeedButton_mdb_pos_BitSel4",     "SpeedButton_mdb_pos_BitSel5"};
            // Which of them each positioning management shows (bits in the order above).
            static constexpr std::uint16_t shown[5] = {0x003B, 0x0039, 0x0FF9, 0x003D, 0x0038};
            // Only management 0 has the A/R bit in its mask, so in the others there is no gap to
            // fill.
            const bool keep_room = management == 0 && no_abs_rel;
            for (unsigned i = 0; i < std::size(names); ++i) {
                bool on = shown[management] & (1u << i);
                // Index 1 is A/R: the options word overrides the mask for this button alone.
                if (i == 1 && keep_room)
                    on = false;
                t->setItemVisible(btn(names[i]), on);
            }
            QToolButton* abs_rel = btn("SpeedButton_mdb_pos_ass_relativ");
            // The placeholder takes the size the button would ask for. It is read at each call,
            // since the size hint can change with text or font.
            panel.abs_rel_room->setFixedSize(abs_rel->sizeHint());
            t->setItemVisible(panel.abs_rel_room, keep_room);
        }
        show_bar(KX2BAR_MDB_POS);
        break;
    }
    case 4: show_bar(KX2BAR_MDB_CAM); break;
    default: break;
    }
}

void KX2main_show_prfnet_toolbar()
{
    if (!ready())
        return;
    // The numbers differ from DS402: on Profinet type 1 is speed and 2 the positioner, while
    // KX2main_show_can_toolbar takes 1 as position and 2 as velocity.
    switch (status().ctrl_type) {
    case 1: show_bar(KX2BAR_PRFNET_VEL); break;
    case 2: show_bar(KX2BAR_PRFNET_POS); break;
    default: break;
    }
}

void KX2main_show_prfbus_toolbar()
{
    if (!ready())
        return;
    // Types 1 and -1 share the speed bar of Profinet, whose bits 4 to 6 serve here as well. Types
    // -2 and -3 share the torque bar, which has a single button.
    switch (status().ctrl_type) {
    case 1:
    case -1: show_bar(KX2BAR_PRFNET_VEL); break;
    case 2: show_bar(KX2BAR_PRFBUS_POS); break;
    case -2:
    case -3: show_bar(KX2BAR_PRFBUS_TRQ); break;
    default: break;
    }
}

void KX2main_layout_remote_panel()
{
    if (!ready())
        return;
    TKX2Form_main* w = panel.form;
    // Comes first, because the functions called at the end show one bar and do not hide the one of
    // the previous mode or bus.
    KX2main_hide_bus_toolbars();
    const std::uint16_t b = bus();
    QToolButton* power = w->SpeedButton_bus_power;
    QToolButton* halt = w->SpeedButton_bus_halt;
    if (b == 0) {
        for (QWidget* c : {static_cast<QWidget*>(power), static_cast<QWidget*>(w->SpeedButton_bus_operative),
                           static_cast<QWidget*>(w->BitBtn_bus_reset_alarm), static_cast<QWidget*>(halt),
                           static_cast<QWidget*>(panel.coast)})
            show_on_bar(c, false);
        // Takes the two bits 3 and 4 of the settings flags as a number from 0 to 3. With flags
        // 0x10 it is 2, and input buttons 8 to 10 are then shown as well.
        const bool qem = ((SetDat.kx2_flags >> 3) & 3) == 2;
        for (unsigned n = 8; n < 11; ++n)
            show_on_bar(w->SpeedButton_io[n], qem);
        w->ToolBar_inputs->setVisible(true);
    } else {
        show_on_bar(power, true);
        show_on_bar(halt, true);
        w->ToolBar_inputs->setVisible(false);
        if (b == KX2_BUS_PROFINET || b == KX2_BUS_PROFIBUS) {
            // Fixed widths make room for the third button, No Coast S. or Ramp off, which the
            // remote bar has on these two buses.
            power->setFixedWidth(66);
            halt->setToolTip("Quick stop");
            halt->setText("Quick S.");
            halt->setFixedWidth(80);
            const char* coast = b == KX2_BUS_PROFINET ? "No Coast S." : "Ramp off";
            panel.coast->setToolTip(b == KX2_BUS_PROFINET ? "No Coast Stop" : "Ramp off");
            panel.coast->setText(coast);
            show_on_bar(panel.coast, true);
        } else {
            // setFixedWidth has set both the minimum and the maximum, so both must be opened again
            // or the button would keep the width given for Profinet or Profibus.
            power->setMinimumWidth(0);
            power->setMaximumWidth(QWIDGETSIZE_MAX);
            halt->setMinimumWidth(0);
            halt->setMaximumWidth(QWIDGETSIZE_MAX);
            show_on_bar(panel.coast, false);
        }
    }
    // The hints are in the current language, so a layout after a change of language brings them up
    // to date.
    hints();
    // While bit 0x10 of the state is set, the mode bars hidden at the start stay hidden, and
    // without a fieldbus the input buttons are not refreshed.
    if (status().state & 0x10)
        return;
    // One bus leads to one group of bars; the control type then chooses the bar within the group.
    switch (b) {
    case 0: KX2main_show_io_buttons(); break;
    case KX2_BUS_MODBUS: KX2main_update_bus_buttons(); break;
    case KX2_BUS_CANOPEN:
    case KX2_BUS_ETHERCAT: KX2main_show_can_toolbar(); break;
    case KX2_BUS_PROFINET: KX2main_show_prfnet_toolbar(); break;
    case KX2_BUS_PROFIBUS: KX2main_show_prfbus_toolbar(); break;
    default: break;
    }
}

// ---- control type -----------------------------------------------------------------------

const char* KX2main_control_type_text(std::uint16_t b, int t, unsigned l)
{
    static const struct {
        int value;
        const char* text;
    } ds402[] = {{1, "[1]Position"},         {2, "[2]Velocity"},     {3, "[3]Prof. Vel."},     {4, "[4]Torque"},
                 {6, "[6]Homing"},           {7, "[7]Interpolated"}, {8, "[8]Cyc. Sync Pos."}, {9, "[9]Cyc. Sync Vel."},
                 {10, "[10]Cyc. Sync Tor."}, {-1, "[-1]GearBox"}};
    static const char* const pn_texts[2][3] = {
        {"[1]Velocit\u00e0", "[1]Speed", "[1]Vitesse"},
        {"[2]Posizionatore", "[2]Positioner", "[2]Positionneur"},
    };
    // The function can be called with any language number, so it repeats the limit of language():
    // above 2 becomes 1.
    l = l <= 2 ? l : 1u;
    // The same type number means different things on different buses: 2 is velocity on CANopen and
    // EtherCAT but the positioner on Profinet. That is why the bus is needed to name it.
    switch (b) {
    case 0:
    case 1: return t >= 0 && t <= 4 ? KX2page_control_modes[t][l] : "";
    case 2:
    case 3:
        for (const auto& d : ds402)
            if (d.value == t)
                return d.text;
        // A type that is not in the list, such as 0 or 5, also reads as position.
        return "[1]Position";
    // The range test comes before the index, so t - 1 is 0 or 1; other types give an empty text.
    case 4: return t == 1 || t == 2 ? pn_texts[t - 1][l] : "";
    case 5: return KX2prfbus_mode_short_name(KX2prfbus_mode_to_index(std::int16_t(t)), l);
    default: return "";
    }
}

void KX2main_show_control_type()
{
    if (!ready())
        return;
    static const char* const bus_names[6] = {"Input/OutPut", "MODBUS", "CanOpen", "EtherCat", "Profinet", "Profibus"};
    TKX2Form_main* w = panel.form;
    QLabel* mode = w->Panel_crtl_type;
    const std::uint16_t b = bus();
    const std::int8_t t = status().ctrl_type;
    if (answering()) {
        ui_set_font_color(mode, CL_BLUE);
        ui_set_font_color(panel.bus_label, CL_BLUE);
        mode->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        mode->setText(u(KX2main_control_type_text(b, t, language())));
        // The list has six names, so a bus type of 6 or more shows an empty label instead of
        // reading past the end.
        panel.bus_label->setText(b < 6 ? bus_names[b] : "");
    } else {
        ui_set_font_color(mode, CL_GRAY);
        ui_set_font_color(panel.bus_label, CL_GRAY);
        // A complement differs from its value in every bit: type 1 is kept as -2. The copy
        // therefore cannot match the present type, and a comparison of the two finds a change.
        A().ctrl_type_copy = std::int8_t(~t);
        // Dashes appear only if no type was ever shown. Otherwise the last text stays, in grey,
        // while the drive does not answer.
        if (mode->text().isEmpty()) {
            mode->setText("----");
            mode->setAlignment(Qt::AlignCenter);
        }
    }
}

// ---- supervision ------------------------------------------------------------------------

void KX2main_supervise_remote(bool compatible)
{
    if (!ready())
        return;
    TKX2Form_main* w = panel.form;
    // One copy of the status serves the whole pass, so the checks of who is in control and of the
    // alarms refer to the same reading.
    const _Drv_Stat st = status();
    const bool bus_controls = st.master & 0x02;
    if (compatible) {
        if (Qx.cm.access & ACCESS_REMOTE)
            w->SpeedButton_bus_remote->setEnabled(true);
        // The Remote button is the operator's wish; bit 0x02 of the master byte is what the drive
        // reports. The two branches below bring the drive into line with the wish.
        panel.active = w->SpeedButton_bus_remote->isChecked();
        if (panel.active) {
            // Sent only while the drive still reports the bus in control, so the takeover stops
            // repeating once the drive has followed. The control word and the forced inputs are
            // zeroed with it, so no old command acts under the new control.
            if (bus_controls) {
                KX2com_send_cmd_val(3, 0);
                KX2bus_write_ctrl_word(0);
                KX2bus_send_virtual_inputs(0);
            }
        } else if (!bus_controls) {
            // The way back: control returns to the bus, again with a zero control word and no
            // forced inputs, so nothing commanded from the PC stays on.
            KX2com_send_cmd_val(3, 1);
            KX2bus_write_ctrl_word(0);
            KX2bus_send_virtual_inputs(0);
        }
    } else {
        // Without a compatible drive no handover command is sent; the panel is just taken out of
        // use.
        panel.active = false;
        w->SpeedButton_bus_remote->setEnabled(false);
    }

    if (!panel.active) {
        // Clears the four command flags and keeps the upper ones, among them 0x10, which decides
        // whether the mode buttons may be enabled.
        set_flags(0x0F, false);
        for (QToolButton* b :
             {w->SpeedButton_bus_power, w->SpeedButton_bus_operative, w->SpeedButton_bus_halt, panel.coast}) {
            b->setEnabled(false);
            b->setChecked(false);
        }
        w->BitBtn_bus_reset_alarm->setEnabled(false);
        // No window of the program forces inputs for its own use yet.
        L().virtual_inputs = 0;
        for (QToolButton* b : w->SpeedButton_io) {
            b->setEnabled(false);
            b->setChecked(false);
        }
        // The rest of the pass, including the drive control functions at its end, runs only while
        // the PC has control.
        return;
    }

    const std::uint16_t b = bus();
    if (b != 0) {
        for (QToolButton* c : {w->SpeedButton_bus_power, w->SpeedButton_bus_operative, w->BitBtn_bus_reset_alarm,
                               w->SpeedButton_bus_halt, panel.coast})
            c->setEnabled(true);
        // Oper. depends on Power. When the power flag has gone, whether by a click or by an alarm,
        // the operative flag and both buttons are brought down with it.
        if (!(A().main_flags.load() & 0x01)) {
            if (w->SpeedButton_bus_operative->isChecked() || (A().main_flags.load() & 0x02)) {
                w->SpeedButton_bus_operative->setChecked(false);
                set_flags(0x02, false);
            }
            if (w->SpeedButton_bus_power->isChecked())
                w->SpeedButton_bus_power->setChecked(false);
        }
    } else {
        // Without a fieldbus there is no control word to command, so the operator works through
        // the input buttons.
        for (QToolButton* c : w->SpeedButton_io)
            c->setEnabled(true);
    }

    // Stopping alarms, except fault voltage, fault phase, undervoltage and position error.
    if (st.alarms & 0x1FF227CFu) {
        if (b != 0) {
            // Enable mode 3 is exempt: on Modbus with an input of function 5, Power stays pressed
            // through an alarm. The mode comes from an earlier KX2main_map_mdb_inputs, since this
            // pass maps the inputs further down.
            if (!(b == KX2_BUS_MODBUS && L().mdb_cmd_mode[KX2_MDB_ENABLE] == 3)) {
                w->SpeedButton_bus_power->setChecked(false);
                set_flags(0x01, false);
            }
            // Oper. is released on every bus, also where Power may stay, so motion has to be
            // commanded anew after the alarm.
            w->SpeedButton_bus_operative->setChecked(false);
            set_flags(0x02, false);
        } else {
            // Without a fieldbus the drive acts on the inputs' I/O-control functions:
            // 1 "Power on", 2 "Power on / Reset" and 3 "Enable Ref." keep it powered.
            for (unsigned f : {1u, 2u, 3u}) {
                unsigned n = 0;
                // Reads the I/O-control assignments rather than the default Modbus ones, and acts
                // only if that input is being forced. With function 1 on input 2 and forced inputs
                // 0x0005, bit 2 is cleared and 0x0001 is sent.
                if (KX2main_find_input_function(n, f, KX2io_input_func) && (L().virtual_inputs.load() & (1u << n))) {
                    w->SpeedButton_io[n]->setChecked(false);
                    KX2bus_send_virtual_inputs(std::uint16_t(L().virtual_inputs.load() & ~(1u << n)));
                }
            }
        }
    }

    if (L().flags.load() & LNK_COMPATIBLE) {
        switch (b) {
        case KX2_BUS_MODBUS:
            // Must precede the control call, which then works with the assignments of this pass
            // and not with those read before a parameter change.
            KX2main_map_mdb_inputs();
            KX2mdb_drive_control();
            break;
        case KX2_BUS_CANOPEN:
        case KX2_BUS_ETHERCAT: KX2can_drive_control(); break;
        case KX2_BUS_PROFINET: KX2prfdrv_drive_control(); break;
        case KX2_BUS_PROFIBUS: KX2prfbus_drive_control(); break;
        default: break;
        }
    }
}

void KX2main_map_mdb_inputs()
{
    if (bus() != KX2_BUS_MODBUS)
        return;
    auto& k = L();
    unsigned n = 15;
    // Mode 0 with input 15 is the state for "no enable input". It stands if the search below finds
    // none.
    k.mdb_cmd_mode[KX2_MDB_ENABLE] = 0;
    k.mdb_cmd_input[KX2_MDB_ENABLE] = 15;
    // Order of preference: function 5 gives mode 3, function 4 mode 2, function 1 mode 1, and the
    // first one found ends the search. With functions 4 and 1 both assigned, the result is mode 2
    // and the input of function 4.
    static constexpr std::pair<unsigned, std::uint8_t> enables[] = {{5, 3}, {4, 2}, {1, 1}};
    for (auto [function, mode] : enables)
        if (KX2main_find_input_function(n, function)) {
            k.mdb_cmd_mode[KX2_MDB_ENABLE] = mode;
            k.mdb_cmd_input[KX2_MDB_ENABLE] = std::uint8_t(n);
            break;
        }
    // Run, reset and halt are independent of each other, so each is searched for on its own and
    // gets mode 1 with its input, or mode 0 with 15.
    static constexpr std::pair<unsigned, unsigned> others[] = {{2, KX2_MDB_RUN}, {3, KX2_MDB_RESET}, {6, KX2_MDB_HALT}};
    for (auto [function, cmd] : others) {
        const bool found = KX2main_find_input_function(n, function);
        k.mdb_cmd_mode[cmd] = found ? 1 : 0;
        k.mdb_cmd_input[cmd] = found ? std::uint8_t(n) : 15;
    }
}

// ---- clearing ---------------------------------------------------------------------------

void KX2main_clear_bus_ctrl_word()
{
    if (!ready())
        return;
    TKX2Form_main* w = panel.form;
    for (QToolButton* b : w->SpeedButton_io)
        b->setChecked(false);
    // Power and Oper. are set from the flags and not simply released, so they keep their state
    // unless the caller has cleared the flags first.
    const std::uint8_t r = A().main_flags.load();
    w->SpeedButton_bus_power->setChecked(r & 0x01);
    w->SpeedButton_bus_operative->setChecked(r & 0x02);
    // The word in the PC is cleaned in any case, but it is sent only with Remote pressed;
    // otherwise the bus has control and nothing may be written over it.
    const bool remote = w->SpeedButton_bus_remote->isChecked();
    auto write_if_remote = [remote](std::uint16_t& word) {
        if (remote)
            KX2bus_write_ctrl_word(word);
    };
    switch (bus()) {
    case KX2_BUS_MODBUS:
        // Has to be read before the mask below: halt is bit 3 of the Modbus word, and 0xFFF0
        // clears it.
        w->SpeedButton_bus_halt->setChecked(KX2rt.mdb_0300 & 0x08);
        for (KX2RemoteBar b : {KX2BAR_MDB_POS, KX2BAR_MDB_VEL, KX2BAR_MDB_GRBX, KX2BAR_MDB_CAM})
            release_bar(b);
        KX2rt.mdb_0300 &= 0xFFF0;
        write_if_remote(KX2rt.mdb_0300);
        break;
    case KX2_BUS_CANOPEN:
    case KX2_BUS_ETHERCAT:
        // Halt is bit 8 here and outside the cleared bits: a word of 0x010F becomes 0x0100, so the
        // button and the word still agree.
        w->SpeedButton_bus_halt->setChecked(KX2rt.can_6040 & 0x100);
        for (KX2RemoteBar b : {KX2BAR_CAN_POS, KX2BAR_CAN_VEL, KX2BAR_CAN_HP, KX2BAR_CAN_GRBX})
            release_bar(b);
        KX2rt.can_6040 &= 0xFFF0;
        write_if_remote(KX2rt.can_6040);
        break;
    case KX2_BUS_PROFINET: {
        w->SpeedButton_bus_halt->setChecked(stw1() & 0x04);
        panel.coast->setChecked(stw1() & 0x02);
        // The mode comes from the parameter image, not from the live status. In a mode not handled
        // below, the word goes out unchanged and the buttons keep their state.
        const std::int16_t mode = Qx.kx2.par[0].f.prf_operating_mode;
        if (mode == 1) {
            // 0x0070 covers bits 4, 5 and 6, the three buttons of the speed bar.
            stw1() = std::uint16_t(stw1() & ~0x0070);
            release_bar(KX2BAR_PRFNET_VEL);
        } else if (mode == 2) {
            // 0x0B70 covers bits 4, 5, 6, 8, 9 and 11, the ones used by the positioner bar. A
            // button added to that bar needs its bit here too.
            stw1() = std::uint16_t(stw1() & ~0x0B70);
            release_bar(KX2BAR_PRFNET_POS);
        }
        write_if_remote(stw1());
        break;
    }
    case KX2_BUS_PROFIBUS: {
        // The button is bit 0 on Profibus but bit 1 on Profinet.
        panel.coast->setChecked(stw1() & 0x01);
        w->SpeedButton_bus_halt->setChecked(stw1() & 0x04);
        // The flags are the inverse of the bits: a word with bit 2 at 0 sets flag 0x04. The halt
        // and coast handlers keep the same relation.
        set_flags(0x04, !(stw1() & 0x04));
        set_flags(0x08, !(stw1() & 0x01));
        const std::int16_t mode = Qx.kx2.par[0].f.prf_operating_mode;
        if (mode == 1 || mode == -1) {
            stw1() = std::uint16_t(stw1() & ~0x0070);
            release_bar(KX2BAR_PRFNET_VEL);
        } else if (mode == 2) {
            // As for Profinet, plus bit 12, the A/R button that the Profibus bar has in addition.
            stw1() = std::uint16_t(stw1() & ~0x1B70);
            release_bar(KX2BAR_PRFBUS_POS);
        } else if (mode == -2 || mode == -3) {
            stw1() = std::uint16_t(stw1() & ~0x0040);
            release_bar(KX2BAR_PRFBUS_TRQ);
        }
        write_if_remote(stw1());
        break;
    }
    default: break;
    }
}

// ---- Modbus mode bits -------------------------------------------------------------------

namespace {
void mdb_bit(unsigned bit, unsigned function, bool on)
{
    unsigned n = 0;
    // An input that carries the function takes precedence: it is forced, and the control word is
    // left alone. With function 10 on input 3 and forced inputs 0x0001, switching on sends 0x0009.
    if (function != NO_FUNC && KX2main_find_input_function(n, function)) {
        const std::uint16_t vi = L().virtual_inputs.load();
        KX2bus_send_virtual_inputs(on ? std::uint16_t(vi | (1u << n)) : std::uint16_t(vi & ~(1u << n)));
        return;
    }
    // The change is made on a copy and handed to the write function; the shared word is not
    // assigned here.
    std::uint16_t word = KX2rt.mdb_0300;
    set_bit(word, bit, on);
    KX2bus_write_ctrl_word(word);
}
}  // namespace

void KX2main_mdb_bit_set(unsigned bit, unsigned function) { mdb_bit(bit, function, true); }
void KX2main_mdb_bit_clear(unsigned bit, unsigned function) { mdb_bit(bit, function, false); }

// ---- handlers -----------------------------------------------------------------------------

void KX2main_SpeedButton_bus_remoteClick(TKX2Form_main*)
{
    // Must come before the clearing call, which sets Power and Oper. from these flags. In the
    // other order both buttons would stay pressed although their flags are gone.
    set_flags(0x0F, false);
    KX2main_clear_bus_ctrl_word();
}

void KX2main_SpeedButton_bus_powerClick(TKX2Form_main* w)
{
    // Qt has already toggled the button when the handler runs, so this is the new state.
    const bool on = w->SpeedButton_bus_power->isChecked();
    const bool fault = status().fault & 0x08;
    const std::uint16_t b = bus();
    if (on) {
        set_flags(0x01, true);
        // Power on Profinet also presses Quick S. and No Coast S. and sets their bits 2 and 1
        // (0x0006), since a 0 in either asks the drive to stop. With a fault present the word is
        // left as it is.
        if (b == KX2_BUS_PROFINET && !fault) {
            w->SpeedButton_bus_halt->setChecked(true);
            panel.coast->setChecked(true);
            stw1() = std::uint16_t(stw1() | 0x0006);
            write_stw1();
        } else if (b == KX2_BUS_PROFIBUS && !fault) {
            // On Profibus the pair is bits 2 and 0 (0x0005). Both buttons are now pressed, so the
            // flags that stand for their release are cleared.
            w->SpeedButton_bus_halt->setChecked(true);
            panel.coast->setChecked(true);
            stw1() = std::uint16_t(stw1() | 0x0005);
            set_flags(0x0C, false);
            write_stw1();
        }
        // The drive's I2t test runs on the enable inputs: Power forces input 0.
        if (w->SpeedButton_bus_remote->isChecked() && L().i2t_test.load())
            KX2bus_send_virtual_inputs(std::uint16_t(L().virtual_inputs.load() | 0x0001));
    } else {
        set_flags(0x01, false);
        if (b == KX2_BUS_PROFINET || b == KX2_BUS_PROFIBUS) {
            w->SpeedButton_bus_halt->setChecked(false);
            panel.coast->setChecked(false);
            // Bits 0 to 2 go together, so the word asks for no power and matches the two buttons
            // just released.
            stw1() = std::uint16_t(stw1() & ~0x0007);
            write_stw1();
        }
        // Does not ask whether the I2t test is still running: an input 0 forced during the test is
        // freed even if the test has ended since.
        if (w->SpeedButton_bus_remote->isChecked())
            KX2bus_send_virtual_inputs(std::uint16_t(L().virtual_inputs.load() & ~0x0001));
    }
}

void KX2main_SpeedButton_bus_operativeClick(TKX2Form_main* w)
{
    if (w->SpeedButton_bus_operative->isChecked()) {
        set_flags(0x02, true);
        // ... and Oper. input 1.
        if (w->SpeedButton_bus_remote->isChecked() && L().i2t_test.load())
            KX2bus_send_virtual_inputs(std::uint16_t(L().virtual_inputs.load() | 0x0002));
    } else {
        set_flags(0x02, false);
        // As with Power, input 1 is freed whether or not the test is still running.
        if (w->SpeedButton_bus_remote->isChecked())
            KX2bus_send_virtual_inputs(std::uint16_t(L().virtual_inputs.load() & ~0x0002));
    }
}

void KX2main_BitBtn_bus_reset_alarmClick(TKX2Form_main*) { KX2bus_ctrl_cmd(); }

void KX2main_SpeedButton_bus_haltClick(TKX2Form_main* w)
{
    const bool on = w->SpeedButton_bus_halt->isChecked();
    switch (bus()) {
    case KX2_BUS_PROFINET:
    case KX2_BUS_PROFIBUS:
        // Bit 10 of Profidrive control word 1 is "control by PLC"; it tells the drive that the
        // rest of the word is valid.
        stw1() = std::uint16_t(stw1() | 0x0400);
        set_bit(stw1(), 2, on);
        // Only Profibus uses this flag, which is set while the quick stop button is released.
        if (bus() == KX2_BUS_PROFIBUS)
            set_flags(0x04, !on);
        write_stw1();
        break;
    // The other buses have their halt bit elsewhere in their words, so the bus layer is left to
    // set it.
    default: KX2bus_set_ctrl_bit(on); break;
    }
}

void KX2main_SpeedButton_bus_coast_stopClick(TKX2Form_main*)
{
    const bool on = panel.coast->isChecked();
    switch (bus()) {
    case KX2_BUS_PROFINET:
        stw1() = std::uint16_t(stw1() | 0x0400);
        // Bit 1 at 0 is the coast stop of Profidrive, so the pressed button means that coasting is
        // not asked for.
        set_bit(stw1(), 1, on);
        write_stw1();
        break;
    case KX2_BUS_PROFIBUS:
        stw1() = std::uint16_t(stw1() | 0x0400);
        // Profibus uses bit 0 instead and keeps the inverse in flag 0x08.
        set_bit(stw1(), 0, on);
        set_flags(0x08, !on);
        write_stw1();
        break;
    default: break;
    }
}

void KX2main_mode_buttonClick(TKX2Form_main*, const char* name)
{
    const int i = index_of(name);
    // The test for an existing panel comes before the button array is read, since its entries are
    // null without a window.
    if (i < 0 || !ready())
        return;
    const ButtonDef& d = buttons[std::size_t(i)];
    const bool on = panel.buttons[std::size_t(i)]->isChecked();
    switch (d.kind) {
    case CAN: {
        std::uint16_t word = KX2rt.can_6040;
        set_bit(word, d.bit, on);
        KX2bus_write_ctrl_word(word);
        break;
    }
    case MDB:
        // The opposite direction is cleared and sent first, then the new one is set. With Jog-
        // held (bit 5, function 14), pressing Jog+ first takes Jog- away and then sends bit 6 or
        // the input of function 13, so both are not commanded at once.
        if (on && d.partner && down(d.partner)) {
            const ButtonDef& p = buttons[std::size_t(index_of(d.partner))];
            press(d.partner, false);
            KX2main_mdb_bit_clear(p.bit, p.function);
        }
        if (on)
            KX2main_mdb_bit_set(d.bit, d.function);
        else
            KX2main_mdb_bit_clear(d.bit, d.function);
        break;
    case PRF: {
        const std::string n = d.name;
        if (n == "SpeedButton_prfnet_pos_start_quota" && on) {
            // Starting a traversing task needs "not reject" and "no intermediate stop", so bits 4
            // and 5 are set and their buttons pressed to match.
            stw1() = std::uint16_t(stw1() | 0x0030);
            press("SpeedButton_prfnet_Not_Reject_T", true);
            press("SpeedButton_prfnet_No_Int_Stop", true);
            // Sent before the start bit, so that the drive has the chosen block when bit 6 goes to
            // 1 in the write at the end.
            KX2com_write_par_nostore(Qx.kx2.par[0].raw + 7330);  // traversing-block selection (PNU 802)
        } else if (n == "SpeedButton_prfbus_pos_start_quota" && on &&
                   (!down("SpeedButton_prfbus_Not_Reject_T") || !down("SpeedButton_prfbus_Start_Rcover_Pos"))) {
            stw1() = std::uint16_t(stw1() | 0x0030);
            press("SpeedButton_prfbus_Not_Reject_T", true);
            press("SpeedButton_prfbus_Start_Rcover_Pos", true);
            // An extra write: bits 4 and 5 go out first and bit 6 follows in the write at the end,
            // so the start comes as a separate change. If both buttons are already pressed, this
            // step is skipped.
            write_stw1();
        } else if (n == "SpeedButton_prfnet_Not_Reject_T" || n == "SpeedButton_prfnet_No_Int_Stop") {
            // The operator may press these before anything else has set bit 10, so it is added
            // here to make the word valid.
            stw1() = std::uint16_t(stw1() | 0x0400);
        } else if (on && d.partner &&
                   (down(d.partner) || (stw1() & (1u << buttons[std::size_t(index_of(d.partner))].bit)))) {
            // Jog 1 and jog 2 of the Profibus positioner exclude each other.
            press(d.partner, false);
            // The bit is cleared even if just the word and not the button had it. Both changes go
            // out in one write: pressing Jog1 while Jog2 holds bit 9 turns 0x0200 into 0x0100. The
            // Profinet jogs have no partner and may both be on.
            set_bit(stw1(), buttons[std::size_t(index_of(d.partner))].bit, false);
        }
        // Common end of the branches: the button's own bit is changed last, after its conditions
        // are in the word, and then the word is sent.
        set_bit(stw1(), d.bit, on);
        write_stw1();
        break;
    }
    }
}
