#pragma once
// Identification replies handled by the link (link thread writes, any thread reads): a
// new drive, or the same one after the link came back, changes it. A request made for
// one drive compares it before it goes out.
#include <atomic>
#include <cstdint>

extern std::atomic<std::uint32_t> KX2com_ident_count;
// Replies that told the drive's state byte (a status record or an identification): one
// that comes later than a message tells what the drive did with it.
extern std::atomic<std::uint32_t> KX2com_state_count;
