// Modbus main speed page ("Main Speed"): the main reference type (analog, internal,
// frequency), one tab per type, and the measured speed. The active tab chooses the read
// group.
#include <QGroupBox>
#include <QComboBox>
#include <QTabWidget>

#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"
#include "model/Kx1busx.h"

namespace {
using T3 = const char* const[3];
// Edits the main speed reference, with a type selector above three tabs and a measured speed that
// is polled as well. Picking a type opens the tab with the same index, and showing the page does
// the same from the stored type. The open tab sets the poll group, and row_polled turns that group
// into the rows to read. The frequency mode sits in two bits of a shared word, whose hex row is
// redrawn after a pick and on each tick.
T3 t_title = {"Velocit\u00e0 Principale", "Main Speed", "Vitesse Principal"};
T3 t_freq = {"Frequenza", "Frequency", "Fr\u00e9quence"};
T3 t_freq_mode = {"Freq. Modo", "Freq. Mode", "Fr\u00e9q. Mode"};
const char* const items_type[9] = {"Analogica",       "Analog",    "Analogique", "Interna",       "Inside",
                                   "Int\u00e9rieure", "Frequenza", "Frequency",  "Fr\u00e9quence"};
// Three texts for each mode, and the place of the mode is its value in bits 0 and 1. The value 3
// fits in the two bits but has no text.
const char* const items_freq[9] = {"Canale A - B",     "Channel A - B",   "Canal A - B",
                                   "Frequenza direz.", "Freq. direction", "Fr\u00e9quence direct.",
                                   "Impulsi CW/CCW",   "Impulses CW/CCW", "Impulsions CW/CCW"};
// OFF_WORD is shared: the aux speed page uses its bit 2 and the ramps page bits 3 and 4, so this
// page may change only bits 0 and 1.
constexpr std::uint16_t OFF_WORD = 594, OFF_TYPE = 596, OFF_FS = 548, OFF_OFFSET = 552, OFF_FILTER = 600,
                        OFF_INSIDE = 556, OFF_PULSES = 592;
using kx1fb::MIN32;

constexpr Pagerow rows[] = {
    kx1fb::combo("Panel_tipo_main_speed", "ComboBox_rif_main_vel", OFF_TYPE, items_type, 3, 170),
    kx1_sheet("TabSheet_vel_analog", "PageControl_rif_vel", kx1fb::analog_tab_text),
    kx1fb::pair_edit("FlowPanel_vel_main_analog_FS", OFF_FS, Valtype::U32, 1, 100),
    kx1fb::pair_edit("FlowPanel_vel_main_analog_Offset", OFF_OFFSET, Valtype::I32, MIN32, 100, 1),
    pagerow_edit("FlowPanel_filtro_PB", OFF_FILTER, 0, 1000, 3, 70),
    {.kind = Rowkind::End},
    kx1_sheet("TabSheet_vel_interno", "PageControl_rif_vel", kx1fb::inside_tab_text),
    kx1fb::pair_edit("FlowPanel_vel_main_interna", OFF_INSIDE, Valtype::I32, MIN32, 100),
    {.kind = Rowkind::End},
    kx1_sheet("TabSheet_frequenza", "PageControl_rif_vel", t_freq),
    pagerow_edit("FlowPanel_freq_main_imp_giro", OFF_PULSES, 128, 16384),
    kx1fb::bit_combo("Panel_rif_freq_modo", "ComboBox_rif_freq_modo", OFF_WORD, 0, items_freq, 3, 170, t_freq_mode,
                     Valtype::U16, 2),
    kx1fb::word_hex("Panel_freq_modo_word", "Panel_par_cm_vel_flg_dat_freq_modo", OFF_WORD),
    {.kind = Rowkind::End},
};
// Sheet and End entries count as rows too. The analog tab runs from its sheet at 1 to its End at
// 5, the next sheet is 6, and so the internal speed is row 7. An entry added to the table shifts
// the numbers after it.
constexpr int ROW_TYPE = 0, ROW_FS = 2, ROW_OFFSET = 3, ROW_FILTER = 4, ROW_INSIDE = 7, ROW_PULSES = 10, ROW_FREQ = 11,
              ROW_WORD = 12;
// Register order of the read groups; each tab polls its own part.
constexpr std::uint16_t poll_order[] = {OFF_TYPE, OFF_FS, OFF_OFFSET, OFF_FILTER, OFF_INSIDE, OFF_PULSES, OFF_WORD};
constexpr Pagedesc page_desc =
    kx1_desc("TKX1Frame_mdb_speed_main", "GroupBox_rif_speed", t_title, rows, poll_order, &kx1fb::modbus_page);

class Mdb_speed_main_page : public Kx1fb_tab_page {
public:
    explicit Mdb_speed_main_page(int image) : Kx1fb_tab_page(page_desc, image, "PageControl_rif_vel")
    {
        // The measured speed: two registers, the high word first, in every group.
        add_live(title_group(), "Panel_vel_speed_mis_str", "Panel_vel_speed_mis_dat", &KX1rt.meas_speed_ref,
                 &KX1rt.meas_speed_ref_l, 4, false, true);
        // After the rows' own stores: the tab of the chosen type; the new word.
        connect(static_cast<Parcombo*>(control(ROW_TYPE))->box, qOverload<int>(&QComboBox::activated), this,
                [this](int index) {
                    // The tab index equals the type: 0 analog, 1 internal, 2 frequency. The tabs
                    // must stay in the order of items_type.
                    if (!filling() && index >= 0)
                        tabs->setCurrentIndex(index);
                });
        kx1fb::follow_pick(this, ROW_FREQ, ROW_WORD);
    }

protected:
    bool row_polled(int row) const override
    {
        switch (poll_group()) {
        // The frequency-mode row is read here too, although it stands on the third tab, so the
        // shared word stays current in this group.
        case 0: return row == ROW_TYPE || row == ROW_FS || row == ROW_OFFSET || row == ROW_FILTER || row == ROW_FREQ;
        // The shared word is not read in this group, so the mode keeps its last value while the
        // internal tab is open.
        case 1: return row == ROW_TYPE || row == ROW_INSIDE;
        case 2: return row == ROW_TYPE || row == ROW_PULSES || row == ROW_FREQ;
        // A group outside 0 to 2 reads no rows. ROW_WORD is in none of the groups, because on_tick
        // redraws it from the stored word.
        default: return false;
        }
    }
    void on_show() override
    {
        const std::uint16_t type = kx1fb::rd16(image(), OFF_TYPE);
        // A stored type of 3 or more has no tab, so the current one stays open. The value is
        // unsigned and needs no lower check.
        if (type < 3)
            tabs->setCurrentIndex(type);
        Kx1fb_live_page::on_show();
    }
    void on_tick() override
    {
        // The frequency-mode row took changed bits 0-1 (those only); the word follows.
        control(ROW_WORD)->show_value();
        // The base class handles the measured speed, so this call must stay for it to be
        // refreshed.
        Kx1fb_live_page::on_tick();
    }
};
}  // namespace

Vpage* KX1mdb_speed_main_make(const _Page_Node*, int image) { return new Mdb_speed_main_page(image); }
