// Profidrive Control Setting pages of both buses.
#include "kx2/fieldbus/KX2Frm_PrfNet_Ctrl_Var.h"

#include <QComboBox>

#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "model/Kx2busx.h"
#include "core/Messaggi.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2prfdrv.h"
#include "kx2/pages/Kx2page.h"
#include "platform/Uix.h"

namespace {
// Byte offsets into the raw image page. The rows and the poll lists both use these names, so the
// two cannot drift apart when an offset changes.
constexpr std::uint16_t OFF_COM_MODE = 7336, OFF_PLC_MODE = 7338, OFF_DEC_COM = 7340, OFF_DEC_PLC = 7344,
                        OFF_DEC_OFF = 7348, OFF_DEC_QUICK = 7352, OFF_DEC_OPER = 7356, OFF_DEC_POS = 7360,
                        OFF_FAULT_MODE = 6402, OFF_DEC_FAULT = 6396, OFF_FAULT_TORQUE = 6400, OFF_INPUT_SET = 7892;

const char* const txt_out_lock[3] = {"Mantiene uscite su timeout comunicazione",
                                     "Blocks outputs on communication timeout",
                                     "Bloque les sorties sur le d\u00e9lai de communication"};

// A flat list with three texts per item, in the order Italian, English, French. Item i in language
// n stands at i * 3 + n, so "Ramp power off", item 1 in English, is entry 4. items_fault is laid
// out the same way.
const char* const items_reaction[2 * 3] = {
    "Disabilita potenza", "Disable power",  "D\u00e9sactiver l'\u00e9nergie",
    "Rampa power off",    "Ramp power off", "Rampe power off",
};
const char* const items_fault[3 * 3] = {
    "[0] Disabilita potenza",  "[0] Disable power",     "[0] D\u00e9sactiver l'\u00e9nergie",
    "[1] Rampa decelerazione", "[1] Deceleration ramp", "[1] Ralent. rampe",
    "[2] Limite coppia",       "[2] Torque limit",      "[2] Limite couple",
};

// MAX32 is the largest signed 32-bit value, although the row that uses it is U32. Both limits are
// whole numbers that a double holds exactly.
constexpr double RAMP_MAX = 6000000, MAX32 = 2147483647.0;

// Gives the six ramps one common set of limits, 1 to 6000000, so a changed limit applies to all of
// them on both pages.
constexpr Pagerow ramp(const char* host, std::uint16_t offset)
{
    return {.kind = Rowkind::Edit,
            .host = host,
            .offset = offset,
            .type = Valtype::U32,
            .min = 1,
            .max = RAMP_MAX,
            .width = 120,
            .flags = ROW_POLL};
}
// Both reaction lists share the same two choices. No value type is given, so the default of
// Pagerow applies, unlike the fault reaction, which sets I16 itself.
constexpr Pagerow reaction(const char* host, const char* combo, std::uint16_t offset)
{
    return {.kind = Rowkind::Combo,
            .host = host,
            .ctl = combo,
            .offset = offset,
            .width = 220,
            .items = items_reaction,
            .item_count = 2,
            .flags = ROW_POLL};
}

// Rows 0 to 9 of both pages: the time-out group, the PLC reaction and the ramps.
enum { ROW_COM_MODE = 1, ROW_PLC_MODE = 4 };
// A macro, because an array initialiser cannot take in the elements of another array. It must stay
// first in both tables: row 0 opens the group, row 1 is ROW_COM_MODE, row 3 closes the group and
// row 4 is ROW_PLC_MODE. A row inserted before one of these means changing the enum too. The last
// entry has no comma; the tables add it.
#define PRF_CTRL_VAR_SHARED_ROWS                                                                                       \
    {.kind = Rowkind::Group, .host = "GroupBox_alarm_timeout", .text = kx2text::timeout},                              \
        reaction("Panel_type_err_com", "ComboBox_type_err_com", OFF_COM_MODE),                                         \
        ramp("FlowPanel_decel_err_com", OFF_DEC_COM), {.kind = Rowkind::End},                                          \
        reaction("Panel_type_contr_plc", "ComboBox_type_contr_plc", OFF_PLC_MODE),                                     \
        ramp("FlowPanel_decel_ctr_plc", OFF_DEC_PLC), ramp("FlowPanel_decel_off", OFF_DEC_OFF),                        \
        ramp("FlowPanel_decel_quick_stop", OFF_DEC_QUICK), ramp("FlowPanel_decel_operation", OFF_DEC_OPER),            \
        ramp("FlowPanel_decel_position", OFF_DEC_POS)

// The fault reaction group follows as rows 10 to 14, so the shared row numbers keep their meaning.
constexpr Pagerow net_rows[] = {
    PRF_CTRL_VAR_SHARED_ROWS,
    {.kind = Rowkind::Group, .host = "GroupBox_fault_reaction", .text = kx2text::fault_reaction},
    {.kind = Rowkind::Combo,
     .host = "Panel_modo_fault_reaction",
     .ctl = "ComboBox_modo_fault_reaction",
     .offset = OFF_FAULT_MODE,
     .type = Valtype::I16,
     .width = 220,
     .items = items_fault,
     .item_count = 3,
     .flags = ROW_POLL},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_dec_fault_reaction",
     .offset = OFF_DEC_FAULT,
     .type = Valtype::U32,
     .min = 10,
     .max = MAX32,
     .width = 110,
     .flags = ROW_POLL},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_emerg_lim_torque",
     .offset = OFF_FAULT_TORQUE,
     .decimals = 1,
     .min = 1,
     .max = 3000,
     .width = 60,
     .flags = ROW_POLL},
    {.kind = Rowkind::End},
};

