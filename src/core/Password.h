#pragma once
// The password dialog of both family main windows: a code raises the access level
// (bits of _QxCm::access) and the open main window shows at once what it opens. The
// codes are checked against the access-code file (core/Accesscode.h).
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// What a family main window does when a code opens something; set by the window while
// it exists ([0] KX1, [1] KX2), null otherwise.
struct _Password_Family {
    void (*show_flash_item)() = nullptr;     // flash code: the window's firmware-flash menu item
    void (*add_reserved_pages)() = nullptr;  // service code: the reserved pages of the window's tree
    void (*service_opened)() = nullptr;      // service code, after the pages: product line, Monitor menu
};
extern _Password_Family password_family[2];

class TForm_Password : public QDialog {
    Q_OBJECT
public:
    // service_switch: the dialog asks only for the service code of the service switch
    // (program start); otherwise any code raises its own level.
    explicit TForm_Password(QWidget* owner, bool service_switch = false);

    bool service_switch = false;

    QLabel* Label1;
    QLineEdit* Password;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;  // FormKeyDown: clears the edit
};

// Opens the password dialog modally over the owner and deletes it; true when a code
// was accepted.
bool password_show(QWidget* owner);

// At program start with a service switch: asks once for the service code, which grants
// the switch's access rights (familywin_service_unlock); true when it was given.
// Without the switch nothing is asked.
bool password_ask_service_switch(QWidget* owner);

// Adds the reserved pages to the tree of the open main window of the current family.
void password_add_reserved_pages();

// Texts of the two answers.
extern const char* const msg_password_ok[3];
extern const char* const msg_password_wrong[3];
