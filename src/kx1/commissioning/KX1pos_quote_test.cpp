/*
 * Runs the positioning test window of a drive: it borrows the drive for the test and gives its
 * parameters back at the end. FormShow calls KX1pos_setup_drive, which first copies the drive's
 * parameters into `saved`, then switches the drive to Modbus under PC control with the test's own
 * units and settings. Timer_test repeats that take-over when a lost link returns and follows the
 * executing table row, while Timer_monitor refreshes the readouts. The destructor calls
 * KX1pos_restore_drive_setup, so the copy must be made before the first overwrite. Both directions
 * work on the parameter image par[0]: a value is stored there first, then sent by its address.
 */
#include "kx1/commissioning/KX1pos_quote_test.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "calib/Calib_util.h"
#include "core/Globvar.h"
#include "core/Setdat.h"
#include "core/Stbarx.h"
#include "core/Utx.h"
#include "kx1/commissioning/KX1commissioning.h"
#include "link/Kx1drvctl.h"
#include "link/Sercom.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

using kx1::L;

// The one open test window, or null. The constructor sets it, and the setting callbacks, the
// homing command and the open and close commands test it before doing anything.
TKX1Form_pos_quote_test* KX1Form_pos_quote_test = nullptr;

namespace {
// Texts of the window (Italian, English, French).
Msg3 t_type = {"Tipo", "Type", "Type"};
// The index is the combo box index: show_values picks entry 1 when the TRAPEZOID bit of the table
// word is set, otherwise entry 0.
Msg3 t_profile[2] = {{"[0] Profilo \"S\"", "[0] Profile \"S\"", "[0] Profil \"S\""},
                     {"[1] Profilo Trap.", "[1] Profile Trap.", "[1] Profil Trap."}};
Msg3 t_jerk_time = {"Jerk/Tempo", "Jerk/Time", "Jerk/Temps"};
// Entry 1 belongs to a set TIME_COLUMN bit, which also turns the heading of column 5 from jerk
// into a time in ms.
Msg3 t_jerk_time_items[2] = {{"Jerk", "Jerk", "Jerk"}, {"Tempo", "Time", "Temps"}};
Msg3 t_hint_power = {"Abilita/disabilita potenza", "Enable/disable power", "Activer/d\u00e9sactiver l'alimentation"};
Msg3 t_hint_test = {"Abilita/disabilita test", "Enable/disable test", "Activer / d\u00e9sactiver le test de"};
Msg3 t_hint_reset = {"Reset Allarmi", "Alarms Reset", "R\u00e9initialis. Alarmes"};
Msg3 t_hint_jog_plus = {"Velocit\u00e0 jog +", "Speed jog +", "Vitesse jog +"};
Msg3 t_hint_jog_minus = {"Velocit\u00e0 jog -", "Speed jog -", "Vitesse jog -"};
Msg3 t_hint_home = {"Azzera Origine", "Reset Home Position", "Remettre Posit. Initiale"};
Msg3 t_close = {"Chiudi", "Close", "Fermer"};
Msg3 t_insert = {"Inserisci", "Insert", "Insert"};
Msg3 t_delete = {"Cancella", "Delete", "Clear"};
Msg3 t_on_fly = {"Cambia al volo", "Change on the fly", "Modifier \u00e0 la vol\u00e9e"};
Msg3 t_position = {"Posizione", "Position", "Position"};
Msg3 t_velocity = {"Velocit\u00e0", "Velocity", "Vitesse"};
Msg3 t_current = {"Corrente", "Current", "Courant"};
Msg3 t_monitor = {"Monitor Dati", "Data Monitor", "Monit. Donn\u00e9es"};
Msg3 t_pos_set = {"Pos. Impostazioni", "Position Setting", "R\u00e9glage position"};
Msg3 t_error_time = {"Tempo Errore", "Time Error", "Temps Erreur"};
Msg3 t_pulses = {"Impulsi/giro [Normalizzati]", "Counts/rev [Normalized]", "Impulsions/tour [normalis\u00e9]"};
Msg3 t_threshold = {"Margine", "Threshold", "Seuil"};
Msg3 t_pos_error = {"Errore Pos.", "Pos. Error", "Erreur Pos."};
Msg3 t_vel = {"Vel.", "Speed", "Vit. "};
Msg3 t_acc = {"Accel.", "Accel.", "Acc\u00e9l."};
Msg3 t_dec = {"Decel.", "Decel.", "D\u00e9c\u00e9l."};
Msg3 t_time = {"Tempo", "Time", "Temps"};
// Shown by the destructor when the restore returns false, that is when a copy is held but could
// not be delivered.
Msg3 t_restore_failed = {
    "Parametri del drive non ripristinati: collegamento assente.\nVerranno ripristinati alla prossima chiusura "
    "del test su questo drive.",
    "The drive's parameters were not restored: no link.\nThey will be restored when the test on this drive is "
    "closed again.",
    "Param\u00e8tres du drive non restaur\u00e9s: pas de liaison.\nIls seront restaur\u00e9s \u00e0 la prochaine "
    "fermeture du test sur ce drive."};
Msg3 t_caption_attention = {"Attenzione", "Attention", "Attention"};
Msg3 t_counts = {"Counts", "Counts", "Counts"};
// Filled by position, so the order must follow the fields of CalibPosTexts. The last two are
// two-element arrays, passed as pointers to their first text. Captions not listed here are set in
// KX1pos_set_texts.
const CalibPosTexts texts = {&t_hint_power, &t_hint_test, &t_hint_reset, &t_hint_jog_plus, &t_hint_jog_minus,
                             &t_hint_home,  &t_close,     &t_insert,     &t_delete,        &t_on_fly,
                             &t_error_time, &t_threshold, &t_pos_error,  &t_counts,        &t_vel,
                             &t_acc,        &t_dec,       t_profile,     t_jerk_time_items};

// Bits of the table word, which is the parameter pos_mode. TRAPEZOID also decides the number of
// grid columns.
constexpr std::uint16_t ON_FLY = CALIB_POS_ON_FLY, TIME_COLUMN = CALIB_POS_TIME_COLUMN, TRAPEZOID = CALIB_POS_TRAPEZOID;
// Modbus control word bits.
constexpr unsigned CW_START = 4, CW_JOG_MINUS = 5, CW_JOG_PLUS = 6, CW_SET_HOME = 7;
// The main window's hooks look these buttons up by name, so the strings must match its object
// names exactly.
const char* const BTN_START = "SpeedButton_mdb_pos_start_quota";
const char* const BTN_RELATIVE = "SpeedButton_mdb_pos_ass_relativ";
const char* const BTN_SET_HOME = "SpeedButton_mdb_set_home";
// Image offsets the restore sends, in its order (the copy's block, factors, following error,
// homing method code); then the Modbus control type and the bus type.
constexpr std::uint16_t RESTORE_ORDER[] = {616, 620, 624, 628, 632, 636, 476, 480, 484, 488, 640,
                                           644, 648, 652, 656, 670, 660, 668, 664, 492, 496, 712};
// The block spans bytes 616 to 699, so the position factors at 632, the jog values at 652 to 664
// and the flags at 670 are inside it. The factors span 476 to 491. Offsets 466, 492, 496 and 712
// fall outside both ranges and therefore have fields of their own in Saved.
constexpr std::size_t BLOCK = 616, BLOCK_SIZE = 84, FACTORS = 476, FACTORS_SIZE = 16;
constexpr std::size_t OFF_BUS = 110, OFF_MDB_CTRL = 466, OFF_MAX_ERR = 492, OFF_ERR_TIME = 496, OFF_HOMING = 712;
// Four 32-bit velocity factors start at 476 and two 32-bit position factors at 632.
constexpr std::size_t OFF_VEL_FACTORS = 476, OFF_POS_FACTORS = 632, OFF_FLAGS = 670;
constexpr std::size_t OFF_JOG_ACC = 652, OFF_JOG_DEC = 656, OFF_JOG_SPEED = 664;

// The copy of the drive's own parameters, with the drive it belongs to.
struct Saved {
    // Set while a copy still waits to go back to its drive. The variable outlives the window, so a
    // failed restore can be made good by a later one.
    bool held = false;
    bool this_window = false;  // taken (or adopted) by the window now open
    _Kx1_Ident ident{};
    std::uint16_t bus_type = 0, mdb_ctrl = 0, homing = 0, err_time = 0;
    std::uint32_t max_err = 0;
    std::uint8_t block[BLOCK_SIZE] = {};
    std::uint8_t factors[FACTORS_SIZE] = {};
    // State of the remote button before the take-over; the restore releases the button and hands
    // control back only if it was up.
    bool remote_down = false;
} saved;

// Identification state that Timer_testTimer last acted on. A difference from the current state
// marks a link that has just come or gone.
bool link_seen = false;
// Executing row as the drive reports it, counted from 0; the grid row is one higher because grid
// row 0 is the header.
int exec_row = 0;

// Everything in this window works on image 0, which is why the restore also requires cur_image to
// be 0.
_Kx1_Par& P0() { return Qx.kx1.par[0]; }
std::uint8_t* raw0() { return reinterpret_cast<std::uint8_t*>(&Qx.kx1.par[0]); }
template <typename T>
T* at(std::size_t offset)
{
    // No check is made here: the offset must lie inside the parameter image, be aligned for T, and
    // T must have the width of the parameter stored there.
    return reinterpret_cast<T*>(raw0() + offset);
}
// Takes an image offset, not a value, so the new value has to be in the image before this call.
void nostore(std::size_t offset) { KX1ser_write_par_nostore(raw0() + offset); }
void write_cfg(void* v) { KX1ser_write_par_cfg(v); }
// Motor type 1 means linear. It selects millimetre units, scaled display and decimals throughout
// the window; other types show plain integers.
bool linear() { return P0().type_motor == 1; }
// Returned by reference so that bits can be changed in place in the image; send_table_word then
// sends the whole word.
std::uint16_t& table_word() { return P0().pos_mode; }
void send_table_word() { KX1ser_write_par_cfg(&P0().pos_mode); }

bool same_drive(const _Kx1_Ident& a, const _Kx1_Ident& b)
{
    // The type name is compared over its full array, so bytes behind a terminator count too. Two
    // drives that agree in all these fields are taken for the same one.
    return a.code == b.code && a.product == b.product && a.code2 == b.code2 && a.ver_major == b.ver_major &&
           a.ver_minor == b.ver_minor && std::memcmp(a.type_name, b.type_name, sizeof a.type_name) == 0;
}

QToolButton* remote_button() { return KX1comm_hooks.remote_button ? KX1comm_hooks.remote_button() : nullptr; }

// A button of the main window's Modbus positioning bar: its Down state, then its handler
// (which writes its control-word bit). Without the main window the bit is written here.
void set_mode_button(const char* name, unsigned bit, bool down)
{
    QToolButton* b = KX1comm_hooks.mode_button ? KX1comm_hooks.mode_button(name) : nullptr;
    if (b && KX1comm_hooks.mode_click) {
        // The state is set before the handler runs because the handler works from it. setChecked
        // does not emit clicked, so the handler has to be called explicitly.
        b->setChecked(down);
        KX1comm_hooks.mode_click(name);
        return;
    }
    // Changes one bit and keeps the others: for CW_START the mask is 0x0010. Without a control
    // word nothing is written.
    if (std::uint16_t* w = KX1bus_ctrl_word())
        KX1bus_write_ctrl_word(down ? std::uint16_t(*w | (1u << bit)) : std::uint16_t(*w & ~(1u << bit)));
}

bool mode_button_down(const char* name)
{
    // Without the button this reports false, so KX1pos_set_home also looks at the drive's status
    // word.
    QToolButton* b = KX1comm_hooks.mode_button ? KX1comm_hooks.mode_button(name) : nullptr;
    return b && b->isChecked();
}

// The power or operative request through the main window's bus bar.
void set_request(bool power, bool down)
{
    // Both the button and its handler must be present for the main window's path; if either is
    // missing, the request bits are changed directly below.
    QToolButton* b = power ? (KX1comm_hooks.power_button ? KX1comm_hooks.power_button() : nullptr)
                           : (KX1comm_hooks.operative_button ? KX1comm_hooks.operative_button() : nullptr);
    void (*click)() = power ? KX1comm_hooks.power_click : KX1comm_hooks.operative_click;
    if (b && click) {
        b->setChecked(down);
        click();
        return;
    }
    // Power is bit 0 and operative bit 1. The same bit is changed in the request flags and in the
    // main state, so the two stay in step; the atomic operations leave the neighbouring bits
    // alone.
    const std::uint8_t bit = power ? 0x01 : 0x02;
    if (down) {
        L().remote_flags.fetch_or(bit);
        L().main_state.fetch_or(bit);
    } else {
        L().remote_flags.fetch_and(std::uint8_t(~bit));
        L().main_state.fetch_and(std::uint8_t(~bit));
    }
}

void send_inputs_zero()
{
    L().pc_ctrl = 0;
    KX1ser_send_cmd_val(4, 0);
}

void main_window_bus_changed()
{
    // Called once the new bus type is in the image, so the refreshed tree and page can show it.
    // Both hooks are optional.
    if (KX1comm_hooks.update_tree_bus)
        KX1comm_hooks.update_tree_bus(0);
    if (KX1comm_hooks.show_current_page)
        KX1comm_hooks.show_current_page();
}

// With no hook to wait on, this counts as success, and the restore then discards its copy.
bool wait_send() { return !KX1comm_hooks.wait_send || KX1comm_hooks.wait_send(4); }

// The drive parameter of a setting (jog speed, acceleration, deceleration, maximum error,
// error time) takes the setting's value.
void put_setting(std::size_t off)
{
    switch (off) {
    // The low 16 bits are read as signed and then widened to the 32-bit parameter: a setting of
    // 65535 arrives as -1, and 1500 stays 1500.
    case OFF_JOG_SPEED: *at<std::int32_t>(off) = std::int16_t(SetDat.kx1_pt_jog_speed); break;
    case OFF_JOG_ACC: *at<std::uint32_t>(off) = SetDat.kx1_pt_jog_acc; break;
    case OFF_JOG_DEC: *at<std::uint32_t>(off) = SetDat.kx1_pt_jog_dec; break;
    case OFF_MAX_ERR: *at<std::uint32_t>(off) = SetDat.kx1_pt_max_err; break;
    case OFF_ERR_TIME: *at<std::uint16_t>(off) = SetDat.kx1_pt_err_time; break;
    default: break;
    }
}

// Setting edits: the setting goes into its drive parameter and is sent.
template <std::size_t OFF>
void send_setting(void*)
{
    // The offset is a template argument because the editors take a plain function pointer with no
    // room for extra data. The pointer they pass is ignored, since the value comes from SetDat.
    if (!KX1Form_pos_quote_test)
        return;
    put_setting(OFF);
    nostore(OFF);
}

QString value_text(int row, int col)
{
    // Row and column count from 1. A table entry is read as consecutive 32-bit values, so column 1
    // is the position and column 5 the jerk or time.
    const std::int32_t v = reinterpret_cast<const std::int32_t*>(&P0().pos_table[row - 1])[col - 1];
    if (!linear())
        return QString::number(v);
    // Linear positions are stored in hundredths and the other columns in tenths: a stored 12345
    // reads 123.45 in column 1 but 1234.5 in column 2.
    return col == 1 ? QString::number(v * 0.01, 'f', 2) : QString::number(v * 0.1, 'f', 1);
}

QString head_text(int col)
{
    static Msg3* const caps[4] = {&t_position, &t_vel, &t_acc, &t_dec};
    const bool lin = linear();
    const bool time = table_word() & TIME_COLUMN;
    if (col == 0)
        return QString::fromUtf8("N\u00b0");
    // Has to be settled before the lookups below, whose arrays hold four entries for columns 1 to
    // 4.
    if (col == 5) {
        if (time)
            return msg3(t_time) + "[ms]";
        return QStringLiteral("Jerk") + (lin ? QString::fromUtf8("[mm/s\u00b3]") : QString::fromUtf8("[rpm/s\u00b2]"));
    }
    static const char* const lin_units[4] = {"[mm]", "[[mm/s]", "[mm/s\u00b2]", "[mm/s\u00b2]"};
    static const char* const rot_units[4] = {"[Counts]", "[rpm]", "[rpm/s]", "[rpm/s]"};
    return msg3(*caps[col - 1]) + QString::fromUtf8(lin ? lin_units[col - 1] : rot_units[col - 1]);
}

// The power and operative requests together, the table not started.
void power_request(bool down)
{
    set_request(true, down);
    set_request(false, down);
    // The start bit is cleared for both directions, so neither switching on nor switching off
    // leaves a start request standing.
    if (std::uint16_t* w = KX1bus_ctrl_word())
        KX1bus_write_ctrl_word(std::uint16_t(*w & ~(1u << CW_START)));
}

// The header row and the row numbers in bold, the values black; the editor fills the cell.
const CalibPosFamily family = {{true, true, true, "    ", 0, 0, 0, 3, 3, 2},
                               linear,
                               table_word,
                               send_table_word,
                               head_text,
                               value_text,
                               KX1comm_link_open,
                               power_request,
                               [] { KX1ser_send_cmd_val(6, 1); },
                               KX1pos_reset_alarm};
}  // namespace

