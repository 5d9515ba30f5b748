// The KX1 drive-file window: image 1 offline, its file commands and the send to the drive.
#include "kx1/files/KX1load_data_drive.h"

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
#include <cstddef>
#include <cstring>
#include <mutex>

#include "core/Prwlookup.h"
#include "core/Familywin.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Stbarx.h"
#include "core/Utx.h"
#include "core/Vpage.h"
#include "kx1/KX1main.h"
#include "kx1/KX1send_dat.h"
#include "kx1/KX1tree.h"
#include "kx1/files/KX1file_cmds.h"
#include "kx1/files/KX1send_drive.h"
#include "kx1/files/Kx1files.h"
#include "kx1/print/KX1prn.h"
#include "link/Sercom.h"
#include "model/Kx1init.h"
#include "platform/Uimage.h"
#include "print/Print_msg.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

// Set in the constructor and dropped in the destructor. The KX1ldd_ functions reach the window
// through it and test it for null, so they may be called while no window is open.
TKX1Form_load_data_drive* KX1Form_load_data_drive = nullptr;

using kx1::L;
using kx1::M;

namespace {
Msg3 t_caption = {"Carica Dati Drive", "Load Drive Data", "Charger Donn\u00e9es Variateur"};
Msg3 t_send = {"Invia", "Send", "Envoyer"};
Msg3 t_send_hint = {"Invia dati drive", "Send data to the drive", "Envoyer des donn\u00e9es \u00e0 l'unit\u00e9"};
Msg3 t_preview = {"Anteprima Stampa", "Print Preview", "Aper\u00e7u avant Impression"};
Msg3 t_hint_default = {"Carica i dati drive default", "Load the default drive",
                       "Charge les donn\u00e9es drive par d\u00e9faut"};
Msg3 t_hint_open = {"Carica i dati drive da file", "Load the drive data from file",
                    "Chargez les donn\u00e9es du drive \u00e0 partir du fichier"};
Msg3 t_hint_save = {"Salva i dati drive su file", "Save the drive data on file",
                    "Enregistrer les donn\u00e9es du drive sur fichier"};
Msg3 t_ask_default = {"Impostare Dati Default", "Default Data Set", "Configurer Donn\u00e9es par D\u00e9faut"};
Msg3 t_default_set = {"Dati Default Impostati", "Default Data Set", "Donn\u00e9es par D\u00e8faut Configur\u00e9es"};
Msg3 t_loaded = {"Dati Caricati", "Data Loaded", "Donn\u00e9es Charg\u00e9e"};
Msg3 t_voltage = {"Taglie tensioni differenti!\nVerranno mantenute le soglie di tensione e i dati della resistenza di "
                  "frenatura.",
                  "voltages sizes different!\nWill retain the voltage thresholds and data of the braking resistor.",
                  "Dimensions diff\u00e9rentes tensions!\nConservera les seuils de tension et des donn\u00e9es de la "
                  "r\u00e9sistance de freinage."};
Msg3 t_send_title = {"Carica dati da file", "Load data from file", "Charger Donn\u00e9es du Fichier"};
Msg3 t_rewritten = {"Tutti i dati saranno riscritti!", "All data will be rewritten!",
                    "Toutes les donn\u00e9es vont \u00eatre r\u00e9\u00e9crites!"};

// What a send keeps of the connected drive: its size code and voltage class always,
// its voltage thresholds and braking-resistor data when the classes differ.
constexpr std::size_t size_code = offsetof(_Kx1_Par, drive_size);
// Bits 0-1 of this byte are the voltage class; the other six bits belong to the file's data and
// survive a send.
constexpr std::size_t voltage_byte = offsetof(_Kx1_Par, drive_options);
// Eight bytes, 38 to 45: four 16-bit thresholds. The braking-resistor block below covers bytes 54
// to 63.
constexpr std::size_t thresholds = offsetof(_Kx1_Par, max_over_voltage), thresholds_len = 8;
constexpr std::size_t braking = offsetof(_Kx1_Par, braking_resistor), braking_len = 10;
// Ties the raw byte offsets to the structure: if a field moves, the build stops instead of a send
// mixing the wrong bytes.
static_assert(size_code == 2 && voltage_byte == 64 && thresholds == 38 && braking == 54);

_Stb_Cell cell_com{0, 0, 0, 114, KX1stb_draw_com_cell};
_Stb_Cell cell_alarm{0, 0, 0, 114, KX1stb_draw_alarm_cell};
_Stb_Cell cell_modified{0, 0, 0, 90, KX1ldd_draw_modified};
_Stb_Cell cell_file{0, 0, 0, 1000, KX1ldd_draw_file_name};
// The position in this list is the number given to redraw_cell: 2 is the modified mark and 3 the
// file name.
_Stb_Cell* cells[5] = {&cell_com, &cell_alarm, &cell_modified, &cell_file, nullptr};
Stbarx* bar = nullptr;

QString caption() { return msg3(msg_caption_attention); }

void redraw_cell(std::uint16_t cell)
{
    // There is no bar before FormCreate or after FormClose, and a redraw asked for then is
    // dropped.
    if (bar)
        bar->redraw_cell(cell);
}

// The drive-file folder, created when missing; empty when there is none to make.
QString made_drive_folder()
{
    const QString f = QString::fromStdString(Qx.cm.drive_folder);
    if (f.isEmpty() || !QDir().mkpath(f))
        return QString();
    return f;
}

// The save dialog of the window, in the drive-file folder; empty when cancelled.
QString run_save_dialog(QWidget* parent, const QString& title)
{
    UiFileRequest r;
    r.save = true;
    r.caption = title;
    r.folder = made_drive_folder();
    r.filter = QStringLiteral("Inverter  files (*.ivt)");
    return ui_file_dialog(parent, r);
}

// Writes image 1 to a path that becomes the drive-file name; false when it failed.
bool write_image1_as(const QString& path)
{
    // The name is taken over after a successful write, so a failed "save as" leaves the earlier
    // file name in force.
    if (!KX1main_write_drive_file(path, Qx.kx1.par[1]))
        return false;
    Qx.kx1.drive_file_name = path.toStdString();
    redraw_cell(3);
    return true;
}

void set_save_enabled(bool on)
{
    // The button and the menu entry are switched together, so both ways to save agree with the
    // modified flag.
    if (TKX1Form_load_data_drive* w = KX1Form_load_data_drive) {
        w->BitBtn_salva_dati_drive->setEnabled(on);
        w->Menu_Save->setEnabled(on);
    }
}
}  // namespace

