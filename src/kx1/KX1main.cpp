// KX1 main window: lifecycle, connection, the two 30 ms timers and the close handshake.
#include "kx1/KX1main.h"
#include "kx1/KX1main_remote.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QScreen>
#include <QSignalBlocker>
#include <cstring>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Password.h"
#include "core/Stbarx.h"
#include "core/Utx.h"
#include "core/Vpage.h"
#include "controls/MemoUpDwx.h"
#include "kx1/KX1Allarmi.h"
#include "kx1/KX1Form_e2p_offset_erx.h"
#include "kx1/KX1Terminal.h"
#include "kx1/pages/KX1Frm_mot_feedback.h"
#include "kx1/pages/KX1Frm_motore.h"
#include "kx1/zeroing/KX1azzera.h"
#include "kx1/KX1monitor_i2t.h"
#include "kx1/KX1send_dat.h"
#include "kx1/KX1tree.h"
#include "kx1/files/KX1dattxrx.h"
#include "kx1/flash/KX1FlashSH.h"
#include "kx1/flash/KX1Form_com_off.h"
#include "flash/Fwrun_kx1.h"
#include "flash/Fwwatch_kx1.h"
#include "link/Busx.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx1init.h"
#include "model/Kx1size.h"
#include "oscx/Oscx.h"
#include "platform/Qtlang.h"
#include "platform/Uix.h"
#include "oscx/Oscxset.h"
#include "platform/Uiform.h"

TKX1Form_main* KX1Form_main = nullptr;

const char* const KX1msg_no_port[3] = {"ERRORE: porta seriale assente!", "ERROR: No serial Port!",
                                       "ERREUR: Il n'y a pas de port s\u00e9rie!"};
const char* const KX1msg_port_error[3] = {"ERRORE Impostazione Seriale", "ERROR Serial Port Setting",
                                          "ERREUR Configuration Port S\u00e9rie"};
const char* const KX1msg_save_data[3] = {"Salvare i dati?", "Save the data?", "Enregistrer les donn\u00e9es?"};

using kx1::L;
using kx1::M;

namespace {
const char* const msg_save_all[3] = {"salva tutti dati", "Saves all data", "Enregistre toutes les donn\u00e9es"};
const char* const devtype_items[2] = {"1)Kesta/Branol", "2)Ks/Brn Vex - QEM"};

// Main flags (link.main_state).
constexpr std::uint8_t MAIN_PC_REQUESTS = 0x07, MAIN_DATA_CHANGED = 0x20;

void grey_combo(QComboBox* c, bool enabled)
{
    c->setEnabled(enabled);
    ui_set_font_color(c, enabled ? CL_WINDOWTEXT : CL_GRAY);
}

void warn(const char* const* text)
{
    ui_message_box(KX1Form_main, msg_qtext(text, 0), msg_qtext(msg_caption_attention, 0), UI_ICON_WARNING, UI_OK);
}

// The line is kept in bits 3 and 4 of the settings flags: 0x0A gives 1. Writers clear both bits
// with the mask 0x18 before they set a new line.
unsigned drive_line() { return (SetDat.kx1_flags >> 3) & 3; }

void apply_drive_line_hook(QTreeWidget* tree) { KX1main_set_drive_line(tree); }

// What an accepted password opens in this window.
void password_show_flash()
{
    if (KX1Form_main)
        KX1Form_main->FlashWrite->setVisible(true);
}

// Adds the reserved branch to the tree once: when its node is already there, a password accepted
// again changes nothing. The drive line is applied afterwards so that the new nodes follow it too.
void password_add_reserved()
{
    TKX1Form_main* w = KX1Form_main;
    if (!w || KX1tree_find_node(w->TreeView_menu, &KX1node_taglia_drive))
        return;
    int depth = 0;
    if (QTreeWidgetItem* it = KX1tree_add_list(w->TreeView_menu, KX1tree_reserved_list, nullptr, depth, 0))
        it->setExpanded(true);
    if (QTreeWidgetItem* it = KX1tree_find_node(w->TreeView_menu, &KX1node_taglia_drive))
        it->setExpanded(true);
    KX1main_set_drive_line(w->TreeView_menu);
}
}  // namespace

