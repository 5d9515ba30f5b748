// KX1 main window: remote control of the drive from the PC.
#include "kx1/KX1main_remote.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <array>
#include <cstring>

#include "controls/Remotebar.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Linkedit.h"
#include "kx1/KX1main.h"
#include "kx1/KX1tree.h"
#include "kx1/commissioning/KX1commissioning.h"
#include "kx1/files/KX1dattxrx.h"
#include "kx1/pages/KX1Frm_motore.h"
#include "link/Handover.h"
#include "link/Kx1drvctl.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "platform/Utoolbar.h"
#include "platform/Uiform.h"

using kx1::L;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }

// Tested in main_state to decide whether the mode bars may be used. It lies above the three
// request bits (mask 0x07), so updates of the requests leave it alone.
constexpr std::uint8_t MAIN_PC_CONTROL = 0x08;
// Alarm bits that take away the power and operative requests: 0 to 13, 17 and 20 to 28. An alarm
// bit outside the mask leaves the requests and the buttons as they are.
constexpr std::uint32_t ALARM_MASK = 0x1FF23FFFu;

// A mode button: the bit of the control word it sets while down, and the button of the
// opposite direction whose bit the same write clears.
struct ModeButton {
    const char* name;
    const char* caption[3];  // one text, or one per language
    KX1ModeBar bar;
    // A bit number, not a mask: 4 stands for 0x0010 in the 16-bit control word. The same number
    // may appear on several bars, because no more than one mode bar is shown at a time.
    std::uint8_t bit;
    // Null when the button excludes no other. Otherwise it must be the exact name of a row in
    // mode_buttons, since the click handler uses the index it finds without testing it.
    const char* partner;
    const char* hint[3];
};

#define T3(i, e, f)                                                                                                    \
    {                                                                                                                  \
        i, e, f                                                                                                        \
    }
// The two null entries make text() fall back to the first string, so the text is the same in every
// language.
#define T1(t) T3(t, nullptr, nullptr)

// The position of a row is also the index of its widget in remote.buttons. Names must be unique,
// because index_of() stops at the first match.
const ModeButton mode_buttons[] = {
    {"SpeedButton_can_pos_start_quota", T1("St.Q."), KX1BAR_CAN_POS, 4, nullptr,
     T3("Nuovo set-point", "New set-point", "Nouvelle consigne")},
    {"SpeedButton_can_pos_fly_change", T1("CHG"), KX1BAR_CAN_POS, 5, nullptr,
     T3("Modifica immediata set", "Change set immediately", "Modifier aussit\u00f4t mis en")},
    {"SpeedButton_can_pos_ass_rel", T1("Ass./Rel."), KX1BAR_CAN_POS, 6, nullptr,
     T3("Assoluto / relativo", "Absolute / relative", "Absolu / relatif")},
    {"SpeedButton_can_vel_mode_RFG_on_off", T1("RFG On/Off"), KX1BAR_CAN_VEL, 4, nullptr,
     T3("Abilita funzione rampe", "Enable ramp function", "Activez la fonct. rampe")},
    {"SpeedButton_can_vel_mode_lock_on_off", T1("Lock On/Off"), KX1BAR_CAN_VEL, 5, nullptr,
     T3("Sbocca funzione rampe", "Ramp function unlock", "Unlock la fonct. rampe")},
    {"SpeedButton_can_vel_mode_Ref_on_off", T1("Ref On/Off"), KX1BAR_CAN_VEL, 6, nullptr,
     T3("Abilita rif. rampe", "Enable reference ramp", "Activer rampe r\u00e9f\u00e9rence")},
    {"SpeedButton_can_hp_start", T1("Start HP"), KX1BAR_CAN_HP, 4, nullptr, T1("Homing start")},
    {"SpeedButton_can_grbx_start", T1("Start"), KX1BAR_CAN_GRBX, 4, nullptr,
     T3("Abilita asse", "Enable axis", "Activer l'axe")},
    {"SpeedButton_can_grbx_res_enc", T1("Res Enc"), KX1BAR_CAN_GRBX, 5, nullptr,
     T3("Azzera encoder", "Reset encoder", "R\u00e9initial. encoder")},
    {"SpeedButton_can_grbx_res_pos", T1("Res pos"), KX1BAR_CAN_GRBX, 6, nullptr,
     T3("Azzera Posizione", "Reset position", "R\u00e9initial. position")},
    {"SpeedButton_can_grbx_sfasa", T3("Sfasa", "Shift", "D\u00e9phasage"), KX1BAR_CAN_GRBX, 9, nullptr,
     T3("Sfasa", "Shift", "D\u00e9phasage")},
    {"SpeedButton_mdb_pos_start_quota", T1("St.Q."), KX1BAR_MDB_POS, 4, nullptr, T1("Start Quota")},
    {"SpeedButton_mdb_pos_ass_relativ", T1("A/R"), KX1BAR_MDB_POS, 8, nullptr, T1("Assoluto/Relativo")},
    {"SpeedButton_mdb_pos_jog_piu", T1("Jog+"), KX1BAR_MDB_POS, 6, "SpeedButton_mdb_pos_jog_meno", T1("Jog+")},
    {"SpeedButton_mdb_pos_jog_meno", T1("Jog-"), KX1BAR_MDB_POS, 5, "SpeedButton_mdb_pos_jog_piu", T1("Jog-")},
    {"SpeedButton_mdb_set_home", T1("HP"), KX1BAR_MDB_POS, 7, nullptr, T1("Home Position")},
    {"SpeedButton_mdb_grbx_start", T1("Start"), KX1BAR_MDB_GRBX, 4, nullptr,
     T3("Abilita asse", "Enable axis", "Activer l'axe")},
    {"SpeedButton_mdb_grbx_res_enc", T1("Res Enc"), KX1BAR_MDB_GRBX, 5, nullptr,
     T3("Azzera encoder", "Reset encoder", "R\u00e9initial. encoder")},
    {"SpeedButton_mdb_grbx_res_pos", T1("Res pos"), KX1BAR_MDB_GRBX, 6, nullptr,
     T3("Azzera Posizione", "Reset position", "R\u00e9initial. position")},
    {"SpeedButton_mdb_grbx_sfasa", T3("Sfasa", "Shift", "D\u00e9phasage"), KX1BAR_MDB_GRBX, 7, nullptr,
     T3("Sfasa", "Shift", "D\u00e9phasage")},
};
constexpr std::size_t MODE_COUNT = std::size(mode_buttons);

