/*
 * Hands configured Qt widgets, a painted marker and unit ratios to the calibration windows; each
 * widget belongs to the parent passed in. CalibSteps keeps waiting actions in a vector behind one
 * single-shot timer: add() arms it for the first entry, and next() removes the front entry, arms
 * the timer for the one behind it and then runs the action. The timer must be armed whenever the
 * queue holds an entry.
 */
#include "calib/Calib_util.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "platform/Ucontrols.h"

Upanel* calib_panel(QWidget* parent, const char* name)
{
    auto* p = new Upanel(parent);
    p->setObjectName(name);
    return p;
}

QLabel* calib_readout(QWidget* parent, const char* name, int width)
{
    auto* l = new QLabel(QStringLiteral("-----"), parent);
    l->setObjectName(name);
    l->setFixedWidth(width);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

QToolButton* calib_toggle(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(true);
    b->setMinimumWidth(72);
    return b;
}

QPushButton* calib_button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // In a QDialog push buttons are auto-default, so Enter could press this one.
    b->setAutoDefault(false);
    return b;
}

QPixmap calib_row_marker(int side)
{
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // With side 17, h is 16: the tip lies at (16, 8) and the red triangle joins (3, 4), (3, 12)
    // and (12, 8).
    const int h = side - 1, d = 4, x0 = 0, y0 = 0;
    const auto poly = [&p](const QColor& c, std::initializer_list<QPoint> pts) {
        p.setBrush(c);
        p.drawPolygon(QPolygon(QList<QPoint>(pts)));
    };
    p.setPen(Qt::black);
    poly(Qt::yellow, {{x0, y0}, {x0 + h, y0 + h / 2}, {x0 + h - d, y0 + h / 2}, {x0 + d, y0 + d}});
    poly(Qt::yellow, {{x0, y0}, {x0, y0 + h}, {x0 + d, y0 + h - d}, {x0 + d, y0 + d}});
    poly(Qt::gray, {{x0 + h - d, y0 + h / 2}, {x0 + d, y0 + h - d}, {x0, y0 + h}, {x0 + h, y0 + h / 2}});
    poly(Qt::red, {{x0 + d - 1, y0 + d}, {x0 + d - 1, y0 + h - d}, {x0 + h - d, y0 + h / 2}});
    return pm;
}

void calib_unit_factors(bool linear, std::uint32_t pitch, std::uint32_t out[6])
{
    if (linear) {
        const std::uint32_t v[6] = {0xA0000, pitch, 0x640000, pitch, 0x640000, pitch};
        std::copy(v, v + 6, out);
    } else {
        // 65,536 counts per turn over 60 seconds reduce to 16384/15, so 15 rpm gives 16,384 counts
        // a second.
        const std::uint32_t v[6] = {1, 1, 16384, 15, 16384, 15};
        std::copy(v, v + 6, out);
    }
}

CalibSteps::CalibSteps(QObject* parent) : QObject(parent), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { next(); });
}

void CalibSteps::add(int pause_ms, std::function<void()> step)
{
    steps_.push_back({pause_ms, std::move(step)});
    if (steps_.size() == 1)
        timer_->start(std::max(0, pause_ms));
}

void CalibSteps::clear()
{
    timer_->stop();
    steps_.clear();
}

void CalibSteps::next()
{
    if (steps_.empty())
        return;
    // Moved to a local because the step may itself call add() or clear(), which change the vector.
    const std::function<void()> run = std::move(steps_.front().run);
    steps_.erase(steps_.begin());
    // Armed before the step runs, so the next pause counts from this step's start.
    if (!steps_.empty())
        timer_->start(std::max(0, steps_.front().pause_ms));
    if (run)
        run();
}
