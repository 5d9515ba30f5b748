#include "link/Kx1str.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

bool KX1str_is_conversion(char c)
{
    return c != 0 && std::strchr("cdieEfgGosuxXpn%", c) != nullptr;
}

namespace {
struct Out {
    char* buf;
    std::size_t size;
    std::size_t n = 0;
    void put(const char* s, std::size_t k)
    {
        for (std::size_t i = 0; i < k && n + 1 < size; ++i)
            buf[n++] = s[i];
        buf[n] = 0;
    }
};
} // namespace

int KX1str_format_drive_msg(char* out, std::size_t out_size, const unsigned char* msg, std::size_t len)
{
    if (!out || out_size == 0)
        return 0;
    Out o{out, out_size};
    out[0] = 0;
    const unsigned char* fmt_end = static_cast<const unsigned char*>(std::memchr(msg, 0, len));
    const std::size_t flen = fmt_end ? std::size_t(fmt_end - msg) : len;
    std::size_t p = fmt_end ? flen + 1 : len;  // argument position
    const char* f = reinterpret_cast<const char*>(msg);

    for (std::size_t i = 0; i < flen; ++i) {
        if (f[i] != '%') {
            o.put(f + i, 1);
            continue;
        }
        // One conversion: flags, width and precision are kept (two digits at most each).
        char spec[16] = "%";
        std::size_t sl = 1, j = i + 1;
        while (j < flen && std::strchr("-+ #0", f[j]) && sl < 6)
            spec[sl++] = f[j++];
        int digits = 0;
        while (j < flen && f[j] >= '0' && f[j] <= '9') {
            if (digits++ < 2)
                spec[sl++] = f[j];
            ++j;
        }
        if (j < flen && f[j] == '.') {
            spec[sl++] = '.';
            ++j;
            digits = 0;
            while (j < flen && f[j] >= '0' && f[j] <= '9') {
                if (digits++ < 2)
                    spec[sl++] = f[j];
                ++j;
            }
        }
        // Anything else before the conversion character is skipped.
        while (j < flen && !KX1str_is_conversion(f[j]))
            ++j;
        if (j >= flen)
            break;
        const char c = f[j];
        i = j;
        char tmp[96];
        int k = 0;
        if (c == '%') {
            o.put("%", 1);
            continue;
        }
        if (c == 'n')
            continue;  // writes nothing visible
        if (c == 's') {
            const unsigned char* s = p < len ? msg + p : msg + len;
            const std::size_t avail = p < len ? len - p : 0;
            const void* z = std::memchr(s, 0, avail);
            const std::size_t sn = z ? std::size_t(static_cast<const unsigned char*>(z) - s) : avail;
            spec[sl++] = '.';
            spec[sl++] = '*';
            spec[sl++] = 's';
            spec[sl] = 0;
            k = std::snprintf(tmp, sizeof tmp, spec, int(sn < 49 ? sn : 49), reinterpret_cast<const char*>(s));
            p += z ? sn + 1 : sn;
        } else if (std::strchr("eEfgG", c)) {
            std::uint64_t bits = 0;
            for (int b = 0; b < 8; ++b)
                bits = (bits << 8) | (p + std::size_t(b) < len ? msg[p + std::size_t(b)] : 0);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            p += 8;
            spec[sl++] = c;
            spec[sl] = 0;
            k = std::snprintf(tmp, sizeof tmp, spec, d);
        } else {
            std::uint32_t v = 0;
            for (int b = 0; b < 4; ++b)
                v = (v << 8) | (p + std::size_t(b) < len ? msg[p + std::size_t(b)] : 0);
            p += 4;
            spec[sl++] = c == 'p' ? 'x' : c == 'i' ? 'd' : c;
            spec[sl] = 0;
            if (c == 'd' || c == 'i' || c == 'c')
                k = std::snprintf(tmp, sizeof tmp, spec, int(std::int32_t(v)));
            else
                k = std::snprintf(tmp, sizeof tmp, spec, unsigned(v));
        }
        if (k > 0)
            o.put(tmp, std::size_t(k) < sizeof tmp ? std::size_t(k) : sizeof tmp - 1);
    }
    return int(o.n);
}
