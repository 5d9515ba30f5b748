#pragma once
// Debug record of a link: what the link noticed about the drive's replies without
// failing the transaction. One per family; the link thread writes it, anyone reads.
//
// Object-list replies whose length disagrees with the rows of the pending list (a
// dictionary row whose width differs from what the drive answers) are dropped; the
// record counts them since the last connect and keeps the first one's list count,
// the length the rows ask for and the length received. Later ones only count.
#include <atomic>
#include <cstdint>

struct _Deb_Link {
    std::atomic<std::uint32_t> list_mismatches{0};
    std::atomic<std::uint16_t> list_first_count{0};     // entries of the pending list
    std::atomic<std::uint16_t> list_first_expected{0};  // reply length the rows ask for
    std::atomic<std::uint16_t> list_first_received{0};  // reply length that arrived

    void reset()
    {
        list_first_count = 0;
        list_first_expected = 0;
        list_first_received = 0;
        list_mismatches = 0;
    }
    // Link thread only.
    void note_list_mismatch(std::uint16_t count, std::uint32_t expected, std::uint32_t received)
    {
        if (list_mismatches.load() == 0) {
            list_first_count = count;
            list_first_expected = std::uint16_t(expected > 0xFFFF ? 0xFFFF : expected);
            list_first_received = std::uint16_t(received > 0xFFFF ? 0xFFFF : received);
        }
        list_mismatches.fetch_add(1);
    }
};

extern _Deb_Link KX2com_deb;
extern _Deb_Link KX1ser_deb;
