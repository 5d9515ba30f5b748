// The drive-file window: image 1 offline, its file commands and the send to the drive.
#include "kx2/main/KX2drvwin.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "cam/KX2Camx.h"
#include "core/Prwlookup.h"
#include "core/Familywin.h"
#include "core/Globvar.h"
#include "core/Vpage.h"
#include "core/Messaggi.h"
#include "core/Setdat.h"
#include "core/Stbarx.h"
#include "core/Utx.h"
#include "files/Drvfile.h"
#include "kx2/files/KX2send_drive.h"
#include "kx2/files/Kx2files.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_files.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/KX2main_msg.h"
#include "kx2/main/KX2main_status.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/print/KX2prn.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2init.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "print/Print_msg.h"

// Set in the constructor and cleared in the destructor. The free functions below test it first,
// because they can be called while no window exists.
TKX2Form_load_data_drive* KX2Form_load_data_drive = nullptr;

using kx2::A;
using kx2::L;

namespace {
Msg3 t_caption = {"Carica Dati Drive", "Load Drive Data", "Charger Donn\u00e9es Variateur"};
Msg3 t_send = {"Invia", "Send", "Envoyer"};
Msg3 t_send_hint = {"Invia dati drive", "Send data to the drive", "Envoyer des donn\u00e9es \u00e0 l'unit\u00e9"};
Msg3 t_preview = {"Anteprima Stampa", "Print Preview", "Aper\u00e7u avant Impression"};
Msg3 t_ask_default = {"Impostare Dati Default", "Default Data Set", "Configurer Donn\u00e9es par D\u00e9faut"};
Msg3 t_default_set = {"Dati Default Impostati", "Default Data Set", "Donn\u00e9es par D\u00e8faut Configur\u00e9es"};
Msg3 t_loaded = {"Dati Caricati", "Data Loaded", "Donn\u00e9es Charg\u00e9e"};
Msg3 t_voltage = {"Taglie tensioni differenti!\nVerranno mantenute le soglie di tensione e i dati della resistenza di "
                  "frenatura.",
                  "voltages sizes different!\nWill retain the voltage thresholds and data of the braking resistor.",
                  "Dimensions diff\u00e9rentes tensions!\nConservera les seuils de tension et des donn\u00e9es de la "
                  "r\u00e9sistance de freinage."};
Msg3 t_send_title = {"Carica dati da file", "Load data from file", "Charger Donn\u00e9es du Fichier"};

constexpr std::size_t IMAGE_SIZE = sizeof(_Kx2_Par);
// The send range in BitBtn_inviaClick is written in plain numbers that rest on this size: 28 +
// 8156 = 8184.
static_assert(IMAGE_SIZE == 8184);

_Stb_Cell cell_com{0, 0, 0, 114, KX2stb_draw_com_state};
_Stb_Cell cell_alarm{0, 0, 0, 114, KX2stb_draw_alarm_state};
_Stb_Cell cell_modified{0, 0, 0, 90, KX2drvwin_draw_modified};
_Stb_Cell cell_file{0, 0, 0, 1000, KX2drvwin_draw_file_name};
// The position in this list is the index redraw_cell takes: 2 is the modified mark and 3 the file
// name, so a cell inserted before them shifts those calls. The null entry closes the list.
_Stb_Cell* cells[5] = {&cell_com, &cell_alarm, &cell_modified, &cell_file, nullptr};

bool compatible() { return L().flags.load() & LNK_COMPATIBLE; }

QString caption() { return msg3(msg_caption_attention); }

// Returned by reference so that FormCreate can store the new bar in the shared slot and
// stbar_delete_bar can be given the slot's address.
Stbarx*& bar() { return Qx.kx2.stb[2]; }

void redraw_cell(std::uint16_t cell)
{
    if (bar())
        bar()->redraw_cell(cell);
}

QString drive_folder() { return QString::fromStdString(Qx.cm.drive_folder); }

// The drive-file folder, created when missing; empty when there is none to make.
QString made_drive_folder()
{
    const QString f = drive_folder();
    if (f.isEmpty())
        return f;
    // The result of mkpath is not looked at; the exists test decides, and a folder that could not
    // be made gives an empty string.
    QDir().mkpath(f);
    return QDir(f).exists() ? f : QString();
}

UiFileRequest save_request(const QString& title)
{
    UiFileRequest r;
    r.save = true;
    r.caption = title;
    r.folder = made_drive_folder();
    r.filter = "Inverter  files (*.ivt)";
    return r;
}

// The chosen name with the default extension when it has none.
QString with_extension(const QString& name)
{
    // An empty name has to stay empty, because the callers read it as a cancelled dialog. Whatever
    // follows the last dot counts as an extension: "pump" becomes "pump.ivt", while "pump.v2"
    // stays as it is.
    if (name.isEmpty() || !QFileInfo(name).suffix().isEmpty())
        return name;
    return name + ".ivt";
}

// Runs the save dialog; empty when cancelled.
QString run_save_dialog(QWidget* parent, const QString& title)
{
    return with_extension(ui_file_dialog(parent, save_request(title)));
}

// Writes image 1 to a path that becomes the current one; false when it failed.
bool write_image1_as(const QString& path)
{
    if (!KX2main_write_drive_file(path, Qx.kx2.par[1].raw))
        return false;
    // The name changes only after the write succeeded, so a failed save leaves the previous file
    // as the current one.
    Qx.kx2.drive_file_name = path.toStdString();
    redraw_cell(3);
    return true;
}

void set_save_enabled(bool on)
{
    if (TKX2Form_load_data_drive* w = KX2Form_load_data_drive) {
        w->BitBtn_salva_dati_drive->setEnabled(on);
        w->Menu_Salva->setEnabled(on);
    }
}

// The cam editor on image 1 found its data differ from the file's.
void mark_changed_by_cam()
{
    if (TKX2Form_load_data_drive* w = KX2Form_load_data_drive) {
        // Sets the mark at once instead of waiting for the timer's comparison;
        // KX2drvwin_check_modified then returns early and leaves it alone.
        w->modified = 1;
        set_save_enabled(true);
        redraw_cell(2);
    }
}
}  // namespace