// Indexed by KX1ModeBar: the order here must follow the enum, or a button lands on a bar with
// another bar's name.
const char* const bar_names[KX1BAR_COUNT] = {"ToolBar_can_pos",  "ToolBar_can_vel_mode", "ToolBar_can_hp",
                                             "ToolBar_can_grbx", "ToolBar_mdb_pos",      "ToolBar_mdb_grbx"};

// The virtual inputs: name, caption, hint.
struct IoButton {
    const char* name;
    const char* caption;
    const char* hint[3];
};
// The row number is the bit number of the input in pc_ctrl, so rows can't be reordered freely.
// Rows 0 and 1 are also the two inputs that an alarm drops.
const IoButton io_buttons[6] = {
    {"SpeedButton_io_I0_power", "I.0 Power", T3("Abilita potenza", "Switched on", "Switched on")},
    {"SpeedButton_io_I1_operative", "I.1 Oper.", T3("Abilita operazioni", "Operation enable", "Operation enable")},
    {"SpeedButton_io_I2_CW", "I.2 CW", T3("Fine Corsa CW", "Limit Switch CW", "Fin de course CW")},
    {"SpeedButton_io_I3_CCW", "I.3 CCW", T3("Fine Corsa CCW", "Limit Switch CCW", "Fin de Course CW")},
    {"SpeedButton_io_I4_input", "I.4 input", T3("Ingresso 4", "Input 4", "Entr\u00e9e 4")},
    {"SpeedButton_io_I5_reset_alarm", "I.5 Reset", T3("Reset Allarmi", "Alarms Reset", "R\u00e9initialis. Alarmes")},
};
#undef T3
#undef T1

const char* const hint_power[3] = {"Abilita potenza", "Switched on", "Switched on"};
const char* const hint_operative[3] = {"Abilita operazioni", "Operation enable", "Operation enable"};
const char* const hint_reset[3] = {"Reset Allarmi", "Alarms Reset", "R\u00e9initialis. Alarmes"};

// State of the one main window that has the remote bars. The widget pointers are borrowed: nothing
// here deletes them, and the whole struct is emptied when the window is destroyed.
struct Remote {
    TKX1Form_main* form = nullptr;
    std::array<Utoolbar*, KX1BAR_COUNT> bars{};
    std::array<QToolButton*, MODE_COUNT> buttons{};
    RemoteHandover handover;
};
Remote remote;

