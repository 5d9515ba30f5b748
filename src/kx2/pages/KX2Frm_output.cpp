// Digital outputs page.
#include "kx2/pages/KX2Frm_output.h"

#include <QApplication>
#include <QHBoxLayout>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Messaggi.h"
#include "kx2/pages/Kx2build.h"
#include "kx2/pages/Kx2iohooks.h"
#include "link/Comx.h"
#include "model/Kx2init.h"
#include "model/Kx2iofunc.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {
// Edits what each digital output does: its function, whether the fieldbus drives it, and the
// thresholds, brake data, divider and times those functions use. User choices go into the page's
// image and, for image 0, on to the drive one field at a time. In the other direction a timer
// polls a list of fields chosen by product line, and take_polled copies changed values into image
// 0 and the widgets without sending them back. on_show must run first, as it fits the rows to the
// product line, fills the function lists and resolves the poll lists before the timer starts.
constexpr std::size_t OFF_IO = KX2_OFF(io_options), OFF_FLAGS = KX2_OFF(input_options),
                      OFF_DIV = KX2_OFF(divisor_count_encoder), OFF_TIME = KX2_OFF(time_output);
// Bit of the input options word that decides a shared terminal: 1 selects Output2, 0 selects
// Analog2-In. Digit7, which is also the order of shared_items.
constexpr unsigned SHARED_BIT = 6;
// Output k's bit of the I/O configuration word: 1 the fieldbus drives it.
constexpr unsigned cfg_bit(unsigned k) { return 4 + k; }

const KX2page_edit_def speed0_defs[2] = {
    {"FlowPanel_vel0set_win", KX2_OFF(speed_threshold), 0, 1, 1500, 70},
    {"FlowPanel_vel0set_dtime", KX2_OFF(speed_threshold_time), 0, 10, 10000, 70},
};
const KX2page_edit_def brake_defs[4] = {
    {"FlowPanel_time_brake_on", KX2_OFF(time_brake_enable), 0, 10, 2000, 70},
    {"FlowPanel_time_brake_off", KX2_OFF(time_brake_disable), 0, 10, 2000, 70},
    {"FlowPanel_decel", KX2_OFF(brake_deceleration), 0, 1, 60000, 70},
    {"FlowPanel_vel_brake_on", KX2_OFF(speed_brake_enable), 0, 1, 500, 70},
};
const char* const time_panels[KX2OUTPUT_COUNT] = {"FlowPanel_out_time0", "FlowPanel_out_time1", "FlowPanel_out_time2",
                                                  "FlowPanel_out_time3", "FlowPanel_out_time4", "FlowPanel_out_time5",
                                                  "FlowPanel_out_time6"};

// The polled values: the live output state, then the image fields (the QEM list has
// the words of outputs 4 to 6 after that of output 3).
constexpr std::size_t QEM_ITEMS = 24, OTHER_ITEMS = 21;
_Obj_Item qem_list[QEM_ITEMS];
_Obj_Item other_list[OTHER_ITEMS];

// The table has 23 fields. With the live state in front that makes the 24 entries of the QEM list,
// and leaving out indices 6 to 8 (outputs 4 to 6) gives the 21 of the other. A field added or
// removed here needs both array sizes and the skipped index range adjusted, or the loop writes
// past the arrays.
void build_lists()
{
    static const std::size_t fields[] = {
        OFF_IO,
        OFF_FLAGS,
        KX2_OFF(setting_out) + 0,
        KX2_OFF(setting_out) + 2,
        KX2_OFF(setting_out) + 4,
        KX2_OFF(setting_out) + 6,
        KX2_OFF(setting_out4),
        KX2_OFF(setting_out5),
        KX2_OFF(setting_out6),
        KX2_OFF(speed_threshold),
        KX2_OFF(speed_threshold_time),
        KX2_OFF(time_brake_enable),
        KX2_OFF(time_brake_disable),
        KX2_OFF(brake_deceleration),
        KX2_OFF(speed_brake_enable),
        OFF_DIV,
        OFF_TIME + 0,
        OFF_TIME + 2,
        OFF_TIME + 4,
        OFF_TIME + 6,
        OFF_TIME + 8,
        OFF_TIME + 10,
        OFF_TIME + 12,
    };
    // The live state is received in output_l and kept apart from the shown value in output, so
    // that the timer can tell when it has changed.
    _Obj_Item live;
    live.variable = &KX2rt.output;
    live.landing = &KX2rt.output_l;
    qem_list[0] = live;
    other_list[0] = live;
    std::size_t q = 1, o = 1;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        qem_list[q++] = KX2page_item(fields[i]);
        if (i < 6 || i > 8)
            other_list[o++] = KX2page_item(fields[i]);
    }
}

