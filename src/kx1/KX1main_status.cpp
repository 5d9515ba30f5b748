// KX1 main window: the status refresh of Timer_com, the edit-state flags, the change
// detection and the status-bar cells.
#include <QPainter>
#include <cstring>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "core/Graph_draw.h"
#include "core/Messaggi.h"
#include "core/Stbarx.h"
#include "kx1/KX1Terminal.h"
#include "kx1/commissioning/KX1pos_quote_test.h"
#include "oscx/Oscx.h"
#include "kx1/zeroing/KX1azzera.h"
#include "kx1/KX1main.h"
#include "kx1/KX1main_remote.h"
#include "kx1/KX1tree.h"
#include "link/Busx.h"
#include "link/Sercom.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "platform/Utoolbar.h"

using kx1::L;
using kx1::M;

namespace {
// Link flags owned by the window.
constexpr std::uint8_t LNK_OK_SHOWN = 0x02, LNK_RENEW = 0x10, LNK_SERVED = 0x40;
// Image flag owned by the window.
constexpr std::uint8_t IMG_ALARM = 0x01;
// These are bits of L().main_state. MAIN_BUS is also copied into L().remote_flags at the same bit
// position by KX1main_update_edit_state, so its value cannot be changed for one byte alone.
constexpr std::uint8_t MAIN_PC_CONTROL = 0x08, MAIN_BUS = 0x10, MAIN_DATA_CHANGED = 0x20;

bool has(std::uint8_t flags, std::uint8_t bit) { return (flags & bit) != 0; }
// A tx_state other than 2 counts as a stopped link; the COM cells then show "COM - OFF" instead of
// the blinking error.
bool running() { return L().tx_state.load() == 2; }
bool answering() { return has(L().flags.load(), KX1_LINK_CONNECTED); }
bool compatible() { return has(L().flags.load(), KX1_LINK_COMPATIBLE); }
bool normal_mode() { return L().link_mode.load() == 1; }
// READY is set once image_arrived has taken over a complete image, and is cleared when the stopped
// link is cleaned up in KX1main_update_status.
bool image_valid() { return has(L().image_flags.load(), KX1_IMG_READY); }

// Reads the status record as raw bytes through a copy, which avoids aliasing and alignment
// trouble. There is no range check: n must be below sizeof(_Ser_Stat). The edit-state update uses
// byte 3 for the control mode and byte 9 for the PC-control bit.
std::uint8_t stat_byte(const _Ser_Stat& s, std::size_t n)
{
    std::uint8_t b[sizeof(_Ser_Stat)];
    std::memcpy(b, &s, sizeof b);
    return b[n];
}

void redraw_main() { KX1main_redraw_status_bars(); }

// The cell number is the position in KX1main_stb_cells: 0 is the link, 1 the drive, 2 the drive
// state. Nothing happens while the window has no status bar.
void redraw_cell(std::uint16_t cell)
{
    if (M().stb)
        M().stb->redraw_cell(cell);
}

// The link went away or stopped: every display back to blank.
void displays_off()
{
    // Callers clear their link flags before coming here, so this repaint already draws the cells
    // in their blank or error form.
    redraw_main();
    KX1main_show_live(0);
    KX1main_show_io(0);
    // Mode 0 also drops edit_seen_valid, so the first refresh after the link returns cannot take
    // the "nothing changed" shortcut.
    KX1main_update_edit_state(0);
    KX1main_sync_remote(0);
    if (KX1Form_main)
        KX1Form_main->BitBtn_oscx->setEnabled(false);
}

// Takes over a freshly read parameter image: adopts the drive type and defaults, enables what
// needs an image, then shows page, live values and I/O. It runs on the refresh that finds
// KX1_IMG_COMPLETE and swaps that flag for KX1_IMG_READY, so one transfer is handled once.
void image_arrived()
{
    TKX1Form_main* w = KX1Form_main;
    const std::uint32_t product = KX1ser_drv_data().product;
    // A product number of zero leaves the previously known drive type in place.
    if (product)
        M().drive_type = product;
    KX1main_check_drive_line();
    {
        // The lock keeps another holder of par_lock from changing image 0 halfway through the copy
        // into image 4. It is released before the display work below.
        std::lock_guard<std::mutex> g(L().par_lock);
        Qx.kx1.par[4] = Qx.kx1.par[0];
    }
    M().default_size = Qx.kx1.par[0].drive_size;
    // Keeps the two lowest option bits, a class from 0 to 3: options 6 (binary 110) give class 2.
    M().default_class = std::uint8_t(Qx.kx1.par[0].drive_options & 3);
    if (w) {
        for (QToolButton* b : {w->BitBtn_preview, w->BitBtn_print, w->BitBtn_salva_dati_drive,
                               w->BitBtn_salva_dati_motor, w->BitBtn_oscx})
            b->setEnabled(true);
        for (QAction* a : {w->Menu_AnteprimadiStampa, w->Menu_Stampa, w->Menu_Salva_Drive, w->Menu_Salva_Motore})
            a->setEnabled(true);
    }
    // COMPLETE has to go: KX1main_update_status tests it before READY, so leaving it set would
    // repeat this whole sequence on each refresh and the change check would never be reached.
    L().image_flags &= std::uint8_t(~KX1_IMG_COMPLETE);
    L().image_flags |= KX1_IMG_READY;
    if (_Page_Node* node = M().cur_node[0]) {
        // The tree follows the new image's fieldbus before texts and values are written, so they
        // go to the page that remains on show.
        KX1tree_update_bus(0);
        // The fieldbus update may have replaced the page.
        if ((node = M().cur_node[0])) {
            page_set_texts(node, 0);
            page_show_values(node, 0);
        }
    }
    KX1main_set_motor_units();
    KX1main_show_live(1);
    // Mode 1 skips the comparison with the last seen state. The page has just been refilled and
    // needs its edit flags even if the drive state is the same as before.
    KX1main_update_edit_state(1);
    KX1main_show_io(1);
    redraw_main();
}
}  // namespace

