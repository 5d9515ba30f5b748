// The KX2 list print: print-set dialog, list building, pagination, then preview or
// printer dialog and print job.
#include <QDateTime>
#include <QFileInfo>

#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx2/print/KX2Set_Print.h"
#include "kx2/print/KX2prn.h"
#include "print/Fz_print.h"
#include "print/Print_preview.h"
#include "print/Printer_data.h"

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
    c.target_ppi = 96;
    c.side_margin_mm = 15;
    c.top_margin_mm = 15;
    const QDateTime now = QDateTime::currentDateTime();
    c.time_text = fz_print_format_time(now).toStdString();
    c.date_text = utx_format_date(now).toStdString();
    fz_print_paginate(c);
    c.file_text =
        file_name.empty() ? std::string() : QFileInfo(QString::fromStdString(file_name)).fileName().toStdString();
    if (preview) {
        TForm_print_preview view(owner, c);
        view.exec();
    } else {
        TForm_printer_data dialog(owner, c);
        if (dialog.exec() == QDialog::Accepted)
            fz_print_print_list(c);
    }
}
