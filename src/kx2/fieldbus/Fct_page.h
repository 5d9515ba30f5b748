#pragma once
// The KX2 factor pages (DS402 and Modbus) on the fieldbus page frame with the shared
// factor sections. A page adds its factor editors and reversal options to factor_box,
// then calls finish_layout() and fit_height().
#include "factor/Fct_section.h"
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_fct_page : public TKX2Frame_fbus, public Fct_section {
public:
    std::uint16_t motor_type() const { return fct_motor_type(); }
    std::uint16_t fct_motor_type() const override;
    const std::uint8_t* fct_pole_pitch_field() const override;

protected:
    TKX2Frame_fct_page(int image, const char* page_name, const char* factor_box_name);
};
