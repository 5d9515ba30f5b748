// KX2 main window: menus, commands and the product line.
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <functional>
#include <mutex>

#include "core/Prwlookup.h"
#include "core/AboutBox.h"
#include "core/Globvar.h"
#include "core/Password.h"
#include "core/Stbarx.h"
#include "core/Utx.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_panels.h"
#include "kx2/main/KX2main_texts.h"
#include "kx2/main/KX2main_menus.h"
#include "kx2/main/KX2main_msg.h"
#include "kx2/main/KX2main_ctrl.h"
#include "kx2/main/KX2main_files.h"
#include "kx2/main/KX2main_remote.h"
#include "kx2/main/Kx2treectrl.h"
#include "kx2/main/Kx2treelist.h"
#include "kx2/main/KX2main_status.h"
#include "kx2/main/KX2load_motor.h"
#include "kx2/main/KX2main_standins.h"
#include "kx2/pages/KX2Frm_mot_feedback.h"
#include "flash/Fwrun.h"
#include "flash/Fwwatch.h"
#include "kx2/flash/KX2FlashRX63T.h"
#include "platform/Uimage.h"
#include "kx2/pages/KX2Frm_motore.h"
#include "kx2/pages/KX2Frm_pid_pos.h"
#include "kx2/files/KX2send_drive.h"
#include "kx2/files/Kx2files.h"
#include "kx2/calib/KX2calib.h"
#include "kx2/calib/KX2pos_quote_test.h"
#include "kx2/zeroing/KX2azzera.h"
#include "kx2/service/KX2Allarmi.h"
#include "kx2/service/KX2Terminal.h"
#include "kx2/service/KX2e2p_ctrl.h"
#include "kx2/service/KX2monitor_i2t.h"
#include "kx2/service/Kx2svc.h"
#include "link/Comx.h"
#include "model/Kx2init.h"
#include "kx2/print/KX2prn.h"
#include "model/Kx2iofunc.h"
#include "model/Kx2size.h"
#include "platform/Qtlang.h"
#include "platform/Uix.h"
#include "oscx/Oscx.h"
#include "oscx/Oscx_load_dat.h"
#include "oscx/Oscxset.h"
#include "print/Print_msg.h"

using kx2::A;
using kx2::L;

namespace {
// The product line sits in bits 3 and 4 of kx2_flags: 0x12 gives (0x12 >> 3) & 3 = 2. Bit 1 of the
// same byte is the autosave option, so writers must mask with 0x18 and leave the rest alone.
unsigned line_of_settings() { return (SetDat.kx2_flags >> 3) & 3; }
bool answering() { return L().flags.load() & LNK_CONNECTED; }
bool compatible() { return L().flags.load() & LNK_COMPATIBLE; }

void redraw_main_bar()
{
    if (Qx.kx2.stb[0])
        Qx.kx2.stb[0]->redraw();
}

QAction* line_item(TKX2Form_main* w, unsigned line)
{
    // Any value other than 0 and 1 selects the third item, so the result is never a missing entry.
    return line == 0 ? w->Menu_KESTA : line == 1 ? w->Menu_BRANOL : w->Menu_QEM;
}

// The language must be 0, 1 or 2, as it indexes the menu items. The setting is stored and saved
// first, then the texts of Qt, this window, the service windows and the oscilloscope follow.
void set_language(TKX2Form_main* w, std::uint8_t language)
{
    SetDat.language = language;
    QAction* items[3] = {w->Menu_Italiano, w->Menu_Inglese, w->Menu_Francese};
    items[language]->setChecked(true);
    utx_save_settings();
    ui_set_qt_language(language);
    KX2main_apply_texts(language);
    KX2svc_apply_texts();
    oscx_set_texts();
}

QString motor_folder()
{
    const QString f = QString::fromStdString(Qx.cm.motor_folder);
    // A folder that does not exist gives an empty string instead of being created, unlike the
    // folder for drive files.
    return !f.isEmpty() && QDir(f).exists() ? f : QString();
}
}  // namespace

// ---- drive line -------------------------------------------------------------------------

