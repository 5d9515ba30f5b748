// Programming through the KX2 drive loader, on the USB link thread: restart request,
// erase of blocks 4..37, the pages, and the end message; each erase and write is
// confirmed by the loader's two-bit result in the status record.
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "core/Clock.h"
#include "flash/Fwfile.h"
#include "flash/Fwrun.h"
#include "link/Comx.h"
#include "link/Kx2ident.h"
#include "link/Usbtx.h"

using kx2::L;

namespace {

constexpr int WRITE_TIMEOUT_MS = 300;
constexpr int READ_TIMEOUT_MS = 300;
constexpr std::int64_t LOADER_WAIT_MS = 2000;

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::uint8_t status_byte() { return L().stat_flags.load(); }
bool loader_runs() { return status_byte() & DRV_BOOT; }
int loader_result() { return (status_byte() >> 4) & 3; }

void clear_result()
{
    auto& k = L();
    std::lock_guard lk(k.data_lock);
    k.stat.state &= std::uint8_t(~0x30);
    k.stat_flags = k.stat.state;
}

void queue(std::uint8_t sub_byte, std::uint16_t len, const std::uint8_t* body, std::size_t body_len)
{
    if (!(L().flags.load() & LNK_CONNECTED))
        return;
    _Tx_Node* n = KX2com_new_node(KX2_LOADER_CMD, len);
    n->frame[2] = sub_byte;
    if (body_len)
        std::memcpy(n->frame.get() + 3, body, body_len);
    KX2com_queue_put(n, false, 0);
}

void bar(std::uint32_t colour, std::uint32_t total, std::uint32_t done)
{
    auto& r = KX2fw_run();
    r.bar_colour = colour;
    r.bar_total = total;
    r.bar_done = done;
    r.bar_shown = ~done;
}

// The loader refused the current step of the state: back to state 0, which erases
// and writes again, or the end of the run once the same step has failed three times.
void step_failed(_Fw_Run& r, std::uint8_t state)
{
    const std::uint32_t index = r.index.load();
    if (r.failed_state.load() == state && r.failed_index.load() == index && r.failed_tries.load() > 0) {
        r.failed_tries = std::uint8_t(r.failed_tries.load() + 1);
    } else {
        r.failed_state = state;
        r.failed_index = index;
        r.failed_tries = 1;
    }
    if (r.failed_tries.load() >= FW_STEP_TRIES) {
        KX2usb_flash_end_run();
        r.result |= FWRUN_FAILED;
        return;
    }
    r.cdx_state = 0;
}

bool is_end_message(const _Tx_Node* n)
{
    return n->cmd() == KX2_LOADER_CMD && n->len >= 3 && (n->frame[2] & 0x0F) == 2;
}

}  // namespace

void KX2usb_cdx_send_erase(std::uint8_t block) { queue(0x00, 4, &block, 1); }

void KX2usb_cdx_send_page(std::uint32_t index)
{
    const _Fw_Img& img = KX2fw_img();
    if (index >= img.page_count || index >= FW_MAX_PAGES)
        return;
    std::uint8_t body[4 + FW_PAGE_SIZE];
    fw_put32(body, img.pages[index].address);
    std::memcpy(body + 4, img.pages[index].data, FW_PAGE_SIZE);
    queue(index == 0 ? 0x11 : 0x01, 263, body, sizeof body);
}

void KX2usb_cdx_send_end() { queue(0x02, 3, nullptr, 0); }

void KX2usb_cdx_reset_progress()
{
    auto& r = KX2fw_run();
    r.seconds = 0;
    r.second_tick = clock_now_ms();
    r.phase = 2;
    r.bar_colour = FW_GREEN;
    r.bar_total = KX2fw_img().page_count;
    r.bar_done = 0;
    r.bar_shown = 0;
    r.index = 0;
    r.result &= std::uint8_t(~FWRUN_WRITTEN);
}

void KX2usb_flash_end_run()
{
    auto& k = L();
    k.flags &= std::uint8_t(~(LNK_CONNECTED | LNK_COMPATIBLE | LNK_IDENTIFIED));
    k.image_flags &= std::uint8_t(~(IMG_READ_DONE | IMG_READY));
    k.list_pending = nullptr;
    k.list_count = 0;
    KX2fw_run().phase = 0;
    k.link_mode = 1;
    k.req_mode = 1;
}

