// KX2 reply handlers: run on the link thread, one per reply command. Each reads its
// reply through a FrameReader, which refuses to read past the reply's end, and checks
// every declared count against the destination before copying; a handler that returns
// false has found the reply malformed and the transaction counts as failed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Bytes.h"
#include "link/Comx.h"
#include "link/Kx2scope.h"
#include "link/Kx2ident.h"
#include "link/Kx2str.h"
#include "model/Kx2rt.h"

using kx2::L;

std::atomic<std::uint32_t> KX2com_ident_count{0};
std::atomic<std::uint32_t> KX2com_state_count{0};

namespace {

// A drive text into a 32-byte identity field: at most 32 characters, the rest zero (so
// that two fields compare byte by byte). A text of 32 characters fills the field with no
// terminator; its readers bound it by the field's size.
void put_ident_text(char* field, const char* text, std::size_t n)
{
    constexpr std::size_t size = sizeof KX2rt.can_device_name;
    static_assert(sizeof KX2rt.can_sw_version == size && sizeof KX2rt.can_device_name_l == size);
    if (n > size)
        n = size;
    std::memset(field, 0, size);
    std::memcpy(field, text, n);
}

std::uint8_t product_line() { return L().product_line.load(std::memory_order_relaxed); }

// The reply after its two head bytes (command and sequence).
FrameReader body(const std::uint8_t* r, std::uint32_t len)
{
    FrameReader f(r, len);
    f.skip(2);
    return f;
}

// Pops a status record in the layout of the current product line.
bool pop_status(FrameReader& f, _Drv_Stat& st)
{
    const int size = f.ok() ? KX2com_unpack_status(f.here(), std::uint32_t(f.left()), st) : 0;
    return size && f.skip(std::size_t(size));
}

bool rx_none(const std::uint8_t*, std::uint32_t) { return true; }

bool rx_status(const std::uint8_t* r, std::uint32_t len)
{
    FrameReader f = body(r, len);
    _Drv_Stat st;
    if (!pop_status(f, st))
        return false;
    KX2com_store_status(st);
    return true;
}

bool rx_text(const std::uint8_t* r, std::uint32_t len)
{
    FrameReader f = body(r, len);
    char text[300];
    int n = KX2str_format_drive_msg(text, sizeof text, f.here(), std::uint32_t(f.left()));
    KX2com_text_ring_append(text, std::size_t(n));
    return true;
}

void image_complete()
{
    auto& k = L();
    auto* img = Qx.kx2.par;
    {
        std::lock_guard lk(k.data_lock);
        if (img[5].f.ver_major == 0) {
            img[5].f.ver_major = KX2_PC_VER_MAJOR;
            img[5].f.ver_minor = KX2_PC_VER_MINOR;
        }
        if (img[5].f.control_mode > 4)
            img[5].f.control_mode = 0;
        img[0] = img[5];
        img[2] = img[0];
        img[4] = img[0];
    }
    Qx.kx2.app.main_flags.fetch_and(std::uint8_t(~0x40));
    k.refresh_marker = 0xFF;
    k.image_flags |= IMG_READ_DONE;
    k.queue.xfer_mark = std::uint16_t(KX2com_queue_count() + 1);
}

bool rx_block(const std::uint8_t* r, std::uint32_t len)
{
    auto& k = L();
    FrameReader f = body(r, len);
    const std::uint16_t off = f.le16(), n = f.le16();
    const std::uint8_t* data = f.take(n);
    if (!f.done() || off + n > KX2_IMAGE_SIZE)
        return false;
    std::uint16_t pos = k.read_pos.load();
    if (pos >= KX2_IMAGE_SIZE)
        return true;  // no whole-image read running
    if (off == pos && n == k.read_chunk.load()) {
        {
            std::lock_guard lk(k.data_lock);
            std::memcpy(Qx.kx2.par[5].raw + off, data, n);
        }
        pos = std::uint16_t(pos + n);
        k.read_pos = pos;
        if (pos >= KX2_IMAGE_SIZE) {
            k.read_remaining = 0;
            image_complete();
            return true;
        }
    }
    // next chunk, or the expected one again
    std::uint16_t remaining = std::uint16_t(KX2_IMAGE_SIZE - pos);
    k.read_remaining = remaining;
    KX2com_read_block(pos, remaining);
    return true;
}

bool rx_image_head(const std::uint8_t* r, std::uint32_t len)
{
    // The drive head block: its first byte and its text.
    constexpr std::size_t head = KX2_OFF(head_byte), head_len = KX2_SIZE(head_byte) + KX2_SIZE(head_text);
    FrameReader f = body(r, len);
    const std::uint8_t* h = f.take(head_len);
    if (!h)
        return false;
    {
        std::lock_guard lk(L().data_lock);
        std::memcpy(Qx.kx2.par[0].raw + head, h, head_len);
        std::memcpy(Qx.kx2.par[2].raw + head, h, head_len);
    }
    L().image_flags |= IMG_HEAD;
    return true;
}

bool rx_block_next(const std::uint8_t*, std::uint32_t)
{
    auto& k = L();
    auto& x = k.xfer;
    std::lock_guard lk(k.xfer_lock);
    // The reply is for the chunk in transit. When a new write has set the record up since
    // that chunk was queued, the reply is not the new write's and must not move it on.
    const _Tx_Node* n = k.queue.in_transit;
    if (!n || n->cmd() != 6 || n->len < 7 || rd_be16(n->frame.get() + 2) != x.current ||
        rd_be16(n->frame.get() + 4) != x.chunk)
        return true;
    x.current += x.chunk;
    if (x.current - x.start < x.total && x.current < x.end)
        KX2com_send_block_chunk(x);
    else
        x.done = 1;
    return true;
}

bool rx_query(const std::uint8_t* r, std::uint32_t len)
{
    auto& k = L();
    FrameReader f = body(r, len);
    const std::uint8_t sub = f.u8();
    _Drv_Stat st;
    if (!pop_status(f, st))
        return false;
    KX2com_store_status(st);
    auto& q = k.query;
    std::lock_guard lk(k.data_lock);
    switch (sub) {
    case 1: {
        if (!f.need(8))
            return false;
        std::memcpy(q.progress, f.here(), 8);
        f.skip(2);
        k.xfer.confirmed = f.le16();
        k.image_flags |= IMG_WR_PROGRESS;
        break;
    }
    case 2: {
        const std::uint8_t phase = f.u8(), pole = f.u8();
        const std::uint16_t angle = f.be16();
        const std::uint8_t proc = f.u8();
        if (!f.ok())
            return false;
        q.phase = phase;
        q.pole = pole;
        q.angle = angle;
        q.proc_code = proc;
        k.image_flags |= IMG_PROC_DATA;
        break;
    }
    case 3: {
        const std::uint8_t t1 = f.u8(), t0 = f.u8();
        if (!f.ok())
            return false;
        q.temps[1] = t1;
        q.temps[0] = t0;
        break;
    }
    case 4:
    case 5: {
        const std::uint8_t declared = f.u8();
        const std::size_t n = declared < 32 ? declared : 32;
        const std::uint8_t* src = f.take(n);
        if (!src)
            return false;
        char* t = q.text[sub - 4];
        std::memcpy(t, src, n);
        t[n] = 0;
        // the landing fields of the device name (query 4) and of the software version (5)
        put_ident_text(sub == 4 ? KX2rt.can_device_name_l : KX2rt.can_sw_version_l, t, n);
        break;
    }
    case 6:
        if (!f.copy(q.rec8, 8))
            return false;
        // the progress of the drive's parameter store: landing copy of the store entry
        std::memcpy(KX2rt.can_store_l, q.rec8, 8);
        break;
    case 7:
        if (!f.copy(q.two, 2))
            return false;
        break;
    case 8:
    case 10: {
        const std::uint8_t step = f.u8(), proc = f.u8();
        const std::uint16_t offset = f.le16(), angle = f.le16();
        if (!f.ok())
            return false;
        (sub == 8 ? q.enc_step : q.abs_step) = step;
        q.proc_code = proc;
        q.offset = offset;
        q.angle = angle;
        k.image_flags |= IMG_PROC_DATA;
        break;
    }
    case 9: {
        const std::uint8_t phase = f.u8(), proc = f.u8();
        const std::uint16_t angle = f.le16();
        const std::uint32_t counter = f.le32();
        const std::uint16_t i = f.le16(), n = f.le16();
        if (!f.ok() || n > 255)
            return false;  // more than the 256-byte table
        const std::uint8_t* bytes = f.take(std::size_t(n) + 1);
        if (!bytes)
            return false;  // more than the reply holds
        q.phase = phase;
        q.proc_code = proc;
        q.angle = angle;
        q.cog_counter = counter;
        std::uint8_t* table = Qx.kx2.par[0].raw + KX2_OFF(cogging);
        std::uint16_t idx = std::uint16_t(i % 256);
        for (std::uint32_t b = 0; b <= n; ++b) {
            table[idx] = bytes[b];
            idx = std::uint16_t((idx + 1) % 256);
        }
        if (n)
            q.cog_flags |= 0x08;
        q.cog_end = std::uint16_t(idx + n);
        k.image_flags |= IMG_PROC_DATA;
        break;
    }
    default: break;
    }
    return true;
}

bool rx_ident(const std::uint8_t* r, std::uint32_t len)
{
    auto& k = L();
    FrameReader f = body(r, len);
    const std::uint8_t* id = f.take(56);
    const std::uint8_t option_board = f.u8();
    if (!f.ok())
        return false;
    // The identification record: 8 bytes, product and second code, version, flags,
    // one spare byte, then the type text.
    FrameReader idr(id, 56);
    idr.skip(8);
    const std::uint32_t code = idr.le32(), second = idr.le32();
    const std::uint8_t ver_major = idr.u8(), ver_minor = idr.u8();
    const bool boot = idr.u8() & 1;
    idr.skip(1);
    const std::uint8_t* type = idr.here();
    {
        std::lock_guard lk(k.data_lock);
        std::memcpy(k.ident, id, 56);
        k.product_code = code;
        k.second_code = second;
        std::size_t n = 0;
        while (n < 31 && type[n])
            ++n;
        std::memcpy(k.type_text, type, n);
        k.type_text[n] = 0;
        std::snprintf(k.version_text, sizeof k.version_text, "Software Vers: %u.%02u", ver_major, ver_minor);
        // the identity objects the DS301 page shows
        KX2rt.can_product_code = code;
        KX2rt.can_revision = second;
        // The device name takes up to 32 characters of the type text (the window's
        // type text keeps 31 and its terminator).
        put_ident_text(KX2rt.can_device_name, reinterpret_cast<const char*>(type),
                       strnlen(reinterpret_cast<const char*>(type), std::min<std::size_t>(idr.left(), 32)));
        put_ident_text(KX2rt.can_sw_version, k.version_text, std::strlen(k.version_text));
        k.stat.state = std::uint8_t((k.stat.state & ~DRV_BOOT) | (boot ? DRV_BOOT : 0));
        k.stat_flags = k.stat.state;
    }
    k.option_board = option_board;
    ++KX2com_ident_count;
    ++KX2com_state_count;
    k.size_list = code == 787587 ? 1 : code == 787600 ? 2 : 0;
    // The status layout follows the connected drive at once: with another line chosen
    // in the settings every status reply would fail its length check and the drive
    // would be dropped before the window could follow its product ID.
    if (code == 787556 || code == 787587 || code == 787600)
        k.product_line = k.size_list.load();
    KX2bus_product_id = code;
    if (!boot && k.link_mode.load() == 1 && ver_major == KX2_PC_VER_MAJOR) {
        k.flags |= LNK_COMPATIBLE | LNK_IDENTIFIED | LNK_NEW_IDENT;
    } else {
        k.flags &= std::uint8_t(~LNK_COMPATIBLE);
        k.flash_state |= FLASH_MISMATCH;
        k.flags |= LNK_NEW_IDENT;
        // In flash mode an answer is all the identification the loader run needs.
        if (k.link_mode.load() == 0)
            k.flags |= LNK_IDENTIFIED;
    }
    if (KX2com_ident_hook)
        KX2com_ident_hook();
    return true;
}

bool rx_scope_data(const std::uint8_t* r, std::uint32_t len)
{
    FrameReader f = body(r, len);
    f.skip(2);
    const std::uint8_t flags = f.u8();
    const int n = flags & 0x3F;
    FrameReader samples = f.sub(16u * std::uint32_t(n));
    if (!f.done())
        return false;
    _Osc_Stream& o = Qx.osc.stream;
    std::uint32_t idx = o.drv_read_index.load() + std::uint32_t(n);
    const std::uint16_t ring = o.drv_ring_size.load();
    if (ring && idx >= ring)
        idx -= ring;
    o.drv_read_index = std::uint16_t(idx);
    if (o.capturing.load() && n > 0) {
        std::uint16_t kind[4];
        oscl_channel_kinds(kind);
        double* last = o.kx2_last;
        for (int s = 0; s < n; ++s) {
            for (int c = 0; c < 4; ++c)
                last[c] = KX2com_convert_sample(samples.le32(), kind[c], last[c]);
            oscl_store_sample(last);
        }
    }
    if (flags & 0x80)
        KX2com_queue_poll();
    return true;
}

bool rx_scope_start(const std::uint8_t* r, std::uint32_t len)
{
    FrameReader f = body(r, len);
    const std::uint16_t ring = f.be16();
    const std::uint8_t* channels = f.take(32);
    if (!channels)
        return false;
    _Osc_Stream& o = Qx.osc.stream;
    o.drv_ring_size = ring;
    oscl_kx2_channels(channels, true);
    KX2com_queue_remove_cmd(11);
    o.drv_read_index = 0;
    o.capturing = 1;
    return true;
}

bool rx_scope_chan(const std::uint8_t* r, std::uint32_t len)
{
    FrameReader f = body(r, len);
    const std::uint8_t* channels = f.take(32);
    if (!channels)
        return false;
    oscl_kx2_channels(channels, false);
    return true;
}

bool rx_dbg_text(const std::uint8_t* r, std::uint32_t len)
{
    FrameReader f = body(r, len);
    const std::uint8_t kind = f.u8();
    if (!f.ok())
        return false;
    auto& deb = Qx.cm.deb;
    if (kind == 0) {
        if (!deb.stream && !deb.path.empty())
            deb.stream = std::fopen(deb.path.c_str(), "wb");
        char text[300];
        int n = KX2str_format_drive_msg(text, sizeof text, f.here(), std::uint32_t(f.left()));
        if (deb.stream && n > 0) {
            std::fwrite(text, 1, std::size_t(n), deb.stream);
            std::fflush(deb.stream);
        }
    } else if (kind == 1 && deb.stream) {
        std::fclose(deb.stream);
        deb.stream = nullptr;
    }
    return true;
}

void close_flash_file()
{
    auto& k = L();
    if (k.flash_file)
        std::fclose(k.flash_file);
    k.flash_file = nullptr;
}

bool rx_flash_dump(const std::uint8_t* r, std::uint32_t len)
{
    auto& k = L();
    FrameReader f = body(r, len);
    const std::uint32_t addr = f.le32();
    const std::uint16_t n = f.le16();
    const std::uint8_t* data = f.take(n);
    if (!f.done())
        return false;
    if (addr != k.flash_addr.load()) {
        close_flash_file();  // a chunk was lost: the dump ends here
        return true;
    }
    if (addr == 0x100000) {
        close_flash_file();
        const std::string& dir = Qx.cm.working_folder;
        std::string path = dir.empty() ? std::string("e2pflash.dat") : dir + "/e2pflash.dat";
        k.flash_file = std::fopen(path.c_str(), "wb");
        k.flash_chunks = 0;
    }
    if (!k.flash_file)
        return true;
    ++k.flash_chunks;
    std::fwrite(data, 1, n, k.flash_file);
    k.flash_addr = addr + n;
    if (addr + n > 0x107FFF || n == 0)
        close_flash_file();
    else
        KX2com_read_flash(addr + n);
    return true;
}

bool rx_obj_list(const std::uint8_t* r, std::uint32_t len)
{
    auto& k = L();
    FrameReader f = body(r, len);
    const std::uint32_t mask = f.le32();
    if (!f.ok())
        return false;
    // The rows as they were when the read was asked (the list itself belongs to a page).
    const auto& rows = k.list_rows;
    const std::uint16_t count = std::min<std::uint16_t>(k.list_count.load(), 63);
    if (k.list_pending.load()) {
        std::uint32_t need = 6;
        for (int i = 0; i < count; ++i)
            if (mask & (1u << (i % 32)))
                need += rows[i].size;
        if (need != len) {
            // A row's width disagrees with the drive's answer: the values cannot be
            // placed, so none lands. The reply itself is sound and the link stays up;
            // the list read is over and the page asks again.
            Qx.cm.deb.kx2.note_list_mismatch(count, need, len);
            k.list_pending = nullptr;
            k.list_count = 0;
            return true;
        }
        std::lock_guard lk(k.data_lock);
        for (int i = 0; i < count; ++i) {
            if (!(mask & (1u << (i % 32))))
                continue;
            const std::size_t sz = rows[i].size;
            if (rows[i].landing)
                f.copy(rows[i].landing, sz);
            else
                f.skip(sz);
        }
    }
    k.list_pending = nullptr;
    k.list_count = 0;
    return true;
}

bool rx_obj(const std::uint8_t* r, std::uint32_t len)
{
    auto& k = L();
    FrameReader f = body(r, len);
    const std::uint16_t n = f.le16();
    const std::uint8_t* data = f.take(n);
    if (!f.done())
        return false;
    if (k.obj_pending.load() && n == k.obj_len.load() && k.obj_landing) {
        std::lock_guard lk(k.data_lock);
        std::memcpy(k.obj_landing, data, n);
    }
    k.obj_pending = nullptr;
    k.obj_len = 0;
    return true;
}
}  // namespace

