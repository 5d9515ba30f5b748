/*
 * Drives the flash window for the loaded firmware image: it decides how a programming run starts,
 * then shows the run's progress and result. A start goes through KX1ser_start_prog_flash, which
 * checks the image and then hands a mode to the link through L() or the connect hook. From there
 * the run is followed by polling the atomics of _Kx1_Fw_Run: one timer refreshes the controls and
 * device data, a second shows the pending messages, and KX1flash_follow_run counts seconds and
 * moves the bars. The free functions reach the window through the global pointer, set in the
 * constructor and cleared in the destructor, and many return at once while it is null. The device,
 * current and voltage choices live in SetDat.kx1_boot[0..2] and are patched into a boot image when
 * a run starts.
 */
#include "kx1/flash/KX1FlashSH.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <mutex>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "flash/Fwboot_sh.h"
#include "flash/Fwfile_kx1.h"
#include "flash/Fwmsg.h"
#include "flash/Fwrun.h"
#include "flash/Fwrun_kx1.h"
#include "flash/Fwwatch_kx1.h"
#include "link/Sercom.h"
#include "model/Kx1size.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

using kx1::L;

// Each entry may be null, so it is tested at every use here; without the main window's functions
// the window still opens, but cannot connect or disconnect.
_Kx1_Flash_Hooks KX1flash_win_hooks;
TKX1Form_FlashSH* KX1Form_FlashSH = nullptr;

namespace {

// Colours hold blue in the high byte and red in the low one: NAVY 0x800000 is half blue, YELLOW
// 0x00FFFF is green plus red.
constexpr std::uint32_t NAVY = 0x800000, BLACK = 0, RED = 0x0000FF, LIME = 0x00FF00, GREEN = 0x008000,
                        YELLOW = 0x00FFFF;
const char* const device_names[2] = {"Kesta", "Branol"};
const char* const volt_texts[2][2] = {{"60 V", "60 V"}, {"230 V", "460 V"}};
constexpr std::uint8_t DRIVE_DATA = 0x01;  // link image flag: the main window took over the drive data

TKX1Form_FlashSH*& W() { return KX1Form_FlashSH; }
_Kx1_Fw_Run& R() { return KX1fw_run(); }

bool threads_running() { return L().tx_state.load() == 2; }
bool connected() { return L().flags.load() & KX1_LINK_CONNECTED; }
std::uint32_t drive_code() { return KX1ser_ident().product; }

// Owned here: created in the constructor and deleted on close or in the destructor. Everything
// that draws through it tests it for null first.
Stbarx* stb = nullptr;
_Stb_Cell cell_com{0, 0, 0, 140, nullptr};
_Stb_Cell cell_phase{0, 0, 0, 140, KX1flash_draw_phase_cell};
_Stb_Cell cell_time{0, 0, 0, 130, KX1flash_draw_time_cell};
// The list ends with a null pointer. The positions are used as numbers elsewhere: 1 redraws the
// phase cell, 2 the time cell, so a new cell in front would shift them.
_Stb_Cell* cells[4] = {&cell_com, &cell_phase, &cell_time, nullptr};
// Stands in for the link cell when the main window gave no draw function, so the cell never
// carries a null one.
void blank_cell(Uimage*, _Stb_Cell**, std::uint16_t) {}

void redraw_cell(std::uint16_t i)
{
    if (stb)
        stb->redraw_cell(i);
}

// Shows the index counted from 1, so i = 0 gives "[ 1 ]" and the first record's name. The index is
// not checked here; callers keep it below the line's count.
QString size_text(unsigned line, int i)
{
    return QString(" [ %1 ] ").arg(i + 1) + " " + QString::fromLatin1(kx1size_list_of_line(line).recs[i].name);
}

void redraw_bar_from_run()
{
    KX1flash_draw_progress_bar(R().bar_total.load(), R().bar_done.load(), R().bar_colour.load());
}

void box(Msg3& text, Msg3& caption, int icon) { ui_message_box(W(), msg3(text), msg3(caption), icon, UI_OK); }

// Writes both message lines in one colour. The window must exist when this is called.
void set_lines(const QString& one, const QString& two, std::uint32_t colour)
{
    fwform_set_line(W()->Panel_riga_1, one, colour);
    fwform_set_line(W()->Panel_riga_2, two, colour);
}

}  // namespace

