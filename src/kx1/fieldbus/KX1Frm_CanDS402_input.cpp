// DS402 digital-input page ("Digital Input", under CanOpen DS402): the setting object
// 201Bh bit by bit, the measured positions and the digital-input word 60FDh.
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbinput.h"
#include "model/Kx1busx.h"
#include "model/Kx1iofunc.h"
#include "platform/Uix.h"

namespace {
using T3 = const char* const[3];
T3 t_group = {"Ingressi Digitali", "Digital Input", "Entr\u00e9es Num\u00e9riques"};
T3 t_cw = {"Fine Corsa CW", "Limit Switch CW", "Fin de course CW"};
T3 t_ccw = {"Fine Corsa CCW", "Limit Switch CCW", "Fin de Course CW"};
T3 t_in5 = {"Misura posizione", "Measuring position", "Position de mesure"};
T3 t_mode = {"Modo misura posizione", "Measuring position mode", "Mode de mesure de position"};
const char* const items_level[6] = {"Contat. 0 V",  "Contact 0 V",  "Contact 0 V",
                                    "Contat. 24 V", "Contact 24 V", "Contatc 24 V"};
const char* const items_mode[6] = {"Continuo", "Continuos", "Continu", "Singolo", "One Shot", "Un Coup"};
constexpr std::uint16_t OFF_SETTING = 2266;

constexpr Pagerow check(const char* host, const char* ctl, const char* on_off, std::uint8_t bit,
                        const char* const* text)
{
    return {.kind = Rowkind::Check,
            .host = host,
            .ctl = ctl,
            .aux = on_off,
            .offset = OFF_SETTING,
            .type = Valtype::U8,
            .bit = bit,
            .text = text,
            .flags = ROW_INDEX_CAPTION};
}
constexpr Pagerow combo(const char* host, const char* ctl, std::uint8_t bit, const char* const* items,
                        const char* const* text = nullptr)
{
    return {.kind = Rowkind::Combo,
            .host = host,
            .ctl = ctl,
            .offset = OFF_SETTING,
            .type = Valtype::U8,
            .width = 130,
            .span = 150,
            .bit = bit,
            .text = text,
            .items = items,
            .item_count = 2,
            .flags = std::uint16_t(ROW_BIT | (text ? ROW_INDEX_CAPTION : 0))};
}
constexpr Pagerow rows[] = {
    check("Panel_fine_corsa_CW_enable", "CheckBox_fine_corsa_CW_enable", "Panel_fine_corsa_CW_enable_on_off", 0, t_cw),
    combo("Panel_fine_corsa_CW_volt", "ComboBox_fine_corsa_CW_volt", 1, items_level),
    check("Panel_fine_corsa_CCW_enable", "CheckBox_fine_corsa_CCW_enable", "Panel_fine_corsa_CCW_enable_on_off", 2,
          t_ccw),
    combo("Panel_fine_corsa_CCW_volt", "ComboBox_fine_corsa_CCW_volt", 3, items_level),
    combo("Panel_fine_corsa_home_volt", "ComboBox_fine_corsa_home_volt", 4, items_level),
    check("Panel_in5_pos_mis_enable_row", "CheckBox_in5_pos_mis_enable", "Panel_in5_pos_mis_enable_on_off", 5, t_in5),
    combo("Panel_in5_pos_mis_volt", "ComboBox_in5_pos_mis_volt", 6, items_level),
    combo("Panel_in5_pos_mis_mode", "ComboBox_in5_pos_mis_mode", 7, items_mode, t_mode),
};
constexpr Kx1fb_input_rows input_rows = {0, 1, 2, 3, 4, -1, -1, 5, 6, 7};
constexpr Pagedesc page_desc = {.family = Vpage::KX1,
                                .name = "TKX1Frame_CanDS402_input",
                                .group = "GroupBox_input_digitali",
                                .title = t_group,
                                .rows = rows,
                                .row_count = pagedesc_count(rows)};
T3 t_home = {"Sensore Home", "Home Switch", "Home Switch"};

class Ds402_input_page : public Kx1fb_input_page {
public:
    explicit Ds402_input_page(int image) : Kx1fb_input_page(page_desc, image, input_rows, "Panel_in5_pos_mis_enable")
    {
        QWidget* c = nullptr;
        Panel_can_digital_inputs_dat =
            kx1fb::caption_value(title_group(), "Panel_can_digital_inputs_str", "Panel_can_digital_inputs_dat", &c);
        kx1fb::caption(c, QStringLiteral("Input digitali"));
        add_rt_poll(&KX1rt.digital_input, &KX1rt.digital_input_l);
        add_rt_poll(kx1fb::img(0) + OFF_SETTING, kx1fb::polled() + OFF_SETTING);
        void* vars[3][2] = {{&KX1rt.initial_position, &KX1rt.initial_position_l},
                            {&KX1rt.final_position, &KX1rt.final_position_l},
                            {&KX1rt.delta_position, &KX1rt.delta_position_l}};
        for (int i = 0; i < 3; ++i) {
            add_rt_poll(vars[i][0], vars[i][1]);
            add_measure(i, vars[i][0], vars[i][1]);
        }
    }
    QLabel* Panel_can_digital_inputs_dat;

protected:
    int hex_digits() const override { return 2; }
    void texts_extra() override
    {
        set_name(0, KX1in_null_off.name, false);
        set_name(1, KX1in_pos_input1.name, true);
        set_prefixed_name(4, t_home[set_language()]);
        for (int input : {2, 3, 5})  // named by their check boxes
            clear_name(input);
    }
    void on_show() override
    {
        Kx1fb_input_page::on_show();
        Panel_can_digital_inputs_dat->setText(
            image() == 0 ? QStringLiteral("%1").arg(KX1rt.digital_input, 8, 16, QChar('0')).toUpper() + "h"
                         : QString::fromLatin1(kx1fb::DASH5));
    }
    void tick_extra() override
    {
        utxgraph_update_value_hex(&KX1rt.digital_input, &KX1rt.digital_input_l, Panel_can_digital_inputs_dat, 4);
    }
};
}  // namespace

Vpage* KX1ds402_input_make(const _Page_Node*, int image) { return new Ds402_input_page(image); }
