#pragma once
// The printer dialog: the chosen printer and which pages to print (all, the page the
// preview shows, or an interval checked against the page count). Works on the list
// print context; closes with Accepted only after storing a valid range.
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QWidget;
struct _Prw_Dat;

class TForm_printer_data : public QDialog {
    Q_OBJECT
public:
    explicit TForm_printer_data(QWidget* owner, _Prw_Dat& context);

    QGroupBox* GroupBox_printer;
    QLabel* Panel_name_printer;
    QLabel* Panel_printer;
    QGroupBox* GroupBox_print_interval;
    QWidget* Panel_pages_all;
    QRadioButton* RadioButton_pages_all;
    QWidget* Panel_page_current;
    QRadioButton* RadioButtonl_page_current;
    QWidget* Panel_page_interval;
    QRadioButton* RadioButtonl_page_interval;
    QLineEdit* Memo_page_start;
    QLabel* Panel_page_tol;
    QLineEdit* Memo_page_end;
    QWidget* Panel_prn_dummy;
    QWidget* Panel_button;
    QPushButton* BitBtn_print;
    QPushButton* BitBtn_cancel;
    QStatusBar* StatusBar_print;

    void FormShow();
    void RadioButton_pages_allClick();
    void RadioButtonl_page_currentClick();
    void RadioButtonl_page_intervalClick();
    // Key filter of the page fields: true when the key is swallowed.
    bool Memo_page_startKeyPress(QChar key);
    bool Memo_page_endKeyPress(QChar key);
    void BitBtn_printClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Texts a printout of its own words differently (the list's by default).
    const char* const* text_range_ = nullptr;
    const char* const* text_to_ = nullptr;
    const char* const* text_wrong_range_ = nullptr;

private:
    void select(QRadioButton* chosen);
    _Prw_Dat& c_;
};