// ---- starting a run ------------------------------------------------------------------

void KX1ser_start_prog_flash()
{
    // Every check that can refuse comes before the run state is reset and the link is touched.
    // Without a loaded image the call does nothing.
    _Kx1_Fw_Img& img = KX1fw_img();
    if (!img.loaded.load())
        return;
    const std::uint8_t kind = KX1fw_kind().load();
    const bool boot = kind & KX1FLASH_BOOT_IMAGE, cdx = kind & KX1FLASH_CDX;
    // Mode 0 is the download mode and mode 2 the flash check. Only an S-record image that is no
    // boot image, started while disconnected, gets 2; a .cdx file started while disconnected keeps
    // 0 without a fit check at this point.
    int mode = 0;
    bool go = true;
    if (boot) {
        // The chosen device and sizes go into the image itself, so they must be final before this
        // call; BitBtn_progClick stores the combos first for that reason.
        go = KX1flash_patch_boot_ctl(img, SetDat.kx1_boot);
    } else if (connected()) {
        go = cdx ? KX1flash_image_fits_drive() : KX1flash_srec_fits_drive();
    } else if (!cdx) {
        mode = 2;  // the flash check decides
    }
    if (!go) {
        box(fwm_incompatible, msg_caption_attention, UI_ICON_WARNING);
        return;
    }
    if (!cdx) {
        // An S-record image may end in the boot mode: its kernel and routines must be at
        // hand before any line moves.
        _Ser_Boot_Data data;
        if (!KX1boot_data_ready(W(), data))
            return;
        // Availability is asked only after the data have been armed with bit 0 of the settings
        // flags; keep the two calls in this order.
        KX1boot_arm(data, SetDat.kx1_flags & 1);
        if (!KX1flash_boot_available()) {
            box(fwm_boot_unavailable, msg_caption_attention, UI_ICON_WARNING);
            return;
        }
    }
    // Reached only when nothing refused the start, so a refused start leaves the result of the
    // previous run on display.
    KX1flash_reset_run();
    if (mode == 2)
        R().check_start = clock_now_ms();
    // Running threads are asked to change mode through req_mode; otherwise the connect hook starts
    // the link with the mode. Both paths then raise mode_changed.
    if (threads_running()) {
        L().req_mode = std::uint8_t(mode);
    } else if (KX1flash_win_hooks.connect) {
        KX1flash_win_hooks.connect(mode);
    }
    L().mode_changed = 1;
}

// ---- drawing -------------------------------------------------------------------------

void KX1flash_draw_progress_bar(std::uint32_t total, std::uint32_t done, std::uint32_t colour)
{
    if (W())
        W()->draw_progress_bar(total, done, colour);
}

void KX1flash_redraw_file_line()
{
    if (!W())
        return;
    // The picture is drawn first; update() then only asks Qt to repaint the label with it.
    KX1flash_draw_file_state(W()->Image_file_flash->picture());
    W()->Image_file_flash->update();
}

void KX1flash_redraw_zone()
{
    if (!W())
        return;
    KX1flash_draw_zone(W()->Image_flash->picture(), KX1fw_img(), KX1FW_FLASH_SIZE);
    W()->Image_flash->update();
}

void KX1flash_show_file_data(bool loaded)
{
    if (!W())
        return;
    const _Kx1_Fw_Img& img = KX1fw_img();
    // The path is kept in the local 8-bit encoding, as BitBtn_loadClick stores it, and must be
    // decoded the same way. Only the file name is shown.
    W()->show_file_values(loaded, QFileInfo(QString::fromLocal8Bit(KX1flash_path().c_str())).fileName(), img.start,
                          img.end, img.span);
    KX1flash_redraw_zone();
}

