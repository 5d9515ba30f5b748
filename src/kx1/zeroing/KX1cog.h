#pragma once
// Cogging compensation of the KX1 drive: the family record the shared cogging windows
// run on (serial link, status record, the table at image offsets 876..1131) and the
// windows made with it. The drive runs procedure code 8 and answers query group 9.
#include "feedback/Cogging.h"
#include "feedback/Formx_cog_dat.h"
#include "feedback/Formx_tar_cog.h"

extern const CogFamily KX1cog_family;

class TKX1Form_tar_cog : public TForm_tar_cog {
    Q_OBJECT
public:
    explicit TKX1Form_tar_cog(QWidget* owner) : TForm_tar_cog(owner, KX1cog_family)
    {
        setObjectName("KX1Form_tar_cog");
    }
};
class TKX1Form_cog_dat : public TForm_cog_dat {
    Q_OBJECT
public:
    explicit TKX1Form_cog_dat(QWidget* owner) : TForm_cog_dat(owner, KX1cog_family)
    {
        setObjectName("KX1Form_cog_dat");
    }
};

// The acquisition and cogging-data buttons of the feedback page.
void KX1cog_open_acquisition(QWidget* owner);
void KX1cog_open_data(QWidget* owner);
