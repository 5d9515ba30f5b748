// KX1 request builders and the send thread's cycle.
#include <cstring>
#include <thread>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "link/Kx1queue_priv.h"
#include "link/Kx2scope.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx1init.h"

using kx1::L;

namespace {

bool connected() { return (L().flags & KX1_LINK_CONNECTED) != 0; }
}  // namespace

// Builds a frame as length byte, command, payload and two bytes left for the CRC, which
// KX1ser_write_frame fills in just before sending. The length counts all of it, so 3 payload bytes
// give 7. A payload that would pass KX1_FRAME_MAX gives null instead of a node.
_Kx1_Tx_Node* kx1_make_node(std::uint8_t cmd, const std::uint8_t* payload, std::size_t n)
{
    if (n + 4 > KX1_FRAME_MAX)
        return nullptr;
    auto* node = new _Kx1_Tx_Node;
    node->len = std::uint16_t(n + 4);
    node->bytes[0] = std::uint8_t(n + 4);
    node->bytes[1] = cmd;
    if (n)
        std::memcpy(node->bytes + 2, payload, n);
    return node;
}

// Gate for the request builders: the drive must be compatible, bit 0 of the status flags clear and
// the link in mode 1. KX1ser_queue_poll is the exception and looks at the connected flag alone.
bool KX1ser_link_ready() { return (L().flags & KX1_LINK_COMPATIBLE) && !(L().stat_flags & 0x01) && L().link_mode == 1; }

void KX1ser_queue_poll()
{
    if (connected())
        KX1ser_queue_put(kx1_make_node(0, nullptr, 0), 0, 0);
}

void KX1ser_send_terminal_char(std::uint8_t key)
{
    if (KX1ser_link_ready() && connected())
        KX1ser_queue_put(kx1_make_node(1, &key, 1), 0, 0);
}

// The limit is written back through `count` even when the link is not ready, so the caller must go
// on with the reduced value: asking for 600 leaves 251.
void KX1ser_read_block(std::uint16_t offset, std::uint16_t& count)
{
    if (count > 251)
        count = 251;
    if (!KX1ser_link_ready())
        return;
    const std::uint8_t p[3] = {std::uint8_t(offset >> 8), std::uint8_t(offset), std::uint8_t(count)};
    // Position and size are noted before the request is queued, so they are in place by the time
    // the send thread can transmit it.
    L().read_pos = offset;
    L().read_chunk = count;
    KX1ser_queue_put(kx1_make_node(3, p, 3), 0, 0);
}

// Writes one parameter of the live image. Nothing is sent while another image is selected, or when
// KX1get_bus_wr_desc has no descriptor for the variable.
void KX1ser_write_par(void* var, int coalesce, int store)
{
    if (!KX1ser_link_ready() || Qx.kx1.cur_image != 0)
        return;
    std::uint8_t d[8];
    if (!KX1get_bus_wr_desc(var, d))
        return;
    // Bit 7 of the descriptor's fourth byte asks for permanent storage. It lies outside the size
    // field in bits 3 to 5, so 0x20 and 0xA0 both give a size of 4.
    if (store)
        d[3] |= 0x80;
    // Values stored permanently are what the drive will hold after a restart: image 2.
    const unsigned size = (d[3] >> 3) & 7;
    auto* base = kx1par_bytes(Qx.kx1.par[0]);
    const auto* v = static_cast<std::uint8_t*>(var);
    // Only a variable that lies wholly inside image 0 has a counterpart at the same offset in
    // image 2; the check keeps the copy within that image.
    if (store && v >= base && v + size <= base + KX1_PAR_SIZE) {
        std::lock_guard<std::mutex> g(L().par_lock);
        std::memcpy(kx1par_bytes(Qx.kx1.par[2]) + (v - base), v, size);
    }
    // The frame carries its numbers high byte first: the leading word is swapped and the four
    // bytes 4 to 7 are reversed as one unit, whatever the value's size. This must come after the
    // size has been read and the flag set.
    std::swap(d[0], d[1]);
    std::swap(d[4], d[7]);
    std::swap(d[5], d[6]);
    KX1ser_queue_put(kx1_make_node(4, d, 8), coalesce, 0);
}

