// KX2 main window: lifecycle, connection and the 20 ms cycle.
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_status.h"
#include "kx2/main/KX2main_panels.h"
#include "kx2/main/KX2main_texts.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/KX2main_standins.h"
#include "kx2/main/KX2main_ctrl.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

#include "core/Bytes.h"
#include "core/Familywin.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Stbarx.h"
#include "core/Utx.h"
#include "core/Vpage.h"
#include "controls/MemoUpDwx.h"
#include "print/Print_list.h"
#include "kx2/calib/KX2calib.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/main/Kx2treelist.h"
#include "flash/Fwrun.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "model/Kx2busx.h"
#include "model/Kx2size.h"
#include "platform/Uix.h"

// Runs the main window from construction to closing, together with the connect and disconnect
// commands its controls call. The constructor sets up the shared state and opens the communication
// layer; the first show applies the stored settings, scans for devices and starts the two timers
// that drive everything afterwards. The free functions reach the window through this pointer,
// which is set before FormCreate runs and cleared in the destructor. Bit 0x40 of
// Qx.kx2.app.main_flags links the parts: connecting and stopping the link clear it, and while it
// is set on a live link, leaving may first ask to save.
TKX2Form_main* KX2Form_main = nullptr;

using kx2::L;

namespace {
// Same order as the language numbers that FormShow checks: 0 Italian, 1 English, 2 French.
const char* const msg_save_data[3] = {"Salvare i dati?", "Save the data?", "Enregistrer les donn\u00e9es?"};
const char* const devtype_items[2] = {"1)Kesta/Branol", "2)Ks/Brn Vex - QEM"};

// Changes the font colour along with the enabled state, so the two must not be set separately.
void grey_combo(QComboBox* c, bool enabled)
{
    c->setEnabled(enabled);
    ui_set_font_color(c, enabled ? CL_BLACK : CL_GRAY);
}

void save_settings_now() { utx_save_settings(); }

// Adapts the tree's hook, which passes only a tree, by adding the window pointer at the time of
// the call. The pointer must therefore be valid for as long as the hook is installed.
void apply_drive_line(QTreeWidget* tree) { KX2main_set_drive_line(KX2Form_main, tree); }
}  // namespace

TKX2Form_main::TKX2Form_main(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX2Form_main");
    setWindowFlags(Qt::Window);
    create_controls();
    create_menus();
    connect(Timer_com, &QTimer::timeout, this, &TKX2Form_main::Timer_comTimer);
    connect(Timer_ctrl, &QTimer::timeout, this, &TKX2Form_main::Timer_ctrlTimer);
    connect(Menu_Exit, &QAction::triggered, this, &QDialog::close);
    KX2main_connect_commands(this);
    KX2tree_bind_block_pages();
    // Must precede FormCreate, because the hooks and the warning callback installed there read
    // this pointer.
    KX2Form_main = this;
    FormCreate();
}

TKX2Form_main::~TKX2Form_main()
{
    // A window deleted without closing (or never shown) still leaves the link stopped,
    // its nodes and device list freed and the bar freed.
    KX2pos_close_test();
    // FormClose clears the flag after closing the link, so a normal close does not close it a
    // second time here.
    if (link_open_)
        KX2com_close();
    stbar_delete_bar(&Qx.kx2.stb[0]);
    KX2tree_set_tree(0, nullptr);
    KX2tree_set_drive_line_hook(nullptr);
    // The callback captures this window and fills its combo box, so it must not outlive the
    // window.
    L().list.combo.on_fill = nullptr;
    L().list.combo.exists = false;
    if (KX2Form_main == this)
        KX2Form_main = nullptr;
}

void TKX2Form_main::FormCreate()
{
    globvar_reset(Qx.kx2);
    KX2bus_init_ranges();
    KX2bus_init_dicts();
    KX2bus_count_mapped();
    KX2size_sort_lists();
    Qx.cm.deb.path = Qx.cm.working_folder + "/datdbx.txt";
    Qx.cm.deb.stream = nullptr;
    Qx.osc.cfg = SetDat.osc_kx2;
    L().link_mode = 1;
    L().req_mode = 1;
    // Makes the first Timer_com tick redraw the status bar, which FormShow has created by then.
    L().mode_changed = 1;
    L().fail_count = 0;
    KX2main_reset_images();
    KX2main_set_pid_limits_fn = KX2main_set_pid_limits;
    busx_install_edit_lookups();
    KX2tree_set_tree(0, TreeView_menu);
    KX2tree_set_drive_line_hook(apply_drive_line);
    KX2usb_save_settings = save_settings_now;
    KX2com_warning = [](const char* text) {
        ui_message_box(KX2Form_main, QString::fromUtf8(text), msg_qtext(msg_caption_attention, 0), UI_ICON_WARNING);
    };
    L().list.combo.exists = true;
    L().list.combo.on_fill = [this] {
        // Without the block, clearing and refilling would emit index changes as if the user had
        // picked another device.
        const QSignalBlocker block(ComboBox_usb_com);
        ComboBox_usb_com->clear();
        for (const std::string& s : L().list.combo.items)
            ComboBox_usb_com->addItem(QString::fromStdString(s));
        ComboBox_usb_com->setCurrentIndex(L().list.combo.sel);
    };
    KX2com_open();
    link_open_ = true;
}

