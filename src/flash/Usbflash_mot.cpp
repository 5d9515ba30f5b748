// Programming an S-record image through the microcontroller's USB boot mode, on the
// USB link thread: sync, device inquiry and selection, clock mode, bit rate, erase of
// blocks 0..37, one frame per kilobyte of the image, end of programming.
//
// Every exchange is one write to the boot device's write pipe and one read from its
// read pipe (500 ms each). A reply is accepted only when it says what the command
// expects (the acknowledgement, or a whole inquiry reply); anything else restarts the
// run from the sync with the pipes reopened. A run whose restarts get no further than
// before, more than three times in a row and for ten seconds, ends as failed instead of
// trying without end; a device plugged back in within that time is taken up again.
#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <cstring>
#include <thread>

#include "core/Clock.h"
#include "flash/Fwfile.h"
#include "flash/Fwrun.h"
#include "link/Comx.h"
#include "link/Usbtx.h"

using kx2::L;

namespace {

constexpr int PIPE_TIMEOUT_MS = 500;
constexpr int FRAME_LEN = 1030;  // 0x50, address, a kilobyte, SUM
constexpr std::uint8_t CMD_SYNC = 0x55, CMD_INQUIRY = 0x20, CMD_CONFIRM = 0x06, CMD_ERASE_OPEN = 0x40,
                       CMD_ERASE_SEL = 0x48, CMD_PROG_SEL = 0x43, CMD_PROGRAM = 0x50;

// The transmit buffer of the boot mode: nothing is allocated during a run.
std::uint8_t tx[KX2_REPLY_BUF];

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void bar(std::uint32_t colour, std::uint32_t total)
{
    auto& r = KX2fw_run();
    r.bar_colour = colour;
    r.bar_total = total;
    r.bar_done = 0;
    r.bar_shown = ~0u;
}

void bar_add(std::uint32_t n)
{
    auto& r = KX2fw_run();
    if (!r.boot_done.load())
        r.bar_done += n;
}

// How far the run has come: step, then its index, then its sub-steps. A later point
// gives a larger number.
void note_reach()
{
    auto& r = KX2fw_run();
    const std::uint64_t at = (std::uint64_t(r.boot_step.load()) << 40) | (std::uint64_t(r.index.load()) << 8) |
                             (std::uint64_t(r.boot_flags.load() & 0x07) << 1) |
                             ((r.result.load() & FWRUN_RATE_WAIT) ? 1u : 0u);
    if (at > r.boot_reach)
        r.boot_reach = at;
}

enum class Expect { any, ack, inquiry };

bool inquiry_whole(const std::uint8_t* p, std::uint32_t n)
{
    return n > 3 && p[0] == KX2BOOT_INQUIRY_REPLY && n == std::uint32_t(p[1]) + 3 && KX2usb_boot_byte_sum(p, n) == 0;
}

bool reply_fits(Expect e, const std::uint8_t* p, std::uint32_t n)
{
    if (n == 0)
        return false;
    switch (e) {
    case Expect::any: return true;
    case Expect::ack: return p[0] == KX2BOOT_ACK;
    case Expect::inquiry: return inquiry_whole(p, n);
    }
    return false;
}

void end_run(bool failed)
{
    auto& k = L();
    auto& r = KX2fw_run();
    KX2usb_boot_close_pipes();
    k.flags &= std::uint8_t(~LNK_CONNECTED);
    r.phase = 0;
    k.link_mode = 1;
    k.req_mode = 1;
    k.mode_changed = 1;
    if (failed)
        r.result |= FWRUN_FAILED;
    r.boot_flags |= FWBOOT_RUN_FINISHED;
}

// Back to the sync; `counted` restarts take part in the limit.
void restart(bool counted)
{
    auto& r = KX2fw_run();
    const std::int64_t now = clock_now_ms();
    if (counted) {
        if (r.boot_reach > r.boot_best) {
            r.boot_best = r.boot_reach;
            r.boot_fruitless = 0;
        } else {
            if (r.boot_fruitless.load() == 0)
                r.boot_fruitless_since = now;
            if (r.boot_fruitless.load() < 255)
                r.boot_fruitless = std::uint8_t(r.boot_fruitless.load() + 1);
        }
    }
    r.boot_reach = 0;
    KX2usb_boot_reset_progress();
    r.boot_step = 0;
    r.boot_done = 0;
    L().flags &= std::uint8_t(~LNK_CONNECTED);
    if (r.boot_fruitless.load() > KX2BOOT_MAX_FRUITLESS && now - r.boot_fruitless_since.load() >= KX2BOOT_FRUITLESS_MS)
        end_run(true);
}

// Writes the frame and reads the reply into the link's reply buffer. On any failure
// the pipes are closed and the run restarts; false.
bool exchange(const std::uint8_t* frame, int len, Expect expect, std::uint32_t* got = nullptr)
{
    auto& u = L().usb;
    std::uint32_t n = 0, rlen = 0;
    int err = 0;
    const int w = KX2usb_write_file(frame, len, &n, &err, PIPE_TIMEOUT_MS);
    const int rd = w == 1 ? KX2usb_read_file(u.reply, int(sizeof u.reply), &rlen, &err, PIPE_TIMEOUT_MS) : w;
    if (rd != 1 || !reply_fits(expect, u.reply, rlen)) {
        // An inquiry reply that is whole but for its sum says more than "no answer".
        const bool bad_sum = rd == 1 && expect == Expect::inquiry && rlen > 3 && u.reply[0] == KX2BOOT_INQUIRY_REPLY &&
                             rlen == std::uint32_t(u.reply[1]) + 3;
        KX2fw_run().boot_fault = bad_sum ? KX2BOOT_FAULT_INQUIRY_SUM : KX2BOOT_FAULT_NO_ANSWER;
        KX2usb_boot_close_pipes();
        restart(rd != 3);  // a disconnect that aborted the call is no failure of the device
        return false;
    }
    if (got)
        *got = rlen;
    L().flags |= LNK_CONNECTED;
    note_reach();
    return true;
}

bool set_up() { return KX2fw_run().boot_flags.load() & FWBOOT_SET_UP; }

int send_frame_ack(std::uint8_t cmd, std::initializer_list<std::uint8_t> data)
{
    tx[0] = cmd;
    tx[1] = std::uint8_t(data.size());
    std::size_t n = 2;
    for (std::uint8_t b : data)
        tx[n++] = b;
    tx[n] = KX2usb_boot_sum(tx, n);
    return exchange(tx, int(n + 1), Expect::ack);
}

struct _Usb_Boot_Step {
    int (*send)(std::uint8_t byte);
    std::uint8_t byte;
    void (*prep)();
};

const _Usb_Boot_Step KX2usb_boot_steps[] = {
    {KX2usb_boot_send_byte, CMD_SYNC, nullptr},
    {KX2usb_boot_send_byte, CMD_INQUIRY, nullptr},
    {[](std::uint8_t) { return KX2usb_boot_select_device(); }, 0, nullptr},
    {[](std::uint8_t) { return KX2usb_boot_select_clock(); }, 0, nullptr},
    {[](std::uint8_t) { return KX2usb_boot_set_bitrate(); }, 0, KX2usb_boot_prep_bitrate},
    {[](std::uint8_t) { return KX2usb_boot_erase(); }, 0, KX2usb_boot_prep_erase},
    {[](std::uint8_t) { return KX2usb_boot_program(); }, 0, KX2usb_boot_prep_program},
    {[](std::uint8_t) { return KX2usb_boot_finish(); }, 0, nullptr},
    {nullptr, 0, nullptr},
};
constexpr std::uint16_t STEP_COUNT = sizeof KX2usb_boot_steps / sizeof KX2usb_boot_steps[0];

}  // namespace