Msg3 txt_title = {"Output", "Output", "Sortie"};
Msg3 txt_config = {"Configurazione Output", "Configuration Output", "Configuration Output"};
Msg3 txt_setting = {"Impostazione output", "Setting output", "R\u00e9glage sortie"};
Msg3 txt_config_out = {"Configurazione Out", "Configuration Out", "Configuration Out"};
Msg3 txt_config_item = {"Impostazione Out", "Impostazione Out", "R\u00e9glage la sortie"};
Msg3 txt_bus_item = {"Controllo Bus", "Bus Control", "Commande de .bus"};
Msg3 txt_set_out = {"Impostazione Out ", "Setting out ", "R\u00e9glage la sortie "};
Msg3 txt_set_out6 = {"Impostazione Out 6 (Rel\u00e9)", "Setting out 6 (Relay)", "R\u00e9glage la sortie 6 (Relais)"};
Msg3 txt_tabs[4] = {{"Velocit\u00e0 0", "0 Speed", "Vitesse 0"},
                    {"Freno Motore", "Motor Brake", "Moteur de Freins"},
                    {"Pos-Freq", "Pos-Freq", "Pos-Fr\u00e9q"},
                    {"Tempo out", "Time output", "Temps sortie"}};
Msg3 txt_divider = {"Divisore count encoder", "Divisor count encoder", "Diviseur comptage codeur"};
Msg3 txt_shared = {"Imposta Out2/(Analog2-In. Digit7)", "Setting Out2/(Analog2-In. Digit7)",
                   "Config. Out2/(Analog2-In. Digit7)"};
const char* const shared_items[2] = {"Analog2-In. Digit7", "Output2"};
Msg3 txt_range = {"parametro fuori range!\n Impostato valore di default", "parameter out of range!\n Set default",
                  "param\u00e8tre hors de la plage!\n r\u00e9gl\u00e9 par d\u00e9faut,"};

unsigned line() { return KX2io_line(KX2init_product_line()); }

// Hides that outputs 0 to 3 lie in an array while 4 to 6 have fields of their own. The result
// points into the image, so callers write through it. The mask keeps the array index in range, but
// a k of 7 would land on output 3, so callers stay below KX2OUTPUT_COUNT.
std::uint16_t* func_word(int image, unsigned k)
{
    _Kx2_Par& p = KX2page_image(image);
    switch (k) {
    case 4: return &p.f.setting_out4;
    case 5: return &p.f.setting_out5;
    case 6: return &p.f.setting_out6;
    default: return &p.f.setting_out[k & 3];
    }
}

std::uint16_t word(int image, std::size_t offset) { return *KX2page_field16(image, offset); }
bool bit(int image, std::size_t offset, unsigned b) { return (word(image, offset) >> b) & 1; }

// Gives the edits built in the constructor the same route to the drive that the combo box handlers
// use directly.
void write_par(void* field) { KX2com_write_par_cfg(field); }

QFont plain_font() { return ui_arial_px(13); }

QGroupBox* plain_box(QWidget* parent, const char* name)
{
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setFlat(true);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(4);
    return box;
}

QLabel* hex_label(QWidget* parent, const QString& name)
{
    return pagestyle_value_panel(parent, name.toUtf8().constData(), 60);
}

// A stored number beyond the list clears the selection instead of showing a wrong entry: 12 in a
// list of ten leaves the box blank, while the word itself keeps its 12.
void select(QComboBox* box, unsigned item) { box->setCurrentIndex(int(item) < box->count() ? int(item) : -1); }

// The bits of all outputs share one word, so every row shows the same text and all of them are
// refreshed together.
void show_cfg_word(TKX2Frame_output* f, int image)
{
    const QString text = KX2page_hex_word(word(image, OFF_IO));
    for (QLabel* l : f->Panel_var_flg_config_out)
        l->setText(text);
}

void show_flags_word(TKX2Frame_output* f, int image)
{
    f->Panel_var_flg_set_brn_out2_analog2->setText(KX2page_hex_word(word(image, OFF_FLAGS)));
}

// Upper-case hex padded to two digits, so a state of 5 reads 05h.
void show_live(TKX2Frame_output* f)
{
    f->Panel_digital_output_dat->setText(QString::number(KX2rt.output, 16).toUpper().rightJustified(2, QChar('0')) +
                                         QStringLiteral("h"));
}