// ---- operations -----------------------------------------------------------------------

int KX2drvwin_ask_save(bool with_cancel)
{
    TKX2Form_load_data_drive* w = KX2Form_load_data_drive;
    // With no window or nothing modified the answer is UI_ID_NO, so callers need to stop only on
    // UI_ID_CANCEL.
    if (!w || w->modified != 1)
        return UI_ID_NO;
    const int answer = drvfile_ask_save(
        w, Qx.kx2.drive_file_name, with_cancel, [w] { return run_save_dialog(w, msg3(msg_save)); },
        [](const QString& name) {
            // With no current file the chosen name becomes the current one; otherwise the image is
            // written and the current name stays.
            if (Qx.kx2.drive_file_name.empty())
                return write_image1_as(name);
            return KX2main_write_drive_file(name, Qx.kx2.par[1].raw);
        });
    if (answer == UI_ID_YES)
        KX2drvwin_mark_saved();
    return answer;
}

void KX2drvwin_mark_saved()
{
    TKX2Form_load_data_drive* w = KX2Form_load_data_drive;
    // The timer rests while image 3 is renewed. Image 3 is the reference copy that
    // KX2drvwin_check_modified compares image 1 with, and it is renewed even when there is no
    // window.
    if (w)
        w->Timer_run->stop();
    Qx.kx2.par[3] = Qx.kx2.par[1];
    if (w) {
        w->modified = 0;
        set_save_enabled(false);
        redraw_cell(2);
        w->Timer_run->start();
    }
}

void KX2drvwin_check_modified()
{
    TKX2Form_load_data_drive* w = KX2Form_load_data_drive;
    // The mark only goes from 0 to 1 here. Setting a value back by hand does not clear it; that
    // takes KX2drvwin_mark_saved, or FormShow when the window opens.
    if (!w || w->modified != 0)
        return;
    if (utx_compare_bytes(Qx.kx2.par[1].raw, Qx.kx2.par[3].raw, IMAGE_SIZE) == 0)
        return;
    w->modified = 1;
    set_save_enabled(true);
    redraw_cell(2);
}