// ---- operations -----------------------------------------------------------------------

unsigned KX1ldd_voltage_class(const _Kx1_Par& p) { return kx1par_bytes(p)[voltage_byte] & 3u; }

// Starts from the file's image and lays the drive's own bytes over it. With byte 64 at 0x56 in the
// file and 0x11 in the drive, the result is 0x54 | 0x01 = 0x55: the file's upper bits with the
// drive's class. Neither argument is changed, so image 1 still holds the file's data after a send.
_Kx1_Par KX1ldd_send_image(const _Kx1_Par& drive, const _Kx1_Par& file)
{
    _Kx1_Par out = file;
    std::uint8_t* o = kx1par_bytes(out);
    const std::uint8_t* d = kx1par_bytes(drive);
    o[size_code] = d[size_code];
    o[voltage_byte] = std::uint8_t((o[voltage_byte] & ~3u) | (d[voltage_byte] & 3u));
    // Compares the two inputs and not out, whose class has just been set to the drive's and would
    // match every time. In the example above the classes are 1 and 2, so both blocks come from the
    // drive.
    if (KX1ldd_voltage_class(drive) != KX1ldd_voltage_class(file)) {
        std::memcpy(o + thresholds, d + thresholds, thresholds_len);
        std::memcpy(o + braking, d + braking, braking_len);
    }
    return out;
}

int KX1ldd_ask_save(bool with_cancel)
{
    TKX1Form_load_data_drive* w = KX1Form_load_data_drive;
    // Without a window or without changes there is nothing to ask, and No lets the caller go on.
    if (!w || w->modified != 1)
        return UI_ID_NO;
    // The first callback asks for a file name, the second writes image 1. Both run while this call
    // is in progress, so they may use w.
    const int answer = drvfile_ask_save(
        w, Qx.kx1.drive_file_name, with_cancel, [w] { return run_save_dialog(w, msg3(msg_save)); },
        [](const QString& name) {
            // With no name so far, the chosen path also becomes the drive-file name; otherwise the
            // file is written and the stored name stays.
            if (Qx.kx1.drive_file_name.empty())
                return write_image1_as(name);
            return KX1main_write_drive_file(name, Qx.kx1.par[1]);
        });
    // After No the flag stays set. If the user then cancels the open dialog, the edits are still
    // there and still marked as unsaved.
    if (answer == UI_ID_YES)
        KX1ldd_reset_modified();
    return answer;
}

