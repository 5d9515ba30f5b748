// KX2 request builders: each builds one frame and appends it to the send queue.
#include <cstring>

#include "core/Bytes.h"
#include "link/Comx.h"
#include "link/Kx2scope.h"

// While this is null, warn() shows nothing and an out-of-range block write is just refused with
// false.
void (*KX2com_warning)(const char* text) = nullptr;

using kx2::L;

namespace {

// Hands the node over for good: the queue frees it even when it refuses it, so a builder must not
// touch the node after this call. The defaults append at the tail without merging.
bool put(_Tx_Node* n, bool coalesce = false, std::uint16_t pos = 0) { return KX2com_queue_put(n, coalesce, pos); }

// Offset of an address inside image 0, or -1.
long image0_offset(const void* address)
{
    auto* p = static_cast<const std::uint8_t*>(address);
    const std::uint8_t* base = Qx.kx2.par[0].raw;
    // Only the start address is tested, so callers must check offset plus size themselves. The
    // last byte of the image gives 8183, the one after it -1.
    if (p < base || p >= base + KX2_IMAGE_SIZE)
        return -1;
    return long(p - base);
}

void warn(const char* text)
{
    if (KX2com_warning)
        KX2com_warning(text);
}
}  // namespace

// The gate of most builders: connected, drive not in boot state, and link mode 1. In
// firmware-flash mode 0 it is false, so those builders queue nothing.
bool KX2com_link_ready()
{
    auto& k = L();
    return (k.flags.load() & LNK_CONNECTED) && !(k.stat_flags.load() & DRV_BOOT) && k.link_mode.load() == 1;
}

// Made once and then reused: the link thread sends this node when the queue has nothing to offer.
// It is never linked into the queue, and KX2com_queue_done knows it by its address and does not
// free it.
_Tx_Node* KX2com_make_poll_node()
{
    auto& q = L().queue;
    if (!q.poll_node)
        q.poll_node = KX2com_new_node(0, 2);
    return q.poll_node;
}

// KX2com_queue_next hands out this same pointer, so call it only when the link thread no longer
// uses the node. Setting it to null lets KX2com_make_poll_node create a new one.
void KX2com_free_standing_nodes()
{
    auto& q = L().queue;
    delete q.poll_node;
    q.poll_node = nullptr;
}

void KX2com_queue_poll()
{
    if (L().link_state.load() != 2)
        return;
    // A fresh node is needed here, as the queue deletes its nodes after a valid transaction and
    // the standing poll must survive.
    put(KX2com_new_node(0, 2));
}

void KX2com_send_terminal_char(std::uint8_t key)
{
    if (L().link_state.load() != 2 || !(L().flags.load() & LNK_CONNECTED))
        return;
    _Tx_Node* n = KX2com_new_node(1, 3);
    n->frame[2] = key;
    put(n);
}

void KX2com_read_block(std::uint16_t offset, std::uint16_t& count)
{
    // Clamped before the link test, so the caller sees the usable size even when nothing is sent.
    if (count > KX2_CHUNK_READ)
        count = KX2_CHUNK_READ;
    if (!KX2com_link_ready())
        return;
    // Recorded before the request is queued, since the link thread may send it as soon as it is in
    // the queue.
    L().read_chunk = count;
    _Tx_Node* n = KX2com_new_node(3, 6);
    wr_le16(n->frame.get() + 2, offset);
    wr_le16(n->frame.get() + 4, count);
    put(n);
}

void KX2com_copy_to_shadow(const void* variable, std::uint32_t size)
{
    long off = image0_offset(variable);
    // A variable of 4 bytes at offset 8180 still fits; one of 5 bytes there is not copied.
    if (off < 0 || off + long(size) > KX2_IMAGE_SIZE)
        return;
    std::lock_guard lk(L().data_lock);
    std::memcpy(Qx.kx2.par[2].raw + off, Qx.kx2.par[0].raw + off, size);
}

