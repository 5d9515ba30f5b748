// Profibus positioning, position settings and positioning-by-input pages.
#include "kx2/fieldbus/KX2Frm_PrfDrv_Pos.h"

#include <span>

#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/fieldbus/Kx2prfdrv.h"
#include "model/Kx2busx.h"

// A check box row: its host, box, on/off companion, hexadecimal panel and text.
struct Prf_check_row {
    // These four strings and the text below are stored as pointers, so the rows live in static
    // tables. The first three go to add_check; hex names the panel that add_hex then puts in the
    // row add_check returns.
    const char *row, *box, *on_off, *hex;
    const Msg3* text;
};

// One constant of this type describes one page, and the constructor of TKX2Frame_prf_pos_flags
// turns it into widgets. The header declares the type without its members, so it is defined
// outside the unnamed namespace to remain that same type.
struct Prf_pos_bus {
    const Pagedesc* desc;  // the page's name, title, size, bus and read spacing
    std::size_t flag_offset;
    int flag_size;
    // Order matters: the fields above the boxes, the flag field, the fields below the boxes, then
    // the live values.
    std::span<_Obj_Item> list;
    std::span<const Prf_check_row> checks;
    // Parallel to checks: box i uses bits[i]. With one box the second entry is never read.
    int bits[2];  // the boxes' bits of the flag field (-1: the whole field as 0 or 1)
    // A page that leaves out `after` passes add_edits a null pointer with a count of 0.
    std::span<const Prf_edit_row> edits, after = {};  // the edits above and below the boxes
};

