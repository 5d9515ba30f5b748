// KX1 outputs page.
#include "kx1/pages/KX1Frm_output.h"

#include <QComboBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/Utxgraph.h"
#include "controls/MemoUpDwx.h"
#include "core/Messaggi.h"
#include "kx1/KX1main.h"
#include "kx1/KX1page.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Busx.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
Msg3 t_group = {"Output", "Output", "Sortie"};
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

constexpr std::size_t FUNC[3] = {262, KX1_OFF(out_setting), KX1_OFF(out_setting) + 2};
constexpr std::size_t DIVIDER = 264;
constexpr std::size_t EDITS[7] = {
    KX1_OFF(speed_threshold),    KX1_OFF(speed_threshold_time), KX1_OFF(time_brake_enable), KX1_OFF(time_brake_disable),
    KX1_OFF(brake_deceleration), KX1_OFF(speed_brake_enable),   KX1_OFF(speed_1khz)};
constexpr double MINS[7] = {1, 10, 10, 10, 1, 1, 100};
constexpr double MAXS[7] = {1500, 10000, 2000, 2000, 60000, 500, 4000};
constexpr int TAB_OF_EDIT[7] = {0, 0, 1, 1, 1, 1, 2};
// Read groups by tab: the three functions, then the fields of the tab.
constexpr std::size_t G0[5] = {FUNC[0], FUNC[1], FUNC[2], EDITS[0], EDITS[1]};
constexpr std::size_t G1[7] = {FUNC[0], FUNC[1], FUNC[2], EDITS[2], EDITS[3], EDITS[4], EDITS[5]};
constexpr std::size_t G2[4] = {FUNC[0], FUNC[1], FUNC[2], EDITS[6]};
constexpr std::size_t G3[4] = {FUNC[0], FUNC[1], FUNC[2], DIVIDER};
_Kx1_Obj_Item groups[4][7];
constexpr std::uint8_t GROUP_COUNT[4] = {5, 7, 4, 4};

TKX1Frame_output* frames[2] = {};
std::uint8_t ready = 1;
std::int64_t last_read = 0;

// Caption of a function panel: the field's index label and the panel's text.
QString outset_caption(int out, int image)
{
    char buf[30];
    busx_get_bus_ob_index_str(kx1pg::u16(image, FUNC[out]), image, buf, sizeof buf);
    return QString::fromUtf8(buf) + QString::fromUtf8(t_outset[out][set_language()]);
}

void show_tab_edits(TKX1Frame_output* f, int tab)
{
    for (int i = 0; i < 7; ++i)
        if (TAB_OF_EDIT[i] == tab)
            f->edit[i]->show_value();
}

void select_function(TKX1Frame_output* f, int image, int out)
{
    const std::uint16_t v = *kx1pg::u16(image, FUNC[out]);
    QComboBox* c = f->ComboBox_outset[out];
    c->setCurrentIndex(v < c->count() ? int(v) : -1);
}

void select_divider(TKX1Frame_output* f, int image)
{
    const std::uint16_t v = *kx1pg::u16(image, DIVIDER);
    f->ComboBox_freq_pos_div_out->setCurrentIndex(v <= 9 ? int(v) : -1);
}

void function_change(int out, int index)
{
    const int k = kx1pg::cur_image();
    TKX1Frame_output* f = frames[k];
    if (!ready || !f || index < 0)
        return;
    *kx1pg::u16(k, FUNC[out]) = std::uint16_t(index);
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
        f->PageControl_output->setCurrentIndex(tab);
    if (k == 0)
        KX1ser_write_par_cfg(kx1pg::u16(0, FUNC[out]));
    KX1main_redraw_outputs();
}

void divider_change(int index)
{
    const int k = kx1pg::cur_image();
    if (!ready || index < 0)
        return;
    *kx1pg::u16(k, DIVIDER) = std::uint16_t(index);
    if (k == 0)
        KX1ser_write_par_cfg(kx1pg::u16(0, DIVIDER));
}

