// The progress-bar wait window shared by the transfer and check windows.
#include "core/Progwait.h"

#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

TFormx_ProgressWait::TFormx_ProgressWait(QWidget* owner, const char* name, const char* bar_name, int width)
    : QDialog(owner, Qt::Tool)
{
    setObjectName(name);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    bar = new QProgressBar(this);
    bar->setObjectName(bar_name);
    bar->setMinimumWidth(width);
    bar->setMinimum(0);
    v->addWidget(bar);
    Timer_com = new QTimer(this);
    Timer_com->setInterval(30);
    // The lambda calls the virtual tick, so the derived window's override runs on each timeout.
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
}

void TFormx_ProgressWait::set_position(long long position)
{
    // Clamped before the cast to int: with a maximum of 100, a position of 5,000,000,000 shows 100
    // instead of a truncated number.
    bar->setValue(int(std::clamp<long long>(position, bar->minimum(), bar->maximum())));
}

void TFormx_ProgressWait::finish(int result)
{
    // Stopped first, so no further tick reaches a closed window.
    Timer_com->stop();
    done(result);
}