bool KX1pos_copy_held() { return saved.held; }
// Drops the copy without sending it; the drive keeps whatever parameters it has at that moment.
void KX1pos_forget_copy() { saved = Saved{}; }
// The row sits in bits 9 to 11 of the status flags, giving 0 to 7. Flags of 0x0600 give 3, which
// is grid row 4.
int KX1pos_executing_row() { return (KX1ser_stat().flags >> 9) & 7; }

void KX1pos_save_drive_setup()
{
    // One copy per window, of the drive the first take-over reaches. A copy left by an
    // earlier window whose restore could not be sent is kept when it is this drive's.
    const _Kx1_Ident id = KX1ser_ident();
    // A second take-over after a lost link must not copy again: by then the parameters may be
    // those of the test, and the originals would be gone.
    if (saved.held && (saved.this_window || same_drive(saved.ident, id))) {
        saved.this_window = true;
        return;
    }
    const _Kx1_Par& p = P0();
    saved.held = true;
    saved.this_window = true;
    saved.ident = id;
    // Read from the image, so this must run before KX1pos_setup_drive stores its own values there.
    saved.bus_type = p.bus_type;
    saved.mdb_ctrl = *at<std::uint16_t>(OFF_MDB_CTRL);
    saved.homing = *at<std::uint16_t>(OFF_HOMING);
    saved.err_time = *at<std::uint16_t>(OFF_ERR_TIME);
    saved.max_err = *at<std::uint32_t>(OFF_MAX_ERR);
    std::memcpy(saved.block, raw0() + BLOCK, BLOCK_SIZE);
    std::memcpy(saved.factors, raw0() + FACTORS, FACTORS_SIZE);
    QToolButton* r = remote_button();
    // Must be read now, because the set-up checks this button in its ninth step.
    saved.remote_down = r && r->isChecked();
}