void KX2main_set_drive_line(TKX2Form_main* form, QTreeWidget* tree)
{
    // Taken from the settings and not from a parameter, so callers must write the new line into
    // SetDat.kx2_flags before they call. The result indexes the tables further down.
    const unsigned line = KX2io_line(line_of_settings());
    // The main tree goes to its top only when the line is applied to it: applying the line
    // to the drive-file window's tree (its build, a product identifier that changed while it
    // is open) leaves the main window on the page the user has open there.
    if (form && tree == form->TreeView_menu && tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
    // Done for whichever tree was passed. In the main tree this selection replaces the top item
    // chosen just above, provided the node is present.
    if (tree)
        if (QTreeWidgetItem* adv = KX2tree_find_node(tree, &KX2node_setup_avanzato))
            tree->setCurrentItem(adv);

    // The size list, the drive identifiers and the oscilloscope's variables are global and not
    // kept per tree, so they have to change together with the line.
    KX2size_active = KX2size_list_of_line(line);
    KX2drv_id_select(line);
    Qx.osc.var_list = oscxset_var_lists[line].list;
    Qx.osc.var_count = oscxset_var_lists[line].count;

    KX2tree_apply_product_line(tree, line);

    KX2main_refresh_io_panels();
    if (form) {
        KX2main_setup_io_image(form->Image_Input, KX2main_in_layout, "I.10", KX2io_tables[line][1],
                               form->GroupBox_Input);
        KX2main_setup_io_image(form->Image_Output, KX2main_out_layout, "O.0", KX2io_outputs[line],
                               form->GroupBox_Output);
    }
    // Inverting the remembered byte makes it differ from its previous value, so the images are
    // drawn for the new tables even though no input or output has changed.
    A().stat_copy[2] = std::uint8_t(~A().stat_copy[2]);
    KX2main_update_io_images((L().image_flags.load() & IMG_READY) ? 1 : 0);
    KX2main_show_current_page();
    KX2main_set_title();
}

void KX2main_follow_product_id()
{
    // Copied under data_lock and used after its release, because applying a line redraws large
    // parts of the window and should not hold up other users of the lock.
    std::uint32_t code;
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        code = L().product_code;
    }
    // Stays -1 for a code not listed, which leaves the line setting as it is.
    int line = -1;
    if (code == 787556)
        line = 0;
    else if (code == 787587)
        line = 1;
    else if (code == 787600)
        line = 2;
    if (line >= 0 && unsigned(line) != line_of_settings()) {
        SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18) | (line << 3));
        if (TKX2Form_main* w = KX2Form_main) {
            // setChecked does not emit triggered, so the menu command does not run and the line is
            // applied once, by the call below.
            line_item(w, unsigned(line))->setChecked(true);
            KX2main_set_drive_line(w, w->TreeView_menu);
            // The tree of image 1 gets the new line too when there is one. It comes second, and
            // the form test in KX2main_set_drive_line keeps this call from sending the main tree
            // to its top.
            if (QTreeWidget* file_tree = KX2tree_for_image(1))
                KX2main_set_drive_line(w, file_tree);
        }
    }
    // The size list the link chose from the identification: an unknown product
    // selects the first list.
    KX2size_active = KX2size_list_of_line(L().size_list.load());
}

// ---- whole-image send -------------------------------------------------------------------

void KX2main_prepare_send_all()
{
    _Xfer_Rec& x = L().xfer;
    // xfer_lock is taken first and data_lock inside it; code that needs both must keep this order
    // or two threads can block each other.
    std::lock_guard xl(L().xfer_lock);
    x.flags = 0x03;
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        // The whole image is copied, but the range set below starts at byte 28: 8184 - 28 = 8156
        // bytes to transfer. on_done is not touched here, so a command with its own completion
        // sets it separately.
        std::memcpy(x.image, Qx.kx2.par[0].raw, sizeof x.image);
    }
    x.start = 28;
    x.current = 28;
    x.end = 8184;
    x.total = 8156;
    x.expected = 8156;
    x.done = 0;
}

void KX2main_after_send()
{
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        // Image 2 is made equal to image 0 after a completed send. The lock ends before the
        // redraw, which does not need it.
        Qx.kx2.par[2] = Qx.kx2.par[0];
    }
    A().main_flags = std::uint8_t(A().main_flags & ~0x40);
    redraw_main_bar();
}

void KX2main_store_all()
{
    // A connected drive is enough here, whereas KX2main_BitBtn_inviaClick asks for a compatible
    // one.
    if (!answering())
        return;
    KX2main_prepare_send_all();
    KX2send_dat_show(KX2Form_main, msg3(msgm_save_all) + "!");
}

void KX2main_close_link_dialogs() { KX2e2p_close_dialogs(); }

