/*
 * Builds a panel that paints its own caption beneath its children, and an arrow pair whose button
 * clicks become one signal carrying the direction.
 */
#include "platform/Ucontrols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Uix.h"

Upanel::Upanel(QWidget* parent, const QString& caption) : QFrame(parent), caption_(caption)
{
    layout_ = new QHBoxLayout(this);
    layout_->setDirection(QBoxLayout::RightToLeft);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // Last in a right-to-left layout, the stretch takes the free space at the left, where the
    // caption is painted.
    layout_->addStretch(1);
}

void Upanel::setCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void Upanel::setCaptionColor(std::uint32_t colour)
{
    caption_colour_ = colour;
    update();
}

// With two children count() is 3, so a third goes in at index 2, to the left of both.
void Upanel::addRight(QWidget* w)
{
    // Insert before the stretch so that the first child sits rightmost.
    layout_->insertWidget(layout_->count() - 1, w);
}

void Upanel::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    QPainter p(this);
    p.setPen(ui_color(caption_colour_));
    p.setFont(font());
    p.drawText(rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

Uupdown::Uupdown(QWidget* parent) : QWidget(parent)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up_, down_}) {
        // While a button is held down it emits clicked repeatedly, so changing repeats too.
        b->setAutoRepeat(true);
        // Clicking an arrow leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        v->addWidget(b);
    }
    connect(up_, &QToolButton::clicked, this, [this] { emit changing(true); });
    connect(down_, &QToolButton::clicked, this, [this] { emit changing(false); });
}
