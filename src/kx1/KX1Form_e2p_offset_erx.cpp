#include "kx1/KX1Form_e2p_offset_erx.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <mutex>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "kx1/KX1Form_e2p_chk_er.h"
#include "kx1/KX1main.h"
#include "link/Sercom.h"
#include "platform/Uix.h"

TKX1Form_e2p_offset_er* KX1Form_e2p_offset_er = nullptr;

using kx1::L;

namespace {
Msg3 t_alarm = {"ALLARME", "ALARM", "ALARME"};

bool connected() { return L().flags.load() & KX1_LINK_CONNECTED; }
bool linked() { return L().tx_state.load() == 2 && connected(); }

QLabel* line(QWidget* parent, const char* name)
{
    QLabel* l = svc_panel(parent, name);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(24);
    return l;
}

template <class Form>
void run(QWidget* owner, QTimer* ctrl, Form*& global)
{
    KX1main_check_drive_line();
    if (ctrl)
        ctrl->stop();
    auto* d = new Form(owner);
    global = d;
    d->exec();
    delete d;
    global = nullptr;
    if (ctrl)
        ctrl->start();
}
}  // namespace

TKX1Form_e2p_offset_er::TKX1Form_e2p_offset_er(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX1Form_e2p_offset_er");
    setMinimumWidth(460);
    auto* v = new QVBoxLayout(this);
    GroupBox_attenzione = new QGroupBox(this);
    GroupBox_attenzione->setObjectName("GroupBox_attenzione");
    auto* va = new QVBoxLayout(GroupBox_attenzione);
    support = svc_support_group(GroupBox_attenzione);
    va->addWidget(support.GroupBox_assistenza);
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
    connect(Timer_com, &QTimer::timeout, this, &TKX1Form_e2p_offset_er::Timer_comTimer);
    connect(BitBtn_close, &QPushButton::clicked, this, &QDialog::close);
}

TKX1Form_e2p_offset_er::~TKX1Form_e2p_offset_er()
{
    if (KX1Form_e2p_offset_er == this)
        KX1Form_e2p_offset_er = nullptr;
}

void KX1e2p_offset_set_texts(TKX1Form_e2p_offset_er* w)
{
    w->setWindowTitle(msg3(t_alarm));
    w->GroupBox_attenzione->setTitle(msg3(msg_caption_attention));
    svc_support_texts(w->support);
    w->BitBtn_close->setText(msg3(msg_close));
}

void TKX1Form_e2p_offset_er::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        FormShow();
}

void TKX1Form_e2p_offset_er::FormShow()
{
    KX1e2p_offset_set_texts(this);
    error_text = svc_offset_error_text(KX1ser_stat().alarm);
    svc_set_line(Panel_str_e2p_chk_er_line2, error_text, CL_RED, true);
    blink_ = {};
    Timer_com->start();
    adjustSize();
}

void TKX1Form_e2p_offset_er::Timer_comTimer()
{
    svc_offset_lines_step(Panel_str_e2p_chk_er_line1, Panel_str_e2p_chk_er_line2, error_text, linked(), blink_, true);
}

void TKX1Form_e2p_offset_er::done(int result)
{
    Timer_com->stop();
    if (connected())
        KX1main_disconnect();
    QDialog::done(result);
}

void KX1e2p_check_alarms(QWidget* owner, QTimer* ctrl_timer)
{
    if (KX1Form_e2p_chks || KX1Form_e2p_offset_er)
        return;
    if (!(linked() && L().link_mode.load() == 1)) {
        std::lock_guard<std::mutex> g(L().rec_lock);
        L().stat.alarm = 0;
        return;
    }
    // The dialogs work with the size and class of the drive's image: not before it came.
    if (!(L().flags.load() & KX1_LINK_COMPATIBLE) || !(L().image_flags.load() & KX1_IMG_READY))
        return;
    const std::uint32_t alarms = KX1ser_stat().alarm;
    if (alarms & 0x00100002)
        run(owner, ctrl_timer, KX1Form_e2p_offset_er);
    else if (alarms & 0x01)
        run(owner, ctrl_timer, KX1Form_e2p_chks);
}

void KX1e2p_close_if_link_lost()
{
    if (linked())
        return;
    if (KX1Form_e2p_chks)
        KX1Form_e2p_chks->close();
    if (KX1Form_e2p_offset_er)
        KX1Form_e2p_offset_er->close();
}