TKX1Form_main::TKX1Form_main(QWidget* owner) : KX1first_show(owner, 0)
{
    setObjectName("KX1Form_main");
    // The family window's own layout is replaced by the window's.
    delete layout();
    create_controls();
    create_menus();
    connect(Timer_com, &QTimer::timeout, this, &TKX1Form_main::Timer_comTimer);
    connect(Timer_ctrl, &QTimer::timeout, this, &TKX1Form_main::Timer_ctrlTimer);
    connect(Menu_Exit, &QAction::triggered, this, &QDialog::close);
    connect(BitBtn_connect, &QToolButton::clicked, this, [] { KX1main_connect(1); });
    connect(BitBtn_disconnect, &QToolButton::clicked, this, [] {
        if (KX1main_ask_save())
            KX1main_disconnect();
    });
    connect(ComboBox_porta_com, &QComboBox::currentIndexChanged, this, [this] {
        // Without ports the combo holds no port name, and storing its text would overwrite the
        // port kept in the settings.
        if (L().ports.count == 0)
            return;
        const QByteArray name = ComboBox_porta_com->currentText().toLatin1();
        std::memset(SetDat.com_port, 0, sizeof SetDat.com_port);
        // The field was zeroed and at most its size less one is copied, so the name stays
        // terminated; a longer one is cut.
        std::memcpy(SetDat.com_port, name.constData(), std::min<std::size_t>(name.size(), sizeof SetDat.com_port - 1));
        utx_save_settings();
    });
    // The tree of image 0, whatever image a drive-file window shows meanwhile.
    connect(TreeView_menu, &QTreeWidget::currentItemChanged, this, [this] { KX1main_show_page(0, ScrollBox_Menu); });
    // A click on the item that is already current does not change the current item, so this second
    // connection is what shows its page again.
    connect(TreeView_menu, &QTreeWidget::itemClicked, this, [this] { KX1main_show_page(0, ScrollBox_Menu); });
    connect(Menu_Italiano, &QAction::triggered, this, [] { KX1main_language(0); });
    connect(Menu_Inglese, &QAction::triggered, this, [] { KX1main_language(1); });
    connect(Menu_Francese, &QAction::triggered, this, [] { KX1main_language(2); });
    auto choose_line = [this](unsigned line) {
        SetDat.kx1_flags = std::uint8_t((SetDat.kx1_flags & ~0x18) | (line << 3));
        Menu_KESTA1->setChecked(line == 0);
        Menu_BRANOL1->setChecked(line != 0);
        utx_save_settings();
        KX1main_set_drive_line(TreeView_menu);
        KX1main_refresh_page();
    };
    connect(Menu_KESTA1, &QAction::triggered, this, [choose_line] { choose_line(0); });
    connect(Menu_BRANOL1, &QAction::triggered, this, [choose_line] { choose_line(1); });
    connect(Menu_Autosalva1, &QAction::triggered, this, [](bool on) {
        // While this bit is set, KX1main_ask_save lets a disconnect or close go on without asking.
        SetDat.kx1_flags = std::uint8_t(on ? SetDat.kx1_flags | 0x02 : SetDat.kx1_flags & ~0x02);
        if (M().stb)
            M().stb->redraw();
    });
    // Set once the controls exist and before FormCreate, because the free functions of this window
    // reach it through this pointer.
    KX1Form_main = this;
    password_family[0] = {password_show_flash, password_add_reserved, nullptr};
    FormCreate();
}