// Turns link and run state into what the cell shows: nothing while the threads are stopped, dashes
// while they run unconnected, otherwise a text by phase. In phase 1 the order of the tests is the
// priority: errors hide successes, a bit-rate error hides a verify error, and a verified run hides
// the plain written text. A run with both the written bit and verify bit 0 set therefore shows the
// verify text.
KX1PhaseView KX1flash_phase_view()
{
    if (!threads_running())
        return {QString(), BLACK, false, CL_BTNFACE};
    if (!connected())
        return {"- - - - - - -", BLACK, false, CL_BTNFACE};
    const _Kx1_Fw_Run& r = R();
    switch (r.phase.load()) {
    case 1: {
        const std::uint32_t e = r.errors.load();
        if (e & KX1ERR_BIT_RATE)
            return {msg3(fwm_bit_rate_short), BLACK, true, RED};
        if (e & KX1ERR_VERIFY)
            return {msg3(fwm_verify_short), BLACK, true, RED};
        if (r.verify_result.load() & 1)
            return {msg3(fwm_verify_ok), BLACK, true, LIME};
        if (r.result.load() & KX1RUN_WRITTEN)
            return {msg3(fwm_write_ok), BLACK, true, LIME};
        if (r.result.load() & KX1RUN_ROUTINE_A)
            return {msg3(fwm_setup_ok), BLACK, true, LIME};
        return {msg3(fwm_setup_com), BLACK, false, GREEN};
    }
    case 2: return {msg3(fwm_flash_writing), NAVY, true, YELLOW};
    case 3: return {msg3(fwm_flash_verifing), NAVY, true, YELLOW};
    default: return {QString(), BLACK, false, CL_BTNFACE};
    }
}

void KX1flash_draw_phase_cell(Uimage* image, _Stb_Cell** cs, std::uint16_t index)
{
    StbCellPaint p(image, cs, index);
    const KX1PhaseView v = KX1flash_phase_view();
    // The dash text is recognised by its first three characters and drawn with 2 instead of 0, so
    // changing the dashes in KX1flash_phase_view affects this test too.
    if (!v.text.isEmpty())
        p.text(v.text, v.colour, v.bold, v.text.startsWith("- -") ? 2 : 0, fwform_phase_text_area(p));
    p.indicator(v.lamp);
}

void KX1flash_draw_time_cell(Uimage* image, _Stb_Cell** cs, std::uint16_t index)
{
    fwform_draw_time_cell(image, cs, index, R().seconds.load());
}

// ---- timers --------------------------------------------------------------------------

void KX1flash_follow_run()
{
    // Works with or without the window, since the drawing helpers it calls test for it; the main
    // window's bar is served through its hook.
    _Kx1_Fw_Run& r = R();
    const std::int64_t now = clock_now_ms();
    // The pages are written: the file as it is now counts as the one loaded.
    if (r.age_due.exchange(0))
        KX1fw_img().age_load = fw_file_age(KX1flash_path());
    // The tick advances by 1000 instead of jumping to now, so late calls lose no time. With a tick
    // of 5000 and a call at 6300 it becomes 6000, and the next second counts just after 7000. A
    // longer delay is made up one second per call.
    if (r.phase.load() == 2 && now - r.second_tick.load() > 1000) {
        r.second_tick += 1000;
        ++r.seconds;
        redraw_cell(2);
    }
    // Only a changed done value triggers a redraw; a new total or colour alone waits for the next
    // one.
    if (r.bar_done.load() != r.bar_shown.load()) {
        r.bar_shown = r.bar_done.load();
        redraw_bar_from_run();
        if (KX1flash_win_hooks.redraw_main_bar)
            KX1flash_win_hooks.redraw_main_bar();
    }
}

