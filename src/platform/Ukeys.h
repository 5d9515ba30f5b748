#pragma once
// Keys of a form's buttons as the class library gives them.
class QKeyEvent;
class QPushButton;
class QWidget;

// The cancel button of a form: Esc (without modifiers) presses it when it can be
// pressed, and never closes the form. True when the key was Esc and is used up.
bool ui_escape_presses(QKeyEvent* e, QPushButton* cancel);

// Esc presses the cancel button wherever the focus is in the form: a window shortcut
// is served before the focused control sees the key, so also an edit whose key filter
// keeps Esc to itself cannot hold back the button. A hidden or disabled button is not
// pressed and the key is used up all the same. The form's keyPressEvent still wants
// ui_escape_presses for the key while the window is not the active one.
void ui_escape_shortcut(QWidget* form, QPushButton* cancel);