namespace {

// Byte offsets into the parameter image. 7894 and 7895 are neighbouring one-byte flag fields, so a
// size of 2 on the first would also take in the enable of positioning by input.
constexpr std::uint16_t OFF_TARGET = 1728, OFF_VELOCITY = 1732, OFF_ACCEL = 1736, OFF_DECEL = 1740, OFF_JERK = 1744,
                        OFF_SMOOTH = 1786, OFF_BUS_PROFILE = 7888, OFF_BUS_ROUNDING = 7894, OFF_BUS_INX_ENABLE = 7895,
                        OFF_NET_FLAGS = 1780, OFF_ERROR_WIN = 1344, OFF_ERROR_TIME = 1352, OFF_LIMIT_MAX = 1760,
                        OFF_LIMIT_MIN = 1756, OFF_HOME_OFFSET = 1752, OFF_INX_TARGET = 1748, OFF_INHIBIT = 7372;
// Mask 0x04. The position settings page uses bits 0 and 1 of the same byte, so the three choices
// do not overlap.
constexpr int BUS_ROUNDING_BIT = 2;

// The texts stand in the order Italian, English, French. The item count is passed separately as 3
// to add_prf_combo and must follow any change to this table.
Msg3 items_profile[3] = {
    {"[0] Profilo Trap.(Continuo)", "[0] Profile Trap.(Continue)", "[0] Profil Trap.(Continuer)"},
    {"[1] Profilo \"S\"", "[1] Profile \"S\"", "[1] Profil \"S\""},
    // The English item 2 begins with "[0]": kept as it stands.
    {"[2] Profilo Trap.", "[0] Profile Trap.", "[2] Profil Trap."},
};
// Serves as the page title in a constexpr description, which works because its address is that of
// a static object.
Msg3 txt_bus_inx = {"Posizionamento - Input 7", "Positioning - Input 7", "Positionnement - Entr\u00e9e 7"};
Msg3 txt_bus_inx_enable = {"Abilita posizionamento - input 7", "Enable positioning - input 7",
                           "Activer positionnement - Entr\u00e9e 7"};

// Limits are raw values. The target spans the full signed 32-bit range, which a double holds
// exactly; the other rows start at 1, so zero is outside their range.
const Prf_edit_row bus_setpoint[] = {
    {"FlowPanel_pos_rif", 'l', OFF_TARGET, -2147483648.0, 2147483647.0, 120},
    {"FlowPanel_pos_speed", 'S', OFF_VELOCITY, 1, 65535, 70},
    {"FlowPanel_pos_accel", 'L', OFF_ACCEL, 1, 6000000, 120},
    {"FlowPanel_pos_decel", 'L', OFF_DECEL, 1, 6000000, 120},
};
const Prf_edit_row bus_rounding[] = {
    {"FlowPanel_pos_jerk", 'L', OFF_JERK, 1, 6000000, 120},
    {"FlowPanel_pos_time_smooth", 'S', OFF_SMOOTH, 1, 65535, 70},
};
// Shared by the Profinet and Profibus settings pages. The row order is that of the first five
// items in both object lists.
const Prf_edit_row ctrl_edits[] = {
    {"FlowPanel_pos_error_win", 'L', OFF_ERROR_WIN, 1, 32767, 120},
    {"FlowPanel_pos_error_time_out", 'S', OFF_ERROR_TIME, 10, 10000, 70},
    {"FlowPanel_pos_LimitPosMax", 'l', OFF_LIMIT_MAX, -2147483648.0, 2147483647.0, 120},
    {"FlowPanel_pos_LimitPosMin", 'l', OFF_LIMIT_MIN, -2147483648.0, 2147483647.0, 120},
    {"FlowPanel_pos_home_offset", 'l', OFF_HOME_OFFSET, -2147483648.0, 2147483647.0, 120},
};
const Prf_edit_row inx_target[] = {
    {"FlowPanel_pos_tac", 'l', OFF_INX_TARGET, -2147483648.0, 2147483647.0, 120},
};
// The field is unsigned, but its upper limit is the largest signed 32-bit value. Unlike the
// set-point rows, it admits 0.
const Prf_edit_row inx_inhibit[] = {
    {"FlowPanel_delta_pos_tac_hide", 'L', OFF_INHIBIT, 0, 2147483647.0, 120},
};
// Position settings: the limits enable and the position-torque limit enable.
const Prf_check_row ctrl_checks[2] = {
    {"Panel_enable_limit_pos_row", "CheckBox_enable_limit_pos", "Panel_enable_limit_pos", "Panel_posflg_lim_pos",
     &kx2text::enable_limits},
    {"Panel_pos_torque_limit_row", "CheckBox_pos_torque_limit", "Panel_pos_torque_limit", "Panel_posflg_torque_lim",
     &kx2text::enable_pos_torque},
};
// Positioning by input: one enable.
const Prf_check_row net_inx_check[1] = {{"Panel_enable_inx_tac_row", "CheckBox_enable_inx_tac",
                                         "Panel_enable_inx_tac_on_off", "Panel_flgx_pos", &kx2text::enable_pos_input}};
// The widget names equal those of the Profinet row; the caption text is what differs.
const Prf_check_row bus_inx_check[1] = {{"Panel_enable_inx_tac_row", "CheckBox_enable_inx_tac",
                                         "Panel_enable_inx_tac_on_off", "Panel_flgx_pos", &txt_bus_inx_enable}};

// Expands to two arguments, the runtime variable and its landing field: RT(prf_88) gives
// &KX2rt.prf_88, &KX2rt.prf_88_l. This fills two members of a live row or both arguments of
// KX2fb_rt_item.
#define RT(name) &KX2rt.name, &KX2rt.name##_l
// Both values are 4 bytes wide and shown as signed decimals. The five object lists below end with
// the same two variables in this order, so a row added here needs an item in each list.
const Prf_live_row pos_lives[] = {
    {"Panel_pos_mis_str", "Panel_pos_mis_dat", RT(prf_88), 4, false, nullptr},
    {"Panel_pos_error_str", "Panel_pos_error_dat", RT(position_error), 4, false, nullptr},
};

// The object lists outlive the pages: a list read in the link's hands may answer after
// its page is gone.
_Obj_Item bus_pos_list[10] = {
    KX2page_item(OFF_TARGET),          KX2page_item(OFF_VELOCITY),     KX2page_item(OFF_ACCEL),
    KX2page_item(OFF_DECEL),           KX2page_item(OFF_JERK),         KX2page_item(OFF_SMOOTH),
    KX2page_item(OFF_BUS_PROFILE),     KX2page_item(OFF_BUS_ROUNDING), KX2fb_rt_item(RT(prf_88)),
    KX2fb_rt_item(RT(position_error)),
};
_Obj_Item net_ctrl_list[8] = {
    KX2page_item(OFF_ERROR_WIN), KX2page_item(OFF_ERROR_TIME),      KX2page_item(OFF_LIMIT_MAX),
    KX2page_item(OFF_LIMIT_MIN), KX2page_item(OFF_HOME_OFFSET),     KX2page_item(OFF_NET_FLAGS),
    KX2fb_rt_item(RT(prf_88)),   KX2fb_rt_item(RT(position_error)),
};
// Differs from the Profinet list in one item, the flag field, which must be the one named in
// bus_ctrl.
_Obj_Item bus_ctrl_list[8] = {
    KX2page_item(OFF_ERROR_WIN), KX2page_item(OFF_ERROR_TIME),      KX2page_item(OFF_LIMIT_MAX),
    KX2page_item(OFF_LIMIT_MIN), KX2page_item(OFF_HOME_OFFSET),     KX2page_item(OFF_BUS_ROUNDING),
    KX2fb_rt_item(RT(prf_88)),   KX2fb_rt_item(RT(position_error)),
};
_Obj_Item net_inx_list[4] = {
    KX2page_item(OFF_INX_TARGET),
    KX2page_item(OFF_NET_FLAGS),
    KX2fb_rt_item(RT(prf_88)),
    KX2fb_rt_item(RT(position_error)),
};
_Obj_Item bus_inx_list[5] = {
    KX2page_item(OFF_INX_TARGET), KX2page_item(OFF_BUS_INX_ENABLE),  KX2page_item(OFF_INHIBIT),
    KX2fb_rt_item(RT(prf_88)),    KX2fb_rt_item(RT(position_error)),
};
#undef RT

// Leaves the last two arguments at their defaults: the first read does not wait and the spacing is
// 0.
constexpr Pagedesc bus_pos_desc =
    KX2prf_motion_page("TKX2Frame_PrfBus_Pos", "GroupBox_posizionatore", kx2text::positioner, 660, 560, &KX2prfbus_bus);
// The first list read of the settings pages follows the page's showing by the spacing.
constexpr Pagedesc net_ctrl_desc = KX2prf_motion_page("TKX2Frame_PrfNet_Pos_Crtl", "GroupBox_Pos_Crtl",
                                                      kx2text::pos_setting, 660, 520, &KX2prfnet_bus, true);
constexpr Pagedesc bus_ctrl_desc = KX2prf_motion_page("TKX2Frame_PrfBus_Pos_Crtl", "GroupBox_Pos_Crtl",
                                                      kx2text::pos_setting, 660, 520, &KX2prfbus_bus, true);
// The spacing parameter is a std::uint8_t, so a constant above 255 would be cut to its low byte.
constexpr Pagedesc net_inx_desc =
    KX2prf_motion_page("TKX2Frame_PrfNet_Pos_Inx_Tac", "GroupBox_Inx_posizionamento", kx2text::pos_input, 660, 360,
                       &KX2prfnet_bus, true, KX2FB_SPACING_SLOW_MS);
constexpr Pagedesc bus_inx_desc =
    KX2prf_motion_page("TKX2Frame_PrfBus_Pos_Inx_Tac", "GroupBox_Inx_posizionamento", txt_bus_inx, 660, 360,
                       &KX2prfbus_bus, true, KX2FB_SPACING_SLOW_MS);

// Box 0, the position limits, is bit 1 (mask 0x0002) and box 1, the torque limit, is bit 2 (mask
// 0x0004). The Profinet input page uses bit 4 (0x0010) of the same word.
const Prf_pos_bus net_ctrl = {&net_ctrl_desc, OFF_NET_FLAGS, 2, net_ctrl_list, ctrl_checks, {1, 2}, ctrl_edits};
// The same boxes sit one bit lower here: masks 0x01 and 0x02. Bit 2 of this byte belongs to the
// rounding choice.
const Prf_pos_bus bus_ctrl = {&bus_ctrl_desc, OFF_BUS_ROUNDING, 1, bus_ctrl_list, ctrl_checks, {0, 1}, ctrl_edits};
// Profibus positioning by input also sets the distance within which the input is ignored.
const Prf_pos_bus net_inx = {&net_inx_desc, OFF_NET_FLAGS, 2, net_inx_list, net_inx_check, {4, 0}, inx_target};
// Bit -1 makes the box stand for the whole byte, stored as 0 or 1, rather than for one bit in it.
const Prf_pos_bus bus_inx = {&bus_inx_desc, OFF_BUS_INX_ENABLE, 1,          bus_inx_list, bus_inx_check,
                             {-1, 0},       inx_target,         inx_inhibit};

}  // namespace

