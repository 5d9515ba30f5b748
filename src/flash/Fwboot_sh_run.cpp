// The SH7047 serial boot mode on the KX1 link: restart of the drive through RTS and DTR,
// the 9600-baud alignment of the built-in boot program, the kernel in echoed chunks,
// 57600 baud, the three routines, erasing, the pages, the optional read-back, and the
// way back to the normal link. A table of steps, one send routine per turn of the send
// thread; the receive thread runs the reply check of the current step.
//
// A reply is accepted only when it is what the step expects: the acknowledgement as a
// single byte, an inquiry reply whole with its code and a zero sum, the echo byte for
// byte. A missing or wrong reply costs a try; without tries left the run restarts from
// the drive's restart. Three restarts in a row that get no further than before end the
// run as failed, and the link goes back to its normal cycle.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "flash/Fwboot_sh.h"
#include "flash/Fwimg_kx1.h"
#include "flash/Fwrun.h"
#include "link/Kx1queue_priv.h"
#include "link/Sercom.h"

using kx1::L;

namespace {

constexpr std::uint8_t ACK = 0x06, RATE_REFUSED = 0xBF, UNIT_REPLY = 0x37, STATUS_REPLY = 0x5F, READ_REPLY = 0x52;
constexpr std::size_t TX_MAX = 4 + 2048 + 1;  // the largest frame: a routine with its size and sum

// Boot data of the run; set on the GUI thread before the run, read by the send thread.
std::mutex data_lock;
std::shared_ptr<const _Ser_Boot_Data> armed;
std::atomic<bool> verify_on{false};
// The data the present try sends (send thread only).
std::shared_ptr<const _Ser_Boot_Data> data;

std::atomic<std::uint8_t> rts_level{0};
std::atomic<std::uint32_t> cur_baud{0};

// What was last written, for the echo check (under the link's rx_lock).
std::uint8_t sent[TX_MAX];
std::size_t sent_len = 0;
// Outcome of the last check: 0 none, 1 accepted, 2 bit rate refused.
std::atomic<int> outcome{0};

_Kx1_Fw_Run& R() { return KX1fw_run(); }
void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
bool port_open() { return KX1ser_port_open(); }

void set_port(std::uint32_t baud, bool dtr, bool timeout = false)
{
    if (KX1ser_set_port(baud, rts_level.load(), dtr ? 1 : 0, timeout ? 1 : 0))
        cur_baud = baud;
}

void set_rts(bool on)
{
    ser_set_rts(kx1_port(), on);
    rts_level = on ? 1 : 0;
}

void bar(std::uint32_t colour, std::uint32_t total)
{
    R().bar_colour = colour;
    R().bar_total = total;
    R().bar_done = 0;
    R().bar_shown = 0;
}

void bar_add() { ++R().bar_done; }

// How far the run has come: the step, then its own index, then the part of a two-part
// step. A later point gives a larger number.
void note_reach()
{
    _Kx1_Fw_Run& r = R();
    std::uint64_t index = 0;
    switch (r.boot_step.load()) {
    case 2: index = r.kernel_sent.load(); break;
    case 13: index = r.erase_index.load(); break;
    case 16: index = r.page_index.load(); break;
    case 17: index = r.verify_address.load() - KX1fw_img().start; break;
    default: break;
    }
    const std::uint64_t at =
        (std::uint64_t(r.boot_step.load()) << 40) | ((index & 0xFFFFFFFFu) << 8) | r.sub_phase.load();
    if (at > r.boot_reach.load())
        r.boot_reach = at;
}

// ---- the wire ---------------------------------------------------------------------------

void clear_receive()
{
    std::lock_guard<std::mutex> g(L().rx_lock);
    L().rx_count = 0;
}

// Clears the receive count, notes the bytes for the echo check and writes them.
void boot_write(const std::uint8_t* p, std::size_t n)
{
    n = std::min(n, TX_MAX);
    {
        std::lock_guard<std::mutex> g(L().rx_lock);
        L().rx_count = 0;
        std::memcpy(sent, p, n);
        sent_len = n;
    }
    outcome = 0;
    kx1_reply_drain();
    ser_write(kx1_port(), p, n, int(KX1ser_boot_wait_ms(cur_baud.load(), std::uint32_t(n))));
}

// A missing or wrong reply: one try less, or the whole sequence again.
void missed()
{
    ser_purge(kx1_port());
    const std::uint8_t t = L().tries.load();
    if (t > 0)
        L().tries = std::uint8_t(t - 1);
    else
        KX1ser_boot_restart();
}

// Waits for the step's check; true when it accepted.
bool await(std::uint32_t ms, bool count_try = true)
{
    if (!kx1_reply_wait(ms)) {
        missed();
        return false;
    }
    if (count_try)
        L().tries = 2;
    L().flags |= KX1_LINK_CONNECTED;
    note_reach();
    return true;
}

bool exchange(const std::uint8_t* p, std::size_t n, std::uint32_t ms, bool count_try = true)
{
    boot_write(p, n);
    return await(ms, count_try);
}

bool exchange(std::initializer_list<std::uint8_t> bytes, std::uint32_t ms)
{
    return exchange(bytes.begin(), bytes.size(), ms);
}

// A command frame: command, size, data, sum.
bool exchange_cmd(std::uint8_t cmd, std::initializer_list<std::uint8_t> d, std::uint32_t ms)
{
    std::uint8_t f[16];
    f[0] = cmd;
    f[1] = std::uint8_t(d.size());
    std::size_t n = 2;
    for (std::uint8_t b : d)
        f[n++] = b;
    f[n] = KX1ser_boot_sum(f, n);
    return exchange(f, n + 1, ms);
}

bool exchange_frame(const std::vector<std::uint8_t>& f, std::uint32_t ms) { return exchange(f.data(), f.size(), ms); }

std::uint32_t wait_for(std::size_t n) { return KX1ser_boot_wait_ms(cur_baud.load(), std::uint32_t(n)); }

// Back to the link's normal cycle (the last step, and the end of a failed run).
void restore_link()
{
    if (!port_open())
        return;
    const std::uint32_t baud = SetDat.baud_rate ? SetDat.baud_rate : KX1BOOT_FAST_BAUD;
    set_port(baud, false, true);
    KX1ser_queue_clear();
    KX1ser_drop_rts();
    _Kx1_Link& l = L();
    l.flags &= std::uint8_t(~KX1_LINK_CONNECTED);
    R().phase = 0;
    l.link_mode = 1;
    l.req_mode = 1;
    l.mode_changed = 1;
}

// ---- run-state resets ---------------------------------------------------------------------

void boot_reset()
{
    _Kx1_Fw_Run& r = R();
    r.result = 0;
    r.verify_result = 0;
    r.result_shown = 0;
    // The window shows this run's result even if it never drew a frame while the run
    // was on (a fast drive, a busy window thread).
    r.run_seen = 1;
    r.phase = 1;
    r.sub_phase = 0;
    KX1ser_raise_rts();
    set_port(KX1BOOT_ALIGN_BAUD, true);
    sleep_ms(20);
    bar(FW_ORANGE, KX1BOOT_SETUP_TOTAL);
}

void exchange_reset()
{
    L().tries = 3;
    R().sub_phase = 0;
    std::lock_guard<std::mutex> g(L().rx_lock);
    std::memset(sent, 0, sizeof sent);
    sent_len = 0;
    std::memset(L().rx_buf, 0xFF, sizeof L().rx_buf);
    L().rx_count = 0;
    L().rx_last = kx1_now_ms();
}

void writing_setup()
{
    _Kx1_Fw_Run& r = R();
    const _Kx1_Fw_Img& img = KX1fw_img();
    r.seconds = 0;
    r.second_tick = clock_now_ms();
    r.phase = 2;
    r.errors &= ~KX1ERR_VERIFY;
    r.errors_shown &= ~KX1ERR_VERIFY;
    bar(FW_GREEN, img.page_count);
    r.erase_index = 0;
    r.page_index = 0;
    r.verify_address = img.start;
    r.result &= std::uint8_t(~KX1RUN_WRITTEN);
    r.verify_result &= std::uint8_t(~1);
}

void erase_setup()
{
    R().erase_index = 0;
    R().second_tick = clock_now_ms();
}

void page_setup()
{
    bar(FW_GREEN, KX1fw_img().page_count);
    R().page_index = 0;
    R().verify_address = KX1fw_img().start;
    R().second_tick = clock_now_ms();
}

// The read-back covers the image from its start through its end address.
std::uint32_t verify_total() { return KX1fw_img().end - KX1fw_img().start + 1; }

void verify_setup()
{
    if (!verify_on.load())
        return;
    _Kx1_Fw_Run& r = R();
    r.phase = 3;
    bar(FW_BLUE, verify_total());
    r.errors &= ~KX1ERR_VERIFY;
    r.verify_address = KX1fw_img().start;
}

// ---- reply checks (receive thread, rx_lock held) --------------------------------------------

const std::uint8_t* rx() { return L().rx_buf; }
std::size_t rx_n() { return L().rx_count; }

void accept(int kind)
{
    outcome = kind;
    L().rx_count = 0;
    kx1_reply_release();
}

// An inquiry reply whole: code, size n, n bytes, a sum that makes the whole zero.
void check_reply_of(std::uint8_t code)
{
    const std::size_t n = rx_n();
    if (n >= 2 && rx()[0] == code && n == std::size_t(rx()[1]) + 3 && KX1ser_boot_byte_sum(rx(), n) == 0)
        accept(1);
}

void check_ack()
{
    if (rx_n() == 1 && rx()[0] == ACK)
        accept(1);
}

void check_first_byte(std::uint8_t b)
{
    if (rx_n() >= 1 && rx()[0] == b)
        accept(1);
}

void check_step1() { check_first_byte(R().sub_phase.load() == 0 ? 0x00 : 0xAA); }

void check_echo()
{
    if (rx_n() == sent_len && sent_len > 0 && std::memcmp(rx(), sent, sent_len) == 0)
        accept(1);
}

void check_kernel_running()
{
    if (rx_n() == 1 && rx()[0] == 0xAA)
        accept(1);
}

void check_unit() { check_reply_of(UNIT_REPLY); }
void check_status() { check_reply_of(STATUS_REPLY); }

void check_status_or_ack()
{
    check_ack();
    if (outcome.load() == 0)
        check_status();
}

void check_rate()
{
    if (rx_n() == 1 && rx()[0] == ACK) {
        accept(1);
    } else if (rx_n() == 2 && rx()[0] == RATE_REFUSED) {
        R().errors |= KX1ERR_BIT_RATE;
        accept(2);
    }
}

// The read-back reply: 0x52, the length asked, the data, the sum. Its data are compared
// page by page with the image.
void check_read_back()
{
    _Kx1_Fw_Run& r = R();
    const std::size_t n = rx_n();
    const std::uint32_t len = r.verify_length.load();
    if (n != std::size_t(len) + 6 || rx()[0] != READ_REPLY || fw_get32_be(rx() + 1) != len ||
        KX1ser_boot_byte_sum(rx(), n) != 0)
        return;
    const _Kx1_Fw_Img& img = KX1fw_img();
    const std::uint32_t at = r.verify_address.load();
    std::uint32_t page = (at - img.start) / KX1FW_PAGE_SIZE;
    bool same = true;
    for (std::uint32_t off = 0; off < len; off += KX1FW_PAGE_SIZE, ++page) {
        const std::uint32_t k = std::min(KX1FW_PAGE_SIZE, len - off);
        if (page >= img.page_count || std::memcmp(img.pages[page].data, rx() + 5 + off, k) != 0) {
            same = false;
            break;
        }
    }
    if (same) {
        r.verify_address = at + len;
        r.bar_done = at + len - img.start;
    } else {
        // The drive does not hold the image: the run must not count as written.
        r.errors |= KX1ERR_VERIFY;
        r.result &= std::uint8_t(~KX1RUN_WRITTEN);
    }
    accept(1);
}

// ---- send routines (send thread): 1 done, 0 not done --------------------------------------

int step_restart()
{
    if (port_open()) {
        R().phase = 1;
        R().sub_phase = 0;
        KX1ser_raise_rts();
        set_port(KX1BOOT_ALIGN_BAUD, false);
        sleep_ms(20);
        bar(FW_ORANGE, KX1BOOT_SETUP_TOTAL);
    }
    // The data of this try: what the window armed for the run.
    std::lock_guard<std::mutex> g(data_lock);
    data = armed;
    return 1;
}

int step_align()
{
    if (R().sub_phase.load() == 0) {
        boot_reset();
        const std::uint8_t zeros[3] = {0, 0, 0};
        if (exchange(zeros, 3, 20, false))
            R().sub_phase = 1;
        return 0;
    }
    if (!exchange({0x55}, 100))
        return 0;
    bar_add();
    return 1;
}

int step_kernel()
{
    if (!data) {
        KX1ser_boot_restart();
        return 0;
    }
    const std::vector<std::uint8_t>& k = data->kernel;
    _Kx1_Fw_Run& r = R();
    if (r.sub_phase.load() == 0) {
        const std::uint8_t size[2] = {std::uint8_t(k.size() >> 8), std::uint8_t(k.size())};
        if (exchange(size, 2, 100)) {
            r.sub_phase = 1;
            r.kernel_sent = 0;
        }
        return 0;
    }
    const std::uint32_t from = r.kernel_sent.load();
    const std::uint32_t n = std::min<std::uint32_t>(KX1BOOT_CHUNK, std::uint32_t(k.size()) - from);
    r.chunk_length = n;
    const std::uint32_t wait = std::max<std::uint32_t>(100, 4 * n);
    L().reply_timeout = wait;
    if (!exchange(k.data() + from, n, wait))
        return 0;
    r.kernel_sent = from + n;
    bar_add();
    if (from + n < k.size())
        return 0;
    bar_add();
    return 1;
}

int step_kernel_running()
{
    // Nothing is sent; the byte may be in already.
    kx1_reply_drain();
    {
        std::lock_guard<std::mutex> g(L().rx_lock);
        check_kernel_running();
    }
    if (!await(200))
        return 0;
    bar_add();
    return 1;
}

int step_unit_inquiry()
{
    if (!exchange({0x27}, 200))
        return 0;
    bar_add();
    return 1;
}

int step_clock_mode()
{
    if (!exchange_cmd(0x11, {0x03}, 200))
        return 0;
    bar_add();
    return 1;
}

int step_bit_rate()
{
    const std::uint16_t rate = KX1BOOT_FAST_BAUD / 100;
    if (!exchange_cmd(0x3F, {std::uint8_t(rate >> 8), std::uint8_t(rate), 0x04, 0xB0, 0x02, 0x04, 0x02}, 200))
        return 0;
    _Kx1_Fw_Run& r = R();
    if (outcome.load() == 2) {
        KX1ser_boot_restart();
        r.result |= KX1RUN_RATE_REFUSED;
        return 0;
    }
    r.errors &= ~KX1ERR_BIT_RATE;
    r.result |= KX1RUN_RATE_OK;
    r.result &= std::uint8_t(~KX1RUN_RATE_REFUSED);
    set_port(KX1BOOT_FAST_BAUD, false);
    sleep_ms(10);
    bar_add();
    return 1;
}

int step_status() { return exchange({0x4F}, 100) ? 1 : 0; }

int step_status_clear()
{
    ser_purge(kx1_port());
    clear_receive();
    if (!exchange({0x4F}, 200))
        return 0;
    bar_add();
    return 1;
}

int step_select_ack(std::uint8_t cmd, bool progress)
{
    if (!exchange({cmd}, 200))
        return 0;
    if (progress)
        bar_add();
    return 1;
}

int step_routine(int which)
{
    if (!data) {
        KX1ser_boot_restart();
        return 0;
    }
    const std::vector<std::uint8_t> f = KX1boot_routine_frame(data->routine[which]);
    return exchange_frame(f, wait_for(f.size())) ? 1 : 0;
}

int step_erase()
{
    _Kx1_Fw_Run& r = R();
    const std::uint32_t i = r.erase_index.load();
    if (i < KX1BOOT_ERASE_COUNT) {
        if (!exchange_cmd(0x48, {KX1boot_erase_list[i]}, 300))
            return 0;
        r.erase_index = i + 1;
    }
    return r.erase_index.load() >= KX1BOOT_ERASE_COUNT ? 1 : 0;
}

int step_pages()
{
    _Kx1_Fw_Run& r = R();
    const _Kx1_Fw_Img& img = KX1fw_img();
    const std::uint32_t count = std::min(img.page_count, FW_MAX_PAGES);
    const std::uint32_t i = r.page_index.load();
    if (i < count) {
        clear_receive();
        const std::vector<std::uint8_t> f = KX1boot_page_frame(img.pages[i].address, img.pages[i].data);
        if (!exchange_frame(f, 100))
            return 0;
        r.page_index = i + 1;
        r.bar_done = i + 1;
        if (i + 1 < count)
            return 0;
    }
    // Every page is written.
    r.result |= KX1RUN_WRITTEN;
    r.age_due = 1;
    if (!verify_on.load()) {
        r.bar_done = count;
        r.phase = 1;
    }
    return 1;
}

int step_verify()
{
    _Kx1_Fw_Run& r = R();
    if (!verify_on.load())
        return 1;
    if (r.errors.load() & KX1ERR_VERIFY) {
        // The window reports the mismatch and disconnects; until then nothing is sent.
        sleep_ms(50);
        return 0;
    }
    const _Kx1_Fw_Img& img = KX1fw_img();
    const std::uint32_t end = img.end + 1;  // through the end address
    const std::uint32_t at = r.verify_address.load();
    if (at < end) {
        const std::uint32_t len = std::min(end - at, KX1BOOT_READ_MAX);
        r.verify_length = std::uint16_t(len);
        const std::vector<std::uint8_t> f = KX1boot_read_frame(at, len);
        exchange_frame(f, KX1ser_boot_wait_ms(cur_baud.load(), len));
        return 0;
    }
    r.verify_result |= 1;
    r.bar_done = verify_total();
    r.phase = 1;
    return 1;
}

int step_back_to_link()
{
    restore_link();
    return 1;
}

struct _Ser_Boot_Step {
    int (*send)();
    void (*check)();
    void (*prep)();
};

const _Ser_Boot_Step KX1ser_boot_steps[KX1BOOT_STEP_COUNT + 1] = {
    {step_restart, nullptr, nullptr},
    {step_align, check_step1, exchange_reset},
    {step_kernel, check_echo, exchange_reset},
    {step_kernel_running, check_kernel_running, nullptr},
    {step_unit_inquiry, check_unit, nullptr},
    {step_clock_mode, check_ack, nullptr},
    {step_bit_rate, check_rate, nullptr},
    {step_status, check_status, nullptr},
    {step_status_clear, check_status_or_ack, nullptr},
    {[] { return step_select_ack(0x40, true); }, check_ack, nullptr},
    {[] {
         const int done = step_routine(0);
         if (done)
             R().result |= KX1RUN_ROUTINE_A;
         return done;
     },
     check_ack, nullptr},
    {[] { return step_select_ack(0x48, false); }, check_ack, writing_setup},
    {[] { return step_routine(1); }, check_ack, nullptr},
    {step_erase, check_ack, erase_setup},
    {[] { return step_select_ack(0x43, false); }, check_ack, nullptr},
    {[] {
         const int done = step_routine(2);
         if (done)
             R().page_index = 0;
         return done;
     },
     check_ack, nullptr},
    {step_pages, check_ack, page_setup},
    {step_verify, check_read_back, verify_setup},
    {step_status, check_status, nullptr},
    {step_back_to_link, nullptr, nullptr},
    {nullptr, nullptr, nullptr},
};

}  // namespace