// In the code returned here, bit 0x80 separates an alarm from a warning and the low six bits
// select the message; the cell views below rely on both.
std::uint8_t KX1main_get_alarm() { return busx_alarm_code(KX1ser_stat().alarm); }

// Other windows show the same link, alarm and state cells, so a change is repainted there together
// with the main window. The calibration and oscilloscope bars can be null and are tested first.
void KX1main_redraw_status_bars()
{
    if (M().stb)
        M().stb->redraw();
    KX1term_redraw_bar();
    if (KX1azzera_calib_bar)
        KX1azzera_calib_bar->redraw();
    if (oscx_stbar())
        oscx_stbar()->redraw();
}

// One refresh pass. It first splits off the firmware modes, then handles a drive that answers, one
// that does not, and a stopped link. LNK_OK_SHOWN, LNK_SERVED, LNK_RENEW and IMG_ALARM remember
// what was already shown, so that costly blanking and repainting happen on a transition and not on
// each tick.
void KX1main_update_status()
{
    const std::int64_t now = clock_now_ms();
    if (!normal_mode()) {
        // Firmware modes: only the link display follows.
        if (running() && answering()) {
            L().flags |= LNK_OK_SHOWN;
        } else if (running()) {
            L().flags &= std::uint8_t(~LNK_OK_SHOWN);
            // Each toggle flips the blink phase, so a full on-off cycle takes about a second. With
            // ticks 30 ms apart the first one that qualifies is the 17th, after 510 ms.
            if (now - M().t_error_blink >= 500) {
                M().t_error_blink = now;
                L().flags ^= KX1_LINK_ERROR;
                redraw_main();
            }
        } else {
            L().flags &= std::uint8_t(~LNK_OK_SHOWN);
        }
        KX1main_update_mode_cell();
        return;
    }
    if (running() && answering()) {
        // Repaints once when the drive starts to answer; later passes find the flag set.
        if (!has(L().flags.load(), LNK_OK_SHOWN)) {
            L().flags |= LNK_OK_SHOWN;
            redraw_main();
        }
        const _Ser_Stat st = KX1ser_stat();
        // Bit 0 of the status flags tells that the boot loader is answering. The shadow copy
        // limits the repaint of the drive cell to the moment this bit flips.
        const std::uint8_t boot = st.flags & 1;
        if (boot != M().boot_shadow) {
            M().boot_shadow = boot;
            redraw_cell(1);
        }
        if (compatible()) {
            L().flags |= LNK_SERVED;
            // The remote bar and the drive-control machine are served as soon as the drive is
            // compatible, even while its parameter image is still missing. The branches below do
            // need the image.
            KX1main_sync_remote(1);
            KX1main_run_drive_control();
            // Tested before READY, so a second image read over the same link is taken over in full
            // rather than treated as a plain refresh.
            if (has(L().image_flags.load(), KX1_IMG_COMPLETE)) {
                image_arrived();
            } else if (image_valid()) {
                KX1main_check_changed();
                KX1main_show_io(2);
                KX1main_update_edit_state(2);
                KX1main_show_live(2);
            }
        }
        if (st.alarm != 0) {
            // Remembers that an alarm was shown. When the alarm code returns to zero, the branch
            // below uses this bit to repaint exactly once and remove the message.
            L().image_flags |= IMG_ALARM;
            if (now - M().t_alarm_blink >= 500) {
                M().t_alarm_blink = now;
                L().flags ^= KX1_LINK_ALARM;
                redraw_main();
            }
        } else if (has(L().image_flags.load(), IMG_ALARM)) {
            L().image_flags &= std::uint8_t(~IMG_ALARM);
            redraw_main();
        }
    } else if (running()) {
        // Either bit means that something is still on display from a drive that answered. Both are
        // cleared at once, so the blanking runs on the first silent pass and the following ones
        // just blink the error. The image flags READY and COMPLETE are not touched here.
        if (L().flags.load() & (LNK_SERVED | LNK_OK_SHOWN)) {
            L().flags &= std::uint8_t(~(LNK_SERVED | LNK_OK_SHOWN));
            displays_off();
            L().image_flags &= std::uint8_t(~IMG_ALARM);
        }
        if (now - M().t_error_blink >= 500) {
            M().t_error_blink = now;
            L().flags ^= KX1_LINK_ERROR;
            redraw_main();
        }
    }
    // The COM cell prints the port's rate, so a new rate repaints it once even if the link state
    // did not change.
    if (running() && M().port_baud != M().port_baud_shown) {
        M().port_baud_shown = M().port_baud;
        redraw_cell(0);
    }
    // Cleanup after a stopped link. LNK_RENEW is among the bits cleared, which makes this a single
    // run for each time it is set. The link and image flags fall before displays_off, because the
    // views read them while repainting.
    if (!running() && has(L().flags.load(), LNK_RENEW)) {
        L().flags &= std::uint8_t(~(KX1_LINK_CONNECTED | LNK_OK_SHOWN | LNK_RENEW | KX1_LINK_COMPATIBLE | LNK_SERVED));
        L().image_flags &= std::uint8_t(~(KX1_IMG_READY | KX1_IMG_COMPLETE | IMG_ALARM));
        L().main_state &= std::uint8_t(~MAIN_DATA_CHANGED);
        displays_off();
    }
    // Comes last, so the drive state is derived from the flags as the branches above have left
    // them.
    KX1main_update_mode_cell();
}

