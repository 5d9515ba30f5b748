// KX2 send queue: one list of request frames shared by the GUI thread (builders)
// and the link thread (transactions, reply handlers), guarded by its semaphore.
#include <chrono>

#include "link/Comx.h"
#include "link/Usbcom.h"
#include "link/Usbtx.h"

using kx2::Q;

namespace {

// Waits at most about 60 ms, so the GUI thread cannot hang here. Callers must handle false and
// must not call unlock() then.
bool lock()
{
    for (int i = 0; i < 3; ++i)
        if (Q().sem.try_acquire_for(std::chrono::milliseconds(20)))
            return true;
    return false;
}
void unlock() { Q().sem.release(); }

// Unlinks node (its predecessor prev, or null for the head) and frees it, unless
// the link thread is sending it: then it is only marked, and freed when its
// transaction ends.
void drop(_Tx_Node* prev, _Tx_Node* node)
{
    auto& q = Q();
    if (prev)
        prev->next = node->next;
    else
        q.head = node->next;
    // When the last node goes, prev becomes the tail; it is null if the list is now empty.
    if (q.tail == node)
        q.tail = prev;
    if (q.count)
        --q.count;
    node->next = nullptr;
    if (node == q.in_transit)
        q.transit_orphan = true;
    else
        delete node;
}

bool desc_key_equal(const _Tx_Node* a, const _Tx_Node* b)
{
    // The four bytes are index, subindex and flags. Since the flags hold the store bit and size, a
    // stored and an unstored write of one parameter are not merged.
    return a->len == 10 && b->len == 10 && std::memcmp(a->frame.get() + 2, b->frame.get() + 2, 4) == 0;
}
}  // namespace

// The length must be at least 2 for the header. Command 6 with 1021 bytes (0x3FD) starts with FD
// 1B: the low length byte, then 3 + (6 << 2).
_Tx_Node* KX2com_new_node(std::uint8_t cmd, std::uint16_t len)
{
    auto* n = new _Tx_Node;
    n->len = len;
    n->frame = std::make_unique<std::uint8_t[]>(len);
    std::memset(n->frame.get(), 0, len);
    n->frame[0] = std::uint8_t(len);
    n->frame[1] = std::uint8_t(((len >> 8) & 3) | (cmd << 2));
    return n;
}

void KX2com_free_node(_Tx_Node* node) { delete node; }

// Forgets nodes without freeing them and takes no semaphore, so the queue must be empty and the
// link thread not using it.
void KX2com_queue_init()
{
    auto& q = Q();
    q.head = q.tail = nullptr;
    q.count = 0;
    q.in_transit = nullptr;
    q.transit_orphan = false;
}

bool KX2com_queue_put(_Tx_Node* node, bool coalesce, std::uint16_t position)
{
    if (!node)
        return false;
    auto& q = Q();
    if (!lock()) {
        delete node;
        return false;
    }
    if (q.count >= KX2_QUEUE_MAX) {
        delete node;
        unlock();
        return false;
    }
    if (coalesce && node->cmd() == 4 && q.count >= 2) {
        // the head is never changed: the link thread may be sending it
        for (_Tx_Node* n = q.head->next; n; n = n->next)
            if (n->cmd() == 4 && desc_key_equal(n, node)) {
                // The waiting frame keeps its place and takes the newest value: writes of 10 and
                // then 11 to one parameter leave a single frame with 11.
                std::memcpy(n->frame.get() + 6, node->frame.get() + 6, 4);
                delete node;
                unlock();
                return true;
            }
    }
    ++q.count;
    node->next = nullptr;
    if (!q.head) {
        q.head = q.tail = node;
    } else if (position == 0) {
        q.tail->next = node;
        q.tail = node;
    } else {
        // In a list A B C D, position 3 inserts after C; a position past the end appends. The head
        // is never displaced.
        _Tx_Node* after = q.head;
        for (int i = 1; i < position && after->next; ++i)
            after = after->next;
        node->next = after->next;
        after->next = node;
        if (!node->next)
            q.tail = node;
    }
    unlock();
    return true;
}

_Tx_Node* KX2com_queue_next()
{
    auto& q = Q();
    if (!lock())
        return q.poll_node;
    _Tx_Node* out;
    if (!q.head) {
        // With an empty queue the link is still kept busy with a poll or query.
        out = KX2com_idle_node();
    } else if (!(Qx.kx2.link.stat_flags.load() & DRV_HOLD_WRITES) || (q.head->cmd() != 4 && q.head->cmd() != 6)) {
        out = q.head;
    } else {
        // writes are held back: a terminal key may overtake them
        _Tx_Node* prev = q.head;
        _Tx_Node* key = q.head->next;
        while (key && key->cmd() != 1) {
            prev = key;
            key = key->next;
        }
        if (key) {
            // With writes held, W1 W2 K becomes K W1 W2; the writes keep their order among
            // themselves.
            prev->next = key->next;
            if (q.tail == key)
                q.tail = prev;
            key->next = q.head;
            q.head = key;
            out = key;
        } else {
            out = KX2com_idle_node();
        }
    }
    // The node stays linked while it is sent. This mark stops drop() from deleting it under the
    // link thread.
    q.in_transit = out;
    unlock();
    return out;
}

