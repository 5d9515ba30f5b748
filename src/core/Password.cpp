/*
 * Asks for an access code and turns an accepted one into rights. In normal use BitBtn1Click has
 * accesscode_check name the level, sets the matching bit in Qx.cm.access and calls the open main
 * window's hooks in password_family, so that what was opened appears at once. In service-switch
 * mode the code goes to familywin_service_unlock instead, and password_ask_service_switch reads
 * the outcome from Qx.cm.service_unlocked. A wrong code leaves the dialog open for another try.
 */
#include "core/Password.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Accesscode.h"
#include "core/Familywin.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "platform/Uix.h"

_Password_Family password_family[2];

const char* const msg_password_ok[3] = {"Password  Corretta !", "Correct Password !", "Mot de Passe Correct"};
const char* const msg_password_wrong[3] = {"Password  Errata !", "Incorrect Password !", "Mot de Passe Incorrect"};

namespace {
// The family whose main window is open: 0 KX1, 1 KX2 (family byte 1 or 2), -1 none.
int family_index()
{
    if (SetDat.family == 0)
        return 0;
    if (SetDat.family == 1 || SetDat.family == 2)
        return 1;
    // Callers must test for -1 before indexing password_family: an unexpected family byte then
    // calls no hook instead of reading outside the array.
    return -1;
}
}  // namespace

TForm_Password::TForm_Password(QWidget* owner, bool service_switch) : QDialog(owner), service_switch(service_switch)
{
    setObjectName("Form_Password");
    setWindowTitle("Password Dialog");
    setFixedSize(233, 93);
    auto* v = new QVBoxLayout(this);
    Label1 = new QLabel("Password:", this);
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    Password = new QLineEdit(this);
    Password->setObjectName("Password");
    Password->setEchoMode(QLineEdit::Password);
    v->addWidget(Label1);
    v->addWidget(Password);
    auto* h = new QHBoxLayout;
    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton("Cancel", this);
    BitBtn2->setObjectName("BitBtn2");
    h->addWidget(BitBtn1);
    h->addWidget(BitBtn2);
    v->addLayout(h);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm_Password::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_Password::BitBtn1Click()
{
    if (service_switch) {
        const bool ok = familywin_service_unlock(Password->text());
        // Cleared before the answer is shown, so the code does not stay in the edit whether it was
        // right or wrong.
        Password->clear();
        const QString caption = msg3(msg_caption_attention);
        if (!ok) {
            ui_message_box(this, msg3(msg_password_wrong), caption, UI_ICON_WARNING);
            Password->setFocus();
            return;
        }
        ui_message_box(this, msg3(msg_password_ok), caption, UI_ICON_INFO);
        accept();
        return;
    }
    const AccessLevel level = accesscode_check(Password->text());
    Password->clear();
    const QString caption = msg3(msg_caption_attention);
    if (level == ACCESS_LEVEL_NONE) {
        ui_message_box(this, msg3(msg_password_wrong), caption, UI_ICON_WARNING);
        Password->setFocus();
        return;
    }
    const int fam = family_index();
    // Without a known family the rights are still raised; just the hooks are skipped.
    const _Password_Family* hooks = fam >= 0 ? &password_family[fam] : nullptr;
    if (level == ACCESS_LEVEL_FLASH) {
        Qx.cm.access |= ACCESS_FLASH;
        if (hooks && hooks->show_flash_item)
            hooks->show_flash_item();
    } else if (level == ACCESS_LEVEL_REMOTE) {
        Qx.cm.access |= ACCESS_REMOTE;
    } else if (level == ACCESS_LEVEL_SERVICE && !(Qx.cm.access & ACCESS_RESERVED)) {
        // Reached only while the bit is still clear, so entering the service code again does not
        // add the pages twice. The bit is set first so that the hooks already run with the raised
        // access.
        Qx.cm.access |= ACCESS_RESERVED;
        password_add_reserved_pages();
        if (hooks && hooks->service_opened)
            hooks->service_opened();
    }
    ui_message_box(this, msg3(msg_password_ok), caption, UI_ICON_INFO);
    accept();
}

void TForm_Password::keyPressEvent(QKeyEvent* e)
{
    // Keys reach the form only while no control of it takes them.
    if (e->key() != Qt::Key_Escape && e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
        Password->clear();
    // The base class rejects the dialog on Escape and clicks the default button on Enter.
    QDialog::keyPressEvent(e);
}

void password_add_reserved_pages()
{
    const int fam = family_index();
    if (fam >= 0 && password_family[fam].add_reserved_pages)
        password_family[fam].add_reserved_pages();
}

bool password_ask_service_switch(QWidget* owner)
{
    // The result comes from this flag, not from exec(), so it must start at 0: a cancelled dialog
    // would otherwise report an earlier unlock.
    Qx.cm.service_unlocked = 0;
    if (!familywin_service_switch())
        return false;
    auto* d = new TForm_Password(owner, true);
    d->exec();
    delete d;
    return Qx.cm.service_unlocked != 0;
}

bool password_show(QWidget* owner)
{
    auto* d = new TForm_Password(owner);
    const bool ok = d->exec() == QDialog::Accepted;
    delete d;
    return ok;
}