// True only while the window built here is also the published KX1Form_main. The refresh functions
// test it first, so a call before the window is published or after it is gone does nothing.
bool ready() { return remote.form && KX1Form_main == remote.form; }

// Exact, case-sensitive search of the table; -1 for an unknown name, which callers taking a name
// from outside must test.
int index_of(const char* name)
{
    for (std::size_t i = 0; i < MODE_COUNT; ++i)
        if (std::strcmp(mode_buttons[i].name, name) == 0)
            return int(i);
    return -1;
}

const char* text(const char* const (&t)[3], unsigned language)
{
    // A language above 2 is read as 1, and a missing text falls back to entry 0. With T1("Jog+")
    // and language 2, t[2] is null and the result is "Jog+"; with a full T3 and language 7 the
    // result is the second text.
    return t[language < 3 ? language : 1] ? t[language < 3 ? language : 1] : t[0];
}

_Ser_Stat stat() { return KX1ser_stat(); }
// Reads the status structure by raw byte offset. memcpy into a local array keeps this independent
// of the member types; n must be below sizeof(_Ser_Stat).
std::uint8_t stat_byte(const _Ser_Stat& s, std::size_t n)
{
    std::uint8_t b[sizeof(_Ser_Stat)];
    std::memcpy(b, &s, sizeof b);
    return b[n];
}
// Bit 1 of status byte 9 set means that the drive is not under PC control; KX1main_sync_remote
// takes the inverse as the drive's answer to a hand-over.
bool local_control(const _Ser_Stat& s) { return stat_byte(s, 9) & 0x02; }
bool answering() { return L().flags.load() & KX1_LINK_CONNECTED; }
// read under the lock the link holds while it copies a newly read image over image 0
std::uint16_t bus_type()
{
    std::uint16_t type;
    link_commit_edit(&type, kx1par_bytes(Qx.kx1.par[0]) + KX1_OFF(bus_type), sizeof type);
    return type;
}

// Keeps the request bits equal in remote_flags and main_state. Only the given bits change, so
// other bits of main_state, such as MAIN_PC_CONTROL, survive.
void set_requests(std::uint8_t bits, bool on)
{
    if (on) {
        L().remote_flags.fetch_or(bits);
        L().main_state.fetch_or(bits);
    } else {
        // ~ widens its operand to int, so the cast brings the mask back to eight bits: 0x03
        // becomes 0xFC.
        L().remote_flags.fetch_and(std::uint8_t(~bits));
        L().main_state.fetch_and(std::uint8_t(~bits));
    }
}

// Records the inputs as well as sending them. The whole byte travels each time, so the next change
// of a single input must start from the pc_ctrl stored here.
void send_inputs(std::uint8_t value)
{
    L().pc_ctrl = value;
    KX1ser_send_cmd_val(4, value);
}

// The request of a hand-over: control to the PC (code 3 value 0) or back (value 1),
// the control word and the virtual inputs zero. A request sent again only asks again:
// inputs pressed since the first one stay as their buttons show them.
void hand_over(bool to_pc, bool repeated)
{
    KX1ser_send_cmd_val(3, to_pc ? 0 : 1);
    if (repeated)
        return;
    KX1bus_write_ctrl_word(0);
    send_inputs(0);
}

// Changes one bit and keeps the rest; bit must be below 16. From 0x0050, setting bit 5 gives
// 0x0070 and clearing bit 6 gives 0x0010.
void set_bit(std::uint16_t& word, unsigned bit, bool on)
{
    word = on ? std::uint16_t(word | (1u << bit)) : std::uint16_t(word & ~(1u << bit));
}
}  // namespace

// ---- construction ---------------------------------------------------------------------