void KX1ser_write_par_cfg(void* var) { KX1ser_write_par(var, 1, (SetDat.kx1_flags >> 1) & 1); }
void KX1ser_write_par_nostore(void* var) { KX1ser_write_par(var, 1, 0); }

void KX1ser_read_image_head()
{
    if (KX1ser_link_ready())
        KX1ser_queue_put(kx1_make_node(5, nullptr, 0), 0, 0);
}

namespace {
// Queues a single chunk starting at rec.current. With 600 bytes and a limit of 245, the chunks at
// 0 and 245 carry the `more` flag and the one at 490 has 110 bytes and the `last` flag. `max` may
// not exceed 245, the room in the local buffer.
void send_chunk(std::uint8_t cmd, _Kx1_Xfer& rec, unsigned max, std::uint8_t more, std::uint8_t last,
                std::uint8_t extra)
{
    const unsigned cur = rec.current, end = rec.end;
    // An empty or finished transfer, or an end beyond the record's buffer, sends nothing.
    if (end <= cur || end > sizeof rec.data)
        return;
    const unsigned rest = end - cur;
    const unsigned n = rest <= max ? rest : max;
    const std::uint8_t flags = std::uint8_t((rest <= max ? last : more) | extra);
    std::uint8_t p[4 + 245];
    p[0] = std::uint8_t(cur >> 8);
    p[1] = std::uint8_t(cur);
    p[2] = std::uint8_t(n);
    p[3] = flags;
    std::memcpy(p + 4, rec.data + cur, n);
    // Only the chunk size is noted here. rec.current stays where it is, so calling again before it
    // has been advanced repeats the same chunk.
    rec.chunk = std::uint16_t(n);
    KX1ser_queue_put(kx1_make_node(cmd, p, 4 + n), 0, 0);
}
}  // namespace

void KX1ser_write_block(_Kx1_Xfer& rec, int option)
{
    if (KX1ser_link_ready())
        send_chunk(6, rec, 245, 1, 2, option == 3 ? 8 : 0);
}

void KX1ser_write_data_chunk(_Kx1_Xfer& rec, int flag4)
{
    if (KX1ser_link_ready())
        send_chunk(18, rec, 240, 1, 2, flag4 ? 4 : 0);
}

void KX1ser_send_cmd(std::uint8_t sub)
{
    if (KX1ser_link_ready())
        KX1ser_queue_put(kx1_make_node(7, &sub, 1), 0, 0);
}

void KX1ser_send_cmd_val(std::uint8_t code, std::uint8_t value)
{
    const std::uint8_t p[2] = {code, value};
    if (KX1ser_link_ready())
        KX1ser_queue_put(kx1_make_node(8, p, 2), 0, 0);
}

void KX1ser_send_raw(const std::uint8_t* bytes, std::size_t count)
{
    if (KX1ser_link_ready() && count + 4 <= KX1_FRAME_MAX)
        KX1ser_queue_put(kx1_make_node(9, bytes, count), 0, 0);
}

namespace {
// Generator setting k + 1: on flag, waveform type, half period, current amplitude,
// speed amplitude.
std::uint16_t gen_value(unsigned k)
{
    switch (k) {
    case 0: return Qx.osc.stream.wave_on ? 1 : 0;
    case 1: return SetDat.gen_type;
    case 2: return SetDat.gen_period;
    case 3: return SetDat.gen_current_amp;
    default: return SetDat.gen_speed_amp;
    }
}
}  // namespace

