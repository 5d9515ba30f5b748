/*
 * Esc reaches the cancel button through a key handler or a window shortcut, and both apply the
 * same visible-and-enabled check.
 */
#include "platform/Ukeys.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

namespace {
void press_if_possible(QPushButton* cancel)
{
    if (cancel && cancel->isVisible() && cancel->isEnabled())
        cancel->click();
}
}  // namespace

bool ui_escape_presses(QKeyEvent* e, QPushButton* cancel)
{
    if (e->key() != Qt::Key_Escape || e->modifiers() != Qt::NoModifier)
        return false;
    press_if_possible(cancel);
    e->accept();
    return true;
}

void ui_escape_shortcut(QWidget* form, QPushButton* cancel)
{
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), form);
    escape->setContext(Qt::WindowShortcut);
    // With the button as context, its destruction drops this connection, so the captured pointer
    // is not used afterwards.
    QObject::connect(escape, &QShortcut::activated, cancel, [cancel] { press_if_possible(cancel); });
}
