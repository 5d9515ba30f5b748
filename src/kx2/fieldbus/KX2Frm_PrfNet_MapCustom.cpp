// Profinet custom map page.
#include "kx2/fieldbus/KX2Frm_PrfNet_MapCustom.h"

#include "kx2/fieldbus/KX2Formx_PrfNet_Map.h"

void (*KX2prfnet_map_editor)(QWidget*, int) = &KX2prfnet_map_edit;

TKX2Frame_PrfNet_MapCustom::TKX2Frame_PrfNet_MapCustom(int img) : TKX2Frame_prfnet_map(img, true)
{
    setObjectName(QStringLiteral("TKX2Frame_PrfNet_MapCustom"));
    connect(BitBtn_map_set, &QPushButton::clicked, this, [this] { BitBtn_map_setClick(); });
}

void TKX2Frame_PrfNet_MapCustom::BitBtn_map_setClick()
{
    if (filling() || !KX2prfnet_map_editor)
        return;
    KX2prfnet_map_editor(window(), image());
    // The editor may have stored a new map into the image.
    show_values();
}

Vpage* KX2prfnet_map_custom_make(const _Page_Node*, int image) { return new TKX2Frame_PrfNet_MapCustom(image); }