void KX2drvwin_update_send()
{
    TKX2Form_load_data_drive* w = KX2Form_load_data_drive;
    if (!w)
        return;
    // The button stays off unless the link is flagged compatible and bit 0x20 of the drive state
    // is clear.
    bool on = false;
    if (compatible())
        on = !(KX2com_get_status().state & 0x20);  // not while the drive is powered
    // This runs on every timer tick, so the button is touched only when its state really changes.
    if (w->BitBtn_invia->isEnabled() != on)
        w->BitBtn_invia->setEnabled(on);
}

// FormShow calls this after the tree and the first page are built, because the last two calls
// retitle them.
void KX2drvwin_set_texts()
{
    TKX2Form_load_data_drive* w = KX2Form_load_data_drive;
    if (!w)
        return;
    w->setWindowTitle(msg3(t_caption));
    w->BitBtn_invia->setText(msg3(t_send));
    w->BitBtn_invia->setToolTip(msg3(t_send_hint));
    w->Menu_Apri->setText(msg3(msg_open));
    w->Menu_Salva->setText(msg3(msg_save));
    w->Menu_Save_as->setText(msg3(msg_save_as));
    w->Menu_Chiudi->setText(msg3(msg_close));
    w->Menu_Printx->setTitle(msg3(msg_print));
    w->Menu_Stampa->setText(msg3(msg_print));
    w->Menu_Anteprima->setText(msg3(t_preview));
    w->BitBtn_open_dati_drive_def->setToolTip(msg3(msgm_hint_drive_def));
    w->BitBtn_open_dati_drive->setToolTip(msg3(msgm_hint_drive_load));
    w->BitBtn_salva_dati_drive->setToolTip(msg3(msgm_hint_drive_save));
    w->BitBtn_preview->setToolTip(msg3(t_preview, 0));
    w->BitBtn_print->setToolTip(msg3(msg_print, 0));
    KX2main_retitle_tree(1, set_language());
    page_set_texts(Qx.kx2.cur_node[1], 1);
}

void KX2drvwin_draw_modified(Uimage* image, _Stb_Cell** cells_, std::uint16_t index)
{
    stbar_draw_modified_cell(image, cells_, index, KX2Form_load_data_drive && KX2Form_load_data_drive->modified);
}

void KX2drvwin_draw_file_name(Uimage* image, _Stb_Cell** cells_, std::uint16_t index)
{
    stbar_draw_file_cell(image, cells_, index, Qx.kx2.drive_file_name);
}

void KX2drvwin_send_done()
{
    {
        // Image 0 takes bytes 28 to 8183 from the transfer record and keeps its own first 28;
        // image 2 then becomes a copy of it. Both happen under the data lock, so no other holder
        // of that lock sees one updated without the other.
        std::lock_guard<std::mutex> g(L().data_lock);
        std::memcpy(Qx.kx2.par[0].raw + 28, L().xfer.image + 28, IMAGE_SIZE - 28);
        Qx.kx2.par[2] = Qx.kx2.par[0];
    }
    A().main_flags = std::uint8_t(A().main_flags & ~0x40);
    if (Qx.kx2.stb[0])
        Qx.kx2.stb[0]->redraw();
    KX2main_after_image_write();
    // The status display counts everything as changed and redraws.
    const _Drv_Stat st = KX2com_get_status();
    A().stat_copy[0] = 0xFF;
    // The complement differs from the current value in every bit, so a comparison cannot find them
    // equal: 0x0012 is stored as 0xFFED.
    const std::uint16_t bus_status = std::uint16_t(~st.bus_status);
    std::memcpy(A().stat_copy + offsetof(_Drv_Stat, bus_status), &bus_status, sizeof bus_status);
    L().image_flags.fetch_or(IMG_READ_DONE);
    KX2com_read_image_head();
}

