/*
 * Ties the general set-up, printer and preview windows to the cam editor's print context and to
 * the cam's own render and job functions. The constructors publish each window in a global
 * pointer, which is reset when the window is destroyed. The preview draws its current page on
 * request and can start a job itself, using the print list and print_graph prepared before it was
 * opened.
 */
#include "cam/KX2Camx_print_forms.h"

#include <algorithm>

#include "cam/KX2Camx_print.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "platform/Printerx.h"
#include "print/Print_list.h"
#include "print/Print_msg.h"

TKX2Form_Camx_Set_Print* Form_Camx_Set_Print = nullptr;
TKX2Form_Camx_printer_data* Form_Camx_printer_data = nullptr;
TForm_Camx_print_preview* Form_Camx_print_preview = nullptr;

namespace {
Msg3 t_printer_setting = {"Imposta Stampante", "Printer Setting", "Configurer Imprimante"};
Msg3 t_preview = {"Anteprima", "Preview", "Pr\u00e9visualisation"};
Msg3 t_range = {"Intervallo di Stampa", "Print Range", "\u00c9tendue d\u2019Impression"};
Msg3 t_to = {"a:", "to:", "\u00e0"};
Msg3 t_wrong_range = {"Intervallo di Stampa errato!", "Wrong Range Print!",
                      "\u00c9tendue d\u2019Impression Erron\u00e9e!"};

// One shared context: what one window stores in it is what the next window and the renderer read.
_Prw_Dat& context() { return Qx.kx2.app.cam.prw; }
}  // namespace

// ---- set-up dialog -----------------------------------------------------------------------------

TKX2Form_Camx_Set_Print::TKX2Form_Camx_Set_Print(QWidget* owner)
    : TForm_Graph_Set_Print(owner, context(), KX2cam_print_mode, {t_printer_setting, t_preview, 110})
{
    setObjectName("KX2Form_Camx_Set_Print");
    // The signal comes from the QObject destructor, when the derived part is already gone; the
    // handler therefore touches only the global pointer.
    connect(this, &QObject::destroyed, [] { Form_Camx_Set_Print = nullptr; });
    Form_Camx_Set_Print = this;
}

// ---- printer dialog ----------------------------------------------------------------------------

TKX2Form_Camx_printer_data::TKX2Form_Camx_printer_data(QWidget* owner) : TForm_printer_data(owner, context())
{
    setObjectName("KX2Form_Camx_printer_data");
    // Assigned after the base constructor has finished, which therefore cannot have used these
    // texts.
    text_range_ = t_range;
    text_to_ = t_to;
    text_wrong_range_ = t_wrong_range;
    connect(this, &QObject::destroyed, [] { Form_Camx_printer_data = nullptr; });
    Form_Camx_printer_data = this;
}

// ---- preview -----------------------------------------------------------------------------------

TForm_Camx_print_preview::TForm_Camx_print_preview(QWidget* owner) : TForm_print_preview(owner, context())
{
    setObjectName("Form_Camx_print_preview");
    connect(this, &QObject::destroyed, [] { Form_Camx_print_preview = nullptr; });
    Form_Camx_print_preview = this;
}

void TForm_Camx_print_preview::render_page()
{
    // A current page of 0 or below becomes page 1; without the limit a negative number would turn
    // into a huge unsigned one.
    KX2cam_print_render(c_, std::uint32_t(std::max(1, c_.cur_page)), KX2CAM_RENDER_PAGE);
    // Counts each attempt, whatever the renderer returned.
    ++drawings_;
}

void TForm_Camx_print_preview::print_pages()
{
    // Owned by the preview and kept on the stack, so it still exists while the job runs and goes
    // when this method ends.
    TKX2Form_Camx_printer_data dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        KX2cam_print_job(c_, Qx.kx2.app.cam.print_graph);
}
