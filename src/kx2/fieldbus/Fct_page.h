#pragma once
// The KX2 factor pages (DS402 and Modbus) on the factor description page: the tool bar
// and the normalised counts head the factor box, above the page's rows, and the title
// group and each box of the factor sections close with a stretch.
#include "factor/Fct_page.h"

class KX2fct_page : public Fct_page {
public:
    KX2fct_page(const Fct_page_def& def, int image);

protected:
    // A reversal option's row: frameless, its on/off panel not coloured by the rule.
    void plain_check(int row);
};