std::uint8_t KX2usb_boot_byte_sum(const std::uint8_t* p, std::size_t n)
{
    std::uint8_t s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s = std::uint8_t(s + p[i]);
    return s;
}

std::uint8_t KX2usb_boot_sum(const std::uint8_t* p, std::size_t n)
{
    return std::uint8_t(0x100 - KX2usb_boot_byte_sum(p, n));
}

void KX2usb_boot_check_devices(const std::uint8_t* p, std::uint32_t n)
{
    if (!inquiry_whole(p, n))
        return;
    auto& r = KX2fw_run();
    r.devices[0] = {};
    r.devices[1] = {};
    std::uint32_t pos = 3;
    for (_Boot_Dev& d : r.devices) {
        // A record is taken only when its length byte, its code and its name all lie
        // inside the reply.
        if (pos >= n || p[pos] < 4 || pos + 1 + p[pos] > n)
            return;
        d.name_len = std::uint8_t(p[pos] - 4);
        std::memcpy(d.code, p + pos + 1, 4);
        if (d.name_len < sizeof d.name)
            std::memcpy(d.name, p + pos + 5, d.name_len);
        pos += 1 + p[pos];
    }
}

int KX2usb_boot_send_byte(std::uint8_t byte)
{
    auto& r = KX2fw_run();
    if (byte != CMD_SYNC && set_up())
        return 1;
    tx[0] = byte;
    const Expect e = byte == CMD_SYNC ? Expect::any : byte == CMD_INQUIRY ? Expect::inquiry : Expect::ack;
    std::uint32_t got = 0;
    if (!exchange(tx, 1, e, &got))
        return 0;
    const auto& reply = L().usb.reply;
    if (byte == CMD_SYNC && reply[0] == KX2BOOT_SET_UP)
        r.boot_flags |= FWBOOT_SET_UP;
    else
        r.boot_flags &= std::uint8_t(~FWBOOT_SET_UP);
    if (byte == CMD_INQUIRY)
        KX2usb_boot_check_devices(reply, got);
    bar_add(1);
    return 1;
}

