#include "kx2/print/KX2Set_Print.h"

#include "core/Globvar.h"
#include "kx2/print/KX2prn_texts.h"

TKX2Form_Set_Print::TKX2Form_Set_Print(QWidget* owner, _Prw_Dat& context, std::uint16_t image_index)
    : TSet_Print_Form(owner, context, "KX2Form_Set_Print"), image_(image_index)
{}

void TKX2Form_Set_Print::fill_items()
{
    // The sets offered: every set for a drive file; for the drive, input/output control
    // and the sets of its option board (1 Modbus/CANopen, 3 EtherCAT).
    board_ = Qx.kx2.link.option_board.load();
    std::vector<int> sets{0};
    if (image_ != 0)
        sets = {0, 1, 2, 3};
    else if (board_ == 1)
        sets = {0, 1, 2};
    else if (board_ == 3)
        sets = {0, 3};
    std::vector<QString> texts;
    for (int s : sets)
        texts.push_back(msg3(kx2prn::txt_set_names[s]));
    set_items(texts, sets, image_ != 0 ? 40 : 50);
}

std::int16_t TKX2Form_Set_Print::set_of_item(int item) const
{
    if (item < 0)
        return 0;
    if (image_ != 0)
        return std::int16_t(item);
    if (board_ == 1)
        return std::int16_t(item);
    if (board_ == 3)
        return item == 1 ? 3 : 0;
    return 0;
}
