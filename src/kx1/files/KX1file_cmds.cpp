// KX1 main window: saving drive and motor files, sending whole images.
#include "kx1/files/KX1file_cmds.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>
#include <memory>
#include <mutex>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "kx1/KX1main.h"
#include "kx1/KX1tree.h"
#include "kx1/KX1send_dat.h"
#include "kx1/files/KX1load_data_drive.h"
#include "kx1/files/KX1load_motor.h"
#include "kx1/files/KX1send_drive.h"
#include "kx1/files/Kx1files.h"
#include "link/Sercom.h"
#include "model/Kx1init.h"
#include "platform/Uix.h"

using kx1::L;
using kx1::M;

namespace {
Msg3 t_default_title = {"Carica Dati Default", "Load Data Default", "Charger Données par Défaut"};
Msg3 t_save_all = {"salva tutti dati", "Saves all data", "Enregistre toutes les données"};
Msg3 t_rewritten = {"Tutti i dati saranno riscritti!", "All data will be rewritten!",
                    "Toutes les données vont être réécrites!"};
// Bit in the link's main_state that marks image 0 as changed. image_stored clears it with the mask
// ~0x20, which is 0xDF, so the other seven bits keep their state.
constexpr std::uint8_t main_data_changed = 0x20;

bool drive_ready()
{
    // Both bits must be set. The flags are loaded once, so the two are judged on the same snapshot
    // even if the link changes them meanwhile.
    constexpr std::uint8_t want = KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
    return (L().flags.load() & want) == want;
}

// The folder made current, or created when missing; empty when neither works.
QString file_folder(const std::string& folder)
{
    const QString f = QString::fromStdString(folder);
    if (f.isEmpty() || !QDir().mkpath(f))
        return QString();
    return f;
}

QString ask_name(QWidget* parent, const std::string& folder, const char* filter)
{
    UiFileRequest r;
    r.save = true;
    r.caption = msg3(msg_save_as);
    r.folder = file_folder(folder);
    r.filter = QString::fromLatin1(filter);
    return ui_file_dialog(parent, r);
}

void saved(QWidget* parent)
{
    ui_message_box(parent, msg3(drvfile_msg_saved) + " !", msg3(msg_caption_attention), UI_ICON_INFO, UI_OK);
}

// Asks for a file name and writes the set `take` copies out of image 0 under the link's lock.
template <class Take, class T>
void save_from_image0(QWidget* parent, const std::string& folder, const char* filter, Take take,
                      bool (*write)(const QString&, const T&))
{
    const QString name = ask_name(parent, folder, filter);
    if (name.isEmpty())
        return;
    T data;
    {
        // The lock covers the copy alone. The dialog before it and the disk write after it run
        // unlocked, so a slow user or disk does not hold up others who need par_lock.
        std::lock_guard<std::mutex> g(L().par_lock);
        data = take(Qx.kx1.par[0]);
    }
    // A failed write gets no message from here; the box confirms success only.
    if (write(name, data))
        saved(parent);
}

QStringList rewrite_lines() { return {QStringLiteral("      "), msg3(t_rewritten)}; }

// Image 0 counts as what the drive holds: the change reference and the changed flag.
void image_stored()
{
    {
        std::lock_guard<std::mutex> g(L().par_lock);
        Qx.kx1.par[2] = Qx.kx1.par[0];
    }
    // An atomic AND, so a bit that another thread sets in main_state at the same moment is not
    // lost.
    L().main_state.fetch_and(std::uint8_t(~main_data_changed));
    KX1main_redraw_status_bars();
}
}  // namespace

void KX1main_save_drive_file(QWidget* parent)
{
    save_from_image0(
        parent, Qx.cm.drive_folder, "Inverter files (*.ivt)", [](const _Kx1_Par& p) { return p; },
        KX1main_write_drive_file);
}

void KX1main_save_motor_file(QWidget* parent)
{
    save_from_image0(
        parent, Qx.cm.motor_folder, "Motor files (*.mot)", [](const _Kx1_Par& p) { return kx1par_motor(p); },
        KX1main_write_motor_file);
}

