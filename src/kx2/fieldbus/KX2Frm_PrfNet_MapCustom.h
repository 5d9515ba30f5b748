#pragma once
// Profinet custom map page: the telegram map kept in the image, and the button that
// opens the mapping editor on it.
#include "kx2/fieldbus/Kx2prfmappage.h"

class TKX2Frame_PrfNet_MapCustom : public TKX2Frame_prfnet_map {
public:
    explicit TKX2Frame_PrfNet_MapCustom(int image);
    void BitBtn_map_setClick();
};

// Opens the mapping editor modally on an image's map (tests replace it).
extern void (*KX2prfnet_map_editor)(QWidget* owner, int image);

// Factory of the page's tree node.
Vpage* KX2prfnet_map_custom_make(const _Page_Node* node, int image);