// Panels of the outputs the product line has; the configuration group only for a
// drive with a fieldbus.
void layout_rows(TKX2Frame_output* f, int image)
{
    // The function sheet's time edits follow the same count as the rows, so an output the product
    // line lacks disappears in all three places.
    const unsigned count = KX2io_outputs[line()];
    for (unsigned k = 0; k < KX2OUTPUT_COUNT; ++k) {
        f->Panel_config_out[k]->setVisible(k < count);
        f->Panel_outset[k]->setVisible(k < count);
        f->out_time[k]->parent->setVisible(k < count);
    }
    f->Panel_set_brn_out2_analog2->setVisible(line() == 1);
    f->GroupBox_configurazione_output->setVisible(KX2page_bus_type(image) != 0);
    // Showing and hiding rows only posts layout requests. They are delivered here and the layout
    // is activated, so that the size hint read next already reflects the visible rows; otherwise
    // the frame would keep the height of the previous set.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    f->Panel_frm->layout()->activate();
    const int h = f->Panel_frm->sizeHint().height();
    f->Panel_frm->resize(f->Panel_frm->width(), h);
    f->setFixedSize(f->width(), h + 3);
}

void fill_functions(TKX2Frame_output* f, unsigned k)
{
    // An entry's position in the box is the function number stored in the image, and the bracketed
    // number shows it to the user. Clearing drops the selection, so callers must select the stored
    // function again afterwards.
    const _Bit_Tab& tab = KX2output_table(line(), k);
    QComboBox* box = f->ComboBox_outset[k];
    box->clear();
    for (unsigned i = 0; i < tab.count; ++i)
        box->addItem(QStringLiteral("[%1] ").arg(i) + QString::fromUtf8(tab.rec[i].name[set_language()]));
}

// The sheet with the settings of function f; another function leaves the sheet.
void show_func_tab(TKX2Frame_output* fr, unsigned f)
{
    const bool kesta = line() == 0;
    QWidget* sheet = nullptr;
    if (f == 2)
        sheet = fr->TabSheet_speed0;
    else if (f == 4)
        sheet = fr->TabSheet_motbrake;
    else if (f == (kesta ? 6u : 7u))
        sheet = fr->TabSheet_pos_freq;
    else if (f == (kesta ? 7u : 8u))
        sheet = fr->TabSheet_out_time;
    // With no matching sheet the current one stays in front, so choosing a function without
    // settings does not move the user elsewhere.
    if (sheet)
        fr->PageControl_output->setCurrentWidget(sheet);
}

// A stored function beyond its list (image 0): the user is told, the output gets its
// default function and the drive that value.
void range_check(TKX2Frame_output* f)
{
    const unsigned l = line();
    // The length of output 0's table also serves as the limit for output 1 in the checks below.
    const unsigned n = KX2output_table(l, 0).count;
    struct Check {
        unsigned output, limit;
        std::uint16_t fallback;
    };
    // Each entry holds the output, the first value that is no longer accepted, and the
    // replacement. For output 2 a stored 9 is kept, while 10 becomes 1.
    const Check checks[3] = {{0, n, 5}, {1, n, 0}, {2, 10, 1}};
    for (const Check& c : checks) {
        if (c.output == 2 && l == 0)
            continue;
        std::uint16_t* w = func_word(0, c.output);
        if (*w < c.limit)
            continue;
        ui_message_box(f, f->Panel_outset[c.output]->caption() + ": " + msg3(txt_range),
                       QString::fromUtf8(msg_caption_attention[set_language()]), UI_ICON_WARNING);
        *w = c.fallback;
        // Sent only after the image holds the replacement, because the call is handed the field
        // itself and not a value.
        KX2com_write_par_cfg(w);
    }
}

std::vector<Kx2Edit*> all_edits(TKX2Frame_output* f)
{
    std::vector<Kx2Edit*> e = {f->vel0set_win,    f->vel0set_dtime, f->time_brake_on,
                               f->time_brake_off, f->decel,         f->vel_brake_on};
    for (Kx2Edit* t : f->out_time)
        e.push_back(t);
    return e;
}

// Turns a pointer into image 0 into the offset by which the landing area is addressed. It is
// meaningful only for fields of image 0; a pointer into another image would give an offset outside
// the structure. take_polled meets this because the timer leaves early for other images.
std::size_t offset_of(const void* field)
{
    return std::size_t(static_cast<const std::uint8_t*>(field) - Qx.kx2.par[0].raw);
}

