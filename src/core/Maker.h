#pragma once
// The maker's support address and web address, shown by the About box and the EEPROM
// dialogs. One place to configure them: the texts below are placeholders.
#include <QString>
#include <QUrl>

// Postal address and telephone, one line each.
QString maker_postal_address();
// The web address as its label reads ("www.<domain>").
QString maker_web_label();
// The page the web label opens: always "https://" and the configured address above,
// never the text of a control.
QUrl maker_web_url();
// Opens maker_web_url() with the system's browser; the result is not checked. Tests
// replace the opener to see the address without starting a browser.
void maker_open_web();
using MakerUrlOpener = void (*)(const QUrl& url);
void maker_set_url_opener(MakerUrlOpener opener);
