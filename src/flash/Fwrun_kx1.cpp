// Programming through the KX1 drive loader (restart request, begin, pages, end) and
// the flash check that decides within 5 s whether a plain S-record image goes to the
// boot mode. Steps run on the send thread, the reply rule on the receive thread.
#include "flash/Fwrun_kx1.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "flash/Fwboot_sh.h"
#include "flash/Fwfile_kx1.h"
#include "flash/Fwrun.h"
#include "link/Kx1check.h"
#include "link/Kx1queue_priv.h"
#include "link/Sercom.h"
#include "model/Kx1init.h"

using kx1::L;

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
bool connected() { return L().flags.load() & KX1_LINK_CONNECTED; }
// Reads the atomic copy of the status flags, so the state machine needs no rec_lock; bit 0 is set
// while the drive is in its loader.
bool loader() { return L().stat_flags.load() & 0x01; }
bool fits() { return KX1fw_img().loaded.load() && KX1flash_image_fits_drive(); }

// Changes the flag in the record and renews the atomic copy under one lock, so the two cannot
// disagree.
void clear_loader_check()
{
    std::lock_guard<std::mutex> g(L().rec_lock);
    L().stat.flags &= std::uint16_t(~0x04);
    L().stat_flags = L().stat.flags;
}

// Only queues: the frame goes out when KX1ser_run_cdx_step takes it from the queue. Without a
// connection the message is dropped, not kept for later.
void queue_loader(const std::uint8_t* payload, std::size_t n)
{
    if (connected())
        KX1ser_queue_put(kx1_make_node(KX1_LOADER_CMD, payload, n), 0, 0);
}

// Bypasses the queue. False means no reply came within ms; a repeat is up to the caller.
bool send_and_wait(_Kx1_Tx_Node& node, std::uint32_t ms)
{
    KX1ser_write_frame(node);
    return kx1_reply_wait(ms);
}

// Sub-code 2 is unique among the loader messages here: begin carries 0 and pages carry 0x01 or
// 0x11 in the same byte.
bool is_end_message(const _Kx1_Tx_Node& n) { return n.len >= 5 && n.bytes[1] == KX1_LOADER_CMD && n.bytes[2] == 2; }

// Leaves the link mode and the queue alone, unlike KX1ser_flash_end_run: the next turn identifies
// the drive again and the run can go on.
void drop_link_flags()
{
    L().flags &= std::uint8_t(~(KX1_LINK_CONNECTED | KX1_LINK_COMPATIBLE));
    L().image_flags &= std::uint8_t(~(0x01 | KX1_IMG_COMPLETE | KX1_IMG_READY));
}

void check_waits(bool waiting, std::uint32_t ms)
{
    _Kx1_Fw_Run& r = KX1fw_run();
    if (waiting)
        r.result |= KX1RUN_WAIT_DRIVE;
    else
        r.result &= std::uint8_t(~KX1RUN_WAIT_DRIVE);
    KX1ser_check_elapsed = ms;
    KX1ser_check_active = waiting ? 1 : 0;
}

// The flash check hands over to the boot mode; without one the link goes back to
// normal mode and the window says so.
void to_boot_mode()
{
    if (KX1flash_boot_available()) {
        L().req_mode = 0;
    } else {
        KX1fw_run().cdx_flags |= KX1CDX_NO_BOOT;
        L().req_mode = 1;
        L().link_mode = 1;
    }
    // Set last, so that whoever reacts to it finds the requested mode already in place.
    L().mode_changed = 1;
}

// A refused begin or page: sent again, until the loader has refused it
// KX1_LOADER_TRIES times in a row; then the run ends with an error.
void refused(_Kx1_Fw_Run& r, bool begin)
{
    // Begin and pages share this counter; every accepted reply sets it back to 0, so only refusals
    // in a row add up.
    const std::uint8_t n = std::uint8_t(r.refused.load() + 1);
    r.refused = n;
    if (n >= KX1_LOADER_TRIES) {
        r.refused = 0;
        KX1ser_flash_end_run();
        r.result |= KX1RUN_FAILED;
        return;
    }
    if (begin)
        KX1ser_cdx_send_begin();
    else
        KX1ser_cdx_send_page(r.page_index.load());
}

}  // namespace

bool KX1flash_boot_available() { return KX1ser_hooks.run_boot_step != nullptr && KX1boot_armed(); }

// ---- messages ---------------------------------------------------------------------------

void KX1ser_cdx_send_begin()
{
    // Tested here as well as in queue_loader: otherwise BEGIN_SENT would be set for a message that
    // was dropped, and a stray reply would pass as its answer.
    if (!connected())
        return;
    const std::uint8_t sub = 0;
    KX1fw_run().result |= KX1RUN_BEGIN_SENT;
    queue_loader(&sub, 1);
}

