// Modbus Control Setting page.
#include "kx2/fieldbus/KX2Frm_mdb_ctrl_var.h"

#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/pages/Kx2page.h"

namespace {
// Describes the drive's stop settings as a constant table of rows and turns it into a page. The
// row table gives each control its parameter offset, type and limits, while a separate offset list
// sets the order in which the drive is read. Both go into one page description, from which the
// base class works. The page class itself only adjusts which rows are visible when the page is
// shown.
const char* const txt_halt[3] = {"Halt", "Halt", "Halt"};
const char* const txt_verification[3] = {"Verifica velocit\u00e0", "Verification speed",
                                         "Vitesse de v\u00e9rification"};
const char* const txt_com_mode[3] = {"Modo timeout com.", "com. mode timeout ", "Time out comm. mode"};
const char* const txt_halt_mode[3] = {"Opzioni halt", "Halt option code", "Halt code d'option"};

// Stored item by item with three languages each, so a text sits at item * 3 + language: item 1 in
// French is 1 * 3 + 2 = 5. The count given to the combo row is the 3 items, not the 9 strings.
const char* const items_com[3 * 3] = {
    "[0] Nessuna azione",     "[0] No action",     "[0] Aucune action",
    "[1] Disabilita potenza", "[1] Disable power", "[1] D\u00e9sactiver l'\u00e9nergie",
    "[2] Decelerazione",      "[2] Deceleration",  "[2] D\u00e9c\u00e9l\u00e9ration",
};
// The bracketed numbers are not shared between the lists: 0 disables power here and in the halt
// list, but means no action on a communication timeout.
const char* const items_fault[3 * 3] = {
    "[0] Disabilita potenza",  "[0] Disable power",     "[0] D\u00e9sactiver l'\u00e9nergie",
    "[1] Rampa decelerazione", "[1] Deceleration ramp", "[1] Ralent. rampe",
    "[2] Limite coppia",       "[2] Torque limit",      "[2] Limite couple",
};
const char* const items_halt[3 * 3] = {
    "[0] Disabilita potenza", "[0] Disable power",  "[0] D\u00e9sactiver l'\u00e9nergie",
    "[1] Rampa power off",    "[1] Ramp power off", "[1] Rampe power off",
    "[2] Rampa power on",     "[2] Ramp power on",  "[2] Rampe power on",
};

constexpr std::uint16_t OFF_DECEL_OP = 6384, OFF_DECEL_HALT = 6388, OFF_DEC_COM = 6392, OFF_DEC_FAULT = 6396,
                        OFF_FAULT_TORQUE = 6400, OFF_FAULT_MODE = 6402, OFF_COM_MODE = 6410, OFF_HALT_MODE = 6412,
                        OFF_VEL_WINDOW = 1348, OFF_VEL_WIN_TIME = 1354;
// The largest signed 32-bit value, 2^31 - 1, although the rows that use it are U32, so their upper
// limit leaves the top bit clear.
constexpr double MAX32 = 2147483647.0;

// A 32-bit value, polled as its two registers, the high word first.
constexpr Pagerow pair(const char* host, std::uint16_t offset, double min)
{
    Pagerow r = KX2fb_edit_row(host, offset, Valtype::U32, 0, min, MAX32, 110);
    // Added to the flags the row already has. The word order matters: 100000 is 0x000186A0, so its
    // registers are 1 and then 34464. The gear box pages set only the pair flag and take the low
    // word first.
    r.flags |= ROW_REG_PAIR | ROW_HIGH_FIRST;
    return r;
}
constexpr Pagerow mode(const char* host, const char* combo, std::uint16_t offset, const char* const* items,
                       const char* const* text)
{
    return KX2fb_combo_text_row(host, combo, offset, Valtype::U16, 200, items, 3, text);
}

// Each Group row opens a box that lasts until the next End row, so the two must stay balanced. The
// first deceleration stands outside any group, which is why the page class has to hide it by its
// own name.
constexpr Pagerow rows[] = {
    pair("FlowPanel_decel_op", OFF_DECEL_OP, 1),
    {.kind = Rowkind::Group, .host = "GroupBox_halt", .text = txt_halt},
    mode("Panel_modo_halt", "ComboBox_modo_halt", OFF_HALT_MODE, items_halt, txt_halt_mode),
    pair("FlowPanel_decel_halt", OFF_DECEL_HALT, 1),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_timeout_comunicazione", .text = kx2text::timeout},
    mode("Panel_modo_com_time_out", "ComboBox_modo_com_time_out", OFF_COM_MODE, items_com, txt_com_mode),
    pair("FlowPanel_dec_com_time_out", OFF_DEC_COM, 10),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_fault_reaction", .text = kx2text::fault_reaction},
    mode("Panel_modo_fault_reaction", "ComboBox_modo_fault_reaction", OFF_FAULT_MODE, items_fault, kx2text::fault_mode),
    pair("FlowPanel_dec_fault_reaction", OFF_DEC_FAULT, 10),
    KX2fb_edit_row("FlowPanel_emerg_lim_torque", OFF_FAULT_TORQUE, Valtype::U16, 1, 1, 3000, 60),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_verification_speed", .text = txt_verification},
    pair("FlowPanel_vel_window", OFF_VEL_WINDOW, 1),
    KX2fb_edit_row("FlowPanel_vel_win_dtime", OFF_VEL_WIN_TIME, Valtype::U16, 0, 1, 10000, 60),
    {.kind = Rowkind::End},
};
// Listed by offset, not by row index, so rows can be reordered without touching this list. A new
// parameter row needs its offset here as well; a 32-bit value is listed once.
constexpr std::uint16_t poll[] = {OFF_DECEL_OP,     OFF_DECEL_HALT, OFF_COM_MODE,  OFF_DEC_COM,    OFF_FAULT_MODE,
                                  OFF_FAULT_TORQUE, OFF_DEC_FAULT,  OFF_HALT_MODE, OFF_VEL_WINDOW, OFF_VEL_WIN_TIME};
constexpr Pagedesc page_desc = KX2fb_page("TKX2Frame_mdb_ctrl_var", "GroupBox_mdb_ctrl_var", kx2text::control_setting,
                                          470, 600, rows, pagedesc_count(rows), nullptr,
                                          Kx2fb_reads{.poll = poll,
                                                      .poll_count = std::uint8_t(std::size(poll)),
                                                      .spacing = KX2FB_SPACING_SLOW_MS,
                                                      .first_read_waits = true});

// Without a fieldbus only the Halt and Fault reaction groups are shown; the hidden rows
// are still polled, as they always were.
class Mdb_ctrl_var_page : public Descpage {
public:
    explicit Mdb_ctrl_var_page(int img) : Descpage(page_desc, img) {}

protected:
    // Decided again at each show, and set both ways, so rows hidden earlier come back once a bus
    // is present. The names must match hosts in the row table; hiding a group box also hides the
    // controls inside it.
    void on_show() override
    {
        const bool bus = KX2page_bus_type(image()) != KX2_BUS_NONE;
        for (const char* name : {"FlowPanel_decel_op", "GroupBox_timeout_comunicazione", "GroupBox_verification_speed"})
            host(name)->setVisible(bus);
    }
};
}  // namespace

Vpage* KX2mdb_ctrl_var_make(const _Page_Node*, int image) { return new Mdb_ctrl_var_page(image); }