void KX1main_create_remote(TKX1Form_main* w)
{
    // Start from empty state, so that neither pointers nor a pending hand-over of an earlier
    // window carry over to this one.
    remote = Remote{};
    remote.form = w;
    QHBoxLayout* row = w->remote_row;
    w->ToolBar_remoto_ctrl = new Utoolbar(w);
    w->ToolBar_remoto_ctrl->setObjectName("ToolBar_remoto_ctrl");
    w->SpeedButton_bus_remote = remotebar_button(w->ToolBar_remoto_ctrl, "SpeedButton_bus_remote", "Remote");
    // Stays disabled until KX1main_sync_remote runs with the link on and finds the ACCESS_REMOTE
    // right.
    w->SpeedButton_bus_remote->setEnabled(false);
    row->addWidget(w->ToolBar_remoto_ctrl);

    w->ToolBar_bus_power_operational = new Utoolbar(w);
    Utoolbar* bus = w->ToolBar_bus_power_operational;
    bus->setObjectName("ToolBar_bus_power_operational");
    w->SpeedButton_bus_power = remotebar_button(bus, "SpeedButton_bus_power", "Power");
    w->SpeedButton_bus_operative = remotebar_button(bus, "SpeedButton_bus_operative", "Oper.");
    w->BitBtn_bus_reset_alarm = remotebar_button(bus, "BitBtn_bus_reset_alarm", "Reset", false);
    w->SpeedButton_bus_halt = remotebar_button(bus, "SpeedButton_bus_halt", "Halt");
    row->addWidget(bus);

    w->ToolBar_io_power_operational = new Utoolbar(w);
    Utoolbar* io = w->ToolBar_io_power_operational;
    io->setObjectName("ToolBar_io_power_operational");
    for (unsigned n = 0; n < 6; ++n)
        w->SpeedButton_io[n] = remotebar_button(io, io_buttons[n].name, u(io_buttons[n].caption));
    row->addWidget(io);

    // The mode bars must exist before the loop over mode_buttons, which places each button on
    // remote.bars[d.bar]. They start hidden; KX1main_show_remote_bars picks the one to show.
    for (int b = 0; b < KX1BAR_COUNT; ++b) {
        auto* bar = ui_named<Utoolbar>(bar_names[b], w);
        bar->setVisible(false);
        remote.bars[std::size_t(b)] = bar;
        row->addWidget(bar);
    }
    for (std::size_t i = 0; i < MODE_COUNT; ++i) {
        const ModeButton& d = mode_buttons[i];
        // The first caption serves until KX1main_remote_set_texts puts in the one for the chosen
        // language.
        remote.buttons[i] = remotebar_button(remote.bars[d.bar], d.name, u(d.caption[0]));
        const char* name = d.name;
        // The lambda keeps the pointer to the name, a string literal that lives as long as the
        // program. Naming w as context ends the connection together with the window.
        QObject::connect(remote.buttons[i], &QToolButton::clicked, w, [name] { KX1main_mode_buttonClick(name); });
    }
    row->addStretch(1);
    bus->setVisible(false);

    auto click = [w](QToolButton* b, void (*f)(TKX1Form_main*)) {
        QObject::connect(b, &QToolButton::clicked, w, [w, f] { f(w); });
    };
    click(w->SpeedButton_bus_remote, KX1main_SpeedButton_bus_remoteClick);
    click(w->SpeedButton_bus_power, KX1main_SpeedButton_bus_powerClick);
    click(w->SpeedButton_bus_operative, KX1main_SpeedButton_bus_operativeClick);
    click(w->BitBtn_bus_reset_alarm, KX1main_BitBtn_bus_reset_alarmClick);
    click(w->SpeedButton_bus_halt, KX1main_SpeedButton_bus_haltClick);
    for (unsigned n = 0; n < 6; ++n)
        QObject::connect(w->SpeedButton_io[n], &QToolButton::clicked, w, [w, n] { KX1main_io_inputClick(w, n); });
    for (QToolButton* b :
         {w->SpeedButton_bus_power, w->SpeedButton_bus_operative, w->BitBtn_bus_reset_alarm, w->SpeedButton_bus_halt})
        b->setEnabled(false);
    remotebar_enable(io, false);
    // The comparison matters when a newer window has already taken over the state: the late end of
    // the old one must not wipe it. Only the address of w is used, never the object.
    QObject::connect(w, &QObject::destroyed, [w] {
        if (remote.form == w)
            remote = Remote{};
    });
}

Utoolbar* KX1main_mode_bar(KX1ModeBar bar) { return bar < KX1BAR_COUNT ? remote.bars[bar] : nullptr; }

// Null for an unknown name, and for a known one while no window is built.
QToolButton* KX1main_mode_button(const char* name)
{
    const int i = index_of(name);
    return i >= 0 ? remote.buttons[std::size_t(i)] : nullptr;
}

