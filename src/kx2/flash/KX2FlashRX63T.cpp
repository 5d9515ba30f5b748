/*
 * Runs the modal firmware window: it loads a firmware file, starts a programming run over the link
 * and shows progress and outcome. The window does not wait for the run; Timer_aggiorna polls the
 * state in KX2fw_run(), KX2fw_img() and L() and brings the widgets into line with it. Free
 * functions reach the single window through KX2Form_FlashRX, which the constructor sets and the
 * destructor clears. File loading reports back through hooks with the same lifetime, while link
 * and drive operations go out through KX2flash_win_hooks, whose entries may be empty.
 */
#include "kx2/flash/KX2FlashRX63T.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Graph_draw.h"
#include "core/Utx.h"
#include "flash/Fwfile.h"
#include "flash/Fwmsg.h"
#include "flash/Fwrun.h"
#include "flash/Fwwatch.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "model/Kx2size.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

using kx2::L;

_Kx2_Flash_Hooks KX2flash_win_hooks;
// Non-null exactly while a window object exists, which also makes it the test for whether one is
// already open.
TKX2Form_FlashRX* KX2Form_FlashRX = nullptr;

namespace {

// Colours are in 0xBBGGRR order, so 0x00FFFF is full green plus full red, which is yellow.
constexpr std::uint32_t NAVY = 0x800000, BLACK = 0, GREEN = 0x00FF00, YELLOW = 0x00FFFF;
const char* const dashes = fwform_dashes;
// Indexed by the line number 0 to 2, the same index used for KX2flash_drive_codes and
// SetDat.kx2_boot[0]; the orders must agree.
const char* const device_names[3] = {"Kesta", "Branol", "QEM"};

// Returns a reference, so the constructor and destructor can also assign the pointer through it.
TKX2Form_FlashRX*& W() { return KX2Form_FlashRX; }

std::string fw_path()
{
    // strnlen stops at the end of the settings field, so a field without a terminator is not read
    // beyond its size.
    return std::string(SetDat.kx2_fw_path, strnlen(SetDat.kx2_fw_path, sizeof SetDat.kx2_fw_path));
}

bool link_running() { return L().link_state.load() == 2; }
bool flash_right() { return (Qx.cm.access & ACCESS_FLASH) != 0; }
bool connected() { return L().flags.load() & LNK_CONNECTED; }

QString size_text(int line, int i)
{
    // The index is not checked here; callers keep it below list.count. The shown number starts at
    // 1, so i = 0 reads [ 1 ].
    const _Size_List& list = KX2size_list_of_line(unsigned(line));
    return QString(" [ %1 ] ").arg(i + 1) + " " + QString::fromLatin1(list.table[i].name);
}

void redraw_bar_from_run()
{
    const _Fw_Run& r = KX2fw_run();
    KX2flash_draw_progress_bar(r.bar_total.load(), r.bar_done.load(), r.bar_colour.load());
}

// Its draw function is set in the constructor, because it comes from a hook.
_Stb_Cell cell_com{0, 0, 0, 140, nullptr};
_Stb_Cell cell_phase{0, 0, 0, 140, KX2flash_draw_phase_cell};
_Stb_Cell cell_time{0, 0, 0, 130, KX2flash_draw_time_cell};
// The position in this array is the index given to redraw_cell: 1 is the phase and 2 the time. The
// null entry ends the list.
_Stb_Cell* cells[4] = {&cell_com, &cell_phase, &cell_time, nullptr};

void blank_cell(Uimage*, _Stb_Cell**, std::uint16_t) {}

Stbarx*& bar() { return Qx.kx2.stb[7]; }
void redraw_cell(std::uint16_t i)
{
    // Timer code can ask for a redraw when there is no status bar, hence the test.
    if (bar())
        bar()->redraw_cell(i);
}

}  // namespace

// ---- starting a run ------------------------------------------------------------------