// Derives the index of the drive-state cell: 0 without a usable image, otherwise 2, plus one for
// status bit 0x20 and one more if 0x40 is set as well. Flags 0x60 give 4, 0x20 gives 3, and 0x40
// alone stays at 2 because it is tested inside the first condition.
void KX1main_update_mode_cell()
{
    std::uint8_t type = 0;
    if (answering() && compatible() && image_valid()) {
        const std::uint16_t f = KX1ser_stat().flags;
        type = 2;
        if (f & 0x20) {
            ++type;
            if (f & 0x40)
                ++type;
        }
    }
    // Compared with the index last drawn, so the cells of three windows are repainted on a change
    // and not on each tick.
    if (type != M().mode_type) {
        M().mode_type = type;
        redraw_cell(2);
        // The windows that show the state beside the main window follow at once.
        if (KX1Form_pos_quote_test)
            KX1Form_pos_quote_test->redraw_state_cell();
        oscx_redraw_state_cell();
    }
}

// ---- edit state ------------------------------------------------------------------------

void KX1main_get_edit_state(std::uint8_t flags, bool& enable_a, bool& enable_b, std::uint32_t& colour_a,
                            std::uint32_t& colour_b)
{
    // Images other than 0 can be edited whatever the drive's flags say. For image 0, bit 0x01
    // unlocks both groups and bit 0x02 locks group a again: flags 0x03 leave b editable while a is
    // grey.
    if (Qx.kx1.cur_image != 0) {
        enable_a = enable_b = true;
        colour_a = colour_b = CL_WINDOWTEXT;
    } else if (flags & 0x01) {
        enable_b = true;
        colour_b = CL_WINDOWTEXT;
        enable_a = !(flags & 0x02);
        colour_a = enable_a ? CL_WINDOWTEXT : CL_INACTIVECAPTION;
    } else {
        enable_a = enable_b = false;
        colour_a = colour_b = CL_INACTIVECAPTION;
    }
}