void KX1pos_setup_drive()
{
    _Kx1_Par& p = P0();
    // Without an identified drive there is no owner to record, so no copy is made. Timer_testTimer
    // runs the set-up again once the drive is identified.
    if (KX1comm_identified())
        KX1pos_save_drive_setup();
    // The test is stopped first, so the bus, units and limits below do not change under a running
    // table.
    KX1ser_send_cmd_val(6, 0);  // 1. test off, control to the PC
    KX1ser_send_cmd_val(3, 0);
    KX1bus_write_ctrl_word(0);  // 2.
    send_inputs_zero();         // 3.
    p.bus_type = 1;             // 4. Modbus, positioner commanded by the PC
    nostore(OFF_BUS);
    *at<std::uint16_t>(OFF_MDB_CTRL) = 3;
    nostore(OFF_MDB_CTRL);
    main_window_bus_changed();
    *at<std::uint16_t>(OFF_HOMING) = 0;  // 5.
    nostore(OFF_HOMING);
    std::uint32_t f[6];  // 6.
    calib_unit_factors(linear(), p.pole_pitch, f);
    *at<std::uint32_t>(OFF_POS_FACTORS) = f[0];
    *at<std::uint32_t>(OFF_POS_FACTORS + 4) = f[1];
    // f[0] and f[1] are the position factors and f[2] to f[5] the velocity factors: with i = 3,
    // f[5] goes to offset 476 + 12 = 488.
    for (int i = 0; i < 4; ++i)
        *at<std::uint32_t>(OFF_VEL_FACTORS + 4 * std::size_t(i)) = f[2 + i];
    // Sending starts when all six factors are in the image.
    for (std::size_t off : {OFF_POS_FACTORS, OFF_POS_FACTORS + 4, OFF_VEL_FACTORS, OFF_VEL_FACTORS + 4,
                            OFF_VEL_FACTORS + 8, OFF_VEL_FACTORS + 12})
        nostore(off);
    *at<std::uint16_t>(OFF_FLAGS) &= std::uint16_t(~1u);  // 7.
    // The mask cleared bit 0 alone; the other flags go out as they were.
    nostore(OFF_FLAGS);
    // The PC's own settings replace the drive's values for the duration of the test. The copy
    // holds the originals: the jog values in its block, the two error values in separate fields.
    for (std::size_t off : {OFF_JOG_SPEED, OFF_JOG_ACC, OFF_JOG_DEC, OFF_MAX_ERR, OFF_ERR_TIME}) {  // 8.
        put_setting(off);
        nostore(off);
    }
    // Only the look of the button changes here. Its handler is not called, as control was already
    // taken by the command in step 1.
    if (QToolButton* r = remote_button())  // 9.
        r->setChecked(true);
    KX1pos_reset_alarm();  // 10.
    wait_send();           // 11.
}