TKX1Form_main::~TKX1Form_main()
{
    // A window deleted without closing still leaves the link stopped and the bar freed.
    if (threads_)
        KX1ser_stop();
    KX1term_destroy();
    KX1monitor_i2t_destroy();
    KX1main_destroy_page(0);
    stbar_delete_bar(&M().stb);
    // The view, hooks and password entries lead to this window or its widgets, so they are taken
    // back before the widgets are deleted.
    KX1tree_set_view(0, nullptr);
    M().tree_bus_type[0] = 0xFFFF;  // no tree built
    KX1tree_set_drive_line_hook(nullptr);
    oscx_links = {};
    password_family[0] = {};
    KX1flash_win_hooks = {};
    ui_forget(KX1Form_main, this);
}

// Puts the shared state into its starting condition once per window, before it is shown. The
// globals are reset first, then the hooks, tables and default images are set up, and only then are
// the link threads started, since they work on the same state.
void TKX1Form_main::FormCreate()
{
    globvar_reset(Qx.kx1);
    KX1fw_reset();
    KX1flash_install_link();
    KX1flash_win_hooks.connect = KX1main_connect;
    KX1flash_win_hooks.disconnect = KX1main_disconnect;
    KX1flash_win_hooks.draw_com_cell = KX1main_draw_com_cell;
    KX1flash_win_hooks.port_combo = [] { return KX1Form_main ? KX1Form_main->ComboBox_porta_com : nullptr; };
    KX1term_create();
    KX1ser_init_globals();
    KX1drv_id_select(0);
    L().link_mode = 1;
    L().req_mode = 1;
    M().port_baud_shown = 0xFFFFFFFF;
    KX1bus_sort_tables();
    KX1size_sort_lists();
    busx_install_edit_lookups();
    Qx.osc.cfg = SetDat.osc_kx1;
    M().drive_type = 787544;
    // Images 0 to 3 get default values for size 0 and class 0, so they hold a defined content
    // before a drive has been read.
    for (int i = 0; i < 4; ++i)
        KX1init_drive_data(Qx.kx1.par[i], 0, 0);
    M().output_count[0] = 2;
    M().output_count[1] = 3;
    M().tree_bus_type[0] = M().tree_bus_type[1] = 0xFFFF;
    KX1ser_enum_ports(L().ports);
    L().last_enum = clock_now_ms();
    {
        // Filling the combo changes its index. Without the blocker the connected handler would
        // store that entry over the port saved in the settings.
        const QSignalBlocker block(ComboBox_porta_com);
        KX1ser_fill_port_combo(ComboBox_porta_com, L().ports);
    }
    KX1ser_start_threads();
    threads_ = true;
    // KX1main_connect opens the port with this rate, so each start of the window begins at 57600
    // whatever the settings held.
    SetDat.baud_rate = 57600;
    KX1tree_set_view(0, TreeView_menu);
    KX1tree_set_drive_line_hook(apply_drive_line_hook);
    KX1azzera_hooks.draw_com_cell = KX1stb_draw_com_cell;
    KX1azzera_hooks.draw_alarm_cell = KX1stb_draw_alarm_cell;
    KX1azzera_hooks.open_terminal = [](QWidget*) { KX1term_show(); };
    KX1azzera_hooks.show_motor_edits = KX1motore_show_edits;
    KX1main_install_commissioning_hooks();
    KX1azzera_hooks.show_feedback_values = KX1mot_feedback_show_values;
    KX1azzera_hooks.show_hall_offset = KX1mot_feedback_show_hall_offset;
}