void KX2usb_start_prog_flash()
{
    // Starts a run in three stages: refuse what cannot be programmed, reset the run state, then
    // ask the link for flash mode. The transfer itself is not done here; the timer functions
    // follow it afterwards.
    _Fw_Img& img = KX2fw_img();
    if (!img.loaded.load() || !flash_right())
        return;
    // Both hooks are called before the image is examined, so they take effect even when the start
    // is refused below.
    if (KX2flash_win_hooks.clear_remote_flags)
        KX2flash_win_hooks.clear_remote_flags();
    if (KX2flash_win_hooks.clear_bus_ctrl_word)
        KX2flash_win_hooks.clear_bus_ctrl_word();
    const std::uint8_t kind = img.kind.load();
    const bool boot = kind & KX2FLASH_BOOT_IMAGE;
    const bool mot = kind & KX2FLASH_DAT_FILE_MOT;
    // Tested before the .mot case, so an image that carries both bits is started as a boot image.
    if (boot) {
        // the chosen device and sizes go into the control block, then the boot mode runs
        KX2flash_patch_boot_ctl(img, SetDat.kx2_boot);
        L().flash_state |= FLASH_USB_BOOT;
    } else if (mot) {
        // An image with only the .mot bit is never started. The message appears only with a drive
        // connected; otherwise the click ends silently.
        if (connected())
            ui_message_box(W(), fwm_mot_refused, msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return;
    } else if (connected() && !KX2flash_image_fits_drive()) {
        // The fit can be checked only against a connected drive. Without one the run starts, and
        // KX2flash_check_mismatch shows this same message if the run's result reports a misfit.
        ui_message_box(W(), msg3(fwm_incompatible), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return;
    }
    // Placed after the refusals, so a refused start leaves the previous run's state and result
    // lines as they were.
    KX2flash_reset_run();
    // The window shows this run's result even when the run ends, and the link stops,
    // before a refresh has seen it running: a boot run can take less than a refresh.
    if (W())
        W()->run_seen = true;
    L().refresh_marker.fetch_add(1);
    // A stopped link is started through the hook; one already running is only asked for mode 0,
    // the mode that the refresh and closeEvent treat as a run.
    if (!link_running()) {
        if (KX2flash_win_hooks.connect_flash)
            KX2flash_win_hooks.connect_flash();
    } else {
        L().req_mode = 0;
    }
    // Raised after req_mode has been written, so whoever reacts to it finds the new request.
    L().mode_changed = 1;
}

// ---- drawing -------------------------------------------------------------------------

void KX2flash_draw_progress_bar(std::uint32_t total, std::uint32_t done, std::uint32_t colour)
{
    if (W())
        W()->draw_progress_bar(total, done, colour);
}

void KX2flash_redraw_file_line()
{
    if (!W())
        return;
    // Drawing changes only the stored picture; update() then has Qt repaint the widget from it.
    KX2flash_draw_file_state(W()->Image_file_flash->picture());
    W()->Image_file_flash->update();
}

void KX2flash_redraw_zone()
{
    if (!W())
        return;
    KX2flash_draw_zone(W()->Image_flash->picture(), KX2fw_img(), FW_FLASH_SIZE);
    W()->Image_flash->update();
}

void KX2flash_show_file_data(bool loaded)
{
    if (!W())
        return;
    const _Fw_Img& img = KX2fw_img();
    // The path is decoded as local 8-bit text, matching toLocal8Bit() in BitBtn_loadClick, and
    // only the name without its folder is shown.
    W()->show_file_values(loaded, QFileInfo(QString::fromLocal8Bit(fw_path().c_str())).fileName(), img.start, img.end,
                          img.span);
    KX2flash_redraw_zone();
}

void KX2flash_draw_phase_cell(Uimage* image, _Stb_Cell** cs, std::uint16_t index)
{
    StbCellPaint p(image, cs, index);
    const GRect text = fwform_phase_text_area(p);
    // Three cases: connected shows the phase, running without a drive shows dashes, and a stopped
    // link leaves the text out. Phases other than 1 and 2 get only a neutral indicator.
    if (link_running() && connected()) {
        switch (KX2fw_run().phase.load()) {
        case 1:
            p.text(msg3(fwm_setup_com), BLACK, false, 0, text);
            p.indicator(GREEN);
            break;
        case 2:
            p.text(msg3(fwm_flash_writing), NAVY, true, 0, text);
            p.indicator(YELLOW);
            break;
        default: p.indicator(CL_BTNFACE);
        }
    } else if (link_running()) {
        p.text("- - - - - - -", BLACK, false, 2, text);
        p.indicator(CL_BTNFACE);
    } else {
        p.indicator(CL_BTNFACE);
    }
}

void KX2flash_draw_time_cell(Uimage* image, _Stb_Cell** cs, std::uint16_t index)
{
    fwform_draw_time_cell(image, cs, index, KX2fw_run().seconds.load());
}

// ---- timers --------------------------------------------------------------------------

void KX2flash_follow_run()
{
    _Fw_Run& r = KX2fw_run();
    const std::int64_t now = clock_now_ms();
    // Seconds count only in phase 2, so the time spent connecting is not included.
    if (link_running() && r.phase.load() == 2 && now - r.second_tick.load() > 1000) {
        // The tick moves by exactly 1000 rather than to now, so timer delays do not add up: with
        // the tick at 5000 and now at 6250 it becomes 6000, and the next second is due after 7000,
        // not 7250. After a long stall the count catches up by one second per call.
        r.second_tick += 1000;
        ++r.seconds;
        redraw_cell(2);
    }
    // Only a change of bar_done causes a redraw; a new total or colour alone does not.
    if (r.bar_done.load() != r.bar_shown.load()) {
        r.bar_shown = r.bar_done.load();
        redraw_bar_from_run();
    }
}

void KX2flash_refresh_controls()
{
    // Works out from image, link and mode whether load and program are allowed, then transfers run
    // results and phase changes to the widgets. Both buttons start as allowed and the cases below
    // take permission away, so a stopped link with a loaded file leaves both on.
    auto* w = W();
    if (!w)
        return;
    _Fw_Run& r = KX2fw_run();
    const bool loaded = KX2fw_img().loaded.load();
    const std::uint8_t mode = L().link_mode.load();
    bool prog_on = true, load_on = true;
    // The success lines of a run stay until the next reset of the run, also through the
    // last moments of a boot run, which still waits connected in flash mode.
    const bool success_shown = w->run_seen && (r.result_shown.load() & FWRUN_WRITTEN);
    if (!loaded) {
        w->run_seen = false;
        prog_on = false;
    } else if (!link_running()) {
    } else if (connected() && mode == 0) {
        prog_on = load_on = false;
        w->run_seen = true;
        if (!success_shown && clock_now_ms() - w->blink_tick > 1000) {
            w->blink_tick = clock_now_ms();
            w->blink_on = !w->blink_on;
            fwform_set_line(w->Panel_riga_2, msg3(fwm_no_turn_off), NAVY);
            fwform_set_line(w->Panel_riga_1, w->blink_on ? msg3(fwm_download) : QString(), NAVY);
        }
    } else if (!connected() && mode == 0) {
        // The run is waiting for a drive. The lines go back to dashes, but only where the text
        // differs, so they are not set again on every tick.
        prog_on = load_on = false;
        w->run_seen = true;
        if (!success_shown)
            for (QLabel* l : {w->Panel_riga_1, w->Panel_riga_2})
                if (l->text() != dashes)
                    fwform_set_line(l, dashes, BLACK);
    }
    if (!loaded)
        load_on = true;
    // The window also opens on its own for a drive in its loader: without the firmware
    // right nothing can be loaded or programmed from it.
    if (!flash_right()) {
        // Comes after all other cases so that the access right overrides whatever they allowed.
        prog_on = false;
        load_on = false;
    }
    fwform_set_enabled(w->BitBtn_prog, prog_on);
    fwform_set_enabled(w->BitBtn_load, load_on);
    // The exclusive or is non-zero only when the written bit differs from what was last shown, so
    // the success lines are set once per change. Without run_seen an old result stays hidden.
    if (w->run_seen && ((r.result.load() ^ r.result_shown.load()) & FWRUN_WRITTEN)) {
        // Only the written bit is taken over; the other bits of result_shown keep their value.
        r.result_shown = std::uint8_t((r.result_shown.load() & ~FWRUN_WRITTEN) | (r.result.load() & FWRUN_WRITTEN));
        if (r.result.load() & FWRUN_WRITTEN) {
            if (L().flash_state.load() & FLASH_USB_BOOT) {
                // the file just written counts as unchanged on the file line
                _Fw_Img& img = KX2fw_img();
                img.age_load = img.age_now;
            }
            fwform_set_line(w->Panel_riga_1, msg3(fwm_download), BLACK);
            fwform_set_line(w->Panel_riga_2, msg3(fwm_success), BLACK);
        }
        redraw_cell(1);
    }
    // The device choice is locked while the link runs, and the disconnect button has the opposite
    // condition.
    fwform_set_enabled(w->ComboBox_usb_com, !link_running());
    fwform_set_enabled(w->BitBtn_disconnect, link_running());
    if (r.phase_shown.load() != r.phase.load()) {
        r.phase_shown = r.phase.load();
        redraw_cell(1);
    }
}

void KX2flash_clear_device_data()
{
    if (W())
        W()->clear_device_panels();
}

void KX2flash_show_device_data()
{
    if (!W())
        return;
    std::uint32_t code;
    {
        // The lock covers only the copy of the code, so it is not held during the widget work
        // below.
        std::lock_guard lk(L().data_lock);
        code = L().product_code;
    }
    int line = -1;
    for (int i = 0; i < KX2FLASH_DEVICE_COUNT; ++i)
        if (code == KX2flash_drive_codes[i])
            line = i;
    // An unknown product code leaves the panels as they are.
    if (line < 0)
        return;
    W()->Panel_device->setText(device_names[line]);
    const _Size_List& list = KX2size_list_of_line(unsigned(line));
    const int size = KX2flash_win_hooks.drive_size ? KX2flash_win_hooks.drive_size() : 0;
    // A size beyond the table shows dashes instead of reading past it. With no drive_size hook the
    // index is 0, the first entry.
    W()->Panel_taglia_corrente->setText(size < list.count ? size_text(line, size) : QString(dashes));
    const int vc = KX2flash_win_hooks.voltage_class ? KX2flash_win_hooks.voltage_class() : 0;
    QString volt;
    if (line == 0 && vc <= 1)
        volt = "60 V";
    else if (line != 0 && vc == 0)
        volt = "230 V";
    else if (line != 0 && vc == 1)
        volt = "460 V";
    else if (vc >= 3)
        volt = dashes;  // no text for this class in the tables
    W()->Panel_taglia_tensione->setText(volt);
}

void KX2flash_refresh_device_data()
{
    if (connected()) {
        _Fw_Img& img = KX2fw_img();
        if (img.kind.load() & KX2FLASH_DRIVE_DATA) {
            // The bit is a one-time notice. Clearing it before the panels are filled means that a
            // notice raised meanwhile is still handled on the next tick.
            img.kind &= std::uint8_t(~KX2FLASH_DRIVE_DATA);
            KX2flash_show_device_data();
        }
    } else {
        KX2flash_clear_device_data();
    }
}

void KX2flash_check_mismatch()
{
    _Fw_Run& r = KX2fw_run();
    if (!W() || !(r.result.load() & FWRUN_MISFIT))
        return;
    // The message box runs its own event loop and the misfit bit stays set until it closes. With
    // the timer still running, further ticks would open more boxes.
    W()->Timer_aggiorna->stop();
    ui_message_box(W(), msg3(fwm_incompatible), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
    r.result &= std::uint8_t(~FWRUN_MISFIT);
    // The window may have gone while the box was open, so the pointer is tested again before the
    // timer is started.
    if (W())
        W()->Timer_aggiorna->start();
}

void KX2flash_check_failed()
{
    _Fw_Run& r = KX2fw_run();
    if (!W() || !(r.result.load() & FWRUN_FAILED))
        return;
    // Same order as in KX2flash_check_mismatch: stop the timer, show the box, clear the bit, test
    // the window again.
    W()->Timer_aggiorna->stop();
    fwform_set_line(W()->Panel_riga_1, dashes, BLACK);
    fwform_set_line(W()->Panel_riga_2, dashes, BLACK);
    // Boot runs have their own texts, chosen by boot_fault: one for an inquiry checksum fault and
    // one for every other fault.
    const bool boot = L().flash_state.load() & FLASH_USB_BOOT;
    QString text = msg3(fwm_run_failed);
    if (boot)
        text = msg3(r.boot_fault.load() == KX2BOOT_FAULT_INQUIRY_SUM ? fwm_boot_inquiry_sum : fwm_boot_failed);
    ui_message_box(W(), text, msg3(fwm_error), UI_ICON_WARNING, UI_OK);
    r.result &= std::uint8_t(~FWRUN_FAILED);
    if (W())
        W()->Timer_aggiorna->start();
}

void KX2flash_enable_device_set()
{
    if (!W())
        return;
    // The choices can be changed only in link mode 1, so they stay fixed while mode 0 runs.
    const bool on = L().link_mode.load() == 1;
    for (QWidget* c :
         {static_cast<QWidget*>(W()->ComboBox_index_dev), static_cast<QWidget*>(W()->ComboBox_index_taglia_cor),
          static_cast<QWidget*>(W()->ComboBox_index_taglia_volt)})
        fwform_set_enabled(c, on);
}

void KX2flash_fill_current_sizes(int line)
{
    if (!W())
        return;
    QComboBox* c = W()->ComboBox_index_taglia_cor;
    const QSignalBlocker block(c);
    c->clear();
    const int l = line >= 0 && line <= 2 ? line : 0;
    const _Size_List& list = KX2size_list_of_line(unsigned(l));
    for (int i = 0; i < list.count; ++i)
        c->addItem(size_text(l, i));
    // A stored index from a longer table is pulled back to the last entry: 9 with six entries
    // becomes 5. The count is tested first because count - 1 of an empty table would be stored as
    // 255.
    if (list.count && SetDat.kx2_boot[1] >= list.count)
        SetDat.kx2_boot[1] = std::uint8_t(list.count - 1);
    c->setCurrentIndex(SetDat.kx2_boot[1]);
}

void KX2flash_fill_voltage_sizes(int line)
{
    if (!W())
        return;
    QComboBox* c = W()->ComboBox_index_taglia_volt;
    const QSignalBlocker block(c);
    c->clear();
    if (line == 0) {
        c->addItem(dashes);
        SetDat.kx2_boot[2] = 0;
        c->setCurrentIndex(0);
    } else if (line == 1 || line == 2) {
        c->addItem("230");
        c->addItem("460");
        if (SetDat.kx2_boot[2] > 1)
            SetDat.kx2_boot[2] = 1;
        c->setCurrentIndex(SetDat.kx2_boot[2]);
    }
}

void KX2flash_fill_device_set()
{
    if (!W())
        return;
    QComboBox* c = W()->ComboBox_index_dev;
    {
        const QSignalBlocker block(c);
        c->clear();
        for (const char* n : device_names)
            c->addItem(n);
        // The device index is corrected before the two fills below, which use it to choose their
        // tables.
        if (SetDat.kx2_boot[0] >= KX2FLASH_DEVICE_COUNT)
            SetDat.kx2_boot[0] = 0;
        c->setCurrentIndex(SetDat.kx2_boot[0]);
    }
    KX2flash_fill_current_sizes(SetDat.kx2_boot[0]);
    KX2flash_fill_voltage_sizes(SetDat.kx2_boot[0]);
}

void KX2flash_set_texts(unsigned l)
{
    auto* w = W();
    if (!w)
        return;
    w->set_common_texts(l);
    w->ComboBox_usb_com->setToolTip(msg3(fwm_hint_usb, l));
    // The bar's own texts are looked up while drawing, so a redraw is enough to change their
    // language.
    if (bar())
        bar()->redraw();
}

// ---- the window ----------------------------------------------------------------------

TKX2Form_FlashRX::TKX2Form_FlashRX(QWidget* owner) : TFwFlashForm(owner, "KX2Form_FlashRX", "ComboBox_usb_com")
{
    // Set first, because the free functions find this window only through the pointer.
    W() = this;
    ComboBox_usb_com = link_combo;
    connect(BitBtn_load, &QToolButton::clicked, this, [this] { BitBtn_loadClick(); });
    connect(BitBtn_prog, &QToolButton::clicked, this, [this] { BitBtn_progClick(); });
    connect(BitBtn_disconnect, &QToolButton::clicked, this, [this] { BitBtn_disconnectClick(); });
    connect(ComboBox_usb_com, &QComboBox::activated, this, [this] { ComboBox_usb_comChange(); });
    connect(ComboBox_index_dev, &QComboBox::activated, this, [this] { ComboBox_index_devChange(); });
    // Qt emits activated only for a user's choice, so filling the boxes in code does not write
    // settings. The lower limit of 0 keeps an index of -1 from being stored as 255.
    connect(ComboBox_index_taglia_cor, &QComboBox::activated, this,
            [this] { SetDat.kx2_boot[1] = std::uint8_t(std::max(0, ComboBox_index_taglia_cor->currentIndex())); });
    connect(ComboBox_index_taglia_volt, &QComboBox::activated, this,
            [this] { SetDat.kx2_boot[2] = std::uint8_t(std::max(0, ComboBox_index_taglia_volt->currentIndex())); });
    connect(Timer_aggiorna, &QTimer::timeout, this, [this] { Timer_aggiornaTimer(); });
    connect(Timer_message, &QTimer::timeout, this, [this] { Timer_messageTimer(); });

    // FormCreate: the status bar, and the height with and without the device setting.
    cell_com.draw = KX2flash_win_hooks.draw_com_cell ? KX2flash_win_hooks.draw_com_cell : blank_cell;
    // Removes a bar still held in the slot before the new one takes its place.
    stbar_delete_bar(&bar());
    bar() = new Stbarx(PanelFlashStb, cells, 0);
    // Read before the device setting is hidden, so that the height with it is the one kept.
    full_height = height();
    show_device_set(false);

    KX2flash_hooks.file_loaded = [](bool loaded) { KX2flash_show_file_data(loaded); };
    KX2flash_hooks.redraw_file_lines = [] { KX2flash_redraw_file_line(); };
    KX2flash_zone_changed = [] { KX2flash_redraw_zone(); };
    auto& fc = L().list.flash_combo;
    // Captures this, so the destructor must remove it before the window is gone. It refills the
    // box whenever the flash list changes hands to it.
    fc.on_fill = [this] {
        const auto& f = L().list.flash_combo;
        const QSignalBlocker block(ComboBox_usb_com);
        ComboBox_usb_com->clear();
        for (const auto& item : f.items)
            ComboBox_usb_com->addItem(QString::fromStdString(item));
        ComboBox_usb_com->setCurrentIndex(f.sel);
    };
    // Announced last, when the fill handler is already in place; the destructor withdraws it in
    // the reverse order.
    fc.exists = true;
}

TKX2Form_FlashRX::~TKX2Form_FlashRX()
{
    auto& fc = L().list.flash_combo;
    fc.exists = false;
    fc.on_fill = nullptr;
    KX2flash_hooks.file_loaded = nullptr;
    KX2flash_hooks.redraw_file_lines = nullptr;
    KX2flash_zone_changed = nullptr;
    stbar_delete_bar(&bar());
    // From here on the free functions find no window and skip their widget work.
    W() = nullptr;
}

void TKX2Form_FlashRX::redraw_picture(QWidget* watched)
{
    if (watched == Image_flash)
        KX2flash_redraw_zone();
    else if (watched == Image_buf_bar)
        redraw_bar_from_run();
    else if (watched == Image_file_flash)
        KX2flash_redraw_file_line();
}

void TKX2Form_FlashRX::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TKX2Form_FlashRX::FormShow()
{
    {
        // The first fill comes from list.combo; later ones arrive through on_fill and use
        // list.flash_combo.
        const auto& c = L().list.combo;
        const QSignalBlocker block(ComboBox_usb_com);
        ComboBox_usb_com->clear();
        for (const auto& item : c.items)
            ComboBox_usb_com->addItem(QString::fromStdString(item));
        ComboBox_usb_com->setCurrentIndex(c.sel);
    }
    _Fw_Run& r = KX2fw_run();
    // Starts with an empty bar. bar_shown equals bar_done, so KX2flash_follow_run redraws only
    // when progress moves.
    r.bar_done = 0;
    r.bar_total = 100;
    r.bar_colour = FW_WHITE;
    r.bar_shown = 0;
    redraw_bar_from_run();
    const std::string path = fw_path();
    // With boot_debug the load is attempted without checking that the path is set or exists.
    if (Qx.cm.boot_debug) {
        KX2flash_load_file(path, false);
    } else if (!path.empty() && QFileInfo::exists(QString::fromLocal8Bit(path.c_str()))) {
        KX2flash_load_file(path, false);
        if (KX2fw_img().loaded.load())
            KX2flash_redraw_file_line();
    }
    KX2flash_show_file_data(KX2fw_img().loaded.load());
    KX2flash_redraw_file_line();
    KX2flash_set_texts(set_language());
    // A result left from an earlier run is therefore not shown until a run is seen in this window.
    run_seen = false;
    fwform_set_line(Panel_riga_1, dashes, BLACK);
    fwform_set_line(Panel_riga_2, dashes, BLACK);
    if (connected())
        KX2flash_show_device_data();
    else
        KX2flash_clear_device_data();
    // The timers start last, so their first ticks find the widgets already filled.
    Timer_aggiorna->start();
    Timer_message->start();
}

void TKX2Form_FlashRX::BitBtn_loadClick()
{
    if (!flash_right())
        return;
    UiFileRequest req;
    req.caption = msg3(fwm_hint_load);
    req.filter = "*.mot;*.cdx (*.mot *.cdx)";
    const QString name = ui_file_dialog(this, req);
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    const QByteArray p = name.toLocal8Bit();
    // The field is cleared and at most its size minus one is copied, which leaves a terminating
    // zero. A longer path is cut.
    std::memset(SetDat.kx2_fw_path, 0, sizeof SetDat.kx2_fw_path);
    std::memcpy(SetDat.kx2_fw_path, p.constData(),
                std::min<std::size_t>(std::size_t(p.size()), sizeof SetDat.kx2_fw_path - 1));
    utx_save_settings();
    // Loads through the stored setting rather than the dialog's name, so the file tried now is the
    // one the next opening will try. The setting is already saved and stays so if loading fails.
    KX2flash_load_file(fw_path(), true);
    KX2flash_redraw_file_line();
}

void TKX2Form_FlashRX::BitBtn_progClick() { KX2usb_start_prog_flash(); }

void TKX2Form_FlashRX::BitBtn_disconnectClick()
{
    if (KX2flash_win_hooks.disconnect)
        KX2flash_win_hooks.disconnect();
}

void TKX2Form_FlashRX::ComboBox_usb_comChange()
{
    _Usb_Dev dev;
    KX2usb_get_device(dev, ComboBox_usb_com->currentIndex());
}

void TKX2Form_FlashRX::ComboBox_index_devChange()
{
    SetDat.kx2_boot[0] = std::uint8_t(std::max(0, ComboBox_index_dev->currentIndex()));
    // Both size lists depend on the device, so they are refilled and their stored indexes brought
    // into the new range.
    KX2flash_fill_current_sizes(SetDat.kx2_boot[0]);
    KX2flash_fill_voltage_sizes(SetDat.kx2_boot[0]);
}

void TKX2Form_FlashRX::Timer_aggiornaTimer()
{
    KX2flash_follow_run();
    KX2flash_refresh_controls();
    KX2flash_refresh_device_data();
    KX2flash_check_mismatch();
    KX2flash_check_failed();
    // The two checks before this can show message boxes, during which the window may go away; no
    // member may be touched in that case.
    if (W() != this)
        return;
    KX2flash_enable_device_set();
    const bool boot = KX2fw_img().kind.load() & KX2FLASH_BOOT_IMAGE;
    // Acts only when the group's visibility and the image kind disagree, so the boxes are filled
    // once on appearing and not on every tick. isHidden() reports the group's own state, whether
    // or not its parent is visible.
    if (GroupBox_device_data_set->isHidden() && boot) {
        show_device_set(true);
        KX2flash_fill_device_set();
    } else if (!GroupBox_device_data_set->isHidden() && !boot) {
        show_device_set(false);
    }
}

void TKX2Form_FlashRX::Timer_messageTimer()
{
    // Stopped for the whole handler because the message box below keeps processing events.
    Timer_message->stop();
    _Fw_Run& r = KX2fw_run();
    if (r.cdx_flags.load() & FWCDX_NO_LOADER) {
        // Cleared before the box opens, so one timeout gives one message.
        r.cdx_flags &= std::uint8_t(~FWCDX_NO_LOADER);
        L().req_mode = 1;
        if (KX2flash_win_hooks.disconnect)
            KX2flash_win_hooks.disconnect();
        fwform_set_line(Panel_riga_1, dashes, BLACK);
        fwform_set_line(Panel_riga_2, dashes, BLACK);
        ui_message_box(this, msg3(fwm_loader_timeout), msg3(fwm_error), UI_ICON_WARNING, UI_OK);
    }
    Timer_message->start();
}

// Escape reaches a QDialog as reject(), which would end it without a close event. Going through
// close() applies the check in closeEvent to that path too.
void TKX2Form_FlashRX::reject() { close(); }

void TKX2Form_FlashRX::closeEvent(QCloseEvent* e)
{
    // Refuses to close while a drive is connected in mode 0, because the run would lose its
    // window.
    if (connected() && L().link_mode.load() == 0) {
        ui_message_box(this, msg3(fwm_wait_end), msg3(msg_caption_attention), UI_ICON_INFO, UI_OK);
        e->ignore();
        return;
    }
    // Removes the boot and .mot marks so they do not carry over to the next session, then scans
    // for drives again. With boot_debug these states are kept.
    if (!Qx.cm.boot_debug) {
        KX2fw_img().kind &= std::uint8_t(~KX2FLASH_DAT_FILE_MOT);
        L().flash_state &= std::uint8_t(~FLASH_USB_BOOT);
        KX2usb_scan_devices(KX2usb_drive_pattern());
    }
    Timer_aggiorna->stop();
    Timer_message->stop();
    L().req_mode = 1;
    e->accept();
    // Ends the exec() loop in KX2flash_show_window, which then deletes the window.
    done(QDialog::Accepted);
}

void KX2flash_show_window(QWidget* owner)
{
    // exec() keeps processing events, so this function can be called again while the window is
    // open; the second call then does nothing.
    if (KX2Form_FlashRX)
        return;
    auto* w = new TKX2Form_FlashRX(owner);
    w->exec();
    // The destructor resets the global pointer, which allows the next call to open a window.
    delete w;
}
