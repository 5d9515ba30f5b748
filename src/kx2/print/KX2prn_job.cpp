// The KX2 list print: print-set dialog, list building, pagination, then preview or
// printer dialog and print job.

#include "core/Globvar.h"
#include "kx2/print/KX2Set_Print.h"
#include "kx2/print/KX2prn.h"
#include "print/Print_run.h"

bool KX2prn_run_set_dialog(QWidget* owner, std::uint16_t image_index)
{
    TKX2Form_Set_Print dialog(owner, Qx.cm.prw, image_index);
    return dialog.exec() == QDialog::Accepted;
}

void KX2prn_print_image(QWidget* owner, const _Kx2_Par* image, std::uint16_t image_index, bool preview,
                        const std::string& file_name)
{
    _Prw_Dat& c = Qx.cm.prw;
    KX2prn_build_list(image, image_index, c.print_set);
    prn_run_list(owner, c, preview, file_name);
}