// The buttons follow group a, so they are locked while flag 0x02 is set for image 0. The b result
// and the colours are needed just to make the call.
void KX1main_update_drive_buttons(std::uint8_t flags)
{
    TKX1Form_main* w = KX1Form_main;
    if (!w)
        return;
    bool a = false, b = false;
    std::uint32_t ca = 0, cb = 0;
    KX1main_get_edit_state(flags, a, b, ca, cb);
    w->BitBtn_carica_default->setEnabled(a);
    w->BitBtn_invia->setEnabled(a);
    w->Menu_CaricaDefault->setEnabled(a);
    w->Menu_tar_sensor_pos->setEnabled(a);
    // The button has one condition more than the group: motor type 2 in image 0 keeps it disabled.
    w->BitBtn_tar_sensor_pos->setEnabled(a && Qx.kx1.par[0].type_motor != 2);
}

// Mode 0 blanks the edit state, mode 1 applies it unconditionally, and mode 2 is the periodic
// refresh that stops early if nothing relevant changed. The resulting flags go to M().edit_state,
// the shown page, the block page and the drive buttons.
void KX1main_update_edit_state(int mode)
{
    // A drive on another fieldbus is being read: the tree (and the page shown from it)
    // follows the image's fieldbus first, since the old bus's objects are not in the
    // new dictionary.
    KX1tree_update_bus(0);
    if (mode == 0) {
        M().edit_state = 0;
        M().edit_seen_valid = false;
        page_set_edit_state(M().cur_node[0], 0);
        page_set_edit_state(M().block_page, 0);
        KX1main_update_drive_buttons(0);
        KX1main_show_control_type();
        KX1main_show_remote_bars();
        return;
    }
    const _Ser_Stat st = KX1ser_stat();
    const std::uint8_t state_bits = std::uint8_t(st.flags & 0x60);
    const std::uint8_t ctrl_mode = stat_byte(st, 3);
    const std::uint16_t bus = Qx.kx1.par[0].bus_type;
    // The sense is inverted: a cleared bit 1 in status byte 9 means that the PC has control.
    const bool pc = !(stat_byte(st, 9) & 0x02);
    // Four things are compared with the last pass: the two state bits, the control mode, the
    // fieldbus type and PC control. The last has no copy of its own and is checked against the bit
    // kept in main_state.
    const bool same = M().edit_seen_valid && M().edit_seen[0] == state_bits && M().edit_seen[1] == ctrl_mode &&
                      M().edit_seen_bus == bus && bool(L().main_state.load() & MAIN_PC_CONTROL) == pc;
    // The control type is still refreshed here; the page, buttons and bars keep what the previous
    // pass gave them.
    if (mode == 2 && same) {
        KX1main_show_control_type();
        return;
    }
    M().edit_seen_valid = true;
    M().edit_seen[0] = state_bits;
    M().edit_seen[1] = ctrl_mode;
    M().edit_seen_bus = bus;
    std::uint8_t main = L().main_state.load();
    main = std::uint8_t(bus != 0 ? main | MAIN_BUS : main & ~MAIN_BUS);
    main = std::uint8_t(pc ? main | MAIN_PC_CONTROL : main & ~MAIN_PC_CONTROL);
    L().main_state = main;
    // The dictionaries read the fieldbus-present flag from the request byte, whose
    // power and operation requests the remote bars keep.
    L().remote_flags = std::uint8_t((L().remote_flags.load() & ~MAIN_BUS) | (main & MAIN_BUS));
    // Translates the status into page flags: 0x01 compatible, 0x02 and 0x04 for status bits 0x20
    // and 0x40, 0x08 PC control. A compatible drive under PC control with status bit 0x20 set
    // gives 0x0B, which locks group a.
    std::uint8_t flags = compatible() ? 0x01 : 0;
    if (st.flags & 0x20)
        flags |= 0x02;
    if (st.flags & 0x40)
        flags |= 0x04;
    if (pc)
        flags |= 0x08;
    M().edit_state = flags;
    if (_Page_Node* n = M().cur_node[0]) {
        page_set_edit_state(n, flags);
        // While another image is being edited, the block page keeps its flags and does not follow
        // the drive.
        if (Qx.kx1.cur_image == 0)
            page_set_edit_state(M().block_page, flags);
        KX1main_update_drive_buttons(flags);
    }
    KX1main_show_control_type();
    KX1main_show_remote_bars();
}

