// KX2 main window: default send, drive-file load and save, the drive buttons.
#include "kx2/main/KX2main_files.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>
#include <cstring>
#include <mutex>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "core/Messaggi.h"
#include "core/Stbarx.h"
#include "core/Utx.h"
#include "kx2/files/KX2send_drive.h"
#include "kx2/files/Kx2files.h"
#include "kx2/main/KX2drvwin.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_msg.h"
#include "kx2/main/KX2main_standins.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/pages/Kx2editstate.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2init.h"
#include "platform/Uix.h"

using kx2::A;
using kx2::L;

namespace {
Msg3 t_default_title = {"Carica Dati Default", "Load Data Default", "Charger Donn\u00e9es par D\u00e9faut"};

constexpr std::size_t IMAGE_SIZE = sizeof(_Kx2_Par);

bool compatible() { return L().flags.load() & LNK_COMPATIBLE; }

// The drive-file folder, made when missing.
QString drive_folder()
{
    // An empty setting is returned as it is, without making a folder.
    const QString f = QString::fromStdString(Qx.cm.drive_folder);
    if (!f.isEmpty())
        QDir().mkpath(f);
    return f;
}
}  // namespace

void KX2main_update_drive_buttons(std::uint8_t edit_state)
{
    TKX2Form_main* w = KX2Form_main;
    if (!w)
        return;
    std::uint8_t a = 0, b = 0;
    std::uint32_t ca = 0, cb = 0;
    // Of the four results only a counts here: zero disables the buttons and menu items below, any
    // other value enables them.
    KX2main_get_edit_state(edit_state, a, b, ca, cb);
    const bool on = a != 0;
    w->BitBtn_carica_default->setEnabled(on);
    w->BitBtn_invia->setEnabled(on);
    w->Menu_CaricaDefault->setEnabled(on);
    w->Menu_tar_sensor_pos->setEnabled(on);
    // Motor type 2 has no position sensor to calibrate from the toolbar.
    const std::uint16_t motor_type = rd_le16(Qx.kx2.par[0].raw + 218);
    w->BitBtn_tar_sensor_pos->setEnabled(on && motor_type != 2);
}

void KX2main_after_image_write()
{
    // Read before anything else, because the test further down compares it with the bus type the
    // tree was built for.
    A().bus_type[0] = KX2get_bus_type(0);
    KX2bus_set_current_type(A().bus_type[0]);
    TKX2Form_main* w = KX2Form_main;
    if (!w || !Qx.kx2.cur_node[0])
        return;
    // With a changed fieldbus the selection first goes to the top item, so that it does not rest
    // on a node of the subtree that KX2tree_update_bus then changes.
    if (A().bus_type[0] != A().tree_bus_type[0]) {
        if (w->TreeView_menu->topLevelItemCount() > 0)
            w->TreeView_menu->setCurrentItem(w->TreeView_menu->topLevelItem(0));
        KX2main_switch_page(0, w->ScrollBox_Menu);
        KX2tree_update_bus(0);
    }
    KX2main_switch_page(0, w->ScrollBox_Menu);
    page_show_values(Qx.kx2.cur_node[0], 0);
}

void KX2main_default_sent()
{
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        // The image that was sent becomes image 0, except for its first 28 bytes, which were not
        // part of the transfer and keep their values. Image 2 is copied under the same lock, so
        // both are equal for whoever reads them under it.
        std::memcpy(Qx.kx2.par[0].raw + 28, L().xfer.image + 28, IMAGE_SIZE - 28);
        Qx.kx2.par[2] = Qx.kx2.par[0];
    }
    A().main_flags = std::uint8_t(A().main_flags & ~0x40);
    if (Qx.kx2.stb[0])
        Qx.kx2.stb[0]->redraw();
    KX2main_after_image_write();
    // The status display redraws everything; the head of the image is read again.
    for (auto& b : A().stat_copy)
        b = std::uint8_t(~b);
    L().image_flags.fetch_or(IMG_READ_DONE);
    KX2com_read_image_head();
}