// After a failed transaction the node stays in the queue, so it can be sent again.
void KX2com_queue_done(_Tx_Node* node, bool valid)
{
    auto& q = Q();
    // the holders keep the semaphore only briefly; this call must not give up
    q.sem.acquire();
    if (node && node != q.poll_node) {
        // An orphan was already unlinked by drop(), so only the delete is left, whether the
        // transaction was valid or not.
        if (q.in_transit == node && q.transit_orphan) {
            delete node;
        } else if (valid) {
            _Tx_Node* prev = nullptr;
            for (_Tx_Node* n = q.head; n; prev = n, n = n->next)
                if (n == node) {
                    // Must be cleared before drop(), which would otherwise mark the node as an
                    // orphan instead of deleting it.
                    q.in_transit = nullptr;
                    drop(prev, n);
                    break;
                }
        }
    }
    q.in_transit = nullptr;
    q.transit_orphan = false;
    unlock();
}

void KX2com_queue_pop()
{
    auto& q = Q();
    if (!lock())
        return;
    if (q.head)
        drop(nullptr, q.head);
    unlock();
}

void KX2com_queue_remove_cmd(std::uint8_t cmd)
{
    auto& q = Q();
    if (!lock())
        return;
    _Tx_Node* prev = nullptr;
    for (_Tx_Node* n = q.head; n;) {
        // Saved first because drop() clears the link and may delete the node.
        _Tx_Node* next = n->next;
        if (n->cmd() == cmd)
            drop(prev, n);
        else
            prev = n;
        n = next;
    }
    unlock();
}

bool KX2com_queue_has_cmd(std::uint8_t cmd)
{
    auto& q = Q();
    // A timeout also gives false, so false does not prove that the command is absent.
    if (!lock())
        return false;
    bool found = false;
    for (_Tx_Node* n = q.head; n && !found; n = n->next)
        found = n->cmd() == cmd;
    unlock();
    return found;
}

void KX2com_queue_clear()
{
    auto& q = Q();
    if (!lock())
        return;
    // A node being sent is unlinked too, but freed only by KX2com_queue_done.
    while (q.head)
        drop(nullptr, q.head);
    q.count = 0;
    unlock();
}

std::uint16_t KX2com_queue_count()
{
    if (!lock())
        return 0;
    std::uint16_t n = Q().count;
    unlock();
    return n;
}

// Called with the semaphore held (by KX2com_queue_next).
_Tx_Node* KX2com_idle_node()
{
    // With less than 250 free in the terminal text ring, a status query takes the place of the
    // poll.
    if (usbcom_text_ring_free() >= 250)
        return Q().poll_node;
    return KX2com_make_query_node(3);
}

// A status-only query at the head; the caller holds the semaphore.
_Tx_Node* KX2com_make_query_node(std::uint8_t sub)
{
    auto& q = Q();
    if (!KX2com_link_ready())
        return q.poll_node;
    _Tx_Node* n = KX2com_new_node(7, 3);
    n->frame[2] = sub;
    // Linked by hand because KX2com_queue_put would wait for the semaphore the caller already
    // holds. As a queue node it is freed by KX2com_queue_done, unlike the poll.
    n->next = q.head;
    q.head = n;
    if (!q.tail)
        q.tail = n;
    ++q.count;
    return n;
}

void KX2com_update_rate_stat(float length)
{
    auto& q = Q();
    std::int64_t now = KX2usb_now_ms();
    std::int64_t elapsed = now - q.win_start_ms;
    // The rate is renewed at most every 200 ms: 50 transactions in 250 ms give 200 per second,
    // averaged half and half with the previous smoothed rate.
    if (elapsed >= 200) {
        float rate = float(q.transactions.load()) * 1000.0f / float(elapsed);
        q.rate = rate;
        q.rate_smooth = 0.5f * rate + 0.5f * q.rate_smooth.load();
        q.transactions = 0;
        q.win_start_ms = now;
    }
    // Updated on each call: an average of 100 and a new length of 200 give 110.
    q.len_smooth = 0.1f * length + 0.9f * q.len_smooth.load();
}
