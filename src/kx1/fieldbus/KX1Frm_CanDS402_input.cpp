// DS402 digital-input page ("Digital Input", under CanOpen DS402): the setting object
// 201Bh bit by bit, the measured positions and the digital-input word 60FDh.
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbinput.h"
#include "model/Kx1busx.h"
#include "model/Kx1iofunc.h"
#include "platform/Uix.h"

namespace {
using T3 = const char* const[3];
T3 t_group = {"Ingressi Digitali", "Digital Input", "Entr\u00e9es Num\u00e9riques"};
constexpr std::uint16_t OFF_SETTING = 2266;

using kx1fb::input_in5, kx1fb::input_levels, kx1fb::input_mode, kx1fb::input_modes;
// Offset and width are given once, and the check box and the combos below are bits of this same
// byte, so their bit numbers must stay within 0 to 7.
constexpr kx1fb::Input_setting setting = {OFF_SETTING, Valtype::U8};
// Three single bits of the setting byte are described here: 5 enables the in5 measurement, 6
// selects its level and 7 its mode. The indexes in input_rows refer to the finished row array, so
// a row added or moved here needs a matching change there.
constexpr auto rows = setting.rows(std::array{
    setting.check("Panel_in5_pos_mis_enable_row", "CheckBox_in5_pos_mis_enable", "Panel_in5_pos_mis_enable_on_off", 5,
                  input_in5),
    setting.combo("Panel_in5_pos_mis_volt", "ComboBox_in5_pos_mis_volt", 6, input_levels),
    setting.combo("Panel_in5_pos_mis_mode", "ComboBox_in5_pos_mis_mode", 7, input_modes, input_mode),
});
// The entries are row indexes, with -1 where this page has no such row; the last three point to
// the in5 rows.
constexpr Kx1fb_input_rows input_rows = {0, 1, 2, 3, 4, -1, -1, 5, 6, 7};
constexpr Pagedesc page_desc = kx1_desc("TKX1Frame_CanDS402_input", "GroupBox_input_digitali", t_group, rows);
T3 t_home = {"Sensore Home", "Home Switch", "Home Switch"};

class Ds402_input_page : public Kx1fb_input_page {
public:
    explicit Ds402_input_page(int image) : Kx1fb_input_page(page_desc, image, input_rows, "Panel_in5_pos_mis_enable")
    {
        QWidget* c = nullptr;
        Panel_can_digital_inputs_dat =
            kx1fb::caption_value(title_group(), "Panel_can_digital_inputs_str", "Panel_can_digital_inputs_dat", &c);
        // This caption is the same in each language, so it is set once here and not again in
        // texts_extra().
        kx1fb::caption(c, QStringLiteral("Input digitali"));
        add_rt_poll(&KX1rt.digital_input, &KX1rt.digital_input_l);
        add_rt_poll(kx1fb::img(0) + OFF_SETTING, kx1fb::polled() + OFF_SETTING);
        // Each pair holds the shown value and the variable its poll lands in. The position in the
        // table is also the measure number given to add_measure(), so the order initial, final,
        // delta matters.
        void* vars[3][2] = {{&KX1rt.initial_position, &KX1rt.initial_position_l},
                            {&KX1rt.final_position, &KX1rt.final_position_l},
                            {&KX1rt.delta_position, &KX1rt.delta_position_l}};
        for (int i = 0; i < 3; ++i) {
            // The same two addresses go to the poll list and to the measure display, so the
            // display compares exactly what the poll delivers.
            add_rt_poll(vars[i][0], vars[i][1]);
            add_measure(i, vars[i][0], vars[i][1]);
        }
    }
    QLabel* Panel_can_digital_inputs_dat;

protected:
    // The setting object is one byte, which two hex digits cover: 255 is FF.
    int hex_digits() const override { return 2; }
    void texts_extra() override
    {
        set_name(0, KX1in_null_off.name, false);
        set_name(1, KX1in_pos_input1.name, true);
        // The return value of set_language() serves as the index into the three texts, 0 for
        // Italian, 1 for English and 2 for French.
        set_prefixed_name(4, t_home[set_language()]);
        for (int input : {2, 3, 5})  // named by their check boxes
            clear_name(input);
    }
    void on_show() override
    {
        Kx1fb_input_page::on_show();
        // The value is padded to eight digits and upper-cased before the suffix is added, so the h
        // stays small: 26 gives 0000001Ah. An image other than 0 shows dashes in place of a
        // measured word.
        Panel_can_digital_inputs_dat->setText(
            image() == 0 ? QStringLiteral("%1").arg(KX1rt.digital_input, 8, 16, QChar('0')).toUpper() + "h"
                         : QString::fromLatin1(kx1fb::DASH5));
    }
    void tick_extra() override
    {
        // The last argument is the size in bytes; four bytes match the eight digits written by
        // on_show().
        utxgraph_update_value_hex(&KX1rt.digital_input, &KX1rt.digital_input_l, Panel_can_digital_inputs_dat, 4);
    }
};
}  // namespace

Vpage* KX1ds402_input_make(const _Page_Node*, int image) { return new Ds402_input_page(image); }
