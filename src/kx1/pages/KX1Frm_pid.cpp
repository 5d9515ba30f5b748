// KX1 control-loop pages: each gain is a 16-bit field edited live and polled.
#include "kx1/pages/KX1Frm_pid.h"

#include "controls/Descpage.h"
#include "controls/Pagerows.h"
#include "core/Globvar.h"

namespace {
const char* const t_current[3] = {"Regolatore Corrente", "Current Regulator", "R\u00e9gulateur de Courant"};
const char* const t_speed[3] = {"Regolatore Velocit\u00e0", "Speed Regulator", "R\u00e9gulateur de Vitesse"};
const char* const t_position[3] = {"Regolatore Posizione", "Position Regulator", "R\u00e9gulateur de Position"};

constexpr Pagerow current_rows[] = {
    pagerow_edit("FlowPanel_PID_corr_kp", KX1_OFF(current_kp), 1, 2000),
    pagerow_edit("FlowPanel_PID_corr_ki", KX1_OFF(current_ki), 0, 2000),
    pagerow_edit("FlowPanel_PID_corr_kd", KX1_OFF(current_kd), 0, 1000),
};
constexpr Pagerow speed_rows[] = {
    pagerow_edit("FlowPanel_PID_speed_kp", KX1_OFF(speed_kp), 1, 3000),
    pagerow_edit("FlowPanel_PID_speed_ki", KX1_OFF(speed_ki), 0, 3000),
    pagerow_edit("FlowPanel_PID_speed_kd", KX1_OFF(speed_kd), 0, 1000),
};
constexpr Pagerow position_rows[] = {
    pagerow_edit("FlowPanel_PID_kp_pos", KX1_OFF(position_kp), 0, 4000),
};

constexpr Pagedesc current_desc = {.family = Vpage::KX1,
                                   .name = "TKX1Frame_pid_cor",
                                   .group = "GroupBox_BR_PID_corrente",
                                   .title = t_current,
                                   .rows = current_rows,
                                   .row_count = pagedesc_count(current_rows)};
constexpr Pagedesc speed_desc = {.family = Vpage::KX1,
                                 .name = "TKX1Frame_pid_vel",
                                 .group = "GroupBox_PID_vel",
                                 .title = t_speed,
                                 .rows = speed_rows,
                                 .row_count = pagedesc_count(speed_rows)};
constexpr Pagedesc position_desc = {.family = Vpage::KX1,
                                    .name = "TKX1Frame_pid_pos",
                                    .group = "GroupBox_PID_position",
                                    .title = t_position,
                                    .rows = position_rows,
                                    .row_count = pagedesc_count(position_rows)};
}  // namespace

Vpage* KX1pid_cor_make(const _Page_Node*, int image) { return descpage_new(current_desc, image); }
Vpage* KX1pid_vel_make(const _Page_Node*, int image) { return descpage_new(speed_desc, image); }
Vpage* KX1pid_pos_make(const _Page_Node*, int image) { return descpage_new(position_desc, image); }
