// The KX1 list print: print-set dialog, list building, pagination, then preview or
// printer dialog and print job.

#include "core/Prwlookup.h"
#include "core/Globvar.h"
#include "kx1/print/KX1Set_Print.h"
#include "kx1/print/KX1prn.h"
#include "link/Sercom.h"
#include "platform/Uix.h"
#include "print/Print_msg.h"
#include "print/Print_run.h"

bool KX1prn_run_set_dialog(QWidget* owner)
{
    TKX1Form_Set_Print dialog(owner, Qx.cm.prw);
    return dialog.exec() == QDialog::Accepted;
}

// The list is complete before prn_run_list gets it. The image index is 0 for the connected drive's
// image and 1 for any other, decided by address.
void KX1main_print(QWidget* window, const _Kx1_Par* image, std::int16_t print_set, bool preview,
                   const std::string& file_text)
{
    _Prw_Dat& c = Qx.cm.prw;
    KX1prn_build_list(image, image == &Qx.kx1.par[0] ? 0 : 1, print_set);
    prn_run_list(window, c, preview, file_text);
}

// Without a printer it stops at a message, even for a preview. The image head is read before the
// dialog opens, and the list is built only after the dialog is accepted, from the set held in
// print_set.
void KX1main_print_command(QWidget* window, bool preview)
{
    _Prw_Dat& c = prw_printers();
    if (c.printer_count < 1) {
        ui_message_box(window, msg3(msgp_no_printer_present), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return;
    }
    c.file_text.clear();
    c.preview_flag = preview ? 1 : 0;
    KX1ser_read_image_head();
    if (KX1prn_run_set_dialog(window))
        KX1main_print(window, &Qx.kx1.par[0], c.print_set, preview, std::string());
}