// ---- commands ---------------------------------------------------------------------------

void KX2main_Menu_ItalianoClick(TKX2Form_main* w) { set_language(w, 0); }
void KX2main_Menu_IngleseClick(TKX2Form_main* w) { set_language(w, 1); }
void KX2main_Menu_FranceseClick(TKX2Form_main* w) { set_language(w, 2); }

void KX2main_Menu_PasswordClick(TKX2Form_main* w) { password_show(w); }

namespace {
// Shared by preview and print. Even a preview needs an installed printer, and cancelling the
// settings dialog ends the command without output.
void print_command(TKX2Form_main* w, bool preview)
{
    if (prw_printers().printer_count <= 0) {
        ui_message_box(w, msg3(msgp_no_printer_present), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return;
    }
    Qx.cm.prw.file_text.clear();
    Qx.cm.prw.preview_flag = preview ? 1 : 0;
    // A preview reads the head from a compatible drive only, a print from any connected one.
    // Without a drive the step is skipped and image 0 is printed as it is in memory.
    if (preview ? compatible() : answering())
        KX2com_read_image_head();
    if (KX2prn_run_set_dialog(w, 0))
        KX2prn_print_image(w, &Qx.kx2.par[0], 0, preview, std::string());
}
}  // namespace

void KX2main_BitBtn_previewClick(TKX2Form_main* w) { print_command(w, true); }
void KX2main_BitBtn_printClick(TKX2Form_main* w) { print_command(w, false); }
void KX2main_Menu_Ver_DriveClick(TKX2Form_main* w) { about_show(w); }
void KX2main_Menu_MonitorI2tClick(TKX2Form_main*) { KX2monitor_i2t_show(); }
void KX2main_Menu_TerminalClick(TKX2Form_main*) { KX2terminal_show(); }
void KX2main_BitBtn_statoClick(TKX2Form_main*) { KX2allarmi_show(); }

// ---- service windows ----------------------------------------------------------------------

namespace {
// What the password dialog does in this window.
void password_show_flash()
{
    // The password dialog calls this through password_family, so the window is looked up at the
    // time of the call.
    if (KX2Form_main)
        KX2Form_main->FlashWrite->setVisible(true);
}

void password_add_reserved()
{
    TKX2Form_main* w = KX2Form_main;
    if (!w)
        return;
    QTreeWidget* tree = w->TreeView_menu;
    // Painting is off while nodes are added, so the tree is drawn once at the end. Each path past
    // this point must reach the line that turns updates on again.
    tree->setUpdatesEnabled(false);
    // In Qt a negative delay means that automatic expansion is off, so the sign tells whether it
    // has to be turned on again afterwards.
    const bool auto_expand = tree->autoExpandDelay() >= 0;
    tree->setAutoExpandDelay(-1);
    // The first node of the reserved list stands for the whole list: if it is found, the list was
    // added before and a repeated password adds no duplicates.
    if (!KX2tree_find_node(tree, KX2tree_reserved_list[0])) {
        int depth = 0;
        // Without the blocker, a selection change caused by the insertion would reach
        // KX2main_TreeView_menuChange while the tree is half built.
        const QSignalBlocker block(tree);
        if (QTreeWidgetItem* added = KX2tree_add_list(tree, KX2tree_reserved_list, nullptr, depth, 0))
            added->setExpanded(true);
    }
    if (auto_expand)
        tree->setAutoExpandDelay(0);
    tree->setUpdatesEnabled(true);
}

void password_service_opened()
{
    if (TKX2Form_main* w = KX2Form_main) {
        // The line is unchanged; applying it again brings the tree, the I/O panels and the current
        // page in step with the opened service mode.
        KX2main_set_drive_line(w, w->TreeView_menu);
        w->Menu_Monitor->menuAction()->setVisible(true);
    }
}

void send_dialog(QWidget* parent, const QString& title, const QString& warning)
{
    KX2send_drive_show(parent, title, warning);
}

bool load_drive_file(QWidget* parent, const QString& path, std::uint8_t* image)
{
    return KX2drvfile_load(parent, path, image);
}

void reshow_page_after_send()
{
    if (!Qx.kx2.cur_node[0])
        return;
    // The subtree is updated only when the bus type of image 0 no longer matches the one the tree
    // shows. As after a default send, the selection moves to the top first.
    if (A().bus_type[0] != KX2tree_bus_type(0)) {
        if (TKX2Form_main* w = KX2Form_main; w && w->TreeView_menu->topLevelItemCount() > 0)
            w->TreeView_menu->setCurrentItem(w->TreeView_menu->topLevelItem(0));
        KX2tree_update_bus(0);
    }
    // The page is switched before its values are shown, so that they land on the page that belongs
    // to the current selection.
    if (TKX2Form_main* w = KX2Form_main)
        KX2main_switch_page(0, w->ScrollBox_Menu);
    KX2main_show_current_page();
}

// What the oscilloscope hands over to this family: the positioning test, and the loop
// pages that its PID window re-shows after a gain change.
void install_oscx_links()
{
    oscx_links.open_pos_test = KX2pos_open_test;
    oscx_links.close_pos_test = KX2pos_close_test;
    // Gains changed in the oscilloscope matter to three pages only. Any other page, or a drive
    // file as the current image, is left alone so that the user's view there is not reset.
    oscx_links.refresh_loop_page = [] {
        const _Page_Node* node = Qx.kx2.cur_node[0];
        if (Qx.kx2.cur_image == 0 && (node == &KX2node_pid_cor || node == &KX2node_pid_vel || node == &KX2node_pid_pos))
            KX2main_show_current_page();
    };
}

// The service windows and what they use of this window, for as long as it exists.
// Runs `what` from the event loop once `w` has painted itself for the first time: work
// the window does not need to show itself waits until it is on the screen.
class AfterFirstPaint : public QObject {
public:
    // The window is the parent, so a window destroyed before its first paint takes this object and
    // the pending work with it.
    AfterFirstPaint(QWidget* w, std::function<void()> what) : QObject(w), what_(std::move(what))
    {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The filter sees the event before the window does, so the painting has not happened yet;
        // the zero timer puts the work behind it in the event loop. Removing the filter first
        // makes this happen once, and deleteLater is used because the object is still inside its
        // own method.
        if (e->type() == QEvent::Paint && o == parent()) {
            o->removeEventFilter(this);
            QTimer::singleShot(0, o, std::move(what_));
            deleteLater();
        }
        // False lets the event through; true would swallow the window's paint.
        return false;
    }

private:
    std::function<void()> what_;
};

void run_after_first_paint(QWidget* w, std::function<void()> what) { new AfterFirstPaint(w, std::move(what)); }

void install_service(TKX2Form_main* w)
{
    // The hooks are filled before the commands are connected, so a command that opens a service
    // window finds them in place.
    install_oscx_links();
    KX2svc_hooks.disconnect = KX2main_disconnect;
    KX2svc_hooks.follow_product_id = KX2main_follow_product_id;
    KX2svc_hooks.reshow_page = reshow_page_after_send;
    KX2svc_hooks.send_dialog = send_dialog;
    KX2svc_hooks.load_drive_file = load_drive_file;
    KX2send_hooks.draw_com_state = KX2stb_draw_com_state;
    KX2send_hooks.draw_alarm_state = KX2stb_draw_alarm_state;
    KX2svc_hooks.draw_com_cell = KX2main_draw_com_cell;
    KX2svc_hooks.draw_drive_cell = KX2main_draw_drive_cell;
    KX2main_install_io_hooks(true);
    // Filled by position, as are the two tables below, so the order must match the fields of the
    // structures.
    KX2motore_hooks = {KX2main_update_drive_buttons, KX2main_show_units};
    KX2pid_pos_hooks = {[] { KX2main_update_live_values(1); }};
    password_family[1] = {password_show_flash, password_add_reserved, password_service_opened};
    // A second receiver on Timer_com beside the window's own handler; it stops with the timer and
    // ends with the window.
    QObject::connect(w->Timer_com, &QTimer::timeout, w, [] {
        KX2e2p_close_e2p_chks();
        KX2e2p_close_e2p_offset();
        KX2terminal_poll();
    });
    // Created hidden once the window has shown itself (its records are set up by then);
    // their own show functions create them when asked for earlier.
    run_after_first_paint(w, [] {
        KX2terminal_create();
        KX2allarmi_create();
    });
    // destroyed is emitted from the QObject destructor, when the TKX2Form_main part no longer
    // exists, so the handler works on globals and does not touch w. The service windows go first;
    // then the hooks are emptied, those of the calibration windows included, so that no later call
    // leads into the deleted window.
    QObject::connect(w, &QObject::destroyed, [] {
        KX2terminal_destroy();
        KX2allarmi_destroy();
        KX2monitor_i2t_destroy();
        oscx_destroy();
        oscx_links = {};
        KX2svc_hooks = {};
        KX2motore_hooks = {};
        KX2pid_pos_hooks = {};
        KX2send_hooks = {};
        KX2calib_hooks = {};
        KX2main_install_io_hooks(false);
        password_family[1] = {};
    });
}
}  // namespace

void KX2main_BitBtn_oscxClick(TKX2Form_main* w)
{
    // The positioning test is hidden, not destroyed, before the oscilloscope comes up; the
    // oscilloscope can open it through oscx_links.
    if (KX2Form_pos_quote_test)
        KX2Form_pos_quote_test->hide();
    oscx_show(w, {KX2stb_draw_com_state, KX2stb_draw_alarm_state, KX2stb_draw_drive_state});
    KX2main_show_current_page();
}

void KX2main_BitBtn_oscx_openClick(TKX2Form_main* w)
{
    oscx_load_dat_run(w);
    KX2main_show_current_page();
}

// Goes through the same function as the timer, so the open flag is set and the boot loader check
// does not open a second firmware window.
void KX2main_FlashWriteClick(TKX2Form_main* w) { KX2main_show_flash_window(w); }

void KX2main_BitBtn_loadClick(TKX2Form_main* w)
{
    UiFileRequest r;
    r.caption = msg3(msg_open);
    r.filter = "*.mot;*.cdx (*.mot *.cdx)";
    const QString name = ui_file_dialog(w, r);
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    const QByteArray path = name.toLocal8Bit();
    // Clearing the buffer and copying at most its size minus one keeps a zero at the end: in a
    // buffer of N bytes a path of N or more is cut to N - 1.
    std::memset(SetDat.kx2_fw_path, 0, sizeof SetDat.kx2_fw_path);
    std::memcpy(SetDat.kx2_fw_path, path.constData(),
                std::min<std::size_t>(std::size_t(path.size()), sizeof SetDat.kx2_fw_path - 1));
    utx_save_settings();
    // The length comes from strnlen, which stops at the first zero or at the end of the buffer, so
    // the unused bytes do not become part of the string.
    KX2flash_load_file(std::string(SetDat.kx2_fw_path, strnlen(SetDat.kx2_fw_path, sizeof SetDat.kx2_fw_path)), true);
}

void KX2main_BitBtn_progClick(TKX2Form_main*) { KX2usb_start_prog_flash(); }

void KX2main_BitBtn_RClick(TKX2Form_main*)
{
    // Set before the start so that the run finds it; fetch_or leaves the other bits as they are.
    KX2fw_run().cdx_flags.fetch_or(FWCDX_LEAVE);
    KX2usb_start_prog_flash();
}

void KX2main_BitBtn_FClick(TKX2Form_main* w, int n)
{
    // F4 goes straight to a preview of image 0 with print_set 3, without the settings dialog. F7
    // toggles the connection. The remaining numbers do nothing.
    if (n == 4) {
        Qx.cm.prw.print_set = 3;
        Qx.cm.prw.preview_flag = 1;
        KX2prn_print_image(w, &Qx.kx2.par[0], 0, true, std::string());
    } else if (n == 7) {
        // Link state and button state must agree. While a connection is being made, with no answer
        // yet and the connect button already disabled, F7 has no effect and cannot start a second
        // one.
        if (!answering() && w->BitBtn_connect->isEnabled())
            KX2main_connect(1);
        else if (answering() && !w->BitBtn_connect->isEnabled())
            KX2main_disconnect();
    }
}

void KX2main_Menu_Autosalva1Click(TKX2Form_main* w)
{
    // Qt flips a checkable item before it emits triggered, so isChecked is already the new state.
    // The flag is bit 1 alone: 0x08 becomes 0x0A when switched on, and the product line in bits 3
    // and 4 stays.
    if (w->Menu_Autosalva1->isChecked())
        SetDat.kx2_flags |= 0x02;
    else
        SetDat.kx2_flags = std::uint8_t(SetDat.kx2_flags & ~0x02);
    redraw_main_bar();
}

void KX2main_Menu_LineClick(TKX2Form_main* w, unsigned line)
{
    SetDat.kx2_flags = std::uint8_t((SetDat.kx2_flags & ~0x18) | ((line & 3) << 3));
    line_item(w, line)->setChecked(true);
    utx_save_settings();
    KX2main_set_drive_line(w, w->TreeView_menu);
    KX2main_show_current_page();
}

void KX2main_BitBtn_open_dati_drive_defClick(TKX2Form_main* w)
{
    Qx.kx2.cur_image = 1;
    // Image 1 is filled with the defaults for the current size and voltage class, so image 0 is
    // not affected. The cleared file name belongs with it, as this data comes from no file.
    KX2init_axis_blocks(&Qx.kx2.par[1], A().size_code, A().voltage_class);
    Qx.kx2.drive_file_name.clear();
    KX2main_show_drive_file_window(w);
}

void KX2main_BitBtn_open_dati_motor_defClick(TKX2Form_main* w)
{
    KX2init_motor_block(Qx.kx2.motor_block);
    // Block and saved copy start out equal, which gives the editor a reference for what has been
    // changed since.
    std::memcpy(Qx.kx2.motor_saved, Qx.kx2.motor_block, sizeof Qx.kx2.motor_saved);
    Qx.kx2.motor_file_name.clear();
    KX2motor_run_editor(w);
}

void KX2main_BitBtn_salva_dati_motorClick(TKX2Form_main* w)
{
    UiFileRequest r;
    r.save = true;
    r.caption = msg3(msg_save);
    r.folder = motor_folder();
    r.filter = "*.mot (*.mot)";
    const QString name = ui_file_dialog(w, r);
    if (name.isEmpty())
        return;
    // Only the motor block is copied out of image 0 under the lock; the file is then written from
    // the local copy with the lock released.
    std::uint8_t block[KX2FILE_MOTOR_BLOCK];
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        std::memcpy(block, Qx.kx2.par[0].raw + KX2FILE_MOTOR_OFF, sizeof block);
    }
    if (KX2main_write_motor_file(name, block))
        ui_message_box(w, msg3(msgm_data_saved) + " !", msg3(msg_caption_attention), UI_ICON_INFO, UI_OK);
}