// Compares image 0 with image 2 and raises MAIN_DATA_CHANGED on any difference. The mark is
// sticky: once set, the comparison is skipped, and this function does not withdraw it if the
// images become equal again.
void KX1main_check_changed()
{
    if (!KX1Form_main || !image_valid() || !answering() || (SetDat.kx1_flags & 0x02) ||
        (L().main_state.load() & MAIN_DATA_CHANGED))
        return;
    bool differs;
    {
        // Both images must be compared under the lock, or a write in progress could pass for a
        // difference. The repaint happens after its release.
        std::lock_guard<std::mutex> g(L().par_lock);
        differs = std::memcmp(&Qx.kx1.par[0], &Qx.kx1.par[2], sizeof(_Kx1_Par)) != 0;
    }
    if (differs) {
        L().main_state |= MAIN_DATA_CHANGED;
        KX1main_redraw_status_bars();
    }
}

// ---- status-bar cells ------------------------------------------------------------------

namespace {
KX1CellView view(const QString& text, std::uint32_t colour, bool bold, std::uint32_t lamp)
{
    return KX1CellView{text, colour, bold, lamp, QString()};
}

// Shared drawing of a cell view: text, optional suffix, lamp. The inset moves just the left edge
// of the text area.
void paint(Uimage* image, _Stb_Cell** cells, std::uint16_t index, const KX1CellView& v, int inset = 0)
{
    StbCellPaint c(image, cells, index);
    const GRect area{c.r.left + inset, c.r.top, c.r.right, c.r.bottom};
    c.text(v.text, v.colour, v.bold, 0, area);
    // In the dark half of the error blink the text is empty; measuring the fixed string instead
    // keeps the suffix from jumping left.
    if (!v.suffix.isEmpty()) {
        // The suffix starts 5 pixels right of the text, or of "COM - ER" while it blinks.
        const int w = c.text_width(v.text.isEmpty() ? QStringLiteral("COM - ER") : v.text, v.bold);
        c.text(v.suffix, CL_NAVY, false, 0, GRect{area.left + w + 5, area.top, area.right - 13, area.bottom});
    }
    c.indicator(v.lamp);
}

QString boot_text()
{
    const _Kx1_Ident id = KX1ser_ident();
    // The minor version is padded to two digits, so 1 and 5 read as 1.05.
    return QStringLiteral("BootLoader Control %1.%2").arg(id.ver_major).arg(id.ver_minor, 2, 10, QChar('0'));
}

// An index above 5 falls back to entry 0. Entry 5 is the one KX1stb_mode_view uses for the
// firmware modes.
const char* const* state_name(unsigned t) { return msg_drive_states[t <= 5 ? t : 0]; }
}  // namespace

KX1CellView KX1stb_com_view()
{
    if (running() && normal_mode()) {
        // This view asks for a compatible drive, whereas the main window's COM cell is content
        // with one that answers. Until compatibility is known, the two can differ.
        if (compatible())
            return view("COM - OK", CL_BLACK, true, CL_LIME);
        const bool on = has(L().flags.load(), KX1_LINK_ERROR);
        return view(on ? "COM - ER" : "", CL_RED, true, on ? CL_RED : CL_BTNFACE);
    }
    return view("COM - OFF", CL_BLACK, false, CL_BTNFACE);
}

KX1CellView KX1main_com_view()
{
    if (!running())
        return view("COM - OFF", CL_BLACK, false, CL_BTNFACE);
    KX1CellView v;
    if (answering()) {
        v = view("COM - OK", CL_BLACK, true, CL_LIME);
        // With an answer, the suffix is the rate the port is using; without one, it is the rate
        // from the settings.
        v.suffix = "[" + QString::number(M().port_baud) + "]";
    } else {
        const bool on = has(L().flags.load(), KX1_LINK_ERROR);
        v = view(on ? "COM - ER" : "", CL_RED, true, on ? CL_RED : CL_BTNFACE);
        v.suffix = "[" + QString::number(SetDat.baud_rate) + "]";
    }
    return v;
}

