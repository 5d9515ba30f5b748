#pragma once
// Result dialog of the DS402 factor page.
#include <QGroupBox>

#include "kx2/fieldbus/KX2fct_tool.h"
#include "platform/Ucontrols.h"

class TKX2Form_can_factor_tool : public TKX2Form_fct_tool {
public:
    explicit TKX2Form_can_factor_tool(QWidget* owner);

    QGroupBox* GroupBox_DS402_Factor = nullptr;
    Upanel *Panel_position_factor = nullptr, *Panel_vel_enc_factor = nullptr, *Panel_accel_factor = nullptr;

protected:
    void set_captions(int i) override;
    void redraw_page(int image) override;
    // The page's refresh does not take the values while the master is in control.
    bool redraw_page_after_send() const override;
};

// The KX2 family's factor results.
inline _Fct_Res& KX2can_factor_results() { return KX2fct_results(); }