// Takes what the drive reported into image 0 and shows it; nothing is written back
// (the lists report only a user's choice). True when the I/O rows of the main window
// need redrawing; `redraw` when its output indicators do.
bool take_polled(TKX2Frame_output* f, bool& redraw)
{
    bool refresh = false;
    // The I/O word 0200h and the word of the output-2 bit are shared with other pages and
    // the fieldbus master: taken whole, so that a write of the page's bits carries the
    // drive's other bits, never stale ones.
    const std::uint16_t io_before = word(0, OFF_IO);
    if (KX2page_take_field(OFF_IO)) {
        show_cfg_word(f, 0);
        // The exclusive or leaves only the bits that changed. From 0010h to 0050h it is 0040h, so
        // only bit 6, output 2, moves its box, here to Bus Control. Changes in bits of other pages
        // refresh the hex text alone.
        for (unsigned k = 0; k < KX2OUTPUT_COUNT; ++k)
            if (((io_before ^ word(0, OFF_IO)) >> cfg_bit(k)) & 1u) {
                f->ComboBox_config_out[k]->setCurrentIndex(bit(0, OFF_IO, cfg_bit(k)));
                redraw = true;
            }
    }
    const std::uint16_t flags_before = word(0, OFF_FLAGS);
    if (KX2page_take_field(OFF_FLAGS)) {
        show_flags_word(f, 0);
        // Only this bit affects the I/O rows of the main window, so a change elsewhere in the
        // options word updates the hex text and asks for no redraw.
        if (((flags_before ^ word(0, OFF_FLAGS)) >> SHARED_BIT) & 1u) {
            f->ComboBox_set_brn_out2_analog2->setCurrentIndex(bit(0, OFF_FLAGS, SHARED_BIT));
            redraw = refresh = true;
        }
    }
    // Only the function words the line's list reads: the list of the lines other than
    // QEM has no words of outputs 4 to 6, whose landing fields it never fills.
    const unsigned read = line() == 2 ? KX2OUTPUT_COUNT : 4;
    for (unsigned k = 0; k < read; ++k) {
        // Function words are compared directly with their landing value. Only a difference touches
        // the box, so an unchanged poll does not disturb a list the user has open.
        std::uint16_t* w = func_word(0, k);
        const std::uint16_t polled = *KX2page_landing16(offset_of(w));
        if (*w != polled) {
            *w = polled;
            select(f->ComboBox_outset[k], polled);
            redraw = true;
        }
    }
    for (Kx2Edit* e :
         {f->vel0set_win, f->vel0set_dtime, f->time_brake_on, f->time_brake_off, f->decel, f->vel_brake_on})
        e->update_from_drive(e->bound, KX2page_landing(offset_of(e->bound)), 2);
    if (word(0, OFF_DIV) != *KX2page_landing16(OFF_DIV)) {
        *KX2page_field16(0, OFF_DIV) = *KX2page_landing16(OFF_DIV);
        // The word holds the position in the divider list, not the divider, so it can be selected
        // as it is.
        select(f->ComboBox_freq_pos_div_out, word(0, OFF_DIV));
    }
    for (Kx2Edit* e : f->out_time)
        e->update_from_drive(e->bound, KX2page_landing(offset_of(e->bound)), 2);
    return refresh;
}
}  // namespace

