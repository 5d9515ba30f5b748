#pragma once
// The KX1 main window.
#include "core/Familywin.h"

class TKX1Form_main : public TFamilyForm {
    Q_OBJECT
public:
    explicit TKX1Form_main(QWidget* owner);
};

// Set while the window exists.
extern TKX1Form_main* KX1Form_main;
