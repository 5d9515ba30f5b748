/*
 * Turns the maker's addresses, kept as UTF-8 literals, into Qt values and opens the web page. The
 * label and the URL are built from the same literal, so they cannot differ. Opening goes through a
 * replaceable function pointer.
 */
#include "core/Maker.h"

#include <QDesktopServices>

namespace {
const char* const postal_address = "Vantrel Drives\n"
                                   "Via dell'Esempio 1\n"
                                   "00000 Citt\303\240 (XX) - Italia\n"
                                   "Tel. +39 000 0000000";
const char* const web_address = "www.vantrel.example";

void open_with_system(const QUrl& url) { QDesktopServices::openUrl(url); }
MakerUrlOpener url_opener = open_with_system;
}  // namespace

QString maker_postal_address() { return QString::fromUtf8(postal_address); }
QString maker_web_label() { return QString::fromUtf8(web_address); }
QUrl maker_web_url() { return QUrl(QStringLiteral("https://") + QString::fromUtf8(web_address)); }

void maker_open_web() { url_opener(maker_web_url()); }

// Null puts the system's browser back, so maker_open_web never calls through a null pointer.
void maker_set_url_opener(MakerUrlOpener opener) { url_opener = opener ? opener : open_with_system; }
