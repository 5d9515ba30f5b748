/*
 * Turns a drive message, a format text followed by packed arguments, into bounded plain text. One
 * index walks the format while a second walks the argument bytes behind its zero. Literal runs are
 * copied straight to the output; each conversion is parsed, rebuilt as a cleaned spec and given to
 * snprintf with a value decoded from the message. Both routes end in the same bounded writer, so
 * its count is also the length returned.
 */
#include "link/Drvstr.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
// The test of c comes first because strchr would also match the zero that ends the list.
bool is_conversion(char c) { return c && std::strchr("cdieEfgGosuxXpn%", c); }

struct Out {
    char* buf;
    std::size_t cap;  // characters that may be written
    std::size_t n = 0;
    void put(const char* s, std::size_t k)
    {
        // n never exceeds cap, so the subtraction cannot wrap; text that does not fit is cut
        // without notice.
        if (k > cap - n)
            k = cap - n;
        std::memcpy(buf + n, s, k);
        n += k;
    }
};

// Formats one value with a conversion spec we assembled ourselves.
template <class T>
void put_value(Out& o, const std::string& spec, T value)
{
    char tmp[DRVSTR_MAX_TEXT + 1];
    // snprintf returns the length the full text would have had, so it can exceed tmp: %.299f of
    // 1e300 gives 601, of which 299 characters are passed on.
    int k = std::snprintf(tmp, sizeof tmp, spec.c_str(), value);
    if (k > 0)
        o.put(tmp, std::size_t(k) < sizeof tmp ? std::size_t(k) : sizeof tmp - 1);
}

std::uint64_t read_uint(const std::uint8_t* a, std::size_t size, bool big_endian)
{
    std::uint64_t v = 0;
    // i counts from the low byte: big-endian 00 00 01 02 is read from its end, 02 first, and gives
    // 258.
    for (std::size_t i = 0; i < size; ++i)
        v |= std::uint64_t(a[big_endian ? size - 1 - i : i]) << (8 * i);
    return v;
}
}  // namespace

int drvstr_format(char* out, std::size_t out_size, const std::uint8_t* msg, std::size_t len, const _Drv_Args& fam)
{
    if (!out || out_size == 0)
        return 0;
    std::size_t cap = out_size - 1 < DRVSTR_MAX_TEXT ? out_size - 1 : DRVSTR_MAX_TEXT;
    Out o{out, cap};
    std::size_t fmt_end = 0;
    while (fmt_end < len && msg[fmt_end])
        ++fmt_end;
    // A format without a zero leaves p at len, so there are no arguments.
    std::size_t p = fmt_end < len ? fmt_end + 1 : len;  // first argument
    bool args_ok = true;

    for (std::size_t i = 0; i < fmt_end && o.n < cap;) {
        char c = char(msg[i]);
        if (c != '%') {
            std::size_t j = i;
            while (j < fmt_end && msg[j] != '%')
                ++j;
            o.put(reinterpret_cast<const char*>(msg + i), j - i);
            i = j;
            continue;
        }
        // an open conversion: flags, width and precision are kept, other characters skipped
        ++i;
        std::string flags, width, prec;
        bool in_prec = false, star_prec = false, modifier = false;
        char conv = 0;
        for (; i < fmt_end; ++i) {
            char d = char(msg[i]);
            if (is_conversion(d)) {
                // A zero counts as a flag only before the width has begun: "%010d" gives flag 0
                // and width 10.
                conv = d;
                ++i;
                break;
            }
            if (d == 'L' || d == 'h' || d == 'l')
                modifier = modifier || fam.modifiers;
            else if (d == '.')
                in_prec = true;
            else if (d == '*')
                star_prec = star_prec || in_prec;  // no argument is read for it
            else if (d >= '0' && d <= '9' && (in_prec || d != '0' || !width.empty()))
                (in_prec ? prec : width) += d;
            else if (std::strchr("-+ #0", d) && !in_prec && width.empty() && flags.size() < 5)
                flags += d;
        }
        if (!conv)
            break;  // the format ends inside a conversion
        if (width.size() > 3)
            width = "299";
        if (prec.size() > 3)
            prec = "299";
        // keep only the flags that C defines for this conversion
        const char* allowed = std::strchr("sc", conv) ? "-" : std::strchr("diu", conv) ? "-+ 0" : "-+ #0";
        std::string kept;
        for (char fl : flags)
            if (std::strchr(allowed, fl))
                kept += fl;
        flags = kept;
        if (std::strchr("sc", conv))
            in_prec = in_prec && conv == 's';
        // "%.*f" loses its precision and prints the default six decimals, while "%.f" keeps the
        // bare point and prints none.
        const bool has_prec = in_prec && !(star_prec && prec.empty());
        std::string spec = "%" + flags + width + (has_prec ? "." + prec : "");
        if (conv == '%') {
            o.put("%", 1);
            continue;
        }
        if (conv == 'n')
            continue;  // prints nothing, writes nothing
        if (conv == 's') {
            if (!args_ok || p >= len) {
                args_ok = false;
                continue;
            }
            std::size_t e = p;
            while (e < len && msg[e])
                ++e;
            // Only the printed part is cut; p still moves past the whole string, so the next
            // argument is read from its proper place.
            std::size_t k = e - p < DRVSTR_MAX_STRING ? e - p : DRVSTR_MAX_STRING;
            std::string s(reinterpret_cast<const char*>(msg + p), k);
            p = e < len ? e + 1 : len;
            put_value(o, spec + "s", s.c_str());
            continue;
        }
        const bool is_float = std::strchr("eEfgG", conv) != nullptr;
        const std::size_t size = is_float ? (fam.float_single && !modifier ? 4 : 8) : (modifier ? 8 : 4);
        // Testing p against len first keeps len - p from wrapping.
        if (!args_ok || p > len || len - p < size) {
            // This stays false for the rest of the message, since later arguments can no longer be
            // located; literal text and %% still print.
            args_ok = false;  // missing argument: nothing printed from here on for arguments
            continue;
        }
        const std::uint64_t raw = read_uint(msg + p, size, fam.big_endian);
        p += size;
        if (is_float) {
            double v;
            if (size == 4) {
                float f;
                const std::uint32_t bits = std::uint32_t(raw);
                std::memcpy(&f, &bits, 4);
                v = f;
            } else {
                std::memcpy(&v, &raw, 8);
            }
            put_value(o, spec + conv, v);
            continue;
        }
        switch (conv) {
        case 'c': put_value(o, spec + "c", int(std::uint8_t(raw))); break;
        case 'd':
        case 'i':
            if (size == 4)
                put_value(o, spec + "d", std::int32_t(std::uint32_t(raw)));
            else
                put_value(o, spec + "lld", static_cast<long long>(raw));
            break;
        case 'p': put_value(o, "%#llx", static_cast<unsigned long long>(raw)); break;
        default:  // o u x X
            if (size == 4)
                put_value(o, spec + conv, std::uint32_t(raw));
            else
                put_value(o, spec + "ll" + conv, static_cast<unsigned long long>(raw));
            break;
        }
    }
    // cap is at most out_size - 1, so the zero always has room.
    out[o.n] = 0;
    return int(o.n);
}
