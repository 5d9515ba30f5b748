// KX2 main window: link and drive state in the status bars, the edit-state byte, and
// the 20 ms status step with the work that follows a whole-image read.
#include <QPainter>
#include <cstring>

#include "cam/KX2Camx.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "core/Graph_draw.h"
#include "core/Messaggi.h"
#include "core/Stbarx.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_status.h"
#include "kx2/main/KX2main_panels.h"
#include "kx2/main/KX2main_texts.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/calib/KX2pos_quote_test.h"
#include "kx2/main/KX2main_standins.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/service/KX2Allarmi.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "oscx/Oscx.h"
#include "oscx/Oscxset.h"

using kx2::A;
using kx2::L;

namespace {

// Image flags owned by the display.
constexpr std::uint8_t IMG_ALARM_BLINK = 0x01, IMG_ALARM_SHOWN = 0x02;
// Link flags owned by the display.
constexpr std::uint8_t LNK_OK_SHOWN = 0x02, LNK_ER_BLINK = 0x10, LNK_SEEN_COMPATIBLE = 0x80;

// True when at least one bit of `bit` is set, so a two-bit mask asks "either of them", as the
// loss-of-answer branch of KX2main_update_status does.
bool has(std::uint8_t flags, std::uint8_t bit) { return (flags & bit) != 0; }

using Cell = StbCellPaint;

// Fetches the status anew on each call. A function that tests several fields keeps one copy in a
// local, so that its decisions rest on the same reading.
_Drv_Stat status() { return KX2com_get_status(); }

// Answering and compatible are separate tests: a drive can answer without being compatible, and
// the bootloader case in KX2main_drive_view relies on that difference.
bool answering() { return has(L().flags.load(), LNK_CONNECTED); }
bool compatible() { return has(L().flags.load(), LNK_COMPATIBLE); }
bool running() { return L().link_state.load() == 2; }
// When this is false, the drive cell draws the progress of a transfer instead of the drive state.
bool normal_mode() { return L().link_mode.load() == 1; }

void redraw_all(TKX2Form_main* form)
{
    // Entry 0 is redrawn here because KX2main_redraw_status_bars starts at entry 1; the two
    // together cover the whole array and the scope bar.
    if (Qx.kx2.stb[0])
        Qx.kx2.stb[0]->redraw();
    KX2main_redraw_status_bars(form);
}

QString alarm_text_storage;
std::uint32_t alarm_colour_storage = 0;
}  // namespace

static _Stb_Cell cell_com{0, 0, 0, 150, KX2main_draw_com_cell};
static _Stb_Cell cell_drive{0, 0, 0, 198, KX2main_draw_drive_cell};
static _Stb_Cell cell_state{0, 0, 0, 85, KX2stb_draw_drive_state};
static _Stb_Cell cell_dcbus{0, 0, 0, 100, KX2main_draw_dcbus_cell};
static _Stb_Cell cell_firmware{0, 0, 0, 75, KX2main_draw_firmware_cell};
static _Stb_Cell cell_store{0, 0, 0, 20, KX2main_draw_store_cell};
// The order is a contract: KX2main_redraw_main_cell is called with 0 for the link cell and 1 for
// the drive cell. Moving an entry means changing those calls too.
_Stb_Cell* KX2main_stb_cells[7] = {&cell_com,      &cell_drive, &cell_state, &cell_dcbus,
                                   &cell_firmware, &cell_store, nullptr};

void KX2main_set_alarm_panel(const QString& text, std::uint32_t colour)
{
    alarm_text_storage = text;
    alarm_colour_storage = colour;
    KX2allarmi_set_alarm_panel(text, colour);
}

// Reduces the alarm bits to one code byte. Its readers take bit 0x80 as a stopping alarm (red)
// against a warning (yellow), and the low six bits as a zero-based index into the alarm names.
std::uint8_t KX2main_get_alarm() { return busx_alarm_code(status().alarms); }

namespace {
KX2CellView view(const QString& text, std::uint32_t colour, bool bold, std::uint32_t indicator)
{
    return KX2CellView{text, colour, bold, indicator};
}

// Text goes first and the indicator after it. The inset moves only the left edge of the text
// rectangle, and the indicator is not affected by it.
void paint(Uimage* image, _Stb_Cell** cells, std::uint16_t index, const KX2CellView& v, int inset = 0)
{
    Cell c(image, cells, index);
    c.text(v.text, v.colour, v.bold, 0, GRect{c.r.left + inset, c.r.top, c.r.right, c.r.bottom});
    c.indicator(v.indicator);
}

// The caller decides what counts as OK: the main window passes answering(), the other bars pass
// compatible(). An answering but incompatible drive therefore reads "COM - OK" in the first and
// blinks "COM - ER" in the others.
KX2CellView com_view(bool ok)
{
    if (ok)
        return view("COM - OK", CL_BLACK, true, CL_LIME);
    // The blink phase is only read here. The status steps toggle it and ask for the redraw, so
    // painting twice within one phase gives the same picture.
    const bool on = has(L().flags.load(), LNK_ER_BLINK);
    return view(on ? "COM - ER" : "", CL_RED, true, on ? CL_RED : CL_BTNFACE);
}
}  // namespace