namespace {
// The drive-file window on image 1, with the pages acting on image 1 while it is open.
void run_drive_window(QWidget* parent)
{
    // Set before the window is built, because its pages act on the current image index from the
    // start.
    Qx.kx1.cur_image = 1;
    {
        // The inner block ends the window's life before the index returns to 0, so its destructor
        // still runs with index 1.
        TKX1Form_load_data_drive w(parent);
        w.exec();
    }
    Qx.kx1.cur_image = 0;
    KX1main_refresh_page();
}

void run_motor_window(QWidget* parent)
{
    // The reference must equal the working set before the window exists: its constructor starts
    // the timer that compares the two.
    KX1mot_ref = KX1mot_work;
    {
        TKX1Form_load_motor w(parent);
        w.exec();
    }
    KX1main_refresh_page();
}

QString ask_open(QWidget* parent, const std::string& folder, const char* filter)
{
    UiFileRequest r;
    r.caption = msg3(msg_open);
    const QString f = QString::fromStdString(folder);
    // Unlike the save path, a missing folder is not created here; the request then goes out
    // without a folder.
    if (!f.isEmpty() && QDir(f).exists())
        r.folder = f;
    r.filter = QString::fromLatin1(filter);
    const QString name = ui_file_dialog(parent, r);
    // A name typed for a file that does not exist is handled like a cancelled dialog.
    return !name.isEmpty() && QFileInfo::exists(name) ? name : QString();
}
}  // namespace

void KX1main_open_drive_default(QWidget* parent)
{
    KX1init_drive_data(Qx.kx1.par[1], M().default_size, M().default_class);
    // With no name stored, the window's Save command asks for one first.
    Qx.kx1.drive_file_name.clear();
    run_drive_window(parent);
}

void KX1main_open_drive_file(QWidget* parent)
{
    const QString name = ask_open(parent, Qx.cm.drive_folder, "Inverter files (*.ivt)");
    if (name.isEmpty() || !KX1drvfile_load(parent, name, Qx.kx1.par[1], KX1drvfile_save_request()))
        return;
    run_drive_window(parent);
}

void KX1main_open_motor_default(QWidget* parent)
{
    KX1lmot_default_data(KX1mot_work);
    Qx.kx1.motor_file_name.clear();
    run_motor_window(parent);
}

void KX1main_open_motor_file(QWidget* parent)
{
    const QString name = ask_open(parent, Qx.cm.motor_folder, "Motor files (*.mot)");
    if (name.isEmpty() || !KX1motor_open_file(parent, name, KX1mot_work, KX1motor_save_request()))
        return;
    run_motor_window(parent);
}

void KX1main_send_default(QWidget* parent)
{
    if (!drive_ready())
        return;
    auto image = std::make_unique<_Kx1_Par>();
    KX1init_drive_data(*image, M().default_size, M().default_class);
    KX1send_prepare_image(*image);
    KX1send_drive_show(parent, msg3(t_default_title), rewrite_lines(), KX1main_after_send_drive);
}

void KX1main_send_image(QWidget* parent)
{
    // Checked before anything is prepared, so without a ready drive the command ends silently.
    if (!drive_ready())
        return;
    KX1main_prepare_send();
    KX1send_drive_show(parent, msg3(t_save_all), rewrite_lines(), KX1main_after_send_image);
}

void KX1main_after_send_drive()
{
    {
        // Takes over just the KX1SEND_LENGTH bytes from KX1SEND_START on; whatever lies outside
        // that range in image 0 stays as it was.
        std::lock_guard<std::mutex> g(L().par_lock);
        std::memcpy(kx1par_bytes(Qx.kx1.par[0]) + KX1SEND_START, kx1par_bytes(Qx.kx1.par[5]) + KX1SEND_START,
                    KX1SEND_LENGTH);
    }
    // Has to follow the closed block above: it locks par_lock itself, and a std::mutex cannot be
    // taken twice by one thread. It also copies image 0 to the reference, so image 0 must already
    // be up to date.
    image_stored();
    // The next status refresh takes image 0 as newly arrived: the fieldbus subtree, the
    // page and the displays follow the defaults just sent.
    L().image_flags.fetch_or(KX1_IMG_COMPLETE);
    KX1ser_read_image_head();
}

// Image 0 was itself the source of this send, so there is nothing to copy back.
void KX1main_after_send_image() { image_stored(); }
