// The windows of the cam print: the set-up dialog (printer and which view of the
// graph), the printer dialog (pages) and the preview. The printer dialog and the
// preview are those of the list print working on the cam editor's print context, with
// the cam's own page drawing and job.
#pragma once

#include <QDialog>

#include "print/Print_preview.h"
#include "print/Printer_data.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;

class TKX2Form_Camx_Set_Print : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_Camx_Set_Print(QWidget* owner);

    QGroupBox* GroupBox_printer;
    QLabel* Panel_name;
    QComboBox* ComboBox_list_printer;
    QGroupBox* GroupBox_mode;
    QRadioButton* RadioButton_grafico_visualiz;
    QRadioButton* RadioButton_grafico_completo;
    QWidget* Panel_button;
    QPushButton* BitBtn_print;
    QPushButton* BitBtn_preview;
    QPushButton* BitBtn_cancel;
    QStatusBar* StatusBar_print;

    void FormShow();
    void RadioButton_grafico_visualizClick();
    void RadioButton_grafico_completoClick();
    void BitBtn_printClick();
    void BitBtn_previewClick();

protected:
    void showEvent(QShowEvent* e) override;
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