// Profibus adds a single row, number 10, in place of the fault reaction group.
constexpr Pagerow bus_rows[] = {
    PRF_CTRL_VAR_SHARED_ROWS,
    {.kind = Rowkind::Check,
     .host = "Panel_set_out_lock",
     .ctl = "CheckBox_set_out_lock",
     .aux = "Panel_set_out_lock_on_off",
     .aux2 = "Panel_inset_set_out_lock",
     .offset = OFF_INPUT_SET,
     .bit = 5,
     .text = txt_out_lock,
     // The input setting word is shared with the input page and the fieldbus master.
     .flags = ROW_POLL | ROW_HEX | ROW_INDEX_CAPTION | ROW_VALUE_COLOUR | ROW_WHOLE},
};
#undef PRF_CTRL_VAR_SHARED_ROWS

// The object lists in the order the drive is asked.
constexpr std::uint16_t net_poll[] = {OFF_COM_MODE,   OFF_PLC_MODE,  OFF_DEC_COM,     OFF_DEC_PLC,
                                      OFF_DEC_OFF,    OFF_DEC_QUICK, OFF_DEC_OPER,    OFF_DEC_POS,
                                      OFF_FAULT_MODE, OFF_DEC_FAULT, OFF_FAULT_TORQUE};
// Holds the eight shared objects and the input setting word, nine in all; the Profinet list has
// the same eight and three fault objects. Each row with ROW_POLL has its offset in the list of its
// page, so a new polled row needs an entry here as well.
constexpr std::uint16_t bus_poll[] = {OFF_COM_MODE,  OFF_PLC_MODE, OFF_DEC_COM, OFF_DEC_PLC,  OFF_DEC_OFF,
                                      OFF_DEC_QUICK, OFF_DEC_OPER, OFF_DEC_POS, OFF_INPUT_SET};

// The row count is taken from the array, but poll_count is written by hand and must be changed
// together with the poll list, here 11 and for Profibus 9.
constexpr Pagedesc net_desc =
    KX2fb_plain_page("TKX2Frame_PrfNet_Ctrl_Var", "GroupBox_Prf_ctrl_var", kx2text::control_setting, 560, 520, net_rows,
                     pagedesc_count(net_rows), Kx2fb_reads{.poll = net_poll, .poll_count = 11});
constexpr Pagedesc bus_desc =
    KX2fb_plain_page("TKX2Frame_PrfBus_Ctrl_Var", "GroupBox_Prf_ctrl_var", kx2text::control_setting, 560, 440, bus_rows,
                     pagedesc_count(bus_rows), Kx2fb_reads{.poll = bus_poll, .poll_count = 9});
}  // namespace

// The description is passed by reference; the ones used here are constants of this file and
// outlive every page.
TKX2Frame_Prf_Ctrl_Var::TKX2Frame_Prf_Ctrl_Var(const Pagedesc& desc, int image, std::uint16_t bus)
    : Descpage(desc, image), bus_(bus)
{}

// The row number is ignored because the answer depends on the bus alone: the rows are shown all
// together or not at all.
bool TKX2Frame_Prf_Ctrl_Var::row_visible(int) const { return KX2fb_prf_bus(image(), bus_); }

void TKX2Frame_Prf_Ctrl_Var::on_texts()
{
    if (!KX2fb_prf_bus(image(), bus_))
        return;
    // The reaction lists carry their parameters' labels; the fault reaction its index
    // followed by a text of its own.
    std::uint8_t* raw = KX2page_image(image()).raw;
    // Offset and host name are read from the description by row number, which fits both pages
    // because they begin with the same ten rows.
    for (int row : {ROW_COM_MODE, ROW_PLC_MODE})
        utxgraph_set_par_label(raw + desc().rows[row].offset, host(desc().rows[row].host), image());
    // Only the Profinet table has this host. The UTF-8 text is a temporary that lives until the
    // end of the statement, so its pointer is valid only during the call.
    if (bus_ == KX2_BUS_PROFINET)
        utxgraph_set_par_index_text(raw + OFF_FAULT_MODE, host("Panel_modo_fault_reaction"),
                                    msg3(kx2text::fault_mode).toUtf8().constData(), nullptr, image());
}

// The description and the bus have to match: the rows come from the first, while the second
// decides whether they are visible and which labels are set.
TKX2Frame_PrfNet_Ctrl_Var::TKX2Frame_PrfNet_Ctrl_Var(int image)
    : TKX2Frame_Prf_Ctrl_Var(net_desc, image, KX2_BUS_PROFINET)
{}
TKX2Frame_PrfBus_Ctrl_Var::TKX2Frame_PrfBus_Ctrl_Var(int image)
    : TKX2Frame_Prf_Ctrl_Var(bus_desc, image, KX2_BUS_PROFIBUS)
{}

Vpage* KX2prfnet_ctrl_var_make(const _Page_Node*, int image) { return new TKX2Frame_PrfNet_Ctrl_Var(image); }
Vpage* KX2prfbus_ctrl_var_make(const _Page_Node*, int image) { return new TKX2Frame_PrfBus_Ctrl_Var(image); }
