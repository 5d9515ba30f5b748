// KX2 main window: drive state, I/O panels and live values.
#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <cstring>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Stbarx.h"
#include "kx2/calib/KX2pos_quote_test.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_status.h"
#include "kx2/main/KX2main_panels.h"
#include "kx2/main/KX2main_texts.h"
#include "kx2/main/KX2main_standins.h"
#include "kx2/main/KX2main_msg.h"
#include "kx2/pages/Kx2iohooks.h"
#include "link/Comx.h"
#include "model/Kx2init.h"
#include "model/Kx2iofunc.h"
#include "model/Kx2size.h"
#include "oscx/Oscx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

// Shows the drive's condition in the main window: the captions of the input buttons, two images
// with a row per input and output, and the live readings. Data comes from KX2com_get_status and
// the first parameter image, and is compared with what was last shown, so that unchanged values
// cost no repaint. To force a repaint, the code stores the complement of the current value in that
// last-shown copy. KX2main_setup_io_image has to run before the images can be drawn, because a row
// height of zero makes the drawing functions return. The update functions share their modes: 0
// blanks, 1 redraws regardless, other values redraw on change.
_Io_Layout KX2main_in_layout;
_Io_Layout KX2main_out_layout;
// Holds zeros until KX2main_set_pid_limits copies the real limits in.
_Pid_Limit KX2main_pid_limits[7] = {};

using kx2::A;
using kx2::L;

namespace {
const _Kx2_Par& P0() { return Qx.kx2.par[0]; }
// Bits 3 and 4 of the flags select the product line; with flags 0x10 the value handed to
// KX2io_line is 2. The result indexes the input and output tables.
unsigned line_now() { return KX2io_line((SetDat.kx2_flags >> 3) & 3); }
QString u(const char* s) { return QString::fromUtf8(s); }
bool has_bus() { return A().bus_type[0] != 0; }

// The drive status as last drawn in the I/O images (bytes of _App::stat_copy).
_Drv_Stat shown_stat()
{
    // The copy is kept as raw bytes, so it is moved with memcpy rather than through a cast
    // pointer, which could break alignment and aliasing rules. stat_copy must hold at least
    // sizeof(_Drv_Stat) bytes.
    _Drv_Stat s;
    std::memcpy(&s, A().stat_copy, sizeof s);
    return s;
}
void store_shown(const _Drv_Stat& s) { std::memcpy(A().stat_copy, &s, sizeof s); }

// Bus type of the last drawing. The initial 0xFFFF matches none of the types 0 to 3, so the first
// update with one of those finds a difference and draws.
std::uint16_t drawn_bus = 0xFFFF;

// Live values last shown.
struct Shown {
    // 0xFF stands for "nothing shown yet" in both fields; the label is written again once either
    // differs from the loaded drive data.
    std::uint8_t size = 0xFF, voltage = 0xFF;
    std::int32_t speed = 0, current = 0, temp = 0, dc_bus = 0;
    std::uint32_t position = 0;
    // While false, the next update marks the readings as stale and writes them anew.
    bool valid = false;
} shown;
// Set by KX2main_show_units from the motor type; the unit texts follow this copy, so that function
// has to run after the motor type changes.
bool linear_units = false;

constexpr int LAMP_MARGIN = 1;

// A control placed on a toolbar is shown and hidden through the toolbar, which
// also decides whether it fits on the row or goes to the overflow menu.
void show_on_bar(QWidget* control, bool visible)
{
    if (!control)
        return;
    // Only the direct parent is examined; a control nested deeper in a toolbar is shown and hidden
    // by itself.
    if (auto* bar = qobject_cast<Utoolbar*>(control->parentWidget()))
        bar->setItemVisible(control, visible);
    else
        control->setVisible(visible);
}

// The power bar of the fieldbus remote control: power, operation, reset and halt.
void show_power_bar(TKX2Form_main* w, bool visible)
{
    // The casts give the list one element type, which a braced list in a range loop needs when the
    // buttons are of different classes.
    for (QWidget* b :
         {static_cast<QWidget*>(w->SpeedButton_bus_power), static_cast<QWidget*>(w->SpeedButton_bus_operative),
          static_cast<QWidget*>(w->BitBtn_bus_reset_alarm), static_cast<QWidget*>(w->SpeedButton_bus_halt)})
        show_on_bar(b, visible);
}
constexpr int ANALOG_BOX = 45;
}  // namespace

