// KX1 receive thread: frames out of the byte stream, and the reply handlers. The handlers
// read a frame through a FrameReader bounded by the frame's payload, and every count a
// frame declares is bounded by its destination too.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "link/Kx1queue_priv.h"
#include "link/Kx1str.h"
#include "link/Kx2scope.h"
#include "link/Sercom.h"
#include "model/Kx1init.h"

using kx1::L;

namespace {

// The frame being handled: bytes and length (rx_lock is held).
const std::uint8_t* frame() { return L().rx_buf; }
unsigned frame_len() { return L().rx_buf[0]; }
// The payload: the bytes after length and command, up to the CRC.
FrameReader body()
{
    FrameReader f(frame(), frame_len() >= 2 ? frame_len() - 2 : 0);
    f.skip(2);
    return f;
}

void rx_discard() {}

void rx_status()
{
    FrameReader f = body();
    KX1ser_decode_status(f.here(), f.left());
}

void rx_text()
{
    FrameReader f = body();
    unsigned char msg[KX1_FRAME_MAX];
    const unsigned n = unsigned(std::min<std::size_t>(f.left(), sizeof msg));
    f.copy(msg, n);
    char out[300];
    const int k = KX1str_format_drive_msg(out, sizeof out, msg, n);
    {
        std::lock_guard<std::mutex> g(L().term_lock);
        std::uint16_t w = L().term_wr;
        for (int i = 0; i < k; ++i) {
            L().term[w++] = out[i];
            if (w > KX1_TERM_SIZE - 1)
                w = 0;
        }
        L().term_wr = w;
        L().term_total += std::uint32_t(k);
    }
    if (KX1ser_hooks.on_text)
        KX1ser_hooks.on_text();
}

void rx_cdx()
{
    if (KX1ser_hooks.on_cdx_reply)
        KX1ser_hooks.on_cdx_reply();
}

void rx_block()
{
    _Kx1_Link& l = L();
    FrameReader f = body();
    const unsigned n = unsigned(f.left());
    const unsigned pos = l.read_pos, chunk = l.read_chunk;
    if (pos >= KX1_PAR_SIZE)
        return;
    // Only a reply of exactly the requested chunk completes it; else ask again.
    if (n == chunk && chunk > 0 && pos + n <= KX1_PAR_SIZE) {
        f.copy(kx1par_bytes(Qx.kx1.par[5]) + pos, n);
        const unsigned next = pos + chunk;
        if (next < KX1_PAR_SIZE) {
            std::uint16_t rest = std::uint16_t(KX1_PAR_SIZE - next);
            KX1ser_read_block(std::uint16_t(next), rest);
            return;
        }
        l.read_pos = std::uint16_t(next);
        _Kx1_Par& img = Qx.kx1.par[5];
        KX1swap_drive_data(img);
        if (img.ver_major == 0) {
            img.ver_major = KX1_PC_VER_MAJOR;
            img.ver_minor = KX1_PC_VER_MINOR;
        }
        {
            std::lock_guard<std::mutex> g(l.par_lock);
            Qx.kx1.par[0] = img;
            Qx.kx1.par[2] = Qx.kx1.par[0];
        }
        l.main_state &= std::uint8_t(~0x20);
        l.main_refresh = 0xFF;
        l.image_flags |= KX1_IMG_COMPLETE;
        l.xfer.queue_mark = std::uint16_t(KX1ser_queue_count() + 1);
        return;
    }
    std::uint16_t rest = std::uint16_t(KX1_PAR_SIZE - pos);
    KX1ser_read_block(std::uint16_t(pos), rest);
}

void rx_write_ack() {}

void rx_image_head()
{
    // The head text, then the head byte.
    constexpr unsigned text_len = sizeof(_Kx1_Par::head_text);
    FrameReader f = body();
    const std::uint8_t* text = f.take(text_len);
    const std::uint8_t head_byte = f.u8();
    if (!f.ok())
        return;
    {
        std::lock_guard<std::mutex> g(L().par_lock);
        for (int k : {0, 2}) {
            std::memcpy(Qx.kx1.par[k].head_text, text, text_len);
            Qx.kx1.par[k].head_byte3 = head_byte;
        }
    }
    L().image_flags |= KX1_IMG_HEAD;
}

void rx_block_next()
{
    _Kx1_Xfer& x = L().xfer;
    x.current = std::uint16_t(x.current + x.chunk);
    if (x.current < x.total) {
        KX1ser_write_block(x, 0);
        x.chunk_sent = 1;
    }
}

void rx_data_next()
{
    _Kx1_Xfer& x = L().xfer;
    x.total2 += x.chunk;
    x.current = std::uint16_t(x.current + x.chunk);
    if (x.current < x.total) {
        KX1ser_write_data_chunk(x, 0);
        x.chunk_sent = 1;
    }
}

// A counted text: as many of the declared bytes as the frame holds, 32 at most.
void copy_text(char* dst, FrameReader& d)
{
    const unsigned declared = d.u8();
    const std::size_t n = std::min<std::size_t>({declared, 32u, d.left()});
    d.copy(dst, n);
    dst[n] = 0;
}

void rx_query()
{
    _Kx1_Link& l = L();
    const unsigned ssz = l.stat_size;
    FrameReader d = body();
    const std::uint8_t sub = d.u8();
    const std::uint8_t* status = d.take(ssz);
    if (!d.ok())
        return;
    KX1ser_decode_status(status, ssz);
    bool proc = false;
    {
        std::lock_guard<std::mutex> g(l.rec_lock);
        _Kx1_Drv_Data& v = l.drv;
        switch (sub) {
        case 1:
            if (d.need(8)) {
                std::memcpy(v.wr_progress_raw, d.here(), 8);
                v.wr_progress[0] = d.be16();
                v.wr_progress[1] = d.be16();
                l.xfer.confirmed = v.wr_progress[1];
                l.image_flags |= KX1_IMG_WR_PROGRESS;
            }
            break;
        case 2:
            if (d.need(5)) {
                v.psc_value = std::int32_t(d.be32());
                v.proc_code = d.u8();
                proc = true;
            }
            break;
        case 3:
            if (d.need(2)) {
                v.temp[0] = d.u8();
                v.temp[1] = d.u8();
            }
            break;
        case 4: copy_text(v.text1, d); break;
        case 5: copy_text(v.text2, d); break;
        case 6:
            // as many whole records as the frame holds
            for (unsigned r = 0; r < 3 && d.left() >= 8; ++r) {
                const std::uint32_t v32 = d.be32();
                const std::uint16_t a = d.be16(), b = d.be16();
                v.can_tab[r] = {v32, a, b};
            }
            break;
        case 7:
            if (d.need(1))
                v.q7_byte = d.u8();
            break;
        case 8:
            if (d.need(6)) {
                v.enc_step = d.u8();
                v.proc_code = d.u8();
                v.enc_mon[0] = d.be16();
                v.enc_mon[1] = d.be16();
                proc = true;
            }
            break;
        case 9:
            if (d.need(12)) {
                // The end of the acquisition (step 4) stays seen until the next start
                // resets the record: a query sent before the end can be answered after
                // it by the idle drive (step 0), and the window only sees the last reply.
                const std::uint8_t phase = d.u8();
                if (v.cog_phase < 4 || phase != 0)
                    v.cog_phase = phase;
                v.proc_code = d.u8();
                v.cog_angle = d.be16();
                v.cog_zero_count = d.be32();
                const unsigned i = d.be16();
                const unsigned n = d.be16();
                // n + 1 table bytes as declared, but no more than the frame holds and the
                // 256-byte table can take.
                const unsigned k = unsigned(std::min<std::size_t>({n + 1u, d.left(), 256u}));
                const std::uint8_t* bytes = d.take(k);
                std::uint8_t* tab = Qx.kx1.par[0].cogging;
                {
                    std::lock_guard<std::mutex> pg(l.par_lock);
                    for (unsigned t = 0; t < k; ++t)
                        tab[(i + t) & 0xFF] = bytes[t];
                }
                if (n != 0)
                    v.cog_flags |= 0x08;
                v.cog_end_mark = std::uint16_t(((i + k) & 0xFF) + n);
                proc = true;
            }
            break;
        case 10:
            if (d.need(6)) {
                v.abs_step = d.u8();
                v.proc_code = d.u8();
                v.abs_mon[0] = d.be16();
                v.abs_mon[1] = d.be16();
                proc = true;
            }
            break;
        default: break;
        }
    }
    if (proc)
        l.image_flags |= KX1_IMG_PROC_DATA;
}

void rx_ident()
{
    _Kx1_Link& l = L();
    // A short record reads as zeros past its end.
    std::uint8_t raw[sizeof(_Kx1_Ident)] = {};
    FrameReader f = body();
    f.copy(raw, std::min(sizeof raw, f.left()));
    FrameReader idr(raw, sizeof raw);
    const std::uint32_t code = idr.be32(), product = idr.be32(), code2 = idr.be32();
    idr.skip(2);
    const std::uint16_t id_flags = idr.be16();
    const _Kx1_Ver pc = KX1ver_pc_version();
    bool boot;
    std::uint8_t major;
    {
        std::lock_guard<std::mutex> g(l.rec_lock);
        _Kx1_Ident& id = l.ident;
        std::memcpy(&id, raw, sizeof id);
        id.code = code;
        id.product = product;
        id.code2 = code2;
        id.flags = id_flags;
        id.type_name[sizeof id.type_name - 1] = 0;
        l.drive_version = std::uint16_t(id.ver_major * 256 + id.ver_minor);
        _Kx1_Drv_Data& v = l.drv;
        v.product = id.product;
        v.code2 = id.code2;
        std::memcpy(v.text1, raw + offsetof(_Kx1_Ident, type_name), sizeof v.text1 - 1);
        v.text1[32] = 0;
        boot = (id.flags & 1) != 0;
        major = id.ver_major;
        if (!boot)
            std::snprintf(v.text2, sizeof v.text2, "Software Vers: %u.%02u", unsigned(id.ver_major),
                          unsigned(id.ver_minor));
        if (id.product == 787544) {
            l.size_list = 0;
            if (id.flags & 3)
                l.flash_state |= 0x08;
        } else {
            l.size_list = 1;
            l.flash_state |= 0x08;
        }
        l.stat_size = 28;
        l.stat.flags = std::uint16_t((l.stat.flags & ~1u) | (id.flags & 1u));
        l.stat_flags = l.stat.flags;
    }
    if (!boot && l.req_mode == 1 && major == pc.major)
        l.flags |= KX1_LINK_COMPATIBLE;
    else
        l.flags &= std::uint8_t(~KX1_LINK_COMPATIBLE);
}

void rx_scope_data()
{
    _Kx1_Link& l = L();
    _Osc_Stream& s = Qx.osc.stream;
    FrameReader f = body();
    const std::uint8_t fl = f.u8();
    if (!f.ok())
        return;
    s.drv_buf_flags = fl;
    const unsigned k = fl & 0x0F;
    const unsigned ssz = std::min<unsigned>(l.stat_size, sizeof l.scope_stat_asm);
    unsigned piece = 4 * k < ssz ? std::min(4u, ssz - 4 * k) : 0;
    piece = unsigned(std::min<std::size_t>(piece, f.left()));
    // Pieces 8..15 lie past the status (28 bytes, buffer 32): no address inside the
    // buffer is formed for them.
    if (piece)
        f.copy(l.scope_stat_asm + 4 * k, piece);
    if (piece && 4 * k + piece == ssz)
        KX1ser_decode_status(l.scope_stat_asm, ssz);
    const unsigned n = unsigned(f.left());
    const std::uint16_t ring = s.drv_ring_size;
    s.drv_read_index = std::uint16_t(ring ? (s.drv_read_index + n) % ring : s.drv_read_index + n);
    if (n > 0 && !(fl & OSC_DRV_OVERFLOW)) {
        if (s.asm_len + n > sizeof s.asm_buf) {
            // The assembly cannot take the bytes: the stream has lost its place.
            s.asm_len = 0;
            s.cur_bit = 0;
        }
        if (n <= sizeof s.asm_buf) {
            f.copy(s.asm_buf + s.asm_len, n);
            s.asm_len = std::uint16_t(s.asm_len + n);
        }
        _Bit_Cursor cur{0, s.cur_bit};
        std::int32_t raw[4];
        while (fz_cmp_unpack_sample(s.asm_buf, cur, raw, s.asm_len)) {
            double v[4];
            for (int c = 0; c < 4; ++c) {
                std::int32_t* h = s.hist[c];
                const std::int64_t val = std::int64_t(raw[c]) + h[0] + ((std::int64_t(h[0]) - h[2]) >> 1);
                const std::int32_t v32 = std::int32_t(std::uint32_t(val));
                v[c] = double(v32);
                h[2] = h[1];
                h[1] = h[0];
                h[0] = v32;
            }
            oscl_store_sample(v);
        }
        const unsigned used = std::min<unsigned>(cur.byte, s.asm_len);
        std::memmove(s.asm_buf, s.asm_buf + used, s.asm_len - used);
        s.asm_len = std::uint16_t(s.asm_len - used);
        s.cur_byte = 0;
        s.cur_bit = cur.bit;
    }
    if (fl & 0x40)
        KX1ser_queue_poll();
    if (fl & OSC_DRV_OVERFLOW) {
        s.load_shown = 0xFFFF;
        s.capturing = 0;
    } else if (s.capturing) {
        KX1ser_read_scope(KX1ser_queue_count() < 3 ? 0 : 2);
    }
}

void rx_scope_start()
{
    _Osc_Stream& s = Qx.osc.stream;
    FrameReader f = body();
    const std::uint16_t ring = f.le16(), scale = f.le16();
    if (!f.ok())
        return;
    s.drv_ring_size = ring;
    s.scale_base = scale;
    oscl_kx1_start(s.scale_base);
    KX1ser_queue_remove_cmd(11);
    std::memset(s.hist, 0, sizeof s.hist);
    s.asm_len = 0;
    s.cur_byte = 0;
    s.cur_bit = 0;
    s.drv_read_index = 0;
    s.capturing = 1;
    KX1ser_read_scope(0);
}

void rx_obj_list()
{
    _Kx1_Link& l = L();
    std::lock_guard<std::mutex> g(l.list_lock);
    if (l.list_pending) {
        FrameReader f = body();
        const std::uint32_t mask = f.be32();  // zero when missing
        unsigned need = 6;
        for (unsigned i = 0; i < l.list_count; ++i)
            if (mask & (1u << (i % 32)))
                need += (l.list_pending[i].attr >> 5) & 7;
        const unsigned end = frame_len() >= 2 ? frame_len() - 2 : 0;
        if (need != end) {
            // A row's width disagrees with the drive's answer (or the mask is
            // missing): the values cannot be placed, so none lands.
            Qx.cm.deb.kx1.note_list_mismatch(l.list_count, need, end);
        } else {
            // The landing fields lie mostly in the polled image, which the window takes
            // values from under the image lock.
            std::lock_guard<std::mutex> p(l.par_lock);
            for (unsigned i = 0; i < l.list_count; ++i) {
                if (!(mask & (1u << (i % 32))))
                    continue;
                _Kx1_Obj_Item& it = l.list_pending[i];
                const unsigned cnt = (it.attr >> 5) & 7;
                const std::uint8_t* value = f.take(cnt);
                // The drive sends each value high byte first; the landing field holds it
                // in the PC's order, like the image it is compared with.
                if (it.landing && value)
                    for (unsigned b = 0; b < cnt; ++b)
                        static_cast<std::uint8_t*>(it.landing)[b] = value[cnt - 1 - b];
            }
        }
    }
    l.list_pending = nullptr;
    l.list_count = 0;
}

}  // namespace