void KX2main_BitBtn_load_dati_motorClick(TKX2Form_main* w)
{
    UiFileRequest r;
    r.caption = msg3(msg_open);
    r.folder = motor_folder();
    r.filter = "*.mot (*.mot)";
    const QString name = ui_file_dialog(w, r);
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    // A file that cannot be opened ends the command here: the saved copy keeps its contents and
    // the editor does not start.
    if (!KX2motor_open_file(w, name, Qx.kx2.motor_block))
        return;
    std::memcpy(Qx.kx2.motor_saved, Qx.kx2.motor_block, sizeof Qx.kx2.motor_saved);
    KX2motor_run_editor(w);
}

void KX2main_BitBtn_inviaClick(TKX2Form_main* w)
{
    if (!compatible())
        return;
    KX2main_prepare_send_all();
    // Set after the record is prepared and before the send window opens, so the completion is in
    // place when the transfer ends.
    L().xfer.on_done = KX2main_after_send;
    KX2send_drive_show(w, msg3(msgm_save_all), QStringLiteral("      "), msg3(msgm_rewrite_all));
}

void KX2main_BitBtn_tar_sensor_posClick(TKX2Form_main* w) { KX2calib_open_pos_sensor(w); }

void KX2main_connect_commands(TKX2Form_main* w)
{
    // Connected once per window, however often it is called.
    if (!w || w->property("kx2_commands").toBool())
        return;
    // A dynamic property keeps the mark on the window itself, so a window created later starts
    // without it and gets its own connections.
    w->setProperty("kx2_commands", true);
    install_service(w);
    auto on = [w](QAction* a, void (*f)(TKX2Form_main*)) {
        QObject::connect(a, &QAction::triggered, w, [w, f] { f(w); });
    };
    auto click = [w](QToolButton* b, void (*f)(TKX2Form_main*)) {
        QObject::connect(b, &QToolButton::clicked, w, [w, f] { f(w); });
    };
    click(w->BitBtn_connect, KX2main_BitBtn_connectClick);
    click(w->BitBtn_disconnect, KX2main_BitBtn_disconnectClick);
    // activated is emitted for a choice by the user only, so filling the list or setting its index
    // from code does not run the handler.
    QObject::connect(w->ComboBox_usb_com, &QComboBox::activated, w,
                     [w](int i) { KX2main_ComboBox_usb_comChange(w, i); });
    QObject::connect(w->ComboBox_DevType, &QComboBox::activated, w,
                     [w](int i) { KX2main_ComboBox_DevTypeChange(w, i); });
    // Unlike the combo boxes, the tree also reports selections made by code, so the setCurrentItem
    // calls in this unit change the page as a click would.
    QObject::connect(w->TreeView_menu, &QTreeWidget::itemSelectionChanged, w, [w] { KX2main_TreeView_menuChange(w); });
    on(w->Menu_Italiano, KX2main_Menu_ItalianoClick);
    on(w->Menu_Inglese, KX2main_Menu_IngleseClick);
    on(w->Menu_Francese, KX2main_Menu_FranceseClick);
    on(w->Menu_Password, KX2main_Menu_PasswordClick);
    on(w->Menu_AnteprimadiStampa, KX2main_BitBtn_previewClick);
    on(w->Menu_Stampa, KX2main_BitBtn_printClick);
    on(w->Menu_Ver_Drive, KX2main_Menu_Ver_DriveClick);
    on(w->Menu_MonitorI2t, KX2main_Menu_MonitorI2tClick);
    on(w->Menu_Terminal, KX2main_Menu_TerminalClick);
    on(w->FlashWrite, KX2main_FlashWriteClick);
    on(w->Menu_Autosalva1, KX2main_Menu_Autosalva1Click);
    // These lambdas capture nothing and so convert to the plain function pointer that on expects;
    // the line number is fixed inside.
    on(w->Menu_KESTA, [](TKX2Form_main* f) { KX2main_Menu_LineClick(f, 0); });
    on(w->Menu_BRANOL, [](TKX2Form_main* f) { KX2main_Menu_LineClick(f, 1); });
    on(w->Menu_QEM, [](TKX2Form_main* f) { KX2main_Menu_LineClick(f, 2); });
    on(w->Menu_Salva_Motore, KX2main_BitBtn_salva_dati_motorClick);
    on(w->Menu_Carica_Motore, KX2main_BitBtn_load_dati_motorClick);
    click(w->BitBtn_preview, KX2main_BitBtn_previewClick);
    click(w->BitBtn_print, KX2main_BitBtn_printClick);
    click(w->BitBtn_Terminal, KX2main_Menu_TerminalClick);
    click(w->BitBtn_stato, KX2main_BitBtn_statoClick);
    click(w->BitBtn_oscx, KX2main_BitBtn_oscxClick);
    click(w->BitBtn_oscx_open, KX2main_BitBtn_oscx_openClick);
    click(w->BitBtn_load, KX2main_BitBtn_loadClick);
    click(w->BitBtn_prog, KX2main_BitBtn_progClick);
    click(w->BitBtn_R, KX2main_BitBtn_RClick);
    click(w->BitBtn_open_dati_drive_def, KX2main_BitBtn_open_dati_drive_defClick);
    click(w->BitBtn_open_dati_motor_def, KX2main_BitBtn_open_dati_motor_defClick);
    click(w->BitBtn_salva_dati_motor, KX2main_BitBtn_salva_dati_motorClick);
    click(w->BitBtn_load_dati_motor, KX2main_BitBtn_load_dati_motorClick);
    click(w->BitBtn_invia, KX2main_BitBtn_inviaClick);
    click(w->BitBtn_tar_sensor_pos, KX2main_BitBtn_tar_sensor_posClick);
    on(w->Menu_tar_sensor_pos, KX2main_BitBtn_tar_sensor_posClick);
    KX2main_connect_file_commands(w);
    KX2azzera_hooks.draw_com_state = KX2stb_draw_com_state;
    KX2azzera_hooks.draw_alarm_state = KX2stb_draw_alarm_state;
    // The terminal opens over the main window's own command, and the parent passed in is ignored.
    // Without a main window nothing happens.
    KX2azzera_hooks.open_terminal = [](QWidget*) {
        if (KX2Form_main)
            KX2main_Menu_TerminalClick(KX2Form_main);
    };
    KX2main_connect_calib_hooks();
    KX2main_connect_flash_hooks(w);
    // The array counts from 0 and the handler from 1: BitBtn_F[3] calls it with n = 4.
    for (int i = 0; i < 7; ++i)
        QObject::connect(w->BitBtn_F[i], &QToolButton::clicked, w, [w, i] { KX2main_BitBtn_FClick(w, i + 1); });
    KX2main_create_remote_panel(w);
    // The control state is global and outlives a window, so a new one clears what the previous one
    // left, such as the time of the last close.
    KX2main_ctrl_reset();
    // clicked arrives after the button has flipped, which KX2main_SpeedButton_ioClick relies on
    // when it reads isChecked. Here the index is the input number, 0 to 10, without an offset.
    for (int i = 0; i < 11; ++i)
        QObject::connect(w->SpeedButton_io[i], &QToolButton::clicked, w, [w, i] { KX2main_SpeedButton_ioClick(w, i); });
}