// ---- drive state ----------------------------------------------------------------------

void KX2main_update_drive_state()
{
    // Stays 0 unless the link is connected, the drive compatible and the image ready. Otherwise
    // bit 0x20 decides between 2 and 3, and bit 0x40 raises 3 to 4: status 0x60 gives 4, while
    // 0x40 alone gives 2.
    std::uint8_t state = 0;
    const std::uint8_t f = L().flags.load();
    if ((f & LNK_CONNECTED) && (f & LNK_COMPATIBLE) && (L().image_flags.load() & IMG_READY)) {
        const std::uint8_t s = KX2com_get_status().state;
        state = (s & 0x20) ? ((s & 0x40) ? 4 : 3) : 2;
    }
    if (state != Qx.kx2.app.drive_state) {
        Qx.kx2.app.drive_state = state;
        KX2main_redraw_main_cell(2);
        // The windows that show the state beside the main window follow at once.
        if (KX2Form_pos_quote_test)
            KX2Form_pos_quote_test->redraw_state_cell();
        oscx_redraw_state_cell();
    }
}

// ---- input buttons --------------------------------------------------------------------

unsigned KX2main_count_function_inputs(unsigned last, unsigned function)
{
    // Only functions 14 and 17 number their inputs, so others report 0. The count includes the
    // input "last" itself: with function 14 on inputs 2, 5 and 7, a call for input 5 returns 2,
    // and the caption turns that into bit 1.
    if (function != 14 && function != 17)
        return 0;
    unsigned n = 0;
    for (unsigned i = 0; i <= last && i < 11; ++i)
        n += KX2io_input_func(P0(), i) == function ? 1 : 0;
    return n;
}

bool KX2main_find_input_function(unsigned& input, unsigned function,
                                 std::uint16_t (*function_of)(const _Kx2_Par&, unsigned))
{
    // Searches upwards and stops at the lowest matching input. When none matches, the caller's
    // "input" keeps its old value, so it may be used only after a true result.
    const unsigned line = line_now();
    for (unsigned n = 0; n < KX2io_tables[line][1]; ++n)
        if (KX2io_input_exists(P0(), line, n) && function_of(P0(), n) == function) {
            input = n;
            return true;
        }
    return false;
}

void KX2main_caption_button(QToolButton* button, const _In_Func_Tab& table, bool found, unsigned n, unsigned count,
                            unsigned code)
{
    if (!button)
        return;
    const unsigned line = line_now();
    // Without a fieldbus the blocking test is skipped here; KX2main_show_input_button does its own
    // and then passes found as false.
    const bool usable = !(has_bus() && KX2io_input_blocked(P0(), line, n));
    // A code beyond the table falls back to record 0, which keeps the lookup within bounds.
    const _In_Func& rec = table.rec[code < table.size ? code : 0];
    const unsigned l = set_language();
    const QString tag = "[I." + QString::number(n) + "]";
    QString hint = u(rec.name[l]);
    QString caption = u(rec.short_name[l]);
    if (found && usable) {
        hint = tag + ' ' + hint;
        caption = tag + caption;
    }
    // The count must be tested first: it is unsigned, and count - 1 would wrap to a huge number at
    // zero. A count of 2 gives ": B1/I1" for function 14 and ": Bit1" for function 17.
    if (!has_bus() && count != 0) {
        QString suffix;
        if (code == 14)
            suffix = ": B" + QString::number(count - 1) + "/I" + QString::number(count - 1);
        else if (code == 17)
            suffix = ": Bit" + QString::number(count - 1);
        hint += suffix;
        caption += suffix;
    }
    // The table width allows for a tag with a one-digit input number. Input 10 needs 8 pixels more
    // for its second digit, and a caption without tag gives back 15: a width of 100 becomes 108 or
    // 85.
    int width = int(rec.width);
    if (found && usable && n == 10)
        width += 8;
    else if (!(found && usable))
        width -= 15;
    button->setText(caption);
    button->setToolTip(hint);
    button->setFixedWidth(width);
}