KX2CellView KX2main_com_view()
{
    if (!running())
        return view("COM - OFF", CL_BLACK, false, CL_BTNFACE);
    return com_view(answering());
}

KX2CellView KX2stb_com_view()
{
    // Outside normal mode this view reports the link as off, while KX2main_com_view goes on
    // showing its real state.
    if (!running() || !normal_mode())
        return view("COM - OFF", CL_BLACK, false, CL_BTNFACE);
    return com_view(compatible());
}

KX2CellView KX2main_drive_view()
{
    // Cases are tried in order of urgency: an alarm hides the bootloader notice, which in turn
    // hides "Drive-OK".
    const _Drv_Stat st = status();
    if (running() && answering() && compatible()) {
        if (st.alarms != 0) {
            const std::uint8_t code = KX2main_get_alarm();
            const bool stop = code & 0x80;
            // The dark half of the blink: the cell is left empty until the status step toggles the
            // flag again.
            if (!has(L().image_flags.load(), IMG_ALARM_BLINK))
                return view("", CL_RED, true, CL_BTNFACE);
            // Code 0x85 gives stop = true and n = 5, so the cell reads " AL - ", name number 5 and
            // "[6]" on red. Code 0x05 gives " WR - " with the same name and number on yellow. The
            // printed number is one above the index.
            const unsigned n = code & 0x3F;
            const QString text = QString(stop ? " AL - " : " WR - ") +
                                 QString::fromUtf8(msg_alarm_names[n][set_language()]) + " [" + QString::number(n + 1) +
                                 "]";
            return view(text, CL_RED, true, stop ? CL_RED : CL_YELLOW);
        }
        if (st.state & DRV_BOOT)
            return view("BootLoader Control", CL_BLUE, true, CL_LIME);
        return view("Drive-OK", CL_BLACK, true, CL_LIME);
    }
    // A drive in its bootloader may fail the compatibility test, and it is still announced here as
    // long as it answers.
    if (answering() && !compatible() && (st.state & DRV_BOOT))
        return view("BootLoader Control", CL_BLUE, true, CL_LIME);
    return view("", CL_BLACK, false, CL_BTNFACE);
}

KX2CellView KX2stb_alarm_view()
{
    // Shorter form of KX2main_drive_view: it shows the general alarm word instead of the name and
    // number, and has no bootloader case.
    if (!(running() && compatible() && normal_mode()))
        return view("", CL_BLACK, false, CL_BTNFACE);
    if (status().alarms == 0)
        return view("Drive-OK", CL_BLACK, true, CL_LIME);
    if (!has(L().image_flags.load(), IMG_ALARM_BLINK))
        return view("", CL_BLACK, true, CL_BTNFACE);
    const std::uint32_t c = (KX2main_get_alarm() & 0x80) ? CL_RED : CL_YELLOW;
    return view(msg_qtext(msg_alarm_word, 0), c, true, c);
}

KX2CellView KX2stb_drive_state_view()
{
    // Outside normal mode the state is replaced by 5, whatever drive_state holds. State 0 keeps
    // its text but gets neither bold type nor a coloured indicator; a value above 5 gives an empty
    // text and never reaches the tables.
    const std::uint8_t state = normal_mode() ? A().drive_state : 5;
    static constexpr std::uint32_t colours[6] = {CL_BTNFACE, CL_RED, CL_LIME, CL_ORANGE, CL_YELLOW, CL_YELLOW};
    const bool shown = state >= 1 && state <= 5;
    const QString text = state <= 5 ? QString::fromUtf8(msg_drive_states[state][set_language()]) : QString();
    return view(text, CL_BLACK, shown, shown ? colours[state] : CL_BTNFACE);
}

void KX2main_draw_com_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    paint(image, cells, index, KX2main_com_view());
}

void KX2stb_draw_com_state(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    paint(image, cells, index, KX2stb_com_view());
}

void KX2main_draw_drive_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    // The cell has three faces: drive state in normal mode, a progress bar while another mode has
    // an answering drive, and dashes when there is no such drive.
    if (normal_mode()) {
        paint(image, cells, index, KX2main_drive_view());
        return;
    }
    if (running() && answering()) {
        const _Stb_Cell* cell = cells[index];
        QPainter p(&image->picture());
        std::uint32_t total = L().xfer.total, done = L().xfer.confirmed.load();
        // Before a transfer has announced its size both counters are zero. A total of 100 then
        // gives the bar a real range, 0 to 100, at position 0, instead of a range without length.
        if (total == 0 && done == 0)
            total = 100;
        graph_draw_progress_bar(p,
                                GRect{cell->x + 1, cell->y + 1, cell->x + cell->width - 1, cell->y + cell->height - 2},
                                0, total, done, 9);
    } else {
        Cell c(image, cells, index);
        c.text("- - - - - - -", CL_BLACK, false, 2);
    }
}