// What the calibration and test windows take from the main window.
void KX2main_connect_calib_hooks()
{
    KX2CalibHooks& h = KX2calib_hooks;
    h.draw_com_cell = KX2main_draw_com_cell;
    h.draw_drive_cell = KX2main_draw_drive_cell;
    h.draw_drive_state = KX2stb_draw_drive_state;
    h.update_tree_bus = [](int image) { KX2tree_update_bus(image); };
    h.show_current_page = KX2main_show_current_page;
    // The feedback page follows what a calibration or zeroing changed in image 0.
    h.show_feedback_values = [](int image) { page_show_values(&KX2node_mot_feedback, image); };
    KX2azzera_hooks.show_hall_offset = KX2mot_feedback_show_hall_offset;
    h.refresh_io_panels = KX2main_refresh_io_panels;
    // Null for a number outside 0 to 10 or when the main window is gone, so a caller has to test
    // the result. The remote button and the input toolbar follow the same rule.
    h.io_button = [](int n) -> QToolButton* {
        return KX2Form_main && n >= 0 && n <= 10 ? KX2Form_main->SpeedButton_io[std::size_t(n)] : nullptr;
    };
    h.io_click = [](int n) {
        if (KX2Form_main)
            KX2main_SpeedButton_ioClick(KX2Form_main, n);
    };
    h.remote_button = []() -> QToolButton* { return KX2Form_main ? KX2Form_main->SpeedButton_bus_remote : nullptr; };
    h.io_bar = []() -> QWidget* { return KX2Form_main ? KX2Form_main->ToolBar_inputs : nullptr; };
}

