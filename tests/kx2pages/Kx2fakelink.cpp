/*
 * Plays the connected drive for page tests by writing the global link state directly, with no
 * thread behind it. The constructor sets up an identified link with its image read, and the
 * setters then change single parts of that state. Requests that pages queue stay in the global
 * queue until a take decodes and clears them. A pending list read is separate state: taking its
 * frame does not end it, only answer_list or the destructor does.
 */
#include "Kx2fakelink.h"

#include <algorithm>
#include <cstring>

#include "core/Bytes.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "controls/MemoUpDwx.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"

namespace {
// Every fake link starts its clock far beyond any time an earlier test showed a page
// (its own clock or the real one), so that the last request a page kept never looks
// recent.
std::int64_t last_start_ms = 0;

std::int64_t start_ms()
{
    // With the real clock at 5000 the first link starts at 1005000 and the next at 2005000. A test
    // that advances its own clock by 1000000 or more can pass the next link's start.
    last_start_ms = std::max(last_start_ms, clock_now_ms()) + 1'000'000;
    return last_start_ms;
}

// The bit argument is a mask and may hold several bits, as in set_image_read; bits outside it keep
// their value.
void set_bit(std::atomic<std::uint8_t>& v, std::uint8_t bit, bool on)
{
    v = std::uint8_t(on ? (v.load() | bit) : (v.load() & ~bit));
}

Kx2Request decode(const _Tx_Node* n)
{
    Kx2Request r;
    const std::uint8_t* f = n->frame.get();
    r.frame.assign(f, f + n->len);
    r.cmd = n->cmd();
    switch (r.cmd) {
    case 3:
        r.offset = rd_le16(f + 2);
        r.count = rd_le16(f + 4);
        break;
    case 4:
        r.index = rd_le16(f + 2);
        r.subindex = f[4];
        // Byte 5 packs three fields: 0x91 gives class 1, size 2 and store true.
        r.cls = f[5] & 7;
        r.size = (f[5] >> 3) & 7;
        r.store = f[5] & 0x80;
        r.value = rd_le32(f + 6);
        break;
    case 6:
        // Offset and count are high byte first here, unlike in command 3.
        r.offset = rd_be16(f + 2);
        r.count = rd_be16(f + 4);
        break;
    case 8:
        r.code = f[2];
        r.value = rd_le16(f + 3);
        break;
    case 30: {
        const std::uint16_t word = rd_le16(f + 2);
        r.count = word & 0x3F;
        r.cls = std::uint8_t((word >> 6) & 7);
        // Entries take three bytes each from byte 4. A frame of 10 bytes yields at most two,
        // whatever count announces, so entries can be shorter than count.
        for (int i = 0; i < r.count && 6 + 3 * i < n->len; ++i)
            r.entries.emplace_back(rd_le16(f + 4 + 3 * i), f[6 + 3 * i]);
        break;
    }
    default: break;
    }
    return r;
}
}  // namespace

Kx2FakeLink::Kx2FakeLink() : clock_(start_ms())
{
    SetDat.family = 1;
    busx_install_edit_lookups();
    KX2com_queue_init();
    auto& k = Qx.kx2.link;
    k.link_state = 2;
    k.link_mode = 1;
    k.flags = LNK_CONNECTED | LNK_IDENTIFIED | LNK_COMPATIBLE;
    k.image_flags = IMG_READ_DONE | IMG_READY;
    Qx.kx2.cur_image = 0;
    set_edit_state(0x01);
    set_bus_type(0);
}

Kx2FakeLink::~Kx2FakeLink()
{
    KX2com_queue_clear();
    Qx.kx2.link.list_pending = nullptr;
    Qx.kx2.link.list_count = 0;
}

void Kx2FakeLink::set_connected(bool on) { set_bit(Qx.kx2.link.flags, LNK_CONNECTED, on); }
// Answering is the compatible flag; the connected flag is left alone.
void Kx2FakeLink::set_answering(bool on) { set_bit(Qx.kx2.link.flags, LNK_COMPATIBLE, on); }
void Kx2FakeLink::set_image_read(bool on) { set_bit(Qx.kx2.link.image_flags, IMG_READ_DONE | IMG_READY, on); }
void Kx2FakeLink::set_boot(bool on) { set_bit(Qx.kx2.link.stat_flags, DRV_BOOT, on); }
void Kx2FakeLink::set_mode(std::uint8_t mode) { Qx.kx2.link.link_mode = mode; }
void Kx2FakeLink::set_edit_state(std::uint8_t e) { Qx.kx2.app.edit_state = e; }

void Kx2FakeLink::set_bus_type(std::uint16_t type)
{
    Qx.kx2.app.bus_type[0] = type;
    KX2bus_set_current_type(type);
}

void Kx2FakeLink::set_polled16(std::size_t offset, std::uint16_t value) { wr_le16(Qx.kx2.par[4].raw + offset, value); }

std::vector<Kx2Request> Kx2FakeLink::take()
{
    std::vector<Kx2Request> out;
    _Tx_Queue& q = Qx.kx2.link.queue;
    q.sem.acquire();
    // Decoding copies each frame, so the results outlive the clearing of the queue.
    for (const _Tx_Node* n = q.head; n; n = n->next)
        out.push_back(decode(n));
    q.sem.release();
    KX2com_queue_clear();
    return out;
}

// Drains the whole queue, so requests of other commands are lost; to compare several commands,
// call the unfiltered take once.
std::vector<Kx2Request> Kx2FakeLink::take(std::uint8_t cmd)
{
    std::vector<Kx2Request> out;
    for (Kx2Request& r : take())
        if (r.cmd == cmd)
            out.push_back(std::move(r));
    return out;
}

void Kx2FakeLink::answer_list()
{
    Qx.kx2.link.list_pending = nullptr;
    Qx.kx2.link.list_count = 0;
}

bool Kx2FakeLink::list_pending() const { return Qx.kx2.link.list_pending.load() != nullptr; }

std::uint16_t kx2_image16(int image, std::size_t offset) { return rd_le16(Qx.kx2.par[image].raw + offset); }
void kx2_set_image16(int image, std::size_t offset, std::uint16_t value)
{
    wr_le16(Qx.kx2.par[image].raw + offset, value);
}