void KX2main_show_input_button(QToolButton* button, unsigned n, unsigned function)
{
    const unsigned line = line_now();
    const unsigned mode = KX2get_ctrl_mode(P0());
    unsigned count = 0;
    bool found = true;
    // A missing or blocked input gets the text of record 0 without a tag, because found turns
    // false.
    if (!KX2io_input_exists(P0(), line, n) || KX2io_input_blocked(P0(), line, n)) {
        function = 0;
        found = false;
    } else {
        count = KX2main_count_function_inputs(n, function);
        // Bit "mode" of the mask tells whether the function exists in the current control mode;
        // mode 2 tests 0x04. The range test must come first, as it guards the array access. A
        // refused function also falls to record 0, but the input tag stays.
        if (!(function < KX2input_tab.size && (KX2input_funcs[function].mask & (1u << mode)))) {
            function = 0;
            count = 0;
        }
    }
    KX2main_caption_button(button, KX2input_tab, found, n, count, function);
}

void KX2main_show_io_buttons()
{
    TKX2Form_main* w = KX2Form_main;
    if (!w)
        return;
    // While status bit 0x10 is set, the first six inputs show these fixed functions instead of the
    // configured ones. input_row holds the same list; both must match or buttons and image would
    // disagree.
    static constexpr unsigned pc_inputs[6] = {1, 3, 0, 0, 0, 4};
    const bool pc = KX2com_get_status().state & 0x10;
    for (unsigned n = 0; n < 11; ++n) {
        const unsigned f = pc && n < 6 ? pc_inputs[n] : KX2io_input_func(P0(), n);
        KX2main_show_input_button(w->SpeedButton_io[n], n, f);
    }
    // With a fieldbus the visibility of the toolbars is left to KX2main_show_remote_buttons, which
    // shows the power bar and hides the inputs.
    if (has_bus())
        return;
    show_power_bar(w, false);
    const bool qem = line_now() == 2;
    for (unsigned n = 8; n < 11; ++n)
        show_on_bar(w->SpeedButton_io[n], qem);
    w->ToolBar_inputs->setVisible(true);
}

void KX2main_caption_remote_button(QToolButton* button, unsigned function)
{
    if (!button || function >= KX2mdb_input_tab.size)
        return;
    const _In_Func& rec = KX2mdb_input_funcs[function];
    const unsigned l = set_language();
    QString caption = u(rec.short_name[l]);
    QString hint = u(rec.name[l]);
    // The tag appears only if a terminal carries this function, so that the user sees which input
    // acts along with the button.
    unsigned n = 0;
    if (KX2main_find_input_function(n, function)) {
        const QString tag = "[I." + QString::number(n) + "]";
        caption = tag + caption;
        hint = tag + ' ' + hint;
    }
    button->setText(caption);
    button->setToolTip(hint);
}

// The power group of the fieldbus remote control; the mode toolbars come with the
// remote-control work.
void KX2main_show_remote_buttons()
{
    TKX2Form_main* w = KX2Form_main;
    if (!w)
        return;
    QToolButton* power = w->SpeedButton_bus_power;
    QToolButton* oper = w->SpeedButton_bus_operative;
    QToolButton* reset = w->BitBtn_bus_reset_alarm;
    unsigned input = 0;
    // The whole bar is shown first, because the branches below only hide buttons; one hidden by an
    // earlier call would otherwise stay away.
    show_power_bar(w, true);
    if (KX2com_get_status().state & 0x10) {
        KX2main_caption_remote_button(power, 1);
        KX2main_caption_remote_button(oper, 2);
        // Function 5 is looked for before function 4 and leaves just the power and halt buttons;
        // function 4 keeps reset as well. With neither assigned, the full set appears, as it does
        // under status bit 0x10.
        KX2main_caption_remote_button(reset, 3);
    } else if (KX2main_find_input_function(input, 5)) {
        KX2main_caption_remote_button(power, 5);
        show_on_bar(oper, false);
        show_on_bar(reset, false);
    } else if (KX2main_find_input_function(input, 4)) {
        KX2main_caption_remote_button(power, 4);
        show_on_bar(oper, false);
        KX2main_caption_remote_button(reset, 3);
    } else {
        KX2main_caption_remote_button(power, 1);
        KX2main_caption_remote_button(oper, 2);
        KX2main_caption_remote_button(reset, 3);
    }
    KX2main_caption_remote_button(w->SpeedButton_bus_halt, 6);
    w->ToolBar_inputs->setVisible(false);
}