void KX1ser_cdx_send_page(std::uint32_t index)
{
    const _Kx1_Fw_Img& img = KX1fw_img();
    if (!connected() || index >= img.page_count || index >= FW_MAX_PAGES)
        return;
    // Payload: one sub-code byte, the page address in four bytes with the high byte first, then
    // the whole page.
    std::uint8_t p[5 + KX1FW_PAGE_SIZE];
    // The first page has 0x10 set as well. The reply handler masks with 0x0F, so 0x11 and 0x01
    // both count as sub-code 1.
    p[0] = index == 0 ? 0x11 : 0x01;
    fw_put32_be(p + 1, img.pages[index].address);
    std::memcpy(p + 5, img.pages[index].data, KX1FW_PAGE_SIZE);
    queue_loader(p, sizeof p);
}

// Serves two purposes: in state 0 it is the restart request that brings the drive into its loader,
// after the last page it closes the image.
void KX1ser_cdx_send_end()
{
    const std::uint8_t sub = 2;
    queue_loader(&sub, 1);
}

// ---- run state --------------------------------------------------------------------------

void KX1ser_cdx_reset_progress()
{
    _Kx1_Fw_Run& r = KX1fw_run();
    r.seconds = 0;
    r.second_tick = clock_now_ms();
    r.phase = 2;
    r.errors &= ~KX1ERR_VERIFY;
    r.errors_shown &= ~KX1ERR_VERIFY;
    r.bar_colour = FW_GREEN;
    r.bar_total = KX1fw_img().page_count;
    r.bar_done = 0;
    r.bar_shown = 0;
    r.page_index = 0;
    r.verify_address = KX1fw_img().start;
    r.result &= std::uint8_t(~KX1RUN_WRITTEN);
    r.verify_result &= std::uint8_t(~1);
}

// Sets both the actual and the requested mode to 1, so the link stays in normal mode. The result
// bits are left to the callers, which add MISFIT, FAILED or WRITTEN themselves.
void KX1ser_flash_end_run()
{
    _Kx1_Link& l = L();
    l.flags &= std::uint8_t(~(KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE));
    l.image_flags &= std::uint8_t(~(0x01 | KX1_IMG_COMPLETE | KX1_IMG_READY));
    KX1ser_cancel_obj_list(nullptr);
    KX1fw_run().phase = 0;
    l.link_mode = 1;
    l.req_mode = 1;
}

void KX1flash_reset_run()
{
    _Kx1_Fw_Run& r = KX1fw_run();
    L().image_flags &= std::uint8_t(~0x01);
    L().flags |= 0x10;  // the link cell is redrawn
    r.phase = 0;
    // Differs from the phase 0 just set, so the shown phase counts as out of date.
    r.phase_shown = 255;
    r.boot_step = 0;
    r.boot_done = 0;
    r.seconds = 0;
    r.second_tick = clock_now_ms();
    r.errors &= ~KX1ERR_VERIFY;
    r.errors_shown &= ~KX1ERR_VERIFY;
    r.bar_colour = FW_GREEN;
    r.bar_total = KX1fw_img().page_count;
    r.bar_done = 0;
    r.bar_shown = 0;
    r.erase_index = 0;
    r.page_index = 0;
    r.verify_address = KX1fw_img().start;
    r.result &= std::uint8_t(~(KX1RUN_WRITTEN | KX1RUN_FAILED));
    r.verify_result &= std::uint8_t(~1);
    r.sub_phase = 0;
    r.run_seen = 0;
    r.result_shown = 0;
    r.cdx_state = 0;
    // Assigns the whole set: a restart request is due, and left-over ALL_PAGES, NO_LOADER and
    // NO_BOOT marks go.
    r.cdx_flags = KX1CDX_END_DUE;
    r.refused = 0;
    r.boot_reach = 0;
    r.boot_best = 0;
    r.boot_fruitless = 0;
    r.age_due = 0;
}

// ---- state machine ------------------------------------------------------------------------