// The firmware update: the flash window's hooks, the loader steps of the link, the
// file line of the service panel and, in the debug service mode, the file watch.
void KX2main_connect_flash_hooks(TKX2Form_main* w)
{
    // The firmware run is reset before the link and the window hooks are installed, so a new
    // window does not begin with the state of an earlier one.
    KX2fw_reset();
    KX2flash_install_link();
    // Connects with mode 0, while F7 in the service panel uses mode 1.
    KX2flash_win_hooks.connect_flash = [] { KX2main_connect(0); };
    KX2flash_win_hooks.disconnect = KX2main_disconnect;
    KX2flash_win_hooks.clear_bus_ctrl_word = KX2main_clear_bus_ctrl_word;
    // Clears the low four bits only: 0x4F becomes 0x40, so the bit that KX2main_after_send clears
    // is kept.
    KX2flash_win_hooks.clear_remote_flags = [] { A().main_flags &= std::uint8_t(~0x0F); };
    KX2flash_win_hooks.draw_com_cell = KX2main_draw_com_cell;
    KX2flash_win_hooks.drive_size = [] { return A().size_code; };
    KX2flash_win_hooks.voltage_class = [] { return A().voltage_class; };
    KX2flash_hooks.redraw_main_file_line = [] {
        if (TKX2Form_main* m = KX2Form_main) {
            // Drawn into the stored picture first; update then schedules the repaint that brings
            // it to the screen.
            KX2flash_draw_file_state(m->Image_filedat_flashx->picture());
            m->Image_filedat_flashx->update();
        }
    };
    // The mode is tested at each tick and not when connecting, so the watch follows boot_debug if
    // it changes while the window is open.
    QObject::connect(w->Timer_com, &QTimer::timeout, w, [] {
        if (Qx.cm.boot_debug)
            KX2flash_watch_file();
    });
    // Runs in addition to the destroyed handler of install_service. The function pointers of the
    // link are cleared too, so that it no longer calls into the firmware update once the window is
    // gone.
    QObject::connect(w, &QObject::destroyed, [] {
        KX2flash_win_hooks = {};
        KX2flash_hooks.redraw_main_file_line = nullptr;
        KX2usb_run_cdx_step = nullptr;
        KX2com_ident_hook = nullptr;
    });
}
