// Live rows of the digital input pages.
#include "kx2/fieldbus/Kx2fbinput.h"

#include <QGroupBox>
#include <cstring>
#include <mutex>
#include <utility>

#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/pages/Kx2page.h"
#include "model/Kx2rt.h"

namespace kx2input {
// Holds the input pages' texts and runs their live rows from building to display. add_live_rows
// must come first, because caption_live and the show methods use the panels it creates. poll_live
// registers the values to read, and rt_polled splits them by position into the two lists.
// lists_shown records which list is in use, and follow_lists later compares that record with the
// product line and reselects when it differs. Values are shown by comparing each run-time value
// with its landing copy.
Msg3 title = {"Ingressi Digitali", "Digital Input", "Entr\u00e9es Num\u00e9riques"};
Msg3 cw = {"Fine Corsa CW", "Limit Switch CW", "Fin de course CW"};
Msg3 ccw = {"Fine Corsa CCW", "Limit Switch CCW", "Fin de Course CW"};
Msg3 home = {"Sensore Home", "Home Switch", "Home Switch"};
Msg3 polarity = {"Polarit\u00e0", "Polarity", "Polarit\u00e9"};
Msg3 address = {"Indirizzo", "Address", "Adresse"};
Msg3 out2 = {"Imposta Out2/(Analog2-In. Digit7)", "Setting Out2/(Analog2-In. Digit7)",
             "Config. Out2/(Analog2-In. Digit7)"};
Msg3 levels[2] = {{"Attivo basso", "Active low", "Actif bas"}, {"Attivo alto", "Active high", "Actif haut"}};
Msg3 modes[2] = {{"Continuo", "Continuos", "Continu"}, {"Singolo", "One Shot", "Un Coup"}};
Msg3 out2_items[2] = {{"Analog2-In. Digit7", "Analog2-In. Digit7", "Analog2-In. Digit7"},
                      {"Output2", "Output2", "Output2"}};
}  // namespace kx2input

namespace {
struct Live {
    void* v;
    void* l;
    QLabel* panel;
    int width;
};
}  // namespace

// Keeps the two input pointers without copying what they point to, so both must outlive the page.
// The width is taken as 4 or else as 2 bytes when the word is shown in full.
Kx2fb_input_page::Kx2fb_input_page(const Pagedesc& desc, int image, void* inputs, void* inputs_l, int inputs_width,
                                   std::size_t list_a)
    : Descpage(desc, image), inputs_(inputs), inputs_l_(inputs_l), inputs_width_(inputs_width), list_a_(list_a)
{}

int Kx2fb_input_page::poll_group() const { return KX2page_line() == 2 ? 1 : 0; }

// The index follows the order of registration, so list A's values must be registered first and
// list_a_ must match their number: with 8, indices 0 to 7 belong to group 0 and 8 onwards to group
// 1.
bool Kx2fb_input_page::rt_polled(std::size_t k) const { return poll_group() == 0 ? k < list_a_ : k >= list_a_; }

void Kx2fb_input_page::lists_shown()
{
    list_group = poll_group();
    list_active = bus_active();
}

void Kx2fb_input_page::follow_lists()
{
    // A list made while the page's bus was inactive is reselected even if the line is unchanged;
    // list_active then stays true, so later ticks reselect only on a change of line.
    if (poll_group() != list_group || !list_active) {
        list_group = poll_group();
        list_active = true;
        reselect_poll();
    }
}

void Kx2fb_input_page::add_live_rows(QWidget* box)
{
    Panel_pos_cmp_mis1_dat =
        KX2fb_add_value_row(box, "Panel_pos_cmp_mis1_str", "Panel_pos_cmp_mis1_dat", &Panel_pos_cmp_mis1_str);
    Panel_pos_cmp_mis2_dat =
        KX2fb_add_value_row(box, "Panel_pos_cmp_mis2_str", "Panel_pos_cmp_mis2_dat", &Panel_pos_cmp_mis2_str);
    Panel_pos_delta_mis_dat =
        KX2fb_add_value_row(box, "Panel_pos_delta_mis_str", "Panel_pos_delta_mis_dat", &Panel_pos_delta_mis_str);
    Panel_adc = KX2fb_add_adc_row(title_group(), "Panel_adc", Panel_adc_dat, Panel_adc_str);
    Panel_digital_inputs_dat = KX2fb_add_value_row(title_group(), "Panel_digital_inputs_str",
                                                   "Panel_digital_inputs_dat", &Panel_digital_inputs_str);
}

