#pragma once
// Link state for tests of the builders and the queue: a connected, normal link
// without a thread.
#include <vector>

#include "core/Globvar.h"
#include "link/Comx.h"

inline void kx2_test_link_up()
{
    globvar_reset(Qx.kx2);
    KX2com_queue_init();
    KX2com_make_poll_node();
    auto& k = Qx.kx2.link;
    k.link_state = 2;
    k.link_mode = 1;
    k.flags = LNK_CONNECTED;
    k.image_flags = IMG_READY;
}

// Takes the next node as the link thread would, returns its bytes and ends its
// transaction as valid.
inline std::vector<std::uint8_t> kx2_test_take()
{
    _Tx_Node* n = KX2com_queue_next();
    std::vector<std::uint8_t> bytes(n->frame.get(), n->frame.get() + n->len);
    KX2com_queue_done(n, true);
    return bytes;
}