void TKX2Form_main::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Qt sends a show event each time the window is shown again, while FormShow allocates the
    // status bar and starts the timers, so it must run once only.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TKX2Form_main::FormShow()
{
    {
        // Adding the first item to an empty combo makes index 0 current, and to
        // KX2main_ComboBox_DevTypeChange index 0 means launching the other family and closing this
        // window. The signals stay blocked until the stored family is selected.
        const QSignalBlocker block(ComboBox_DevType);
        ComboBox_DevType->clear();
        for (const char* t : devtype_items)
            ComboBox_DevType->addItem(QString::fromUtf8(t));
        // A stored family above 1 has no entry and is shown as entry 1.
        ComboBox_DevType->setCurrentIndex(SetDat.family <= 1 ? SetDat.family : 1);
    }
    Menu_Italiano->setChecked(SetDat.language == 0);
    Menu_Inglese->setChecked(SetDat.language == 1);
    Menu_Francese->setChecked(SetDat.language == 2);
    // The drive line sits in bits 3 and 4, beside the autosave bit 0x02. For example, flags 0x12
    // give (0x12 >> 3) & 3 = 2, so QEM is checked with autosave on. A value of 3 checks none of
    // the three.
    const unsigned line = (SetDat.kx2_flags >> 3) & 3;
    Menu_KESTA->setChecked(line == 0);
    Menu_BRANOL->setChecked(line == 1);
    Menu_QEM->setChecked(line == 2);

    Qx.cm.boot_debug = 0;
    Menu_Terminal->setVisible(false);
    Panel_debug2->setVisible(false);
    Menu_Monitor->menuAction()->setVisible(false);
    FlashWrite->setVisible(false);
    L().flash_flags = 0;

    // The optional controls were hidden above and are shown again here by access right. Without
    // the service switch access becomes 0, so the ACCESS_FLASH test below also fails and
    // FlashWrite stays hidden.
    if (familywin_service_switch()) {
        Qx.cm.access = familywin_switch_access();
        Menu_Monitor->menuAction()->setVisible(true);
        const bool debug = Qx.cm.command_line == "-J";
        Qx.cm.boot_debug = debug ? 1 : 0;
        Panel_debug1->setVisible(debug);
        Panel_filedat_flashx->setVisible(debug);
    } else {
        Qx.cm.access = 0;
        Panel_debug1->setVisible(false);
        Panel_filedat_flashx->setVisible(false);
    }
    if (Qx.cm.access & ACCESS_FLASH)
        FlashWrite->setVisible(true);

    KX2tree_rebuild(TreeView_menu, KX2tree_root_list, nullptr, 0);
    KX2main_switch_page(Qx.kx2.cur_image, ScrollBox_Menu);
    Menu_Autosalva1->setChecked(SetDat.kx2_flags & 0x02);
    L().flags.fetch_or(LNK_STARTED);
    KX2main_supervise_remote(false);
    KX2main_show_control_type();
    KX2main_apply_texts(set_language());
    Qx.kx2.stb[0] = new Stbarx(PanelMainStb, KX2main_stb_cells, 1);
    // The place kept in the settings, once the texts give the tool bars their widths.
    familywin_restore(this, FAMILYWIN_MAIN,
                      familywin_size_for_page(this, ScrollBox_Menu, KX2tree_widest_page, page_first_size.height()));

    {
        // The last drive used, so that the device list selects it again.
        std::lock_guard<std::mutex> g(L().sel_lock);
        wr_le32(L().selected.vendor + 4, SetDat.usb_id_word);
        L().selected.set_product_code(SetDat.usb_type_code);
        L().selected.set_name(SetDat.usb_name);
    }
    L().usb.last_scan_ms = KX2usb_now_ms();
    // The boot pattern is scanned only if debug mode and FLASH_USB_BOOT are both set. Otherwise
    // the bit is cleared, which also makes KX2main_connect insist on usb.loaded.
    if (Qx.cm.boot_debug && (L().flash_state.load() & FLASH_USB_BOOT)) {
        KX2usb_scan_devices(KX2usb_boot_pattern());
    } else {
        L().flash_state.fetch_and(std::uint8_t(~FLASH_USB_BOOT));
        KX2usb_scan_devices(KX2usb_drive_pattern());
    }
    // Started last, since the ticks work on the status bar and the page prepared above.
    Timer_ctrl->start();
    Timer_com->start();
}