// ---- the window -----------------------------------------------------------------------

TKX2Form_load_data_drive::TKX2Form_load_data_drive(QWidget* owner)
    : Drvwin_frame(owner, "KX2Form_load_data_drive",
                   {"Menu_Apri", "Menu_Salva", "Menu_Stampa", "Menu_Anteprima", 230, 25})
{

    // Set before FormCreate builds the status bar, because drawing the modified cell reads this
    // pointer.
    KX2Form_load_data_drive = this;
    KX2cam_file_hooks.unchanged = [] { return KX2Form_load_data_drive && KX2Form_load_data_drive->modified == 0; };
    KX2cam_file_hooks.mark_changed = mark_changed_by_cam;
    KX2tree_set_tree(1, TreeView_menu);
    FormCreate();
}

TKX2Form_load_data_drive::~TKX2Form_load_data_drive()
{
    // Deleted without closing: the page and the bar go all the same.
    if (!closed_)
        KX2main_destroy_current_page(1);
    Qx.kx2.cur_node[1] = nullptr;
    stbar_delete_bar(&bar());
    KX2tree_set_tree(1, nullptr);
    // The pointer and the cam hooks are cleared only if they still belong to this window; a newer
    // window would otherwise lose its own.
    if (KX2Form_load_data_drive == this) {
        KX2Form_load_data_drive = nullptr;
        KX2cam_file_hooks = {};
    }
}

void TKX2Form_load_data_drive::FormCreate()
{
    // The slot is shared, so a bar left in it is deleted before the new pointer overwrites it.
    stbar_delete_bar(&bar());
    bar() = new Stbarx(Panel_Load_dat_DRVSBar, cells, 1);
}

void TKX2Form_load_data_drive::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Qt can send a show event more than once, for instance after the window was minimised.
    // Running FormShow again would clear the modified mark and take unsaved edits as the new
    // reference.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TKX2Form_load_data_drive::FormShow()
{
    modified = 0;
    if (logicalDpiX() != 96) {
        QFont f = TreeView_menu->font();
        f.setPointSize(10);
        TreeView_menu->setFont(f);
    }
    if (bar())
        bar()->redraw();
    Qx.kx2.cur_node[1] = nullptr;
    if (!drive_folder().isEmpty() && QDir(drive_folder()).exists())
        open_folder = drive_folder();
    // The tree below is built for the image's fieldbus, whatever it noted before.
    A().bus_type[1] = KX2get_bus_type(1);
    // The complement can never equal the type itself: 3 is noted as 0xFFFC.
    A().tree_bus_type[1] = std::uint16_t(~A().bus_type[1]);
    GroupBox_dati_drive->setMinimumHeight(313);
    KX2tree_rebuild(TreeView_menu, KX2tree_root_list, nullptr, 1);
    if (TreeView_menu->topLevelItemCount() > 0)
        TreeView_menu->setCurrentItem(TreeView_menu->topLevelItem(0));
    if (KX2Form_main)
        KX2main_switch_page(Qx.kx2.cur_image, ScrollBox_Menu);
    KX2drvwin_set_texts();
    familywin_restore(this, FAMILYWIN_FILE, familywin_size_for_page(this, ScrollBox_Menu, KX2tree_widest_page));
    // The reference copy is taken before the timer starts; otherwise the first tick would compare
    // image 1 with an old image 3 and mark it modified.
    Qx.kx2.par[3] = Qx.kx2.par[1];
    set_save_enabled(false);
    Timer_run->start();
}

// Returns false when the user cancels, and the window then stays fully working, since nothing is
// torn down before the question is answered.
bool TKX2Form_load_data_drive::FormClose()
{
    if (closed_)
        return true;
    if (KX2drvwin_ask_save(true) == UI_ID_CANCEL)
        return false;
    // Stopped before the page and the bar go, so that no tick works on a window half taken down.
    Timer_run->stop();
    KX2main_destroy_current_page(1);
    familywin_save(this, FAMILYWIN_FILE);
    stbar_delete_bar(&bar());
    // Tells the destructor that the page is already destroyed, and makes a repeated close return
    // without asking again.
    closed_ = true;
    return true;
}

