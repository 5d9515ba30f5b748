#pragma once
// Cogging table viewer of the KX2 drive: the shared viewer on the KX2 images.
#include "feedback/Formx_cog_dat.h"

class TKX2Form_cog_dat : public TForm_cog_dat {
    Q_OBJECT
public:
    explicit TKX2Form_cog_dat(QWidget* owner);
    ~TKX2Form_cog_dat() override;
};

extern TKX2Form_cog_dat* KX2Form_cog_dat;
inline void KX2cog_dat_set_texts(TForm_cog_dat* form) { cog_dat_set_texts(form); }