void TKX1Form_main::FormShow()
{
    // KX1main_flash_refresh looks at the firmware file only while this flag is set.
    KX1fw_img().watch_flag = 0;
    {
        const QSignalBlocker block(ComboBox_DevType);
        ComboBox_DevType->clear();
        for (const char* t : devtype_items)
            ComboBox_DevType->addItem(QString::fromUtf8(t));
        ComboBox_DevType->setCurrentIndex(0);
    }
    Menu_Italiano->setChecked(SetDat.language == 0);
    Menu_Inglese->setChecked(SetDat.language == 1);
    Menu_Francese->setChecked(SetDat.language == 2);
    Menu_KESTA1->setChecked(drive_line() == 0);
    Menu_BRANOL1->setChecked(drive_line() == 1);
    Menu_Terminal->setVisible(false);
    Menu_Monitor->menuAction()->setVisible(false);
    // The restricted controls are hidden first and then opened by the access rights, so a window
    // without the service switch starts with access 0 and without them.
    FlashWrite->setVisible(false);
    if (familywin_service_switch()) {
        Qx.cm.access = familywin_switch_access();
        Menu_Monitor->menuAction()->setVisible(true);
    } else {
        Qx.cm.access = 0;
    }
    FlashWrite->setVisible((Qx.cm.access & ACCESS_FLASH) != 0);
    KX1tree_rebuild(TreeView_menu, KX1tree_root_list, nullptr, 0);
    KX1main_show_page(Qx.kx1.cur_image, ScrollBox_Menu);
    Menu_Autosalva1->setChecked(SetDat.kx1_flags & 0x02);
    L().flags |= 0x10;  // status display to be renewed
    if (QScreen* s = screen(); s && int(s->logicalDotsPerInch()) != 96) {
        for (QLabel* l : {Panel_speed, Panel_corr, Panel_giri, Panel_offset_giro, Panel_pos_mis, Panel_radtemp}) {
            QFont f = l->font();
            f.setPointSize(8);
            l->setFont(f);
        }
    }
    SpeedButton_bus_remote->setChecked(false);
    KX1main_sync_remote(0);
    KX1main_show_control_type();
    KX1main_size_io_images();
    KX1main_set_texts(set_language());
    KX1main_update_drive_buttons(0);
    M().stb = new Stbarx(PanelMainStb, KX1main_stb_cells, 1);
    // The place kept in the settings, once the texts give the tool bars their widths.
    familywin_restore(this, FAMILYWIN_MAIN,
                      familywin_size_for_page(this, ScrollBox_Menu, KX1tree_widest_page, page_first_size.height()));
    // The timers start last because their handlers use the tree, the page and the status bar built
    // above.
    Timer_com->start();
    Timer_ctrl->start();
}

// Opens the selected port in the given link mode. All state of the previous drive is dropped
// before the port is opened, so that old flags, queued requests or status values are not taken for
// those of the new drive. The controls are switched over only after the port has opened; a failure
// leaves the connect button usable for another try.
void KX1main_connect(int mode)
{
    TKX1Form_main* w = KX1Form_main;
    if (w)
        w->SpeedButton_bus_remote->setChecked(false);
    if (L().ports.count == 0) {
        warn(KX1msg_no_port);
        return;
    }
    if (w) {
        const QByteArray name = w->ComboBox_porta_com->currentText().toLatin1();
        std::memset(SetDat.com_port, 0, sizeof SetDat.com_port);
        std::memcpy(SetDat.com_port, name.constData(), std::min<std::size_t>(name.size(), sizeof SetDat.com_port - 1));
    }
    utx_save_settings();
    L().flags &= std::uint8_t(~(KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE | 0x40));
    L().image_flags &= std::uint8_t(~(0x01 | KX1_IMG_READY));
    L().main_state &= std::uint8_t(~MAIN_DATA_CHANGED);
    L().flash_state &= std::uint8_t(~0x08);
    KX1ser_queue_clear();
    M().port_baud_shown = 0xFFFFFFFF;
    {
        // The status record is replaced under rec_lock, the lock KX1e2p_check_alarms also takes
        // when it clears the alarm word.
        std::lock_guard<std::mutex> g(L().rec_lock);
        L().stat = _Ser_Stat{};
        L().stat_flags = 0;
    }
    M().boot_shadow = 0xFF;
    L().link_mode = std::uint8_t(mode);
    L().req_mode = std::uint8_t(mode);
    // The next Timer_comTimer takes this mark and redraws the status bars.
    L().mode_changed = 1;
    if (!KX1ser_open_port(SetDat.baud_rate)) {
        warn(KX1msg_port_error);
        return;
    }
    M().port_baud = SetDat.baud_rate;
    L().flags |= 0x10;
    if (w) {
        w->BitBtn_connect->setEnabled(false);
        grey_combo(w->ComboBox_porta_com, false);
        w->Menu_TipoDrive1->setEnabled(false);
        grey_combo(w->ComboBox_DevType, false);
        w->BitBtn_disconnect->setEnabled(true);
        w->SpeedButton_bus_remote->setChecked(false);
    }
    KX1main_reset_handover();
    KX1main_sync_remote(0);
}