void KX1ser_cdx_advance()
{
    _Kx1_Fw_Run& r = KX1fw_run();
    switch (r.cdx_state.load()) {
    case 0: {
        // The fit is tested before anything is sent, so a drive the image does not suit gets
        // neither a restart request nor a begin.
        const bool ld = loader(), fit = fits();
        if (!fit) {
            if (ld)
                KX1ser_cdx_reset_progress();
            KX1ser_flash_end_run();
            r.result |= KX1RUN_MISFIT;
        } else if (ld) {
            KX1ser_cdx_reset_progress();
            r.run_seen = 1;  // its result is shown even if the window never saw the run
            clear_loader_check();
            KX1ser_cdx_send_begin();
            // Still in time after the begin was queued: this same thread transmits it later, so no
            // page reply can arrive before state 1 is set.
            r.cdx_state = 1;
        } else if (r.cdx_flags.load() & KX1CDX_END_DUE) {
            KX1ser_cdx_reset_progress();
            r.cdx_flags &= std::uint8_t(~(KX1CDX_ALL_PAGES | KX1CDX_END_DUE | KX1CDX_NO_LOADER));
            // The loader wait counts from here. END_DUE is already cleared, so the request goes
            // out once per connection and later passes only watch the clock.
            r.end_tick = clock_now_ms();
            KX1ser_cdx_send_end();
        } else if (clock_now_ms() - r.end_tick.load() > KX1_LOADER_WAIT_MS) {
            KX1ser_cdx_reset_progress();
            // The state stays 0, so a loader that appears after the time-out is still served by
            // the branch above.
            r.cdx_flags |= KX1CDX_NO_LOADER;
        } else {
            KX1ser_cdx_reset_progress();
        }
        break;
    }
    case 1:
        // Pages are not sent from here: each accepted reply queues the next one on the receive
        // thread, which sets ALL_PAGES after the last.
        if (r.cdx_flags.load() & KX1CDX_ALL_PAGES) {
            KX1ser_cdx_send_end();
            r.cdx_state = 2;
        }
        break;
    case 2:
        // The image counts as written only once the drive has left its loader, not when the end
        // message goes out.
        if (!loader()) {
            L().mode_changed = 1;
            r.result |= KX1RUN_WRITTEN;
            KX1ser_flash_end_run();
        }
        break;
    default: break;
    }
}

void KX1ser_cdx_reply(std::uint8_t sub, std::uint8_t status)
{
    _Kx1_Fw_Run& r = KX1fw_run();
    if (sub == 0) {
        // Takes the mark back on the first begin reply, so a second one cannot throw the run back
        // to page 0.
        const bool sent = r.result.load() & KX1RUN_BEGIN_SENT;
        r.result &= std::uint8_t(~KX1RUN_BEGIN_SENT);
        if (!sent)
            return;
        if (status == 1) {
            r.refused = 0;
            r.page_index = 0;
            KX1ser_cdx_send_page(0);
        } else {
            refused(r, true);
        }
    } else if (sub == 1 && r.cdx_state.load() == 1) {
        if (status != 1) {
            refused(r, false);
            return;
        }
        r.refused = 0;
        // With page_count 3, the replies to pages 0 and 1 send pages 1 and 2; the reply to page 2
        // gives next = 3, which sets ALL_PAGES.
        const std::uint32_t next = r.page_index.load() + 1;
        r.page_index = next;
        r.bar_done = next;
        if (next < KX1fw_img().page_count)
            KX1ser_cdx_send_page(next);
        else
            r.cdx_flags |= KX1CDX_ALL_PAGES;
    }
}

void KX1ser_on_cdx_reply()
{
    // rx_lock is held: the frame is the receive buffer.
    const std::uint8_t* f = L().rx_buf;
    // Shorter frames are ignored before the sub-code and status bytes are read.
    if (f[0] < 6)
        return;
    KX1ser_cdx_reply(f[2] & 0x0F, f[3]);
}

// ---- send-thread turns -----------------------------------------------------------------------