// Connects to the device at the combo's current index. All the checks come before any state
// changes, so a refused device leaves the selection, the settings and the controls as they were.
// Without a window the index is -1.
void KX2main_connect(int mode)
{
    TKX2Form_main* w = KX2Form_main;
    _Usb_Dev dev;
    const int n = w ? w->ComboBox_usb_com->currentIndex() : -1;
    if (!KX2usb_test_device(dev, n)) {
        ui_message_box(w, "Access denied", msg_qtext(msg_caption_attention, 0), UI_ICON_WARNING, UI_OK);
        return;
    }
    if (!dev.probed)
        return;
    if (!(L().flash_state.load() & FLASH_USB_BOOT) && !L().usb.loaded.load())
        return;
    KX2usb_set_selected(dev);
    SetDat.usb_id_word = dev.id_word();
    SetDat.usb_type_code = dev.product_code();
    std::memcpy(SetDat.usb_name, dev.name(), sizeof SetDat.usb_name);
    // The copy fills the whole field, so the last byte is forced to zero; a name as long as the
    // field loses its final character.
    SetDat.usb_name[sizeof SetDat.usb_name - 1] = 0;
    utx_save_settings();
    // Drops a mark left from an earlier connection, so that it cannot raise the save question for
    // this drive. Only this bit changes: 0xC1 becomes 0x81.
    Qx.kx2.app.main_flags = std::uint8_t(Qx.kx2.app.main_flags & ~0x40);
    KX2link_connect(std::uint8_t(mode));
    if (w) {
        w->BitBtn_connect->setEnabled(false);
        w->BitBtn_disconnect->setEnabled(true);
        w->SpeedButton_bus_remote->setChecked(false);
        w->Menu_TipoDrive1->setEnabled(false);
        grey_combo(w->ComboBox_usb_com, false);
        grey_combo(w->ComboBox_DevType, false);
    }
}

// Clearing the bit with the link means that KX2main_ask_save has nothing to ask about until it is
// set again.
void KX2main_stop_link()
{
    KX2link_stop();
    Qx.kx2.app.main_flags = std::uint8_t(Qx.kx2.app.main_flags & ~0x40);
}

void KX2main_enable_connect_controls()
{
    TKX2Form_main* w = KX2Form_main;
    if (!w)
        return;
    // Without a link the remote panel is off: the remote button up and disabled, and
    // with it the power bar and the input buttons released and disabled.
    w->SpeedButton_bus_remote->setChecked(false);
    KX2main_supervise_remote(false);
    w->BitBtn_connect->setEnabled(true);
    w->BitBtn_disconnect->setEnabled(false);
    w->Menu_TipoDrive1->setEnabled(true);
    grey_combo(w->ComboBox_usb_com, true);
    grey_combo(w->ComboBox_DevType, true);
}

void KX2main_disconnect()
{
    KX2usb_clear_in_use();
    KX2main_stop_link();
    KX2main_enable_connect_controls();
}

void KX2main_disconnect_other()
{
    KX2main_enable_connect_controls();
    KX2link_disconnect_other();
    Qx.kx2.app.main_flags = std::uint8_t(Qx.kx2.app.main_flags & ~0x40);
}

// Returns 2 when the caller may go on and 0 when the user cancels; callers must stop on 0. The
// question appears only with a connected drive, autosave off and bit 0x40 set. For example,
// main_flags 0x40 with kx2_flags 0x00 asks, while kx2_flags 0x02 returns 2 at once without storing
// anything here.
int KX2main_ask_save()
{
    const bool answering = L().flags.load() & LNK_CONNECTED;
    const bool auto_store = SetDat.kx2_flags & 0x02;
    if (!answering || auto_store || !(Qx.kx2.app.main_flags & 0x40))
        return 2;
    const int r = ui_message_box(KX2Form_main, msg_qtext(msg_save_data, 0), msg_qtext(msg_caption_attention, 0),
                                 UI_ICON_WARNING, UI_YES_NO_CANCEL);
    if (r == UI_ID_YES) {
        KX2main_store_all();
        return 2;
    }
    // Any answer other than Yes or No counts as a cancel.
    return r == UI_ID_NO ? 2 : 0;
}

