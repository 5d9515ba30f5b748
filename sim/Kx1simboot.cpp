// The KX1 drive's microcontroller in its serial boot mode: restart by RTS and DTR, the
// built-in boot program and the programming kernel it loads.
#include <algorithm>
#include <cstring>
#include <string>

#include "sim/Kx1sim.h"

namespace {

constexpr std::uint8_t ACK = 0x06;

// Adds modulo 256. A frame that ends with its check byte adds up to 0, which is how boot_feed
// tests what it receives.
std::uint8_t sum_of(const std::uint8_t* p, std::size_t n)
{
    std::uint8_t s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s = std::uint8_t(s + p[i]);
    return s;
}

std::uint32_t be32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// A reply frame: code, size, data, the sum that makes it zero.
std::vector<std::uint8_t> reply_of(std::uint8_t code, const std::vector<std::uint8_t>& d)
{
    std::vector<std::uint8_t> r(d.size() + 3);
    r[0] = code;
    r[1] = std::uint8_t(d.size());
    std::copy(d.begin(), d.end(), r.begin() + 2);
    // The sum covers the code and size bytes too: code 0x5F with the single data byte 0x00 adds up
    // to 0x5F + 0x01 + 0x00 = 0x60, so the last byte is 0xA0.
    r.back() = std::uint8_t(0x100 - sum_of(r.data(), r.size() - 1));
    return r;
}

}  // namespace

// Works on edges: the new levels are compared with those kept from the last call, so a repeated
// report changes nothing. It locks m itself, whereas boot_feed expects the caller to hold it.
void Kx1Sim::boot_lines(bool rts, bool dtr, std::uint32_t baud)
{
    std::lock_guard<std::mutex> g(m);
    Boot& b = boot;
    if (rts != b.rts)
        b.lines.push_back(std::string("rts ") + (rts ? "1" : "0"));
    if (dtr != b.dtr)
        b.lines.push_back(std::string("dtr ") + (dtr ? "1" : "0"));
    if (baud != b.baud)
        b.lines.push_back("baud " + std::to_string(baud));
    // DTR does not matter yet; boot_feed reads it when the first byte arrives, so it may still
    // change after this edge. The loaded flags are cleared, so the routines must be sent again,
    // while the recorded pages and frames stay.
    if (rts && !b.rts) {
        ++b.restarts;
        b.state = Boot::restarting;
        b.kernel_baud = 9600;
        b.routine_due = -1;
        std::fill(std::begin(b.loaded), std::end(b.loaded), false);
        b.pending.clear();
    } else if (!rts && b.rts) {
        b.state = Boot::firmware;
    }
    // Stored last, because the comparisons above need the previous levels.
    b.rts = rts;
    b.dtr = dtr;
    b.baud = baud;
}