bool KX2com_write_par_desc(const _Wr_Desc& desc, const void* variable, bool coalesce, bool store)
{
    if (!KX2com_link_ready() || Qx.kx2.cur_image != 0)
        return false;
    _Tx_Node* n = KX2com_new_node(4, 10);
    _Wr_Desc d = desc;
    // Bit 7 tells the drive to store the value and is decided by the store argument alone,
    // whatever the descriptor held. Bits 3-5 are the size: flags 0x20 with store become 0xA0, and
    // the size is still read as 4.
    d.flags = std::uint8_t((d.flags & 0x7F) | (store ? 0x80 : 0));
    std::uint8_t* f = n->frame.get();
    wr_le16(f + 2, d.index);
    f[4] = d.subindex;
    f[5] = d.flags;
    std::memcpy(f + 6, d.value, 4);
    // Only a stored write updates image 2; a write without store leaves it as it was.
    if (store && variable)
        KX2com_copy_to_shadow(variable, (d.flags >> 3) & 7);
    put(n, coalesce);
    return true;
}

bool KX2com_write_par(const void* variable, bool coalesce, bool store)
{
    // Tested again in KX2com_write_par_desc; here it spares the dictionary lookup. Only image 0 is
    // written to the drive, so edits made with another image current are refused.
    if (!KX2com_link_ready() || Qx.kx2.cur_image != 0)
        return false;
    _Wr_Desc d{};
    if (!KX2get_bus_wr_desc(variable, &d))
        return false;
    return KX2com_write_par_desc(d, variable, coalesce, store);
}

// Bit 1 of the KX2 settings decides whether the drive stores the value. Merging is on, so quick
// repeated edits of one parameter do not fill the queue.
bool KX2com_write_par_cfg(const void* variable) { return KX2com_write_par(variable, true, SetDat.kx2_flags & 2); }

bool KX2com_write_par_nostore(const void* variable) { return KX2com_write_par(variable, true, false); }

void KX2com_read_image_head()
{
    if (!KX2com_link_ready())
        return;
    put(KX2com_new_node(5, 2));
}

void KX2com_send_block_chunk(_Xfer_Rec& x)
{
    // write_block calls this with xfer_lock already held, so that lock must allow the same thread
    // to take it twice.
    std::lock_guard lk(L().xfer_lock);
    if (!KX2com_link_ready())
        return;
    // never read past the transmit image
    if (x.current >= x.end || x.end > std::uint32_t(KX2_IMAGE_SIZE))
        return;
    std::uint32_t remaining = x.end - x.current;
    std::uint16_t chunk;
    std::uint8_t flags;
    // A transfer of 2,500 bytes goes out as 1014, 1014 and 472. Bit 0 marks the first chunk and
    // bit 1 the last; the store bits are sent only with the last. A stored write that fits one
    // chunk carries 0x02 + 0x04 + 0x01 = 0x07.
    if (remaining > KX2_CHUNK_WRITE) {
        chunk = KX2_CHUNK_WRITE;
        flags = 0;
    } else {
        chunk = std::uint16_t(remaining);
        flags = std::uint8_t(0x02 | ((x.flags & 1) ? 0x04 : 0) | ((x.flags & 2) ? 0x08 : 0));
    }
    if (x.current == x.start)
        flags |= 0x01;
    // Only the chunk size is noted; current is not advanced here, so a second call without a
    // change to the record sends the same chunk again.
    x.chunk = chunk;
    _Tx_Node* n = KX2com_new_node(6, std::uint16_t(7 + chunk));
    std::uint8_t* f = n->frame.get();
    // Offset and length are big-endian here, while KX2com_read_block sends them little-endian.
    wr_be16(f + 2, std::uint16_t(x.current));
    wr_be16(f + 4, chunk);
    f[6] = flags;
    std::memcpy(f + 7, x.image + x.current, chunk);
    put(n);
}