// Called after image 1 was saved or replaced as a whole. The reference copy is made even without a
// window; the flag, the Save controls and the mark need one. The run timer is stopped meanwhile
// and begins a fresh interval afterwards.
void KX1ldd_reset_modified()
{
    TKX1Form_load_data_drive* w = KX1Form_load_data_drive;
    if (w)
        w->Timer_run->stop();
    Qx.kx1.par[3] = Qx.kx1.par[1];
    if (w) {
        w->modified = 0;
        set_save_enabled(false);
        redraw_cell(2);
        w->Timer_run->start();
    }
}

void KX1ldd_check_modified()
{
    TKX1Form_load_data_drive* w = KX1Form_load_data_drive;
    // Once the flag is set the comparison is skipped until the next reset, so undoing an edit by
    // hand does not clear the mark.
    if (!w || w->modified != 0)
        return;
    // Compares the whole image byte by byte, so an edit on any page is noticed without the pages
    // reporting it.
    if (utx_compare_bytes(kx1par_bytes(Qx.kx1.par[1]), kx1par_bytes(Qx.kx1.par[3]), KX1_PAR_SIZE) == 0)
        return;
    w->modified = 1;
    set_save_enabled(true);
    redraw_cell(2);
}

void KX1ldd_update_send_button()
{
    TKX1Form_load_data_drive* w = KX1Form_load_data_drive;
    if (!w)
        return;
    const bool on = KX1file_drive_ready() && !(KX1ser_stat().flags & 0x20);  // not while the drive is powered
    // The run timer calls this again and again, so the button is touched just when its state has
    // to change.
    if (w->BitBtn_invia->isEnabled() != on)
        w->BitBtn_invia->setEnabled(on);
}

void KX1ldd_set_texts()
{
    TKX1Form_load_data_drive* w = KX1Form_load_data_drive;
    if (!w)
        return;
    w->setWindowTitle(msg3(t_caption));
    w->GroupBox_dati_drive->setTitle(QStringLiteral("Dati Azionamento"));
    w->BitBtn_invia->setText(msg3(t_send));
    if (bar)
        bar->redraw();  // the modified mark in the new language
    w->BitBtn_invia->setToolTip(msg3(t_send_hint));
    w->Menu_Open->setText(msg3(msg_open));
    w->Menu_Save->setText(msg3(msg_save));
    w->Menu_Save_as->setText(msg3(msg_save_as));
    w->Menu_Chiudi->setText(msg3(msg_close));
    w->Menu_Printx->setTitle(msg3(msg_print));
    w->Menu_Print->setText(msg3(msg_print));
    w->Menu_PrintPreview->setText(msg3(t_preview));
    w->BitBtn_open_dati_drive_def->setToolTip(msg3(t_hint_default));
    w->BitBtn_open_dati_drive->setToolTip(msg3(t_hint_open));
    w->BitBtn_salva_dati_drive->setToolTip(msg3(t_hint_save));
    w->BitBtn_preview->setToolTip(msg3(t_preview));
    w->BitBtn_print->setToolTip(msg3(msg_print));
    // The titles of the tree nodes for image 1 are set first, then the texts of the page now shown
    // for the current node.
    KX1main_set_node_titles(1, set_language());
    page_set_texts(Qx.kx1.main.cur_node[1], 1);
}

void KX1ldd_draw_modified(Uimage* image, _Stb_Cell** cells_, std::uint16_t index)
{
    // With no window the mark is drawn as not modified.
    stbar_draw_modified_cell(image, cells_, index, KX1Form_load_data_drive && KX1Form_load_data_drive->modified);
}

void KX1ldd_draw_file_name(Uimage* image, _Stb_Cell** cells_, std::uint16_t index)
{
    stbar_draw_file_cell(image, cells_, index, Qx.kx1.drive_file_name);
}

// ---- the window -----------------------------------------------------------------------

TKX1Form_load_data_drive::TKX1Form_load_data_drive(QWidget* owner)
    : KX1file_window(owner, "KX1Form_load_data_drive",
                     {"Menu_Open", "Menu_Save", "Menu_Print", "Menu_PrintPreview", 210, 0})
{
    resize(618, 565);

    // Set before FormCreate, since the status bar made there draws its modified mark through this
    // pointer.
    KX1Form_load_data_drive = this;
    // Makes this window's tree the view for image 1; the destructor takes it back with a null
    // view.
    KX1tree_set_view(1, TreeView_menu);
    FormCreate();
}

