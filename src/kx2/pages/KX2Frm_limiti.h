#pragma once
// Limits page: current limit (in % x 10 at 1376, or in % at 7890 for a Profibus drive)
// and speed limit.
#include "controls/Descpage.h"

// The current-limit row shown is that of the image's fieldbus: the Profibus one, or the
// general one.
class KX2limiti_page : public Descpage {
public:
    explicit KX2limiti_page(int image);
    MemoUpDwx<std::uint16_t>* current() const;       // FlowPanel_limite_corrente (1376)
    MemoUpDwx<std::uint16_t>* current_pbus() const;  // FlowPanel_limite_corrente_pbus (7890)
    MemoUpDwx<std::uint16_t>* speed() const;         // FlowPanel_limite_vel (1374)

protected:
    bool row_visible(int row) const override;
};

Vpage* KX2limiti_make(const _Page_Node* node, int image);