void Kx2fb_input_page::poll_live(bool halves, bool adc3)
{
    for (auto [v, l] : {std::pair<void*, void*>{&KX2rt.initial_position, &KX2rt.initial_position_l},
                        {&KX2rt.final_position, &KX2rt.final_position_l},
                        {&KX2rt.delta_position, &KX2rt.delta_position_l}}) {
        add_rt_poll(v, l);
        // The high word lies two bytes above the low one, in the value and in its landing copy
        // alike, so both pointers move together. With halves the three positions take six entries
        // instead of three, which counts towards list_a_.
        if (halves)
            add_rt_poll(static_cast<std::uint8_t*>(v) + 2, static_cast<std::uint8_t*>(l) + 2);
    }
    add_rt_poll(&KX2rt.adc1, &KX2rt.adc1_l);
    add_rt_poll(&KX2rt.adc2, &KX2rt.adc2_l);
    if (adc3)
        add_rt_poll(&KX2rt.adc3, &KX2rt.adc3_l);
}

void Kx2fb_input_page::caption_live() const
{
    utxgraph_set_par_label(&KX2rt.initial_position, Panel_pos_cmp_mis1_str, image());
    utxgraph_set_par_label(&KX2rt.final_position, Panel_pos_cmp_mis2_str, image());
    utxgraph_set_par_label(&KX2rt.delta_position, Panel_pos_delta_mis_str, image());
    utxgraph_set_par_label(&KX2rt.adc1, Panel_adc_str[0], image());
    utxgraph_set_par_label(&KX2rt.adc2, Panel_adc_str[1], image());
    utxgraph_set_par_label(&KX2rt.adc3, Panel_adc_str[2], image());
    utxgraph_set_par_label(inputs_, Panel_digital_inputs_str, image());
}

void Kx2fb_input_page::show_live(bool all)
{
    const Live live[6] = {
        {&KX2rt.initial_position, &KX2rt.initial_position_l, Panel_pos_cmp_mis1_dat, 4},
        {&KX2rt.final_position, &KX2rt.final_position_l, Panel_pos_cmp_mis2_dat, 4},
        {&KX2rt.delta_position, &KX2rt.delta_position_l, Panel_pos_delta_mis_dat, 4},
        {&KX2rt.adc1, &KX2rt.adc1_l, Panel_adc_dat[0], 2},
        {&KX2rt.adc2, &KX2rt.adc2_l, Panel_adc_dat[1], 2},
        {&KX2rt.adc3, &KX2rt.adc3_l, Panel_adc_dat[2], 2},
    };
    if (!all) {
        for (const Live& x : live)
            utxgraph_update_value_text(x.v, x.l, x.panel, x.width);
        utxgraph_update_value_hex(inputs_, inputs_l_, Panel_digital_inputs_dat, inputs_width_);
        return;
    }
    for (const Live& x : live) {
        // Levels the landing copy with the value being shown; otherwise the next pass for changes
        // could take an older reply for a new one.
        std::memcpy(x.l, x.v, std::size_t(x.width));
        // Both widths are read as signed: the two bytes FFFFh show as -1, not 65535.
        const long long n = x.width == 4 ? KX2rt_get<std::int32_t>(x.v) : KX2rt_get<std::int16_t>(x.v);
        x.panel->setText(QString::number(n));
    }
    std::memcpy(inputs_l_, inputs_, std::size_t(inputs_width_));
    // Unsigned, padded to two digits per byte: 26 in a 2-byte word becomes 001A. The suffix is
    // added after toUpper so that it stays a small h.
    const unsigned v = inputs_width_ == 4 ? KX2rt_get<std::uint32_t>(inputs_) : KX2rt_get<std::uint16_t>(inputs_);
    Panel_digital_inputs_dat->setText(QStringLiteral("%1").arg(v, 2 * inputs_width_, 16, QChar('0')).toUpper() +
                                      QStringLiteral("h"));
}

void Kx2fb_input_page::show_live_shown()
{
    if (image() == 0) {
        // show_live takes no lock itself. This mutex is not recursive, so a caller already holding
        // it must call show_live directly.
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        show_live(true);
        return;
    }
    for (QLabel* l : {Panel_pos_cmp_mis1_dat, Panel_pos_cmp_mis2_dat, Panel_pos_delta_mis_dat, Panel_adc_dat[0],
                      Panel_adc_dat[1], Panel_adc_dat[2], Panel_digital_inputs_dat})
        l->setText(QString::fromLatin1(KX2FB_DASH5));
}