void KX1ser_run_cdx_step()
{
    _Kx1_Link& l = L();
    _Kx1_Fw_Run& r = KX1fw_run();
    if (!connected()) {
        // Messages of the lost connection must not reach the drive after it is identified again.
        if (KX1ser_queue_count() > 0) {
            KX1ser_queue_clear();
            sleep_ms(50);
        }
        _Kx1_Tx_Node id = kx1_ident_node;
        if (!send_and_wait(id, 50)) {
            ser_purge(kx1_port());
            l.flags &= std::uint8_t(~(KX1_LINK_CONNECTED | KX1_LINK_COMPATIBLE));
            return;
        }
        _Kx1_Tx_Node poll = kx1_poll_node;
        if (!send_and_wait(poll, l.reply_timeout.load()))
            return;
        l.flags |= KX1_LINK_CONNECTED;
        // State 2 survives a reconnect, because the drive restarts after the end message and would
        // otherwise be programmed again. In the other states the image starts over with a new
        // restart request.
        if (r.cdx_state.load() != 2) {
            r.cdx_state = 0;
            r.cdx_flags |= KX1CDX_END_DUE;
            r.cdx_flags &= std::uint8_t(~(KX1CDX_ALL_PAGES | KX1CDX_NO_LOADER));
            r.result &= std::uint8_t(~KX1RUN_MISFIT);
        }
        return;
    }
    KX1ser_cdx_advance();
    if (!connected() || l.link_mode.load() != 0)
        return;  // the run ended
    _Kx1_Tx_Node node;
    KX1ser_queue_next(node);
    const bool poll = node.id == KX1_NODE_POLL;
    // A poll gets 30 tries of 30 ms, about 0.9 s in all; other messages get two tries of the
    // normal reply time-out.
    int tries = poll ? 30 : 2;
    const std::uint32_t wait = poll ? 30 : l.reply_timeout.load();
    while (tries > 0 && l.tx_state.load() == 2) {
        bool answered;
        if (is_end_message(node)) {
            KX1ser_write_frame(node);
            // No reply is awaited for the end message: a fixed pause replaces it, 400 ms after the
            // image and 20 ms for a restart request, and the message then counts as answered.
            sleep_ms(r.cdx_state.load() == 2 ? 400 : 20);
            answered = true;
        } else {
            answered = send_and_wait(node, wait);
        }
        if (answered) {
            // Removed only after its answer, so a retry sends the same message again.
            if (!poll)
                KX1ser_queue_pop_sent(node.id);
            ++l.reply_count;
            return;
        }
        l.reply_count = 0;
        --tries;
        ser_purge(kx1_port());
        if (tries == 0)
            drop_link_flags();
    }
}

void KX1ser_run_check_step()
{
    _Kx1_Link& l = L();
    _Kx1_Fw_Run& r = KX1fw_run();
    if (connected()) {
        KX1link_cycle();
        return;
    }
    l.flags &= std::uint8_t(~KX1_LINK_IDENTIFIED);
    _Kx1_Tx_Node id = kx1_ident_node;
    if (!send_and_wait(id, 100)) {
        ser_purge(kx1_port());
        l.flags &= std::uint8_t(~(KX1_LINK_CONNECTED | KX1_LINK_COMPATIBLE));
        const std::int64_t waited = clock_now_ms() - r.check_start.load();
        // Silence for more than 5000 ms leads to the boot mode, as a drive without working
        // firmware cannot identify itself.
        if (waited > std::int64_t(KX1_CHECK_MS)) {
            check_waits(false, KX1_CHECK_MS);
            to_boot_mode();
        } else {
            // The clock may lie before check_start; the shown wait is then 0 instead of a huge
            // unsigned number.
            check_waits(true, std::uint32_t(waited < 0 ? 0 : waited));
        }
        return;
    }
    l.ident_time = clock_now_ms();
    // Copied under the lock, so both values come from the same identification reply.
    bool boot;
    std::uint8_t major;
    {
        std::lock_guard<std::mutex> g(l.rec_lock);
        boot = (l.ident.flags & 1) != 0;
        major = l.ident.ver_major;
    }
    if (boot)
        KX1ser_check_boot();
    else
        l.flags |= KX1_LINK_CONNECTED;
    l.flags |= KX1_LINK_IDENTIFIED;
    if (!connected())
        return;
    check_waits(false, KX1_CHECK_MS);
    if (KX1fw_img().loaded.load() && KX1flash_srec_fits_drive()) {
        to_boot_mode();
        return;
    }
    // Reached with a drive that answers but no loaded image that fits it: the check ends in normal
    // mode instead of programming.
    r.result |= KX1RUN_MISFIT;
    const bool compatible = !loader() && major == KX1ver_pc_version().major;
    if (compatible)
        l.flags |= KX1_LINK_COMPATIBLE;
    else
        l.flags &= std::uint8_t(~KX1_LINK_COMPATIBLE);
    l.link_mode = 1;
    l.req_mode = 1;
    l.mode_changed = 1;
    // Only a drive outside its loader and with the program's major version gets these commands and
    // the parameter read.
    if (compatible) {
        l.i2t_test = 0;
        l.pc_ctrl = 0;
        KX1ser_send_cmd_val(2, 0);
        KX1ser_send_cmd_val(4, 0);
        std::uint16_t n = KX1_PAR_SIZE;
        KX1ser_read_block(0, n);
    }
}

void KX1flash_install_link()
{
    KX1ser_hooks.run_cdx_step = KX1ser_run_cdx_step;
    KX1ser_hooks.run_check_step = KX1ser_run_check_step;
    KX1ser_hooks.on_cdx_reply = KX1ser_on_cdx_reply;
    // Also one of the two conditions of KX1flash_boot_available: until it is installed, the flash
    // check falls back to normal mode.
    KX1ser_hooks.run_boot_step = KX1ser_run_boot_step;
    KX1ser_hooks.check_boot_reply = KX1ser_check_boot_reply;
}
