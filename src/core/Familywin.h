#pragma once
// What both family main windows share: the device-type combo that switches family,
// the service switches, and the window size kept in the settings.
#include <QComboBox>
#include <QDialog>

class TFamilyForm : public QDialog {
    Q_OBJECT
public:
    // family: 0 KX1, 1 KX2 (the window's own).
    TFamilyForm(QWidget* owner, int family);

    QComboBox* ComboBox_DevType;

    // Asks the launcher for the other family and closes.
    void request_family(int family);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void ComboBox_DevTypeChange(int index);
    int family_;
};

// True when the command line is one of the service switches "-Y" or "-J".
bool familywin_service_switch();
