/*
 * Runs the shared cogging acquisition on the KX2 family and publishes the newest window until it
 * is destroyed.
 */
#include "kx2/calib/KX2Formx_tar_cog.h"

#include "kx2/calib/KX2calib.h"

TKX2Form_tar_cog* KX2Form_tar_cog = nullptr;

TKX2Form_tar_cog::TKX2Form_tar_cog(QWidget* owner) : TForm_tar_cog(owner, KX2cog_family)
{
    KX2Form_tar_cog = this;
    setObjectName("KX2Form_tar_cog");
}

TKX2Form_tar_cog::~TKX2Form_tar_cog()
{
    if (KX2Form_tar_cog == this)
        KX2Form_tar_cog = nullptr;
}
