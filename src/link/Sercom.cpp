// KX1 serial link: the port, the two threads and the ports present.
#include "link/Sercom.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "link/Kx1queue_priv.h"
#include "model/Kx1init.h"
#include "platform/Devenum_serial.h"
#include "platform/Simwait.h"
#include "platform/Uix.h"

_Kx1_Link_Hooks KX1ser_hooks;

namespace {

// A link thread that can park itself and be resumed, like a suspended thread.
class Kx1Thread {
public:
    void start(void (*loop)(Kx1Thread&))
    {
        terminated = false;
        suspended = true;
        th = std::thread([this, loop] {
            // Time-critical priority when the system grants it; refusal is no error.
            sched_param sp{};
            sp.sched_priority = 1;
            pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
            wait_resumed();
            loop(*this);
        });
    }
    void suspend_self()
    {
        std::unique_lock<std::mutex> g(m);
        suspended = true;
        cv.notify_all();
        cv.wait(g, [this] { return !suspended || terminated; });
    }
    void resume()
    {
        std::lock_guard<std::mutex> g(m);
        suspended = false;
        cv.notify_all();
    }
    bool is_suspended()
    {
        std::lock_guard<std::mutex> g(m);
        return suspended;
    }
    // Waits until the thread parked itself; false after `ms`.
    bool wait_parked(int ms)
    {
        std::unique_lock<std::mutex> g(m);
        return cv.wait_for(g, std::chrono::milliseconds(ms), [this] { return suspended; });
    }
    void terminate()
    {
        std::lock_guard<std::mutex> g(m);
        terminated = true;
        cv.notify_all();
    }
    void join()
    {
        if (th.joinable())
            th.join();
    }
    bool running() const { return th.joinable(); }
    std::atomic<bool> terminated{false};

private:
    void wait_resumed()
    {
        std::unique_lock<std::mutex> g(m);
        cv.wait(g, [this] { return !suspended || terminated; });
    }
    std::thread th;
    std::mutex m;
    std::condition_variable cv;
    bool suspended = true;
};

Kx1Thread tx_thread, rx_thread;
std::atomic<int> port{SER_INVALID};
SerStopEvent stop_event;
std::atomic<std::uint32_t> comm_mask{0};

// Reply semaphore, count 0 or 1; a release at 1 changes nothing.
std::mutex reply_m;
std::condition_variable reply_cv;
int reply_count = 0;
// Set from a disconnect to the next connect: no reply is wanted any more, so a wait for
// one ends at once (it would hold the disconnect, and a connect right after it, for up
// to a whole reply time-out).
bool reply_cancelled = false;

void tx_loop(Kx1Thread& t)
{
    _Kx1_Link& L = Qx.kx1.link;
    while (!t.terminated) {
        const std::uint8_t st = L.tx_state;
        if (st == 1) {
            L.rx_state = 1;
            stop_event.set();
            t.suspend_self();
        } else if (st == 2) {
            KX1link_step();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void close_port_now()
{
    const int h = port.exchange(SER_INVALID);
    if (h != SER_INVALID) {
        ser_clear_errors(h, nullptr, nullptr);
        ser_purge(h);
        ser_close(h);
    }
}

void rx_loop(Kx1Thread& t)
{
    _Kx1_Link& L = Qx.kx1.link;
    while (!t.terminated) {
        const std::uint8_t st = L.rx_state;
        if (st == 1) {
            if (port != SER_INVALID) {
                L.flags &= std::uint8_t(~(KX1_LINK_CONNECTED | KX1_LINK_COMPATIBLE));
                close_port_now();
            }
            KX1ser_queue_clear();
            t.suspend_self();
        } else if (st == 2) {
            KX1ser_rx_step();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

std::mutex enum_lock;

// A pseudo-terminal is never a UART: a drive simulator, served by another thread or
// program on a shared machine, answers behind it. Its replies get a longer wait, or a
// busy machine would pass for a drive that does not answer.
std::atomic<bool> port_simulated{false};

}  // namespace

SerHandle kx1_port() { return port; }
SerStopEvent& kx1_stop_event() { return stop_event; }
std::uint32_t kx1_comm_mask() { return comm_mask; }

void kx1_reply_release()
{
    std::lock_guard<std::mutex> g(reply_m);
    reply_count = 1;
    reply_cv.notify_all();
}

bool kx1_reply_wait(std::uint32_t ms)
{
    std::unique_lock<std::mutex> g(reply_m);
    if (!reply_cv.wait_for(g, std::chrono::milliseconds(ms), [] { return reply_count > 0 || reply_cancelled; }) ||
        reply_count == 0)
        return false;
    reply_count = 0;
    return true;
}

std::uint32_t kx1_link_reply_wait_ms(std::uint32_t ms)
{
    const auto floor = std::uint32_t(drivesim_reply_floor_ms());
    return port_simulated.load() && ms < floor ? floor : ms;
}

void kx1_reply_drain()
{
    std::lock_guard<std::mutex> g(reply_m);
    reply_count = 0;
}

std::int64_t kx1_now_ms() { return clock_now_ms(); }

bool KX1ser_port_open() { return port != SER_INVALID; }

void KX1ser_init_globals()
{
    close_port_now();
    KX1ser_queue_clear();
    kx1_reply_drain();
    stop_event.reset();
    comm_mask = 0;
}

void KX1ser_start_threads()
{
    const _Kx1_Ver v = KX1ver_pc_version();
    kx1_queue_make_standing(v.major, v.minor);
    _Kx1_Link& L = Qx.kx1.link;
    L.tx_state = 1;
    L.rx_state = 1;
    kx1_reply_drain();
    stop_event.reset();
    if (!tx_thread.running())
        tx_thread.start(tx_loop);
    if (!rx_thread.running())
        rx_thread.start(rx_loop);
}

std::uint32_t KX1ser_reply_timeout(std::uint32_t baud)
{
    std::uint32_t ms;
    switch (baud) {
    case 9600: ms = 1200; break;
    case 19200: ms = 700; break;
    case 38400: ms = 450; break;
    case 56000: ms = 220; break;
    case 57600: ms = 200; break;
    case 115200:
    case 128000: ms = 150; break;
    case 250000:
    case 256000: ms = 80; break;
    default: ms = 1000; break;
    }
    Qx.kx1.link.reply_timeout = ms;
    return ms;
}

int KX1ser_open_port(std::uint32_t baud)
{
    _Kx1_Link& L = Qx.kx1.link;
    // A previous connection must have closed its port first (the threads park after
    // closing it); otherwise the receive thread could close the new one.
    if (tx_thread.running() && !tx_thread.wait_parked(1000))
        return 0;
    if (rx_thread.running() && !rx_thread.wait_parked(1000))
        return 0;
    close_port_now();
    {
        std::lock_guard<std::mutex> g(reply_m);
        reply_cancelled = false;
    }
    char name[12];
    std::memcpy(name, SetDat.com_port, sizeof SetDat.com_port);
    name[11] = 0;
    const SerHandle h = ser_open(name);
    if (h == SER_INVALID)
        return 0;
    ser_clear_errors(h, nullptr, nullptr);
    ser_purge(h);
    if (!ser_configure(h, baud, true, false)) {
        ser_close(h);
        return 0;
    }
    KX1ser_reply_timeout(baud);
    Qx.cm.deb.kx1.reset();
    port_simulated = std::strncmp(name, "pts/", 4) == 0;
    port = h;
    stop_event.reset();
    comm_mask = SER_EV_ERR | SER_EV_RXCHAR;
    {
        std::lock_guard<std::mutex> g(L.rx_lock);
        L.rx_count = 0;
    }
    kx1_reply_drain();
    L.tx_state = 2;
    L.rx_state = 2;
    tx_thread.resume();
    rx_thread.resume();
    return 1;
}

int KX1ser_set_port(std::uint32_t baud, std::uint8_t rts, std::uint8_t dtr, std::uint8_t set_timeout)
{
    const SerHandle h = port;
    if (h == SER_INVALID)
        return 0;
    ser_clear_errors(h, nullptr, nullptr);
    ser_purge(h);
    if (!ser_configure(h, baud, dtr != 0, rts != 0))
        return 0;
    if (set_timeout == 1)
        KX1ser_reply_timeout(baud);
    return 1;
}

void KX1ser_disconnect()
{
    comm_mask = 0;
    Qx.kx1.link.tx_state = 1;
    Qx.kx1.link.link_mode = 1;
    stop_event.set();
    std::lock_guard<std::mutex> g(reply_m);
    reply_cancelled = true;
    reply_cv.notify_all();
}

void KX1ser_stop()
{
    _Kx1_Link& L = Qx.kx1.link;
    if (tx_thread.running()) {
        tx_thread.terminate();
        L.tx_state = 0;
        kx1_reply_release();
        tx_thread.resume();
        tx_thread.join();
    }
    if (rx_thread.running()) {
        rx_thread.terminate();
        L.rx_state = 0;
        rx_thread.resume();
        stop_event.set();
        rx_thread.join();
    }
    KX1ser_queue_clear();
    kx1_reply_drain();
    close_port_now();
    stop_event.reset();
}

int KX1ser_enum_ports(_Kx1_Port_Set& set)
{
    set = {};
    std::vector<std::string> names;
    int err = 0;
    const int ok = devenum_serial_ports(names, &err);
    if (!ok) {
        ui_message_box(nullptr, QStringLiteral("Enum Serial Ports - Code Error: ") + QString::number(err),
                       QString::fromUtf8(msg_caption_attention[set_language()]), UI_ICON_WARNING);
        return 0;
    }
    for (const std::string& n : names) {
        if (set.count >= 64 || !devenum_serial_name_ok(n))
            continue;
        std::strncpy(set.name[set.count], n.c_str(), sizeof set.name[0] - 1);
        ++set.count;
    }
    return ok;
}

const char* KX1ser_nth_port(unsigned k, const _Kx1_Port_Set& set)
{
    if (set.count == 0)
        return "";
    return k < set.count ? set.name[k] : set.name[0];
}

void KX1ser_fill_port_combo(QComboBox* combo, const _Kx1_Port_Set& set)
{
    if (!combo)
        return;
    combo->clear();
    if (set.count == 0) {
        combo->addItem(QStringLiteral("- - - - -"));
        combo->setCurrentIndex(0);
        return;
    }
    char cur[12];
    std::memcpy(cur, SetDat.com_port, sizeof SetDat.com_port);
    cur[11] = 0;
    int sel = -1;
    for (unsigned i = 0; i < set.count; ++i) {
        combo->addItem(QString::fromLatin1(set.name[i]));
        if (std::strcmp(set.name[i], cur) == 0)
            sel = int(i);
    }
    // With no port kept (none chosen yet: the settings hold no port name of this system),
    // a drive served by a simulator is the one to connect to rather than the first port.
    if (sel < 0 && !devenum_serial_name_ok(cur)) {
        std::vector<std::string> served;
        devenum_serial_served(served);
        for (unsigned i = 0; i < set.count && sel < 0; ++i)
            if (std::find(served.begin(), served.end(), set.name[i]) != served.end())
                sel = int(i);
    }
    combo->setCurrentIndex(std::max(sel, 0));
}

int KX1ser_check_ports(QComboBox* main_combo, QComboBox* flash_combo)
{
    std::lock_guard<std::mutex> g(enum_lock);
    _Kx1_Link& L = Qx.kx1.link;
    const std::int64_t now = kx1_now_ms();
    if (now - L.last_enum <= 1000)
        return 0;
    L.last_enum = now;
    _Kx1_Port_Set set;
    KX1ser_enum_ports(set);
    if (set.count == L.ports.count && std::memcmp(set.name, L.ports.name, sizeof set.name) == 0)
        return 0;
    L.ports = set;
    if (main_combo) {
        // Refilling is no choice of the user's: the port chosen (kept in the settings) stays
        // chosen when it is still listed, and the settings keep it when it is not.
        const QSignalBlocker block_main(main_combo);
        const QSignalBlocker block_flash(flash_combo);
        KX1ser_fill_port_combo(main_combo, set);
        if (flash_combo) {
            flash_combo->clear();
            for (int i = 0; i < main_combo->count(); ++i)
                flash_combo->addItem(main_combo->itemText(i));
            flash_combo->setCurrentIndex(main_combo->currentIndex());
        }
    }
    return 1;
}