TKX2Frame_output::TKX2Frame_output(int img) : TKX2Frame_page(img, 562, 662, 559, 659, "GroupBox_Output", txt_title)
{
    setObjectName(QStringLiteral("TKX2Frame_output"));
    const QFont font = plain_font();
    auto* rows = static_cast<QVBoxLayout*>(group->layout());

    GroupBox_configurazione_output = add_group(group, "GroupBox_configurazione_output");
    for (unsigned k = 0; k < KX2OUTPUT_COUNT; ++k) {
        const QString n = QString::number(k);
        Panel_config_out[k] = KX2page_selector(GroupBox_configurazione_output, "Panel_config_out" + n,
                                               ComboBox_config_out[k], "ComboBox_config_out" + n, 170);
        Panel_config_out[k]->setFont(font);
        Panel_var_flg_config_out[k] = hex_label(Panel_config_out[k], "Panel_var_flg_config_out" + n);
        Panel_config_out[k]->addRight(Panel_var_flg_config_out[k]);
        Panel_config_out[k]->addRight(ComboBox_config_out[k]);
        GroupBox_configurazione_output->layout()->addWidget(Panel_config_out[k]);
        // The activated signal comes only from a user's choice, not from setCurrentIndex. This is
        // what lets on_show, on_texts and the poll set the boxes without writing to the drive.
        // Replacing it with currentIndexChanged would send every displayed value back.
        connect(ComboBox_config_out[k], &QComboBox::activated, this, [this, k] { ComboBox_config_outChange(k); });
    }
    Panel_set_brn_out2_analog2 = KX2page_selector(group, "Panel_set_brn_out2_analog2", ComboBox_set_brn_out2_analog2,
                                                  "ComboBox_set_brn_out2_analog2", 170);
    Panel_set_brn_out2_analog2->setFont(font);
    Panel_var_flg_set_brn_out2_analog2 = hex_label(Panel_set_brn_out2_analog2, "Panel_var_flg_set_brn_out2_analog2");
    Panel_set_brn_out2_analog2->addRight(Panel_var_flg_set_brn_out2_analog2);
    Panel_set_brn_out2_analog2->addRight(ComboBox_set_brn_out2_analog2);
    rows->addWidget(Panel_set_brn_out2_analog2);
    connect(ComboBox_set_brn_out2_analog2, &QComboBox::activated, this,
            [this] { ComboBox_set_brn_out2_analog2Change(); });

    GroupBox_output_setting = add_group(group, "GroupBox_output_setting");
    for (unsigned k = 0; k < KX2OUTPUT_COUNT; ++k) {
        const QString n = QString::number(k);
        Panel_outset[k] = KX2page_selector(GroupBox_output_setting, "Panel_out" + n + "set", ComboBox_outset[k],
                                           "ComboBox_out" + n + "set", 190);
        Panel_outset[k]->setFont(font);
        Panel_outset[k]->addRight(ComboBox_outset[k]);
        GroupBox_output_setting->layout()->addWidget(Panel_outset[k]);
        connect(ComboBox_outset[k], &QComboBox::activated, this, [this, k] { ComboBox_outsetChange(k); });
    }

    Panel_digital_output_str = new Upanel(group, QStringLiteral("Output"));
    Panel_digital_output_str->setObjectName(QStringLiteral("Panel_digital_output_str"));
    Panel_digital_output_str->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_digital_output_str->setFont(font);
    Panel_digital_output_str->setMinimumHeight(28);
    Panel_digital_output_dat = hex_label(Panel_digital_output_str, "Panel_digital_output_dat");
    ui_set_font_color(Panel_digital_output_dat, CL_BLUE);
    Panel_digital_output_str->addRight(Panel_digital_output_dat);
    rows->addWidget(Panel_digital_output_str);

    PageControl_output = new QTabWidget(group);
    PageControl_output->setObjectName(QStringLiteral("PageControl_output"));
    PageControl_output->setFont(font);
    // Sheets are added without a title; on_texts names them by position. The order of the four
    // calls below therefore has to match txt_tabs.
    auto sheet = [this](const char* name) {
        QWidget* w = kx2build::pane<QHBoxLayout>(name, 2);
        PageControl_output->addTab(w, QString());
        return w;
    };
    TabSheet_speed0 = sheet("TabSheet_speed0");
    TabSheet_motbrake = sheet("TabSheet_motbrake");
    TabSheet_pos_freq = sheet("TabSheet_pos_freq");
    TabSheet_out_time = sheet("TabSheet_out_time");
    QGroupBox* speed0_box = plain_box(TabSheet_speed0, "Panel_speed0");
    TabSheet_speed0->layout()->addWidget(speed0_box);
    vel0set_win = add_edit(speed0_box, speed0_defs[0], write_par);
    vel0set_dtime = add_edit(speed0_box, speed0_defs[1], write_par);
    QGroupBox* brake_box = plain_box(TabSheet_motbrake, "Panel_motbrake");
    TabSheet_motbrake->layout()->addWidget(brake_box);
    time_brake_on = add_edit(brake_box, brake_defs[0], write_par);
    time_brake_off = add_edit(brake_box, brake_defs[1], write_par);
    decel = add_edit(brake_box, brake_defs[2], write_par);
    vel_brake_on = add_edit(brake_box, brake_defs[3], write_par);
    QGroupBox* div_box = plain_box(TabSheet_pos_freq, "Panel_pos_freq");
    TabSheet_pos_freq->layout()->addWidget(div_box);
    Panel_freq_pos_div_out =
        KX2page_selector(div_box, "Panel_freq_pos_div_out", ComboBox_freq_pos_div_out, "ComboBox_freq_pos_div_out", 80);
    Panel_freq_pos_div_out->addRight(ComboBox_freq_pos_div_out);
    div_box->layout()->addWidget(Panel_freq_pos_div_out);
    connect(ComboBox_freq_pos_div_out, &QComboBox::activated, this, [this] { ComboBox_freq_pos_div_outChange(); });
    QGroupBox* col1 = plain_box(TabSheet_out_time, "Panel_out_col1");
    QGroupBox* col2 = plain_box(TabSheet_out_time, "Panel_out_col2");
    TabSheet_out_time->layout()->addWidget(col1);
    TabSheet_out_time->layout()->addWidget(col2);
    // Column 1 holds outputs 6, 4, 2, 0 and column 2 outputs 5, 3, 1, top to bottom;
    // the lower outputs sit at the bottom.
    for (unsigned k : {6u, 4u, 2u, 0u, 5u, 3u, 1u}) {
        // Each time is a 16-bit word, hence two bytes per output: output 6 is found 12 bytes after
        // output 0. The edit is stored under its output number, whatever its place on the sheet.
        const KX2page_edit_def def = {time_panels[k], std::uint16_t(OFF_TIME + 2 * k), 2, 1, 6000, 55};
        out_time[k] = add_edit(k % 2 == 0 ? col1 : col2, def, write_par);
    }
    // The stretch goes in after the last row of each box and takes up the spare height, which
    // keeps the rows together at the top.
    for (QGroupBox* box : {speed0_box, brake_box, div_box, col1, col2})
        static_cast<QVBoxLayout*>(box->layout())->addStretch(1);
    rows->addWidget(PageControl_output);
    // A sheet brought to the front shows its edits afresh.
    connect(PageControl_output, &QTabWidget::currentChanged, this, [this](int) { TabSheetShow(); });

    Timer_com = add_timer(KX2PAGE_TIMER_MS, [this] { Timer_comTimer(); });
    finish_layout();
    // Done last, so that a lookup through KX2output_frame finds a page whose widgets all exist.
    KX2page_live<TKX2Frame_output>::page[image] = this;
}