// Ends the link, returns the controls to the unconnected state and sets both modes back to 1. The
// mark for changed data is cleared without a question, so a caller that must not lose changes
// calls KX1main_ask_save first, as the disconnect button does.
void KX1main_disconnect()
{
    KX1ser_disconnect();
    L().link_mode = 1;
    L().req_mode = 1;
    if (TKX1Form_main* w = KX1Form_main) {
        w->BitBtn_connect->setEnabled(true);
        grey_combo(w->ComboBox_porta_com, true);
        grey_combo(w->ComboBox_DevType, true);
        w->Menu_TipoDrive1->setEnabled(true);
        w->BitBtn_disconnect->setEnabled(false);
        w->SpeedButton_bus_remote->setChecked(false);
    }
    KX1main_reset_handover();
    KX1main_sync_remote(0);
    L().flags &= std::uint8_t(~(KX1_LINK_CONNECTED | KX1_LINK_COMPATIBLE));
    L().image_flags &= std::uint8_t(~KX1_IMG_READY);
    L().main_state &= std::uint8_t(~(MAIN_DATA_CHANGED | MAIN_PC_REQUESTS));
    L().remote_flags &= std::uint8_t(~MAIN_PC_REQUESTS);
    L().mode_changed = 1;
}

// True means the caller may go on, not that data was saved. No question is asked when the drive
// does not answer, when automatic saving is on or when nothing was changed. Yes stores and goes
// on, No goes on without storing, and Cancel returns false.
bool KX1main_ask_save()
{
    const bool answering = L().flags.load() & KX1_LINK_CONNECTED;
    if (!answering || (SetDat.kx1_flags & 0x02) || !(L().main_state.load() & MAIN_DATA_CHANGED))
        return true;
    const int r = ui_message_box(KX1Form_main, msg_qtext(KX1msg_save_data, 0), msg_qtext(msg_caption_attention, 0),
                                 UI_ICON_WARNING, UI_YES_NO_CANCEL);
    if (r == UI_ID_YES) {
        KX1main_store_all();
        return true;
    }
    return r == UI_ID_NO;
}

void KX1main_store_all()
{
    if (!(L().flags.load() & KX1_LINK_CONNECTED))
        return;
    KX1main_prepare_send();
    KX1send_dat_show(KX1Form_main, msg_qtext(msg_save_all, 0) + "!");
}

void KX1main_set_drive_line(QTreeWidget* tree)
{
    const unsigned line = drive_line();
    KX1drv_id_select(line);
    L().size_list = line == 0 ? 0 : 1;
    Qx.osc.var_list = oscxset_var_lists[line == 0 ? 0 : 1].list;
    Qx.osc.var_count = oscxset_var_lists[line == 0 ? 0 : 1].count;
    KX1tree_apply_drive_line(tree, line);
    KX1main_size_io_images();
    M().sh_out = std::uint8_t(~M().sh_out);
    M().sh_in = std::uint8_t(~M().sh_in);
    M().sh_mark = std::uint8_t(~M().sh_mark);
    KX1main_refresh_page();
    KX1main_set_title();
}

