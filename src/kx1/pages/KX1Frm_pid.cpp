// KX1 control-loop pages: each gain is a 16-bit field edited live and polled.
#include "kx1/pages/KX1Frm_pid.h"

#include "controls/Descpage.h"
#include "controls/Pagerows.h"
#include "core/Globvar.h"
#include "kx1/blocks/KX1pagedesc.h"

namespace {
// Builds three regulator pages from constant tables, with no widget code of its own. Each make
// function passes its descriptor to descpage_new; the descriptor joins a frame name, a group box,
// a title in three languages and the rows, and a row ties an edit to the offset of one gain and
// its range.
const char* const t_current[3] = {"Regolatore Corrente", "Current Regulator", "R\u00e9gulateur de Courant"};
const char* const t_speed[3] = {"Regolatore Velocit\u00e0", "Speed Regulator", "R\u00e9gulateur de Vitesse"};
const char* const t_position[3] = {"Regolatore Posizione", "Position Regulator", "R\u00e9gulateur de Position"};

// The first gain starts at 1 while the other two may be 0, so an entry can switch those terms off
// but not the first.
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
// The single gain here may be 0, unlike the first gain of the other two loops.
constexpr Pagerow position_rows[] = {
    pagerow_edit("FlowPanel_PID_kp_pos", KX1_OFF(position_kp), 0, 4000),
};

// The descriptors have static storage, so a page can refer to its own for as long as it lives.
constexpr Pagedesc current_desc = kx1_desc("TKX1Frame_pid_cor", "GroupBox_BR_PID_corrente", t_current, current_rows);
constexpr Pagedesc speed_desc = kx1_desc("TKX1Frame_pid_vel", "GroupBox_PID_vel", t_speed, speed_rows);
constexpr Pagedesc position_desc = kx1_desc("TKX1Frame_pid_pos", "GroupBox_PID_position", t_position, position_rows);
}  // namespace

Vpage* KX1pid_cor_make(const _Page_Node*, int image) { return descpage_new(current_desc, image); }
Vpage* KX1pid_vel_make(const _Page_Node*, int image) { return descpage_new(speed_desc, image); }
Vpage* KX1pid_pos_make(const _Page_Node*, int image) { return descpage_new(position_desc, image); }
