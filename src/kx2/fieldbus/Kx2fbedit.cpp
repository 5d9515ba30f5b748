// Shared parts of the fieldbus pages' hand-built rows.
#include "kx2/fieldbus/Kx2fbedit.h"

#include <QBoxLayout>
#include <QTabWidget>

#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "link/Comx.h"
#include "platform/Uix.h"

// Builds the containers and sunken word panels that hand-built rows go into, and decides when a
// page may read from or write to the drive. KX2fb_add_tab works on the tab control that
// KX2fb_add_tabs returned, and gives each sheet a layout so that rows can be added to it.
QTabWidget* KX2fb_add_tabs(QWidget* into, const char* name)
{
    auto* tabs = new QTabWidget(into);
    tabs->setObjectName(QString::fromUtf8(name));
    KX2fb_add_widget_row(into, tabs);
    return tabs;
}

QWidget* KX2fb_add_tab(QTabWidget* pages, const char* name)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromUtf8(name));
    new QVBoxLayout(w);
    pages->addTab(w, QString());
    return w;
}

QLabel* KX2fb_add_word_panel(Upanel* host, const char* name, int min_width)
{
    auto* l = new QLabel(host);
    l->setObjectName(QString::fromUtf8(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(min_width);
    host->addRight(l);
    return l;
}

void KX2fb_poll(const _Obj_Item* list, std::uint16_t count, std::uint32_t& last_request, std::uint32_t spacing)
{
    const std::uint32_t now = std::uint32_t(clock_now_ms());
    // The unsigned difference survives the clock's 32-bit wrap: with last_request 4294967290 and
    // now 100 it is 106, so a spacing of 100 has passed.
    if (!list || !count || std::uint32_t(now - last_request) <= spacing)
        return;
    if (KX2com_read_obj_list(list, count, list[0].cls))
        last_request = now;
}

bool KX2fb_write_if_writable(void* field)
{
    if (!utxgraph_par_writable(field, Qx.kx2.app.edit_state))
        return false;
    KX2com_write_par_cfg(field);
    return true;
}