void KX2main_refresh_io_panels()
{
    const _Drv_Stat st = KX2com_get_status();
    _Drv_Stat s = shown_stat();
    // The complement differs from the present reading in every bit, for example 0xFFFC for 0x0003,
    // so the next update of the images finds a change and redraws.
    s.forced_inputs = std::uint16_t(~st.forced_inputs);
    for (int k = 0; k < 3; ++k)
        s.analog[k] = std::int16_t(~st.analog[k]);
    store_shown(s);
    if (has_bus()) {
        KX2main_show_remote_buttons();
        KX2main_layout_remote_panel();
    } else {
        KX2main_show_io_buttons();
    }
}

void KX2main_force_output_redraw()
{
    _Drv_Stat s = shown_stat();
    // Same staleness trick for the outputs alone; the button captions are left as they are.
    s.outputs = std::uint8_t(~KX2com_get_status().outputs);
    store_shown(s);
}

void KX2main_install_io_hooks(bool on)
{
    // Switching off replaces both hooks by an empty set, so the parameter pages no longer reach
    // these functions.
    KX2page_io_hooks = on ? _Kx2_Io_Hooks{KX2main_refresh_io_panels, KX2main_force_output_redraw} : _Kx2_Io_Hooks{};
}

// ---- I/O images -----------------------------------------------------------------------

void KX2main_setup_io_image(Uimage* image, _Io_Layout& layout, const char* label, int rows, QGroupBox* group)
{
    if (!image)
        return;
    QFont font("Arial", 10);
    const QFontMetrics fm(font);
    // Font height plus one pixel of spacing. With a font 16 high a row takes 17, and eight rows
    // make a picture of 8 * 17 + 1 = 137 pixels.
    layout.row_height = fm.height() + 1;
    // The label passed in should be the widest one to be drawn, since draw_row clips longer labels
    // at this width.
    layout.label_width = fm.horizontalAdvance(QString::fromLatin1(label)) + 6;
    layout.width = 200;
    const int height = rows * layout.row_height + 1;
    image->setAutoSize(true);
    image->setMinimumSize(0, 0);
    image->setFixedSize(layout.width, height);
    image->setPictureSize(QSize(layout.width, height));
    image->setFont(font);
    if (group)
        group->adjustSize();
}