KX1ser_handler KX1ser_reply_handlers[40] = {
    rx_status,  rx_text,    rx_cdx,       rx_block,      rx_write_ack,   rx_image_head, rx_block_next, rx_query,
    rx_discard, rx_discard, rx_ident,     rx_scope_data, rx_scope_start, rx_discard,    rx_discard,    rx_discard,
    rx_discard, rx_discard, rx_data_next, rx_block_next, rx_discard,     rx_discard,    rx_discard,    rx_discard,
    rx_discard, rx_discard, rx_discard,   rx_discard,    rx_discard,     rx_discard,    rx_obj_list,   rx_discard,
    rx_discard, rx_discard, rx_discard,   rx_discard,    rx_discard,     rx_discard,    rx_discard,    rx_discard,
};

namespace {
// Status reply of firmware before version 7.77: the inputs come before the two status
// words and the speed is 16-bit; the other fields sit as in _Ser_Stat.
static_assert(offsetof(_Ser_Stat, word8) == 8 && offsetof(_Ser_Stat, current) == 16 &&
              offsetof(_Ser_Stat, heatsink) == 24);
}  // namespace

void KX1ser_decode_status(const std::uint8_t* img, std::size_t len)
{
    FrameReader f(img, len);
    if (!f.need(sizeof(_Ser_Stat)))
        return;
    _Kx1_Link& l = L();
    const std::uint16_t flags = f.be16();
    std::lock_guard<std::mutex> g(l.rec_lock);
    _Ser_Stat& s = l.stat;
    if (flags & 1) {
        s = _Ser_Stat{};
        s.flags = flags;
    } else {
        s.flags = flags;
        s.state[0] = f.u8();
        s.state[1] = f.u8();
        s.alarm = f.be32();
        const bool old = l.drive_version < 777;
        if (old) {
            s.io[0] = f.u8();
            s.io[1] = f.u8();
            s.word8 = f.be16();
            s.word10 = f.be16();
            s.speed = std::int16_t(f.be16());
        } else {
            s.word8 = f.be16();
            s.word10 = f.be16();
            s.speed = std::int32_t(f.be32());
        }
        s.current = std::int16_t(f.be16());
        s.bar_value = f.be16();
        s.turns = std::int16_t(f.be16());
        s.turn_pos = f.be16();
        s.heatsink = std::int16_t(f.be16());
        if (!old) {
            s.io[0] = f.u8();
            s.io[1] = f.u8();
        }
    }
    l.stat_flags = s.flags;
}

