#pragma once
// A key pressed and released as a user does on a window: the window's focus widget
// takes it first (the window itself when nothing in it has the focus).
#include <QTest>
#include <QWidget>

inline void press_key(QWidget* window, Qt::Key key)
{
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
}