TKX1Form_load_data_drive::~TKX1Form_load_data_drive()
{
    // Deleted without closing: the page and the bar go all the same.
    if (!closed_)
        KX1main_destroy_page(1);
    Qx.kx1.main.cur_node[1] = nullptr;
    // FormClose has already deleted the bar on a normal close; the call here serves a window
    // deleted without one.
    stbar_delete_bar(&bar);
    KX1tree_set_view(1, nullptr);
    ui_forget(KX1Form_load_data_drive, this);
}

void TKX1Form_load_data_drive::FormCreate()
{
    stbar_delete_bar(&bar);
    bar = new Stbarx(Panel_Load_dat_DRVSBar, cells, 1);
}

// The order matters here: the tree is built and its first item selected before a page is shown,
// the texts need that page, and the reference copy is taken before the run timer starts.
void TKX1Form_load_data_drive::FormShow()
{
    modified = 0;
    // On a screen that is not at 96 dpi the tree gets a fixed font size of 10 points.
    if (logicalDpiX() != 96) {
        QFont f = TreeView_menu->font();
        f.setPointSize(10);
        TreeView_menu->setFont(f);
    }
    if (bar)
        bar->redraw();
    // Cleared so that no node from an earlier window counts as the current one while the tree is
    // rebuilt.
    Qx.kx1.main.cur_node[1] = nullptr;
    const QString folder = QString::fromStdString(Qx.cm.drive_folder);
    // A missing folder is not created for opening; open_folder then stays empty.
    if (!folder.isEmpty() && QDir(folder).exists())
        open_folder = folder;
    GroupBox_dati_drive->setMinimumHeight(313);
    // The rebuild starts from a tree built for no fieldbus, so the image's fieldbus
    // subtree is always added.
    KX1tree_rebuild(TreeView_menu, KX1tree_root_list, nullptr, 1);
    if (TreeView_menu->topLevelItemCount() > 0)
        TreeView_menu->setCurrentItem(TreeView_menu->topLevelItem(0));
    KX1main_show_page(1, ScrollBox_Menu);
    KX1ldd_set_texts();
    familywin_restore(this, FAMILYWIN_FILE, familywin_size_for_page(this, ScrollBox_Menu, KX1tree_widest_page));
    // The first timer tick must find image 1 equal to its reference, or the window would open as
    // modified.
    Qx.kx1.par[3] = Qx.kx1.par[1];
    set_save_enabled(false);
    Timer_run->start();
}

bool TKX1Form_load_data_drive::FormClose()
{
    // A second call after a finished close agrees at once, without repeating the question or the
    // cleanup.
    if (closed_)
        return true;
    // Cancel leaves everything running. After No the close goes on and the edits are not written
    // to a file.
    if (KX1ldd_ask_save(true) == UI_ID_CANCEL)
        return false;
    // Stopped first, so no tick compares images or touches buttons while the page and the bar go
    // away.
    Timer_run->stop();
    KX1main_destroy_page(1);
    familywin_save(this, FAMILYWIN_FILE);
    stbar_delete_bar(&bar);
    closed_ = true;
    return true;
}

void TKX1Form_load_data_drive::TreeView_menuChange() { KX1main_show_page(1, ScrollBox_Menu); }

// Both calls poll: the link state for the Send button and image 1 for edits. Nothing else sets the
// modified flag to 1.
void TKX1Form_load_data_drive::Timer_runTimer()
{
    KX1ldd_update_send_button();
    KX1ldd_check_modified();
}

// After image 1 was replaced: the tree follows its fieldbus, the page shows it.
void TKX1Form_load_data_drive::refresh_page()
{
    // Without a current node no page is on show, and there is nothing to bring up to date.
    if (!Qx.kx1.main.cur_node[1])
        return;
    // Compares the fieldbus the tree was last built for with the one in the new image; the subtree
    // is replaced only if they differ.
    if (Qx.kx1.main.tree_bus_type[1] != Qx.kx1.par[1].bus_type) {
        // The selected node may belong to the subtree about to be replaced, so the selection moves
        // to the first item beforehand.
        if (TreeView_menu->topLevelItemCount() > 0)
            TreeView_menu->setCurrentItem(TreeView_menu->topLevelItem(0));
        KX1tree_update_bus(1);
    }
    KX1main_show_page(1, ScrollBox_Menu);
    // Shown again explicitly because the page may be the same one as before, now with other data
    // behind it.
    page_show_values(Qx.kx1.main.cur_node[1], 1);
}