namespace {
struct Row {
    QString name;
    bool grey = false;
    bool lamp = true;  // false: "--" instead of a lamp
    // With equal colours for on and off, a lamp that is given no colours looks the same in both
    // states.
    std::uint32_t on = CL_BTNFACE, off = CL_BTNFACE;
    bool analog = false;
    int analog_value = 0;
};

void draw_lamp(QPainter& p, const QRect& r, bool ring, bool on, const Row& row)
{
    // The outer disc forms the ring, red for a forced input; the inner one, 2 pixels smaller on
    // each side, carries the state colour.
    p.setPen(Qt::black);
    p.setBrush(ui_color(ring ? CL_RED : CL_BTNFACE));
    p.drawEllipse(r);
    p.setBrush(ui_color(on ? row.on : row.off));
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
}

void draw_row(QPainter& p, const _Io_Layout& lay, int y, const QString& label, bool bold_label, int name_points,
              const Row& row, bool ring, bool on)
{
    const int rh = lay.row_height;
    const int d = rh - 2 * LAMP_MARGIN;
    // The lamp is a square at the right edge. A row height of 17 gives a diameter of 15 and, at
    // width 200, a left edge of 200 - 15 - 1 - 1 = 183; the name has to end 2 pixels before it.
    const QRect lamp(lay.width - d - LAMP_MARGIN - 1, y + LAMP_MARGIN, d, d);
    QFont f("Arial", 10);
    f.setBold(bold_label);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(2, y, lay.label_width, rh), Qt::AlignLeft | Qt::AlignVCenter, label);
    int name_right = lamp.left() - 2;
    if (row.analog) {
        // An analog terminal shows its value where a digital input has its lamp.
        const QRect box(lay.width - ANALOG_BOX - 2, y + 1, ANALOG_BOX, rh - 2);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(box);
        p.drawText(box.adjusted(1, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, QString::number(row.analog_value));
        name_right = box.left() - 2;
    }
    QFont nf("Arial", name_points);
    p.setFont(nf);
    p.setPen(ui_color(row.grey ? CL_GRAY : CL_BLACK));
    p.drawText(QRect(lay.label_width + 2, y, name_right - lay.label_width - 2, rh), Qt::AlignLeft | Qt::AlignVCenter,
               row.name);
    if (row.analog) {
        return;
    } else if (row.lamp) {
        draw_lamp(p, lamp, ring, on, row);
    } else {
        p.setPen(ui_color(CL_GRAY));
        p.drawText(lamp, Qt::AlignCenter, "--");
    }
}

Row dashes()
{
    Row r;
    r.name = "-----";
    r.grey = true;
    return r;
}

// Row of an input the line does not have as a digital input (analog terminal, shared
// terminal) or null when the input is digital.
bool special_input_row(unsigned n, const _Drv_Stat& st, Row& row)
{
    const unsigned line = line_now();
    const unsigned l = set_language();
    // Tested before existence, so that a terminal taken by an output gets its own text and "--" in
    // place of a lamp.
    if (KX2io_input_blocked(P0(), line, n)) {
        row = Row{};
        row.name = u(msgm_output_word[l]) + " 2";
        row.grey = true;
        row.lamp = false;
        return true;
    }
    if (KX2io_input_exists(P0(), line, n))
        return false;
    row = Row{};
    // The index selects both the analog name and the reading. A negative one leaves the row
    // without a name, yet the function still returns true, so no digital function is looked up.
    const int k = KX2io_optional_index(line, n);
    if (k >= 0) {
        row.name = u(KX2io_analog_names[k][l]);
        row.analog = true;
        row.analog_value = st.analog[k];
    }
    return true;
}

Row table_row(const _In_Func_Tab& tab, unsigned f, unsigned n, bool modbus)
{
    const unsigned mode = KX2get_ctrl_mode(P0());
    // The range test guards the record access; a function that the current control mode does not
    // offer is shown as dashes.
    if (f >= tab.count || !(tab.rec[f].mask & (1u << mode)))
        return dashes();
    const _In_Func& rec = tab.rec[f];
    Row r;
    r.name = u(rec.name[set_language()]);
    r.grey = f == 0;
    r.on = rec.colour;
    r.off = rec.colour_off;
    // The numbered input functions have other codes under Modbus: 32 there corresponds to 14 in
    // the ordinary table, and 17 is numbered in the ordinary table only.
    const bool bit_in = modbus ? f == 32 : f == 14;
    if (bit_in || (!modbus && f == 17)) {
        // Input n counts itself, so "same" is at least 1 and the subtraction cannot wrap. Function
        // 14 on inputs 2 and 5 labels row 5 with ": Bit1/In1".
        unsigned same = 0;
        for (unsigned i = 0; i <= n; ++i)
            same += (modbus ? KX2io_input_func_mdb(P0(), i) : KX2io_input_func(P0(), i)) == f ? 1 : 0;
        const QString k = QString::number(same - 1);
        r.name += bit_in ? ": Bit" + k + "/In" + k : ": Bit" + k;
    }
    return r;
}

Row bit_row(const _Bit_Tab& tab, unsigned e)
{
    if (e >= tab.count)
        return dashes();
    const _Bit_Rec& rec = tab.rec[e];
    Row r;
    r.name = u(rec.name[set_language()]);
    r.grey = rec.available == 0;
    r.on = rec.colour;
    r.off = rec.colour_off;
    return r;
}

Row can_row(unsigned n)
{
    // Inputs 0, 1, 5, 6 and 7 take their function from entries 0 to 4 of can_setting_in; -1 marks
    // the inputs with a fixed function. Input 6 thus reads entry 3, while input 3 gets function 6.
    static constexpr int byte_of[8] = {0, 1, -1, -1, -1, 2, 3, 4};
    unsigned e;
    if (n < 8 && byte_of[n] < 0)
        e = n + 3;  // inputs 2, 3, 4: limit switches and home switch
    else if (n < 8)
        e = P0().f.can_setting_in[byte_of[n]];
    else
        return dashes();
    Row r = bit_row(KX2can_input_funcs, e);
    // Functions 3 and 4 each have a source bit in the touch probe word, 0x0004 and 0x0400; when
    // set, the encoder is the source instead of the input.
    if (e == 3 || e == 4) {
        const bool encoder = P0().f.can_touch_probe_function & (e == 3 ? 0x0004 : 0x0400);
        r.name += encoder ? " [Encod]" : " [Input]";
    }
    return r;
}

Row input_row(unsigned n, const _Drv_Stat& st, std::uint16_t bus)
{
    Row row;
    // Analog and shared terminals are settled first, as they have no digital function to look up.
    // Status bit 0x10 comes next and overrides the bus type.
    if (special_input_row(n, st, row))
        return row;
    if (st.state & 0x10) {
        static constexpr unsigned pc_inputs[6] = {1, 3, 0, 0, 0, 4};
        return table_row(KX2input_tab, n < 6 ? pc_inputs[n] : KX2io_input_func(P0(), n), n, false);
    }
    switch (bus) {
    case 0: return table_row(KX2input_tab, KX2io_input_func(P0(), n), n, false);
    case 1: return table_row(KX2mdb_input_tab, KX2io_input_func_mdb(P0(), n), n, true);
    case 2:
    case 3: return can_row(n);
    default:
        // Profinet, Profibus and other types: the input's state without a function name.
        return dashes();
    }
}

void draw_inputs(bool offline, const _Drv_Stat& st, std::uint16_t bus)
{
    TKX2Form_main* w = KX2Form_main;
    if (!w || KX2main_in_layout.row_height == 0)
        return;
    QPainter p(&w->Image_Input->picture());
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(p.window(), Qt::white);
    const unsigned rows = KX2io_tables[line_now()][1];
    for (unsigned n = 0; n < rows; ++n) {
        const Row row = offline ? dashes() : input_row(n, st, bus);
        // Bit n of the two status words belongs to input n: forced inputs 0x0005 put a red ring on
        // I.0 and I.2. Offline, both stay dark whatever the last status held.
        const bool ring = !offline && (st.forced_inputs >> n) & 1;
        const bool on = !offline && (st.inputs >> n) & 1;
        draw_row(p, KX2main_in_layout, int(n) * KX2main_in_layout.row_height, "I." + QString::number(n), false, 10, row,
                 ring, on);
    }
    // The painter is closed before the repaint is requested, so that the picture is no longer
    // being painted on when it is shown.
    p.end();
    w->Image_Input->update();
}

Row output_row(unsigned n)
{
    const unsigned line = line_now();
    if (line == 1 && n == 2 && !(P0().f.input_options & 0x0040)) {
        Row r;
        r.name = u(msgm_analog_input);
        r.grey = true;
        return r;
    }
    // Bit n + 4 marks output n as driven over the fieldbus, for example 0x20 for output 1. The
    // single record is wrapped in a table of length 1 so that bit_row can build the row.
    if (has_bus() && (P0().f.io_options >> (n + 4)) & 1)
        return bit_row(_Bit_Tab{&KX2output_bus, 1}, 0);
    Row r = bit_row(KX2output_table(line, n), KX2output_func(P0(), n));
    if (r.name == "-----")
        r.name = "----";
    return r;
}

void draw_outputs(bool offline, const _Drv_Stat& st)
{
    TKX2Form_main* w = KX2Form_main;
    if (!w || KX2main_out_layout.row_height == 0)
        return;
    QPainter p(&w->Image_Output->picture());
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(p.window(), Qt::white);
    for (unsigned n = 0; n < KX2io_outputs[line_now()]; ++n) {
        Row row = offline ? dashes() : output_row(n);
        if (offline)
            row.name = "----";
        draw_row(p, KX2main_out_layout, int(n) * KX2main_out_layout.row_height, "O." + QString::number(n), true, 9, row,
                 false, !offline && (st.outputs >> n) & 1);
    }
    p.end();
    w->Image_Output->update();
}
}  // namespace