// ---- Profibus positioning ---------------------------------------------------------------

TKX2Frame_PrfBus_Pos::TKX2Frame_PrfBus_Pos(int img) : TKX2Frame_prf_motion(bus_pos_desc, img)
{
    QGroupBox* group = title_group();
    // Must be the first combo box added, since profile() returns combo(0). Bit -1 makes it work on
    // the whole two-byte field, and the null text gives it the object's label as caption.
    add_prf_combo(group, "Panel_pos_profile_type", "ComboBox_pos_type_profilo", OFF_BUS_PROFILE, 2, -1, items_profile,
                  3, 280, nullptr);
    add_edits(group, bus_setpoint, std::size(bus_setpoint));
    QGroupBox* rounding = add_group("GroupBox_rounding", &kx2text::rounding);
    // The second combo box, which rounding() finds as combo(1). The pointer is kept because its
    // panel also carries the hexadecimal display.
    Kx2fb_combo* mode = add_prf_combo(rounding, "Panel_rounding_mode", "ComboBox_pos_jerk_time", OFF_BUS_ROUNDING, 1,
                                      BUS_ROUNDING_BIT, kx2text::rounding_items, 2, 120, &kx2text::rounding_mode);
    // The hexadecimal display shows the whole byte; the page changes only bit 2, its combo
    // takes the byte whole (shared with the position settings page and the master).
    set_flag_field(OFF_BUS_ROUNDING, 1, false);
    add_hex(mode->panel, "Panel_flgx_pos_jerk_time");
    add_edits(rounding, bus_rounding, std::size(bus_rounding));
    add_lives(group, pos_lives, std::size(pos_lives));
    // Edits come first in this list and the two combo fields follow, although the profile combo
    // box is created before the edits.
    set_list(bus_pos_list, std::uint16_t(std::size(bus_pos_list)));
    done();
}