// The same mode number selects different bars on different buses: mode 2 is KX1BAR_CAN_VEL on bus
// 2 but KX1BAR_MDB_GRBX on bus 1. mode must be signed for the -1 case; a raw status byte 0xFF
// reaches it through the cast in KX1main_show_remote_bars. Any other bus, 0 included, has no mode
// bar.
KX1ModeBar KX1main_mode_bar_of(std::uint16_t bus, std::int8_t mode)
{
    if (bus == 2) {
        switch (mode) {
        case 1: return KX1BAR_CAN_POS;
        case 2: return KX1BAR_CAN_VEL;
        case 6: return KX1BAR_CAN_HP;
        case -1: return KX1BAR_CAN_GRBX;
        default: return KX1BAR_NONE;
        }
    }
    if (bus == 1) {
        switch (mode) {
        case 2: return KX1BAR_MDB_GRBX;
        case 3: return KX1BAR_MDB_POS;
        default: return KX1BAR_NONE;
        }
    }
    return KX1BAR_NONE;
}

std::uint8_t KX1main_requests() { return L().remote_flags.load() & 0x07; }

void KX1main_reset_handover() { remote.handover.reset(); }

// ---- status refresh ----------------------------------------------------------------------

void KX1main_sync_remote(int on)
{
    if (!ready())
        return;
    TKX1Form_main* w = remote.form;
    // One copy of the status serves the whole pass, so the control side and the alarm are judged
    // from the same reading.
    const _Ser_Stat st = stat();
    const bool down = w->SpeedButton_bus_remote->isChecked();
    if (on) {
        w->SpeedButton_bus_remote->setEnabled((Qx.cm.access & ACCESS_REMOTE) != 0);
        const bool drive_pc = !local_control(st);
        // The button shows the side that is wanted, the status the side the drive reports. The
        // request therefore goes out from this refresh and not from the click, in either
        // direction: button down asks for the PC, button up gives control back.
        if (remote.handover.due(down, drive_pc, clock_now_ms()))
            hand_over(down, remote.handover.repeated());
    } else {
        w->SpeedButton_bus_remote->setEnabled(false);
    }
    if (on && down) {
        for (QToolButton* b : {w->SpeedButton_bus_power, w->SpeedButton_bus_operative, w->SpeedButton_bus_halt,
                               w->BitBtn_bus_reset_alarm})
            b->setEnabled(true);
        remotebar_enable(w->ToolBar_io_power_operational, true);
        // Operative can't stand without power. If power is released while operative is down, this
        // pass withdraws the operative request and lifts its button; testing the button too
        // catches one left down with no request behind it.
        if (!(KX1main_requests() & KX1REQ_POWER) &&
            ((KX1main_requests() & KX1REQ_OPERATIVE) || w->SpeedButton_bus_operative->isChecked())) {
            set_requests(KX1REQ_OPERATIVE, false);
            w->SpeedButton_bus_operative->setChecked(false);
        }
        // An alarm takes back power and operative, on the buttons and in the requests, so the
        // drive is not asked to start again by itself once the alarm clears. The operator has to
        // press them anew.
        if (st.alarm & ALARM_MASK) {
            w->SpeedButton_bus_power->setChecked(false);
            w->SpeedButton_bus_operative->setChecked(false);
            set_requests(KX1REQ_POWER | KX1REQ_OPERATIVE, false);
            // The virtual inputs for power and operative drop as well. pc_ctrl is read again in
            // each pass because send_inputs has just changed it: 0x07 is sent as 0x06, then as
            // 0x04. The test of the bit keeps a standing alarm from sending the same command at
            // every refresh.
            for (unsigned n : {0u, 1u}) {
                w->SpeedButton_io[n]->setChecked(false);
                const std::uint8_t v = L().pc_ctrl.load();
                if (v & (1u << n))
                    send_inputs(std::uint8_t(v & ~(1u << n)));
            }
        }
        return;
    }
    // Reached when the link is off or the remote button is up: nothing may remain requested, or it
    // would take effect at the next hand-over without a new press.
    set_requests(KX1REQ_POWER | KX1REQ_OPERATIVE, false);
    for (QToolButton* b : {w->SpeedButton_bus_power, w->SpeedButton_bus_operative, w->SpeedButton_bus_halt}) {
        b->setChecked(false);
        b->setEnabled(false);
    }
    w->BitBtn_bus_reset_alarm->setEnabled(false);
    remotebar_release(w->ToolBar_io_power_operational);
    remotebar_enable(w->ToolBar_io_power_operational, false);
    // The waveform generator drives the inputs itself while it runs.
    if (!Qx.osc.stream.wave_on.load())
        L().pc_ctrl = 0;
}

