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
#include "service/Svcwin.h"

TKX2Form_e2p_offset_er* KX2Form_e2p_offset_er = nullptr;

using kx2::L;

namespace {
Msg3 t_alarm = {"ALLARME", "ALARM", "ALARME"};
bool linked() { return L().link_state.load() == 2 && (L().flags.load() & LNK_CONNECTED); }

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

QString KX2e2p_offset_error_text(std::uint32_t alarms) { return svc_offset_error_text(alarms); }

TKX2Form_e2p_offset_er::TKX2Form_e2p_offset_er(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX2Form_e2p_offset_er");
    setMinimumWidth(460);
    auto* v = new QVBoxLayout(this);
    GroupBox_attenzione = new QGroupBox(this);
    auto* va = new QVBoxLayout(GroupBox_attenzione);
    support_ = svc_support_group(GroupBox_attenzione);
    GroupBox_assistenza = support_.GroupBox_assistenza;
    Memo_indirizzo = support_.Memo_indirizzo;
    Label_internet = support_.Label_internet;
    Label_sito_internet = support_.Label_sito_internet;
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
    svc_support_texts(w->support_);
    w->BitBtn_close->setText(msg3(msg_close));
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
    svc_set_line(Panel_str_e2p_chk_er_line2, error_text, CL_RED, true);
    blink_ = {};
    Timer_com->start();
    adjustSize();
}

void TKX2Form_e2p_offset_er::Timer_comTimer()
{
    svc_offset_lines_step(Panel_str_e2p_chk_er_line1, Panel_str_e2p_chk_er_line2, error_text, linked(), blink_, false);
}

void TKX2Form_e2p_offset_er::BitBtn_closeClick() { close(); }

void TKX2Form_e2p_offset_er::done(int result)
{
    Timer_com->stop();
    if ((L().flags.load() & LNK_CONNECTED) && KX2svc_hooks.disconnect)
        KX2svc_hooks.disconnect();
    QDialog::done(result);
}
