/*
 * Shows the drive and motor temperatures in one window, refreshed by a 50 ms timer. Each tick
 * reads the bytes of the last reply and then queues query 3, so what it draws comes from an
 * earlier request. FormShow and the tick share shadow_: FormShow spoils it so that the next tick
 * sees a change. The show and destroy functions and the destructor share one global pointer, which
 * is null while no window exists.
 */
#include "kx1/KX1monitor_i2t.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "link/Sercom.h"
#include "service/Svcwin.h"
#include "platform/Uiform.h"

TKX1Form_monitor_I2t* KX1Form_monitor_I2t = nullptr;

using kx1::L;

namespace {
// Drive and motor byte of the last temperature reply.
void temperatures(std::uint8_t now[2])
{
    const _Kx1_Drv_Data d = KX1ser_drv_data();
    now[0] = d.temp[0];
    now[1] = d.temp[1];
}
}  // namespace

TKX1Form_monitor_I2t::TKX1Form_monitor_I2t(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX1Form_monitor_I2t");
    setWindowTitle("Monitor I2t");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    GroupBoxmonitor_dati = ui_named<QGroupBox>("GroupBoxmonitor_dati", "Monitor I2t", this);
    auto* h = new QHBoxLayout(GroupBoxmonitor_dati);
    GroupBox_I2t_drive = ui_named<QGroupBox>("GroupBox_I2t_drive", GroupBoxmonitor_dati);
    Panel_I2t_drive = svc_temperature_panel(GroupBox_I2t_drive, "Panel_I2t_drive");
    GroupBox_I2t_motor = ui_named<QGroupBox>("GroupBox_I2t_motor", GroupBoxmonitor_dati);
    Panel_I2t_motore = svc_temperature_panel(GroupBox_I2t_motor, "Panel_I2t_motore");
    h->addWidget(GroupBox_I2t_drive);
    h->addWidget(GroupBox_I2t_motor);
    v->addWidget(GroupBoxmonitor_dati);
    BitBtn_close = ui_named<QPushButton>("BitBtn_close", this);
    v->addWidget(BitBtn_close, 0, Qt::AlignRight);
    Timer_check_i2t = new QTimer(this);
    Timer_check_i2t->setInterval(50);
    connect(Timer_check_i2t, &QTimer::timeout, this, &TKX1Form_monitor_I2t::Timer_check_i2tTimer);
    connect(BitBtn_close, &QPushButton::clicked, this, &QDialog::close);
    // The timer runs from construction on and hiding the window does not stop it; the isVisible()
    // test in the tick keeps a hidden window from sending queries.
    Timer_check_i2t->start();
}

TKX1Form_monitor_I2t::~TKX1Form_monitor_I2t() { ui_forget(KX1Form_monitor_I2t, this); }

void TKX1Form_monitor_I2t::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, such as a restore after minimising, and
    // need no new set-up.
    if (!e->spontaneous())
        FormShow();
}

void TKX1Form_monitor_I2t::FormShow()
{
    BitBtn_close->setText(msg3(msg_close));
    GroupBox_I2t_drive->setTitle(svc_drive_temperature_title());
    GroupBox_I2t_motor->setTitle(svc_motor_temperature_title());
    adjustSize();
    // The first tick draws whatever the bytes are.
    std::uint8_t now[2];
    temperatures(now);
    // The complement differs from the byte in every bit: 40 (0x28) is stored as 215 (0xD7).
    shadow_[0] = std::uint8_t(~now[0]);
    shadow_[1] = std::uint8_t(~now[1]);
}

void TKX1Form_monitor_I2t::Timer_check_i2tTimer()
{
    std::uint8_t now[2];
    temperatures(now);
    const bool compatible = L().flags.load() & KX1_LINK_COMPATIBLE;
    // The limit of 10 keeps 20 ticks a second from piling up queries on a slow link.
    if (compatible && isVisible() && KX1ser_queue_count() < 10)
        KX1ser_send_cmd(3);
    QLabel* const panels[2] = {Panel_I2t_drive, Panel_I2t_motore};
    svc_temperature_step(panels, shadow_, now, compatible);
}

void KX1monitor_i2t_show() { ui_show_one(KX1Form_monitor_I2t, nullptr); }

void KX1monitor_i2t_destroy()
{
    delete KX1Form_monitor_I2t;
    KX1Form_monitor_I2t = nullptr;
}
