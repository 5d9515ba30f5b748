// Current regulator page.
#include "kx2/pages/KX2Frm_pid_cor.h"

#include "kx2/pages/Kx2desc.h"
#include "model/Kx2busx.h"

namespace {
const char* const title[3] = {"Regolatore Corrente", "Current Regulator", "R\xC3\xA9gulateur de Courant"};

// The proportional gain is held to at least 1, whereas ki and kd may be entered as 0; the shared
// upper limit of 65535 is the largest value an unsigned 16-bit word holds.
constexpr Pagerow rows[] = {
    pagerow_edit("FlowPanel_PID_corr_kp", KX2_OFF(current_kp), 1, 65535),
    pagerow_edit("FlowPanel_PID_corr_ki", KX2_OFF(current_ki), 0, 65535),
    pagerow_edit("FlowPanel_PID_corr_kd", KX2_OFF(current_kd), 0, 65535),
};

constexpr Pagedesc desc = kx2desc("TKX2Frame_pid_cor", "GroupBox_BR_PID_corrente", title, {381, 323, 380, 321}, rows);
}  // namespace

Vpage* KX2pid_cor_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
