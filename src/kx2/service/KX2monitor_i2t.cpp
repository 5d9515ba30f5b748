/*
 * Polls the drive for its temperatures and shows them in two panels. A 50 ms timer reads the last
 * reply from the link record, queues the next request and passes the new bytes on together with
 * those last shown. The window is created once and reused, so showEvent has to renew the texts and
 * reset the shown bytes each time it reappears.
 */
#include "kx2/service/KX2monitor_i2t.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <mutex>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "link/Comx.h"
#include "service/Svcwin.h"

TKX2Form_monitor_I2t* KX2Form_monitor_I2t = nullptr;

using kx2::L;

namespace {
// Drive and motor byte of the last temperature reply (kept in reverse order).
void temperatures(std::uint8_t& drive, std::uint8_t& motor)
{
    // The lock keeps the two bytes from being read while the link code, holding the same lock,
    // replaces them.
    std::lock_guard<std::mutex> g(L().data_lock);
    drive = L().query.temps[0];
    motor = L().query.temps[1];
}

}  // namespace

QString KX2monitor_i2t_text(std::uint8_t t) { return svc_temperature_text(t); }

TKX2Form_monitor_I2t::TKX2Form_monitor_I2t(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX2Form_monitor_I2t");
    setWindowTitle("KX2Monitor I2t");
    setWindowFlags(Qt::Window);
    auto* v = new QVBoxLayout(this);
    GroupBox_monitor = new QGroupBox("Monitor I2t", this);
    auto* h = new QHBoxLayout(GroupBox_monitor);
    GroupBox_drive = new QGroupBox(GroupBox_monitor);
    Panel_I2t_drive = svc_temperature_panel(GroupBox_drive, "Panel_I2t_drive");
    GroupBox_motore = new QGroupBox(GroupBox_monitor);
    Panel_I2t_motore = svc_temperature_panel(GroupBox_motore, "Panel_I2t_motore");
    h->addWidget(GroupBox_drive);
    h->addWidget(GroupBox_motore);
    v->addWidget(GroupBox_monitor);
    BitBtn_close = new QPushButton(this);
    BitBtn_close->setObjectName("BitBtn_close");
    v->addWidget(BitBtn_close, 0, Qt::AlignRight);
    Timer_check_i2t = new QTimer(this);
    Timer_check_i2t->setInterval(50);
    connect(Timer_check_i2t, &QTimer::timeout, this, &TKX2Form_monitor_I2t::Timer_check_i2tTimer);
    connect(BitBtn_close, &QPushButton::clicked, this, &QDialog::close);
    // The timer runs from construction on, even while the window is hidden; the tick itself
    // decides whether to send.
    Timer_check_i2t->start();
}

TKX2Form_monitor_I2t::~TKX2Form_monitor_I2t()
{
    if (KX2Form_monitor_I2t == this)
        KX2Form_monitor_I2t = nullptr;
}

void TKX2Form_monitor_I2t::set_texts()
{
    BitBtn_close->setText(msg3(msg_close));
    GroupBox_drive->setTitle(svc_drive_temperature_title());
    GroupBox_motore->setTitle(svc_motor_temperature_title());
}

void TKX2Form_monitor_I2t::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, for example on restoring a minimized
    // window, and needs no new setup.
    if (e->spontaneous())
        return;
    set_texts();
    if (!sized_) {  // the first showing fits the texts; later the user's size stays
        sized_ = true;
        adjustSize();
    }
    std::uint8_t drive, motor;
    temperatures(drive, motor);
    // The complement never equals the byte itself, so the next tick finds both values changed: a
    // drive byte of 40 is stored as 215.
    shown_[0] = std::uint8_t(~drive);
    shown_[1] = std::uint8_t(~motor);
}

void TKX2Form_monitor_I2t::Timer_check_i2tTimer()
{
    std::uint8_t now[2];
    temperatures(now[0], now[1]);
    QLabel* const panels[2] = {Panel_I2t_drive, Panel_I2t_motore};
    const bool compatible = L().flags.load() & LNK_COMPATIBLE;
    // With a tick every 50 ms, requests could pile up behind a slow link; none is added once ten
    // are waiting. The reply arrives later, so this tick still shows the previous one.
    if (compatible && isVisible() && KX2com_queue_count() < 10)
        KX2com_send_cmd(3);
    svc_temperature_step(panels, shown_, now, compatible);
}

void KX2monitor_i2t_show()
{
    // Closing only hides the window, so a later call finds the same object with its size kept.
    if (!KX2Form_monitor_I2t)
        KX2Form_monitor_I2t = new TKX2Form_monitor_I2t(nullptr);
    KX2Form_monitor_I2t->show();
    KX2Form_monitor_I2t->raise();
}

void KX2monitor_i2t_destroy()
{
    delete KX2Form_monitor_I2t;
    KX2Form_monitor_I2t = nullptr;
}
