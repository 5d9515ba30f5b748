/*
 * Builds a fixed-size modal dialog in code and fills its texts and logo when it is shown rather
 * than when it is constructed. The constructor creates the widgets and connects them; showEvent
 * leads to FormShow, which loads the contents. The web address is a plain label, so its clicks
 * arrive through an event filter instead of a signal.
 */
#include "core/AboutBox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Graph_draw.h"
#include "core/Logo.h"
#include "core/Maker.h"
#include "platform/Uimage.h"

// The header's extern declaration gives this const array external linkage; without it the array
// would be local to this source.
const std::uint8_t about_version[2] = {4, 11};

QString about_version_text()
{
    // The minor number is padded to two digits, so 4 and 5 would read 4.05.
    return QStringLiteral("Software Release Version: %1.%2")
        .arg(about_version[0])
        .arg(about_version[1], 2, 10, QChar('0'));
}

TForm_AboutBox::TForm_AboutBox(QWidget* owner) : QDialog(owner)
{
    setObjectName("Form_AboutBox");
    setWindowTitle("Dialog About");
    setFixedSize(631, 580);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 6, 6, 6);

    Panel_image = new QFrame(this);
    Panel_image->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel_image->setLineWidth(2);
    Image_about = new Uimage(Panel_image);
    Image_about->setObjectName("Image_about");
    Image_about->setFixedSize(600, 340);
    auto* pi = new QHBoxLayout(Panel_image);
    pi->setContentsMargins(4, 4, 4, 4);
    pi->addWidget(Image_about, 0, Qt::AlignCenter);
    v->addWidget(Panel_image);

    Panel_ver = new QLabel(this);
    Panel_ver->setObjectName("Panel_ver");
    Panel_ver->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_ver->setAlignment(Qt::AlignCenter);
    Panel_ver->setMinimumHeight(26);
    v->addWidget(Panel_ver);

    Memo_indirizzo_ditta = new QPlainTextEdit(this);
    Memo_indirizzo_ditta->setObjectName("Memo_indirizzo_ditta");
    Memo_indirizzo_ditta->setReadOnly(true);
    v->addWidget(Memo_indirizzo_ditta, 1);

    auto* web = new QHBoxLayout;
    Label_internet = new QLabel("Internet Site:", this);
    Label_sito_internet = new QLabel(maker_web_label(), this);
    Label_sito_internet->setObjectName("Label_sito_internet");
    Label_sito_internet->setCursor(Qt::PointingHandCursor);
    QFont f = Label_sito_internet->font();
    f.setBold(true);
    Label_sito_internet->setFont(f);
    Label_sito_internet->setStyleSheet("color: blue;");
    // A QLabel has no clicked signal; eventFilter() turns the mouse release into the click.
    Label_sito_internet->installEventFilter(this);
    web->addWidget(Label_internet);
    web->addWidget(Label_sito_internet);
    web->addStretch();
    v->addLayout(web);

    BitBtn_ok = new QPushButton("OK", this);
    BitBtn_ok->setObjectName("BitBtn_ok");
    BitBtn_ok->setDefault(true);
    v->addWidget(BitBtn_ok, 0, Qt::AlignHCenter);
    connect(BitBtn_ok, &QPushButton::clicked, this, &TForm_AboutBox::BitBtn_okClick);
}

void TForm_AboutBox::showEvent(QShowEvent* e)
{
    // The base class handles the event first; the contents are then set again on each show.
    QDialog::showEvent(e);
    FormShow();
}

void TForm_AboutBox::FormShow()
{
    Panel_ver->setText(about_version_text());
    Memo_indirizzo_ditta->setPlainText(maker_postal_address());
    Label_sito_internet->setText(maker_web_label());
    graph_draw_jpeg_centred(Image_about, logo_jpeg, logo_jpeg_size);
}

// accept() ends the exec() loop in about_show, which then deletes the dialog.
void TForm_AboutBox::BitBtn_okClick() { accept(); }

void TForm_AboutBox::Label_sito_internetClick() { maker_open_web(); }

bool TForm_AboutBox::eventFilter(QObject* watched, QEvent* e)
{
    // Acts on the release of the left button and consumes it; other events go on to QDialog, so
    // the label still paints and behaves normally.
    if (watched == Label_sito_internet && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        Label_sito_internetClick();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void about_show(QWidget* owner)
{
    auto* d = new TForm_AboutBox(owner);
    // exec() returns after the dialog is closed, so the direct delete does not pull it from under
    // its own event loop.
    d->exec();
    delete d;
}
