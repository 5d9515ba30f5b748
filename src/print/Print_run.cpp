/*
 * Fills the print context step by step and then opens one of two modal dialogs on that same
 * object, so a page range chosen by the user comes back through c.
 */
#include "print/Print_run.h"

#include <QDateTime>
#include <QFileInfo>

#include "core/Utx.h"
#include "print/Fz_print.h"
#include "print/Print_preview.h"
#include "print/Printer_data.h"

void prn_run_list(QWidget* owner, _Prw_Dat& c, bool preview, const std::string& file_name)
{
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
        // Cancelling sends no job; an accepted dialog has already stored first_page and last_page.
        if (dialog.exec() == QDialog::Accepted)
            fz_print_print_list(c);
    }
}