void KX1main_check_drive_line()
{
    const unsigned line = drive_line();
    const std::uint32_t code = M().drive_type;
    if (!((line == 0 && code == 787557) || (line == 1 && code == 787544)))
        return;
    const unsigned follow = code == 787544 ? 0 : 1;
    SetDat.kx1_flags = std::uint8_t((SetDat.kx1_flags & ~0x18) | (follow << 3));
    if (TKX1Form_main* w = KX1Form_main) {
        w->Menu_KESTA1->setChecked(follow == 0);
        w->Menu_BRANOL1->setChecked(follow != 0);
        KX1main_set_drive_line(w->TreeView_menu);
    }
    // View 1 is a second tree beside the main one; it is updated only while it exists.
    if (QTreeWidget* file_tree = KX1tree_get_view(1))
        KX1main_set_drive_line(file_tree);
}

void KX1main_language(unsigned language)
{
    SetDat.language = std::uint8_t(language);
    if (TKX1Form_main* w = KX1Form_main) {
        w->Menu_Italiano->setChecked(language == 0);
        w->Menu_Inglese->setChecked(language == 1);
        w->Menu_Francese->setChecked(language == 2);
    }
    utx_save_settings();
    // Windows that are already open do not pick up a new language by themselves, so each one is
    // given its texts again.
    ui_set_qt_language(set_language());
    KX1main_set_texts(set_language());
    KX1allarmi_set_texts();
    oscx_set_texts();
    // The open temperature monitor takes the new texts as when it is shown.
    if (KX1Form_monitor_I2t && KX1Form_monitor_I2t->isVisible())
        KX1Form_monitor_I2t->FormShow();
}

// Starts the wait for the request queue to empty. Stage 0 means the last requests are not queued
// yet; KX1main_close_handshake_queued moves to stage 1, and only then does an empty queue count as
// finished.
void KX1main_start_close_handshake()
{
    M().handshake = true;
    M().handshake_stage = 0;
    M().handshake_start = clock_now_ms();
}

void KX1main_close_handshake_queued() { M().handshake_stage = 1; }

// Takes the link state and queue as arguments and returns 0 while there is nothing to act on, 1
// when the wait is over and 2 when the window should also be closed.
int KX1main_handshake_step(bool link_up, std::uint16_t queued, bool capturing)
{
    if (!M().handshake)
        return 0;
    // A lost link can no longer empty the queue, and a drive that stays silent is waited for 2000
    // ms at most: a start at 10000 gives up at 12000.
    if (!link_up || clock_now_ms() - M().handshake_start >= 2000) {
        M().handshake = false;
        return 1;
    }
    // One queued entry is accepted while a capture runs; with no capture the queue must be empty.
    if (M().handshake_stage != 1 || !(queued == 0 || (queued == 1 && capturing)))
        return 0;
    M().handshake = false;
    if (!M().close_requested)
        return 1;
    M().close_requested = false;
    return 2;
}

bool KX1main_check_close_handshake()
{
    const bool link = KX1ser_port_open() && L().tx_state.load() == 2 && (L().flags.load() & KX1_LINK_CONNECTED);
    if (KX1main_handshake_step(link, KX1ser_queue_count(), Qx.osc.stream.capturing.load() != 0) != 2)
        return false;
    if (KX1Form_main)
        KX1Form_main->close();
    return true;
}

// The timer is stopped for the length of the step because calls below may open a modal window,
// whose event loop would otherwise run this handler again inside itself.
void TKX1Form_main::Timer_comTimer()
{
    Timer_com->stop();
    KX1main_update_status();
    KX1allarmi_update_panel();
    // Read and cleared in one operation, so a change marked by another thread just after it is
    // kept for the next tick.
    if (L().mode_changed.exchange(0)) {
        if (M().stb)
            M().stb->redraw();
        KX1main_redraw_status_bars();
    }
    KX1term_tick();
    KX1main_flash_refresh();
    // A changed port list refills the combo and may enable it. A disabled connect button means a
    // port is in use, so the combo is greyed again.
    if (KX1ser_check_ports(ComboBox_porta_com, KX1Form_FlashSH ? KX1Form_FlashSH->ComboBox_porta_com : nullptr) &&
        !BitBtn_connect->isEnabled())
        grey_combo(ComboBox_porta_com, false);
    if (KX1main_check_close_handshake())
        return;
    KX1e2p_close_if_link_lost();
    if (isVisible())
        Timer_com->start();
}