bool KX1pos_restore_drive_setup()
{
    // The stop comes before the test for a copy, so control word, test and inputs are cleared even
    // when there is nothing to restore.
    KX1bus_write_ctrl_word(0);  // 1.
    KX1ser_send_cmd_val(6, 0);
    send_inputs_zero();
    if (!saved.held)
        return true;
    // Undoes the command 3 with value 0 of the set-up. If the button was already down before the
    // test, control stays with the PC.
    if (!saved.remote_down) {  // 2.
        KX1ser_send_cmd_val(3, 1);
        if (QToolButton* r = remote_button())
            r->setChecked(false);
    }
    // All three are needed: a known drive, a link ready to send, and image 0 selected, since the
    // values below are written into par[0].
    const bool reachable = KX1comm_identified() && KX1ser_link_ready() && Qx.kx1.cur_image == 0;
    if (!reachable || !same_drive(saved.ident, KX1ser_ident())) {
        // The drive the copy belongs to is not there: nothing goes into another drive,
        // and the copy stays for the next test of its own drive.
        saved.this_window = false;
        // With no reachable drive this is false and the user is warned. With a different drive
        // connected it is true, so no warning appears although the copy is still held.
        return reachable;
    }
    // The whole image is put right first, because the sends below take their values from it.
    std::memcpy(raw0() + BLOCK, saved.block, BLOCK_SIZE);  // 3.
    std::memcpy(raw0() + FACTORS, saved.factors, FACTORS_SIZE);
    *at<std::uint16_t>(OFF_HOMING) = saved.homing;
    *at<std::uint32_t>(OFF_MAX_ERR) = saved.max_err;
    *at<std::uint16_t>(OFF_ERR_TIME) = saved.err_time;
    for (std::uint16_t off : RESTORE_ORDER)  // 4.
        nostore(off);
    *at<std::uint16_t>(OFF_MDB_CTRL) = saved.mdb_ctrl;  // 5.
    nostore(OFF_MDB_CTRL);
    // Stored before the main window refreshes, so that it shows the restored bus, and sent after
    // the other parameters.
    P0().bus_type = saved.bus_type;  // 6.
    main_window_bus_changed();
    nostore(OFF_BUS);
    // 7. The copy goes only once the drive took it: a link lost during the wait keeps
    // it (and the user is warned) for the next test of this drive.
    if (!wait_send()) {
        // Marks the copy as a leftover. The next window adopts it if it meets the same drive,
        // instead of copying the test's values as if they were the drive's own.
        saved.this_window = false;
        return false;
    }
    saved = Saved{};
    return true;
}

void KX1pos_reset_alarm()
{
    if (!KX1comm_link_open())
        return;
    // The main window's own reset is preferred; without it the control word bit is pulsed
    // directly.
    if (KX1comm_hooks.reset_alarm_click)
        KX1comm_hooks.reset_alarm_click();
    else
        KX1bus_pulse_ctrl_bit();
}

void KX1pos_set_home()
{
    // Cleared even if the command then stops for lack of a link. Should the drive report another
    // row, the next tick of Timer_testTimer sees the difference and repaints.
    exec_row = 0;
    TKX1Form_pos_quote_test* w = KX1Form_pos_quote_test;
    if (!KX1comm_link_open() || !w)
        return;
    *at<std::uint16_t>(OFF_HOMING) = 35;
    nostore(OFF_HOMING);
    // Bit 7 may still be set from an earlier homing, shown either by the button or by mask 0x80 in
    // the status word. It must drop first, or setting it again would be no change for the drive to
    // see.
    const bool pending = mode_button_down(BTN_SET_HOME) || (KX1ser_stat().word10 & (1u << CW_SET_HOME));
    if (pending)
        set_mode_button(BTN_SET_HOME, CW_SET_HOME, false);
    // The delay of 20 applies only when the bit had to be dropped first. Both jog directions are
    // released before homing is requested. The step uses the window pointer, so the destructor
    // must clear pending steps before the window goes.
    w->steps->add(pending ? 20 : 0, [w] {
        w->SpeedButton_jog_piu->setChecked(false);
        w->SpeedButton_jog_meno->setChecked(false);
        w->SpeedButton_jog_piuClick();
        w->SpeedButton_jog_menoClick();
        set_mode_button(BTN_SET_HOME, CW_SET_HOME, true);
    });
    // Ends the pulse after a delay of 100: the homing code returns to 0 and the bit is cleared,
    // ready for the next request.
    w->steps->add(100, [] {
        *at<std::uint16_t>(OFF_HOMING) = 0;
        nostore(OFF_HOMING);
        set_mode_button(BTN_SET_HOME, CW_SET_HOME, false);
    });
}