// Derives the buttons from four facts on each tick: file loaded, threads running, link connected
// and link mode. It also shows the result of a finished run once, which it knows from run_seen.
void KX1flash_refresh_controls()
{
    auto* w = W();
    if (!w)
        return;
    _Kx1_Fw_Run& r = R();
    const bool loaded = KX1fw_img().loaded.load();
    // Read before the mode: the link marks a run seen only after it left the normal mode,
    // so a run seen here with the normal mode below is a run that has ended.
    const bool seen = r.run_seen.load();
    const std::uint8_t mode = L().link_mode.load();
    bool prog_on = true, load_on = true;
    // Without an image there is nothing to program, but loading stays possible; forgetting the
    // seen run keeps its result from being announced later.
    if (!loaded) {
        r.run_seen = 0;
        prog_on = false;
    } else if (!threads_running()) {
    } else if (connected() && mode == 0) {
        // Connected in mode 0 means a run is under way: the image must not be replaced or started
        // again. Setting run_seen here is what lets a later tick announce the result.
        prog_on = load_on = false;
        r.run_seen = 1;
        // The first line alternates between the text and nothing, changing after more than a
        // second; the second line is written again with the same text each time.
        if (clock_now_ms() - r.blink_tick.load() > 1000) {
            r.blink_tick = clock_now_ms();
            r.blink_on = r.blink_on.load() ? 0 : 1;
            set_lines(r.blink_on.load() ? msg3(fwm_download) : QString(), msg3(fwm_no_turn_off), NAVY);
        }
    } else if (connected()) {
        // The result of a run the window saw, once: bit 0 of result_shown marks it
        // shown (a new run clears it), bit 7 holds the write-done bit shown.
        if (seen && !(r.result_shown.load() & 0x01)) {
            // A run that left mode 0 without the written bit is reported as a write error. The
            // mark is set before the lines are written, so the next tick skips this block.
            const bool written = r.result.load() & KX1RUN_WRITTEN;
            r.result_shown = std::uint8_t((written ? KX1RUN_WRITTEN : 0) | 0x01);
            if (written)
                set_lines(msg3(fwm_download), msg3(fwm_success), BLACK);
            else
                set_lines(msg3(fwm_download), msg3(fwm_error_writing), RED);
            redraw_cell(1);
        }
    } else if (mode == 0) {
        // Mode 0 without a connection: the run is being set up, so the buttons are locked as
        // during the run itself. The lines are compared first, to avoid rewriting the same dashes
        // on each tick.
        prog_on = load_on = false;
        r.run_seen = 1;
        for (QLabel* l : {w->Panel_riga_1, w->Panel_riga_2})
            if (l->text() != fwform_dashes)
                fwform_set_line(l, fwform_dashes, BLACK);
    }
    fwform_set_enabled(w->BitBtn_prog, prog_on);
    fwform_set_enabled(w->BitBtn_load, load_on);
    // The port can change only while the threads are stopped, exactly when disconnecting is not
    // possible.
    fwform_set_enabled(w->ComboBox_porta_com, !threads_running());
    fwform_set_enabled(w->BitBtn_disconnect, threads_running());
    if (r.phase_shown.load() != r.phase.load()) {
        r.phase_shown = r.phase.load();
        redraw_cell(1);
    }
}

void KX1flash_clear_device_data()
{
    if (W())
        W()->clear_device_panels();
}

void KX1flash_show_device_data()
{
    if (!W())
        return;
    const unsigned line = drive_code() == KX1FW_KESTA ? 0 : 1;
    W()->Panel_device->setText(device_names[line]);
    const std::uint8_t size = Qx.kx1.par[0].drive_size;
    const unsigned volt = Qx.kx1.par[0].drive_options & 3u;
    // A size index past the line's table has no record to name.
    W()->Panel_taglia_corrente->setText(size < kx1size_list_of_line(line).count ? size_text(line, size)
                                                                                : QString(fwform_dashes));
    W()->Panel_taglia_tensione->setText(volt < 2 ? QString(volt_texts[line][volt]) : QString(fwform_dashes));
}

// The flag in the file kind is taken once: it is cleared before the panels are filled, and later
// ticks leave them alone until it is set again. A lost connection empties the panels.
void KX1flash_refresh_device_data()
{
    if (connected()) {
        auto& kind = KX1fw_kind();
        if (kind.load() & KX1FLASH_DRIVE_DATA) {
            kind &= std::uint8_t(~KX1FLASH_DRIVE_DATA);
            KX1flash_show_device_data();
        }
    } else {
        KX1flash_clear_device_data();
    }
}