// Runs after a click on a tab and also when show_func_tab brings another sheet to the front. The
// Pos-Freq sheet has no numeric edits, so for it the list stays empty and nothing is refreshed.
void TKX2Frame_output::TabSheetShow()
{
    if (busy())
        return;
    std::vector<Kx2Edit*> shown;
    QWidget* sheet = PageControl_output->currentWidget();
    if (sheet == TabSheet_speed0)
        shown = {vel0set_win, vel0set_dtime};
    else if (sheet == TabSheet_motbrake)
        shown = {time_brake_on, time_brake_off, decel, vel_brake_on};
    else if (sheet == TabSheet_out_time)
        shown.assign(std::begin(out_time), std::end(out_time));
    Filling guard(this);
    for (Kx2Edit* e : shown)
        e->show_value();
}

void TKX2Frame_output::ComboBox_outsetChange(unsigned k)
{
    // An index of -1, a box without selection, must stop here: converted to 16 bits it would be
    // stored as function 65535.
    if (busy() || k >= KX2OUTPUT_COUNT || ComboBox_outset[k]->currentIndex() < 0)
        return;
    const unsigned f = unsigned(ComboBox_outset[k]->currentIndex());
    *func_word(image, k) = std::uint16_t(f);
    // The new function is already in the image at this point, since both the redraw and the write
    // to the drive work from the stored word.
    if (image == 0)
        KX2page_redraw_outputs();
    show_func_tab(this, f);
    if (image == 0)
        KX2com_write_par_cfg(func_word(0, k));
}

void TKX2Frame_output::ComboBox_config_outChange(unsigned k)
{
    if (busy() || k >= KX2OUTPUT_COUNT)
        return;
    // Item 1 is Bus Control; any other index, including no selection, counts as the output's own
    // function and clears the bit.
    const bool bus = ComboBox_config_out[k]->currentIndex() == 1;
    // Changes one bit of a word that also carries the analog output sources in bits 12 to 15. The
    // outputs here use bits 4 to 10, so choosing Bus Control for output 3 sets bit 7 and leaves
    // the rest alone.
    KX2page_set_bit(image, OFF_IO, cfg_bit(k), bus);
    show_cfg_word(this, image);
    if (image == 0)
        KX2page_redraw_outputs();
    // Once the output is back under its own function, the settings of that function matter again,
    // so their sheet is brought forward.
    if (!bus)
        show_func_tab(this, *func_word(image, k));
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_IO));
}

