// Confirmation before the cogging acquisition, both families.
#include "feedback/Formx_tar_cog_ck.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include "zeroing/Azzera_msg.h"

// Asks the user to confirm before a cogging acquisition and returns the answer as the dialog
// result. The constructor builds a warning box and two buttons, and FormShow fills in the texts
// through cog_ck_set_texts at each show the program requests. The dialog itself sends nothing to
// the drive: acting on the result is left to the caller.
TForm_tar_cog_ck* Form_tar_cog_ck = nullptr;

namespace {
constexpr int RESULT_NO = 7;  // the class library's "no"
}

// The fam reference is kept and read again whenever the texts are set, so the family object must
// outlive the dialog.
TForm_tar_cog_ck::TForm_tar_cog_ck(QWidget* owner, const CogFamily& fam) : QDialog(owner), family(fam)
{
    Form_tar_cog_ck = this;
    setObjectName("Form_tar_cog_ck");
    setFixedSize(family.ck_size);
    auto* top = new QVBoxLayout(this);
    GroupBox_attenzione = new QGroupBox(this);
    GroupBox_attenzione->setObjectName("GroupBox_attenzione");
    // The selector matches by object name, so the style is lost if the name set above changes
    // without it.
    GroupBox_attenzione->setStyleSheet("QGroupBox#GroupBox_attenzione { color: red; font-weight: bold; }");
    auto* a = new QVBoxLayout(GroupBox_attenzione);
    RichEdit_dialog = new QTextEdit(GroupBox_attenzione);
    RichEdit_dialog->setObjectName("RichEdit_dialog");
    RichEdit_dialog->setReadOnly(true);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(16);
    RichEdit_dialog->setFont(f);
    QPalette pal = RichEdit_dialog->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    RichEdit_dialog->setPalette(pal);
    RichEdit_dialog->setMinimumHeight(60);
    a->addWidget(RichEdit_dialog);
    top->addWidget(GroupBox_attenzione);
    auto* b = new QHBoxLayout;
    BitBtn_close = new QPushButton(this);
    BitBtn_close->setObjectName("BitBtn_close");
    BitBtn_continua = new QPushButton(this);
    BitBtn_continua->setObjectName("BitBtn_continua");
    for (QPushButton* x : {BitBtn_close, BitBtn_continua}) {
        x->setAutoDefault(false);
        x->setFixedSize(90, 26);
    }
    BitBtn_close->setDefault(family.start_stop_keys);  // Enter answers no
    b->addWidget(BitBtn_close);
    b->addStretch(1);
    b->addWidget(BitBtn_continua);
    top->addLayout(b);
    // Gives 7, while Escape or the window's close box gives QDialog::Rejected, 0. A caller should
    // therefore take only Accepted, 1, as consent.
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { done(RESULT_NO); });
    connect(BitBtn_continua, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

TForm_tar_cog_ck::~TForm_tar_cog_ck()
{
    if (Form_tar_cog_ck == this)
        Form_tar_cog_ck = nullptr;
}

void TForm_tar_cog_ck::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TForm_tar_cog_ck::FormShow() { cog_ck_set_texts(this); }

// Accepts null, so Form_tar_cog_ck can be passed whether or not the dialog exists.
void cog_ck_set_texts(TForm_tar_cog_ck* w)
{
    if (!w)
        return;
    w->setWindowTitle(msg3(msgc_cog_acquisition));
    w->GroupBox_attenzione->setTitle(msg3(msg_caption_attention));
    // Cleared first, so that repeated calls replace the warning instead of adding to it.
    w->RichEdit_dialog->clear();
    w->RichEdit_dialog->setTextColor(Qt::red);
    // A blank line for spacing, the common warning, then the family's own. before_start is
    // dereferenced here and must not be null.
    for (const QString& l : {QString("      "), msg3(msgz_ck_rotor_free), msg3(*w->family.before_start)}) {
        w->RichEdit_dialog->append(l);
        w->RichEdit_dialog->setAlignment(Qt::AlignCenter);
    }
    w->BitBtn_close->setText(msg3(msg_close));
    w->BitBtn_continua->setText(msg3(msgz_ck_continue));
}