int KX2usb_boot_select_device()
{
    if (set_up())
        return 1;
    const std::uint8_t* c = KX2fw_run().devices[0].code;
    if (!send_frame_ack(0x10, {c[0], c[1], c[2], c[3]}))
        return 0;
    bar_add(1);
    return 1;
}

int KX2usb_boot_select_clock()
{
    if (set_up())
        return 1;
    if (!send_frame_ack(0x11, {KX2fw_run().clock_mode}))
        return 0;
    bar_add(1);
    return 1;
}

void KX2usb_boot_prep_bitrate() { KX2fw_run().result &= std::uint8_t(~FWRUN_RATE_WAIT); }

int KX2usb_boot_set_bitrate()
{
    auto& r = KX2fw_run();
    if (set_up())
        return 1;
    if (!(r.result.load() & FWRUN_RATE_WAIT)) {
        // 115200 bit/s, 12.00 MHz input, two multiplication ratios 8 and 4
        if (send_frame_ack(0x3F, {0x04, 0x80, 0x04, 0xB0, 0x02, 0x08, 0x04}))
            r.result |= FWRUN_RATE_WAIT;
        return 0;
    }
    tx[0] = CMD_CONFIRM;
    if (!exchange(tx, 1, Expect::ack))
        return 0;
    r.result &= std::uint8_t(~FWRUN_RATE_WAIT);
    bar_add(1);
    return 1;
}

void KX2usb_boot_prep_erase()
{
    auto& r = KX2fw_run();
    bar(FW_ORANGE, KX2BOOT_ERASE_BLOCKS);
    r.boot_flags &= std::uint8_t(~(FWBOOT_ERASE_OPEN | FWBOOT_ERASE_SEL));
    r.index = 0;
}

int KX2usb_boot_erase()
{
    auto& r = KX2fw_run();
    if (!(r.boot_flags.load() & FWBOOT_ERASE_OPEN)) {
        tx[0] = CMD_ERASE_OPEN;
        if (exchange(tx, 1, Expect::ack))
            r.boot_flags |= FWBOOT_ERASE_OPEN;
        return 0;
    }
    if (!(r.boot_flags.load() & FWBOOT_ERASE_SEL)) {
        r.index = 0;
        tx[0] = CMD_ERASE_SEL;
        if (exchange(tx, 1, Expect::ack))
            r.boot_flags |= FWBOOT_ERASE_SEL;
        return 0;
    }
    const std::uint32_t i = r.index.load();
    if (i > KX2BOOT_ERASE_BLOCKS)
        return 0;
    const std::uint8_t block = i < KX2BOOT_ERASE_BLOCKS ? std::uint8_t(i) : 0xFF;
    if (!send_frame_ack(0x58, {block}))
        return 0;
    if (i < KX2BOOT_ERASE_BLOCKS) {
        r.index = i + 1;
        r.bar_done = i + 1;
        return 0;
    }
    r.boot_flags &= std::uint8_t(~FWBOOT_ERASE_SEL);
    r.bar_done += 1;
    return 1;
}

void KX2usb_boot_prep_program()
{
    auto& r = KX2fw_run();
    r.seconds = 0;
    r.second_tick = clock_now_ms();
    r.phase = 2;
    bar(FW_GREEN, KX2fw_img().page_count);
    r.boot_flags &= std::uint8_t(~FWBOOT_PROG_OPEN);
    r.index = 0;
    r.result &= std::uint8_t(~FWRUN_WRITTEN);
    r.result_shown &= std::uint8_t(~FWRUN_WRITTEN);
}

