#include "platform/Utoolbar.h"

#include <QAbstractButton>
#include <QActionGroup>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace {
// The size a control asks for, within the limits set on it (fixed widths included).
QSize wanted_size(const QWidget* w)
{
    QSize s = w->sizeHint();
    if (!s.isValid())
        s = s.expandedTo(w->minimumSizeHint()).expandedTo(QSize(0, 0));
    return s.expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
}
}  // namespace

Utoolbar::Utoolbar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const int m = style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this) +
                  style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, nullptr, this);
    setContentsMargins(m, m, m, m);

    more_ = new QToolButton(this);
    more_->setObjectName("Utoolbar_more");
    more_->setText(QString::fromUtf8("\u00BB"));
    more_->setAutoRaise(true);
    more_->setFocusPolicy(Qt::NoFocus);
    more_->setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(more_);
    menu_->setObjectName("Utoolbar_menu");
    menu_->setToolTipsVisible(true);
    more_->setMenu(menu_);
    more_->hide();
    // The entries mirror the controls as they are at the moment the menu opens.
    connect(menu_, &QMenu::aboutToShow, this, &Utoolbar::fill_menu);
}

void Utoolbar::addWidget(QWidget* w)
{
    if (!w)
        return;
    if (w->parentWidget() != this)
        w->setParent(this);
    // Flat buttons that raise under the mouse, as on a toolbar.
    if (auto* b = qobject_cast<QToolButton*>(w))
        b->setAutoRaise(true);
    items_.push_back(Item{w, false, true, false});
    updateGeometry();
    request_layout();
}

void Utoolbar::addSeparator()
{
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedWidth(std::max(2, style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, nullptr, this)));
    items_.push_back(Item{line, true, true, false});
    updateGeometry();
    request_layout();
}

void Utoolbar::setItemVisible(QWidget* w, bool visible)
{
    for (Item& it : items_)
        if (it.widget == w && !it.separator) {
            if (it.visible == visible)
                return;
            it.visible = visible;
            updateGeometry();
            request_layout();
            return;
        }
}

bool Utoolbar::isItemVisible(QWidget* w) const
{
    for (const Item& it : items_)
        if (it.widget == w && !it.separator)
            return it.visible;
    return false;
}

std::vector<QWidget*> Utoolbar::overflowedItems() const
{
    if (layout_pending_)
        const_cast<Utoolbar*>(this)->relayout();
    std::vector<QWidget*> out;
    for (const Item& it : items_)
        if (it.overflowed && it.visible && !it.separator && it.widget)
            out.push_back(it.widget);
    return out;
}

int Utoolbar::spacing() const
{
    return std::max(2, style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, this));
}

int Utoolbar::row_height() const
{
    int h = 0;
    for (const Item& it : items_)
        if (it.visible && !it.separator && it.widget)
            h = std::max(h, wanted_size(it.widget).height());
    return h > 0 ? h : more_->sizeHint().height();
}

// The logically visible items in bar order, without separators at either end or
// next to each other.
std::vector<std::size_t> Utoolbar::shown_sequence() const
{
    std::vector<std::size_t> seq;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (!it.widget || !it.visible)
            continue;
        if (it.separator && (seq.empty() || items_[seq.back()].separator))
            continue;
        seq.push_back(i);
    }
    if (!seq.empty() && items_[seq.back()].separator)
        seq.pop_back();
    return seq;
}

QSize Utoolbar::sizeHint() const
{
    const QMargins m = contentsMargins();
    int w = 0;
    for (std::size_t i : shown_sequence())
        w += (w ? spacing() : 0) + wanted_size(items_[i].widget).width();
    return {m.left() + w + m.right(), m.top() + row_height() + m.bottom()};
}

QSize Utoolbar::minimumSizeHint() const
{
    // The row may shrink down to the overflow button alone.
    const QMargins m = contentsMargins();
    return {m.left() + more_->sizeHint().width() + m.right(), m.top() + row_height() + m.bottom()};
}

bool Utoolbar::event(QEvent* e)
{
    // A control posts a layout request when its size hint changes (new text, new
    // fixed width) or when it is shown or hidden.
    if (e->type() == QEvent::LayoutRequest) {
        updateGeometry();
        relayout();
        return true;
    }
    return QWidget::event(e);
}

void Utoolbar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    relayout();
}

void Utoolbar::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (layout_pending_)
        relayout();
}

// A bar that is not shown is laid out once when it is: a window that fills its bar
// before showing it would otherwise lay the row out again for every control added.
void Utoolbar::request_layout()
{
    if (isVisible())
        relayout();
    else
        layout_pending_ = true;
}