KX1CellView KX1stb_alarm_view()
{
    if (!(running() && compatible() && normal_mode()))
        return view("", CL_BLACK, false, CL_BTNFACE);
    if (KX1ser_stat().alarm == 0)
        return view("Drive-OK", CL_BLACK, true, CL_LIME);
    // Dark half of the alarm blink: KX1main_update_status toggles this flag every 500 ms or so.
    if (!has(L().flags.load(), KX1_LINK_ALARM))
        return view("", CL_BLACK, true, CL_BTNFACE);
    const std::uint32_t c = (KX1main_get_alarm() & 0x80) ? CL_RED : CL_YELLOW;
    return view(msg_qtext(msg_alarm_word, 0), c, true, c);
}

// An alarm takes precedence over the boot-loader text, and that over "Drive-OK". The boot loader
// is also shown for a drive that answers without being compatible.
KX1CellView KX1main_drive_view()
{
    const _Ser_Stat st = KX1ser_stat();
    const bool boot = st.flags & 1;
    if (running() && answering() && compatible()) {
        if (st.alarm != 0) {
            if (!has(L().flags.load(), KX1_LINK_ALARM))
                return view("", CL_RED, true, CL_BTNFACE);
            const std::uint8_t code = KX1main_get_alarm();
            const bool alarm = code & 0x80;
            // Numbers from 29 up have no name of their own and borrow entry 18, but keep their
            // number, shown one higher. Code 0x85 gives " AL - ", name 5 and [6]; code 0x23 gives
            // " WR - ", name 18 and [36].
            const unsigned n = code & 0x3F;
            const QString text = QString(alarm ? " AL - " : " WR - ") +
                                 QString::fromUtf8(msg_alarm_names[n < 29 ? n : 18][set_language()]) + " [" +
                                 QString::number(n + 1) + "]";
            return view(text, CL_RED, true, alarm ? CL_RED : CL_YELLOW);
        }
        if (boot)
            return view(boot_text(), CL_BLUE, true, CL_LIME);
        return view("Drive-OK", CL_BLACK, true, CL_LIME);
    }
    if (answering() && boot)
        return view(boot_text(), CL_BLUE, true, CL_LIME);
    return view("", CL_BLACK, false, CL_BTNFACE);
}

KX1CellView KX1stb_mode_view()
{
    if (!normal_mode())
        return view(QString::fromUtf8(state_name(5)[set_language()]), CL_BLACK, true, CL_YELLOW);
    // Indexed by the value from KX1main_update_mode_cell: 2 is lime, 3 orange, 4 yellow. Outside 1
    // to 4 the lamp takes the face colour and the text is not bold.
    static constexpr std::uint32_t lamps[5] = {CL_BTNFACE, CL_RED, CL_LIME, CL_ORANGE, CL_YELLOW};
    const unsigned t = M().mode_type;
    const bool shown = t >= 1 && t <= 4;
    return view(QString::fromUtf8(state_name(t)[set_language()]), CL_BLACK, shown, shown ? lamps[t] : CL_BTNFACE);
}

void KX1stb_draw_com_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    paint(image, cells, index, KX1stb_com_view());
}

void KX1stb_draw_alarm_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    paint(image, cells, index, KX1stb_alarm_view());
}

void KX1stb_draw_mode_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    paint(image, cells, index, KX1stb_mode_view(), 1);
}

void KX1main_draw_com_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    paint(image, cells, index, KX1main_com_view());
}

// Outside the normal mode the cell becomes a progress bar of the running transfer, or a row of
// dashes if no drive answers.
void KX1main_draw_drive_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    if (normal_mode()) {
        paint(image, cells, index, KX1main_drive_view());
        return;
    }
    if (running() && answering()) {
        const _Stb_Cell* cell = cells[index];
        QPainter p(&image->picture());
        std::uint32_t total = L().xfer.total.load(), done = L().xfer.confirmed.load();
        // Before a transfer has any counts, 0 of 0 is turned into 0 of 100, so the bar gets a
        // non-zero total and appears empty.
        if (total == 0 && done == 0)
            total = 100;
        graph_draw_progress_bar(p,
                                GRect{cell->x + 1, cell->y + 1, cell->x + cell->width - 1, cell->y + cell->height - 2},
                                0, total, done, 9);
    } else {
        StbCellPaint c(image, cells, index);
        c.text("- - - - - - -", CL_BLACK, false, 2);
    }
}