void KX1main_run_drive_control()
{
    // Nothing is driven while the drive reports local control, whatever the buttons show.
    if (!ready() || local_control(stat()))
        return;
    // On other bus types the function ends here and main_state stays untouched. After a machine
    // has run, the low three bits are copied back from remote_flags and the others kept:
    // main_state 0x0F with requests 0x01 becomes 0x09.
    switch (bus_type()) {
    case 1: KX1mdb_drive_control(); break;
    case 2: KX1can_drive_control(); break;
    default: return;
    }
    // A machine that gave up (alarm, fault) cleared its requests.
    L().main_state = std::uint8_t((L().main_state.load() & ~0x07) | KX1main_requests());
}

void KX1main_show_remote_bars()
{
    if (!ready())
        return;
    TKX1Form_main* w = remote.form;
    const bool pc = L().main_state.load() & MAIN_PC_CONTROL;
    // All mode bars are hidden first, so a change of mode or bus can't leave two showing. Without
    // PC control their buttons are released too.
    for (Utoolbar* bar : remote.bars) {
        bar->setVisible(false);
        if (!pc)
            remotebar_release(bar);
    }
    // Read once, so that the two toolbars and the choice of mode bar below agree even if the
    // parameter image changes meanwhile.
    const std::uint16_t bus = bus_type();
    // With bus type 0 the drive is worked through the virtual inputs, with any other through the
    // bus buttons, so exactly one of these two bars is chosen.
    w->ToolBar_io_power_operational->setVisible(bus == 0);
    w->ToolBar_bus_power_operational->setVisible(bus != 0);
    // Status byte 3 holds the current mode; the cast to a signed byte is what turns 0xFF into -1.
    const KX1ModeBar bar = KX1main_mode_bar_of(bus, std::int8_t(stat_byte(stat(), 3)));
    if (bar == KX1BAR_NONE)
        return;
    // The bar for the mode is shown even when it can't be used; its buttons need both PC control
    // and a connected link.
    remotebar_enable(remote.bars[bar], pc && answering());
    remote.bars[bar]->setVisible(true);
}

void KX1main_remote_set_texts(unsigned language)
{
    if (!ready())
        return;
    TKX1Form_main* w = remote.form;
    w->SpeedButton_bus_power->setToolTip(u(text(hint_power, language)));
    w->SpeedButton_bus_operative->setToolTip(u(text(hint_operative, language)));
    w->BitBtn_bus_reset_alarm->setToolTip(u(text(hint_reset, language)));
    w->SpeedButton_bus_halt->setToolTip("Halt");
    for (unsigned n = 0; n < 6; ++n)
        w->SpeedButton_io[n]->setToolTip(u(text(io_buttons[n].hint, language)));
    // Mode buttons change caption and hint with the language, while the virtual inputs above keep
    // their caption and change only the hint.
    for (std::size_t i = 0; i < MODE_COUNT; ++i) {
        remote.buttons[i]->setText(u(text(mode_buttons[i].caption, language)));
        remote.buttons[i]->setToolTip(u(text(mode_buttons[i].hint, language)));
    }
}

// ---- handlers ---------------------------------------------------------------------------

void KX1main_SpeedButton_bus_remoteClick(TKX1Form_main*)
{
    // Pressing or releasing Remote starts from no requests at all. The hand-over itself is left to
    // the next KX1main_sync_remote, which reads the button.
    set_requests(KX1REQ_POWER | KX1REQ_OPERATIVE | KX1REQ_HALT, false);
}

void KX1main_SpeedButton_bus_powerClick(TKX1Form_main* w)
{
    // Only records the request; nothing is sent to the drive from here.
    set_requests(KX1REQ_POWER, w->SpeedButton_bus_power->isChecked());
}

void KX1main_SpeedButton_bus_operativeClick(TKX1Form_main* w)
{
    // Accepted even without power, but the next KX1main_sync_remote then withdraws it and lifts
    // the button.
    set_requests(KX1REQ_OPERATIVE, w->SpeedButton_bus_operative->isChecked());
}

void KX1main_BitBtn_bus_reset_alarmClick(TKX1Form_main*) { KX1bus_pulse_ctrl_bit(); }