// Requests scope data from the current read index. While the generator is live, the request can
// also carry one changed setting as number and value, which makes the payload 5 bytes instead of
// 2.
void KX1ser_read_scope(int position)
{
    if (!KX1ser_link_ready())
        return;
    std::uint8_t p[5];
    const std::uint16_t idx = Qx.osc.stream.drv_read_index;
    p[0] = std::uint8_t(idx >> 8);
    p[1] = std::uint8_t(idx);
    std::size_t n = 2;
    if (Qx.osc.stream.gen_live) {
        // The first generator setting that changed since it was last sent rides along.
        for (unsigned k = 0; k < 5; ++k) {
            const std::uint16_t v = gen_value(k);
            if (v != Qx.osc.stream.gen_sent[k]) {
                // The value counts as sent once it is put in the request, so the next call goes on
                // to the next difference. Three changed settings need three requests.
                Qx.osc.stream.gen_sent[k] = v;
                p[2] = std::uint8_t(k + 1);
                p[3] = std::uint8_t(v >> 8);
                p[4] = std::uint8_t(v);
                n = 5;
                break;
            }
        }
    }
    KX1ser_queue_put(kx1_make_node(11, p, n), 0, position);
}

void KX1ser_scope_setup()
{
    if (!KX1ser_link_ready())
        return;
    std::uint8_t p[6];
    // Binding comes before the request is queued, so that the drive's start reply finds the
    // records of this set-up.
    oscl_bind_setup();
    for (int c = 0; c < 4; ++c)
        p[c] = std::uint8_t(Qx.osc.cfg.chn[c].var_code);
    p[4] = std::uint8_t(Qx.osc.cfg.period_index >> 8);
    p[5] = std::uint8_t(Qx.osc.cfg.period_index);
    KX1ser_queue_put(kx1_make_node(12, p, 6), 0, 0);
}

// Type 0 sends all five generator settings, types 1 to 5 just that one. Nothing is sent during a
// capture.
void KX1ser_send_wave_set(std::uint8_t type)
{
    if (!KX1ser_link_ready() || Qx.osc.stream.capturing || type > 5)
        return;
    std::uint8_t p[9];
    std::size_t n;
    if (type == 0) {
        // Noting the values as sent keeps KX1ser_read_scope from sending the same settings again.
        for (unsigned k = 0; k < 5; ++k)
            Qx.osc.stream.gen_sent[k] = gen_value(k);
        p[0] = 0;
        p[1] = std::uint8_t(gen_value(0));
        p[2] = std::uint8_t(gen_value(1));
        for (unsigned k = 2; k < 5; ++k) {
            // The first two settings take one byte each, the other three a word with the high byte
            // first: k = 2 fills bytes 3 and 4, k = 4 fills bytes 7 and 8, which makes 9 in all.
            p[3 + (k - 2) * 2] = std::uint8_t(gen_value(k) >> 8);
            p[4 + (k - 2) * 2] = std::uint8_t(gen_value(k));
        }
        n = 9;
    } else {
        const std::uint16_t v = gen_value(type - 1u);
        Qx.osc.stream.gen_sent[type - 1] = v;
        p[0] = type;
        p[1] = std::uint8_t(v >> 8);
        p[2] = std::uint8_t(v);
        n = 3;
    }
    KX1ser_queue_put(kx1_make_node(14, p, n), 0, 0);
}

// Returns false only when another list is still pending. True does not prove that a request went
// out: it is also the result when the link is not ready or queueing failed. The pointer is kept,
// not a copy, so the list must stay alive while it is pending.
bool KX1ser_read_obj_list(_Kx1_Obj_Item* list, std::uint8_t count)
{
    if (!KX1ser_link_ready() || !(L().image_flags & KX1_IMG_READY))
        return true;
    // The count shares its byte with the dictionary number and has six bits: dictionary 1 with 5
    // items gives 64 + 5 = 69.
    if (count > 63)
        count = 63;
    {
        std::lock_guard<std::mutex> g(L().list_lock);
        if (L().list_pending)
            return false;
        L().list_pending = list;
        L().list_count = count;
    }
    std::uint8_t p[1 + 3 * 63];
    p[0] = std::uint8_t(KX1get_bus_dict(Qx.kx1.par[0].bus_type) * 64 + (count & 0x3F));
    for (unsigned i = 0; i < count; ++i) {
        p[1 + 3 * i] = std::uint8_t(list[i].index >> 8);
        p[2 + 3 * i] = std::uint8_t(list[i].index);
        p[3 + 3 * i] = list[i].subindex;
    }
    if (!KX1ser_queue_put(kx1_make_node(30, p, 1 + 3 * count), 0, 0)) {
        // Not queued: the list must not stay pending with nothing to answer it.
        KX1ser_cancel_obj_list(list);
    }
    return true;
}

