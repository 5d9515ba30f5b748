// The KX2 link thread: one transaction at a time, supervision of identification
// and the connect sequence, drop and reopen of the device.
#include <chrono>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <thread>

#include "link/Comx.h"
#include "link/Usbcom.h"
#include "link/Usbtx.h"

void (*KX2usb_run_cdx_step)() = nullptr;
void (*KX2usb_run_boot_step)() = nullptr;
void (*KX2com_ident_hook)() = nullptr;

using kx2::L;

namespace {

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void clear_pending()
{
    auto& k = L();
    k.list_pending = nullptr;
    k.list_count = 0;
    k.obj_pending = nullptr;
    k.obj_len = 0;
}

// Waits until the thread is outside a step (bounded: a step ends within 610 ms, or at
// once when the abort event is set).
void wait_idle()
{
    for (int i = 0; i < 700 && L().busy.load(); ++i)
        sleep_ms(1);
}

// After a read time-out the drive may still answer: frames carry no sequence number, so
// a late reply would pass for the answer to the next request (an acknowledged block
// chunk that was not, a chunk sent twice or skipped). It is waited for a while and
// thrown away; the request counts as failed and is sent again as usual. Returns the
// read's result (3: a disconnect aborted it).
int drain_late_reply()
{
    std::uint32_t len = 0;
    int err = 0;
    const int r = KX2usb_read_pipe(&len, &err, 100);
    std::memset(L().usb.reply, 0, sizeof L().usb.reply);
    return r;
}

void drop_device()
{
    auto& k = L();
    Qx.osc.stream.start_requested = 0;
    k.flags &= std::uint8_t(~(LNK_CONNECTED | LNK_IDENTIFIED | LNK_NEW_IDENT | LNK_COMPATIBLE));
    k.image_flags &= std::uint8_t(~IMG_READY);
    k.fail_count = 0;
    clear_pending();
    KX2usb_close_device();
    KX2com_queue_clear();
    k.queue.transactions = 0;
    k.usb.last_len = 0;
    KX2com_close_flash_dump();
}

void run_loop()
{
    sched_param sp{};
    sp.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);  // refused without the right: not an error
    auto& k = L();
    while (!k.terminate.load()) {
        if (k.link_state.load() == 2) {
            k.busy = true;
            if (k.link_state.load() == 2)
                KX2link_step();
            k.busy = false;
        } else {
            sleep_ms(1);
        }
    }
    k.usb.abort.reset();
    k.flags &= std::uint8_t(~LNK_CONNECTED);
    KX2usb_close_boot_pipes();
    KX2usb_close_device();
    KX2com_queue_clear();
    k.link_state = 0;
}
}  // namespace

bool KX2link_reply_fits(std::uint8_t req, std::uint8_t rep)
{
    switch (req) {
    case 3:
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 12:
    case 13: return rep == req;
    case 4: return rep == 0 || rep == 1 || rep == 4;
    case 8:
    case 14: return rep == 0 || rep == 1;
    default: return true;
    }
}

void KX2link_supervise()
{
    auto& k = L();
    if (!(k.flags.load() & LNK_IDENTIFIED)) {
        k.flags &= std::uint8_t(~LNK_NEW_IDENT);
        if (!KX2com_queue_has_cmd(10))
            KX2com_req_ident();
    }
    if ((k.flags.load() & LNK_CONNECTED) && !(k.stat_flags.load() & DRV_BOOT) && (k.flags.load() & LNK_NEW_IDENT)) {
        k.flags &= std::uint8_t(~LNK_NEW_IDENT);
        k.image_flags &= std::uint8_t(~(IMG_READ_DONE | IMG_READY));
        k.remote_enable = 0;
        k.virtual_inputs = 0;
        k.pc_ctrl_flags = 0;
        k.i2t_test = 0;
        Qx.osc.stream.wave_on = 0;
        if (KX2com_queue_count())
            KX2com_queue_clear();
        KX2com_send_cmd_val(10, 0);
        KX2com_send_wave_set(1);
        k.read_pos = 0;
        std::uint16_t remaining = KX2_IMAGE_SIZE;
        k.read_remaining = remaining;
        KX2com_read_block(0, remaining);
    }
}