void KX1flash_check_mismatch()
{
    if (!W() || !(R().result.load() & KX1RUN_MISFIT))
        return;
    // The refresh timer stops first because the misfit bit stays set until the message is
    // answered; a tick in between would show it again. It restarts only if the window still exists
    // by then.
    W()->Timer_aggiorna->stop();
    box(fwm_incompatible, msg_caption_attention, UI_ICON_WARNING);
    R().result &= std::uint8_t(~KX1RUN_MISFIT);
    if (W())
        W()->Timer_aggiorna->start();
}

void KX1flash_enable_device_set()
{
    if (!W())
        return;
    // The settings can be changed in link mode 1 only, not while a download or the flash check is
    // requested and active.
    const bool on = L().link_mode.load() == 1;
    fwform_set_enabled(W()->ComboBox_index_dev, on);
    fwform_set_enabled(W()->ComboBox_index_taglia_cor, on);
    // A Kesta device has one voltage size: its combo stays disabled at item 0.
    fwform_set_enabled(W()->ComboBox_index_taglia_volt, on && SetDat.kx1_boot[0] == 1);
}

namespace {
// Fills a size combo of the window and selects the setting `index`, brought into the list.
void fill_sizes(QComboBox* c, const QStringList& items, std::uint8_t& index)
{
    // The index is a reference to the setting, so a value out of range is corrected there as well:
    // a stored 7 with five items becomes 4. An empty list leaves the setting as it was. Signals
    // are blocked so that listeners do not see the passing states of the rebuild.
    const QSignalBlocker block(c);
    c->clear();
    c->addItems(items);
    if (!items.isEmpty() && index >= items.size())
        index = std::uint8_t(items.size() - 1);
    c->setCurrentIndex(index);
}
}  // namespace

void KX1flash_fill_current_sizes(int device)
{
    if (!W())
        return;
    const unsigned line = device == 1 ? 1 : 0;
    QStringList sizes;
    for (int i = 0; i < kx1size_list_of_line(line).count; ++i)
        sizes << size_text(line, i);
    fill_sizes(W()->ComboBox_index_taglia_cor, sizes, SetDat.kx1_boot[1]);
}

void KX1flash_fill_voltage_sizes(int device)
{
    if (!W())
        return;
    QComboBox* c = W()->ComboBox_index_taglia_volt;
    // The other device has one voltage size, so the setting is forced to 0 before the list is
    // filled and item 0 is selected.
    if (device != 1)
        SetDat.kx1_boot[2] = 0;
    fill_sizes(c, device == 1 ? QStringList{"230", "460"} : QStringList{"60 V", "60 V"}, SetDat.kx1_boot[2]);
    c->setEnabled(device == 1);
}

// The device index is brought into range first, because both size lists depend on it; the fill
// functions then do the same for their own settings.
void KX1flash_fill_device_set()
{
    if (!W())
        return;
    QComboBox* c = W()->ComboBox_index_dev;
    {
        const QSignalBlocker block(c);
        c->clear();
        for (const char* n : device_names)
            c->addItem(n);
        if (SetDat.kx1_boot[0] >= KX1FLASH_DEVICE_COUNT)
            SetDat.kx1_boot[0] = 0;
        c->setCurrentIndex(SetDat.kx1_boot[0]);
    }
    KX1flash_fill_current_sizes(SetDat.kx1_boot[0]);
    KX1flash_fill_voltage_sizes(SetDat.kx1_boot[0]);
}

void KX1flash_set_texts(unsigned l)
{
    auto* w = W();
    if (!w)
        return;
    w->set_common_texts(l);
    w->ComboBox_porta_com->setToolTip(msg3(fwm_hint_serial, l));
    if (stb)
        stb->redraw();
}

// ---- the window ----------------------------------------------------------------------

