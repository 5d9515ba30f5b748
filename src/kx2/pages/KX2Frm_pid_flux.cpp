// Flux regulator page.
#include "kx2/pages/KX2Frm_pid_flux.h"

#include "kx2/pages/Kx2desc.h"
#include "model/Kx2busx.h"

namespace {
const char* const title[3] = {"Regolatore Flusso", "Flux Regulator", "R\xC3\xA9gulateur de Flux"};
const char* const in_flux[3] = {"PID in flussaggio", "PID in flux", "PID \xC3\xA0 flushing"};
const char* const in_deflux[3] = {"PID in deflussaggio", "PID in deflussion",
                                  ("PID de d\xC3\xA9"
                                   "fluxage")};

// Flux and field-weakening gains, words 43 to 46 of the field-oriented motor block.
constexpr std::uint16_t KP_FLUX = KX2_OFF(motor_foc) + 2 * 43;
// Stops the build if the parameter record shifts: 606 is the start of the motor block, 520, plus 2
// * 43 = 86 bytes, since the 43 counts 16-bit words.
static_assert(KP_FLUX == 606);

// A Group row opens a box and the next End closes it, so the two must stay paired around their
// edits. The four gains are consecutive words at 606, 608, 610 and 612, and reordering rows must
// not change the offset each host is tied to.
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Group, .host = "GroupBox_pid_in_flux", .text = in_flux},
    {.kind = Rowkind::Edit, .host = "FlowPanel_kp_flux", .offset = KP_FLUX, .max = 65535, .flags = ROW_POLL},
    {.kind = Rowkind::Edit, .host = "FlowPanel_ki_flux", .offset = KP_FLUX + 2, .max = 65535, .flags = ROW_POLL},
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_pid_in_deflux", .text = in_deflux},
    {.kind = Rowkind::Edit, .host = "FlowPanel_kp_deflux", .offset = KP_FLUX + 4, .max = 65535, .flags = ROW_POLL},
    {.kind = Rowkind::Edit, .host = "FlowPanel_ki_deflux", .offset = KP_FLUX + 6, .max = 65535, .flags = ROW_POLL},
    {.kind = Rowkind::End},
};

constexpr Pagedesc desc = kx2desc("TKX2Frame_pid_flux", "GroupBox_reg_flux", title, {381, 321, 380, 321}, rows);
}  // namespace

Vpage* KX2pid_flux_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
