// DS402 profile velocity page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Profile_Vel.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"

namespace {
const char* const title[3] = {"Profile Velocity", "Profile Velocity", "Profile Velocity"};
const char* const txt_rif[3] = {"Impostazione segnale riferimento velocit\u00e0", "Setting speed reference signal",
                                "R\u00e9glage du signal de r\u00e9f\u00e9rence de vitesse"};
const char* const txt_error[3] = {"Impostazione errore velocit\u00e0", "Velocity error setting",
                                  "Erreur de vitesse param\u00e8tres"};
// The three sheets split the rows into setpoints, monitoring settings and read-only values. The
// row after the last sheet's End belongs to none of them.
const char* const txt_tab_dat[3] = {"Velocit\u00e0", "Velocity", "Vitesse"};
const char* const txt_tab_set[3] = {"Impostazioni", "Setting", "Configurations"};
const char* const txt_tab_view[3] = {"Dati", "Data", "Donn\u00e9es"};
// Caption of the switch on bit 0 of the 16-bit word at offset 7192.
const char* const txt_enable[3] = {"Abilita errore velocit\u00e0", "Enable error speed", "Activer vitesse d'erreur"};
// The signed target runs from -MAX_I32 to MAX_I32, a symmetric range that leaves out -2147483648.
// Acceleration and deceleration start at 1, so zero is outside their range.
constexpr double MAX_U32 = 4294967295.0, MAX_I32 = 2147483647.0;

// Each sheet has its read group; the velocity actual value below the sheets is read
// with every one.
constexpr Pagerow rows[] = {
    /* 0 */ {.kind = Rowkind::Sheet,
             .host = "TabSheet_prf_vel_dat",
             .ctl = "PageControl_prf_vel_control",
             .text = txt_tab_dat},
    /* 1 */ KX2fb_edit_row("FlowPanel_prf_vel_rif_speed", 1552, Valtype::I32, 0, -MAX_I32, MAX_I32, 120),
    /* 2 */ KX2fb_edit_row("FlowPanel_prf_vel_accel", 1736, Valtype::U32, 0, 1, MAX_U32, 0),
    /* 3 */ KX2fb_edit_row("FlowPanel_prf_vel_decel", 1740, Valtype::U32, 0, 1, MAX_U32, 0),
    /* 4 */ {.kind = Rowkind::End},
    /* 5 */ {.kind = Rowkind::Sheet, .host = "TabSheet_prf_vel_set", .text = txt_tab_set},
    /* 6 */ {.kind = Rowkind::Group, .host = "GroupBox_vel_error_setting", .text = txt_error},
    /* 7 */
    KX2fb_flag_row("Panel_enable_error_vel", "CheckBox_enable_error_vel", "Panel_enable_error_vel_on_off",
                   "Panel_varflg", 7192, Valtype::U16, 0, txt_enable),
    /* 8 */ KX2fb_edit_row("FlowPanel_vel_fault_win", 7196, Valtype::U32, 0, 0, MAX_I32, 0),
    /* 9 */ KX2fb_edit_row("FlowPanel_vel_fault_time", 7200, Valtype::U16, 0, 1, 60000, 0),
    /* 10 */ {.kind = Rowkind::End},
    /* 11 */ {.kind = Rowkind::Group, .host = "GroupBox_setting_signal_vel_zero", .text = kx2text::zero_speed_signal},
    /* 12 */ KX2fb_edit_row("FlowPanel_prf_vel_velocity_threshold", 7134, Valtype::U16, 0, 0, 65535, 0),
    /* 13 */ KX2fb_edit_row("FlowPanel_prf_vel_velocity_threshold_time", 7136, Valtype::U16, 0, 0, 20000, 0),
    /* 14 */ {.kind = Rowkind::End},
    /* 15 */ {.kind = Rowkind::Group, .host = "GroupBox_setting_signal_vel_rif", .text = txt_rif},
    /* 16 */ KX2fb_edit_row("FlowPanel_prf_vel_velocity_window", 7130, Valtype::U16, 0, 0, 65535, 0),
    /* 17 */ KX2fb_edit_row("FlowPanel_prf_vel_velocity_window_time", 7132, Valtype::U16, 0, 0, 20000, 0),
    /* 18 */ {.kind = Rowkind::End},
    /* 19 */ {.kind = Rowkind::End},
    /* 20 */ {.kind = Rowkind::Sheet, .host = "TabSheet_prf_vel_view", .text = txt_tab_view},
    /* 21 */
    KX2fb_live_row("Panel_prf_vel_velocity_sensor_actual_value_str", "Panel_prf_vel_velocity_sensor_actual_value_dat",
                   &KX2rt.can_6069, &KX2rt.can_6069_l, Valtype::I32, ROW_FILE_DASH),
    /* 22 */
    KX2fb_live_row("Panel_prf_vel_velocity_demand_value_str", "Panel_prf_vel_velocity_demand_value_dat",
                   &KX2rt.can_606b, &KX2rt.can_606b_l, Valtype::I32, ROW_FILE_DASH),
    /* 23 */ {.kind = Rowkind::End},
    /* 24 */
    KX2fb_live_row("Panel_prf_vel_velocity_actual_value_str", "Panel_prf_vel_velocity_actual_value_dat",
                   &KX2rt.can_606c, &KX2rt.can_606c_l, Valtype::I32, ROW_FILE_DASH),
};
// Has to stay the index of the KX2fb_flag_row entry: the constructor casts this row's control to
// Parcheck without a check.
constexpr int FLAG_ROW = 7;
// Target velocity, acceleration, deceleration; velocity window and its time, threshold
// and its time, the error flag word, error window and time; sensor and demand velocity;
// actual velocity.
constexpr std::uint8_t poll_rows[] = {1, 2, 3, 16, 17, 12, 13, 7, 8, 9, 21, 22, 24};
// poll_rows holds indexes into rows, in reading order and not in display order: the window rows 16
// and 17 come before the threshold rows 12 and 13 and the flag row 7. It lists the thirteen rows
// that carry a value and leaves out Sheet, Group and End entries. After inserting or moving a row,
// renumber this list, FLAG_ROW and the index comments together; poll_count follows by itself
// through std::size.
constexpr Pagedesc page_desc = KX2fb_page("TKX2Frame_CanDS402_Profile_Vel", "GroupBox_DS402_Profile_Vel", title, 560,
                                          520, rows, pagedesc_count(rows), &KX2fb_coe_bus,
                                          Kx2fb_reads{.poll_rows = poll_rows,
                                                      .poll_count = std::uint8_t(std::size(poll_rows)),
                                                      .list_class = KX2FB_DICT_DS402,
                                                      .sheet_groups = true});

// Descpage builds the page from page_desc. This class only adjusts the finished widgets once, in
// its constructor; it has no state and overrides nothing, so showing, polling and storing stay
// with the base class.
class Profile_vel_page : public Descpage {
public:
    explicit Profile_vel_page(int image) : Descpage(page_desc, image)
    {
        // The sheets' rows sit close and to the top.
        for (const char* sheet : {"TabSheet_prf_vel_dat", "TabSheet_prf_vel_set", "TabSheet_prf_vel_view"}) {
            // layout() returns a plain QLayout, which has no addStretch(), hence the cast. It is
            // unchecked and relies on each sheet having a box layout. The local name hides the
            // rows table inside the loop.
            auto* rows = static_cast<QBoxLayout*>(host(sheet)->layout());
            rows->setContentsMargins(6, 6, 6, 6);
            rows->setSpacing(4);
            // Appended behind the rows the base constructor has already added; a row added to the
            // sheet later would land below the stretch, at the bottom.
            rows->addStretch(1);
        }
        // The enable box sits on a plain row, its word in a wider panel; its on/off panel
        // keeps its colour.
        static_cast<QFrame*>(host("Panel_enable_error_vel"))->setFrameStyle(QFrame::NoFrame);
        auto* flag = static_cast<Parcheck*>(control(FLAG_ROW));
        // The flags here are a 16-bit word, up to four hex digits where a flag byte needs two.
        // Being a minimum, the width can still grow.
        flag->hex->setMinimumWidth(60);
        flag->caption_on_off = false;
    }
};
}  // namespace

// Made directly and not with descpage_new, which takes only the descriptor and so could not run
// the adjustments of Profile_vel_page.
Vpage* KX2can_profile_vel_make(const _Page_Node*, int image) { return new Profile_vel_page(image); }
