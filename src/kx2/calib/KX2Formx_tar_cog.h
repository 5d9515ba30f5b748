#pragma once
// Cogging acquisition of the KX2 drive: the shared acquisition window on the KX2 link.
#include "feedback/Formx_tar_cog.h"

class TKX2Form_tar_cog : public TForm_tar_cog {
    Q_OBJECT
public:
    explicit TKX2Form_tar_cog(QWidget* owner);
    ~TKX2Form_tar_cog() override;
};

extern TKX2Form_tar_cog* KX2Form_tar_cog;
inline void KX2tar_cog_set_texts(TForm_tar_cog* form) { tar_cog_set_texts(form); }