void KX2usb_cdx_advance()
{
    auto& r = KX2fw_run();
    const bool loader = loader_runs();
    const bool fits = KX2flash_image_fits_drive();
    const int status = loader_result();
    const std::uint32_t pages = KX2fw_img().page_count;
    switch (r.cdx_state.load()) {
    case 0:
        r.cdx_flags &= std::uint8_t(~(FWCDX_IMAGE_DONE | FWCDX_END_GONE));
        if (!loader) {
            if (!fits) {
                KX2usb_flash_end_run();
                r.result |= FWRUN_MISFIT;
                return;
            }
            KX2usb_cdx_reset_progress();
            if (r.cdx_flags.load() & FWCDX_END_DUE) {
                r.cdx_flags &= std::uint8_t(~FWCDX_END_DUE);
                r.end_tick = clock_now_ms();
                KX2usb_cdx_send_end();
            } else if (clock_now_ms() - r.end_tick.load() > LOADER_WAIT_MS) {
                r.cdx_flags |= std::uint8_t(FWCDX_NO_LOADER | FWCDX_END_DUE);
            }
            return;
        }
        if (r.cdx_flags.load() & FWCDX_LEAVE) {
            KX2usb_cdx_send_end();
            r.cdx_flags &= std::uint8_t(~FWCDX_LEAVE);
            r.cdx_state = 3;
            return;
        }
        if (!fits) {
            KX2usb_cdx_reset_progress();
            KX2usb_flash_end_run();
            r.result |= FWRUN_MISFIT;
            return;
        }
        KX2usb_cdx_reset_progress();
        bar(FW_ORANGE, 33, 0);
        r.index = FW_FIRST_ERASE_BLOCK;
        // A result left from before (the failure that restarted the run, or the last
        // page) must not count for this message.
        clear_result();
        KX2usb_cdx_send_erase(FW_FIRST_ERASE_BLOCK);
        r.bar_done = FW_FIRST_ERASE_BLOCK;
        r.cdx_state = 1;
        return;
    case 1:
        if (status == 3) {
            step_failed(r, 1);
        } else if (status == 2) {
            if (r.index.load() < FW_LAST_ERASE_BLOCK) {
                clear_result();
                const std::uint32_t i = r.index.load() + 1;
                r.index = i;
                r.bar_done = i;
                KX2usb_cdx_send_erase(std::uint8_t(i));
            } else {
                bar(FW_GREEN, pages ? pages - 1 : 0, 0);
                r.index = 0;
                clear_result();  // block 37's result is no answer to page 0
                KX2usb_cdx_send_page(0);
                r.bar_done = 0;
                r.cdx_state = 2;
            }
        }
        return;
    case 2:
        if (status == 3) {
            step_failed(r, 2);
        } else if (status == 2) {
            if (r.index.load() + 1 < pages) {
                clear_result();
                const std::uint32_t i = r.index.load() + 1;
                r.index = i;
                KX2usb_cdx_send_page(i);
                r.bar_done = i;
            } else {
                r.cdx_flags |= FWCDX_IMAGE_DONE;
                KX2usb_cdx_send_end();
                r.cdx_state = 3;
            }
        }
        return;
    default:
        // Only a state reply that came after the end message tells whether the loader
        // left: the drive may answer a poll with console text, which leaves the status
        // from before (the loader still running) standing.
        if (KX2com_state_count.load() == r.end_state_mark.load())
            return;
        if (!loader) {
            KX2usb_flash_end_run();
            L().mode_changed = 1;
            r.result |= FWRUN_WRITTEN;
        } else if (r.cdx_flags.load() & FWCDX_END_GONE) {
            // The drive answers from its loader after the end message: the message was
            // lost on the way. What the loader holds is not started on a guess: the
            // image is erased and written again (the end of the run after three such).
            step_failed(r, 3);
        }
        return;
    }
}

