#pragma once
// The set-up dialog of a printout of one graph (the scope trace, the cam): the printer,
// and whether the graph is printed as displayed or complete. The dialog works on the
// printout's print context and mode byte (0 as displayed, 1 complete); it shows the
// Print or the Preview button after the context's preview flag.
#include <QDialog>
#include <cstdint>

#include "core/Messaggi.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
struct _Prw_Dat;

// What differs between the printouts that use the dialog.
struct _Graph_Set_Print_Look {
    Msg3& printer_setting;  // title of the printer group
    Msg3& preview;          // the Preview button
    int button_width;
};

class TForm_Graph_Set_Print : public QDialog {
    Q_OBJECT
public:
    TForm_Graph_Set_Print(QWidget* owner, _Prw_Dat& context, std::uint8_t& mode, const _Graph_Set_Print_Look& look);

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

private:
    _Prw_Dat& c_;
    std::uint8_t& mode_;
    _Graph_Set_Print_Look look_;
};