void TKX2Frame_output::ComboBox_set_brn_out2_analog2Change()
{
    if (busy())
        return;
    KX2page_set_bit(image, OFF_FLAGS, SHARED_BIT, ComboBox_set_brn_out2_analog2->currentIndex() == 1);
    show_flags_word(this, image);
    if (image == 0) {
        // The whole options word goes out, not just the bit, so the image must hold the drive's
        // other bits; take_polled keeps them current.
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
        KX2page_refresh_io_panels();
        KX2page_redraw_outputs();
    }
}

void TKX2Frame_output::ComboBox_freq_pos_div_outChange()
{
    if (busy() || ComboBox_freq_pos_div_out->currentIndex() < 0)
        return;
    // The position is stored, not the number on show: choosing 8 stores 3, because 8 is 1 shifted
    // left by 3.
    KX2page_commit16(image, OFF_DIV, std::uint16_t(ComboBox_freq_pos_div_out->currentIndex()));
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_DIV));
}

// Values the drive reports are taken into image 0 and shown; nothing is written back
// (the lists report only a user's choice).
void TKX2Frame_output::Timer_comTimer()
{
    if (image != 0)
        return;
    // Until image 0 is marked ready there is nothing valid to compare with, so the tick neither
    // takes values nor sends a request.
    if (!(kx2::L().image_flags.load() & IMG_READY))
        return;
    // Both flags are only collected while the data lock is held. The main window is called after
    // the inner block has released it, so its redraw does not run under the lock.
    bool redraw = false, refresh = false;
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        if (KX2page_refresh_allowed())
            refresh = take_polled(this, redraw);
        // Independent of the refresh test above: the live state is only displayed, never edited,
        // so it follows the drive even while the parameters are held back.
        if (KX2rt.output != KX2rt.output_l) {
            KX2rt.output = KX2rt.output_l;
            show_live(this);
        }
    }
    if (redraw)
        KX2page_redraw_outputs();
    if (refresh)
        KX2page_refresh_io_panels();
    // Must agree with the number of function words take_polled reads. The shorter list leaves out
    // outputs 4 to 6, and their landing fields would then be compared without having been filled.
    if (line() == 2)
        KX2page_poll(qem_list, QEM_ITEMS, last_request);
    else
        KX2page_poll(other_list, OTHER_ITEMS, last_request);
}

void TKX2Frame_output::on_show()
{
    // Comes before anything is filled in, since the product line and fieldbus type decide which
    // rows exist and how tall the page is.
    layout_rows(this, image);
    show_cfg_word(this, image);
    for (unsigned k = 0; k < KX2OUTPUT_COUNT; ++k)
        ComboBox_config_out[k]->setCurrentIndex(bit(image, OFF_IO, cfg_bit(k)));
    ComboBox_set_brn_out2_analog2->setCurrentIndex(bit(image, OFF_FLAGS, SHARED_BIT));
    show_flags_word(this, image);
    for (unsigned k = 0; k < KX2OUTPUT_COUNT; ++k)
        fill_functions(this, k);
    // Placed before the functions are selected, so that the boxes show the replaced values and not
    // the rejected ones. Only image 0 is checked; another image keeps its numbers, and one beyond
    // the list shows as a blank box.
    if (image == 0)
        range_check(this);
    for (unsigned k = 0; k < KX2OUTPUT_COUNT; ++k)
        select(ComboBox_outset[k], *func_word(image, k));
    vel0set_win->set_caption_par(image);
    decel->set_caption_par(image);
    vel_brake_on->set_caption_par(image);
    for (Kx2Edit* e : all_edits(this))
        e->show_value();
    select(ComboBox_freq_pos_div_out, word(image, OFF_DIV));
    if (image == 0) {
        static std::once_flag built;
        // The lists are shared by all instances of the page and their layout never changes, so
        // they are built a single time. Resolving is repeated each time the page is shown.
        std::call_once(built, build_lists);
        KX2page_resolve(qem_list, QEM_ITEMS);
        KX2page_resolve(other_list, OTHER_ITEMS);
        show_live(this);
    } else {
        // An image other than 0 has no live drive behind it, so dashes stand in for the output
        // state.
        Panel_digital_output_dat->setText(QStringLiteral("-----"));
    }
    run_timer(image == 0);
}