// ---- frames ---------------------------------------------------------------------------------

std::vector<std::uint8_t> KX1boot_routine_frame(const std::vector<std::uint8_t>& routine)
{
    const std::size_t n = routine.size();
    std::vector<std::uint8_t> f(4 + n + 1);
    fw_put32_be(f.data(), std::uint32_t(n));
    if (n)
        std::memcpy(f.data() + 4, routine.data(), n);
    f[4 + n] = KX1ser_boot_sum(f.data(), 4 + n);
    return f;
}

std::vector<std::uint8_t> KX1boot_page_frame(std::uint32_t address, const std::uint8_t* page)
{
    std::vector<std::uint8_t> f(5 + KX1FW_PAGE_SIZE + 1);
    f[0] = 0x43;
    fw_put32_be(f.data() + 1, address);
    std::memcpy(f.data() + 5, page, KX1FW_PAGE_SIZE);
    f[5 + KX1FW_PAGE_SIZE] = KX1ser_boot_sum(f.data(), 5 + KX1FW_PAGE_SIZE);
    return f;
}

std::vector<std::uint8_t> KX1boot_read_frame(std::uint32_t address, std::uint32_t length)
{
    std::vector<std::uint8_t> f = {0x52, 0x09, 0x01, 0, 0, 0, 0, 0, 0, 0, 0};
    fw_put32_be(f.data() + 3, address);
    fw_put32_be(f.data() + 7, length);
    f.push_back(KX1ser_boot_sum(f.data(), f.size()));
    return f;
}