TKX1Frame_output* make_frame(int image)
{
    auto* f = new TKX1Frame_output;
    QVBoxLayout* box = nullptr;
    f->frame = kx1pg::make_frame("KX1Frame_output", "GroupBox_Output", &f->GroupBox_Output, &box);
    static const char* const panels[3] = {"Panel_out0set", "Panel_out1set", "Panel_out2set"};
    static const char* const combos[3] = {"ComboBox_out0set", "ComboBox_out1set", "ComboBox_out2set"};
    for (int i = 0; i < 3; ++i) {
        f->Panel_outset[i] = kx1pg::flow_panel(f->GroupBox_Output, box, panels[i], 480);
        f->ComboBox_outset[i] = new QComboBox(f->Panel_outset[i]);
        f->ComboBox_outset[i]->setObjectName(combos[i]);
        f->ComboBox_outset[i]->setMinimumWidth(170);
        f->Panel_outset[i]->addRight(f->ComboBox_outset[i]);
        QObject::connect(f->ComboBox_outset[i], &QComboBox::activated, f->frame,
                         [i](int index) { function_change(i, index); });
    }
    f->PageControl_output = new QTabWidget(f->GroupBox_Output);
    f->PageControl_output->setObjectName("PageControl_output");
    box->addWidget(f->PageControl_output);
    QWidget** tabs[4] = {&f->TabSheet_speed0, &f->TabSheet_motbrake, &f->TabSheet_freq_1kHz, &f->TabSheet_pos_freq};
    static const char* const tab_names[4] = {"TabSheet_speed0", "TabSheet_motbrake", "TabSheet_freq_1kHz",
                                             "TabSheet_pos_freq"};
    QVBoxLayout* tab_box[4];
    for (int t = 0; t < 4; ++t) {
        *tabs[t] = new QWidget;
        (*tabs[t])->setObjectName(tab_names[t]);
        tab_box[t] = new QVBoxLayout(*tabs[t]);
        f->PageControl_output->addTab(*tabs[t], QString());
    }
    static const char* const edit_names[7] = {
        "FlowPanel_vel0set_win", "FlowPanel_vel0set_dtime", "FlowPanel_time_brake_on", "FlowPanel_time_brake_off",
        "FlowPanel_decel",       "FlowPanel_vel_brake_on",  "FlowPanel_speed_1kHz"};
    for (int i = 0; i < 7; ++i) {
        QWidget* tab = *tabs[TAB_OF_EDIT[i]];
        f->FlowPanel[i] = kx1pg::flow_panel(tab, tab_box[TAB_OF_EDIT[i]], edit_names[i], 440);
        f->edit[i] = kx1pg::edit16(f->FlowPanel[i], image, EDITS[i], MINS[i], MAXS[i], 0, 70);
    }
    f->Panel_freq_pos_div_out = kx1pg::flow_panel(f->TabSheet_pos_freq, tab_box[3], "Panel_freq_pos_div_out", 440);
    f->ComboBox_freq_pos_div_out = new QComboBox(f->Panel_freq_pos_div_out);
    f->ComboBox_freq_pos_div_out->setObjectName("ComboBox_freq_pos_div_out");
    f->ComboBox_freq_pos_div_out->setMinimumWidth(80);
    f->Panel_freq_pos_div_out->addRight(f->ComboBox_freq_pos_div_out);
    for (QVBoxLayout* b : tab_box)
        b->addStretch(1);
    QObject::connect(f->ComboBox_freq_pos_div_out, &QComboBox::activated, f->frame, divider_change);
    QObject::connect(f->PageControl_output, &QTabWidget::currentChanged, f->frame, [f](int tab) {
        if (ready && tab >= 0 && tab < 3)
            show_tab_edits(f, tab);
    });
    f->Timer_com = new QTimer(f->frame);
    f->Timer_com->setObjectName("Timer_com");
    f->Timer_com->setInterval(100);
    QObject::connect(f->Timer_com, &QTimer::timeout, f->frame, [] { KX1output_timer_tick(); });
    return f;
}
}  // namespace

TKX1Frame_output* KX1output_frame(int image) { return kx1pg::valid(image) ? frames[image] : nullptr; }

void KX1output_create(int image, QWidget* parent)
{
    if (!kx1pg::valid(image))
        return;
    ready = 0;
    if (image == 0) {
        last_read = 0;
        kx1pg::fill_list(groups[0], G0, 5);
        kx1pg::fill_list(groups[1], G1, 7);
        kx1pg::fill_list(groups[2], G2, 4);
        kx1pg::fill_list(groups[3], G3, 4);
    }
    if (!frames[image])
        frames[image] = make_frame(image);
    kx1page_place(frames[image]->frame, parent);
    KX1output_show_values(image);
    KX1output_set_texts(image);
    if (image == 0)
        KX1output_set_edit_state(Qx.kx1.main.edit_state);
    ready = 1;
}

void KX1output_destroy(int image)
{
    if (!kx1pg::valid(image) || !frames[image])
        return;
    TKX1Frame_output* f = frames[image];
    frames[image] = nullptr;
    if (image == 0)
        for (const auto& g : groups)
            KX1ser_cancel_obj_list(g);
    for (auto* e : f->edit)
        delete e;
    delete f->frame;
    delete f;
}

