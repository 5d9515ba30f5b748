#pragma once
// Modbus (and no-fieldbus) factor page: the shared factor-tool sections, the six factor
// registers and the two reversal flag words (bit 0 of each), and the result dialog that
// opens once the factors could be computed.
#include "factor/Fct_page.h"

// The description of the page (tests find its page through it).
extern const Pagedesc KX2mdb_factor_desc;

// Show-values of the Modbus factor page of an image index.
void KX2mdb_show_factor_page(int image);

// Factory of the page's tree node.
Vpage* KX2mdb_factor_make(const _Page_Node* node, int image);
