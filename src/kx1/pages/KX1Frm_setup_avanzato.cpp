// KX1 advanced setup page.
#include "kx1/pages/KX1Frm_setup_avanzato.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Messaggi.h"
#include "kx1/pages/KX1Frm_taglia_drive.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Sercom.h"
#include "model/Kx1size.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

namespace {
// Shows the size name, voltage class and software version as read-only text. The values are
// written by show_values and show_version, which run on a refresh or a change of texts and also
// from on_tick, driven by a 300 ms timer. There the identified flag of the link is compared with
// shown_, so the panels are filled once when the drive appears and blanked once when it is lost,
// not rewritten on every tick.
Msg3 t_group = {"Setup Avanzato", "Advanced Setup", "Configuration Avanc\u00e9e"};
Msg3 t_software = {"Software Drive", "Software Drive", "Logiciel Variateur"};

bool identified() { return (Qx.kx1.link.flags.load() & KX1_LINK_IDENTIFIED) != 0; }
}  // namespace

KX1setup_avanzato_page::KX1setup_avanzato_page(int image)
    : KX1hand_page(image, "KX1Frame_setup_avanzato", "GroupBox_setup")
{
    auto* grid = new QGridLayout;
    rows()->addLayout(grid);
    // These are addresses of the member pointers, so one loop can create and store all six panels.
    // The order must match names and also sets the grid cell: index 3 goes to row 3 / 2 = 1,
    // column 3 % 2 = 1, beside its caption at index 2.
    QLabel** panels[6] = {&Panel_taglia_drive,         &Panel_nome_taglia_corrente, &Panel_taglia_tensione,
                          &Panel_nome_taglia_tensione, &Panel_software_drive,       &Panel_VerSF};
    static const char* const names[6] = {"Panel_taglia_drive",    "Panel_nome_taglia_corrente",
                                         "Panel_taglia_tensione", "Panel_nome_taglia_tensione",
                                         "Panel_software_drive",  "Panel_VerSF"};
    for (int i = 0; i < 6; ++i) {
        *panels[i] = kx1pg::value_panel(title_group(), names[i], 160);
        grid->addWidget(*panels[i], i / 2, i % 2);
    }
    Timer_monitor_seriale = ui_named<QTimer>("Timer_monitor_seriale", this);
    Timer_monitor_seriale->setInterval(300);
    // With the page as context object, Qt drops the connection when the page is destroyed, so the
    // lambda cannot run on a dead page.
    connect(Timer_monitor_seriale, &QTimer::timeout, this, [this] { tick(); });
    Timer_monitor_seriale->start();
}

void KX1setup_avanzato_page::refresh_all()
{
    // Set even if the drive is not identified: the next on_tick then takes its second branch and
    // blanks the panels.
    shown_ = true;
    Vpage::refresh_all();
}

void KX1setup_avanzato_page::show_version()
{
    // Both numbers are padded to two digits, so major 3 and minor 7 read 03.07.
    const _Kx1_Ident id = KX1ser_ident();
    Panel_VerSF->setText(msg3(msg_version) + " " + QStringLiteral("%1").arg(id.ver_major, 2, 10, QChar('0')) + "." +
                         QStringLiteral("%1").arg(id.ver_minor, 2, 10, QChar('0')));
}

void KX1setup_avanzato_page::show_values()
{
    const _Kx1_Size_List& list = KX1size_tables[Qx.kx1.link.size_list.load() == 0 ? 0 : 1];
    const unsigned s = kx1pg::par(image()).drive_size;
    // A size index beyond the active list has no name.
    Panel_nome_taglia_corrente->setText(
        s < list.count ? QString::fromLatin1(list.recs[s].name, int(qstrnlen(list.recs[s].name, 12))) + " "
                       : QStringLiteral("-----"));
    // The low two bits of drive_options are the voltage class; classes 2 and 3 give an empty text
    // and end up as question marks.
    const QString v = KX1taglia_voltage_text(kx1pg::drive_line(), kx1pg::par(image()).drive_options & 3u);
    Panel_nome_taglia_tensione->setText(" " + (v.isEmpty() ? QStringLiteral("?????") : v));
}

void KX1setup_avanzato_page::set_texts()
{
    ui_set_caption(title_group(), msg3(t_group));
    Panel_taglia_drive->setText(msg3(msg_drive_size));
    Panel_taglia_tensione->setText(msg3(msg_voltage_size));
    Panel_software_drive->setText(msg3(t_software));
    // On image 0 the version waits for identification; on_tick writes it once the flag is set.
    if (image() != 0 || identified())
        show_version();
}

void KX1setup_avanzato_page::on_tick()
{
    if (identified() && !shown_) {
        // Both calls are needed, since show_values does not touch the version panel.
        show_values();
        show_version();
        shown_ = true;
    } else if (!identified() && shown_) {
        shown_ = false;
        for (QLabel* l : {Panel_nome_taglia_corrente, Panel_nome_taglia_tensione, Panel_VerSF})
            l->setText("-----");
    }
}

Vpage* KX1setup_avanzato_make(const _Page_Node*, int image) { return new KX1setup_avanzato_page(image); }
