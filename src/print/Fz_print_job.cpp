// The print job of a list: the chosen pages on the chosen printer, portrait.
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>

#include "core/Messaggi.h"
#include "platform/Printerx.h"
#include "platform/Uix.h"
#include "print/Fz_print.h"
#include "print/Print_msg.h"

// Runs a drawing as one print job and puts the printer object back as it was. fz_print_print_list
// hands its page rendering to fz_print_job as a callback; that selects printer and portrait, lends
// the canvas through c.canvas for the duration of the drawing, then ends or aborts the document.
bool fz_print_job(_Prw_Dat& c, const QString& document, const std::function<bool()>& draw)
{
    // The PDF file printer asks for its file first; a cancelled dialog prints nothing.
    if (!prn_choose_output(nullptr, c.printer_index, document, msg3(msgp_save_pdf)))
        return false;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const int old_printer = prn_current_index();
    const bool old_landscape = prn_landscape();
    prn_select_printer(c.printer_index);
    prn_set_landscape(false);
    prn_set_title(QString::fromUtf8(msg_print_title[0]));
    bool done = false;
    if (QPainter* canvas = prn_begin_doc()) {
        c.canvas = canvas;
        done = draw();
        c.canvas = nullptr;
        if (done)
            done = prn_end_doc();
        else
            prn_abort_doc();
    }
    // Reached whether the document was printed, did not start or was aborted, as no return stands
    // between saving the old state and here.
    prn_select_printer(old_printer);
    prn_set_landscape(old_landscape);
    QGuiApplication::restoreOverrideCursor();
    if (!done && !prn_begin_cancelled())
        ui_message_box(nullptr, msgp_print_failed(prn_printer_name(c.printer_index)),
                       QString::fromUtf8(msg_program_title[0]), UI_ICON_ERROR);
    return done;
}

bool fz_print_print_list(_Prw_Dat& c, const Fz_print_first_page& first_page)
{
    const QString document = c.file_text.empty() ? QString::fromUtf8(msg_print_title[0])
                                                 : QFileInfo(QString::fromStdString(c.file_text)).completeBaseName();
    // Print mode starts at c.first_page and ignores the page argument 0; -1 means a refused sheet
    // and makes the job abort.
    return fz_print_job(c, document, [&] { return fz_print_render(c, 0, FZ_RENDER_PRINT, first_page) >= 0; });
}
