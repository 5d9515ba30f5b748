// DS402 positioning pages: Positioner (profile position move with its rounding, and the
// demand and actual values on a second tab), Position Setting (following-error window,
// limits, home offset and the two enables of the flag byte 201Ah), Homing Mode and the
// Interpolation Mode watch.
#include <QGroupBox>
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"
#include "kx1/fieldbus/Kx1fbpos.h"

namespace {
using T3 = const char* const[3];
T3 t_position = {"Posizionatore", "Position", "Positionneur"};
T3 t_tab_pos = {"Posizione", "Position", "Position"};
T3 t_limits = {"Abilita limiti posizione", "Enable position limits", "Activer les limites de position"};
T3 t_interp = {"Interpolatore", "Interpolation", "Interpolation"};
// Three strings per item, one for each language, so nine strings make three items. Their order has
// to match profile_codes.
const char* const items_profile[9] = {
    "[-1] Rampa lineare(limit.)", "[-1] Linear ramp(limit)", "[-1] Linear ramp(limit)",
    "[ 0] Rampa lineare",         "[ 0] Linear ramp",        "[ 0] Linear ramp",
    "[ 3] Jerk-rampe limitate",   "[ 3] Jerk-limited ramp",  "[ 3] Jerk-limited ramp"};
// Codes by item index: index 0 stores -1, index 1 stores 0 and index 2 stores 3. The negative code
// is why the row is declared as a signed I16.
constexpr std::int16_t profile_codes[3] = {-1, 0, 3};
// OFF_FLAGS is one byte with several users: the Positioner's rounding rows and the two enables of
// Position Setting. Each page therefore takes the byte from the drive as a whole and names all its
// rows that show it.
constexpr std::uint16_t OFF_FLAGS = 2265, OFF_POS_MIS = 2064, OFF_POS_ERROR = 2224;
using kx1fb::MAX32, kx1fb::MIN32, kx1fb::MAXU32;

// Rows of this file are whole numbers, so the decimals are fixed at 0, and each one is marked for
// polling.
constexpr Pagerow edit(const char* host, std::uint16_t offset, Valtype type, double min, double max,
                       std::int16_t width = 0)
{
    return pagerow_edit(host, offset, min, max, 0, width, ROW_POLL, type);
}
// ---- Positioner
constexpr Pagerow pos_rows[] = {
    kx1_sheet("TabSheet_pos_dat", "PageControl_pos_control", t_tab_pos),
    kx1fb::combo("Panel_pos_motion_profile_type", "ComboBox_pos_type_profilo", 2128, items_profile, 3, 220, nullptr,
                 profile_codes, Valtype::I16),
    edit("FlowPanel_pos_rif", 2100, Valtype::I32, -2147483647.0, MAX32),
    edit("FlowPanel_pos_speed", 2116, Valtype::U32, 1, MAXU32),
    edit("FlowPanel_pos_accel", 2120, Valtype::U32, 1, MAXU32),
    edit("FlowPanel_pos_decel", 2124, Valtype::U32, 1, MAXU32),
    {.kind = Rowkind::Group, .host = "GroupBox_rounding", .text = KX1rounding_group},
    kx1fb::rounding_combo(OFF_FLAGS, Valtype::U8, 2),
    kx1fb::rounding_hex(OFF_FLAGS, Valtype::U8),
    edit("FlowPanel_pos_jerk", 2256, Valtype::U32, 1, MAX32),
    edit("FlowPanel_pos_time_smooth", 2312, Valtype::U16, 1, 65535),
    {.kind = Rowkind::End},
    {.kind = Rowkind::End},
    kx1_sheet("TabSheet_pos_view", "PageControl_pos_control", kx1fb::data_tab_text),
    {.kind = Rowkind::End},
};
// Indexes into pos_rows, where sheets and groups count as rows too: the sheet is 0, the profile
// combo 1, the four edits 2 to 5 and the rounding group 6, which leaves 7 and 8. Inserting a row
// above them means changing both constants.
constexpr int POS_ROUNDING = 7, POS_WORD = 8;
// The flag byte is listed once although two rows show it.
constexpr std::uint16_t pos_poll[] = {2128, 2100, 2116, 2120, 2124, OFF_FLAGS, 2256, 2312};
constexpr Pagedesc pos_desc = kx1_desc("TKX1Frame_CanDS402_Position", "GroupBox_DS402_Position", t_position, pos_rows,
                                       pos_poll, &kx1fb::canopen_page);

// Rows give the editable position tab; the second tab is an empty sheet in the table and is filled
// by the constructor with live fields. The rounding choice and its hex view are two displays of
// the same byte and have to move together.
class Ds402_position_page : public Kx1fb_tab_page {
public:
    // The base builds the sheets from pos_rows first, so host() can then find the view sheet by
    // its name.
    explicit Ds402_position_page(int image) : Kx1fb_tab_page(pos_desc, image, "PageControl_pos_control")
    {
        QWidget* view = host("TabSheet_pos_view");
        // The data tab's group: the demand and increment values, then the two values
        // below the tabs, which the position tab's group reads after its rows.
        add_live_field(view, "Panel_pos_deman_value_str", "Panel_pos_deman_value_dat", 2056, 4, false, 1);
        // The last argument, 1, equals the place of the data sheet among the tabs, counted from 0.
        add_live_field(view, "Panel_pos_deman_value_inc_str", "Panel_pos_deman_value_inc_dat", 2228, 4, false, 1);
        add_live_field(view, "Panel_pos_mis_inc_str", "Panel_pos_mis_inc_dat", 2060, 4, false, 1);
        add_live_field(title_group(), "Panel_pos_mis_str", "Panel_pos_mis_dat", OFF_POS_MIS);
        add_live_field(title_group(), "Panel_pos_error_str", "Panel_pos_error_dat", OFF_POS_ERROR);
        // Ties the hex row to the rounding combo, so both show the same byte after a pick.
        kx1fb::follow_pick(this, POS_ROUNDING, POS_WORD);
    }

protected:
    // The flag byte is taken before the base tick runs, and only while a refresh is allowed. Its
    // length is 1 byte, and both rounding rows are passed because both depend on it.
    void on_tick() override
    {
        if (page_refresh_allowed(Vpage::KX1))
            kx1fb::take_whole_field(this, OFF_FLAGS, 1, {POS_ROUNDING, POS_WORD});
        Kx1fb_live_page::on_tick();
    }
};

// ---- Position Setting
constexpr Pagerow ctrl_rows[] = {
    edit("FlowPanel_pos_error_win", 2068, Valtype::U32, 0, MAXU32),
    edit("FlowPanel_pos_error_time_out", 2072, Valtype::U16, 1, 10000),
    edit("FlowPanel_pos_LimitPosMax", 2108, Valtype::I32, MIN32, MAX32),
    edit("FlowPanel_pos_LimitPosMin", 2104, Valtype::I32, MIN32, MAX32),
    edit("FlowPanel_pos_home_offset", 2180, Valtype::I32, MIN32, MAX32),
    kx1fb::flag_check("Panel_enable_pos_limit_row", "CheckBox_enable_pos_limit", "Panel_enable_pos_limit",
                      "Panel_posflg_lim_pos", OFF_FLAGS, 0, t_limits, Valtype::U8),
    kx1fb::flag_check("Panel_pos_torque_limit_row", "CheckBox_pos_torque_limit", "Panel_pos_torque_limit",
                      "Panel_posflg_torque_lim", OFF_FLAGS, 1, kx1fb::pos_torque_limit_text, Valtype::U8),
};
// No poll list is given here, unlike for the Positioner; the description carries only the rows.
constexpr Pagedesc ctrl_desc = kx1_desc("TKX1Frame_CanDS402_Pos_Crtl", "GroupBox_DS402_Pos_crtl",
                                        kx1fb::pos_setting_title, ctrl_rows, &kx1fb::canopen_page);

// A page with the measured position below its rows (Homing Mode, and Position Setting
// with the following error after it).
class Ds402_measured_page : public Kx1fb_live_page {
public:
    // Takes the description as a parameter so that two pages can share it. The live field is added
    // after the base has built the rows, which places it below them.
    Ds402_measured_page(const Pagedesc& desc, int image) : Kx1fb_live_page(desc, image)
    {
        add_live_field(title_group(), "Panel_pos_mis_str", "Panel_pos_mis_dat", OFF_POS_MIS);
    }
};

// Adds to the measured page the following error and the handling of two check boxes that share one
// flag byte.
class Ds402_pos_ctrl_page : public Ds402_measured_page {
public:
    // The base constructor has already added the measured position, so the following error comes
    // after it.
    explicit Ds402_pos_ctrl_page(int image) : Ds402_measured_page(ctrl_desc, image)
    {
        add_live_field(title_group(), "Panel_pos_error_str", "Panel_pos_error_dat", OFF_POS_ERROR);
        // Rows 5 and 6 are the two flag_check rows after the five edits, counted from 0. The
        // static_cast relies on this: if the rows move, it would treat another kind of control as
        // a Parcheck.
        for (int row : {5, 6})
            connect(static_cast<Parcheck*>(control(row))->box, &QCheckBox::clicked, this, [this] {
                // A click on one box changes the byte that the other row shows as well, so both
                // are displayed again. While the page is being filled this is skipped.
                if (!filling()) {
                    control(5)->show_value();
                    control(6)->show_value();
                }
            });
    }

protected:
    // Takes the shared byte whole before the live fields are updated, so the two enables are
    // refreshed from the same reading.
    void on_tick() override
    {
        if (page_refresh_allowed(Vpage::KX1))
            kx1fb::take_whole_field(this, OFF_FLAGS, 1, {5, 6});
        Kx1fb_live_page::on_tick();
    }
};

// ---- Homing Mode
constexpr Pagerow hp_rows[] = {
    kx1fb::homing_combo("Panel_hp_homing_method", "ComboBox_hp_homing_method", 2184, Valtype::U8),
    edit("FlowPanel_hp_speed_switch_search", 2188, Valtype::U32, 1, MAXU32, 100),
    edit("FlowPanel_hp_speed_zero_search", 2192, Valtype::U32, 1, MAXU32, 100),
    edit("FlowPanel_hp_accel", 2200, Valtype::U32, 1, MAXU32),
};
// Homing has no class of its own: its factory pairs this description with Ds402_measured_page.
constexpr Pagedesc hp_desc = kx1_desc("TKX1Frame_CanDS402_Homing", "GroupBox_DS402_Homing", kx1fb::home_position_title,
                                      hp_rows, &kx1fb::canopen_page);

// ---- Interpolation Mode (a watch, no edits)
constexpr Pagedesc ip_desc =
    kx1_desc("TKX1Frame_CanDS402_Interp", "GroupBox_DS402_Interpol", t_interp, &kx1fb::canopen_page);

// Its description has no rows, so everything on the page comes from the live fields added here, in
// the order of the calls. The number after each offset is the field's length in bytes.
class Ds402_interp_page : public Kx1fb_live_page {
public:
    explicit Ds402_interp_page(int image) : Kx1fb_live_page(ip_desc, image)
    {
        QWidget* g = title_group();
        add_live_field(g, "Panel_ip_interpol_mode_select_srt", "Panel_ip_interpol_mode_select_dat", 2204, 2);
        add_live_field(g, "Panel_ip_interp_position_srt", "Panel_ip_interp_position_dat", 2208, 4);
        // The time units are unsigned, after a poll as when shown.
        add_live_field(g, "Panel_ip_time_units_srt", "Panel_ip_time_units_dat", 2221, 1, true);
        add_live_field(g, "Panel_ip_time_index_srt", "Panel_ip_time_index_dat", 2222, 1);
        // The measured position and the following error use the same offsets as on the Positioner
        // and Position Setting pages.
        add_live_field(g, "Panel_pos_mis_str", "Panel_pos_mis_dat", OFF_POS_MIS);
        add_live_field(g, "Panel_pos_error_str", "Panel_pos_error_dat", OFF_POS_ERROR);
    }
};
}  // namespace

Vpage* KX1ds402_position_make(const _Page_Node*, int image) { return new Ds402_position_page(image); }
Vpage* KX1ds402_pos_ctrl_make(const _Page_Node*, int image) { return new Ds402_pos_ctrl_page(image); }
// Uses the measured page directly, since Homing needs nothing beyond its rows and the measured
// position.
Vpage* KX1ds402_homing_make(const _Page_Node*, int image) { return new Ds402_measured_page(hp_desc, image); }
Vpage* KX1ds402_interp_make(const _Page_Node*, int image) { return new Ds402_interp_page(image); }
