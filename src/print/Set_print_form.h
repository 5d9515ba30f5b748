#pragma once
// Frame of the print-set dialogs of both families: the printer list, the print sets
// offered as radio items, and either a Print or a Preview button as the print was
// started (preview flag of the list print context). On close it stores the printer
// (OK only) and the print set of the selected item in the context.
#include <QDialog>
#include <QString>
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

class TSet_Print_Form : public QDialog {
    Q_OBJECT
public:
    TSet_Print_Form(QWidget* owner, _Prw_Dat& context, const char* form_name);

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
    // The print set of an item.
    virtual std::int16_t set_of_item(int item) const = 0;

    void done(int result) override;

protected:
    // Fills the items through set_items when the dialog is shown.
    virtual void fill_items() = 0;
    // Replaces the items: one per text, named RadioButton_set<id>; the first is selected.
    // A height per item above 0 fixes the selection group's height (items x height + 22).
    void set_items(const std::vector<QString>& texts, const std::vector<int>& ids, int height_per_item);
    void showEvent(QShowEvent* e) override;

    _Prw_Dat& c_;

private:
    bool closed_ = false;
};
