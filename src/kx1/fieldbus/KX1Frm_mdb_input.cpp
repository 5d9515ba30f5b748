// Modbus digital-input page ("Digital Input", under Control Set without fieldbus and
// under ModBus): the setting register 0414h bit by bit; which rows show follows the
// fieldbus type and the control type.
#include "core/Linkedit.h"
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbinput.h"
#include "model/Kx1busx.h"
#include "model/Kx1iofunc.h"

namespace {
using T3 = const char* const[3];
// Builds a page for the digital-input settings, whose rows edit parts of one 16-bit word. The
// constructor registers the polled words and three measured positions. After that, apply_layout
// decides which rows, input names and measured values show, from the bus word and the control
// type. It runs after the texts are set, when the page is shown, and when a poll brings a
// different control type.
T3 t_group = {"Input Digitali", "Input Digitali", "Input Digitali"};
T3 t_reverse = {"Inverte Riferimento", "Reverse Reference", "Inverser R\u00e9f\u00e9rence"};
// Two choices with three texts each, grouped by choice in the order Italian, English, French.
const char* const items_power[6] = {"Fronte salita",  "Rising edge", "Bords avant",
                                    "Stato ingresso", "Level input", "\u00c9tat entr\u00e9e"};
constexpr std::uint16_t OFF_SETTING = 504, OFF_BUS = 110, OFF_IO_CONTROL = 118, OFF_MDB_CONTROL = 466;

using kx1fb::input_in5, kx1fb::input_levels, kx1fb::input_mode, kx1fb::input_modes;
constexpr kx1fb::Input_setting setting = {OFF_SETTING, Valtype::U16};
constexpr auto rows = setting.rows(std::array{
    setting.combo("Panel_modo_input_power", "ComboBox_modo_input_power", 5, items_power),
    setting.check("Panel_enable_input_reverse", "CheckBox_enable_input_reverse", "Panel_enable_input_reverse_on_off", 6,
                  t_reverse),
    setting.check("Panel_in5_pos_mis_enable", "CheckBox_in5_pos_mis_enable", "Panel_in5_pos_mis_enable_on_off", 7,
                  input_in5),
    setting.combo("Panel_in5_pos_mis_volt", "ComboBox_in5_pos_mis_volt", 8, input_levels),
    setting.combo("Panel_in5_pos_mis_mode", "ComboBox_in5_pos_mis_mode", 9, input_modes, input_mode),
});
// These are positions in the row table. apply_layout and takes_polled go by them, so they must
// shift together with the rows.
constexpr Kx1fb_input_rows input_rows = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr Pagedesc page_desc = kx1_desc("TKX1Frame_mdb_input", "GroupBox_input_digitali", t_group, rows);

class Mdb_input_page : public Kx1fb_input_page {
public:
    explicit Mdb_input_page(int image) : Kx1fb_input_page(page_desc, image, input_rows, "Panel_in5_pos_mis_dat")
    {
        // The run-time block is addressed as bytes so that the offsets in values can be added
        // directly.
        auto* rt = reinterpret_cast<std::uint8_t*>(&KX1rt);
        // Each 32-bit value is two registers, the high word first.
        const std::size_t values[3] = {offsetof(_Kx1_Rt, initial_position), offsetof(_Kx1_Rt, final_position),
                                       offsetof(_Kx1_Rt, delta_position)};
        add_rt_poll(kx1fb::img(0) + OFF_MDB_CONTROL, kx1fb::polled() + OFF_MDB_CONTROL);
        add_rt_poll(kx1fb::img(0) + OFF_SETTING, kx1fb::polled() + OFF_SETTING);
        for (int i = 0; i < 3; ++i) {
            std::uint8_t* var = rt + values[i];
            // The polled copy lies in the four bytes right behind the value itself, so the block
            // must keep that space for it.
            std::uint8_t* landing = var + 4;
            // The first register is the high half and goes to the upper two bytes, as a
            // little-endian 32-bit value needs. Registers 0001h and 0002h thus read as 00010002h,
            // or 65538.
            add_rt_poll(var, landing + 2);
            add_rt_poll(var + 2, landing);
            add_measure(i, var, landing);
        }
    }

protected:
    int hex_digits() const override { return 4; }
    // The power-mode row does not take polled values, and a negative row number is refused.
    bool takes_polled(int row) const override { return row >= 0 && row != input_rows.power_mode; }
    std::uint16_t bus() const { return kx1fb::rd16(image(), OFF_BUS); }
    std::uint16_t control_type() const
    {
        // The control type has two homes: offset 118 when the bus word is 0, offset 466 for other
        // bus values.
        return bus() == 0 ? kx1fb::rd16(image(), OFF_IO_CONTROL) : kx1fb::rd16(image(), OFF_MDB_CONTROL);
    }
    void name_of(int input)
    {
        // Nonzero bus values all count as 1 here, so the function table knows only "without
        // fieldbus" and "with fieldbus".
        const KX1in_func& f = KX1input_function(bus() == 0 ? 0 : 1, control_type(), unsigned(input));
        set_name(input, f.name, f.in_use);
    }
    void texts_extra() override
    {
        // Inputs 2, 3 and 4 are left to apply_layout because their names depend on the layout.
        // Input 5 must be named before that call, which clears it again on a fieldbus.
        for (int input : {0, 1, 5})
            name_of(input);
        apply_layout();
    }
    void on_show() override
    {
        // The base class goes first so that this page's layout has the last word on what is
        // visible.
        Kx1fb_input_page::on_show();
        apply_layout();
    }
    void live_values() override
    {
        // The layout is redone only when the polled type differs from the stored one. The new type
        // must be stored first, because apply_layout reads it from the image.
        if (kx1fb::rd16(kx1fb::polled() + OFF_MDB_CONTROL) != kx1fb::rd16(0, OFF_MDB_CONTROL)) {
            link_take_value(kx1fb::img(0) + OFF_MDB_CONTROL, kx1fb::polled() + OFF_MDB_CONTROL, 2);
            apply_layout();
        }
    }

