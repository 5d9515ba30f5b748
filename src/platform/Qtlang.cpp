/*
 * Keeps at most one translator for Qt's own texts installed in the application. ui_set_qt_language
 * removes the previous one, asks ui_qt_catalogue for the file, then loads and installs it.
 */
#include "platform/Qtlang.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {
// Owned by the application, so that it goes with it.
QPointer<QTranslator> installed;
QString folder_override;
}  // namespace

void ui_set_qt_catalogue_folder(const QString& folder) { folder_override = folder; }

QString ui_qt_catalogue(unsigned language)
{
    static const char* const names[3] = {"qtbase_it.qm", nullptr, "qtbase_fr.qm"};
    if (language > 2 || !names[language])
        return {};
    const QString folder =
        folder_override.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder_override;
    return folder + QLatin1Char('/') + QLatin1String(names[language]);
}

bool ui_set_qt_language(unsigned language)
{
    // Deleting the translator also clears the QPointer, so the early returns below leave nothing
    // stale behind. The old one goes first, which is why a failed load ends in English.
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    const QString file = ui_qt_catalogue(language);
    if (file.isEmpty())
        return true;
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(file)) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    installed = t;
    return true;
}
