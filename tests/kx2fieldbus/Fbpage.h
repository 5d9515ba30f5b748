#pragma once
// Driving a fieldbus page in the tests through its widgets, found by object name, and its
// tick, whichever page class it is.
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "controls/Descpage.h"
#include "kx2/fieldbus/Kx2fbedit.h"

// The page's widget of that object name (null when none).
template <class W>
W* named(const QObject* page, const char* name)
{
    return page->findChild<W*>(QString::fromLatin1(name));
}

// The memo of the numeric edit in the panel of that object name.
inline QLineEdit* memo_of(const QObject* page, const char* panel)
{
    QWidget* host = named<QWidget>(page, panel);
    return host ? host->findChild<QLineEdit*>() : nullptr;
}

// One tick of the page's timer.
inline void fb_tick(Vpage* page)
{
    if (auto* d = dynamic_cast<Descpage*>(page))
        d->tick();
}

// The page's tick timer (null when none).
inline QTimer* fb_timer(Vpage* page)
{
    auto* d = dynamic_cast<Descpage*>(page);
    return d ? d->tick_timer() : nullptr;
}

inline bool fb_timer_active(Vpage* page) { return fb_timer(page) && fb_timer(page)->isActive(); }

// A user's pick of a combo item.
inline void pick(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}
