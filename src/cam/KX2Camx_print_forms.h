// The windows of the cam print: the set-up dialog (printer and which view of the
// graph), the printer dialog (pages) and the preview. The printer dialog and the
// preview are those of the list print working on the cam editor's print context, with
// the cam's own page drawing and job.
#pragma once

#include "print/Graph_set_print.h"
#include "print/Print_preview.h"
#include "print/Printer_data.h"

class TKX2Form_Camx_Set_Print : public TForm_Graph_Set_Print {
    Q_OBJECT
public:
    explicit TKX2Form_Camx_Set_Print(QWidget* owner);
};

class TKX2Form_Camx_printer_data : public TForm_printer_data {
    Q_OBJECT
public:
    explicit TKX2Form_Camx_printer_data(QWidget* owner);
};

class TForm_Camx_print_preview : public TForm_print_preview {
    Q_OBJECT
public:
    explicit TForm_Camx_print_preview(QWidget* owner);
    // Pages drawn since the window was created.
    int drawings() const { return drawings_; }

protected:
    void render_page() override;
    void print_pages() override;

private:
    int drawings_ = 0;
};

// The windows while they are shown (null otherwise).
extern TKX2Form_Camx_Set_Print* Form_Camx_Set_Print;
extern TKX2Form_Camx_printer_data* Form_Camx_printer_data;
extern TForm_Camx_print_preview* Form_Camx_print_preview;