TKX1Form_FlashSH::TKX1Form_FlashSH(QWidget* owner) : TFwFlashForm(owner, "KX1Form_FlashSH", "ComboBox_porta_com")
{
    // Set first, since the free functions find the window only through this pointer.
    W() = this;
    ComboBox_porta_com = link_combo;
    connect(BitBtn_load, &QToolButton::clicked, this, [this] { BitBtn_loadClick(); });
    connect(BitBtn_prog, &QToolButton::clicked, this, [this] { BitBtn_progClick(); });
    connect(BitBtn_disconnect, &QToolButton::clicked, this, [] {
        if (KX1flash_win_hooks.disconnect)
            KX1flash_win_hooks.disconnect();
    });
    connect(ComboBox_porta_com, &QComboBox::activated, this, [this] { ComboBox_porta_comChange(); });
    connect(ComboBox_index_dev, &QComboBox::activated, this, [this] { ComboBox_index_devChange(); });
    // An empty combo has index -1, which is stored as 0; a plain cast to a byte would give 255.
    connect(ComboBox_index_taglia_cor, &QComboBox::activated, this,
            [this] { SetDat.kx1_boot[1] = std::uint8_t(std::max(0, ComboBox_index_taglia_cor->currentIndex())); });
    connect(ComboBox_index_taglia_volt, &QComboBox::activated, this,
            [this] { SetDat.kx1_boot[2] = std::uint8_t(std::max(0, ComboBox_index_taglia_volt->currentIndex())); });
    connect(Timer_aggiorna, &QTimer::timeout, this, [this] { Timer_aggiornaTimer(); });
    connect(Timer_message, &QTimer::timeout, this, [this] { Timer_messageTimer(); });

    // FormCreate: the status bar, and the height with and without the device setting.
    cell_com.draw = KX1flash_win_hooks.draw_com_cell ? KX1flash_win_hooks.draw_com_cell : blank_cell;
    stbar_delete_bar(&stb);
    stb = new Stbarx(PanelFlashStb, cells, 0);
    // Taken while the device group still counts in the layout, before it is hidden on the next
    // line.
    full_height = height();
    show_device_set(false);

    // The file code reports through these pointers without knowing the window; the destructor must
    // clear them again.
    KX1flash_hooks.file_loaded = [](bool loaded) { KX1flash_show_file_data(loaded); };
    KX1flash_hooks.redraw_file_lines = [] { KX1flash_redraw_file_line(); };
    KX1flash_zone_changed = [] { KX1flash_redraw_zone(); };
}

// The hooks go first, so no call from the file code reaches a half-destroyed window; the pointer
// goes last and turns the free functions into no-ops.
TKX1Form_FlashSH::~TKX1Form_FlashSH()
{
    KX1flash_hooks.file_loaded = nullptr;
    KX1flash_hooks.redraw_file_lines = nullptr;
    KX1flash_zone_changed = nullptr;
    stbar_delete_bar(&stb);
    W() = nullptr;
}

void TKX1Form_FlashSH::redraw_picture(QWidget* watched)
{
    if (watched == Image_flash)
        KX1flash_redraw_zone();
    else if (watched == Image_buf_bar)
        redraw_bar_from_run();
    else if (watched == Image_file_flash)
        KX1flash_redraw_file_line();
}

