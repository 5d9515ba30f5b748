// KX1 outputs page.
#include "kx1/pages/KX1Frm_output.h"

#include <QComboBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/Utxgraph.h"
#include "controls/MemoUpDwx.h"
#include "core/Linkedit.h"
#include "core/Messaggi.h"
#include "kx1/KX1main.h"
#include "kx1/KX1page.h"
#include "kx1/KX1tree.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Busx.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

namespace {
// The three texts of a message are in the order Italian, English, French, as in the tables below.
Msg3 t_group = {"Output", "Output", "Sortie"};
// The first index is the tab, in the order the constructor adds them, and the second the language.
const char* const t_tabs[4][3] = {{"Velocit\u00e0 0", "0 Speed", "Vitesse 0"},
                                  {"Freno Motore", "Motor Brake", "Moteur de Freins"},
                                  {"Freq. 1KHz", "Freq. 1KHz", "Fr\u00e9q. \u00e0 1KHz"},
                                  {"Pos-Freq", "Pos-Freq", "Pos-Fr\u00e9q"}};
const char* const t_outset[3][3] = {{"Impostazione Out 0", "Setting out 0", "R\u00e9glage la sortie 0"},
                                    {"Impostazione Out 1", "Setting out 1", "R\u00e9glage la sortie 1"},
                                    {"Impostazione Out 2", "Setting out 2", "R\u00e9glage la sortie 2"}};
Msg3 t_divider = {"Divisore count encoder", "Divisor count encoder", "Diviseur comptage codeur"};
Msg3 t_out_of_range = {"parametro fuori range!", "parameter out of range!", "param\u00e8tre hors de la plage!"};
Msg3 t_set_default = {" Impostato valore di default", " Set default", " r\u00e9gl\u00e9 par d\u00e9faut,"};

// Byte offsets of the 16-bit function words. Output 0 has its own word, while outputs 1 and 2 are
// two consecutive words of out_setting, hence the + 2.
constexpr std::size_t FUNC[3] = {262, KX1_OFF(out_setting), KX1_OFF(out_setting) + 2};
constexpr std::size_t DIVIDER = 264;
// This order is shared by MINS, MAXS, TAB_OF_EDIT and the panel names of the constructor; an edit
// added here needs an entry in each of them.
constexpr std::size_t EDITS[7] = {
    KX1_OFF(speed_threshold),    KX1_OFF(speed_threshold_time), KX1_OFF(time_brake_enable), KX1_OFF(time_brake_disable),
    KX1_OFF(brake_deceleration), KX1_OFF(speed_brake_enable),   KX1_OFF(speed_1khz)};
constexpr double MINS[7] = {1, 10, 10, 10, 1, 1, 100};
constexpr double MAXS[7] = {1500, 10000, 2000, 2000, 60000, 500, 4000};
// Tab 3 has no entry because it holds only the divider combo.
constexpr int TAB_OF_EDIT[7] = {0, 0, 1, 1, 1, 1, 2};
// Read groups by tab: the three functions, then the fields of the tab.
constexpr std::size_t G0[5] = {FUNC[0], FUNC[1], FUNC[2], EDITS[0], EDITS[1]};
// The three functions head all four groups because their combos stand above the tabs and stay
// visible whichever tab is open.
constexpr std::size_t G1[7] = {FUNC[0], FUNC[1], FUNC[2], EDITS[2], EDITS[3], EDITS[4], EDITS[5]};
constexpr std::size_t G2[4] = {FUNC[0], FUNC[1], FUNC[2], EDITS[6]};
constexpr std::size_t G3[4] = {FUNC[0], FUNC[1], FUNC[2], DIVIDER};
// The object lists live as long as the program: a read the link has in hand may answer
// after the page is gone.
_Kx1_Obj_Item groups[4][7];
// Must match the lengths of G0 to G3 and the counts given to fill_list() in show_values(). The
// longest, 7, sets the row size of groups, and the shorter rows leave their last items unused.
constexpr std::uint8_t GROUP_COUNT[4] = {5, 7, 4, 4};

// Caption of a function panel: the field's index label and the panel's text.
QString outset_caption(int out, int image)
{
    char buf[30];
    busx_get_bus_ob_index_str(kx1pg::u16(image, FUNC[out]), image, buf, sizeof buf);
    return QString::fromUtf8(buf) + QString::fromUtf8(t_outset[out][set_language()]);
}
}  // namespace

