// DS402 velocity pages: Profile Velocity (target velocity and ramps, velocity-error
// supervision, window and threshold signals, the sensor, demand and actual velocity)
// and Velocity Mode (vl target, delta-speed ramps, limits and dimension factor). The
// active tab chooses the read group.
#include <QGroupBox>
#include <QCheckBox>
#include <QTabWidget>

#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"
#include "kx1/fieldbus/Kx1fbpos.h"

namespace {
using T3 = const char* const[3];
T3 t_profile = {"Profile Velocity", "Profile Velocity", "Profile Velocity"};
T3 t_vel_ref = {"Impostazione segnale riferimento velocit\u00e0", "Setting speed reference signal",
                "R\u00e9glage du signal de r\u00e9f\u00e9rence de vitesse"};
T3 t_vel_error = {"Impostazione errore velocit\u00e0", "Velocity error setting", "Erreur de vitesse param\u00e8tres"};
T3 t_tab_vel = {"Velocit\u00e0", "Velocity", "Vitesse"};
T3 t_tab_set = {"Impostazioni", "Setting", "Configurations"};
T3 t_enable_error = {"Abilita errore velocit\u00e0", "Enable error speed", "Activer vitesse d'erreur"};
T3 t_vel_mode = {"Velocity Mode", "Velocity Mode", "Velocity Mode"};
// The velocity mode's tabs keep their captions in every language.
T3 t_mode_tab_vel = {"Velocit\u00e0", "Velocit\u00e0", "Velocit\u00e0"};
T3 t_mode_tab_set = {"Impostazioni", "Impostazioni", "Impostazioni"};
// The flag word takes two bytes, 2314 and 2315, and the velocity-error window begins right after
// it at 2316. This is why its length is given as 2 when it is taken from the drive.
constexpr std::uint16_t OFF_VEL_FLAGS = 2314;
using kx1fb::MAX32, kx1fb::MAXU32;

// Adds the caller's flags to ROW_POLL, so a row can't lose its polling by asking for something
// else. The dimension factor rows pass ROW_NONZERO because their range runs from negative to
// positive and limits alone can't exclude 0. The cast is needed because the | of two 16-bit values
// gives an int.
constexpr Pagerow edit(const char* host, std::uint16_t offset, Valtype type, double min, double max,
                       std::int16_t width = 0, std::uint16_t flags = 0)
{
    return pagerow_edit(host, offset, min, max, 0, width, std::uint16_t(ROW_POLL | flags), type);
}

// ---- Profile Velocity
constexpr Pagerow prf_rows[] = {
    kx1_sheet("TabSheet_prf_vel_dat", "PageControl_prf_vel_control", t_tab_vel),
    edit("FlowPanel_prf_vel_rif_speed", 2236, Valtype::I32, -2147483647.0, MAX32, 120),
    edit("FlowPanel_prf_vel_accel", 2120, Valtype::U32, 1, MAXU32),
    edit("FlowPanel_prf_vel_decel", 2124, Valtype::U32, 1, MAXU32),
    {.kind = Rowkind::End},
    kx1_sheet("TabSheet_prf_vel_set", "PageControl_prf_vel_control", t_tab_set),
    {.kind = Rowkind::Group, .host = "GroupBox_vel_error_setting", .text = t_vel_error},
    kx1fb::flag_check("Panel_enable_error_vel", "CheckBox_enable_error_vel", "Panel_enable_error_vel_on_off",
                      "Panel_varflg", OFF_VEL_FLAGS, 0, t_enable_error),
    edit("FlowPanel_vel_fault_win", 2316, Valtype::U32, 0, MAX32),
    edit("FlowPanel_vel_fault_time", 2320, Valtype::U16, 1, 60000),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_setting_signal_vel_rif", .text = t_vel_ref},
    edit("FlowPanel_prf_vel_velocity_window", 2088, Valtype::U16, 0, 65535),
    edit("FlowPanel_prf_vel_velocity_window_time", 2090, Valtype::U16, 0, 20000),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_setting_signal_vel_zero", .text = kx1fb::zero_speed_text},
    edit("FlowPanel_prf_vel_velocity_threshold", 2092, Valtype::U16, 0, 65535),
    edit("FlowPanel_prf_vel_velocity_threshold_time", 2094, Valtype::U16, 0, 20000),
    {.kind = Rowkind::End},
    {.kind = Rowkind::End},
    kx1_sheet("TabSheet_prf_vel_view", "PageControl_prf_vel_control", kx1fb::data_tab_text),
    {.kind = Rowkind::End},
};
// Index of the velocity-error check in prf_rows, with structural rows counted: the first sheet and
// its three edits are 0 to 3, its End 4, the second sheet 5 and the error group 6. It has to
// change if a row is inserted before it.
constexpr int PRF_CHECK = 7;
// Object order of the groups: the windows and thresholds before the flag word.
constexpr std::uint16_t prf_poll[] = {2236, 2120, 2124, 2088, 2090, 2092, 2094, OFF_VEL_FLAGS, 2316, 2320};
// The explicit list prf_poll replaces the display order, in which the error check and its limits
// stand before the windows and thresholds.
constexpr Pagedesc prf_desc = kx1_desc("TKX1Frame_CanDS402_Profile_Vel", "GroupBox_DS402_Profile_Vel", t_profile,
                                       prf_rows, prf_poll, &kx1fb::canopen_page);

// Two tabs are editable rows, and the third is an empty sheet that the constructor fills with live
// values. The actual velocity is outside the tabs, so it stays visible whichever one is selected.
class Ds402_profile_vel_page : public Kx1fb_tab_page {
public:
    // The sheet is looked up after the base has built the rows. The final 2 given to its fields is
    // the place of that sheet among the tabs, counted from 0.
    explicit Ds402_profile_vel_page(int image) : Kx1fb_tab_page(prf_desc, image, "PageControl_prf_vel_control")
    {
        QWidget* view = host("TabSheet_prf_vel_view");
        add_live_field(view, "Panel_prf_vel_velocity_sensor_actual_value_str",
                       "Panel_prf_vel_velocity_sensor_actual_value_dat", 2076, 4, false, 2);
        add_live_field(view, "Panel_prf_vel_velocity_demand_value_str", "Panel_prf_vel_velocity_demand_value_dat", 2080,
                       4, false, 2);
        // Placed in the title group and given no tab number, unlike the two fields above.
        add_live_field(title_group(), "Panel_prf_vel_velocity_actual_value_str",
                       "Panel_prf_vel_velocity_actual_value_dat", 2084);
    }

protected:
    // Two conditions guard the flag word: a refresh must be allowed, and the check row must be
    // among the rows being polled. On a tab that doesn't read the flags, the polled copy may be
    // old and would otherwise overwrite the image. The base tick follows in either case.
    void on_tick() override
    {
        // The drive's flag word is taken whole.
        if (page_refresh_allowed(Vpage::KX1) && row_polled(PRF_CHECK))
            kx1fb::take_whole_field(this, OFF_VEL_FLAGS, 2, {PRF_CHECK});
        Kx1fb_tab_page::on_tick();
    }
};

// ---- Velocity Mode
constexpr Pagerow vl_rows[] = {
    kx1_sheet("TabSheet_vel_mode_dat", "PageControl_prf_vel_control", t_mode_tab_vel),
    edit("FlowPanel_vel_mode_target_velocity", 2004, Valtype::I16, -32768, 32767),
    edit("FlowPanel_vel_mode_Acc_delta_speed", 2024, Valtype::U32, 1, MAXU32, 120),
    edit("FlowPanel_vel_mode_Acc_delta_time", 2028, Valtype::U16, 0, 65535, 120),
    edit("FlowPanel_vel_mode_Dec_delta_speed", 2032, Valtype::U32, 1, MAXU32, 120),
    edit("FlowPanel_vel_mode_Dec_delta_time", 2036, Valtype::U16, 0, 65535, 120),
    {.kind = Rowkind::End},
    kx1_sheet("TabSheet_vel_mode_set", "PageControl_prf_vel_control", t_mode_tab_set),
    edit("FlowPanel_vel_mode_Amount_min", 2016, Valtype::U32, 0, MAX32, 120),
    edit("FlowPanel_vel_mode_Amount_max", 2020, Valtype::U32, 0, MAX32, 120),
    edit("FlowPanel_vl_dimension_factor_num", 2240, Valtype::I32, -2147483647.0, MAX32, 120, ROW_NONZERO),
    edit("FlowPanel_vl_dimension_factor_den", 2244, Valtype::I32, -2147483647.0, MAX32, 120, ROW_NONZERO),
    {.kind = Rowkind::End},
};
// This page uses the same group and tab control names as Profile Velocity; the first argument is
// what tells the two descriptions apart. It passes no poll list.
constexpr Pagedesc vl_desc = kx1_desc("TKX1Frame_CanDS402_Velocity_Mode", "GroupBox_DS402_Profile_Vel", t_vel_mode,
                                      vl_rows, &kx1fb::canopen_page);

// Needs no tick of its own, since none of its rows share a flag word; the inherited one is enough.
class Ds402_velocity_mode_page : public Kx1fb_tab_page {
public:
    explicit Ds402_velocity_mode_page(int image) : Kx1fb_tab_page(vl_desc, image, "PageControl_prf_vel_control")
    {
        // Both live values are 2 bytes long and adjacent, at 2006 and 2008. They are placed in the
        // title group, outside the two tabs, so they can be watched while either tab is edited.
        add_live_field(title_group(), "Panel_vel_mode_velocity_demand_str", "Panel_vel_mode_velocity_demand_dat", 2006,
                       2);
        add_live_field(title_group(), "Panel_vel_mode_control_effort_str", "Panel_vel_mode_control_effort_dat", 2008,
                       2);
    }
};
}  // namespace

// The tree node isn't used: the page depends on the image number alone.
Vpage* KX1ds402_profile_vel_make(const _Page_Node*, int image) { return new Ds402_profile_vel_page(image); }
Vpage* KX1ds402_velocity_mode_make(const _Page_Node*, int image) { return new Ds402_velocity_mode_page(image); }