std::uint32_t KX2usb_boot_build_frame(std::uint32_t index, std::uint8_t* f)
{
    const _Fw_Img& img = KX2fw_img();
    const std::uint32_t count = std::min(img.page_count, FW_MAX_PAGES);
    if (index >= count)
        return 0;
    const std::uint32_t a = img.pages[index].address & ~1023u;
    f[0] = CMD_PROGRAM;
    f[1] = std::uint8_t(a >> 24);
    f[2] = std::uint8_t(a >> 16);
    f[3] = std::uint8_t(a >> 8);
    f[4] = std::uint8_t(a);
    std::memset(f + 5, 0xFF, 1024);
    std::uint32_t n = 0;
    for (std::uint32_t k = 0; k < 4 && index + n < count; ++k)
        if (img.pages[index + n].address == a + FW_PAGE_SIZE * k) {
            std::memcpy(f + 5 + FW_PAGE_SIZE * k, img.pages[index + n].data, FW_PAGE_SIZE);
            ++n;
        }
    f[FRAME_LEN - 1] = KX2usb_boot_sum(f, FRAME_LEN - 1);
    return n;
}

int KX2usb_boot_program()
{
    auto& r = KX2fw_run();
    const std::uint32_t pages = KX2fw_img().page_count;
    if (!(r.boot_flags.load() & FWBOOT_PROG_OPEN)) {
        r.index = 0;
        tx[0] = CMD_PROG_SEL;
        if (exchange(tx, 1, Expect::ack))
            r.boot_flags |= FWBOOT_PROG_OPEN;
        return 0;
    }
    const std::uint32_t i = r.index.load();
    if (i > pages)
        return 0;
    if (i < pages) {
        const std::uint32_t n = KX2usb_boot_build_frame(i, tx);
        if (n == 0) {
            // a page off the 256-byte grid: the reader never gives one, and skipping it
            // would lose it silently
            end_run(true);
            return 0;
        }
        if (!exchange(tx, FRAME_LEN, Expect::ack))
            return 0;
        r.index = i + n;
        r.bar_done += n;
        sleep_ms(20);
        return 0;
    }
    const std::uint8_t end[6] = {CMD_PROGRAM, 0xFF, 0xFF, 0xFF, 0xFF, 0xB4};
    if (!exchange(end, 6, Expect::ack))
        return 0;
    r.result |= FWRUN_WRITTEN;
    r.boot_flags &= std::uint8_t(~FWBOOT_PROG_OPEN);
    r.bar_done = i;
    r.index = 0;
    sleep_ms(100);
    return 1;
}

int KX2usb_boot_finish()
{
    KX2com_queue_clear();
    end_run(false);
    return 1;
}

void KX2usb_boot_close_pipes()
{
    auto& k = L();
    k.flags &= std::uint8_t(~LNK_CONNECTED);
    KX2com_queue_clear();
    KX2usb_close_boot_pipes();  // closing ends what is pending on them
}

void KX2usb_boot_reset_progress()
{
    auto& r = KX2fw_run();
    r.result = 0;
    r.boot_flags = 0;
    r.result_shown = 0;
    r.phase = 1;
    bar(FW_ORANGE, 14);
}

void KX2usb_boot_restart() { restart(true); }

void KX2usb_boot_run_step()
{
    auto& k = L();
    auto& r = KX2fw_run();
    if (r.boot_flags.load() & FWBOOT_RUN_FINISHED) {
        sleep_ms(1);  // the run has ended: the main window stops the link
        return;
    }
    if (k.usb.boot_dev && k.usb.boot_write_pipe && k.usb.boot_read_pipe) {
        const std::uint16_t s = r.boot_step.load();
        const _Usb_Boot_Step& e = KX2usb_boot_steps[s < STEP_COUNT ? s : STEP_COUNT - 1];
        if (!e.send) {
            r.boot_done = 1;
            sleep_ms(1);
            return;
        }
        if (e.send(e.byte) == 1) {
            const std::uint16_t next = std::uint16_t(s + 1);
            r.boot_step = next;
            if (KX2usb_boot_steps[next].send) {
                if (KX2usb_boot_steps[next].prep)
                    KX2usb_boot_steps[next].prep();
            } else {
                r.boot_done = 1;
            }
        }
        return;
    }
    // No pipes: the run starts again from the sync once they are open.
    restart(false);
    if (k.link_state.load() != 2)
        return;
    sleep_ms(100);
    KX2usb_open_boot_pipes();
    // The boot driver's pipe reset (control code 0x22000C) on each pipe; its result
    // does not matter.
    KX2usb_pipe_ioctl(0);
    KX2usb_pipe_ioctl(1);
    if (!k.usb.boot_dev) {
        r.boot_fault = KX2BOOT_FAULT_NO_ANSWER;
        restart(true);
    }
}