// ---- window --------------------------------------------------------------------------

TKX1Form_pos_quote_test::TKX1Form_pos_quote_test(QWidget* owner) : TCalib_pos_test(owner, family)
{
    // Set before the edits are built, because their callbacks do nothing while this pointer is
    // null.
    KX1Form_pos_quote_test = this;
    setObjectName("KX1Form_pos_quote_test");
    setWindowTitle(QStringLiteral("Serie Quote"));
    resize(760, 580);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 2);

    ControlBar_main = ui_named<QWidget>("ControlBar_main", this);
    auto* cb = new QVBoxLayout(ControlBar_main);
    cb->setContentsMargins(0, 0, 0, 0);
    ToolBar_uno = ui_named<QWidget>("ToolBar_uno", ControlBar_main);
    auto* t1 = new QHBoxLayout(ToolBar_uno);
    t1->setContentsMargins(0, 0, 0, 0);
    build_buttons(ToolBar_uno, t1, false);
    cb->addWidget(ToolBar_uno);
    ToolBar_due = ui_named<QWidget>("ToolBar_due", ControlBar_main);
    auto* t2 = new QHBoxLayout(ToolBar_due);
    t2->setContentsMargins(0, 0, 0, 0);
    Panel_type_profilo = calib_panel(ToolBar_due, "Panel_type_profilo");
    ComboBox_type_profilo = ui_named<QComboBox>("ComboBox_type_profilo", Panel_type_profilo);
    ComboBox_type_profilo->setFixedWidth(140);
    Panel_type_profilo->addRight(ComboBox_type_profilo);
    Panel_type_profilo->setMinimumWidth(200);
    Panel_jerk_time = calib_panel(ToolBar_due, "Panel_jerk_time");
    ComboBox_jerk_time = ui_named<QComboBox>("ComboBox_jerk_time", Panel_jerk_time);
    ComboBox_jerk_time->setFixedWidth(80);
    Panel_jerk_time->addRight(ComboBox_jerk_time);
    Panel_jerk_time->setMinimumWidth(170);
    BitBtn_ins = calib_button(ToolBar_due, "BitBtn_ins", QString());
    BitBtn_canc = calib_button(ToolBar_due, "BitBtn_canc", QString());
    Panel8 = calib_panel(ToolBar_due, "Panel8");
    Panel8->setCaption(QString::fromUtf8(" N\u00b0"));
    Panel_numq_max = calib_readout(Panel8, "Panel_numq_max", 30);
    Panel_numq = calib_readout(Panel8, "Panel_numq", 30);
    Panel8->addRight(Panel_numq_max);
    Panel8->addRight(Panel_numq);
    Panel8->setMinimumWidth(100);
    rows_max_ = Panel_numq_max;
    // The list type is spelled out because the widgets have different classes, from which a plain
    // braced list could not deduce one.
    for (QWidget* b :
         std::initializer_list<QWidget*>{Panel_type_profilo, Panel_jerk_time, BitBtn_ins, BitBtn_canc, Panel8})
        t2->addWidget(b);
    t2->addStretch(1);
    cb->addWidget(ToolBar_due);
    top->addWidget(ControlBar_main);

    // Row number plus five values. set_grid_columns takes the last column away for the trapezoidal
    // profile.
    build_grid(top, 6);
    // A child of the grid's viewport, so the editor is positioned in cell coordinates and clipped
    // with the cells. It stays hidden until place_grid_editor finds a valid cell.
    FlowPanel_dat_grid = ui_named<QWidget>("FlowPanel_dat_grid", StringGrid_pos_dati->viewport());
    FlowPanel_dat_grid->hide();

    auto* bottom = new QHBoxLayout;
    PageControl_pos_test = begin_tabs("PageControl_pos_test");
    auto* tp = new QVBoxLayout(TabSheet_pos);
    FlowPanel_dpos_fly = calib_panel(TabSheet_pos, "FlowPanel_dpos_fly");
    auto* fly = new QHBoxLayout;
    CheckBox_enable_pos_fly = ui_named<QCheckBox>("CheckBox_enable_pos_fly", TabSheet_pos);
    Panel_enable_pos_fly = ui_named<QLabel>("Panel_enable_pos_fly", TabSheet_pos);
    Panel_enable_pos_fly->setFixedWidth(40);
    fly->addWidget(CheckBox_enable_pos_fly);
    fly->addWidget(Panel_enable_pos_fly);
    fly->addStretch(1);
    tp->addWidget(FlowPanel_dpos_fly);
    tp->addLayout(fly);
    GroupBox_pos_set = ui_named<QGroupBox>("GroupBox_pos_set", TabSheet_pos);
    auto* gps = new QVBoxLayout(GroupBox_pos_set);
    FlowPanel_error_max = calib_panel(GroupBox_pos_set, "FlowPanel_error_max");
    FlowPanel_error_time = calib_panel(GroupBox_pos_set, "FlowPanel_error_time");
    gps->addWidget(FlowPanel_error_max);
    gps->addWidget(FlowPanel_error_time);
    tp->addWidget(GroupBox_pos_set);
    end_tabs(PageControl_pos_test, bottom, true);

    GroupBoxmonitor_dati = ui_named<QGroupBox>("GroupBoxmonitor_dati", this);
    auto* gm = new QVBoxLayout(GroupBoxmonitor_dati);
    Panel_vel_mis = calib_panel(GroupBoxmonitor_dati, "Panel_vel_mis");
    Panel_vel_unit_mis = ui_named<QLabel>("Panel_vel_unit_mis", Panel_vel_mis);
    Panel_vel_unit_mis->setFixedWidth(50);
    Panel_speed = calib_readout(Panel_vel_mis, "Panel_speed", 100);
    Panel_vel_mis->addRight(Panel_vel_unit_mis);
    Panel_vel_mis->addRight(Panel_speed);
    Panel_pos_mis = calib_panel(GroupBoxmonitor_dati, "Panel_pos_mis");
    Panel_pos_unit_mis = ui_named<QLabel>("Panel_pos_unit_mis", Panel_pos_mis);
    Panel_pos_unit_mis->setFixedWidth(50);
    Panel_offset_giro = calib_readout(Panel_pos_mis, "Panel_offset_giro", 70);
    Panel_giri = calib_readout(Panel_pos_mis, "Panel_giri", 70);
    Panel_pos_mis->addRight(Panel_pos_unit_mis);
    Panel_pos_mis->addRight(Panel_offset_giro);
    Panel_pos_mis->addRight(Panel_giri);
    Panel_current_mis = calib_panel(GroupBoxmonitor_dati, "Panel_current_mis");
    Panel3 = ui_named<QLabel>("Panel3", QStringLiteral("A"), Panel_current_mis);
    Panel3->setFixedWidth(50);
    Panel_corr = calib_readout(Panel_current_mis, "Panel_corr", 100);
    Panel_current_mis->addRight(Panel3);
    Panel_current_mis->addRight(Panel_corr);
    Panel_Impulsi_giro_Normalizzati = calib_panel(GroupBoxmonitor_dati, "Panel_Impulsi_giro_Normalizzati");
    Panel_encoder_risoluzione_giro_dat =
        calib_readout(Panel_Impulsi_giro_Normalizzati, "Panel_encoder_risoluzione_giro_dat", 70);
    // Fixed text, matching the 65536 counts per turn that show_monitor reckons with.
    Panel_encoder_risoluzione_giro_dat->setText(QStringLiteral("65536"));
    Panel_Impulsi_giro_Normalizzati->addRight(Panel_encoder_risoluzione_giro_dat);
    for (Upanel* p : {Panel_vel_mis, Panel_pos_mis, Panel_current_mis, Panel_Impulsi_giro_Normalizzati}) {
        p->setMinimumWidth(330);
        gm->addWidget(p);
    }
    gm->addStretch(1);
    bottom->addWidget(GroupBoxmonitor_dati, 1);
    top->addLayout(bottom, 1);
    build_footer(top);
    connect_controls(PageControl_pos_test);

    // Comes after the panels, since each edit is created inside one of them.
    build_edits();
    build_status_bar(KX1comm_hooks.draw_com_cell, KX1comm_hooks.draw_drive_cell, KX1comm_hooks.draw_mode_cell);
    steps = new CalibSteps(this);
    Timer_test = new QTimer(this);
    // Ticks every 10 ms, but is started only by FormShow, after link_seen has been given its first
    // value.
    Timer_test->setInterval(10);
    connect(Timer_test, &QTimer::timeout, this, [this] { Timer_testTimer(); });
    Timer_monitor = new QTimer(this);
    Timer_monitor->setInterval(30);
    connect(Timer_monitor, &QTimer::timeout, this, [this] { Timer_monitorTimer(); });
    // Can run before the window is shown, because it reads the status and changes nothing in the
    // drive.
    Timer_monitor->start();
}