void KX1main_flash_refresh()
{
    KX1flash_follow_run();
    if (KX1fw_img().watch_flag)
        KX1flash_watch_file();
    // The flash check waits for a drive: its progress, modal, until it decides.
    if ((KX1fw_run().result.load() & KX1RUN_WAIT_DRIVE) && KX1Form_main)
        KX1datchk_show(KX1_CHECK_MS, KX1datchk_caption());
}

// Tells which dialog the drive's state calls for: 1 for the flash window, 2 for the compatibility
// dialog, 0 for none. A dialog that is already open is not asked for again, and the flash window
// wins when both would apply.
int KX1main_flash_dialog_due(std::int64_t now)
{
    const _Kx1_Link& l = L();
    const std::uint8_t f = l.flags.load();
    const bool link_up = (f & KX1_LINK_CONNECTED) && l.link_mode.load() == 1;
    // Bit 0 of the status flags must be set and bit 2 clear, and the identification must be more
    // than 1000 ms old: one made at 5000 counts from 6001 on.
    if (link_up && (f & KX1_LINK_IDENTIFIED) && (l.stat_flags.load() & 0x05) == 0x01 &&
        now - l.ident_time.load() > 1000 && !KX1Form_FlashSH)
        return 1;
    if (l.tx_state.load() == 2 && link_up && !(f & KX1_LINK_COMPATIBLE) && !KX1Form_com_off &&
        !(KX1ser_ident().flags & 0x01))
        return 2;
    return 0;
}

void TKX1Form_main::Timer_ctrlTimer()
{
    // Runs before the test for a modal window because it may open a dialog itself; it stops and
    // restarts this timer around it.
    KX1e2p_check_alarms(this, Timer_ctrl);
    // A drive in its loader opens the flash window; a drive whose firmware does not match
    // opens the compatibility dialog. Only while this window has no modal window above it.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this)
        return;
    const int due = KX1main_flash_dialog_due(clock_now_ms());
    if (due == 0)
        return;
    Timer_ctrl->stop();
    if (due == 1) {
        KX1flash_show_window(this);
    } else {
        // The parameter page is removed while the compatibility dialog is open and built anew
        // afterwards.
        KX1main_destroy_page(0);
        KX1com_off_show(this);
        KX1main_show_page(Qx.kx1.cur_image, ScrollBox_Menu);
    }
    // The window may have been closed or deleted in the dialog's event loop, so the global pointer
    // is compared before a member is used.
    if (KX1Form_main == this && isVisible())
        Timer_ctrl->start();
}

// Returns true when the window may close and everything it runs has been stopped. While a
// handshake is under way it refuses, but the request stays noted so that KX1main_handshake_step
// can close the window later. Cancel in the save question also refuses, before anything has been
// stopped.
bool TKX1Form_main::FormClose()
{
    M().close_requested = true;
    if (M().handshake)
        return false;
    if (!KX1main_ask_save())
        return false;
    M().close_requested = false;
    // The timers stop first, since their handlers use the link, the terminal and the status bar
    // that are taken down next.
    Timer_com->stop();
    Timer_ctrl->stop();
    KX1ser_stop();
    threads_ = false;
    familywin_save(this, FAMILYWIN_MAIN);
    // The oscilloscope settings are worked on in Qx, so they are copied back before the settings
    // are saved.
    SetDat.osc_kx1 = Qx.osc.cfg;
    utx_save_settings();
    KX1main_destroy_page(0);
    KX1term_destroy();
    KX1monitor_i2t_destroy();
    stbar_delete_bar(&M().stb);
    return true;
}

void TKX1Form_main::closeEvent(QCloseEvent* e)
{
    if (!FormClose()) {
        e->ignore();
        return;
    }
    e->accept();
    // Called on QDialog directly to hide the window and set its result; the base close handler is
    // not run, as the decision was already made above.
    QDialog::done(QDialog::Rejected);
}
