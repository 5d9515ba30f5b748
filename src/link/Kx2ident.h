#pragma once
// Identification replies handled by the link (link thread writes, any thread reads): a
// new drive, or the same one after the link came back, changes it. A request made for
// one drive compares it before it goes out.
#include <atomic>
#include <cstdint>

extern std::atomic<std::uint32_t> KX2com_ident_count;