void TKX1Form_pos_quote_test::build_edits()
{
    const bool lin = linear();
    // Decimals for linear motors: two for positions, one for speeds and accelerations. They only
    // affect display and entry; the stored values are integers.
    const unsigned d2 = lin ? 2 : 0, d1 = lin ? 1 : 0;
    _Kx1_Par& p = P0();
    // Bound to the first row's position just to begin with; place_grid_editor moves this single
    // editor from cell to cell.
    edit_grid = new MemoUpDwx<std::int32_t>(FlowPanel_dat_grid, &p.pos_table[0].position, 0, 2147483647.0,
                                            -2147483648.0, d2, 70, 0, write_cfg);
    // Bound to the PC setting and not to the drive parameter. send_setting copies it across, so
    // the restore can return the drive's own value without losing the user's setting.
    edit_error_time = new MemoUpDwx<std::uint16_t>(FlowPanel_error_time, &SetDat.kx1_pt_err_time, 0, 10000, 10, 0, 0, 0,
                                                   send_setting<OFF_ERR_TIME>);
    // Bound directly to the image. The range 0 to 2147483647 keeps the top bit clear, so the value
    // reads the same as a signed or an unsigned number.
    edit_dpos_fly = new MemoUpDwx<std::int32_t>(FlowPanel_dpos_fly, reinterpret_cast<std::int32_t*>(&p.pos_threshold),
                                                0, 2147483647.0, 0, d2, 90, 0, write_cfg);
    edit_error_max = new MemoUpDwx<std::uint32_t>(FlowPanel_error_max, &SetDat.kx1_pt_max_err, 0, 2147483647.0, 1, d2,
                                                  90, 0, send_setting<OFF_MAX_ERR>);
    edit_jog_rif =
        new MemoUpDwx<std::int16_t>(FlowPanel_pos_jog_rif, reinterpret_cast<std::int16_t*>(&SetDat.kx1_pt_jog_speed), 0,
                                    32767, 1, d1, 0, 0, send_setting<OFF_JOG_SPEED>);
    edit_jog_acc = new MemoUpDwx<std::uint32_t>(FlowPanel_pos_jog_acc, &SetDat.kx1_pt_jog_acc, 0, 2147483647.0, 1, d1,
                                                0, 0, send_setting<OFF_JOG_ACC>);
    edit_jog_dec = new MemoUpDwx<std::uint32_t>(FlowPanel_pos_jog_dec, &SetDat.kx1_pt_jog_dec, 0, 2147483647.0, 1, d1,
                                                0, 0, send_setting<OFF_JOG_DEC>);
}

TKX1Form_pos_quote_test::~TKX1Form_pos_quote_test()
{
    // FormDestroy: the restore, then the handshake may let the main window close.
    Timer_test->stop();
    // Timers and queued steps end before the restore, so that no tick takes the drive over again
    // and no step touches a window being destroyed.
    Timer_monitor->stop();
    steps->clear();
    const bool restored = KX1pos_restore_drive_setup();
    // These two share a type and fit one loop; the other edits are instances for different value
    // types.
    for (auto* e : {edit_grid, edit_dpos_fly})
        delete e;
    delete edit_error_time;
    delete edit_error_max;
    delete edit_jog_rif;
    delete edit_jog_acc;
    delete edit_jog_dec;
    stbar_delete_bar(&bar_);
    ui_forget(KX1Form_pos_quote_test, this);
    if (KX1comm_hooks.close_handshake_queued)
        KX1comm_hooks.close_handshake_queued();
    // Comes last so that a waiting message does not hold up the handshake. It has no parent
    // because this window is on its way out.
    if (!restored)
        ui_message_box(nullptr, msg3(t_restore_failed), msg3(t_caption_attention), UI_ICON_WARNING, UI_OK);
}

void TKX1Form_pos_quote_test::closeEvent(QCloseEvent* e)
{
    // Opens the handshake that the destructor completes once the drive has been restored.
    if (KX1comm_hooks.start_close_handshake)
        KX1comm_hooks.start_close_handshake();
    QDialog::closeEvent(e);
}

void TKX1Form_pos_quote_test::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ToolBar_uno->setFixedWidth(ControlBar_main->width());
    ToolBar_due->setFixedWidth(ControlBar_main->width());
    // Besides fitting the columns, this puts the selection and the editor back on the first
    // position.
    set_grid_columns();
}

