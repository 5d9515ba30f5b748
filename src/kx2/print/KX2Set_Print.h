#pragma once
// The KX2 print-set dialog: the printer and which parameter list to print (the
// input/output control list or the list of one fieldbus control mode), offering only
// the sets that make sense for the image printed. Shows Print or Preview as the print
// was started; stores the printer and the set in the list print context.
#include <QDialog>
#include <cstdint>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QWidget;
struct _Prw_Dat;

class TKX2Form_Set_Print : public QDialog {
    Q_OBJECT
public:
    // image_index: 0 the connected drive, 1 the drive file.
    TKX2Form_Set_Print(QWidget* owner, _Prw_Dat& context, std::uint16_t image_index);

    QWidget* Panel_button;
    QPushButton* BitBtn_print;
    QPushButton* BitBtn_preview;
    QPushButton* BitBtn_cancel;
    QGroupBox* GroupBox_printer;
    QLabel* Panel_nome;
    QComboBox* ComboBox_list_printer;
    QStatusBar* StatusBar_print;
    QGroupBox* GroupBox_print_select;
    QWidget* RadioGroup_print_list_select;
    std::vector<QRadioButton*> items;  // the print sets offered, in order

    void FormShow();
    void BitBtn_printClick() { done(QDialog::Accepted); }
    void BitBtn_previewClick() { done(QDialog::Accepted); }
    void BitBtn_cancelClick() { done(QDialog::Rejected); }
    // The item selected, -1 for none.
    int item_index() const;
    // The print set of an item for this image and option board.
    std::int16_t set_of_item(int item) const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    _Prw_Dat& c_;
    std::uint16_t image_;
    std::uint8_t board_ = 0;
    bool closed_ = false;
};