void Utoolbar::relayout()
{
    if (in_layout_)
        return;
    in_layout_ = true;
    layout_pending_ = false;
    const std::vector<std::size_t> seq = shown_sequence();
    const QRect r = contentsRect();
    const int sp = spacing();
    const int row = row_height();

    int full = 0;
    for (std::size_t i : seq)
        full += (full ? sp : 0) + wanted_size(items_[i].widget).width();
    const bool overflow = full > r.width();
    const int more_w = more_->sizeHint().width();
    const int limit = overflow ? r.x() + r.width() - more_w - sp : r.x() + r.width();

    // Items are taken in order while they fit; the rest go to the menu.
    std::vector<std::size_t> placed;
    std::size_t cut = seq.size();
    int x = r.x();
    for (std::size_t k = 0; k < seq.size(); ++k) {
        const int w = wanted_size(items_[seq[k]].widget).width();
        if (x + w > limit) {
            cut = k;
            break;
        }
        placed.push_back(seq[k]);
        x += w + sp;
    }
    while (!placed.empty() && items_[placed.back()].separator)
        placed.pop_back();

    for (Item& it : items_)
        it.overflowed = false;
    for (std::size_t k = cut; k < seq.size(); ++k)
        items_[seq[k]].overflowed = true;

    x = r.x();
    for (std::size_t i : placed) {
        QWidget* w = items_[i].widget;
        QSize s = wanted_size(w);
        if (items_[i].separator)
            s.setHeight(row);
        s.setHeight(std::min(s.height(), std::max(row, r.height())));
        w->setGeometry(x, r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
        x += s.width() + sp;
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        QWidget* w = items_[i].widget;
        if (!w)
            continue;
        const bool show = std::find(placed.begin(), placed.end(), i) != placed.end();
        if (w->isHidden() == show)
            w->setVisible(show);
    }
    if (overflow) {
        const int h = std::max(row, r.height());
        more_->setGeometry(r.x() + r.width() - more_w, r.y() + (r.height() - h) / 2, more_w, h);
    }
    if (more_->isHidden() == overflow)
        more_->setVisible(overflow);
    in_layout_ = false;
}

void Utoolbar::fill_menu()
{
    relayout();  // a control taken off the bar does not report size changes
    menu_->clear();
    for (const QPointer<QMenu>& m : submenus_)
        if (m)
            m->deleteLater();
    submenus_.clear();

    bool separator_due = false;
    for (const Item& it : items_) {
        QWidget* w = it.widget;
        if (!w || !it.visible || !it.overflowed)
            continue;
        if (it.separator) {
            separator_due = !menu_->isEmpty();
            continue;
        }
        auto* button = qobject_cast<QAbstractButton*>(w);
        auto* combo = qobject_cast<QComboBox*>(w);
        if (!button && !combo)
            continue;  // only buttons and combo boxes can be offered in a menu
        if (separator_due)
            menu_->addSeparator();
        separator_due = false;
        if (button) {
            QAction* a = menu_->addAction(button->icon(), button->text());
            a->setObjectName(button->objectName());
            a->setToolTip(button->toolTip());
            a->setEnabled(button->isEnabled());
            a->setCheckable(button->isCheckable());
            a->setChecked(button->isChecked());
            // Exactly what a click on the button does; click() ignores a disabled button.
            connect(a, &QAction::triggered, button, [button] { button->click(); });
        } else {
            QMenu* sub = menu_->addMenu(combo->currentText());
            submenus_.push_back(sub);
            sub->setObjectName(combo->objectName());
            sub->menuAction()->setObjectName(combo->objectName());
            sub->setToolTipsVisible(true);
            sub->menuAction()->setToolTip(combo->toolTip());
            sub->setEnabled(combo->isEnabled() && combo->count() > 0);
            auto* group = new QActionGroup(sub);
            for (int i = 0; i < combo->count(); ++i) {
                QAction* a = sub->addAction(combo->itemIcon(i), combo->itemText(i));
                a->setCheckable(true);
                a->setChecked(i == combo->currentIndex());
                group->addAction(a);
                // The same as choosing the entry in the list.
                connect(a, &QAction::triggered, combo, [combo, i] {
                    if (!combo->isEnabled() || i >= combo->count())
                        return;
                    combo->setCurrentIndex(i);
                    emit combo->activated(i);
                    emit combo->textActivated(combo->itemText(i));
                });
            }
        }
    }
}