// Builds the three function rows above the tabs, then the tabs, then the edits, each placed in its
// tab through TAB_OF_EDIT. The combo lists are left empty here: set_texts() fills the divider and
// show_values() the functions.
KX1output_page::KX1output_page(int image) : KX1hand_page(image, "KX1Frame_output", "GroupBox_Output")
{
    QVBoxLayout* box = rows();
    static const char* const panels[3] = {"Panel_out0set", "Panel_out1set", "Panel_out2set"};
    static const char* const combos[3] = {"ComboBox_out0set", "ComboBox_out1set", "ComboBox_out2set"};
    for (int i = 0; i < 3; ++i) {
        Panel_outset[i] = kx1pg::flow_panel(title_group(), box, panels[i], 480);
        ComboBox_outset[i] = ui_named<QComboBox>(combos[i], Panel_outset[i]);
        ComboBox_outset[i]->setMinimumWidth(170);
        Panel_outset[i]->addRight(ComboBox_outset[i]);
        // activated is emitted only for a choice of the user, so filling a combo or selecting a
        // stored value does not run function_change().
        connect(ComboBox_outset[i], &QComboBox::activated, this, [this, i](int index) { function_change(i, index); });
    }
    PageControl_output = ui_named<QTabWidget>("PageControl_output", title_group());
    box->addWidget(PageControl_output);
    QWidget** tabs[4] = {&TabSheet_speed0, &TabSheet_motbrake, &TabSheet_freq_1kHz, &TabSheet_pos_freq};
    static const char* const tab_names[4] = {"TabSheet_speed0", "TabSheet_motbrake", "TabSheet_freq_1kHz",
                                             "TabSheet_pos_freq"};
    QVBoxLayout* tab_box[4];
    for (int t = 0; t < 4; ++t) {
        *tabs[t] = new QWidget;
        (*tabs[t])->setObjectName(tab_names[t]);
        tab_box[t] = new QVBoxLayout(*tabs[t]);
        PageControl_output->addTab(*tabs[t], QString());
    }
    static const char* const edit_names[7] = {
        "FlowPanel_vel0set_win", "FlowPanel_vel0set_dtime", "FlowPanel_time_brake_on", "FlowPanel_time_brake_off",
        "FlowPanel_decel",       "FlowPanel_vel_brake_on",  "FlowPanel_speed_1kHz"};
    for (int i = 0; i < 7; ++i) {
        QWidget* tab = *tabs[TAB_OF_EDIT[i]];
        FlowPanel[i] = kx1pg::flow_panel(tab, tab_box[TAB_OF_EDIT[i]], edit_names[i], 440);
        edit[i] = kx1pg::edit16(FlowPanel[i], image, EDITS[i], MINS[i], MAXS[i], 0, 70);
    }
    Panel_freq_pos_div_out = kx1pg::flow_panel(TabSheet_pos_freq, tab_box[3], "Panel_freq_pos_div_out", 440);
    ComboBox_freq_pos_div_out = ui_named<QComboBox>("ComboBox_freq_pos_div_out", Panel_freq_pos_div_out);
    ComboBox_freq_pos_div_out->setMinimumWidth(80);
    Panel_freq_pos_div_out->addRight(ComboBox_freq_pos_div_out);
    // Added after all the rows, so that the free space goes below them and they stay at the top of
    // the tab.
    for (QVBoxLayout* b : tab_box)
        b->addStretch(1);
    connect(ComboBox_freq_pos_div_out, &QComboBox::activated, this, [this](int index) { divider_change(index); });
    // Also runs when function_change() switches the tab. Tab 3 is left out because it has no edits
    // to redisplay.
    connect(PageControl_output, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!filling() && tab >= 0 && tab < 3)
            show_tab_edits(tab);
    });
    use_timer();
}

// Cancels the reads of all four groups, since the tab may have changed while a read of another one
// was still pending. Nothing was prepared if show_values() never ran for image 0.
KX1output_page::~KX1output_page()
{
    if (list_ready_)
        for (const auto& g : groups)
            KX1ser_cancel_obj_list(g);
    for (auto* e : edit)
        delete e;
}

