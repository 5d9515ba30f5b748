#pragma once
// The KX2 print-set dialog: the printer and which parameter list to print (the
// input/output control list or the list of one fieldbus control mode), offering only
// the sets that make sense for the image printed. Shows Print or Preview as the print
// was started; stores the printer and the set in the list print context.
#include <cstdint>

#include "print/Set_print_form.h"

class TKX2Form_Set_Print : public TSet_Print_Form {
    Q_OBJECT
public:
    // image_index: 0 the connected drive, 1 the drive file.
    TKX2Form_Set_Print(QWidget* owner, _Prw_Dat& context, std::uint16_t image_index);

    // The print set of an item for this image and option board.
    std::int16_t set_of_item(int item) const override;

protected:
    void fill_items() override;

private:
    std::uint16_t image_;
    std::uint8_t board_ = 0;
};