// The output rows are drawn together; any one row's change redraws the image.
void KX2main_draw_output_row(unsigned)
{
    // Draws directly without updating the last-drawn copy, so a following update still compares
    // with the older status.
    const bool online = L().image_flags.load() & IMG_READY;
    draw_outputs(!online, KX2com_get_status());
}

void KX2main_update_io_images(int mode)
{
    const _Drv_Stat st = KX2com_get_status();
    const std::uint16_t bus = A().bus_type[0];
    // Blanking leaves the last-drawn copy untouched. To bring the rows back with an unchanged
    // status the caller has to use mode 1.
    if (mode == 0) {
        draw_inputs(true, st, bus);
        draw_outputs(true, st);
        return;
    }
    const _Drv_Stat old = shown_stat();
    if (mode != 1) {
        bool same = bus == drawn_bus && st.ctrl_type == old.ctrl_type && st.outputs == old.outputs &&
                    (st.state & 0x10) == (old.state & 0x10) && st.inputs == old.inputs &&
                    st.forced_inputs == old.forced_inputs;
        const unsigned line = line_now();
        for (unsigned k = 0; k < 3 && same; ++k) {
            // An analog reading counts as a change only if the line has that terminal, 255 meaning
            // none, and it is not in use as a digital input.
            const unsigned n = KX2io_tables[line][2 + k];
            if (n != 255 && !KX2io_optional_present(P0(), k))
                same = st.analog[k] == old.analog[k];
        }
        if (same)
            return;
    }
    _Drv_Stat now = old;
    const bool pc_changed = (st.state & 0x10) != (old.state & 0x10);
    // Only bit 0x10 is taken over from the new state, since no other state bit affects the images:
    // old 0x20 and new 0x70 store 0x30.
    now.state = std::uint8_t((old.state & ~0x10) | (st.state & 0x10));
    now.ctrl_type = st.ctrl_type;
    now.outputs = st.outputs;
    now.inputs = st.inputs;
    now.forced_inputs = st.forced_inputs;
    std::memcpy(now.analog, st.analog, sizeof now.analog);
    drawn_bus = bus;
    // Stored before the refresh below, which reads this copy back and modifies it.
    store_shown(now);
    if (pc_changed) {
        KX2main_refresh_io_panels();
        store_shown(now);  // the refresh marks the forced inputs stale; they are drawn now
    }
    draw_inputs(false, st, bus);
    draw_outputs(false, st);
}

