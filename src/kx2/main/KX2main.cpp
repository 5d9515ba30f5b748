#include "kx2/main/KX2main.h"

#include "core/Globvar.h"

TKX2Form_main* KX2Form_main = nullptr;

TKX2Form_main::TKX2Form_main(QWidget* owner) : TFamilyForm(owner, 1)
{
    setObjectName("KX2Form_main");
    globvar_reset(Qx.kx2);
}