// A caller's list is dropped only if it is the pending one, so a late cancel cannot remove another
// caller's request. Null drops whichever is pending.
void KX1ser_cancel_obj_list(const _Kx1_Obj_Item* list)
{
    std::lock_guard<std::mutex> g(L().list_lock);
    if (!list || L().list_pending == list) {
        L().list_pending = nullptr;
        L().list_count = 0;
    }
}

// ---- send thread ---------------------------------------------------------------------

void KX1ser_write_frame(_Kx1_Tx_Node& node)
{
    {
        // The receive buffer is emptied before the write, so bytes left from an earlier exchange
        // cannot mix with the reply to this frame.
        std::lock_guard<std::mutex> g(L().rx_lock);
        L().rx_count = 0;
        std::memset(L().rx_buf, 0, sizeof L().rx_buf);
    }
    // A reply that came after its time-out must not count for this frame.
    kx1_reply_drain();
    if (node.len < 4 || node.len > KX1_FRAME_MAX)
        return;
    // The CRC covers everything but its own two bytes and goes out low byte first, unlike the
    // words in the payload.
    const std::uint16_t crc = kx1_crc16(node.bytes, node.len - 2u);
    node.bytes[node.len - 2] = std::uint8_t(crc);
    node.bytes[node.len - 1] = std::uint8_t(crc >> 8);
    ser_write(kx1_port(), node.bytes, node.len, 50);
}

namespace {
// Returns the link to the unidentified state. Queued block reads (3) and scope reads (11) are
// removed and a pending object list is released; other queued commands are left alone here.
void link_lost()
{
    _Kx1_Link& l = L();
    Qx.osc.stream.start_requested = 0;
    KX1ser_queue_remove_cmd(3);
    l.flags &= std::uint8_t(~(KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE));
    l.image_flags &= std::uint8_t(~(KX1_IMG_COMPLETE | KX1_IMG_READY));
    KX1ser_cancel_obj_list(nullptr);
    l.flash_state &= std::uint8_t(~0x08);
    KX1ser_queue_remove_cmd(11);
    ++l.lost_count;
}

bool send_and_wait(_Kx1_Tx_Node& node, std::uint32_t ms)
{
    KX1ser_write_frame(node);
    return kx1_reply_wait(ms);
}
}  // namespace

// Polls a drive that reported its boot state until the status flags no longer show bits 0 and 2
// together, then identifies it again. The connected flag is set on return only if that last
// identification was answered.
void KX1ser_check_boot()
{
    _Kx1_Link& l = L();
    {
        std::lock_guard<std::mutex> g(l.rec_lock);
        // Both bits are set by hand first, so that the loop below is entered whatever an older
        // status record said.
        l.stat.flags |= 0x05;
        l.stat_flags = l.stat.flags;
    }
    // Ten polls in a row without an answer, at 100 ms each, end the wait after about a second. An
    // answer restores the full allowance, so a drive that keeps replying may stay in this state
    // for longer.
    int allowance = 10;
    bool answered = true;
    while (answered && (l.stat_flags & 0x05) == 0x05 && l.tx_state == 2 && l.req_mode == l.link_mode) {
        answered = false;
        while (allowance > 0 && l.tx_state == 2) {
            // KX1ser_write_frame writes the CRC into the node it is given, so a copy of the shared
            // poll node is sent.
            _Kx1_Tx_Node poll = kx1_poll_node;
            if (send_and_wait(poll, 100)) {
                l.flags |= KX1_LINK_CONNECTED;
                allowance = 10;
                answered = true;
                break;
            }
            l.flags &= std::uint8_t(~KX1_LINK_CONNECTED);
            --allowance;
        }
    }
    if (answered && (l.stat_flags & 0x05) != 0x05) {
        _Kx1_Tx_Node id = kx1_ident_node;
        if (send_and_wait(id, 100)) {
            l.flags |= KX1_LINK_CONNECTED;
            return;
        }
    }
    l.flags &= std::uint8_t(~KX1_LINK_CONNECTED);
}