void KX2stb_draw_alarm_state(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    paint(image, cells, index, KX2stb_alarm_view());
}

void KX2stb_draw_drive_state(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    paint(image, cells, index, KX2stb_drive_state_view(), 1);
}

// The unit takes its measured width plus 4 at the right, the label its own width at the left, and
// the value gets what remains. With a cell from 0 to 100, a label of 40 and a unit of 8, r ends at
// 98, u is 12, the value spans 41 to 86 and the unit 86 to 98.
void KX2main_draw_dcbus_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    Cell c(image, cells, index);
    const GRect r{c.r.left, c.r.top, c.r.right - 2, c.r.bottom};
    int lw = 0, lh = 0, uw = 0, uh = 0;
    graph_draw_text_size("DC-Bus", c.p.font(), lw, lh);
    graph_draw_text_size("V", c.p.font(), uw, uh);
    const int u = uw + 4;
    c.text("DC-Bus", CL_BLACK, false, 0, r);
    const GRect value{r.left + lw + 1, r.top, r.right - u, r.bottom};
    if (running() && answering() && compatible() && normal_mode()) {
        c.text(QString::number(status().dc_bus), CL_BLUE, true, 1, value);
        c.text("V", CL_BLACK, false, 2, GRect{r.right - u, r.top, r.right, r.bottom});
    } else {
        // Without a compatible drive in normal mode dashes replace the number, so an old reading
        // cannot pass for a live one.
        c.text("-----", CL_BLACK, false, 1, value);
    }
}

void KX2main_draw_firmware_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    Cell c(image, cells, index);
    int lw = 0, lh = 0;
    graph_draw_text_size("Fir.: ", c.p.font(), lw, lh);
    c.text("Fir.: ", CL_BLACK, false, 0, GRect{c.r.left + 1, c.r.top, c.r.right, c.r.bottom});
    const GRect value{c.r.left + 2 + lw + 2, c.r.top, c.r.right, c.r.bottom};
    // Compatibility is not required here, so the version of an incompatible drive can still be
    // read from the bar.
    if (running() && answering() && normal_mode()) {
        std::uint8_t major, minor;
        {
            // Both bytes are copied under one lock so that major and minor come from the same
            // identification; the drawing is done after the lock is released.
            std::lock_guard<std::mutex> g(L().data_lock);
            major = L().ident[16];
            minor = L().ident[17];
        }
        // The minor number is padded to two digits: 3 and 7 give "3.07", which keeps it apart from
        // 3.70.
        c.text(QStringLiteral("%1.%2").arg(major).arg(minor, 2, 10, QChar('0')), CL_NAVY, true, 2, value);
    } else {
        c.text("--.--", CL_GRAY, false, 2, value);
    }
}

void KX2main_draw_store_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    Cell c(image, cells, index);
    if (running() && answering() && normal_mode()) {
        // Bit 0x02 of the settings wins over the unsaved mark 0x40: a navy "A" for the first, a
        // red "S" for the second. With neither set, the "S" is plain and grey.
        const bool store = SetDat.kx2_flags & 0x02;
        if (store || (A().main_flags & 0x40)) {
            QFont f = c.p.font();
            f.setBold(true);
            c.p.setFont(f);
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
        } else {
            c.text("S", CL_GRAY, false, 2);
        }
    } else {
        c.text("-", CL_GRAY, false, 2);
    }
}

void KX2main_redraw_main_cell(std::uint16_t cell)
{
    // A null entry means that the bar is not there, so the request is dropped.
    if (Qx.kx2.stb[0])
        Qx.kx2.stb[0]->redraw_cell(cell);
}

void KX2main_redraw_status_bars(TKX2Form_main*)
{
    // Starts at 1 because entry 0 is the main window's bar; callers that want it as well use
    // redraw_all or KX2main_redraw_main_cell.
    for (std::size_t i = 1; i < std::size(Qx.kx2.stb); ++i)
        if (Qx.kx2.stb[i])
            Qx.kx2.stb[i]->redraw();
    if (oscx_stbar())
        oscx_stbar()->redraw();
}

namespace {
_Page_Node* current_node(int image) { return Qx.kx2.cur_node[image]; }

// One place passes the byte to the shown page, the drive buttons and the cam window, so they
// cannot work from different edit states.
void hand_edit_state(std::uint8_t e)
{
    page_set_edit_state(current_node(0), e);
    KX2main_update_drive_buttons(e);
    KX2cam_set_enable(KX2Form_Camx, e);
}
}  // namespace