static bool write_block(const void* address, std::uint32_t size, bool store)
{
    long off = image0_offset(address);
    if (off < 0 || off + long(size) > KX2_IMAGE_SIZE) {
        warn("Address out of range");
        return false;
    }
    // At most 1013 bytes pass, so the write always fits one chunk. A size of 0 passes too, but
    // then current equals end and no chunk is queued.
    if (size >= KX2_CHUNK_WRITE) {
        warn("Size out of range");
        return false;
    }
    auto& x = L().xfer;
    // The reply to an earlier chunk may come meanwhile: it must find the record either
    // as it was or set up for this write with its chunk queued.
    std::lock_guard xl(L().xfer_lock);
    x.flags = store ? 1 : 0;
    x.start = std::uint32_t(off);
    x.end = std::uint32_t(off) + size;
    x.expected = size;
    {
        // Taken inside xfer_lock; other code needing both must keep this order or risk a deadlock.
        // The bytes are copied so that later edits of image 0 cannot change what is sent.
        std::lock_guard lk(L().data_lock);
        std::memcpy(x.image + off, Qx.kx2.par[0].raw + off, size);
    }
    x.current = x.start;
    x.confirmed = 0;
    x.on_done = nullptr;
    x.done = 0;
    x.total = 0;  // the reply to this one chunk ends the transfer
    KX2com_send_block_chunk(x);
    return true;
}

bool KX2com_write_block_store(const void* address, std::uint32_t size) { return write_block(address, size, true); }
bool KX2com_write_block(const void* address, std::uint32_t size) { return write_block(address, size, false); }

void KX2com_send_cmd(std::uint8_t sub)
{
    if (!KX2com_link_ready())
        return;
    _Tx_Node* n = KX2com_new_node(7, 3);
    n->frame[2] = sub;
    put(n);
}

void KX2com_send_cmd_val(std::uint8_t code, std::uint16_t value)
{
    if (!KX2com_link_ready())
        return;
    // Code 10 with value 0x0021 gives the frame 05 20 0A 21 00: length 5, command 8 shifted left
    // by 2, code, then the value low byte first.
    _Tx_Node* n = KX2com_new_node(8, 5);
    n->frame[2] = code;
    wr_le16(n->frame.get() + 3, value);
    put(n);
}

void KX2com_req_ident()
{
    // Asks only for link state 2 and not for KX2com_link_ready, so the identification can also be
    // requested from a drive in boot state.
    if (L().link_state.load() != 2)
        return;
    put(KX2com_new_node(10, 2));
}

void KX2com_read_scope(std::uint16_t position)
{
    if (!KX2com_link_ready())
        return;
    _Tx_Node* n = KX2com_new_node(11, 4);
    wr_be16(n->frame.get() + 2, Qx.osc.stream.drv_read_index.load());
    // Position 0 appends; 1 puts the read directly behind the head, ahead of the other waiting
    // frames.
    put(n, false, position);
}

static void scope_frame(std::uint8_t cmd)
{
    if (!KX2com_link_ready())
        return;
    _Tx_Node* n = KX2com_new_node(cmd, 8);
    std::uint8_t* f = n->frame.get();
    // Keep this ahead of the loop, which reads the channel codes.
    oscl_bind_setup();
    for (int c = 0; c < 4; ++c)
        f[2 + c] = std::uint8_t(Qx.osc.cfg.chn[c].var_code);
    // Both KX2 family values use the KX2 period table.
    wr_be16(f + 6, oscxset_period_entry(1, Qx.osc.cfg.period_index)->code);
    put(n);
}

void KX2com_scope_setup() { scope_frame(12); }
void KX2com_scope_update() { scope_frame(13); }