void TKX1Form_load_data_drive::BitBtn_open_dati_drive_defClick()
{
    // The question offers Yes and No here. Cancel still comes back when the user says Yes and then
    // leaves the save dialog, and it stops the command before image 1 is overwritten.
    if (KX1ldd_ask_save(false) == UI_ID_CANCEL)
        return;
    if (ui_message_box(this, msg3(t_ask_default) + " ?", caption(), UI_ICON_WARNING, UI_OK_CANCEL) != UI_ID_OK)
        return;
    KX1init_drive_data(Qx.kx1.par[1], M().default_size, M().default_class);
    // The defaults become the reference before the page is refreshed, so they do not count as an
    // edit.
    KX1ldd_reset_modified();
    redraw_cell(3);
    refresh_page();
    ui_message_box(this, msg3(t_default_set) + " !", caption(), UI_ICON_INFO);
}

void TKX1Form_load_data_drive::BitBtn_open_dati_driveClick()
{
    if (KX1ldd_ask_save(false) == UI_ID_CANCEL)
        return;
    UiFileRequest r;
    r.caption = msg3(msg_open);
    r.folder = open_folder;
    const QString name = ui_file_dialog(this, r);
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    // When loading fails the command ends here: the reference, the flag and the page are left
    // alone and no success message appears.
    if (!KX1drvfile_load(this, name, Qx.kx1.par[1], KX1drvfile_save_request()))
        return;
    KX1ldd_reset_modified();
    redraw_cell(3);
    refresh_page();
    ui_message_box(this, msg3(t_loaded) + " !", caption(), UI_ICON_INFO);
}

void TKX1Form_load_data_drive::BitBtn_salva_dati_driveClick()
{
    // The first save asks for a path, which becomes the file name; later saves write to that name
    // without a dialog.
    if (Qx.kx1.drive_file_name.empty()) {
        const QString name = run_save_dialog(this, msg3(msg_save));
        if (name.isEmpty() || !write_image1_as(name))
            return;
    } else if (!KX1main_write_drive_file(QString::fromStdString(Qx.kx1.drive_file_name), Qx.kx1.par[1])) {
        return;
    }
    // Reached after a successful write on either path, so a failed save keeps the modified mark.
    KX1ldd_reset_modified();
    ui_message_box(this, msg3(drvfile_msg_saved) + " !", caption(), UI_ICON_INFO);
}

void TKX1Form_load_data_drive::Menu_Save_asClick()
{
    // Asks for a path even when the image already has a file name.
    const QString name = run_save_dialog(this, msg3(msg_save_as));
    if (name.isEmpty() || !write_image1_as(name))
        return;
    KX1ldd_reset_modified();
}

void TKX1Form_load_data_drive::print_command(bool preview)
{
    // Checked before the settings dialog opens; preview needs an installed printer as well.
    if (prw_printers().printer_count < 1) {
        ui_message_box(this, msg3(msgp_no_printer_present), caption(), UI_ICON_WARNING);
        return;
    }
    _Prw_Dat& c = Qx.cm.prw;
    c.preview_flag = preview ? 1 : 0;
    // Cancelling the settings dialog prints nothing. The preview flag is read back from the shared
    // settings afterwards, so the value standing there after the dialog decides.
    if (KX1prn_run_set_dialog(this))
        KX1main_print(this, &Qx.kx1.par[1], c.print_set, c.preview_flag != 0, Qx.kx1.drive_file_name);
}

void TKX1Form_load_data_drive::BitBtn_previewClick() { print_command(true); }
void TKX1Form_load_data_drive::BitBtn_printClick() { print_command(false); }

void TKX1Form_load_data_drive::BitBtn_inviaClick()
{
    if (!KX1file_drive_ready())
        return;
    _Kx1_Par drive;
    {
        // One copy under the lock serves both the class check and the merge, so the two see the
        // same drive data even if image 0 is read again while the question is open.
        std::lock_guard<std::mutex> g(L().par_lock);
        drive = Qx.kx1.par[0];
    }
    if (KX1ldd_voltage_class(drive) != KX1ldd_voltage_class(Qx.kx1.par[1]) &&
        ui_message_box(this, msg3(t_voltage), caption(), UI_ICON_WARNING, UI_OK_CANCEL) != UI_ID_OK)
        return;
    // The merged image is handed over before the dialog starts, because the dialog call itself
    // receives no image.
    KX1send_prepare_image(KX1ldd_send_image(drive, Qx.kx1.par[1]));
    // Once the drive has written it, image 0 takes what was sent (copy 5) and the main
    // window follows it as a newly read image.
    KX1send_drive_show(this, msg3(t_send_title), {QStringLiteral("      "), msg3(t_rewritten)},
                       KX1main_after_send_drive);
}