// Mode 0 clears the state for a drive that is gone, mode 1 recomputes it unconditionally, and mode
// 2 recomputes only when something relevant has changed. Mode 2 suits the periodic step, since it
// returns before touching any panel.
void KX2main_update_edit_state(TKX2Form_main*, int mode)
{
    if (mode == 0) {
        A().edit_state = 0;
        hand_edit_state(0);
        KX2main_layout_remote_panel();
        KX2main_show_control_type();
        return;
    }
    const _Drv_Stat st = status();
    const bool bus_control = st.master & 0x02;
    if (mode == 2) {
        // Flag 0x10 holds the inverse of bus control, hence the negation. Compatibility is not
        // part of this comparison; the status step uses mode 2 only while the drive is compatible.
        const bool same = (st.state & 0x60) == (A().stat_copy[0] & 0x60) &&
                          bool(A().main_flags & 0x10) == !bus_control && st.ctrl_type == A().ctrl_type_copy &&
                          A().bus_type[0] == A().bus_type_copy;
        if (same)
            return;
    }
    // Only bits 0x60 are taken over. The status step tracks DRV_BOOT in the same byte and must
    // still find its own old value there.
    A().stat_copy[0] = std::uint8_t((A().stat_copy[0] & ~0x60) | (st.state & 0x60));
    if (A().bus_type[0] != A().bus_type_copy || st.ctrl_type != A().ctrl_type_copy) {
        A().bus_type_copy = A().bus_type[0];
        A().ctrl_type_copy = st.ctrl_type;
        KX2main_show_control_type();
    }
    A().main_flags = std::uint8_t(A().bus_type_copy ? (A().main_flags | 0x20) : (A().main_flags & ~0x20));
    // Bit 0x10 set means that the PC, not the bus, has control. It ends up as bit 8 of the edit
    // state below.
    if (bus_control)
        A().main_flags = std::uint8_t(A().main_flags & ~0x10);
    else
        A().main_flags = std::uint8_t(A().main_flags | 0x10);
    // With the PC in control a Profidrive master asks for control by PLC (STW1 bit 10);
    // the remote-control actions send the word.
    if (!bus_control && (A().bus_type[0] == KX2_BUS_PROFINET || A().bus_type[0] == KX2_BUS_PROFIBUS))
        KX2rt.prf_967 = std::uint16_t(KX2rt.prf_967 | 0x0400);
    KX2main_layout_remote_panel();
    // Bit 1 stands for a compatible drive, 2 and 4 for status bits 0x20 and 0x40, and 8 for
    // control by the PC. A compatible drive with 0x20 set, 0x40 clear and the PC in control gives
    // 1 + 2 + 8 = 11.
    A().edit_state = std::uint8_t((compatible() ? 1 : 0) | ((A().stat_copy[0] & 0x20) ? 2 : 0) |
                                  ((A().stat_copy[0] & 0x40) ? 4 : 0) | ((A().main_flags & 0x10) ? 8 : 0));
    hand_edit_state(A().edit_state);
}

void KX2main_check_unsaved(TKX2Form_main* form)
{
    // The cheap tests come first, because the status step calls this each time it finds a loaded
    // image. Once 0x40 is set the images are no longer compared; the mark stays until other code
    // clears it, as the link-off branch of KX2main_update_status does.
    if (!form || !has(L().image_flags.load(), IMG_READY) || !answering() || (SetDat.kx2_flags & 0x02) ||
        (A().main_flags & 0x40))
        return;
    bool differs;
    {
        // The lock covers the comparison only. It must be released before the redraw, since the
        // painter of the firmware cell takes the same std::mutex, which one thread cannot lock
        // twice.
        std::lock_guard<std::mutex> g(L().data_lock);
        differs = std::memcmp(&Qx.kx2.par[0], &Qx.kx2.par[2], sizeof(_Kx2_Par)) != 0;
    }
    if (differs) {
        A().main_flags |= 0x40;
        if (Qx.kx2.stb[0])
            Qx.kx2.stb[0]->redraw();
    }
}

