#include "kx1/KX1main.h"

#include "core/Globvar.h"
#include "link/Busx.h"

TKX1Form_main* KX1Form_main = nullptr;

TKX1Form_main::TKX1Form_main(QWidget* owner) : TFamilyForm(owner, 0)
{
    setObjectName("KX1Form_main");
    globvar_reset(Qx.kx1);
    busx_install_edit_lookups();
}
