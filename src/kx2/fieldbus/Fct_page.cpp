// The KX2 factor pages' frame.
#include "kx2/fieldbus/Fct_page.h"

namespace {
constexpr std::size_t OFF_MOTOR_TYPE = 218, OFF_POLE_PITCH = 200;
}  // namespace

std::uint16_t TKX2Frame_fct_page::fct_motor_type() const { return KX2fb_word(image, OFF_MOTOR_TYPE); }

const std::uint8_t* TKX2Frame_fct_page::fct_pole_pitch_field() const
{
    return KX2page_image(image).raw + OFF_POLE_PITCH;
}

TKX2Frame_fct_page::TKX2Frame_fct_page(int img, const char* page_name, const char* factor_box_name)
    : TKX2Frame_fbus(img, 660, 1500, page_name)
{
    fct_build(this, group, add_box(group, factor_box_name), image);
}
