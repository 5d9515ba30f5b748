#pragma once
// Standard icons of the application's style, for pages that show them on their buttons.
#include <QIcon>
#include <QStyle>

// A standard icon of the application's style, read from its files once (the style reads
// them again each time it is asked, and pages that show one are built often).
QIcon ui_standard_icon(QStyle::StandardPixmap icon);