// ---- position settings and positioning by input ----------------------------------------------

TKX2Frame_prf_pos_flags::TKX2Frame_prf_pos_flags(int img, const Prf_pos_bus& bus) : TKX2Frame_prf_motion(*bus.desc, img)
{
    QGroupBox* group = title_group();
    add_edits(group, bus.edits.data(), bus.edits.size());
    // The page changes only the bits of its boxes; a drive-side change of any bit of the
    // field is taken whole.
    set_flag_field(bus.flag_offset, bus.flag_size, true);
    for (std::size_t i = 0; i < bus.checks.size(); ++i) {
        const Prf_check_row& r = bus.checks[i];
        // The inner call builds the row and the outer one adds the panel to it. Each row gets its
        // own panel on the same field, so with both settings boxes on and the other bits clear,
        // both Profinet panels show the value 6.
        add_hex(add_check(group, r.row, r.box, r.on_off, bus.bits[i], r.text), r.hex);
    }
    // Adds the rows that belong below the boxes; of the four tables, bus_inx alone has one.
    add_edits(group, bus.after.data(), bus.after.size());
    add_lives(group, pos_lives, std::size(pos_lives));
    set_list(bus.list.data(), std::uint16_t(bus.list.size()));
    // Comes last, after the widgets and the object list are in place.
    done();
}

TKX2Frame_PrfNet_Pos_Crtl::TKX2Frame_PrfNet_Pos_Crtl(int img) : TKX2Frame_prf_pos_ctrl(img, net_ctrl) {}

TKX2Frame_PrfBus_Pos_Crtl::TKX2Frame_PrfBus_Pos_Crtl(int img) : TKX2Frame_prf_pos_ctrl(img, bus_ctrl) {}

TKX2Frame_PrfNet_Pos_Inx_Tac::TKX2Frame_PrfNet_Pos_Inx_Tac(int img) : TKX2Frame_prf_pos_inx(img, net_inx) {}

TKX2Frame_PrfBus_Pos_Inx_Tac::TKX2Frame_PrfBus_Pos_Inx_Tac(int img) : TKX2Frame_prf_pos_inx(img, bus_inx) {}

// The factories ignore the tree node and return a new page; no pointer to it is kept here, so the
// caller has the only one.
Vpage* KX2prfbus_pos_make(const _Page_Node*, int image) { return new TKX2Frame_PrfBus_Pos(image); }
Vpage* KX2prfnet_pos_ctrl_make(const _Page_Node*, int image) { return new TKX2Frame_PrfNet_Pos_Crtl(image); }
Vpage* KX2prfbus_pos_ctrl_make(const _Page_Node*, int image) { return new TKX2Frame_PrfBus_Pos_Crtl(image); }
Vpage* KX2prfnet_pos_inx_make(const _Page_Node*, int image) { return new TKX2Frame_PrfNet_Pos_Inx_Tac(image); }
Vpage* KX2prfbus_pos_inx_make(const _Page_Node*, int image) { return new TKX2Frame_PrfBus_Pos_Inx_Tac(image); }