void KX1ser_update_len_avg(std::uint16_t frame_len)
{
    _Kx1_Link& l = L();
    const std::uint64_t sum = 10000ull * frame_len + 55535ull * l.len_avg + l.len_avg_frac;
    l.len_avg = std::uint16_t(sum >> 16);
    l.len_avg_frac = std::uint16_t(sum & 0xFFFF);
}

namespace {
// The bytes are one frame: its length and its CRC.
bool kx1_whole_frame(const std::uint8_t* b, unsigned n) { return n >= 4 && n == b[0] && kx1_crc16(b, n) == 0; }
}  // namespace

void KX1ser_parse_frame()
{
    _Kx1_Link& l = L();
    const unsigned n = l.rx_count;
    if (n < 4 || n != l.rx_buf[0])
        return;
    const std::uint8_t cmd = l.rx_buf[1];
    if (kx1_whole_frame(l.rx_buf, n) && cmd < 40 && !(cmd == 10 && n <= 6)) {
        KX1ser_update_len_avg(std::uint16_t(n));
        KX1ser_reply_handlers[cmd]();
        kx1_reply_release();
    }
    l.rx_count = 0;
}

int KX1ser_read_port(std::uint8_t* buf, std::size_t count, std::size_t* got, int timeout_ms)
{
    return ser_read(kx1_port(), buf, count, got, &kx1_stop_event(), timeout_ms);
}

