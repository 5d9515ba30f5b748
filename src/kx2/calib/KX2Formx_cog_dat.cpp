/*
 * Runs the shared cogging table viewer on the KX2 family and publishes the newest window until it
 * is destroyed.
 */
#include "kx2/calib/KX2Formx_cog_dat.h"

#include "kx2/calib/KX2calib.h"

TKX2Form_cog_dat* KX2Form_cog_dat = nullptr;

TKX2Form_cog_dat::TKX2Form_cog_dat(QWidget* owner) : TForm_cog_dat(owner, KX2cog_family)
{
    KX2Form_cog_dat = this;
    setObjectName("KX2Form_cog_dat");
}

TKX2Form_cog_dat::~TKX2Form_cog_dat()
{
    if (KX2Form_cog_dat == this)
        KX2Form_cog_dat = nullptr;
}
