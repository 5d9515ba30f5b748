#include "platform/Ukeys.h"

#include <QKeyEvent>
#include <QPushButton>

bool ui_escape_presses(QKeyEvent* e, QPushButton* cancel)
{
    if (e->key() != Qt::Key_Escape || e->modifiers() != Qt::NoModifier)
        return false;
    if (cancel && cancel->isVisible() && cancel->isEnabled())
        cancel->click();
    e->accept();
    return true;
}