// ---- data, RTS ----------------------------------------------------------------------------

void KX1boot_arm(const _Ser_Boot_Data& d, bool verify)
{
    std::lock_guard<std::mutex> g(data_lock);
    armed = std::make_shared<const _Ser_Boot_Data>(d);
    verify_on = verify;
}

void KX1boot_disarm()
{
    std::lock_guard<std::mutex> g(data_lock);
    armed.reset();
}

bool KX1boot_armed()
{
    std::lock_guard<std::mutex> g(data_lock);
    return armed != nullptr;
}

std::uint32_t KX1ser_boot_baud() { return cur_baud.load(); }

void KX1ser_raise_rts()
{
    if (!port_open())
        return;
    set_rts(false);
    sleep_ms(20);
    set_rts(true);
    sleep_ms(20);
}

void KX1ser_drop_rts()
{
    if (!port_open())
        return;
    set_rts(true);
    sleep_ms(20);
    set_rts(false);
    sleep_ms(20);
    sleep_ms(200);
}

void KX1ser_pulse_rts()
{
    if (!port_open())
        return;
    set_rts(false);
    sleep_ms(20);
    set_rts(true);
    sleep_ms(20);
    sleep_ms(20);
    set_rts(true);
    sleep_ms(20);
    set_rts(false);
    sleep_ms(20);
    sleep_ms(200);
}