void TKX2Form_load_data_drive::closeEvent(QCloseEvent* e)
{
    if (FormClose()) {
        e->accept();
        // Ends the modal loop with a result; accepting the event alone would only close the
        // window.
        QDialog::done(QDialog::Accepted);
    } else {
        e->ignore();
    }
}

// Escape reaches a QDialog as reject, which would skip closeEvent; going through close() keeps the
// question about unsaved changes.
void TKX2Form_load_data_drive::reject() { close(); }

void TKX2Form_load_data_drive::Menu_ChiudiClick() { close(); }

void TKX2Form_load_data_drive::TreeView_menuChange()
{
    if (KX2Form_main)
        KX2main_switch_page(Qx.kx2.cur_image, ScrollBox_Menu);
}

void TKX2Form_load_data_drive::Timer_runTimer()
{
    KX2drvwin_update_send();
    KX2drvwin_check_modified();
}

// After image 1 was replaced: the tree follows its fieldbus, the page shows it.
void TKX2Form_load_data_drive::refresh_page()
{
    const int image = Qx.kx2.cur_image;
    // Nothing to refresh unless image 1 is the current one and has a page open.
    if (image != 1 || !Qx.kx2.cur_node[1])
        return;
    A().bus_type[1] = KX2get_bus_type(1);
    if (A().bus_type[1] != A().tree_bus_type[1]) {
        // The selection moves to the first entry before the tree is altered, so that it does not
        // rest on an entry of the old fieldbus.
        if (TreeView_menu->topLevelItemCount() > 0)
            TreeView_menu->setCurrentItem(TreeView_menu->topLevelItem(0));
        KX2tree_update_bus(1);
    }
    KX2main_switch_page(1, ScrollBox_Menu);
    page_show_values(Qx.kx2.cur_node[1], 1);
}

void TKX2Form_load_data_drive::BitBtn_open_dati_drive_defClick()
{
    // Image 1 is overwritten below, so unsaved changes are offered for saving first, here without
    // a cancel choice.
    if (KX2drvwin_ask_save(false) == UI_ID_CANCEL)
        return;
    if (ui_message_box(this, msg3(t_ask_default) + " ?", caption(), UI_ICON_WARNING, UI_OK_CANCEL) != UI_ID_OK)
        return;
    KX2init_axis_blocks(&Qx.kx2.par[1], A().size_code, A().voltage_class);
    // The defaults become the new reference copy, so they do not count as a change to be saved.
    KX2drvwin_mark_saved();
    redraw_cell(3);
    refresh_page();
    ui_message_box(this, msg3(t_default_set) + " !", caption(), UI_ICON_INFO);
}

void TKX2Form_load_data_drive::BitBtn_open_dati_driveClick()
{
    if (KX2drvwin_ask_save(false) == UI_ID_CANCEL)
        return;
    UiFileRequest r;
    r.caption = msg3(msg_open);
    r.folder = open_folder;
    r.filter = "Inverter  files (*.ivt)";
    const QString name = ui_file_dialog(this, r);
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    // A failed load returns before KX2drvwin_mark_saved, so the modified mark and the reference
    // copy stay as they were.
    if (!KX2drvfile_load(this, name, Qx.kx2.par[1].raw, save_request(msg3(msg_save_as))))
        return;
    KX2drvwin_mark_saved();
    redraw_cell(3);
    refresh_page();
    ui_message_box(this, msg3(t_loaded) + " !", caption(), UI_ICON_INFO);
}