void TKX1Form_pos_quote_test::FormShow()
{
    Panel_debug->hide();
    const bool lin = linear();
    Panel_giri->setVisible(!lin);
    // A linear motor shows one position in a double-width field; otherwise turns and position
    // within the turn share that width, 70 each.
    Panel_offset_giro->setFixedWidth(lin ? 140 : 70);
    // Records the present state, so the first timer tick does not repeat the set-up made below.
    link_seen = KX1comm_identified();
    exec_row = 0;
    // Must precede the set-up: it lets the save decide anew whether a leftover copy belongs to
    // this drive or has to be replaced.
    saved.this_window = false;
    set_rows(rows_in_use());
    KX1pos_setup_drive();
    // The handler is run by hand, so the caption, the drive and the enabled buttons all start from
    // the test being off.
    SpeedButton_test_on_off->setChecked(false);
    SpeedButton_test_on_offClick();
    KX1pos_set_texts(this);
    for (auto* e : {edit_jog_acc, edit_jog_dec})
        e->show_value();
    edit_jog_rif->show_value();
    show_values();
    if (KX1comm_hooks.show_current_page)
        KX1comm_hooks.show_current_page();
    ToolBar_uno->setFixedWidth(ControlBar_main->width());
    ToolBar_due->setFixedWidth(ControlBar_main->width());
    if (bar_)
        bar_->redraw();
    // Started last, when the drive is set up and the controls are filled.
    Timer_test->start();
}

void KX1pos_set_texts(TKX1Form_pos_quote_test* w)
{
    // Allows a call when no window is open.
    if (!w)
        return;
    const bool lin = linear();
    w->set_common_texts(texts);
    w->Panel_type_profilo->setCaption(msg3(t_type));
    w->Panel_jerk_time->setCaption(msg3(t_jerk_time));
    w->Panel_pos_mis->setCaption(msg3(t_position));
    w->Panel_vel_mis->setCaption(msg3(t_velocity));
    w->Panel_current_mis->setCaption(msg3(t_current));
    w->GroupBoxmonitor_dati->setTitle(msg3(t_monitor));
    w->GroupBox_pos_set->setTitle(msg3(t_pos_set));
    w->Panel_Impulsi_giro_Normalizzati->setCaption(msg3(t_pulses));
    w->Panel_Impulsi_giro_Normalizzati->setVisible(!lin);
    w->Panel_pos_unit_mis->setText(lin ? QStringLiteral("mm") : QStringLiteral("Counts"));
    w->Panel_vel_unit_mis->setText(lin ? QStringLiteral("mm/s") : QStringLiteral("rpm"));
    w->repaint_grid();
}

void TKX1Form_pos_quote_test::show_values()
{
    repaint_grid();
    place_grid_editor(1, 1);
    edit_dpos_fly->show_value();
    edit_error_max->show_value();
    edit_error_time->show_value();
    const std::uint16_t tw = table_word();
    ComboBox_type_profilo->setCurrentIndex((tw & TRAPEZOID) ? 1 : 0);
    ComboBox_jerk_time->setCurrentIndex((tw & TIME_COLUMN) ? 1 : 0);
    utx_set_on_off(CheckBox_enable_pos_fly, Panel_enable_pos_fly, (tw & ON_FLY) != 0);
    // Comes after the table word has been read into the controls, and follows the same word: it
    // drops or adds column 5 and places the editor again.
    set_grid_columns();
}

void TKX1Form_pos_quote_test::repaint_grid()
{
    QTableWidget* g = StringGrid_pos_dati;
    // An executing row of 2 is grid row 3, because row 0 holds the headings.
    const int executing = exec_row + 1;
    paint_rows(executing);
    // The drive's three bits can name a row beyond the rows in use; the last number shown then
    // stays.
    if (executing < g->rowCount())
        Panel_numq->setText(QString::number(executing));
    place_grid_editor(g->currentColumn(), g->currentRow());
}

void TKX1Form_pos_quote_test::set_grid_columns()
{
    QTableWidget* g = StringGrid_pos_dati;
    // The trapezoidal profile has no jerk or time value, so column 5 is removed.
    const int count = (table_word() & TRAPEZOID) ? 5 : 6;
    if (g->columnCount() != count)
        g->setColumnCount(count);
    fit_columns();
    repaint_grid();
    // The cell must be made current first, as place_grid_editor ignores a cell that is not.
    g->setCurrentCell(1, 1);
    place_grid_editor(1, 1);
}

void TKX1Form_pos_quote_test::place_grid_editor(int col, int row)
{
    QTableWidget* g = StringGrid_pos_dati;
    // The flag stops a nested call, should binding or moving the editor cause one. Requests for a
    // cell that is no longer current are dropped.
    if (placing_ || !edit_grid || col != g->currentColumn() || row != g->currentRow())
        return;
    // Only the table's five rows are ever bound: the fields behind it stay out of reach.
    if (row < 1 || row > 5 || row >= g->rowCount() || col < 1 || col >= g->columnCount()) {
        // On the header, the row numbers or a row past the table, the editor disappears and keeps
        // its old binding.
        FlowPanel_dat_grid->hide();
        return;
    }
    placing_ = true;
    const bool lin = linear();
    // Row 2, column 3 gives the entry with index 1 and its third value, the acceleration.
    std::int32_t* field = reinterpret_cast<std::int32_t*>(&P0().pos_table[row - 1]) + (col - 1);
    // Positions may be negative; the other columns start at 1, so a speed, ramp, jerk or time of 0
    // cannot be entered.
    if (col == 1)
        edit_grid->rebind(field, lin ? 2 : 0, 2147483647.0, -2147483648.0);
    else
        edit_grid->rebind(field, lin ? 1 : 0, 2147483647.0, 1);
    edit_grid->show_value();
    fit_editor(FlowPanel_dat_grid, edit_grid->memo, edit_grid->updown, row, col);
    placing_ = false;
}

void TKX1Form_pos_quote_test::show_monitor()
{
    // Dashes instead of the last readings, so old values are not taken for live ones.
    if (!KX1comm_identified()) {
        for (QLabel* l : {Panel_speed, Panel_giri, Panel_offset_giro, Panel_corr})
            l->setText(QStringLiteral("-----"));
        return;
    }
    // One copy of the status serves all readouts of this tick.
    const _Ser_Stat st = KX1ser_stat();
    if (linear()) {
        Panel_speed->setText(QString::number(st.speed * 0.1, 'f', 1));
        // Turns and in-turn position form one count in hundredths of a millimetre: 1 turn and 464
        // counts make 66000, shown as 660.00. Working in double avoids a 32-bit overflow at high
        // turn counts.
        const double pos = (double(st.turns) * 65536.0 + st.turn_pos) * 0.01;
        Panel_offset_giro->setText(QString::number(pos, 'f', 2));
    } else {
        Panel_speed->setText(QString::number(st.speed));
        Panel_giri->setText(QString::number(st.turns));
        Panel_offset_giro->setText(QString::number(st.turn_pos));
    }
    Panel_corr->setText(QString::number(st.current * 0.01, 'f', 2));
}