// One exchange with the drive: the next queued request or a poll when connected, otherwise an
// attempt to identify the drive.
void KX1link_cycle()
{
    _Kx1_Link& l = L();
    if (l.flags & KX1_LINK_CONNECTED) {
        l.tries = 2;
        _Kx1_Tx_Node node;
        KX1ser_queue_next(node);
        while (l.tries > 0 && l.tx_state == 2) {
            if (send_and_wait(node, kx1_link_reply_wait_ms(l.reply_timeout))) {
                // A request leaves the queue only after its reply, so the second try sends the
                // same frame. A poll node is not popped.
                if (node.id != KX1_NODE_POLL)
                    KX1ser_queue_pop_sent(node.id);
                ++l.reply_count;
                return;
            }
            l.reply_count = 0;
            --l.tries;
            ser_purge(kx1_port());
            // Two failed tries in a row give up the connection; the next cycle then starts with
            // identification.
            if (l.tries == 0)
                link_lost();
        }
        return;
    }
    l.flags &= std::uint8_t(~KX1_LINK_IDENTIFIED);
    _Kx1_Tx_Node id = kx1_ident_node;
    if (!send_and_wait(id, 100)) {
        ser_purge(kx1_port());
        l.flags &= std::uint8_t(~(KX1_LINK_CONNECTED | KX1_LINK_COMPATIBLE));
        return;
    }
    l.ident_time = kx1_now_ms();
    bool boot;
    {
        std::lock_guard<std::mutex> g(l.rec_lock);
        boot = (l.ident.flags & 1) != 0;
    }
    if (boot)
        KX1ser_check_boot();
    else
        l.flags |= KX1_LINK_CONNECTED;
    l.flags |= KX1_LINK_IDENTIFIED;
    if ((l.flags & KX1_LINK_CONNECTED) && (l.flags & KX1_LINK_COMPATIBLE)) {
        l.i2t_test = 0;
        l.pc_ctrl = 0;
        // A newly connected drive first gets commands 2 and 4 with value 0, then the parameter
        // read starts at offset 0. The size goes through a variable because KX1ser_read_block may
        // reduce it.
        KX1ser_send_cmd_val(2, 0);
        KX1ser_send_cmd_val(4, 0);
        std::uint16_t n = KX1_PAR_SIZE;
        KX1ser_read_block(0, n);
    } else {
        // Requests queued earlier are dropped when no compatible drive is connected.
        KX1ser_queue_clear();
    }
}

void KX1link_step()
{
    _Kx1_Link& l = L();
    // A requested mode is taken over only here, between two steps, so it never changes link_mode
    // in the middle of an exchange.
    if (l.link_mode != l.req_mode) {
        if (l.link_mode == 1 && l.req_mode == 0)
            KX1ser_queue_clear();
        l.link_mode = l.req_mode.load();
        l.mode_changed = 1;
    }
    const std::uint8_t mode = l.link_mode;
    void (*step)() = nullptr;
    if (mode == 0)
        step = (l.flash_state & 1) ? KX1ser_hooks.run_cdx_step : KX1ser_hooks.run_boot_step;
    else if (mode == 2)
        step = KX1ser_hooks.run_check_step;
    else {
        KX1link_cycle();
        return;
    }
    if (step)
        step();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}
