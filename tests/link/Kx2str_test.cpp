/*
 * Builds drive messages byte by byte, runs them through KX2str_format_drive_msg and compares the
 * printed text. A message is a printf-style format, its zero, and then the packed arguments,
 * numbers low byte first and strings inline. The small helpers make the arguments, msg puts them
 * behind the format, and format makes the call and checks the returned length and the end of the
 * buffer. One test goes through the conversions, the other through limits: long output, missing
 * arguments, missing zeros and cut formats.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "link/Kx2str.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

Bytes le32(std::uint32_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)}; }
Bytes f32(float f)
{
    // The bits are copied because a cast would convert the value: 1.5f has to go out as
    // 0x3FC00000, not as 1.
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return le32(b);
}
Bytes f64(double d)
{
    std::uint64_t b;
    std::memcpy(&b, &d, 8);
    // The low word goes first, so all eight bytes run from least to most significant, as in a
    // little-endian double.
    Bytes r = le32(std::uint32_t(b));
    Bytes h = le32(std::uint32_t(b >> 32));
    r.insert(r.end(), h.begin(), h.end());
    return r;
}
// The + 1 takes the terminating zero along, so str("ab") is three bytes. That zero is what
// separates a string from the next argument.
Bytes str(const char* s) { return Bytes(s, s + std::strlen(s) + 1); }
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes r;
    for (auto& p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}
Bytes msg(const std::string& format, const Bytes& args)
{
    Bytes m(format.begin(), format.end());
    m.push_back(0);
    m.insert(m.end(), args.begin(), args.end());
    return m;
}
std::string format(const Bytes& m, std::size_t out_size = 300)
{
    // The filler is not zero, so strlen can only stop at a terminator that the call itself wrote.
    std::vector<char> out(out_size + 16, 'Z');
    int n = KX2str_format_drive_msg(out.data(), out_size, m.data(), m.size());
    EXPECT_EQ(std::strlen(out.data()), std::size_t(n));
    EXPECT_EQ(out[out_size + 1], 'Z');  // nothing written past the buffer
    return std::string(out.data(), std::size_t(n));
}
}  // namespace

TEST(Kx2Str, FormatsDriveMessages)
{
    struct Case { const char* name; Bytes msg; std::string text; };
    // Several cases end with a plain %d to show how many bytes the earlier conversions took: %ld
    // must use up both all-ones words to give -1, or the 7 would not follow. %n takes no argument,
    // so the 5 is left for %d.
    const Case cases[] = {
        {"float widened", msg("T=%f", f32(1.5f)), "T=1.500000"},
        {"double with modifier", msg("%.2lf|%e", cat({f64(2.25), f32(-0.5f)})), "2.25|-5.000000e-01"},
        {"long takes 8 bytes", msg("%ld %d", cat({le32(0xFFFFFFFF), le32(0xFFFFFFFF), le32(7)})), "-1 7"},
        {"widths and flags", msg("[%5d|%-4x|%04X|%+i]", cat({le32(42), le32(255), le32(0xAB), le32(3)})),
         "[   42|ff  |00AB|+3]"},
        {"unsigned, octal, char", msg("%u %o %c", cat({le32(4000000000u), le32(8), le32('Q')})), "4000000000 10 Q"},
        {"three strings", msg("%s-%s-%s", cat({str("ab"), str(""), str("xyz")})), "ab--xyz"},
        {"string precision", msg("<%.2s>", str("hello")), "<he>"},
        {"percent and n", msg("100%% %nok%d", le32(5)), "100% ok5"},
        {"no conversions", msg("plain text\n", {}), "plain text\n"},
        {"float without its argument", msg("a%fb", Bytes{1, 2}), "ab"},
        {"format without its zero", Bytes{'h', 'i'}, "hi"},
        {"flags undefined for a conversion are dropped", msg("%#5s|%+.3c|%p", cat({str("ab"), le32('Q'), le32(16)})),
         "   ab|Q|0x10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.msg), c.text) << c.name;
}

TEST(Kx2Str, HostileMessagesStayInBounds)
{
    // more than ten strings
    Bytes args;
    std::string f, want;
    for (int i = 0; i < 14; ++i) {
        f += "%s";
        std::string s(1, char('a' + i));
        want += s;
        auto b = str(s.c_str());
        args.insert(args.end(), b.begin(), b.end());
    }
    EXPECT_EQ(format(msg(f, args)), want);

    // a string of 200 characters prints 49
    std::string longs(200, 'L');
    EXPECT_EQ(format(msg("%s", str(longs.c_str()))), std::string(49, 'L'));
    // a string without its zero ends at the message end
    EXPECT_EQ(format(msg("%s!", Bytes{'x', 'y'})), "xy!");

    // star widths read no argument, huge widths and long output are cut at 299
    EXPECT_EQ(format(msg("%*d|%.*f", cat({le32(12), f32(2.0f)}))), "12|2.000000");
    // 299 is the buffer size of 300 less the terminating zero.
    EXPECT_EQ(format(msg("%99999d", le32(1))).size(), 299u);
    // Each number prints as "123456,", seven characters, so 80 of them would need 560 and the
    // output is cut in the middle.
    std::string many;
    Bytes nums;
    for (int i = 0; i < 80; ++i) {
        many += "%d,";
        auto b = le32(123456);
        nums.insert(nums.end(), b.begin(), b.end());
    }
    EXPECT_EQ(format(msg(many, nums)).size(), 299u);

    // missing arguments print nothing more, %n writes nothing
    EXPECT_EQ(format(msg("%d %d %s %n.", le32(1))), "1   .");
    // a small output buffer is respected
    EXPECT_EQ(format(msg("abcdefgh", {}), 4), "abc");
    // a format that ends inside a conversion
    EXPECT_EQ(format(msg("ab%-3", {})), "ab");
}