Vpage* KX1output_make(const _Page_Node*, int image) { return new KX1output_page(image); }

KX1output_page* KX1output_of(int image) { return static_cast<KX1output_page*>(page_of(&KX1node_output, image)); }

void KX1output_page::show_tab_edits(int tab)
{
    for (int i = 0; i < 7; ++i)
        if (TAB_OF_EDIT[i] == tab)
            edit[i]->show_value();
}

// Compares with the number of entries now in the combo, so the list must be filled first. A value
// beyond it leaves the combo without a selection.
void KX1output_page::select_function(int out)
{
    const std::uint16_t v = *kx1pg::u16(image(), FUNC[out]);
    QComboBox* c = ComboBox_outset[out];
    c->setCurrentIndex(v < c->count() ? int(v) : -1);
}

// The stored value is the exponent of the divider: 3 selects the entry "8". Values above 9 have no
// entry and clear the selection.
void KX1output_page::select_divider()
{
    const std::uint16_t v = *kx1pg::u16(image(), DIVIDER);
    ComboBox_freq_pos_div_out->setCurrentIndex(v <= 9 ? int(v) : -1);
}

void KX1output_page::function_change(int out, int index)
{
    const int k = image();
    if (filling() || index < 0)
        return;
    *kx1pg::u16(k, FUNC[out]) = std::uint16_t(index);
    // Some functions have settings on a tab, which is brought to the front. Function 5 opens tab 2
    // for output 1 only, and output 0 opens tab 3 with function 1. Any other choice keeps the
    // current tab.
    int tab = -1;
    if (out == 0 && index == 1)
        tab = 3;
    else if (out != 0 && index == 2)
        tab = 0;
    else if (out != 0 && index == 4)
        tab = 1;
    else if (out == 1 && index == 5)
        tab = 2;
    if (tab >= 0)
        PageControl_output->setCurrentIndex(tab);
    // The drive is written only from image 0; the output display below is redrawn for either
    // image.
    if (k == 0)
        KX1ser_write_par_cfg(kx1pg::u16(0, FUNC[out]));
    KX1main_redraw_outputs();
}

// Stores the index, not the number shown: choosing "8" stores 3.
void KX1output_page::divider_change(int index)
{
    const int k = image();
    if (filling() || index < 0)
        return;
    *kx1pg::u16(k, DIVIDER) = std::uint16_t(index);
    if (k == 0)
        KX1ser_write_par_cfg(kx1pg::u16(0, DIVIDER));
}

void KX1output_page::show_values()
{
    Filling guard(this);
    const int image = this->image();
    // The lists are built before the timer starts polling them, and the flag tells the destructor
    // that there is something to cancel.
    if (image == 0) {
        kx1pg::fill_list(groups[0], G0, 5);
        kx1pg::fill_list(groups[1], G1, 7);
        kx1pg::fill_list(groups[2], G2, 4);
        kx1pg::fill_list(groups[3], G3, 4);
        list_ready_ = true;
    }
    const unsigned line = kx1pg::drive_line();
    const unsigned lang = set_language();
    Panel_outset[2]->setVisible(line != 0);
    const int outs = line != 0 ? 3 : 2;
    for (int o = 0; o < outs; ++o) {
        QComboBox* c = ComboBox_outset[o];
        c->clear();
        // The functions on offer depend on both the output and the drive line, so the lists are
        // rebuilt at each show.
        const unsigned n = KX1main_output_func_count(unsigned(o), line);
        for (unsigned i = 0; i < n; ++i)
            c->addItem(QStringLiteral("[%1] ").arg(i) +
                       QString::fromUtf8(KX1main_output_func_name(unsigned(o), line, i)[lang]));
    }
    // A stored function outside its list is reported and replaced by 0 (connected drive only).
    if (Qx.kx1.cur_image == 0) {
        // The test uses the same count that filled the combo: with 6 functions the valid values
        // are 0 to 5, and a stored 6 is reported. The message is built before the value is
        // replaced.
        for (int o = 0; o < outs; ++o) {
            std::uint16_t& v = *kx1pg::u16(image, FUNC[o]);
            if (v < KX1main_output_func_count(unsigned(o), line))
                continue;
            ui_message_box(nullptr, outset_caption(o, image) + ": " + msg3(t_out_of_range) + "\n" + msg3(t_set_default),
                           msg_qtext(msg_caption_attention, 0), UI_ICON_WARNING);
            v = 0;
            KX1ser_write_par_cfg(kx1pg::u16(0, FUNC[o]));
        }
    }
    // Comes after the check, so a value just replaced is shown as function 0.
    for (int o = 0; o < outs; ++o)
        select_function(o);
    // Only the captions of the speed threshold, the brake deceleration and the brake speed are
    // renewed at each show; those of the other edits change in set_texts().
    for (int i : {0, 4, 5})
        edit[i]->set_caption_par(image);
    for (auto* e : edit)
        e->show_value();
    select_divider();
    run_timer();
}