// Unlike power and operative, halt acts on the control word at once and sets no request flag.
void KX1main_SpeedButton_bus_haltClick(TKX1Form_main* w) { KX1bus_set_ctrl_bit(w->SpeedButton_bus_halt->isChecked()); }

void KX1main_io_inputClick(TKX1Form_main* w, unsigned n)
{
    // Guards both the button array and the shift below.
    if (n >= 6)
        return;
    // Changes one bit of the last byte sent: with 0x05, pressing input 1 sends 0x07 and releasing
    // it sends 0x05 again.
    const std::uint8_t v = L().pc_ctrl.load();
    send_inputs(w->SpeedButton_io[n]->isChecked() ? std::uint8_t(v | (1u << n)) : std::uint8_t(v & ~(1u << n)));
}

void KX1main_mode_buttonClick(const char* name)
{
    const int i = index_of(name);
    // A null pointer means that there is no control word to change, so the click has no effect.
    std::uint16_t* word = KX1bus_ctrl_word();
    if (i < 0 || !ready() || !word)
        return;
    const ModeButton& d = mode_buttons[std::size_t(i)];
    // Qt has already toggled the button when it emits clicked, so this is the new state. A caller
    // that comes through the mode_click hook must set the button before calling.
    const bool on = remote.buttons[std::size_t(i)]->isChecked();
    // Work on a copy, so that the button's bit and its partner's reach the drive in one write and
    // both jog directions are never set in between.
    std::uint16_t value = *word;
    set_bit(value, d.bit, on);
    if (d.partner) {
        // Jog+ and Jog- exclude each other: the other's bit is cleared in the same write.
        const int p = index_of(d.partner);
        // setChecked does not emit clicked, so lifting the partner does not run this handler a
        // second time.
        if (on)
            remote.buttons[std::size_t(p)]->setChecked(false);
        // Done on release as well as on press. Pressing Jog+ (bit 6) with Jog- (bit 5) set takes
        // 0x0030 to 0x0070 and then 0x0050; releasing it leaves 0x0010.
        set_bit(value, mode_buttons[std::size_t(p)].bit, false);
    }
    KX1bus_write_ctrl_word(value);
}

// Lets the commissioning code work the remote controls through function pointers instead of the
// window itself. The lambdas look up KX1Form_main at each call, so the hooks may be installed
// before the window exists and give null or do nothing while there is none.
void KX1main_install_commissioning_hooks()
{
    KX1CommissioningHooks& h = KX1comm_hooks;
    h.draw_com_cell = KX1main_draw_com_cell;
    h.draw_drive_cell = KX1main_draw_drive_cell;
    h.draw_mode_cell = KX1stb_draw_mode_cell;
    h.remote_button = [] { return KX1Form_main ? KX1Form_main->SpeedButton_bus_remote : nullptr; };
    h.power_button = [] { return KX1Form_main ? KX1Form_main->SpeedButton_bus_power : nullptr; };
    h.operative_button = [] { return KX1Form_main ? KX1Form_main->SpeedButton_bus_operative : nullptr; };
    // The handler reads the checked state of the button, so the caller sets that through
    // power_button first; operative_click works the same way.
    h.power_click = [] {
        if (KX1Form_main)
            KX1main_SpeedButton_bus_powerClick(KX1Form_main);
    };
    h.operative_click = [] {
        if (KX1Form_main)
            KX1main_SpeedButton_bus_operativeClick(KX1Form_main);
    };
    // Needs no test for null, because the handler ignores its argument.
    h.reset_alarm_click = [] { KX1main_BitBtn_bus_reset_alarmClick(KX1Form_main); };
    h.mode_button = KX1main_mode_button;
    h.mode_click = KX1main_mode_buttonClick;
    h.image_valid = [] { return (L().image_flags.load() & KX1_IMG_READY) != 0; };
    h.update_tree_bus = [](int image) { KX1tree_update_bus(image); };
    h.show_current_page = KX1main_refresh_page;
    // The count is cut to 16 bits, so frames must lie between 0 and 65535.
    h.wait_send = [](int frames) { return KX1dattxrx_wait_send(std::uint16_t(frames)); };
    h.start_close_handshake = KX1main_start_close_handshake;
    h.close_handshake_queued = KX1main_close_handshake_queued;
    // Does nothing when no motor page belongs to the image.
    h.show_motor_values = [](int image) {
        if (KX1motore_page* p = KX1motore_of(image))
            p->show_values();
    };
}
