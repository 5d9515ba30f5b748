// KX1 send queue. Head, tail and count change only under the queue semaphore; the send
// thread gets a copy of the frame to send, so a node removed meanwhile is never used.
#include <chrono>
#include <cstring>
#include <semaphore>

#include "core/Globvar.h"
#include "link/Kx1queue_priv.h"
#include "link/Sercom.h"

namespace {
std::binary_semaphore qsem{1};
_Kx1_Tx_Node* head = nullptr;
_Kx1_Tx_Node* tail = nullptr;
std::uint16_t count = 0;
// Ids 0 and 1 are never given to a queued node, not even after the counter wraps.
std::uint32_t next_id = 2;

// Gives up after three waits of 20 ms. Callers then go on without the queue, so a count of 0 or a
// "not found" can also mean that the semaphore was busy.
bool lock()
{
    for (int i = 0; i < 3; ++i)
        if (qsem.try_acquire_for(std::chrono::milliseconds(20)))
            return true;
    return false;
}
void unlock() { qsem.release(); }

// The caller holds the semaphore.
void free_all()
{
    while (head) {
        _Kx1_Tx_Node* n = head->next;
        delete head;
        head = n;
    }
    tail = nullptr;
    count = 0;
}
}  // namespace

_Kx1_Tx_Node kx1_poll_node;
_Kx1_Tx_Node kx1_ident_node;

// Byte 0 repeats the frame length and byte 1 is the command. The length includes two CRC bytes,
// which are not filled in here.
void kx1_queue_make_standing(std::uint8_t ver_major, std::uint8_t ver_minor)
{
    kx1_poll_node = {};
    kx1_poll_node.len = 4;
    kx1_poll_node.id = KX1_NODE_POLL;
    kx1_poll_node.bytes[0] = 4;
    kx1_poll_node.bytes[1] = 0;
    kx1_ident_node = {};
    kx1_ident_node.len = 6;
    kx1_ident_node.id = KX1_NODE_IDENT;
    kx1_ident_node.bytes[0] = 6;
    kx1_ident_node.bytes[1] = 10;
    kx1_ident_node.bytes[2] = ver_major;
    kx1_ident_node.bytes[3] = ver_minor;
}

// Takes over the node whatever the result: it is queued, merged or deleted, so the caller must not
// touch it afterwards.
bool KX1ser_queue_put(_Kx1_Tx_Node* node, int coalesce, int position)
{
    if (!node)
        return false;
    if (!lock()) {
        delete node;
        return false;
    }
    if (count >= KX1_QUEUE_MAX) {
        delete node;
        unlock();
        return false;
    }
    // A newer write with the same bytes 2 to 5 only replaces bytes 6 to 9 of the waiting one,
    // which keeps its place and id. Repeated changes of one value thus take one slot.
    if (coalesce && node->bytes[1] == 4 && count >= 2) {
        // The head is never changed: the send thread may be sending it.
        for (_Kx1_Tx_Node* q = head->next; q; q = q->next) {
            if (q->bytes[1] == 4 && std::memcmp(q->bytes + 2, node->bytes + 2, 4) == 0) {
                std::memcpy(q->bytes + 6, node->bytes + 6, 4);
                delete node;
                unlock();
                return true;
            }
        }
    }
    node->id = next_id++;
    if (next_id < 2)
        next_id = 2;
    node->next = nullptr;
    ++count;
    if (!head) {
        head = tail = node;
    } else if (position <= 0) {
        tail->next = node;
        tail = node;
    } else {
        // Position 1 is right behind the head, and a position past the end appends. With A B C
        // queued, position 2 gives A B N C. The head itself is never displaced.
        _Kx1_Tx_Node* after = head;
        for (int i = 1; i < position && after->next; ++i)
            after = after->next;
        node->next = after->next;
        after->next = node;
        if (!node->next)
            tail = node;
    }
    unlock();
    return true;
}

// Copies the frame without removing it; it stays queued until a pop, so a frame that was not
// popped is offered again.
void KX1ser_queue_next(_Kx1_Tx_Node& out)
{
    if (!lock()) {
        out = kx1_poll_node;
        return;
    }
    const _Kx1_Tx_Node* send = &kx1_poll_node;
    if (head) {
        const std::uint8_t cmd = head->bytes[1];
        const bool held = (Qx.kx1.link.stat_flags.load() & 0x08) != 0;
        // While the hold flag is set, a head with command 4, 6 or 9 waits and the poll goes out
        // instead, unless a key is found further back.
        if (!held || (cmd != 4 && cmd != 6 && cmd != 9)) {
            send = head;
        } else {
            // The drive holds writes back: a terminal key may overtake them.
            _Kx1_Tx_Node* prev = head;
            for (_Kx1_Tx_Node* q = head->next; q; prev = q, q = q->next) {
                if (q->bytes[1] == 1) {
                    // The key becomes the real head, so that popping by its id finds it. W1 W2 K
                    // turns into K W1 W2, with the tail moved back to W2. Taking the first key
                    // found keeps keys in their order.
                    prev->next = q->next;
                    if (tail == q)
                        tail = prev;
                    q->next = head;
                    head = q;
                    send = q;
                    break;
                }
            }
        }
    }
    out.len = send->len;
    out.id = send->id;
    out.next = nullptr;
    std::memcpy(out.bytes, send->bytes, sizeof out.bytes);
    unlock();
}

// The caller holds the semaphore, which cannot be taken twice by the same thread.
static void pop_locked()
{
    if (!head)
        return;
    _Kx1_Tx_Node* n = head;
    head = n->next;
    delete n;
    if (count)
        --count;
    if (!head) {
        tail = nullptr;
        count = 0;
    }
}

void KX1ser_queue_pop()
{
    if (!lock())
        return;
    pop_locked();
    unlock();
}

void KX1ser_queue_pop_sent(std::uint32_t id)
{
    if (!lock())
        return;
    // The queue may have been cleared or reordered while the frame was on its way; the id check
    // keeps a different head from being dropped unsent.
    if (head && head->id == id)
        pop_locked();
    unlock();
}

void KX1ser_queue_remove_cmd(std::uint8_t cmd)
{
    if (!lock())
        return;
    // Walking by the address of the link lets the head be removed like any other node.
    _Kx1_Tx_Node** link = &head;
    _Kx1_Tx_Node* last = nullptr;
    while (*link) {
        _Kx1_Tx_Node* n = *link;
        if (n->bytes[1] == cmd) {
            *link = n->next;
            delete n;
            if (count)
                --count;
        } else {
            last = n;
            link = &n->next;
        }
    }
    // The last node kept, or null when none is left. Removing 11 from 11, 4, 11 leaves the 4 as
    // both head and tail.
    tail = last;
    if (!head)
        count = 0;
    unlock();
}

bool KX1ser_queue_has_cmd(std::uint8_t cmd)
{
    if (!lock())
        return false;
    bool found = false;
    for (_Kx1_Tx_Node* n = head; n && !found; n = n->next)
        found = n->bytes[1] == cmd;
    unlock();
    return found;
}

void KX1ser_queue_clear()
{
    if (!lock())
        return;
    free_all();
    unlock();
}

std::uint16_t KX1ser_queue_count()
{
    if (!lock())
        return 0;
    // A snapshot: other threads may change the count as soon as the semaphore is released.
    const std::uint16_t n = count;
    unlock();
    return n;
}
