#pragma once
// The KX1 print-set dialog: the printer and which of the three KX1 parameter lists to
// print (input/output, Modbus or CANopen control). Shows Print or Preview as the print
// was started; stores the printer and the set in the list print context.
#include <cstdint>

#include "print/Set_print_form.h"

class TKX1Form_Set_Print : public TSet_Print_Form {
    Q_OBJECT
public:
    TKX1Form_Set_Print(QWidget* owner, _Prw_Dat& context);

    // Item n is print set n.
    std::int16_t set_of_item(int item) const override { return std::int16_t(item < 0 ? 0 : item); }

protected:
    void fill_items() override;
};
