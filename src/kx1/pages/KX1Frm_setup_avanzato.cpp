// KX1 advanced setup page.
#include "kx1/pages/KX1Frm_setup_avanzato.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Messaggi.h"
#include "kx1/KX1page.h"
#include "kx1/pages/KX1Frm_taglia_drive.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Sercom.h"
#include "model/Kx1size.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
Msg3 t_group = {"Setup Avanzato", "Advanced Setup", "Configuration Avanc\u00e9e"};
Msg3 t_software = {"Software Drive", "Software Drive", "Logiciel Variateur"};

TKX1Frame_setup_avanzato* frames[2] = {};
bool shown = false;

bool identified() { return (Qx.kx1.link.flags.load() & KX1_LINK_IDENTIFIED) != 0; }

void show_version(TKX1Frame_setup_avanzato* f)
{
    const _Kx1_Ident id = KX1ser_ident();
    f->Panel_VerSF->setText(msg3(msg_version) + " " + QStringLiteral("%1").arg(id.ver_major, 2, 10, QChar('0')) + "." +
                            QStringLiteral("%1").arg(id.ver_minor, 2, 10, QChar('0')));
}

TKX1Frame_setup_avanzato* make_frame()
{
    auto* f = new TKX1Frame_setup_avanzato;
    QVBoxLayout* box = nullptr;
    f->frame = kx1pg::make_frame("KX1Frame_setup_avanzato", "GroupBox_setup", &f->GroupBox_setup, &box);
    auto* grid = new QGridLayout;
    box->addLayout(grid);
    QLabel** panels[6] = {&f->Panel_taglia_drive,         &f->Panel_nome_taglia_corrente, &f->Panel_taglia_tensione,
                          &f->Panel_nome_taglia_tensione, &f->Panel_software_drive,       &f->Panel_VerSF};
    static const char* const names[6] = {"Panel_taglia_drive",    "Panel_nome_taglia_corrente",
                                         "Panel_taglia_tensione", "Panel_nome_taglia_tensione",
                                         "Panel_software_drive",  "Panel_VerSF"};
    for (int i = 0; i < 6; ++i) {
        *panels[i] = kx1pg::value_panel(f->GroupBox_setup, names[i], 160);
        grid->addWidget(*panels[i], i / 2, i % 2);
    }
    f->Timer_monitor_seriale = new QTimer(f->frame);
    f->Timer_monitor_seriale->setObjectName("Timer_monitor_seriale");
    f->Timer_monitor_seriale->setInterval(300);
    QObject::connect(f->Timer_monitor_seriale, &QTimer::timeout, f->frame, [] { KX1setup_avanzato_timer_tick(); });
    f->Timer_monitor_seriale->start();
    return f;
}
}  // namespace

TKX1Frame_setup_avanzato* KX1setup_avanzato_frame(int image) { return kx1pg::valid(image) ? frames[image] : nullptr; }

void KX1setup_avanzato_create(int image, QWidget* parent)
{
    if (!kx1pg::valid(image))
        return;
    if (!frames[image])
        frames[image] = make_frame();
    kx1page_place(frames[image]->frame, parent);
    shown = true;
    KX1setup_avanzato_show_values(image);
    KX1setup_avanzato_set_texts(image);
}

void KX1setup_avanzato_destroy(int image)
{
    if (!kx1pg::valid(image) || !frames[image])
        return;
    delete frames[image]->frame;
    delete frames[image];
    frames[image] = nullptr;
}

void KX1setup_avanzato_show_values(int image)
{
    TKX1Frame_setup_avanzato* f = KX1setup_avanzato_frame(image);
    if (!f)
        return;
    const _Kx1_Size_List& list = KX1size_tables[Qx.kx1.link.size_list.load() == 0 ? 0 : 1];
    const unsigned s = kx1pg::par(image).drive_size;
    // A size index beyond the active list has no name.
    f->Panel_nome_taglia_corrente->setText(
        s < list.count ? QString::fromLatin1(list.recs[s].name, int(qstrnlen(list.recs[s].name, 12))) + " "
                       : QStringLiteral("-----"));
    const QString v = KX1taglia_voltage_text(kx1pg::drive_line(), kx1pg::par(image).drive_options & 3u);
    f->Panel_nome_taglia_tensione->setText(" " + (v.isEmpty() ? QStringLiteral("?????") : v));
}

void KX1setup_avanzato_set_texts(int image)
{
    TKX1Frame_setup_avanzato* f = KX1setup_avanzato_frame(image);
    if (!f)
        return;
    ui_set_caption(f->GroupBox_setup, msg3(t_group));
    f->Panel_taglia_drive->setText(msg3(msg_drive_size));
    f->Panel_taglia_tensione->setText(msg3(msg_voltage_size));
    f->Panel_software_drive->setText(msg3(t_software));
    if (image != 0 || identified())
        show_version(f);
}

void KX1setup_avanzato_set_edit_state(std::uint8_t) {}

void KX1setup_avanzato_get_size(int image, _Page_Size* size)
{
    if (TKX1Frame_setup_avanzato* f = KX1setup_avanzato_frame(image))
        kx1pg::get_size(f->frame, size);
}

void KX1setup_avanzato_timer_tick()
{
    TKX1Frame_setup_avanzato* f = frames[0];
    if (!f)
        return;
    if (identified() && !shown) {
        KX1setup_avanzato_show_values(0);
        show_version(f);
        shown = true;
    } else if (!identified() && shown) {
        shown = false;
        for (QLabel* l : {f->Panel_nome_taglia_corrente, f->Panel_nome_taglia_tensione, f->Panel_VerSF})
            l->setText("-----");
    }
}