void KX2usb_cdx_step()
{
    auto& k = L();
    auto& u = k.usb;
    auto& r = KX2fw_run();
    if (!KX2usb_device_open()) {
        sleep_ms(10);
        k.flags &= std::uint8_t(~LNK_CONNECTED);
        if (k.link_state.load() == 2 && u.loaded.load() && KX2usb_find_device(KX2usb_get_selected()))
            KX2usb_open_device();
        KX2com_update_rate_stat(float(u.last_len.load()));
        return;
    }
    if (!(k.flags.load() & LNK_IDENTIFIED) && r.cdx_state.load() != 3) {
        if (!KX2com_queue_has_cmd(10))
            KX2com_req_ident();
        r.cdx_state = 0;
        {
            std::lock_guard lk(k.data_lock);
            k.stat.state &= std::uint8_t(~DRV_BOOT);
            k.stat_flags = k.stat.state;
        }
        r.cdx_flags &= std::uint8_t(~FWCDX_NO_LOADER);
        r.result &= std::uint8_t(~FWRUN_MISFIT);
    }
    // Until the identification reply has told whether the loader runs (and which drive
    // it is), the loader bit just cleared is no answer: state 0 would take a drive
    // waiting in its loader for a running firmware and tell the loader to start the
    // partial image it holds. State 3 waits for the firmware, which the status shows.
    const std::uint8_t f = k.flags.load();
    if ((f & LNK_CONNECTED) && ((f & LNK_IDENTIFIED) || r.cdx_state.load() == 3))
        KX2usb_cdx_advance();
    if (k.link_mode.load() != 0 || k.req_mode.load() != 0) {
        // the run ended in this pass: the link goes back to the normal transaction
        KX2com_update_rate_stat(float(u.last_len.load()));
        return;
    }

    _Tx_Node* node = KX2com_queue_next();
    int err = 0;
    std::uint32_t wlen = 0, rlen = 0;
    if (KX2usb_write_pipe(node->frame.get(), node->len, &err, &wlen, WRITE_TIMEOUT_MS) == 3) {
        KX2com_queue_done(node, false);
        return;
    }
    bool valid = false;
    bool unanswered_end = false;
    if (is_end_message(node)) {
        if (r.cdx_state.load() == 3) {
            if (r.cdx_flags.load() & FWCDX_IMAGE_DONE)
                r.cdx_flags |= FWCDX_END_GONE;
            r.end_state_mark = KX2com_state_count.load();
            usb_abort_pipe(u.dev, u.pipe_out);
            k.flags &= std::uint8_t(~LNK_CONNECTED);
            k.fail_count = 0;
            KX2com_queue_done(node, false);
            KX2usb_close_device();
            KX2com_queue_clear();
            k.queue.transactions = 0;
            u.last_len = 0;
            sleep_ms(200);
            KX2com_update_rate_stat(0.0f);
            return;
        }
        sleep_ms(10);
        unanswered_end = true;
    } else {
        const int rr = KX2usb_read_pipe(&rlen, &err, READ_TIMEOUT_MS);
        if (rr == 3) {
            KX2com_queue_done(node, false);
            return;
        }
        valid = rr == 1 && rlen >= 2 && KX2com_frame_len(u.reply) == rlen && (u.reply[1] >> 2) < 35;
    }
    if (valid || unanswered_end) {
        if (unanswered_end) {
            k.flags &= std::uint8_t(~LNK_CONNECTED);
        } else {
            u.last_len = rlen;
            k.flags |= LNK_CONNECTED;
            KX2com_reply_handlers[u.reply[1] >> 2](u.reply, rlen);
            std::memset(u.reply, 0, sizeof u.reply);
        }
        KX2com_queue_done(node, true);
        ++k.queue.transactions;
    } else {
        KX2com_queue_done(node, false);
        if (KX2usb_device_open())
            usb_abort_pipe(u.dev, u.pipe_out);
        if (++k.fail_count > 3) {
            k.flags &= std::uint8_t(~(LNK_CONNECTED | LNK_IDENTIFIED));
            k.fail_count = 0;
            KX2usb_close_device();
            KX2com_queue_clear();
            k.queue.transactions = 0;
            u.last_len = 0;
        }
    }
    KX2com_update_rate_stat(float(u.last_len.load()));
}

void KX2flash_reset_run()
{
    auto& r = KX2fw_run();
    L().image_flags &= std::uint8_t(~IMG_READY);
    r.phase = 0;
    r.phase_shown = std::uint8_t(~0);
    r.boot_step = 0;
    r.boot_done = 0;
    r.seconds = 0;
    r.second_tick = clock_now_ms();
    r.bar_colour = FW_GREEN;
    r.bar_total = KX2fw_img().page_count;
    r.bar_done = 0;
    r.bar_shown = 0;
    r.index = 0;
    r.result &= std::uint8_t(~FWRUN_WRITTEN);
    r.result_shown = 0;
    r.result &= std::uint8_t(~FWRUN_FAILED);
    r.failed_state = 0;
    r.failed_index = 0;
    r.failed_tries = 0;
    r.cdx_state = 0;
    r.cdx_flags =
        std::uint8_t((r.cdx_flags.load() & ~(FWCDX_NO_LOADER | FWCDX_IMAGE_DONE | FWCDX_END_GONE)) | FWCDX_END_DUE);
    r.boot_flags = 0;
    r.boot_reach = 0;
    r.boot_best = 0;
    r.boot_fruitless = 0;
    r.boot_fruitless_since = 0;
    r.boot_fault = KX2BOOT_FAULT_NO_ANSWER;
}

void KX2flash_install_link()
{
    KX2usb_run_cdx_step = KX2usb_cdx_step;
    KX2usb_run_boot_step = KX2usb_boot_run_step;
    KX2com_ident_hook = [] { KX2fw_img().kind |= KX2FLASH_DRIVE_DATA; };
}