void TKX2Frame_output::on_texts()
{
    GroupBox_configurazione_output->setTitle(msg3(txt_config));
    GroupBox_output_setting->setTitle(msg3(txt_setting));
    void* io = KX2page_field16(image, OFF_IO);
    for (unsigned k = 0; k < KX2OUTPUT_COUNT; ++k) {
        const QString n = QString::number(k);
        QComboBox* box = ComboBox_config_out[k];
        // Clearing for the new language also loses the selection, which is why each box here is
        // set again from the image after its items are added. The image, not the box, is the
        // source of the choice.
        box->clear();
        box->addItem(msg3(txt_config_item) + " " + n);
        box->addItem(msg3(txt_bus_item));
        box->setCurrentIndex(bit(image, OFF_IO, cfg_bit(k)));
        utxgraph_set_par_index_text(io, Panel_config_out[k], (msg3(txt_config_out) + " " + n).toUtf8().constData(),
                                    nullptr, image);
        // Output 6 has a complete caption of its own because it names the relay; the other
        // captions are a common text with the number appended.
        const QString set = k == 6 ? msg3(txt_set_out6) : msg3(txt_set_out) + n;
        utxgraph_set_par_index_text(func_word(image, k), Panel_outset[k], set.toUtf8().constData(), nullptr, image);
    }
    QComboBox* shared = ComboBox_set_brn_out2_analog2;
    shared->clear();
    shared->addItem(QString::fromLatin1(shared_items[0]));
    shared->addItem(QString::fromLatin1(shared_items[1]));
    shared->setCurrentIndex(bit(image, OFF_FLAGS, SHARED_BIT));
    utxgraph_set_par_index_text(KX2page_field16(image, OFF_FLAGS), Panel_set_brn_out2_analog2,
                                msg3(txt_shared).toUtf8().constData(), nullptr, image);
    for (int t = 0; t < 4; ++t)
        PageControl_output->setTabText(t, msg3(txt_tabs[t]));
    QComboBox* div = ComboBox_freq_pos_div_out;
    div->clear();
    // Ten powers of two, from 1 at position 0 to 512 at position 9. The handler stores the
    // position, so the order and the start must not change.
    for (unsigned n = 0; n < 10; ++n)
        div->addItem(QString::number(1u << n));
    select(div, word(image, OFF_DIV));
    utxgraph_set_par_index_text(KX2page_field16(image, OFF_DIV), Panel_freq_pos_div_out,
                                msg3(txt_divider).toUtf8().constData(), nullptr, image);
    for (Kx2Edit* e : {vel0set_win, vel0set_dtime, time_brake_on, time_brake_off, decel, vel_brake_on})
        e->set_caption_par(image);
    // Captions are numbered by output and carry the unit s. They go on the panel that holds the
    // edit, the same one layout_rows shows or hides.
    for (unsigned k = 0; k < KX2OUTPUT_COUNT; ++k)
        utxgraph_set_par_index_text(out_time[k]->bound, out_time[k]->parent,
                                    (msg3(txt_tabs[3]) + QString::number(k)).toUtf8().constData(), "s", image);
    // The function lists are refilled in the language now chosen.
    for (unsigned k = 0; k < KX2OUTPUT_COUNT; ++k) {
        fill_functions(this, k);
        select(ComboBox_outset[k], *func_word(image, k));
    }
}

void TKX2Frame_output::show_edit_state(std::uint8_t)
{
    // The state comes from the application data, and the argument is ignored. The fields passed
    // below are those of image 0, whichever image the page displays.
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (unsigned k = 0; k < KX2OUTPUT_COUNT; ++k) {
        // The seven configuration rows are looked up by the same word, whereas each function row
        // has a word of its own.
        utxgraph_set_par_state_label(KX2page_field16(0, OFF_IO), ComboBox_config_out[k], Panel_config_out[k], e);
        utxgraph_set_par_state_label(func_word(0, k), ComboBox_outset[k], Panel_outset[k], e);
    }
    utxgraph_set_par_state_label(KX2page_field16(0, OFF_FLAGS), ComboBox_set_brn_out2_analog2,
                                 Panel_set_brn_out2_analog2, e);
    utxgraph_set_par_state_label(KX2page_field16(0, OFF_DIV), ComboBox_freq_pos_div_out, Panel_freq_pos_div_out, e);
    for (Kx2Edit* ed : all_edits(this))
        ed->set_state_color(e);
}

TKX2Frame_output* KX2output_frame(int image) { return KX2page_get<TKX2Frame_output>(image); }
