#include "kx1/print/KX1Set_Print.h"

#include "kx2/print/KX2prn_texts.h"

TKX1Form_Set_Print::TKX1Form_Set_Print(QWidget* owner, _Prw_Dat& context)
    : TSet_Print_Form(owner, context, "KX1Form_Set_Print")
{}

void TKX1Form_Set_Print::fill_items()
{
    // The first three set names are the KX1 sets, always all three.
    std::vector<QString> texts;
    for (int s = 0; s < 3; ++s)
        texts.push_back(msg3(kx2prn::txt_set_names[s]));
    set_items(texts, {0, 1, 2}, 0);
}
