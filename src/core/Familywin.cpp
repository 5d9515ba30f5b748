#include "core/Familywin.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "core/Accesscode.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Utx.h"

bool familywin_service_switch() { return Qx.cm.command_line == "-Y" || Qx.cm.command_line == "-J"; }

bool familywin_service_unlock(const QString& code)
{
    const bool ok = familywin_service_switch() && accesscode_is(ACCESS_LEVEL_SERVICE, code);
    Qx.cm.service_unlocked = ok ? 1 : 0;
    return ok;
}

std::uint16_t familywin_switch_access()
{
    return familywin_service_switch() && Qx.cm.service_unlocked ? (ACCESS_RESERVED | ACCESS_FLASH | ACCESS_REMOTE) : 0;
}

TFamilyForm::TFamilyForm(QWidget* owner, int family) : QDialog(owner), family_(family)
{
    setWindowTitle(QString::fromUtf8(msg_program_title[0]));
    setWindowFlags(Qt::Window);
    ComboBox_DevType = new QComboBox(this);
    ComboBox_DevType->setObjectName("ComboBox_DevType");
    ComboBox_DevType->addItems({"KX1", "KX2"});
    ComboBox_DevType->setCurrentIndex(family);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ComboBox_DevType);
    layout->addStretch();
    connect(ComboBox_DevType, &QComboBox::currentIndexChanged, this, &TFamilyForm::ComboBox_DevTypeChange);

    // Access granted with a password lasts until the family changes; the service switch
    // with its code grants it all.
    Qx.cm.access = familywin_switch_access();
    familywin_place(this, SetDat.main_width ? SetDat.main_width : 800, SetDat.main_height ? SetDat.main_height : 560);
}

void familywin_place(QWidget* window, int width, int height)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(width, height);
        return;
    }
    const QRect area = screen->availableGeometry();
    // The frame the window system adds is known only once the window is shown.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    const int w = std::max(1, std::min(width, area.width() - frame.width()));
    const int h = std::max(1, std::min(height, area.height() - frame.height()));
    window->resize(w, h);
    const int x = area.left() + (area.width() - w - frame.width()) / 2;
    const int y = area.top() + (area.height() - h - frame.height()) / 2;
    window->move(x, y);
}

void TFamilyForm::ComboBox_DevTypeChange(int index)
{
    if (index < 0)
        return;
    if (index != family_) {
        request_family(index);
    } else if (family_ == 1) {
        // Choosing this family again only records it.
        SetDat.family = 1;
        Qx.cm.requested_family = 1;
    }
}

void TFamilyForm::request_family(int family)
{
    Qx.cm.requested_family = std::uint8_t(family);
    Qx.cm.launch = 1;
    close();
}

void TFamilyForm::closeEvent(QCloseEvent* e)
{
    SetDat.main_height = std::uint16_t(height());
    SetDat.main_width = std::uint16_t(width());
    utx_save_settings();
    // Ends the modal loop directly: the dialog's own close handling goes through
    // reject(), which Escape must not reach.
    e->accept();
    QDialog::done(QDialog::Rejected);
}