void TKX1Form_FlashSH::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TKX1Form_FlashSH::FormShow()
{
    // Items and selection are copied in the main combo's order, because ComboBox_porta_comChange
    // passes the bare index back to it.
    if (QComboBox* main = KX1flash_win_hooks.port_combo ? KX1flash_win_hooks.port_combo() : nullptr) {
        const QSignalBlocker block(ComboBox_porta_com);
        ComboBox_porta_com->clear();
        for (int i = 0; i < main->count(); ++i)
            ComboBox_porta_com->addItem(main->itemText(i));
        ComboBox_porta_com->setCurrentIndex(main->currentIndex());
    }
    _Kx1_Fw_Run& r = R();
    // Done and shown are both 0, so KX1flash_follow_run leaves the empty bar alone until the first
    // progress.
    r.bar_done = 0;
    r.bar_total = 100;
    r.bar_colour = FW_WHITE;
    r.bar_shown = 0;
    redraw_bar_from_run();
    const std::string path = KX1flash_path();
    // A remembered file is loaded again at each show; one that has been moved or deleted is
    // skipped, and the lines below show whatever image state results.
    if (!path.empty() && QFileInfo::exists(QString::fromLocal8Bit(path.c_str()))) {
        KX1flash_load_file(path, false);
        if (KX1fw_img().loaded.load())
            KX1flash_redraw_file_line();
    }
    KX1flash_show_file_data(KX1fw_img().loaded.load());
    KX1flash_redraw_file_line();
    KX1flash_set_texts(set_language());
    r.run_seen = 0;
    set_lines(fwform_dashes, fwform_dashes, BLACK);
    const std::uint32_t code = drive_code();
    // For a Branol drive the product code is enough; a Kesta drive also needs the flag saying that
    // its data were taken over.
    if (connected() && (code == KX1FW_BRANOL || (code == KX1FW_KESTA && (L().image_flags.load() & DRIVE_DATA))))
        KX1flash_show_device_data();
    else
        KX1flash_clear_device_data();
    // Started last, when the run state and the lines are ready for the first tick.
    Timer_aggiorna->start();
    Timer_message->start();
}

void TKX1Form_FlashSH::BitBtn_loadClick()
{
    UiFileRequest req;
    req.caption = msg3(fwm_hint_load);
    req.filter = "*.mot;*.cdx (*.mot *.cdx)";
    const QString name = ui_file_dialog(this, req);
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    const QByteArray p = name.toLocal8Bit();
    // The field is cleared and at most its size less one is copied, so it always ends in a zero
    // byte. The load then reads the path back from the settings.
    std::memset(SetDat.kx1_fw_path, 0, sizeof SetDat.kx1_fw_path);
    std::memcpy(SetDat.kx1_fw_path, p.constData(),
                std::min<std::size_t>(std::size_t(p.size()), sizeof SetDat.kx1_fw_path - 1));
    utx_save_settings();
    KX1flash_load_file(KX1flash_path(), true);
    KX1flash_redraw_file_line();
}

// Reads both size combos again just before the start, because the boot patch uses the settings and
// not the widgets. The device index is kept current by ComboBox_index_devChange.
void TKX1Form_FlashSH::BitBtn_progClick()
{
    SetDat.kx1_boot[1] = std::uint8_t(std::max(0, ComboBox_index_taglia_cor->currentIndex()));
    SetDat.kx1_boot[2] = std::uint8_t(std::max(0, ComboBox_index_taglia_volt->currentIndex()));
    KX1ser_start_prog_flash();
}

void TKX1Form_FlashSH::ComboBox_porta_comChange()
{
    if (L().ports.count == 0)
        return;
    QComboBox* main = KX1flash_win_hooks.port_combo ? KX1flash_win_hooks.port_combo() : nullptr;
    // The main combo is moved first and its text is then the name stored, so both windows and the
    // settings agree on the port.
    if (main)
        main->setCurrentIndex(ComboBox_porta_com->currentIndex());
    const QByteArray name = (main ? main->currentText() : ComboBox_porta_com->currentText()).toLatin1();
    std::memset(SetDat.com_port, 0, sizeof SetDat.com_port);
    std::memcpy(SetDat.com_port, name.constData(),
                std::min<std::size_t>(std::size_t(name.size()), sizeof SetDat.com_port - 1));
    utx_save_settings();
}

// Another device has other size lists, so both are rebuilt, and a stored size beyond the new list
// is moved to its last item.
void TKX1Form_FlashSH::ComboBox_index_devChange()
{
    SetDat.kx1_boot[0] = std::uint8_t(std::max(0, ComboBox_index_dev->currentIndex()));
    KX1flash_fill_current_sizes(SetDat.kx1_boot[0]);
    KX1flash_fill_voltage_sizes(SetDat.kx1_boot[0]);
}