void KX1output_page::set_texts()
{
    Filling guard(this);
    const int image = this->image();
    const unsigned lang = set_language();
    ui_set_caption(title_group(), msg3(t_group));
    for (int t = 0; t < 4; ++t)
        PageControl_output->setTabText(t, QString::fromUtf8(t_tabs[t][lang]));
    for (int o = 0; o < 3; ++o)
        ui_set_caption(Panel_outset[o], outset_caption(o, image));
    utxgraph_set_par_index_text(kx1pg::u16(image, DIVIDER), Panel_freq_pos_div_out, t_divider[lang], nullptr, image);
    // The entries are the powers of two from 1 to 512, so the index equals the stored exponent.
    // Clearing loses the selection, which select_divider() then restores from the image.
    ComboBox_freq_pos_div_out->clear();
    for (int i = 0; i <= 9; ++i)
        ComboBox_freq_pos_div_out->addItem(QString::number(1 << i));
    select_divider();
    for (auto* e : edit)
        e->set_caption_par(image);
}

void KX1output_page::on_edit_state(std::uint8_t edit_state)
{
    // The states come from image 0, whichever image is shown. Output 2 is included even while its
    // panel is hidden.
    for (int o = 0; o < 3; ++o)
        utxgraph_set_par_state_label(kx1pg::u16(0, FUNC[o]), ComboBox_outset[o], Panel_outset[o], edit_state);
    utxgraph_set_par_state_label(kx1pg::u16(0, DIVIDER), ComboBox_freq_pos_div_out, Panel_freq_pos_div_out, edit_state);
    for (auto* e : edit)
        e->set_state_color(edit_state);
}

// Takes over values that have already landed and requests nothing itself. The functions are taken
// on any tab, since all groups read them; the remaining fields only on their own tab.
void KX1output_page::refresh()
{
    if (!kx1page_live_values())
        return;
    Filling guard(this);
    // What the drive reports is what it holds: taken into image 0 and the drive's copy.
    for (int o = 0; o < 3; ++o)
        if (link_take_value(kx1pg::u16(0, FUNC[o]), kx1pg::polled16(FUNC[o]), 2))
            select_function(o);
    // Only the fields of the tab shown are polled: the landing copies of the others hold
    // whatever an earlier read left there.
    const int tab = PageControl_output->currentIndex();
    // The tab is tested first on purpose: link_take_value() changes image 0, so calling it on
    // another tab could replace the divider with an old polled value.
    if (tab == 3 && link_take_value(kx1pg::u16(0, DIVIDER), kx1pg::polled16(DIVIDER), 2))
        select_divider();
    for (int i = 0; i < 7; ++i)
        if (TAB_OF_EDIT[i] == tab)
            edit[i]->update_from_drive(kx1pg::u16(0, EDITS[i]), kx1pg::polled16(EDITS[i]), 2);
}

// Refreshes from earlier answers, then polls the group of the open tab. The range test covers an
// index of -1, which Qt returns when no tab is current. The four groups share last_read_.
void KX1output_page::on_tick()
{
    refresh();
    const int tab = PageControl_output->currentIndex();
    if (tab >= 0 && tab < 4)
        kx1pg::poll(groups[tab], GROUP_COUNT[tab], last_read_);
}
