#pragma once
// The KX2 main window.
#include "core/Familywin.h"

class TKX2Form_main : public TFamilyForm {
    Q_OBJECT
public:
    explicit TKX2Form_main(QWidget* owner);
};

// Set while the window exists.
extern TKX2Form_main* KX2Form_main;