// Needs at least one byte, as the aligned state reads p[n - 1].
bool Kx1Sim::boot_feed(const std::uint8_t* p, std::size_t n, bool gap, std::vector<BootReply>& out)
{
    Boot& b = boot;
    // DTR is read once, before the rate check, so even bytes at a wrong rate settle which program
    // runs.
    if (b.state == Boot::restarting) {
        b.state = b.dtr ? Boot::align : Boot::firmware;
        if (b.state == Boot::align)
            ++b.boot_entries;
    }
    if (b.state == Boot::firmware)
        return false;
    // Bytes at a rate other than the microcontroller's are lost.
    const std::uint32_t rate = b.state == Boot::running ? b.kernel_baud : 9600;
    // True without a reply: the bytes count as taken, so the caller does not treat them as link
    // frames.
    if (b.baud != rate)
        return true;
    const int delay = b.reply_delay_ms;
    auto say = [&](std::vector<std::uint8_t> bytes, int pause = -1) {
        out.push_back({pause < 0 ? delay : pause, std::move(bytes)});
    };
    switch (b.state) {
    case Boot::align:
        // One 0x00 anywhere in the burst is enough, and a burst of many gets a single answer.
        if (std::find(p, p + n, 0x00) != p + n) {
            say({0x00});
            b.state = Boot::aligned;
        }
        return true;
    case Boot::aligned:
        // Alignment zeros may still arrive ahead of the 0x55, so the last byte decides: 00 00 55
        // moves on, while 00 00 is answered with 0x00 again.
        if (p[n - 1] == 0x55) {
            say({0xAA});
            b.state = Boot::size_in;
            b.pending.clear();
        } else if (p[0] == 0x00) {
            say({0x00});
        }
        return true;
    case Boot::size_in:
        // The two size bytes may come in separate reads, each echoed at once. The high byte is
        // first: 0x08 0x00 gives 2048.
        b.pending.insert(b.pending.end(), p, p + n);
        say(std::vector<std::uint8_t>(p, p + n));
        if (b.pending.size() >= 2) {
            b.kernel_size = std::size_t(b.pending[0]) << 8 | b.pending[1];
            b.kernel.clear();
            b.kernel_bursts.clear();
            b.state = Boot::kernel_in;
            b.pending.clear();
        }
        return true;
    case Boot::kernel_in: {
        // Bytes past the announced size are echoed and counted in the burst, but not kept.
        const std::size_t take = std::min(n, b.kernel_size - b.kernel.size());
        b.kernel.insert(b.kernel.end(), p, p + take);
        b.kernel_bursts.push_back(n);
        say(std::vector<std::uint8_t>(p, p + n));
        if (b.kernel.size() >= b.kernel_size) {
            say({0xAA}, b.frame_gap_ms);
            b.state = Boot::running;
            b.kernel_baud = 9600;
        }
        return true;
    }
    default: break;
    }

    // The kernel: whole frames out of the bytes; a pause drops an unfinished one.
    if (gap)
        b.pending.clear();
    b.pending.insert(b.pending.end(), p, p + n);
    // One read may hold several frames or a part of one. Whole frames are taken until the rest is
    // too short; that rest waits in pending for the next call.
    for (;;) {
        std::vector<std::uint8_t>& q = b.pending;
        if (q.empty())
            return true;
        const std::uint8_t cmd = q[0];
        std::size_t need = 0;
        // A routine frame has no command code: its first four bytes are the length, so this test
        // must come before the switch. A length of 0x100 needs 4 + 256 + 1 = 261 bytes.
        if (b.routine_due >= 0) {
            if (q.size() < 4)
                return true;
            need = 4 + std::size_t(be32(q.data())) + 1;
        } else {
            switch (cmd) {
            case 0x27:
            case 0x4F:
            case 0x40: need = 1; break;
            case 0x11:
            case 0x3F:
                if (q.size() < 2)
                    return true;
                need = std::size_t(q[1]) + 3;
                break;
            // A lone byte selects the routine until it is loaded; afterwards the same code starts
            // a full frame. For 0x43 that is 1 code, 4 address, 128 data and 1 sum byte, 134 in
            // all.
            case 0x48: need = b.loaded[1] ? 4 : 1; break;
            case 0x43: need = b.loaded[2] ? 134 : 1; break;
            case 0x52: need = 12; break;
            default: q.clear(); return true;  // nothing the kernel knows
            }
        }
        if (q.size() < need)
            return true;
        const std::vector<std::uint8_t> f(q.begin(), q.begin() + long(need));
        q.erase(q.begin(), q.begin() + long(need));
        // Recorded before the sum check and the faults, so frames that get no reply are listed
        // too.
        b.frames.push_back(f);
        // One-byte commands carry no sum. A rejected routine frame leaves routine_due set, so it
        // can be sent again.
        if (need > 1 && sum_of(f.data(), f.size()) != 0)
            continue;  // a frame with a wrong sum is not answered
        const bool faulted = b.fault_cmd == -1 || b.fault_cmd == (b.routine_due >= 0 ? -2 : int(cmd));
        // A silenced frame is not carried out either: nothing is stored and the rate stays, so a
        // repeat finds the kernel unchanged.
        if (faulted && b.silent > 0) {
            --b.silent;
            continue;
        }
        std::vector<std::uint8_t> ack = {ACK};
        // The count drops for every matching frame, but the extra byte shows only in replies built
        // from ack, not in those to 0x27, 0x4F or 0x52.
        if (faulted && b.split_ack > 0) {
            --b.split_ack;
            ack.push_back(0x00);
        }
        if (b.routine_due >= 0) {
            b.routines[b.routine_due].assign(f.begin() + 4, f.end() - 1);
            b.loaded[b.routine_due] = true;
            b.routine_due = -1;
            say(ack);
            continue;
        }
        switch (cmd) {
        case 0x27: say(reply_of(0x37, {0x01, 0x04, 'S', 'H', '4', '7'})); break;
        case 0x4F: say(reply_of(0x5F, {0x00})); break;
        case 0x11: say(ack); break;
        case 0x3F:
            if (b.refuse_rate) {
                say({0xBF, 0x01});
            } else {
                say(ack);
                // Later calls must come with the port at 57600, or the rate check above drops
                // their bytes.
                b.kernel_baud = 57600;
            }
            break;
        case 0x40:
            // Unlike 0x48 and 0x43, this code expects a routine each time, even when one is
            // loaded.
            b.routine_due = 0;
            say(ack);
            break;
        case 0x48:
            if (b.loaded[1]) {
                b.erased.push_back(f[2]);
            } else {
                b.routine_due = 1;
            }
            say(ack);
            break;
        case 0x43:
            if (b.loaded[2]) {
                b.flash[be32(f.data() + 1)].assign(f.begin() + 5, f.begin() + 133);
            } else {
                b.routine_due = 2;
            }
            say(ack);
            break;
        case 0x52: {
            const std::uint32_t at = be32(f.data() + 3), len = be32(f.data() + 7);
            std::vector<std::uint8_t> r = {0x52, f[7], f[8], f[9], f[10]};
            for (std::uint32_t a = at; a < at + len && len <= 0x10000; ++a) {
                auto it = b.flash.upper_bound(a);
                std::uint8_t v = 0xFF;
                if (it != b.flash.begin() && a - (--it)->first < it->second.size())
                    v = it->second[a - it->first];
                // Changed before the sum is made, so the reply stays well formed and only a
                // comparison of the data shows the difference.
                if (a == b.mismatch_at)
                    v = std::uint8_t(v ^ 0x5A);
                r.push_back(v);
            }
            r.push_back(std::uint8_t(0x100 - sum_of(r.data(), r.size())));
            say(r);
            break;
        }
        default: break;
        }
    }
}
