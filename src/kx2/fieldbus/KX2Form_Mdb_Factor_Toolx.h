#pragma once
// Result dialog of the Modbus factor page.
#include <QGroupBox>

#include "kx2/fieldbus/KX2fct_tool.h"
#include "platform/Ucontrols.h"

class TKX2Form_mdb_factor_tool : public TKX2Form_fct_tool {
public:
    explicit TKX2Form_mdb_factor_tool(QWidget* owner);

    QGroupBox* GroupBox_Mdb_Factor = nullptr;
    // Caption panels of position, velocity and acceleration numerator and divisor.
    Upanel* captions[6] = {};

protected:
    void set_captions(int i) override;
    void redraw_page(int image) override;
    // The page's refresh does not take the values while the master is in control,
    // nor at all without a fieldbus.
    bool redraw_page_after_send() const override;
};
