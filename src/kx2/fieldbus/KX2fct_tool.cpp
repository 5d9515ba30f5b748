// The KX2 side of the factor result dialogs.
#include "kx2/fieldbus/KX2fct_tool.h"

#include <cstring>

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "link/Comx.h"

namespace {

// Supplies the factor dialogs with the KX2 image, link state and one result record shared by all
// of them. store() puts six factors into an image, send() writes one of them to the drive, and
// wait_send() waits for the sending and reports whether the drive is still there.
constexpr std::size_t OFF_FACTORS = 1304, OFF_MOTOR_TYPE = 218;
constexpr std::uint8_t DRV_ENABLED = 0x20;

_Fct_Res results_{};

// Factors are 4 bytes apart: k = 5 starts at 1324 and ends at 1327, so k must stay within 0..5.
std::uint8_t* factor_field(int image, int k) { return KX2page_image(image).raw + OFF_FACTORS + 4 * k; }

}  // namespace

_Fct_Res& KX2fct_results() { return results_; }
int KX2fct_current_image() { return Qx.kx2.cur_image == 1 ? 1 : 0; }

_Fct_Res& TKX2Form_fct_tool::results() const { return results_; }
int TKX2Form_fct_tool::current_image() const { return KX2fct_current_image(); }
std::uint16_t TKX2Form_fct_tool::motor_type(int image) const { return KX2fb_word(image, OFF_MOTOR_TYPE); }
bool TKX2Form_fct_tool::drive_connected() const { return KX2fb_live(); }
bool TKX2Form_fct_tool::drive_enabled() const { return (kx2::L().stat_flags.load() & DRV_ENABLED) != 0; }
bool TKX2Form_fct_tool::image_read() const { return (kx2::L().image_flags.load() & IMG_READY) != 0; }

void TKX2Form_fct_tool::store(int image, const std::uint32_t (&v)[6])
{
    // Image 0 is changed through the link's commit call, the other by a plain copy. As `v` is a
    // reference to an array, sizeof gives all 24 bytes, not a pointer's size.
    if (image == 0)
        link_commit_edit(factor_field(0, 0), v, sizeof v);
    else
        std::memcpy(factor_field(image, 0), v, sizeof v);
}

// The source is always image 0, so the values must have been stored there first.
void TKX2Form_fct_tool::send(int k) { KX2com_write_par_cfg(factor_field(0, k)); }

bool TKX2Form_fct_tool::wait_send(int frames)
{
    // The wait ends when the queue drained or the drive is gone.
    if (KX2page_main.wait_send)
        KX2page_main.wait_send(std::uint16_t(frames));
    return drive_connected();
}
