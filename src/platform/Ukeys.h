#pragma once
// Keys of a form's buttons as the class library gives them.
class QKeyEvent;
class QPushButton;

// The cancel button of a form: Esc (without modifiers) presses it when it can be
// pressed, and never closes the form. True when the key was Esc and is used up.
bool ui_escape_presses(QKeyEvent* e, QPushButton* cancel);
