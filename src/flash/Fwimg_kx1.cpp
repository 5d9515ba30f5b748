/*
 * Holds the program's single KX1 firmware image and run state and rebuilds both on reset.
 */
#include "flash/Fwimg_kx1.h"

#include <memory>

#include "core/Globvar.h"

namespace {
_Kx1_Fw_Img kx1_image;
_Kx1_Fw_Run kx1_run;
}  // namespace

_Kx1_Fw_Img& KX1fw_img() { return kx1_image; }
_Kx1_Fw_Run& KX1fw_run() { return kx1_run; }
std::atomic<std::uint8_t>& KX1fw_kind() { return Qx.kx1.link.flash_state; }

void KX1fw_reset()
{
    // Atomic members rule out assignment; rebuilding in place keeps earlier references valid.
    std::destroy_at(&kx1_image);
    std::construct_at(&kx1_image);
    std::destroy_at(&kx1_run);
    std::construct_at(&kx1_run);
}