void KX1output_show_values(int image)
{
    TKX1Frame_output* f = KX1output_frame(image);
    if (!f)
        return;
    ready = 0;
    const unsigned line = kx1pg::drive_line();
    const unsigned lang = set_language();
    f->Panel_outset[2]->setVisible(line != 0);
    const int outs = line != 0 ? 3 : 2;
    for (int o = 0; o < outs; ++o) {
        QComboBox* c = f->ComboBox_outset[o];
        c->clear();
        const unsigned n = KX1main_output_func_count(unsigned(o), line);
        for (unsigned i = 0; i < n; ++i)
            c->addItem(QStringLiteral("[%1] ").arg(i) +
                       QString::fromUtf8(KX1main_output_func_name(unsigned(o), line, i)[lang]));
    }
    // A stored function outside its list is reported and replaced by 0 (connected drive only).
    if (Qx.kx1.cur_image == 0) {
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
    for (int o = 0; o < outs; ++o)
        select_function(f, image, o);
    for (int i : {0, 4, 5})
        f->edit[i]->set_caption_par(image);
    for (auto* e : f->edit)
        e->show_value();
    select_divider(f, image);
    if (image == 0) {
        f->Timer_com->setInterval(10);
        f->Timer_com->start();
    } else {
        f->Timer_com->stop();
    }
    ready = 1;
}

void KX1output_set_texts(int image)
{
    TKX1Frame_output* f = KX1output_frame(image);
    if (!f)
        return;
    const std::uint8_t was = ready;
    ready = 0;
    const unsigned lang = set_language();
    ui_set_caption(f->GroupBox_Output, msg3(t_group));
    for (int t = 0; t < 4; ++t)
        f->PageControl_output->setTabText(t, QString::fromUtf8(t_tabs[t][lang]));
    for (int o = 0; o < 3; ++o)
        ui_set_caption(f->Panel_outset[o], outset_caption(o, image));
    utxgraph_set_par_index_text(kx1pg::u16(image, DIVIDER), f->Panel_freq_pos_div_out, t_divider[lang], nullptr, image);
    f->ComboBox_freq_pos_div_out->clear();
    for (int i = 0; i <= 9; ++i)
        f->ComboBox_freq_pos_div_out->addItem(QString::number(1 << i));
    select_divider(f, image);
    for (auto* e : f->edit)
        e->set_caption_par(image);
    ready = was;
}

void KX1output_set_edit_state(std::uint8_t edit_state)
{
    TKX1Frame_output* f = frames[0];
    if (!f)
        return;
    for (int o = 0; o < 3; ++o)
        utxgraph_set_par_state_label(kx1pg::u16(0, FUNC[o]), f->ComboBox_outset[o], f->Panel_outset[o], edit_state);
    utxgraph_set_par_state_label(kx1pg::u16(0, DIVIDER), f->ComboBox_freq_pos_div_out, f->Panel_freq_pos_div_out,
                                 edit_state);
    for (auto* e : f->edit)
        e->set_state_color(edit_state);
}

void KX1output_get_size(int image, _Page_Size* size)
{
    if (TKX1Frame_output* f = KX1output_frame(image))
        kx1pg::get_size(f->frame, size);
}

void KX1output_refresh()
{
    TKX1Frame_output* f = frames[0];
    if (!f || !kx1page_live_values())
        return;
    ready = 0;
    for (int o = 0; o < 3; ++o) {
        std::uint16_t& v = *kx1pg::u16(0, FUNC[o]);
        const std::uint16_t landed = *kx1pg::polled16(FUNC[o]);
        if (v != landed) {
            v = landed;
            select_function(f, 0, o);
        }
    }
    if (*kx1pg::u16(0, DIVIDER) != *kx1pg::polled16(DIVIDER)) {
        *kx1pg::u16(0, DIVIDER) = *kx1pg::polled16(DIVIDER);
        select_divider(f, 0);
    }
    for (int i = 0; i < 7; ++i)
        f->edit[i]->update_from_drive(kx1pg::u16(0, EDITS[i]), kx1pg::polled16(EDITS[i]), 2);
    ready = 1;
}

void KX1output_timer_tick()
{
    TKX1Frame_output* f = frames[0];
    if (!f)
        return;
    KX1output_refresh();
    const int tab = f->PageControl_output->currentIndex();
    if (tab >= 0 && tab < 4)
        kx1pg::poll(groups[tab], GROUP_COUNT[tab], last_read);
}