void KX2link_transaction()
{
    auto& k = L();
    auto& u = k.usb;
    if (!KX2usb_device_open()) {
        sleep_ms(10);
        k.flags &= std::uint8_t(~(LNK_CONNECTED | LNK_IDENTIFIED | LNK_NEW_IDENT | LNK_COMPATIBLE));
        k.image_flags &= std::uint8_t(~IMG_READY);
        u.last_len = 0;
        clear_pending();
        if (k.link_state.load() == 2 && u.loaded.load() && KX2usb_find_device(KX2usb_get_selected()))
            KX2usb_open_device();
        KX2com_update_rate_stat(float(u.last_len.load()));
        return;
    }
    KX2link_supervise();
    if (Qx.osc.stream.capturing.load() && Qx.osc.stream.start_requested.load() && (k.image_flags.load() & IMG_READY) &&
        !KX2com_queue_has_cmd(11))
        KX2com_read_scope(0);

    _Tx_Node* node;
    if (k.nonpoll_count > 20 && usbcom_text_ring_free() > 250) {
        node = k.queue.poll_node;  // forced poll
        k.nonpoll_count = 0;
    } else {
        node = KX2com_queue_next();
    }
    if (node != k.queue.poll_node && k.nonpoll_count < 255)
        ++k.nonpoll_count;
    const std::uint8_t req = node->cmd();

    int err = 0;
    std::uint32_t wlen = 0, rlen = 0;
    if (KX2usb_write_pipe(node->frame.get(), node->len, &err, &wlen, 10) == 3) {
        // a disconnect aborted the write: no reply to wait for, no failure to count
        KX2com_queue_done(node, false);
        return;
    }
    bool valid;
    int r = 1;
    if (node->no_reply) {
        sleep_ms(500);
        valid = true;
    } else {
        r = KX2usb_read_pipe(&rlen, &err, 100);
        if (r == 3) {
            // a disconnect aborted the read: the drive did nothing wrong
            KX2com_queue_done(node, false);
            return;
        }
        if (r == 2 && drain_late_reply() == 3) {
            KX2com_queue_done(node, false);
            return;
        }
        valid = r == 1 && rlen >= 2 && KX2link_reply_fits(req, std::uint8_t(u.reply[1] >> 2)) &&
                KX2com_frame_len(u.reply) == rlen && (u.reply[1] >> 2) < 35;
    }
    if (valid) {
        k.flags |= LNK_CONNECTED;
        if (!node->no_reply) {
            u.last_len = rlen;
            valid = KX2com_reply_handlers[u.reply[1] >> 2](u.reply, rlen);
            std::memset(u.reply, 0, sizeof u.reply);
        }
    }
    if (valid) {
        KX2com_queue_done(node, true);
        ++k.queue.transactions;
    } else {
        KX2com_queue_done(node, false);
        if (KX2usb_device_open())
            usb_abort_pipe(u.dev, u.pipe_out);
        if (++k.fail_count > 3)
            drop_device();
    }
    KX2com_update_rate_stat(float(u.last_len.load()));
}

void KX2link_step()
{
    auto& k = L();
    if (k.link_mode.load() != k.req_mode.load()) {
        if (k.link_mode.load() == 1 && k.req_mode.load() == 0)
            KX2com_queue_clear();
        k.link_mode = k.req_mode.load();
        k.mode_changed = 1;
    }
    if (k.link_mode.load() != 0) {
        KX2link_transaction();
        return;
    }
    auto step = (k.flash_state.load() & FLASH_USB_BOOT) ? KX2usb_run_boot_step : KX2usb_run_cdx_step;
    if (step)
        step();
    else
        sleep_ms(1);
}

