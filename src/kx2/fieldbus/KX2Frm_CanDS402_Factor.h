#pragma once
// CANopen (and EtherCAT) DS402 factor page: the machine description and the unit of each
// factor (kept in the factor-tool record of the image index in the settings), the six
// factor objects and the polarity object of the drive, factor files, and the result
// dialog that computes the factors and writes them.
#include "factor/Fct_page.h"

// The description of the page (tests find its page through it).
extern const Pagedesc KX2can_factor_desc;

// Show-values of the DS402 factor page of an image index (also after the factors were
// written).
void KX2can_show_factor_page(int image);

// Factory of the page's tree node.
Vpage* KX2can_factor_make(const _Page_Node* node, int image);
