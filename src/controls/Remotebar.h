#pragma once
// The remote-control bars of both family main windows: one-row toolbars of text
// buttons, each toggle in a group of its own that allows all up.
class QString;
class QToolButton;
class Utoolbar;

// Appends a text button named `name` to the bar; a toggle unless `toggle` is false.
QToolButton* remotebar_button(Utoolbar* bar, const char* name, const QString& caption, bool toggle = true);
// Every toggle of the bar up, without running its click handler.
void remotebar_release(Utoolbar* bar);
// Every button of the bar enabled or disabled.
void remotebar_enable(Utoolbar* bar, bool on);