namespace {
// Live values of the main window: the image fields that the status step copies from
// the polled image 4 into image 0, as (offset, bytes) runs.
struct LiveRun {
    // Counted in bytes from the start of the raw image, so the same run addresses the same field
    // in image 0 and in image 4.
    std::uint16_t offset;
    std::uint16_t bytes;
};
// The run of one named field.
#define LIVE_RUN(field)                                                                                                \
    LiveRun { std::uint16_t(KX2_OFF(field)), std::uint16_t(KX2_SIZE(field)) }
// The run from the first byte of `first` to the last byte of `last`.
#define LIVE_RUN_TO(first, last)                                                                                       \
    LiveRun { std::uint16_t(KX2_OFF(first)), std::uint16_t(KX2_OFF(last) + KX2_SIZE(last) - KX2_OFF(first)) }
constexpr LiveRun run_io_options = LIVE_RUN(io_options);
// Runs are grouped by what has to be refreshed when they change. KX2main_poll_live_values names
// the elements of these arrays one by one, so a run added here must be added there too, or it is
// polled but not taken over.
constexpr LiveRun run_outputs[] = {LIVE_RUN(setting_out), LIVE_RUN_TO(setting_out4, setting_out6)};
constexpr LiveRun run_modbus[] = {LIVE_RUN(mdb_input_func), LIVE_RUN(mdb_input_func_hi), LIVE_RUN(speed_ref_type),
                                  LIVE_RUN(pos_management)};
constexpr LiveRun run_can_probe = LIVE_RUN(can_touch_probe_function);
constexpr LiveRun run_can_inputs = LIVE_RUN(can_setting_in);
constexpr LiveRun run_pn_probe = LIVE_RUN(prf_touch_probe_function);
constexpr LiveRun run_pn_inputs[] = {LIVE_RUN(prf_setting_in), LIVE_RUN_TO(prf_setting_in6, prf_setting_in7)};
#undef LIVE_RUN_TO
#undef LIVE_RUN

// The polled list: one entry per dictionary row that exists for the bus type inside
// the runs, each with its own width. Two buffers: a list read still pending on the
// link keeps reading the old one while the new one is built.
struct LiveList {
    // The capacity is a hard limit: add_run stops without notice at 40 entries, and any rows left
    // over are not polled.
    _Obj_Item items[40];
    LiveRun spans[40];  // the image bytes each entry lands in
    std::uint16_t count = 0;
};
LiveList live_lists[2];
// Index of the list in use; the other one is free to be rebuilt. fill_live_lists flips it as its
// last act.
int live_cur = 0;

const LiveList& live() { return live_lists[live_cur]; }

// Adds the rows found in a run; an offset without a row is skipped byte by byte.
void add_run(LiveList& l, std::uint16_t bus, LiveRun run)
{
    // The loop header does not advance pos; the body does, by one byte where no row is found and
    // by the row's width otherwise.
    for (std::uint16_t pos = run.offset; pos < run.offset + run.bytes && l.count < std::size(l.items);) {
        int row = -1;
        std::uint8_t cls = 0;
        const _Obj_Rec* t = KX2bus_lookup(bus, Qx.kx2.par[0].raw + pos, &row, nullptr, &cls);
        // The width in bytes sits in the top three bits of the attribute: 0x42 >> 5 gives 2. A row
        // of width 0 is treated like a missing row, which also keeps the loop moving.
        const unsigned width = t && row >= 0 ? (t[row].attribute >> 5) & 7u : 0;
        if (width == 0) {
            ++pos;
            continue;
        }
        _Obj_Item& it = l.items[l.count];
        it = _Obj_Item{};
        it.index = t[row].index;
        it.subindex = std::uint8_t(t[row].subindex);
        it.cls = cls;
        it.attribute = t[row].attribute;
        it.flags = t[row].flags;
        // The entry names image 0 as its variable but lets the answer land in image 4. Image 0
        // therefore changes only when take_polled copies the bytes, and that is how a change is
        // noticed.
        it.variable = Qx.kx2.par[0].raw + pos;
        it.landing = Qx.kx2.par[4].raw + pos;
        l.spans[l.count++] = LiveRun{pos, std::uint16_t(width)};
        // Goes straight to the byte after this entry: a two-byte row at 100 continues at 102, so
        // no row is added twice from its inner bytes.
        pos = std::uint16_t(pos + width);
    }
}

void fill_live_lists()
{
    const std::uint16_t bus = A().bus_type[0];
    // Builds into the buffer that is not in use. The bus type must already be current, because it
    // selects both the runs and the dictionary; a type above 4 leaves the list empty.
    LiveList& l = live_lists[live_cur ^ 1];
    l.count = 0;
    if (bus <= 4) {
        add_run(l, bus, run_io_options);
        for (LiveRun r : run_outputs)
            add_run(l, bus, r);
    }
    if (bus <= 1) {
        for (LiveRun r : run_modbus)
            add_run(l, bus, r);
    } else if (bus <= 3) {
        add_run(l, bus, run_can_probe);
        add_run(l, bus, run_can_inputs);
    } else if (bus == 4) {
        add_run(l, bus, run_pn_probe);
        for (LiveRun r : run_pn_inputs)
            add_run(l, bus, r);
    }
    // Flipped only after the list is complete, so live() does not hand out a half-built one.
    live_cur ^= 1;
}

void image_loaded(TKX2Form_main* form)
{
    // The bus type comes first: the dictionary choice, the polled list and the edit state below
    // all depend on it.
    A().bus_type[0] = KX2get_bus_type(0);
    KX2bus_set_current_type(A().bus_type[0]);
    KX2main_follow_product_id();
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        // Image 4 starts equal to image 0. Otherwise the first take_polled would see old bytes as
        // a change and copy them over the data just read.
        Qx.kx2.par[4] = Qx.kx2.par[0];
    }
    KX2main_set_title();
    A().size_code = Qx.kx2.par[0].f.drive_size;
    // Takes bits 1 and 2: drive_options 0x05 gives (0x05 >> 1) & 3 = 2.
    A().voltage_class = std::uint8_t((Qx.kx2.par[0].f.drive_options >> 1) & 3);
    L().flash_state.fetch_or(FLASH_MISMATCH);
    if (form) {
        for (QToolButton* b : {form->BitBtn_preview, form->BitBtn_print, form->BitBtn_salva_dati_drive,
                               form->BitBtn_salva_dati_motor, form->BitBtn_oscx})
            b->setEnabled(true);
        for (QAction* a :
             {form->Menu_AnteprimadiStampa, form->Menu_Stampa, form->Menu_Salva_Drive, form->Menu_Salva_Motore})
            a->setEnabled(true);
    }
    KX2main_refresh_io_panels();
    fill_live_lists();
    // Inverting each remembered byte makes it differ from the value it stood for, so later
    // comparisons report a change even when the new drive has the same state as the last.
    for (auto& b : A().stat_copy)
        b = std::uint8_t(~b);
    if (current_node(0)) {
        KX2tree_update_bus(0);  // may replace the shown page
        // The node is fetched again because the call above can change it; a pointer kept from the
        // earlier test could be out of date.
        if (_Page_Node* now = current_node(0)) {
            page_set_texts(now, 0);
            page_show_values(now, 0);
        }
    }
    KX2main_show_units();
    KX2main_update_live_values(1);
    KX2main_update_edit_state(form, 1);
    KX2main_update_io_images(1);
    oscxset_apply_motor_scaling(Qx.osc.cfg);
    KX2main_clear_bus_ctrl_word();
    if (KX2Form_pos_quote_test)  // the drive now holds what it held before: the test set-up again
        KX2Form_pos_quote_test->FormShow();
    redraw_all(form);
    // Done last. While IMG_READ_DONE stands, the status step would load the image again on each
    // pass; with it cleared and IMG_READY set, the next pass goes on to polling. The atomic
    // operations change these bits without disturbing the others in the byte.
    L().image_flags.fetch_and(std::uint8_t(~IMG_READ_DONE));
    L().image_flags.fetch_or(IMG_READY);
}

