#pragma once
// Warning shown before the KX2 cogging acquisition (the shared confirmation).
#include "feedback/Formx_tar_cog_ck.h"

inline void KX2cog_ck_set_texts(TForm_tar_cog_ck* form) { cog_ck_set_texts(form); }
