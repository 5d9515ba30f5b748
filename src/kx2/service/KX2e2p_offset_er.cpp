#include "kx2/service/KX2e2p_offset_er.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Maker.h"
#include "core/Messaggi.h"
#include "kx2/service/Kx2svc.h"
#include "link/Comx.h"
#include "platform/Uix.h"

TKX2Form_e2p_offset_er* KX2Form_e2p_offset_er = nullptr;

using kx2::L;

namespace {
Msg3 t_alarm = {"ALLARME", "ALARM", "ALARME"};
Msg3 t_support = {"Assistenza", "Support", "Support"};
Msg3 t_error = {"Errore", "Error", "Error"};
Msg3 t_offset = {"Offset correnti", "Offset currents", "Offset courants"};
Msg3 t_contact = {"Contattare assistenza!", "Contact support!", "Contacter le support!"};

bool linked() { return L().link_state.load() == 2 && (L().flags.load() & LNK_CONNECTED); }

void set_line(QLabel* l, const QString& text, std::uint32_t colour, bool bold)
{
    l->setText(text);
    ui_set_font_color(l, colour);
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
}

QLabel* line(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(24);
    return l;
}
}  // namespace

QString KX2e2p_offset_error_text(std::uint32_t alarms)
{
    const bool offset = alarms & 0x02, eprom = alarms & 0x00100000;
    const QString what = offset && eprom ? msg3(t_offset) + ", Eprom" : offset ? msg3(t_offset) : QString("Eprom");
    return msg3(t_error) + ": " + what + ". " + msg3(t_contact);
}

TKX2Form_e2p_offset_er::TKX2Form_e2p_offset_er(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX2Form_e2p_offset_er");
    setMinimumWidth(460);
    auto* v = new QVBoxLayout(this);
    GroupBox_attenzione = new QGroupBox(this);
    auto* va = new QVBoxLayout(GroupBox_attenzione);
    GroupBox_assistenza = new QGroupBox(GroupBox_attenzione);
    auto* vs = new QVBoxLayout(GroupBox_assistenza);
    Memo_indirizzo = new QPlainTextEdit(GroupBox_assistenza);
    Memo_indirizzo->setReadOnly(true);
    Memo_indirizzo->setFixedHeight(80);
    auto* web = new QHBoxLayout;
    Label_internet = new QLabel(" Internet Site:", GroupBox_assistenza);
    Label_sito_internet = new QLabel(GroupBox_assistenza);
    Label_sito_internet->setStyleSheet("color: blue; font-weight: bold;");
    web->addWidget(Label_internet);
    web->addWidget(Label_sito_internet);
    web->addStretch();
    vs->addWidget(Memo_indirizzo);
    vs->addLayout(web);
    va->addWidget(GroupBox_assistenza);
    Panel_str_e2p_chk_er_line1 = line(GroupBox_attenzione, "Panel_str_e2p_chk_er_line1");
    Panel_str_e2p_chk_er_line2 = line(GroupBox_attenzione, "Panel_str_e2p_chk_er_line2");
    va->addWidget(Panel_str_e2p_chk_er_line1);
    va->addWidget(Panel_str_e2p_chk_er_line2);
    v->addWidget(GroupBox_attenzione);
    BitBtn_close = new QPushButton(this);
    BitBtn_close->setObjectName("BitBtn_close");
    v->addWidget(BitBtn_close, 0, Qt::AlignRight);
    Timer_com = new QTimer(this);
    Timer_com->setInterval(30);
    connect(Timer_com, &QTimer::timeout, this, &TKX2Form_e2p_offset_er::Timer_comTimer);
    connect(BitBtn_close, &QPushButton::clicked, this, &TKX2Form_e2p_offset_er::BitBtn_closeClick);
}

TKX2Form_e2p_offset_er::~TKX2Form_e2p_offset_er()
{
    if (KX2Form_e2p_offset_er == this)
        KX2Form_e2p_offset_er = nullptr;
}

void KX2e2p_offset_set_texts(TKX2Form_e2p_offset_er* w)
{
    w->setWindowTitle(msg3(t_alarm));
    w->GroupBox_attenzione->setTitle(msg3(msg_caption_attention));
    w->GroupBox_assistenza->setTitle(msg3(t_support));
    w->BitBtn_close->setText(msg3(msg_close));
    w->Memo_indirizzo->setPlainText(maker_postal_address());
    w->Label_sito_internet->setText(maker_web_label());
}

void TKX2Form_e2p_offset_er::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TKX2Form_e2p_offset_er::FormShow()
{
    KX2e2p_offset_set_texts(this);
    error_text = KX2e2p_offset_error_text(KX2com_get_status().alarms);
    set_line(Panel_str_e2p_chk_er_line2, error_text, CL_RED, true);
    t_blink_ = 0;
    Timer_com->start();
    adjustSize();
}

void TKX2Form_e2p_offset_er::Timer_comTimer()
{
    QLabel* l1 = Panel_str_e2p_chk_er_line1;
    QLabel* l2 = Panel_str_e2p_chk_er_line2;
    if (linked()) {
        if (l2->text() == "-----" || l2->text().isEmpty())
            set_line(l2, error_text, CL_RED, true);
        const std::int64_t now = clock_now_ms();
        if (t_blink_ == 0 || now - t_blink_ >= 1000) {
            t_blink_ = now;
            blink_on_ = !blink_on_;
            set_line(l1, blink_on_ ? msg3(t_alarm) : QString(), CL_RED, true);
        }
    } else if (l1->text() != "-----") {
        set_line(l1, "-----", CL_BLACK, false);
        set_line(l2, "-----", CL_BLACK, false);
    }
}

void TKX2Form_e2p_offset_er::BitBtn_closeClick() { close(); }

void TKX2Form_e2p_offset_er::done(int result)
{
    Timer_com->stop();
    if ((L().flags.load() & LNK_CONNECTED) && KX2svc_hooks.disconnect)
        KX2svc_hooks.disconnect();
    QDialog::done(result);
}