void TKX1Form_FlashSH::Timer_aggiornaTimer()
{
    KX1flash_refresh_controls();
    KX1flash_refresh_device_data();
    KX1flash_check_mismatch();
    // The mismatch message may have been open for a while; if the window went away meanwhile, no
    // member may be touched.
    if (W() != this)
        return;
    KX1flash_enable_device_set();
    const bool boot = KX1fw_kind().load() & KX1FLASH_BOOT_IMAGE;
    // Acts only when the kind of image changes. Filling the combos on each tick would disturb a
    // selection in progress.
    if (GroupBox_device_data_set->isHidden() && boot) {
        show_device_set(true);
        KX1flash_fill_device_set();
    } else if (!GroupBox_device_data_set->isHidden() && !boot) {
        show_device_set(false);
    }
}

// Shows each pending message once. The timer is stopped while messages are open, so a tick cannot
// start a second round, and restarts only if this window is still the current one.
void TKX1Form_FlashSH::Timer_messageTimer()
{
    Timer_message->stop();
    _Kx1_Fw_Run& r = R();
    // Keeps the errors not yet reported: with errors 3 and shown 1 only bit 1 remains, the verify
    // error. The bit is marked shown before its message opens.
    const std::uint32_t fresh = r.errors.load() & ~r.errors_shown.load();
    Msg3* texts[2] = {&fwm_bit_rate_error, &fwm_verify_error};
    for (std::uint32_t bit = 0; bit < 2; ++bit) {
        if (!(fresh & (1u << bit)))
            continue;
        r.errors_shown |= 1u << bit;
        box(*texts[bit], fwm_error, UI_ICON_WARNING);
        // Either error ends the connection once its message is answered.
        if (threads_running() && KX1flash_win_hooks.disconnect)
            KX1flash_win_hooks.disconnect();
    }
    // Tests a flag and clears it in one step, so the message that follows appears once per event.
    const auto take = [&](std::uint8_t bit) {
        if (!(r.cdx_flags.load() & bit))
            return false;
        r.cdx_flags &= std::uint8_t(~bit);
        return true;
    };
    if (take(KX1CDX_NO_LOADER)) {
        // The link is asked back to mode 1 before disconnecting, so it does not stay in download
        // mode after the loader failed to answer.
        L().req_mode = 1;
        if (KX1flash_win_hooks.disconnect)
            KX1flash_win_hooks.disconnect();
        set_lines(fwform_dashes, fwform_dashes, BLACK);
        box(fwm_loader_timeout, fwm_error, UI_ICON_WARNING);
    }
    if (take(KX1CDX_NO_BOOT))
        box(fwm_boot_unavailable, msg_caption_attention, UI_ICON_WARNING);
    if (r.result.load() & KX1RUN_FAILED) {
        r.result &= std::uint8_t(~KX1RUN_FAILED);
        // Everything that is not a .cdx file is reported with the boot text, whether or not it is
        // a boot image.
        const bool boot = !(KX1fw_kind().load() & KX1FLASH_CDX);
        box(boot ? fwm_boot_failed : fwm_run_failed, fwm_error, UI_ICON_WARNING);
    }
    if (W() == this)
        Timer_message->start();
}

bool TKX1Form_FlashSH::KX1flash_can_close()
{
    if (connected() && L().link_mode.load() == 0) {
        box(fwm_wait_end, msg_caption_attention, UI_ICON_INFO);
        return false;
    }
    return true;
}

// Qt's own reject() would hide the dialog without a close event, so Escape is sent through close()
// to pass the check in closeEvent.
void TKX1Form_FlashSH::reject() { close(); }

void TKX1Form_FlashSH::closeEvent(QCloseEvent* e)
{
    if (!KX1flash_can_close()) {
        e->ignore();
        return;
    }
    // The timers stop before the status bar is deleted. Link mode 1 is requested on leaving, and
    // done() ends the modal loop; it is used in place of the base class handler, which would call
    // reject() again.
    Timer_aggiorna->stop();
    Timer_message->stop();
    stbar_delete_bar(&stb);
    L().req_mode = 1;
    e->accept();
    done(QDialog::Accepted);
}

void KX1flash_show_window(QWidget* owner) { ui_exec_one(KX1Form_FlashSH, owner); }