void KX2main_BitBtn_carica_defaultClick(TKX2Form_main* w)
{
    if (!compatible())
        return;
    _Xfer_Rec& x = L().xfer;
    // Held while the record is filled and released before the send window opens, so the lock is
    // not kept for as long as that window runs.
    std::unique_lock xl(L().xfer_lock);
    x.flags = 0x07;
    // The defaults of the connected drive's size and voltage class.
    _Kx2_Par defaults{};
    KX2init_axis_blocks(&defaults, A().size_code, A().voltage_class);
    std::memcpy(x.image, defaults.raw, sizeof x.image);
    x.start = 28;
    x.current = 28;
    // 28 + 8156 = 8184, the same range as in KX2main_prepare_send_all; start, end and total have
    // to be changed together.
    x.end = 28 + 8156;
    x.total = 8156;
    x.expected = 8156;
    x.done = 0;
    // KX2main_default_sent takes the new image 0 from x.image, so the record must keep its
    // contents until the completion has run.
    x.on_done = KX2main_default_sent;
    xl.unlock();
    KX2send_drive_show(w, msg3(t_default_title), QStringLiteral("      "), msg3(msgm_rewrite_all));
}

void KX2main_show_drive_file_window(TKX2Form_main* w)
{
    // The index stays 1 while exec runs and returns to 0 before the page is shown again, since the
    // main window works on image 0.
    Qx.kx2.cur_image = 1;
    auto* d = new TKX2Form_load_data_drive(w);
    d->exec();
    delete d;
    Qx.kx2.cur_image = 0;
    KX2main_show_current_page();
}

void KX2main_BitBtn_load_dati_driveClick(TKX2Form_main* w)
{
    UiFileRequest r;
    r.caption = msg3(msg_open);
    r.folder = QString::fromStdString(Qx.cm.drive_folder);
    r.filter = "Inverter  files (*.ivt)";
    const QString name = ui_file_dialog(w, r);
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    // A second request, for saving, which KX2drvfile_load receives along with the path. Its folder
    // comes from drive_folder and so is made when missing, while the open request takes the
    // setting as it stands.
    UiFileRequest save;
    save.save = true;
    save.caption = msg3(msg_save_as);
    save.folder = drive_folder();
    save.filter = r.filter;
    // On false the drive-file window does not open.
    if (!KX2drvfile_load(w, name, Qx.kx2.par[1].raw, save))
        return;
    KX2main_show_drive_file_window(w);
}

void KX2main_BitBtn_salva_dati_driveClick(TKX2Form_main* w)
{
    UiFileRequest r;
    r.save = true;
    r.caption = msg3(msg_save);
    r.folder = drive_folder();
    r.filter = "Inverter  files (*.ivt)";
    QString name = ui_file_dialog(w, r);
    if (name.isEmpty())
        return;
    // Only a name without a suffix gets one: "pump" becomes "pump.ivt", while "pump.v2" is left
    // alone because "v2" counts as its suffix.
    if (QFileInfo(name).suffix().isEmpty())
        name += ".ivt";
    // A local copy taken under data_lock gives the file one consistent image, and the lock is free
    // again before the slow disk write.
    _Kx2_Par image;
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        image = Qx.kx2.par[0];
    }
    if (!KX2main_write_drive_file(name, image.raw))
        return;
    ui_message_box(w, msg3(msgm_data_saved) + " !", msg3(msg_caption_attention), UI_ICON_INFO);
}

void KX2main_connect_file_commands(TKX2Form_main* w)
{
    // The window is the context object of the connection, so Qt drops it together with the window
    // and the captured pointer is not used afterwards.
    auto click = [w](QToolButton* b, void (*f)(TKX2Form_main*)) {
        QObject::connect(b, &QToolButton::clicked, w, [w, f] { f(w); });
    };
    auto on = [w](QAction* a, void (*f)(TKX2Form_main*)) {
        QObject::connect(a, &QAction::triggered, w, [w, f] { f(w); });
    };
    // Button and menu item share one handler, so the checks inside it hold for both ways in.
    click(w->BitBtn_carica_default, KX2main_BitBtn_carica_defaultClick);
    on(w->Menu_CaricaDefault, KX2main_BitBtn_carica_defaultClick);
    click(w->BitBtn_load_dati_drive, KX2main_BitBtn_load_dati_driveClick);
    on(w->Menu_Carica_Drive, KX2main_BitBtn_load_dati_driveClick);
    click(w->BitBtn_salva_dati_drive, KX2main_BitBtn_salva_dati_driveClick);
    on(w->Menu_Salva_Drive, KX2main_BitBtn_salva_dati_driveClick);
}