void go_offline_panels(TKX2Form_main* form)
{
    // Supervision is ended before the displays are cleared. The scope button, disabled at the end,
    // is enabled again by image_loaded.
    KX2main_supervise_remote(false);  // a drive that is gone cannot be run from the PC
    KX2main_update_live_values(0);
    KX2main_update_io_images(0);
    KX2main_update_edit_state(form, 0);
    if (form)
        form->BitBtn_oscx->setEnabled(false);
}
}  // namespace

// Each pass takes one of three paths: the drive answers, the link runs without an answer, or the
// link has stopped. The LNK_ flags remember what has been shown, so that the work of a transition
// is done once and not on every pass.
void KX2main_update_status(TKX2Form_main* form)
{
    const std::int64_t now = clock_now_ms();
    if (running() && answering()) {
        if (!has(L().flags.load(), LNK_OK_SHOWN)) {
            L().flags.fetch_or(LNK_OK_SHOWN);
            redraw_all(form);
            KX2main_set_alarm_panel("DRIVE - OK", CL_GREEN);
        }
        // A newly identified drive selects its product line before its image arrives.
        if (const std::uint32_t id = KX2bus_product_id.load();
            has(L().flags.load(), LNK_IDENTIFIED) && id != A().followed_product) {
            // Remembering the id keeps the product line from being selected again on each pass.
            // Both loss branches reset it to 0, so the same drive is followed anew when it
            // returns.
            A().followed_product = id;
            KX2main_follow_product_id();
        }
        const _Drv_Stat st = status();
        // Compares only the boot bit and stores only that bit; the edit state looks after 0x60 in
        // the same byte.
        if ((st.state & DRV_BOOT) != (A().stat_copy[0] & DRV_BOOT)) {
            A().stat_copy[0] = std::uint8_t((A().stat_copy[0] & ~DRV_BOOT) | (st.state & DRV_BOOT));
            KX2main_redraw_status_bars(form);
            KX2main_redraw_main_cell(1);
        }
        if (compatible()) {
            // Records that panels may hold live data, so that the branch for a lost answer knows
            // there is something to clear.
            L().flags.fetch_or(LNK_SEEN_COMPATIBLE);
            KX2main_supervise_remote(true);
            // A finished read is handled before polling and excludes it in that pass, since the
            // polled list must first be rebuilt for the new image.
            if (has(L().image_flags.load(), IMG_READ_DONE)) {
                image_loaded(form);
            } else if (has(L().image_flags.load(), IMG_READY)) {
                KX2main_check_unsaved(form);
                KX2main_update_io_images(2);
                KX2main_update_edit_state(form, 2);
                KX2main_update_live_values(2);
                KX2main_poll_live_values(form);
            }
            if (st.alarms != 0) {
                L().image_flags.fetch_or(IMG_ALARM_SHOWN);
                if (now - A().t_alarm_blink > 500) {
                    A().t_alarm_blink = now;
                    // fetch_xor returns the flags from before the toggle, so the negation gives
                    // the new phase: bit clear before means `on` is true now, and the word is
                    // shown.
                    const bool on = !has(L().image_flags.fetch_xor(IMG_ALARM_BLINK), IMG_ALARM_BLINK);
                    KX2main_redraw_status_bars(form);
                    KX2main_redraw_main_cell(1);
                    KX2main_set_alarm_panel(on ? msg_qtext(msg_alarm_word, 0) : QString(), CL_RED);
                }
            } else if (has(L().image_flags.load(), IMG_ALARM_SHOWN)) {
                L().image_flags.fetch_and(std::uint8_t(~IMG_ALARM_SHOWN));
                KX2main_redraw_status_bars(form);
                KX2main_redraw_main_cell(1);
                KX2main_set_alarm_panel("DRIVE - OK", CL_GREEN);
            }
        }
    } else if (running()) {
        // Either flag is enough, so a drive that answered but never became compatible is cleaned
        // up as well. Clearing both makes this a single action per loss.
        if (has(L().flags.load(), LNK_SEEN_COMPATIBLE | LNK_OK_SHOWN)) {
            L().flags.fetch_and(std::uint8_t(~(LNK_SEEN_COMPATIBLE | LNK_OK_SHOWN)));
            A().followed_product = 0;
            KX2main_close_link_dialogs();
            redraw_all(form);
            go_offline_panels(form);
            L().image_flags.fetch_and(std::uint8_t(~IMG_ALARM_SHOWN));
            redraw_all(form);
        }
        // Unlike the block above, the blink continues for as long as the answer is missing,
        // changing phase after more than 500 ms.
        if (now - A().t_com_blink > 500) {
            A().t_com_blink = now;
            const bool on = !has(L().flags.fetch_xor(LNK_ER_BLINK), LNK_ER_BLINK);
            KX2main_redraw_main_cell(0);
            KX2main_redraw_status_bars(form);
            KX2main_set_alarm_panel(on ? "COM - ER" : "", CL_RED);
        }
    } else if (has(L().flags.load(), LNK_STARTED)) {
        // Clearing LNK_STARTED below makes this a single pass after the link has stopped. Calls
        // that depend on the flags, such as the redraw, come after they are cleared.
        KX2main_close_link_dialogs();
        L().flags.fetch_and(
            std::uint8_t(~(LNK_CONNECTED | LNK_OK_SHOWN | LNK_STARTED | LNK_COMPATIBLE | LNK_SEEN_COMPATIBLE)));
        L().image_flags.fetch_and(std::uint8_t(~(IMG_READY | IMG_READ_DONE)));
        // The unsaved mark belongs to the connection that has ended; without this, the next drive
        // would start with a red "S".
        A().main_flags = std::uint8_t(A().main_flags & ~0x40);
        A().followed_product = 0;
        if (form)
            form->BitBtn_oscx->setEnabled(false);
        redraw_all(form);
        KX2main_update_live_values(0);
        KX2main_update_io_images(0);
        KX2main_set_alarm_panel("COM - OFF", CL_BLACK);
        KX2allarmi_clear_list();
        std::memset(A().stat_copy, 0xFF, sizeof A().stat_copy);
        KX2main_supervise_remote(false);
        KX2main_update_edit_state(form, 0);
    }
    if (running()) {
        // Only a difference counts, not a direction, so the marker may wrap round without a redraw
        // being missed.
        const std::uint8_t marker = L().refresh_marker.load();
        if (marker != A().flash_marker_seen) {
            A().flash_marker_seen = marker;
            KX2main_redraw_main_cell(0);
            KX2main_redraw_status_bars(form);
        }
    }
    KX2main_update_drive_state();
}