void KX2main_BitBtn_connectClick(TKX2Form_main*)
{
    if (SetDat.family == 1)
        KX2main_connect(1);
}

void KX2main_BitBtn_disconnectClick(TKX2Form_main*)
{
    // Asked while the link is still up, because storing needs the connected drive.
    if (KX2main_ask_save() == 0)
        return;
    if (SetDat.family == 1)
        KX2main_disconnect();
    else
        KX2main_disconnect_other();
}

// Remembers the choice at once, even without connecting, so that FormShow can preselect it at the
// next start. A device not yet probed leaves the settings untouched.
void KX2main_ComboBox_usb_comChange(TKX2Form_main*, int index)
{
    _Usb_Dev dev;
    if (KX2usb_get_device(dev, index) && dev.probed) {
        SetDat.usb_id_word = dev.id_word();
        SetDat.usb_type_code = dev.product_code();
        std::memcpy(SetDat.usb_name, dev.name(), sizeof SetDat.usb_name);
        SetDat.usb_name[sizeof SetDat.usb_name - 1] = 0;
        utx_save_settings();
    }
}

void KX2main_ComboBox_DevTypeChange(TKX2Form_main* w, int index)
{
    if (index == 0) {
        Qx.cm.requested_family = 0;
        Qx.cm.launch = 1;
        // Closing goes through closeEvent, so the save question and the orderly shutdown still
        // take place before the other family is launched.
        w->close();
    } else if (index == 1) {
        SetDat.family = 1;
        Qx.cm.requested_family = 1;
    }
}

void TKX2Form_main::Timer_comTimer()
{
    if (L().link_mode.load() == 1)
        KX2main_update_status(this);
    else
        KX2main_update_status_prog(this);
    // Reads and clears the flag in one step, so a change signalled at the same moment is kept for
    // the next tick rather than lost.
    if (L().mode_changed.exchange(0)) {
        if (Qx.kx2.stb[0])
            Qx.kx2.stb[0]->redraw();
    }
    // A boot-mode run has ended (written or given up): the boot device is left alone.
    if (KX2fw_run().boot_flags.load() & FWBOOT_RUN_FINISHED) {
        KX2main_disconnect();
        // Cleared after the disconnect, so each finished run disconnects once and not on every
        // tick.
        KX2fw_run().boot_flags &= std::uint8_t(~FWBOOT_RUN_FINISHED);
    }
    KX2usb_poll_devices();
}

void TKX2Form_main::Timer_ctrlTimer() { KX2main_ctrl_step(this); }

// This tree is image 0's, whatever image the drive-file window shows meanwhile: a
// selection made while that window is open (the drive line selects the top item) shows
// its page here, so that the selection and the page agree.
void KX2main_TreeView_menuChange(TKX2Form_main* w) { KX2main_switch_page(0, w->ScrollBox_Menu); }

// Returns false, with nothing yet torn down, when the user cancels. Otherwise the order matters:
// the timers stop before the link closes, so no tick runs on a closed link.
bool TKX2Form_main::FormClose()
{
    if (KX2main_ask_save() == 0)
        return false;
    KX2pos_close_test();  // gives the drive its own settings back while the link is up
    Timer_com->stop();
    Timer_ctrl->stop();
    KX2com_close();
    link_open_ = false;
    familywin_save(this, FAMILYWIN_MAIN);
    // Counterpart of the copy in FormCreate: the working configuration goes back into the settings
    // before they are written.
    SetDat.osc_kx2 = Qx.osc.cfg;
    utx_save_settings();
    KX2main_destroy_current_page(0);
    utx_close_stream();
    stbar_delete_bar(&Qx.kx2.stb[0]);
    print_list_clear_lines();
    print_list_clear_pages();
    return true;
}

void TKX2Form_main::closeEvent(QCloseEvent* e)
{
    if (!FormClose()) {
        e->ignore();
        return;
    }
    e->accept();
    // Calls the base class directly to end the dialog, since reject() is overridden below to do
    // nothing.
    QDialog::done(QDialog::Rejected);
}

// Escape does not close the main window (the window's close button and Exit do).
void TKX2Form_main::reject() {}
