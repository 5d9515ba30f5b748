#pragma once
// Window-thread writes into the parameter images that the link threads also write.
// The link copies a freshly read image over image 0 (and writes head, cogging table
// and the like into it) under its image lock; an edit committed without that lock
// could be lost or land torn. Every edit of an image field goes through here.
#include <cstddef>
#include <cstdint>
#include <mutex>

// Copies n bytes from src to dst. When dst (or else src) lies in a parameter image
// of either family the copy runs under the lock the link takes for that image (for
// KX2 the same lock also guards the object landing fields a source may point into);
// other ranges (settings, scratch records) are copied as they are. Reading a bound
// image field on the window thread goes through here too. A caller that holds the
// image lock already (a page's refresh) is not made to wait for itself.
void link_commit_edit(void* dst, const void* src, std::size_t n);

// Compares n bytes of dst with src and copies src over dst when they differ, both
// under the image lock as above. Returns true when dst changed. For a value the drive
// reported: a field of the KX1 drive's image 0 so changed is also changed in image 2,
// the copy of what the drive holds.
bool link_take_value(void* dst, const void* src, std::size_t n);

// As link_take_value for the bits of `mask` only (a field of n = 1, 2 or 4 bytes, the
// mask in the field's own width): those bits of src are copied into dst, the others stay.
// In the KX1 drive's image 0 the same bits change in image 2: a bit the drive reported
// is what it holds, while another bit of the word the user edited still counts.
bool link_take_bits(void* dst, const void* src, std::size_t n, std::uint32_t mask);

// Names one more record that the link writes under an image lock (a family's polled
// run-time values): edits and reads through the calls above then take that lock for it
// too. Called once per record while the program starts, before any link thread runs.
void link_guard_record(const void* begin, std::size_t n, std::mutex& lock);