void TKX1Form_pos_quote_test::Timer_monitorTimer() { show_monitor(); }

void TKX1Form_pos_quote_test::jerk_time_changed(bool)
{
    // Repainting renews the heading of column 5, which head_text derives from the table word.
    repaint_grid();
    place_grid_editor(StringGrid_pos_dati->currentColumn(), StringGrid_pos_dati->currentRow());
}

void TKX1Form_pos_quote_test::show_fly(bool) { utx_check_on_off(CheckBox_enable_pos_fly, Panel_enable_pos_fly); }

void TKX1Form_pos_quote_test::SpeedButton_test_on_offClick()
{
    const bool down = SpeedButton_test_on_off->isChecked();
    // Without a link no command goes out and the caption stays, but the buttons below still follow
    // the switch.
    if (KX1comm_link_open()) {
        if (down) {
            // The relative and start bits are cleared before the test is switched on, so leftovers
            // from earlier use do not act on it.
            set_mode_button(BTN_RELATIVE, 8, false);
            set_mode_button(BTN_START, CW_START, false);
            KX1ser_send_cmd_val(6, 1);
            SpeedButton_test_on_off->setText(QStringLiteral("Test ON"));
            steps->add(30, [] {});  // the drive starts the table before the next command
        } else {
            // When switching off, the test is stopped first and the start bit cleared afterwards.
            KX1ser_send_cmd_val(6, 0);
            set_mode_button(BTN_START, CW_START, false);
            SpeedButton_test_on_off->setText(QStringLiteral("Test OFF"));
        }
    }
    // Jogging and homing are blocked while the table test has control of the motion.
    for (QWidget* b : std::initializer_list<QWidget*>{SpeedButton_jog_piu, SpeedButton_jog_meno, BitBtn_set_home})
        b->setEnabled(!down);
}

namespace {
void jog_write(bool plus_down, bool minus_down)
{
    std::uint16_t* w = KX1bus_ctrl_word();
    if (!w)
        return;
    // Both jog bits, mask 0x0060, are cleared before one is set. Changing from minus to plus thus
    // goes from 0x0020 to 0x0040 in a single write, with never both set.
    std::uint16_t v = std::uint16_t(*w & ~((1u << CW_JOG_PLUS) | (1u << CW_JOG_MINUS)));
    if (plus_down)
        v = std::uint16_t(v | (1u << CW_JOG_PLUS));
    if (minus_down)
        v = std::uint16_t(v | (1u << CW_JOG_MINUS));
    KX1bus_write_ctrl_word(v);
}
}  // namespace

void TKX1Form_pos_quote_test::SpeedButton_jog_piuClick()
{
    if (!KX1comm_link_open())
        return;
    if (SpeedButton_jog_piu->isChecked())
        SpeedButton_jog_meno->setChecked(false);
    // Minus is passed as false whatever its button shows, so releasing plus also clears the minus
    // bit. KX1pos_set_home relies on this to stop both directions.
    jog_write(SpeedButton_jog_piu->isChecked(), false);
}

void TKX1Form_pos_quote_test::SpeedButton_jog_menoClick()
{
    if (!KX1comm_link_open())
        return;
    if (SpeedButton_jog_meno->isChecked())
        SpeedButton_jog_piu->setChecked(false);
    // The mirror image of the plus handler: pressing minus releases plus, and the same write
    // clears the plus bit.
    jog_write(false, SpeedButton_jog_meno->isChecked());
}

void TKX1Form_pos_quote_test::BitBtn_set_homeClick() { KX1pos_set_home(); }

void TKX1Form_pos_quote_test::update_profile_lock()
{
    const int locked = KX1comm_enabled() ? 1 : 0;
    // Called every 10 ms by the timer, so the controls are touched only when the state changes.
    // The profile is locked while the drive is enabled.
    if (locked == profile_locked_)
        return;
    profile_locked_ = locked;
    ComboBox_type_profilo->setEnabled(!locked);
    ui_set_font_color(ComboBox_type_profilo, locked ? CL_GRAY : CL_BLACK);
    Panel_type_profilo->setCaptionColor(locked ? CL_GRAY : CL_BLACK);
}

void TKX1Form_pos_quote_test::Timer_testTimer()
{
    const bool identified = KX1comm_identified();
    if (identified && !link_seen) {
        // If the parameter image is not valid yet, link_seen stays false and the next tick tries
        // again; a copy made earlier would hold unusable values.
        if (!KX1comm_hooks.image_valid || KX1comm_hooks.image_valid()) {
            link_seen = true;
            KX1pos_setup_drive();
            // Queued behind the set-up with a delay of 200. If the drive is enabled and the power
            // button is still down by then, power is switched off through the normal handler.
            steps->add(200, [this] {
                if (KX1comm_enabled() && SpeedButton_power_on_off->isChecked()) {
                    SpeedButton_power_on_off->setChecked(false);
                    SpeedButton_power_on_offClick();
                }
            });
        }
    } else if (!identified && link_seen) {
        link_seen = false;
        // A lost link releases the power button and its request, so power does not come back by
        // itself with the link.
        if (SpeedButton_power_on_off->isChecked()) {
            SpeedButton_power_on_off->setChecked(false);
            SpeedButton_power_on_offClick();
        }
    }
    update_profile_lock();
    const int row = KX1pos_executing_row();
    // The grid is repainted on a change of row and not on every tick.
    if (row != exec_row) {
        exec_row = row;
        repaint_grid();
    }
}

// ---- commands --------------------------------------------------------------------------

void KX1pos_open_test(QWidget*)
{
    if (!KX1Form_pos_quote_test)
        new TKX1Form_pos_quote_test(nullptr);  // owned by the application, like the oscilloscope
    // A repeated call brings the existing window to the front instead of creating a second one.
    KX1Form_pos_quote_test->show();
    KX1Form_pos_quote_test->raise();
}

void KX1pos_close_test()
{
    if (!KX1Form_pos_quote_test)
        return;
    // Deleting the window does not go through closeEvent, so the handshake has to be started here.
    if (KX1comm_hooks.start_close_handshake)
        KX1comm_hooks.start_close_handshake();
    // The destructor does the rest: it restores the drive, completes the handshake and warns if
    // the restore failed.
    delete KX1Form_pos_quote_test;
}
