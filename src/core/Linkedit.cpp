#include "core/Linkedit.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>

#include <pthread.h>
#include <unistd.h>

#include "core/Globvar.h"

namespace {

template <class Image, std::size_t N>
bool inside(const void* p, std::size_t n, const Image (&images)[N])
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(&images[0]);
    const auto* e = b + sizeof images;
    const auto* q = static_cast<const std::uint8_t*>(p);
    return std::less_equal<>()(b, q) && std::less_equal<>()(q + n, e);
}

// Further records the link writes under an image lock, named while the program starts.
struct Guarded {
    const std::uint8_t* begin;
    std::size_t size;
    std::mutex* lock;
};
Guarded guarded[4];
std::size_t guarded_count;

// The lock that guards an image range, or none.
std::mutex* lock_of(const void* p, std::size_t n)
{
    if (inside(p, n, Qx.kx2.par))
        return &Qx.kx2.link.data_lock;
    if (inside(p, n, Qx.kx1.par))
        return &Qx.kx1.link.par_lock;
    const auto* q = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < guarded_count; ++i) {
        const Guarded& g = guarded[i];
        if (std::less_equal<>()(g.begin, q) && std::less_equal<>()(q + n, g.begin + g.size))
            return g.lock;
    }
    return nullptr;
}

// True when this thread holds m already. The window's refresh code takes the image
// lock itself while it moves polled values into the image and its controls, and a
// control can commit from inside it (a focus change while a page is laid out anew):
// taking the lock again there would stop the window for good. glibc records the
// owning thread of every mutex it locks.
bool held_here(std::mutex& m)
{
    pthread_mutex_t* h = m.native_handle();
    return __atomic_load_n(&h->__data.__owner, __ATOMIC_RELAXED) == int(gettid());
}

std::mutex* lock_for(const void* dst, const void* src, std::size_t n)
{
    std::mutex* m = lock_of(dst, n);
    if (!m)
        m = lock_of(src, n);
    return m && !held_here(*m) ? m : nullptr;
}

// The KX1 drive's copy of what it holds (image 2) at the place of a field of image 0,
// or none for any other field.
std::uint8_t* drive_copy_of(const void* field, std::size_t n)
{
    auto* image0 = reinterpret_cast<std::uint8_t*>(&Qx.kx1.par[0]);
    const auto* q = static_cast<const std::uint8_t*>(field);
    if (!std::less_equal<>()(image0, q) || !std::less_equal<>()(q + n, image0 + sizeof(Qx.kx1.par[0])))
        return nullptr;
    return reinterpret_cast<std::uint8_t*>(&Qx.kx1.par[2]) + (q - image0);
}

}  // namespace

void link_commit_edit(void* dst, const void* src, std::size_t n)
{
    if (!dst || !src || !n)
        return;
    if (std::mutex* m = lock_for(dst, src, n)) {
        std::lock_guard lk(*m);
        std::memmove(dst, src, n);
    } else {
        std::memmove(dst, src, n);
    }
}

bool link_take_value(void* dst, const void* src, std::size_t n)
{
    if (!dst || !src || !n)
        return false;
    std::unique_lock<std::mutex> lk;
    if (std::mutex* m = lock_for(dst, src, n))
        lk = std::unique_lock(*m);
    if (std::memcmp(dst, src, n) == 0)
        return false;
    std::memmove(dst, src, n);
    // A value the KX1 drive reported is what it holds: the copy of what the drive holds
    // (image 2, which the change detection compares image 0 with) takes it too, so that
    // only the user's edits count as changed data.
    if (std::uint8_t* held = drive_copy_of(dst, n))
        std::memmove(held, dst, n);
    return true;
}

bool link_take_bits(void* dst, const void* src, std::size_t n, std::uint32_t mask)
{
    if (!dst || !src || (n != 1 && n != 2 && n != 4))
        return false;
    // The mask's bytes in the order the field holds them.
    std::uint8_t m[4] = {};
    if (n == 1) {
        m[0] = std::uint8_t(mask);
    } else if (n == 2) {
        const auto w = std::uint16_t(mask);
        std::memcpy(m, &w, 2);
    } else {
        std::memcpy(m, &mask, 4);
    }
    std::unique_lock<std::mutex> lk;
    if (std::mutex* mx = lock_for(dst, src, n))
        lk = std::unique_lock(*mx);
    auto* d = static_cast<std::uint8_t*>(dst);
    const auto* s = static_cast<const std::uint8_t*>(src);
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i)
        changed = changed || ((d[i] ^ s[i]) & m[i]) != 0;
    if (!changed)
        return false;
    std::uint8_t* held = drive_copy_of(dst, n);
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = std::uint8_t((d[i] & ~m[i]) | (s[i] & m[i]));
        if (held)
            held[i] = std::uint8_t((held[i] & ~m[i]) | (s[i] & m[i]));
    }
    return true;
}

void link_guard_record(const void* begin, std::size_t n, std::mutex& lock)
{
    if (guarded_count < std::size(guarded))
        guarded[guarded_count++] = {static_cast<const std::uint8_t*>(begin), n, &lock};
}
