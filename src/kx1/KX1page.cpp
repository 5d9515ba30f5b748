// What every KX1 page shares.
#include "kx1/KX1page.h"

#include <QBoxLayout>
#include <QScrollArea>
#include <QWidget>

#include "controls/Descpage.h"
#include "core/Globvar.h"

void kx1page_place(QWidget* frame, QWidget* parent)
{
    if (!frame)
        return;
    QWidget* host = parent;
    if (auto* area = qobject_cast<QScrollArea*>(parent))
        host = area->widget() ? area->widget() : parent;
    if (auto* box = host ? qobject_cast<QBoxLayout*>(host->layout()) : nullptr) {
        box->insertWidget(0, frame);
    } else {
        frame->setParent(host);
        frame->move(0, 0);
    }
    frame->show();
}

bool kx1page_image_valid() { return (Qx.kx1.link.image_flags.load() & KX1_IMG_READY) != 0; }

bool kx1page_live_values() { return page_refresh_allowed(Vpage::KX1); }
