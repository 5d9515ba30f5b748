#pragma once
// Profidrive factor page: the factor parameters PNU 430..435, on Profinet the two
// polarity bits (PNU 100 and 103, bit 0), and the factor sections; "Calcola fattori"
// opens the result dialog once the factors could be computed.
#include "factor/Fct_page.h"
#include "kx2/fieldbus/KX2Form_Mdb_Factor_Toolx.h"

// Result dialog of the Profidrive factor page: the texts and target fields of the Modbus
// dialog, the Profidrive page redrawn.
class TKX2Form_PrfDrv_factor_tool : public TKX2Form_mdb_factor_tool {
public:
    explicit TKX2Form_PrfDrv_factor_tool(QWidget* owner);

protected:
    void redraw_page(int image) override;
    // The page's refresh does not take the values while the PC controls the drive; on a
    // Profidrive bus it is reloaded after the writes as well.
    bool redraw_page_after_send() const override;
};

// The description of the page (tests find its page through it).
extern const Pagedesc KX2prfdrv_factor_desc;
// Rows of the description.
enum { KX2PRF_FCT_GROUP, KX2PRF_FCT_POS_NUM, KX2PRF_FCT_POLARITY = 7, KX2PRF_FCT_VEL_POL, KX2PRF_FCT_POS_POL };

// show_values of the page of an image index (after a factor file or an update).
void KX2prfdrv_show_factor_page(int image);
Fct_page* KX2prfdrv_factor_page(int image);
Vpage* KX2prfdrv_factor_make(const _Page_Node* node, int image);
