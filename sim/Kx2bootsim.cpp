/*
 * Plays the boot device one request at a time: each frame is recorded, counted per command and
 * checked against the switched-on fault before its command is carried out. A sync starts a new
 * count and empties the set of erased blocks, while programmed data and the number of faults given
 * carry over. Requests with a wrong length or sum leave the switch and get the error reply at the
 * end. All of handle runs under m.
 */
#include "sim/Kx2bootsim.h"

namespace {
constexpr std::uint8_t ACK = 0x06;
// The command comes back with its top bit set: 0x50 gives 0xD0.
Kx2Frame error_reply(std::uint8_t cmd) { return {std::uint8_t(cmd | 0x80), 0x11}; }
}  // namespace

Kx2BootSim::Kx2BootSim()
{
    devices.push_back({{0x52, 0x36, 0x33, 0x54}, "RX63T Group"});
    devices.push_back({{0x52, 0x36, 0x33, 0x55}, "RX63T Alt"});
}

std::uint8_t Kx2BootSim::sum(const std::uint8_t* p, std::size_t n)
{
    std::uint8_t s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s = std::uint8_t(s + p[i]);
    return s;
}

// Pages are keyed by their 1024-aligned address: 0x405 is byte 5 of page 0x400. It does not lock m
// itself.
std::uint8_t Kx2BootSim::byte_at(std::uint32_t address)
{
    auto it = flash.find(address & ~1023u);
    return it == flash.end() ? 0xFF : it->second[address & 1023u];
}

Kx2Frame Kx2BootSim::control_in(const std::uint8_t*) { return {}; }

std::vector<Kx2Frame> Kx2BootSim::handle(const std::uint8_t* req, int len, int* delay_ms)
{
    if (delay_ms)
        *delay_ms = 0;
    std::lock_guard lk(m);
    if (len <= 0)
        return {};
    frames.emplace_back(req, req + len);
    const std::uint8_t cmd = req[0];
    // Cleared before the count below, so the sync itself is frame 0 of its command.
    if (cmd == 0x55 && len == 1) {
        seen_.clear();
        erased.clear();
        ++syncs;
    }
    const int nth = seen_[cmd]++;
    // The nth frame comes once per sync, so a `times` above 1 takes effect over several syncs.
    // With nth 2 and times 1, the third such frame fails once and passes after the next sync.
    if (fault.cmd == cmd && nth == fault.nth && (fault.times < 0 || faults < fault.times)) {
        ++faults;
        if (fault.timeout)
            return {};
        return {error_reply(cmd)};
    }
    // Every frame with data adds up to 0.
    const bool whole = len == 1 || sum(req, std::size_t(len)) == 0;
    switch (cmd) {
    case 0x55: return {{std::uint8_t(set_up ? 0x80 : 0x00)}};
    case 0x20: {
        if (len != 1)
            break;
        Kx2Frame r{0x30, 0, std::uint8_t(devices.size())};
        for (const Device& d : devices) {
            r.push_back(std::uint8_t(4 + d.name.size()));
            r.insert(r.end(), d.code, d.code + 4);
            r.insert(r.end(), d.name.begin(), d.name.end());
        }
        // Counts what follows this byte, without the sum. The two default devices take 16 and 14
        // bytes, plus one for the device count: 31.
        r[1] = std::uint8_t(r.size() - 2);
        r.push_back(std::uint8_t(0x100 - sum(r.data(), r.size())));
        if (wrong_inquiry_sum)
            r.back() = std::uint8_t(r.back() + 1);
        return {r};
    }
    case 0x10:
        if (len != 7 || req[1] != 4 || !whole)
            break;
        std::copy(req + 2, req + 6, selected);
        return {{ACK}};
    case 0x11:
        if (len != 4 || req[1] != 1 || !whole)
            break;
        clock_mode = req[2];
        return {{ACK}};
    case 0x3F:
        if (len != 10 || req[1] != 7 || !whole)
            break;
        return {{ACK}};
    case 0x06:
    case 0x40:
    case 0x48:
    case 0x43:
        if (len != 1)
            break;
        return {{ACK}};
    case 0x58:
        if (len != 4 || req[1] != 1 || !whole)
            break;
        // 0xFF is acknowledged but not entered as a block.
        if (req[2] != 0xFF)
            erased.insert(req[2]);
        return {{ACK}};
    case 0x50: {
        if (!whole || len < 6)
            break;
        const std::uint32_t a =
            (std::uint32_t(req[1]) << 24) | (std::uint32_t(req[2]) << 16) | (std::uint32_t(req[3]) << 8) | req[4];
        // The end frame has an address but no data, so it must be recognised before the length
        // check for pages: 1 + 4 + 1024 + 1 = 1030.
        if (len == 6 && a == 0xFFFFFFFFu) {
            ++ends;
            return {{ACK}};
        }
        if (len != 1030 || (a & 1023u))
            break;
        flash[a].assign(req + 5, req + 5 + 1024);
        return {{ACK}};
    }
    default: break;
    }
    return {error_reply(cmd)};
}