// The label takes the left, the unit the right, and the value what remains between them. Both
// outer widths are measured first so that the value cannot overlap them.
void KX1main_draw_dcbus_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    StbCellPaint c(image, cells, index);
    const GRect r{c.r.left, c.r.top, c.r.right - 2, c.r.bottom};
    const int lw = c.text_width("DC-Bus", false);
    const int u = c.text_width("V", false) + 4;
    c.text("DC-Bus", CL_BLACK, false, 0, r);
    const GRect value{r.left + lw + 1, r.top, r.right - u, r.bottom};
    if (running() && answering() && compatible() && normal_mode()) {
        // Read as a signed 16-bit number, so a raw 0xFFFF appears as -1.
        c.text(QString::number(std::int16_t(KX1ser_stat().bar_value)), CL_BLUE, true, 1, value);
        c.text("V", CL_BLACK, false, 2, GRect{r.right - u, r.top, r.right, r.bottom});
    } else {
        c.text("-----", CL_BLACK, false, 1, value);
    }
}

void KX1main_draw_fw_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    StbCellPaint c(image, cells, index);
    const int lw = c.text_width("Fir.: ", false);
    c.text("Fir.: ", CL_BLACK, false, 0, GRect{c.r.left + 2, c.r.top, c.r.right, c.r.bottom});
    GRect rest{c.r.left + 2 + lw + 2, c.r.top, c.r.right, c.r.bottom};
    if (running() && answering() && normal_mode()) {
        const _Kx1_Ident id = KX1ser_ident();
        if (!(KX1ser_stat().flags & 1)) {
            // "[mot]" needs both drive type 787544 and a cleared ident bit 0x02; any other
            // combination gives "[cdx]". While the boot loader answers, no tag is drawn.
            const QString kind = (M().drive_type != 787544 || (id.flags & 0x02)) ? "[cdx]" : "[mot]";
            c.text(kind, CL_MAROON, true, 1, rest);
            // Moves the right edge to the left of the tag, so the right-aligned version ends 2
            // pixels before it.
            rest.right -= c.text_width(kind, true) + 2;
        }
        c.text(QStringLiteral("%1.%2").arg(id.ver_major).arg(id.ver_minor, 2, 10, QChar('0')), CL_NAVY, true, 1, rest);
    } else {
        c.text("--.--", CL_GRAY, false, 2, rest);
    }
}

// Three states once a drive answers: a grey "S" with nothing changed, a red boxed "S" for changed
// data, and a navy boxed "A" when settings bit 0x02 is on. That bit wins over the change mark,
// matching KX1main_check_changed, which does not compare while it is set.
void KX1main_draw_store_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    StbCellPaint c(image, cells, index);
    if (!(running() && answering() && normal_mode())) {
        c.text("-", CL_GRAY, false, 2);
        return;
    }
    const bool store = SetDat.kx1_flags & 0x02;
    if (!store && !(L().main_state.load() & MAIN_DATA_CHANGED)) {
        c.text("S", CL_GRAY, false, 2);
        return;
    }
    c.p.setPen(ui_color(store ? CL_NAVY : CL_RED));
    _Bevel_Box box;
    box.canvas = &c.p;
    box.left = c.r.left;
    box.top = c.r.top;
    box.right = c.r.right;
    box.bottom = c.r.bottom;
    box.face = CL_BTNFACE;
    box.width = 1;
    box.raised = 1;
    box.align = 2;
    box.caption = store ? "A" : "S";
    graph_draw_bevel_box(box);
}

namespace {
// The cells need static storage because the table below holds their addresses.
_Stb_Cell cell_com{0, 0, 0, 150, KX1main_draw_com_cell};
_Stb_Cell cell_drive{0, 0, 0, 220, KX1main_draw_drive_cell};
_Stb_Cell cell_mode{0, 0, 0, 85, KX1stb_draw_mode_cell};
_Stb_Cell cell_dcbus{0, 0, 0, 100, KX1main_draw_dcbus_cell};
_Stb_Cell cell_fw{0, 0, 0, 105, KX1main_draw_fw_cell};
_Stb_Cell cell_store{0, 0, 0, 20, KX1main_draw_store_cell};
}  // namespace

// Ends with a null pointer. The order is also the numbering used by redraw_cell:
// KX1main_update_status repaints 0 and 1, KX1main_update_mode_cell repaints 2, so moving a cell
// means changing those calls too.
_Stb_Cell* KX1main_stb_cells[7] = {&cell_com, &cell_drive, &cell_mode, &cell_dcbus, &cell_fw, &cell_store, nullptr};
