#pragma once
// The KX2 factor pages (DS402 and Modbus) on the factor description page: the tool bar
// and the normalised counts head the factor box, above the page's rows, and the title
// group and each box of the factor sections close with a stretch.
#include "factor/Fct_page.h"
#include "kx2/fieldbus/KX2fct_tool.h"

// The definition of a KX2 factor page: the motor type and the pole pitch of the KX2
// image, the KX2 factor results.
constexpr Fct_page_def KX2fct_page_def(const Pagedesc* desc, const char* factor_group, bool calc_first,
                                       void (*open_dialog)(QWidget* owner))
{
    return {.desc = desc,
            .factor_group = factor_group,
            .motor_type_offset = 218,
            .pole_pitch_offset = 200,
            .calc_first = calc_first,
            .results = &KX2fct_results,
            .open_dialog = open_dialog};
}

class KX2fct_page : public Fct_page {
public:
    KX2fct_page(const Fct_page_def& def, int image);

protected:
    // A reversal option's row: frameless, its on/off panel not coloured by the rule.
    void plain_check(int row);
};
