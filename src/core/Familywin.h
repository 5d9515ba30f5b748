#pragma once
// What both family main windows share: the device-type combo that switches family,
// the service switches, and the window size kept in the settings.
#include <QComboBox>
#include <QDialog>
#include <QString>
#include <cstdint>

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
    // Escape does not close a main window.
    void reject() override {}

private:
    void ComboBox_DevTypeChange(int index);
    int family_;
};

// Gives a main window the size kept in the settings, cut to the screen's available
// area, and places it there fully visible (a size saved while maximised, or on a
// larger screen, would otherwise leave edges off-screen).
void familywin_place(QWidget* window, int width, int height);

// True when the command line is one of the service switches "-Y" or "-J". The switch
// opens the service menus; the access rights behind them need the service code.
bool familywin_service_switch();
// Checks the service code for the service switch (asked once when the program starts);
// true, and the switch's access rights granted, when it is the code of the access-code
// store's service level.
bool familywin_service_unlock(const QString& code);
// The access word a family window starts with: every right when the program was
// started with the service switch and its code was given, else none.
std::uint16_t familywin_switch_access();
