// The offset-error dialog of both families.
#include "service/Svcoffset.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Messaggi.h"
#include "platform/Uix.h"

namespace {
Msg3 t_alarm = {"ALLARME", "ALARM", "ALARME"};

// The label starts empty, so the first blink step with a drive shows the alarm text instead of
// blanking it.
QLabel* line(QWidget* parent, const char* name)
{
    QLabel* l = svc_panel(parent, name);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(24);
    return l;
}
}  // namespace

Svc_offset_form::Svc_offset_form(QWidget* owner, const char* object_name, bool bold) : QDialog(owner), bold_(bold)
{
    setObjectName(object_name);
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
    // Created stopped: ticks begin in FormShow and end in done.
    Timer_com = new QTimer(this);
    Timer_com->setInterval(30);
    connect(Timer_com, &QTimer::timeout, this, &Svc_offset_form::Timer_comTimer);
    connect(BitBtn_close, &QPushButton::clicked, this, &QDialog::close);
}

void Svc_offset_form::set_texts()
{
    setWindowTitle(msg3(t_alarm));
    GroupBox_attenzione->setTitle(msg3(msg_caption_attention));
    svc_support_texts(support);
    BitBtn_close->setText(msg3(msg_close));
}

void Svc_offset_form::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // running FormShow for them would read the alarms again and restart the blink.
    if (!e->spontaneous())
        FormShow();
}

void Svc_offset_form::FormShow()
{
    set_texts();
    error_text = svc_offset_error_text(drive_alarms());
    svc_set_line(Panel_str_e2p_chk_er_line2, error_text, CL_RED, true);
    blink_ = {};
    Timer_com->start();
    adjustSize();
}

void Svc_offset_form::Timer_comTimer()
{
    svc_offset_lines_step(Panel_str_e2p_chk_er_line1, Panel_str_e2p_chk_er_line2, error_text, drive_linked(), blink_,
                          bold_);
}

// The close button, Escape and the window frame end here through QDialog's reject. The timer stops
// first so that no tick runs while the link is taken down.
void Svc_offset_form::done(int result)
{
    Timer_com->stop();
    disconnect_drive();
    QDialog::done(result);
}