void TKX2Form_load_data_drive::BitBtn_salva_dati_driveClick()
{
    // The first save asks for a name, which write_image1_as keeps; later saves rewrite that file
    // without asking. A cancelled or failed save returns early and leaves the window marked as
    // modified.
    if (Qx.kx2.drive_file_name.empty()) {
        const QString name = run_save_dialog(this, msg3(msg_save));
        if (name.isEmpty() || !write_image1_as(name))
            return;
    } else if (!KX2main_write_drive_file(QString::fromStdString(Qx.kx2.drive_file_name), Qx.kx2.par[1].raw)) {
        return;
    }
    KX2drvwin_mark_saved();
    ui_message_box(this, msg3(msgm_data_saved) + " !", caption(), UI_ICON_INFO);
}

void TKX2Form_load_data_drive::Menu_Save_asClick()
{
    const QString name = run_save_dialog(this, msg3(msg_save_as));
    if (name.isEmpty() || !write_image1_as(name))
        return;
    KX2drvwin_mark_saved();
}

void TKX2Form_load_data_drive::print_command(bool preview)
{
    // A preview needs an installed printer too, as both commands pass through this test.
    if (prw_printers().printer_count < 1) {
        ui_message_box(this, msg3(msgp_no_printer_present), caption(), UI_ICON_WARNING);
        return;
    }
    // Set before the settings dialog opens; printing goes on only if that dialog returns true.
    Qx.cm.prw.preview_flag = preview ? 1 : 0;
    if (KX2prn_run_set_dialog(this, 1))
        KX2prn_print_image(this, &Qx.kx2.par[1], 1, preview, Qx.kx2.drive_file_name);
}

void TKX2Form_load_data_drive::BitBtn_previewClick() { print_command(true); }
void TKX2Form_load_data_drive::BitBtn_printClick() { print_command(false); }

void TKX2Form_load_data_drive::BitBtn_inviaClick()
{
    // Tested again because the button follows the link only at timer ticks, and the link may have
    // changed since the last one.
    if (!compatible())
        return;
    const _Kx2_Par& drive = Qx.kx2.par[0];
    const _Kx2_Par& file = Qx.kx2.par[1];
    // The voltage class sits in bits 1 and 2 of byte 56: a byte of 0x05 gives (5 >> 1) & 3 = 2.
    const auto voltage = [](const _Kx2_Par& p) { return (p.raw[56] >> 1) & 3; };
    const bool other_class = voltage(drive) != voltage(file);
    if (other_class && ui_message_box(this, msg3(t_voltage), caption(), UI_ICON_WARNING, UI_OK_CANCEL) != UI_ID_OK)
        return;
    _Xfer_Rec& x = L().xfer;
    // Held until the record is complete, and taken before the data lock; code that needs both
    // should keep this order to avoid a deadlock.
    std::unique_lock xl(L().xfer_lock);
    x.flags = 0x07;
    std::memset(x.image, 0, sizeof x.image);
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        std::memcpy(x.image, file.raw, IMAGE_SIZE);
        // What belongs to the connected drive's hardware stays the drive's.
        x.image[1] = drive.raw[1];
        // Only bits 1 and 2 come from the drive, the rest from the file: file 0x03 and drive 0x04
        // give 0x01 | 0x04 = 0x05.
        x.image[56] = std::uint8_t((x.image[56] & ~0x06) | (drive.raw[56] & 0x06));
        if (other_class) {
            // With differing classes the drive also keeps bytes 38 to 45 and 1292 to 1301, the
            // values the user was just told would be retained.
            std::memcpy(x.image + 38, drive.raw + 38, 8);
            std::memcpy(x.image + 1292, drive.raw + 1292, 10);
        }
        std::memcpy(x.image + 60, drive.raw + 60, 6);
    }
    // The range runs from byte 28 up to, not including, 8184, which makes 8156 bytes.
    // KX2drvwin_send_done copies the same range back into image 0.
    x.start = 28;
    x.current = 28;
    x.end = 8184;
    x.total = 8156;
    x.expected = 8156;
    x.done = 0;
    x.on_done = KX2drvwin_send_done;
    // Released before the dialog is shown, so that the lock is not held while the dialog runs.
    xl.unlock();
    KX2send_drive_show(this, msg3(t_send_title), QStringLiteral("      "), msg3(msgm_rewrite_all));
}