void KX2usb_start_thread()
{
    auto& k = L();
    k.link_state = 1;
    k.usb.abort.reset();
}

void KX2usb_stop_thread()
{
    auto& k = L();
    if (k.thread.joinable()) {
        // State first, then the abort: an aborted pipe call clears the abort event,
        // and the thread must not take the old state for a reason to start another
        // transaction that nothing would abort.
        k.terminate = true;
        if (k.link_state.load() == 2)
            k.link_state = 1;
        k.usb.abort.set();  // ends a pending pipe call at once
        k.thread.join();
        k.terminate = false;
    }
    k.link_state = 0;
    k.usb.abort.reset();
    KX2com_queue_clear();
    KX2usb_close_device();
    KX2usb_close_boot_pipes();
}

void KX2usb_open()
{
    KX2usb_start_thread();
    KX2usb_load_winusb();
}

void KX2usb_close() { KX2usb_stop_thread(); }

void KX2com_open()
{
    KX2usb_devlist_init();
    KX2com_queue_init();
    KX2com_make_poll_node();
    KX2usb_open();
}

void KX2com_close()
{
    KX2usb_close();
    KX2com_queue_clear();
    KX2com_free_standing_nodes();
    KX2com_close_flash_dump();
    KX2usb_devlist_free();
}

void KX2link_connect(std::uint8_t mode)
{
    auto& k = L();
    if (k.link_state.load() == 2) {
        // State first, then the abort (see KX2usb_stop_thread): a read waiting for a
        // drive that does not answer ends at once instead of outliving the wait.
        k.link_state = 1;
        k.usb.abort.set();
        wait_idle();
    }
    KX2com_queue_clear();
    k.product_line = std::uint8_t((SetDat.kx2_flags >> 3) & 3);
    k.link_mode = mode;
    k.req_mode = mode;
    k.usb.abort.reset();
    clear_pending();
    Qx.cm.deb.kx2.reset();
    k.fail_count = 0;
    k.flags &= std::uint8_t(0x30);
    k.image_flags &= std::uint8_t(~0x0E);
    {
        std::lock_guard lk(k.data_lock);
        std::memset(&k.stat, 0, sizeof k.stat);
        std::memset(&k.stat_prev, 0xFF, sizeof k.stat_prev);
    }
    k.stat_flags = 0;
    k.flash_state &= std::uint8_t(~FLASH_MISMATCH);
    k.flash_flags &= std::uint16_t(~3);
    k.queue.rate_smooth = 0;
    k.queue.rate_shown = -1.0f;
    k.nonpoll_count = 0;
    if (mode == 0 && (k.flash_state.load() & FLASH_USB_BOOT))
        KX2usb_open_boot_pipes();
    else
        KX2usb_open_device();
    if (!k.thread.joinable())
        k.thread = std::thread(run_loop);
    k.link_state = 2;
    k.mode_changed = 1;
    k.flags |= LNK_STARTED;
}

void KX2link_stop()
{
    auto& k = L();
    k.link_mode = 1;
    k.req_mode = 1;
    KX2usb_stop_thread();
    k.flags &= std::uint8_t(~(LNK_CONNECTED | LNK_IDENTIFIED | LNK_COMPATIBLE));
    k.image_flags &= std::uint8_t(~IMG_READY);
    k.mode_changed = 1;
}

void KX2link_disconnect_other()
{
    auto& k = L();
    // State first, then the abort (see KX2usb_stop_thread): a step that began before
    // the change ends with its aborted pipe call, and no new step begins.
    k.link_state = 1;
    k.usb.abort.set();
    wait_idle();
    k.usb.abort.reset();
    KX2com_queue_clear();
    k.link_mode = 1;
    k.req_mode = 1;
    k.flags &= std::uint8_t(~(LNK_CONNECTED | LNK_COMPATIBLE));
    k.image_flags &= std::uint8_t(~IMG_READY);
    k.mode_changed = 1;
}