void KX2com_send_wave_set(std::uint8_t type)
{
    // The limit of 5 also keeps the index type - 3 below inside the three values.
    if (!KX2com_link_ready() || type > 5)
        return;
    const std::uint16_t on = Qx.osc.stream.wave_on.load() ? 1 : 0;
    // Settings 3, 4 and 5: half period, current amplitude, speed amplitude.
    const std::uint16_t values[3] = {SetDat.gen_period, SetDat.gen_current_amp, SetDat.gen_speed_amp};
    _Tx_Node* n;
    // Type 0 sends all settings in one frame; types 1 to 5 send one value each, so type 4 picks
    // values[1], the current amplitude.
    if (type == 0) {
        n = KX2com_new_node(14, 11);
        std::uint8_t* f = n->frame.get();
        f[2] = 0;
        f[3] = std::uint8_t(on);
        f[4] = SetDat.gen_type;
        for (int i = 0; i < 3; ++i)
            wr_be16(f + 5 + 2 * i, values[i]);
    } else {
        n = KX2com_new_node(14, 5);
        std::uint8_t* f = n->frame.get();
        f[2] = type;
        std::uint16_t v = type == 1 ? on : type == 2 ? SetDat.gen_type : values[type - 3];
        wr_be16(f + 3, v);
    }
    put(n);
}

void KX2com_read_flash(std::uint32_t address)
{
    if (!KX2com_link_ready())
        return;
    _Tx_Node* n = KX2com_new_node(29, 6);
    wr_le32(n->frame.get() + 2, address);
    put(n);
}

bool KX2com_read_obj_list(const _Obj_Item* list, std::uint16_t count, std::uint8_t selector)
{
    auto& k = L();
    if (!KX2com_link_ready() || !(k.image_flags.load() & IMG_READY))
        return true;
    // False means only that an earlier list is still pending. True also covers cases where nothing
    // was asked, such as a link that is not ready or an empty list.
    if (k.list_pending.load() || k.list_count.load())
        return false;
    if (!list || count == 0)
        return true;
    // The count has six bits in the request word, with the selector above it: 5 items with
    // selector 2 give 0x85.
    if (count > 63)
        count = 63;
    std::uint16_t word = std::uint16_t(count | ((selector & 7) << 6));
    _Tx_Node* n = KX2com_new_node(30, std::uint16_t(4 + 3 * count));
    std::uint8_t* f = n->frame.get();
    wr_le16(f + 2, word);
    for (int i = 0; i < count; ++i) {
        wr_le16(f + 4 + 3 * i, list[i].index);
        f[6 + 3 * i] = list[i].subindex;
    }
    // Landing places and the top three attribute bits are copied for the reply. This and the
    // pending fields must be set before put(), as the link thread may handle the reply before
    // put() returns.
    for (int i = 0; i < count; ++i)
        k.list_rows[i] = {list[i].landing, std::uint8_t((list[i].attribute >> 5) & 7)};
    k.list_count = count;
    k.list_word = word;
    k.list_pending = list;
    if (!put(n)) {
        // refused: nothing is pending, the page asks again on its next tick
        k.list_pending = nullptr;
        k.list_count = 0;
    }
    return true;
}

bool KX2com_read_obj(_Obj_Req* rec, std::uint8_t selector)
{
    auto& k = L();
    if (!KX2com_link_ready() || !(k.image_flags.load() & IMG_READY))
        return true;
    // One object read at a time, apart from the list reads, which have their own pending fields.
    if (k.obj_pending.load() || k.obj_len.load())
        return false;
    if (!rec)
        return true;
    std::uint16_t word = std::uint16_t((selector & 7) << 6);
    _Tx_Node* n = KX2com_new_node(31, 9);
    std::uint8_t* f = n->frame.get();
    wr_le16(f + 2, word);
    wr_le16(f + 4, rec->index);
    f[6] = rec->subindex;
    wr_le16(f + 7, rec->length);
    k.obj_landing = rec->landing;
    k.obj_len = rec->length;
    k.obj_word = word;
    // The record is kept by pointer, so the caller must keep it alive while the request is
    // pending.
    k.obj_pending = rec;
    if (!put(n)) {
        k.obj_pending = nullptr;
        k.obj_len = 0;
    }
    return true;
}