// ---- live values ----------------------------------------------------------------------

QString KX2main_speed_unit() { return linear_units ? "mm/s" : "rpm"; }
QString KX2main_position_unit() { return linear_units ? "mm" : u(msgm_counts[set_language()]); }

void KX2main_show_units()
{
    TKX2Form_main* w = KX2Form_main;
    linear_units = Qx.kx2.par[0].f.type_motor == 1;
    if (w) {
        w->Panel_turns->setVisible(!linear_units);
        w->Panel_speed->setToolTip(KX2main_speed_unit());
        w->Panel_offset->setToolTip(KX2main_position_unit());
        w->Panel_position->setToolTip(KX2main_position_unit());
        w->GroupBox_position->adjustSize();
        w->GroupBoxmonitor_dati->adjustSize();
    }
    // Complementing the stored values makes the next update write the numbers again, now in the
    // new unit.
    shown.speed = ~shown.speed;
    shown.position = ~shown.position;
}

namespace {
// Counts per turn of the external encoder.
std::int64_t counts_per_turn()
{
    const _Kx2_Par& p = P0();
    const unsigned kind = p.f.ext_pos_sensor;
    // Kinds 1 and 2 count pulses, four per pulse when the two lowest option bits are zero: 2048
    // pulses give 8192 counts. A setting of zero is taken as 1024 pulses, which also keeps the
    // later division away from zero.
    if (kind == 1 || kind == 2) {
        const std::uint32_t pulses = p.f.pulses_revolution;
        const bool quad = (p.f.input_options & 0x0003) == 0;
        if (pulses == 0)
            return quad ? 4096 : 1024;
        return quad ? std::int64_t(pulses) * 4 : std::int64_t(pulses);
    }
    if (kind == 3) {
        // Bits per turn are capped at 16, so 13 bits give 8192 counts and 20 bits still give
        // 65536.
        const unsigned bits = p.f.bit_single_turn;
        return bits >= 16 ? 65536 : (std::int64_t(1) << bits);
    }
    return 65536;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    // C++ division cuts towards zero, so a negative inexact result is lowered by one. Position -1
    // with 4096 counts becomes turn -1 and offset 4095, which keeps the offset from going
    // negative.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

void set_text(QLabel* l, const QString& s)
{
    // Rewriting an equal text is skipped, which spares the label a needless update.
    if (l && l->text() != s)
        l->setText(s);
}
}  // namespace

void KX2main_update_live_values(int mode)
{
    TKX2Form_main* w = KX2Form_main;
    if (!w)
        return;
    if (mode == 0) {
        KX2main_show_units();
        for (QLabel* l : {w->Panel_taglia_drive, w->Panel_speed, w->Panel_current, w->Panel_turns, w->Panel_offset,
                          w->Panel_radtemp, w->Panel_position})
            set_text(l, "-----");
        shown.valid = false;
        shown.size = shown.voltage = 0xFF;
        return;
    }
    const _Drv_Stat st = KX2com_get_status();
    if (mode == 1 || !shown.valid) {
        // Complements make each reading differ from the status, so that the comparisons below
        // write every label once.
        shown.size = std::uint8_t(~A().size_code);
        shown.speed = ~st.speed;
        shown.current = ~st.current;
        shown.temp = ~st.heat_sink;
        shown.position = ~st.position;
        shown.dc_bus = ~st.dc_bus;
        shown.valid = true;
        KX2main_set_position_caption(1);
    }
    // Until the drive data is loaded the stored size stays different, so the label is filled in on
    // the first update after loading.
    const bool loaded = L().image_flags.load() & (IMG_READY | IMG_READ_DONE);
    if ((A().size_code != shown.size || A().voltage_class != shown.voltage) && loaded) {
        shown.size = A().size_code;
        shown.voltage = A().voltage_class;
        const _Size_List& list = KX2size_list_of_line(line_now());
        if (A().size_code >= list.count) {
            set_text(w->Panel_taglia_drive, "-----");
        } else {
            static const char* const volts[3][2] = {{"60 V", "60 V"}, {"230 V", "460 V"}, {"230 V", "460 V"}};
            const QString v = A().voltage_class < 2 ? QString(volts[line_now()][A().voltage_class]) : QString("-----");
            set_text(w->Panel_taglia_drive, u(list.table[A().size_code].name) + " [" + v + "]");
        }
    }
    const bool linear = P0().f.type_motor == 1;
    if (st.speed != shown.speed) {
        shown.speed = st.speed;
        // A linear motor reports speed in tenths, so 1234 is shown as 123.4; a rotary one is shown
        // unscaled.
        set_text(w->Panel_speed, linear ? fixed(st.speed * 0.1, 1) : QString::number(st.speed));
    }
    if (st.current != shown.current) {
        shown.current = st.current;
        // Hundredths: 350 is shown as 3.50.
        set_text(w->Panel_current, fixed(st.current * 0.01, 2));
    }
    KX2main_set_position_caption(2);
    if (st.position != shown.position) {
        shown.position = st.position;
        const std::int32_t pos = std::int32_t(st.position);
        if (linear) {
            set_text(w->Panel_offset, fixed(pos * 0.01, 2));
        } else if (st.state & DRV_EXT_ENC) {
            // The external encoder has its own counts per turn, so turns and offset are worked out
            // by division. Without it the upper 16 bits are the signed turns and the lower 16 the
            // offset: 0xFFFFFFFF shows -1 and 65535.
            const std::int64_t counts = counts_per_turn();
            const std::int64_t turns = floor_div(pos, counts);
            set_text(w->Panel_turns, QString::number(turns));
            set_text(w->Panel_offset, QString::number(pos - turns * counts));
        } else {
            set_text(w->Panel_turns, QString::number(std::int16_t(st.position >> 16)));
            set_text(w->Panel_offset, QString::number(std::uint16_t(st.position & 0xFFFF)));
        }
        set_text(w->Panel_position, QString::number(pos));
    }
    if (st.heat_sink != shown.temp) {
        shown.temp = st.heat_sink;
        set_text(w->Panel_radtemp, fixed(st.heat_sink * 0.1, 1));
    }
    if (st.dc_bus != shown.dc_bus) {
        shown.dc_bus = st.dc_bus;
        // The DC bus value has no label of its own here; it is drawn in cell 3 of the main grid,
        // which is repainted on change.
        KX2main_redraw_main_cell(3);
    }
}

void KX2main_reset_images()
{
    // Image 0 is among the four, so the captions and rows built through P0 are out of date after
    // this call until they are refreshed.
    for (int i = 0; i < 4; ++i)
        KX2init_axis_blocks(&Qx.kx2.par[i], 0, 0);
}

void KX2main_set_pid_limits()
{
    static constexpr _Pid_Limit limits[7] = {{65535, 1}, {65535, 0}, {65535, 0}, {65535, 1},
                                             {65535, 0}, {65535, 0}, {4000, 0}};
    // Copies by the size of the local table, so the global array must keep at least the same seven
    // entries.
    std::memcpy(KX2main_pid_limits, limits, sizeof limits);
}