    void apply_layout()
    {
        const Kx1fb_input_rows& r = input_rows;
        const std::uint16_t type = control_type();
        if (bus() == 0) {
            // Without fieldbus, types 0 and 2 show the CW and CCW rows. Type 2 hides the reverse
            // row and keeps the name of input 4; type 0 does the opposite. Type 1 hides these rows
            // and keeps the names of inputs 2 to 4.
            const bool limits = type == 0 || type == 2;
            for (int row : {r.cw, r.cw_level, r.ccw, r.ccw_level})
                show_row(row, limits);
            show_row(r.reverse, type == 0);
            // All three names are set first and then cleared as needed, so a name cleared for an
            // earlier type comes back.
            for (int input : {2, 3, 4})
                name_of(input);
            if (limits) {
                clear_name(2);
                clear_name(3);
            }
            if (type == 0)
                clear_name(4);
            show_row(r.power_mode, true);
            for (int row : {r.home_level, r.in5, r.in5_level, r.in5_mode})
                show_row(row, false);
            for (int i : {0, 1, 2, 3})
                value[i]->setVisible(false);
            value[4]->setVisible(false);
            GroupBox_dati_misura_pos->setVisible(false);
            return;
        }
        show_row(r.power_mode, false);
        show_row(r.reverse, false);
        for (int row : {r.in5, r.in5_level, r.in5_mode})
            show_row(row, true);
        value[3]->setVisible(true);
        value[4]->setVisible(true);
        GroupBox_dati_misura_pos->setVisible(true);
        clear_name(5);
        // On a fieldbus, only type 1 goes without the CW and CCW rows and the first two values.
        // Type 3 also shows the home level and the third value.
        const bool limits = type != 1;
        for (int row : {r.cw, r.cw_level, r.ccw, r.ccw_level})
            show_row(row, limits);
        value[0]->setVisible(limits);
        value[1]->setVisible(limits);
        const bool home = type == 3;
        show_row(r.home_level, home);
        value[2]->setVisible(home);
        if (limits) {
            clear_name(2);
            clear_name(3);
        } else {
            name_of(2);
            name_of(3);
        }
        if (home) {
            // The arguments are fixed because this branch is reached only with a fieldbus, type 3
            // and input 4. The text is picked for the current language, so a language change needs
            // another pass through here.
            const KX1in_func& f = KX1input_function(1, 3, 4);
            set_prefixed_name(4, f.name[set_language()]);
        } else {
            name_of(4);
        }
    }
};
}  // namespace

Vpage* KX1mdb_input_make(const _Page_Node*, int image) { return new Mdb_input_page(image); }