// Reduced step that keeps the link display and the progress bar going. It reads no image, polls no
// values and leaves the edit state alone.
void KX2main_update_status_prog(TKX2Form_main* form)
{
    const std::int64_t now = clock_now_ms();
    if (running() && answering()) {
        if (!has(L().flags.load(), LNK_OK_SHOWN)) {
            KX2main_set_alarm_panel("DRIVE - OK", CL_GREEN);
            L().flags.fetch_or(LNK_OK_SHOWN);
            KX2main_redraw_main_cell(0);
            KX2main_redraw_status_bars(form);
        }
    } else if (running()) {
        // Cleared on each pass without an answer, so the first answer afterwards announces "DRIVE
        // - OK" again.
        L().flags.fetch_and(std::uint8_t(~LNK_OK_SHOWN));
        if (now - A().t_com_blink > 500) {
            A().t_com_blink = now;
            const bool on = !has(L().flags.fetch_xor(LNK_ER_BLINK), LNK_ER_BLINK);
            KX2main_redraw_main_cell(0);
            KX2main_redraw_status_bars(form);
            KX2main_set_alarm_panel(on ? "COM - ER" : "", CL_RED);
        }
    } else if (has(L().flags.load(), LNK_OK_SHOWN)) {
        L().flags.fetch_and(std::uint8_t(~LNK_OK_SHOWN));
        KX2main_redraw_status_bars(form);
    }
    const std::uint32_t done = L().xfer.confirmed.load();
    // Tests for inequality rather than growth, so a new transfer that starts again from zero also
    // repaints the bar.
    if (done != A().prog_done_shown) {
        A().prog_done_shown = done;
        KX2main_redraw_main_cell(1);
    }
}

