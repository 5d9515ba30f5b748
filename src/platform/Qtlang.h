#pragma once
// Qt's own texts (the standard buttons of message boxes and button boxes, the file and
// print dialogs) in the program's language: one translator of Qt's catalogue, replaced
// on every language change. English is Qt's own language and needs none.
#include <QString>

// The catalogue file of a language (0 Italian, 1 English, 2 French) in Qt's translation
// folder; empty for English.
QString ui_qt_catalogue(unsigned language);

// Puts Qt's texts into the language. False when the language's catalogue cannot be
// loaded (not installed): Qt's texts are then English.
bool ui_set_qt_language(unsigned language);

// Test hook: the folder that stands for Qt's translation folder ("" restores it).
void ui_set_qt_catalogue_folder(const QString& folder);