void KX1ser_rx_step()
{
    _Kx1_Link& l = L();
    const SerHandle h = kx1_port();
    std::uint32_t mask = 0;
    const int r = ser_wait_event(h, &kx1_stop_event(), -1, &mask);
    if (r != 1) {
        // Port gone, or the stop event is set while the send thread has yet to park this
        // thread: do not spin. At real-time priority a spin would keep the send thread
        // off a shared core, and it is the send thread that parks this one.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    if (kx1_comm_mask() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    std::uint32_t ev = 0, waiting = 0;
    if (mask & (SER_EV_BREAK | SER_EV_ERR)) {
        ser_clear_errors(h, &ev, &waiting);
        ser_purge(h);
        std::lock_guard<std::mutex> g(l.rx_lock);
        l.rx_count = 0;
        return;
    }
    ser_clear_errors(h, &ev, &waiting);
    if (!(mask & SER_EV_RXCHAR) || waiting == 0)
        return;
    std::lock_guard<std::mutex> g(l.rx_lock);
    const std::int64_t now = kx1_now_ms();
    // A pause of more than 80 ms starts a new frame. This thread only sees when it got
    // to the bytes, not when they arrived: on a busy machine it may come back to the
    // second half of a reply long after it took the first. Bytes kept across such a gap
    // therefore stay only when the new ones complete a valid frame with them.
    const bool pause = now - l.rx_last > 80;
    l.rx_last = now;
    if (l.rx_count + waiting < KX1_RX_USABLE) {
        std::size_t got = 0;
        const std::uint16_t kept = l.rx_count;
        KX1ser_read_port(l.rx_buf + kept, waiting, &got, 200);
        l.rx_count = std::uint16_t(kept + got);
        if (pause && kept > 0 && !kx1_whole_frame(l.rx_buf, l.rx_count)) {
            std::memmove(l.rx_buf, l.rx_buf + kept, got);
            l.rx_count = std::uint16_t(got);
        }
        const std::uint8_t mode = l.link_mode;
        if (mode == 1 || mode == 2 || (l.flash_state & 1))
            KX1ser_parse_frame();
        else if (KX1ser_hooks.check_boot_reply)
            KX1ser_hooks.check_boot_reply();
    } else {
        ser_purge(h);
        l.rx_count = 0;
    }
}

_Ser_Stat KX1ser_stat()
{
    std::lock_guard<std::mutex> g(L().rec_lock);
    return L().stat;
}

_Kx1_Ident KX1ser_ident()
{
    std::lock_guard<std::mutex> g(L().rec_lock);
    return L().ident;
}

_Kx1_Drv_Data KX1ser_drv_data()
{
    std::lock_guard<std::mutex> g(L().rec_lock);
    return L().drv;
}