namespace {
// Copies into image 0 the polled bytes of image 4 that lie in the runs, when any of
// them differ; true when they did. Bytes the list does not poll stay as they are.
bool take_polled(std::initializer_list<LiveRun> runs)
{
    const LiveList& l = live();
    // Visits the entries that lie wholly inside one of the runs. For a run of 4 bytes at 100, an
    // entry of 2 bytes at 102 ends at 104 and counts; one at 103 would end at 105 and is passed
    // over.
    auto polled = [&](auto&& each) {
        for (std::uint16_t i = 0; i < l.count; ++i)
            for (const LiveRun& r : runs)
                if (l.spans[i].offset >= r.offset && l.spans[i].offset + l.spans[i].bytes <= r.offset + r.bytes)
                    each(l.spans[i]);
    };
    // One lock spans both the comparison and the copy, so the bytes copied are the ones that were
    // compared, provided the writer holds the same lock.
    std::lock_guard<std::mutex> g(L().data_lock);
    bool differs = false;
    polled([&](LiveRun s) {
        differs = differs || std::memcmp(Qx.kx2.par[0].raw + s.offset, Qx.kx2.par[4].raw + s.offset, s.bytes) != 0;
    });
    if (differs)
        polled([&](LiveRun s) { std::memcpy(Qx.kx2.par[0].raw + s.offset, Qx.kx2.par[4].raw + s.offset, s.bytes); });
    return differs;
}

// The next I/O image update finds a change and redraws.
void force_io_redraw() { A().stat_copy[2] = std::uint8_t(~A().stat_copy[2]); }
}  // namespace

void KX2main_poll_live_values(TKX2Form_main*)
{
    // First takes over what earlier reads have brought, then asks for the next one at the end. A
    // value thus reaches image 0 on a later pass than the one that requested it.
    if (take_polled({run_io_options})) {
        force_io_redraw();
        KX2main_refresh_io_panels();
    }
    if (take_polled({run_outputs[0], run_outputs[1]}))
        force_io_redraw();
    const std::uint16_t bus = A().bus_type[0];
    if (bus <= 1) {
        if (take_polled({run_modbus[0], run_modbus[1], run_modbus[2], run_modbus[3]})) {
            force_io_redraw();
            KX2main_refresh_io_panels();
        }
    } else if (bus <= 3) {
        // Evaluated into a local on purpose: written directly after `||`, this call would be
        // skipped whenever the inputs had changed, and its bytes would not be copied in that pass.
        const bool probe = take_polled({run_can_probe});
        if (take_polled({run_can_inputs}) || probe)
            force_io_redraw();
    } else if (bus == 4) {
        const bool probe = take_polled({run_pn_probe});
        if (take_polled({run_pn_inputs[0], run_pn_inputs[1]}) || probe)
            force_io_redraw();
    }
    const std::int64_t now = clock_now_ms();
    // Limits the requests. With passes 20 ms apart, 20 and 40 are too early and the third, at 60
    // ms, sends the next read.
    if (now - A().t_list_read < 51)
        return;
    // The test for an empty list also protects items[0], whose class is passed for the whole list.
    if (live().count)
        KX2com_read_obj_list(live().items, live().count, live().items[0].cls);  // the rows' dictionary
    A().t_list_read = now;
}