const Kx2ReplyHandler KX2com_reply_handlers[35] = {
    rx_status,   rx_text,       rx_none,     rx_block, rx_none,       rx_image_head,  rx_block_next,
    rx_query,    rx_none,       rx_none,     rx_ident, rx_scope_data, rx_scope_start, rx_scope_chan,
    rx_none,     rx_none,       rx_none,     rx_none,  rx_none,       rx_none,        rx_none,
    rx_none,     rx_none,       rx_none,     rx_none,  rx_none,       rx_none,        rx_none,
    rx_dbg_text, rx_flash_dump, rx_obj_list, rx_obj,   rx_none,       rx_none,        rx_none,
};

int KX2com_unpack_status(const std::uint8_t* raw, std::uint32_t avail, _Drv_Stat& out)
{
    const int size = product_line() == 2 ? 40 : 32;
    if (avail < std::uint32_t(size))
        return 0;
    std::uint8_t s[40] = {};
    if (size == 40) {
        std::memcpy(s, raw, 40);
    } else {
        // The short record: the same fields up to the inputs, the inputs and forced inputs
        // as one byte each, then the first two analog values.
        constexpr std::size_t in = offsetof(_Drv_Stat, inputs);
        std::memcpy(s, raw, in);
        s[in] = raw[in];                                      // inputs, widened
        s[offsetof(_Drv_Stat, forced_inputs)] = raw[in + 1];  // forced inputs, widened
        std::memcpy(s + offsetof(_Drv_Stat, analog), raw + in + 2, 2 * sizeof(std::int16_t));
    }
    std::memcpy(&out, s, 40);
    return size;
}