// ---- the table ------------------------------------------------------------------------------

void KX1ser_boot_restart()
{
    _Kx1_Fw_Run& r = R();
    if (r.boot_reach.load() > r.boot_best.load()) {
        r.boot_best = r.boot_reach.load();
        r.boot_fruitless = 0;
    } else {
        r.boot_fruitless = std::uint8_t(r.boot_fruitless.load() + 1);
    }
    r.boot_reach = 0;
    L().flags &= std::uint8_t(~KX1_LINK_CONNECTED);
    if (r.boot_fruitless.load() >= KX1BOOT_MAX_FRUITLESS) {
        // The drive gets no further: back to its firmware and the normal link, failed.
        r.boot_done = 1;
        restore_link();
        r.result = KX1RUN_FAILED;
        return;
    }
    boot_reset();
    r.boot_step = 0;
    r.boot_done = 0;
}

void KX1ser_run_boot_step()
{
    _Kx1_Fw_Run& r = R();
    if (r.boot_done.load()) {
        step_status();
        return;
    }
    const std::uint16_t i = r.boot_step.load();
    if (i >= KX1BOOT_STEP_COUNT || !KX1ser_boot_steps[i].send) {
        r.boot_done = 1;
        return;
    }
    if (!KX1ser_boot_steps[i].send())
        return;
    const std::uint16_t next = std::uint16_t(i + 1);
    r.boot_step = next;
    if (KX1ser_boot_steps[next].send) {
        if (KX1ser_boot_steps[next].prep)
            KX1ser_boot_steps[next].prep();
    } else {
        r.boot_done = 1;
    }
}

void KX1ser_check_boot_reply()
{
    const std::uint16_t i = R().boot_step.load();
    if (i < KX1BOOT_STEP_COUNT && KX1ser_boot_steps[i].check)
        KX1ser_boot_steps[i].check();
}
