/*
 * Builds toolbar buttons and changes them as a group; the buttons are found again as direct
 * children of the bar, leaving out its own overflow button, so no separate list is kept.
 */
#include "controls/Remotebar.h"

#include <QToolButton>

#include "platform/Utoolbar.h"

namespace {
template <typename F>
void each_button(Utoolbar* bar, F f)
{
    for (QToolButton* b : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (b != bar->overflowButton())
            f(b);
}
}  // namespace

QToolButton* remotebar_button(Utoolbar* bar, const char* name, const QString& caption, bool toggle)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setCheckable(toggle);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

void remotebar_release(Utoolbar* bar)
{
    // setChecked() emits toggled but not clicked, and does nothing on a button that is not
    // checkable.
    each_button(bar, [](QToolButton* b) { b->setChecked(false); });
}

void remotebar_enable(Utoolbar* bar, bool on)
{
    each_button(bar, [on](QToolButton* b) { b->setEnabled(on); });
}