void KX2com_store_status(const _Drv_Stat& in)
{
    _Drv_Stat st = in;
    if (Qx.osc.stream.capturing.load()) {
        std::lock_guard lk(Qx.osc.stream.var_lock);
        std::memcpy(Qx.osc.stream.stat_copy, &st, 40);
    }
    if (st.state & DRV_BOOT)
        std::memset(reinterpret_cast<std::uint8_t*>(&st) + 4, 0, 36);
    auto& k = L();
    std::lock_guard lk(k.data_lock);
    k.stat = st;
    k.stat_flags = st.state;
    ++KX2com_state_count;
}

double KX2com_convert_sample(std::uint32_t raw, std::uint16_t format, double previous)
{
    switch ((format >> 4) & 3) {
    case 0: return (format & 0x40) ? double(raw) : double(std::int32_t(raw));
    case 1: return ((raw >> ((format / 128) & 31)) & 1) ? 1.0 : 0.0;
    case 2: {
        if (((raw >> 23) & 0xFF) == 0xFF)
            raw = (raw & 0x807FFFFFu) | (0xFEu << 23);
        float f;
        std::memcpy(&f, &raw, 4);
        return double(f);
    }
    default: return previous;
    }
}

_Drv_Stat KX2com_get_status()
{
    std::lock_guard lk(L().data_lock);
    return L().stat;
}

void KX2com_text_ring_append(const char* text, std::size_t n)
{
    auto& ring = L().text;
    std::lock_guard lk(L().data_lock);
    std::uint16_t w = ring.w.load(), r = ring.r.load();
    std::size_t free = w >= r ? 2048 - (w - r) : std::size_t(r - w);
    for (std::size_t i = 0; i < n; ++i) {
        ring.buf[w] = std::uint8_t(text[i]);
        w = std::uint16_t((w + 1) % 2048);
    }
    ring.w = w;
    if (n >= free)
        ring.r = std::uint16_t((w + 1) % 2048);  // the oldest unread text was overwritten
}

void KX2com_text_ring_read(std::string& out)
{
    auto& ring = L().text;
    std::lock_guard lk(L().data_lock);
    std::uint16_t w = ring.w.load(), r = ring.r.load();
    while (r != w) {
        out.push_back(char(ring.buf[r]));
        r = std::uint16_t((r + 1) % 2048);
    }
    ring.r = r;
}

void KX2com_close_flash_dump() { close_flash_file(); }

void KX2com_start_flash_dump()
{
    L().flash_addr = 0x100000;
    KX2com_read_flash(0x100000);
}
