// The drive-text formatters of both families against one table of conversions, and
// messages that try to leave the formatter's buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Drvstr_cases.h"
#include "link/Kx1str.h"
#include "link/Kx2str.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// How a family's drives pack arguments and which formatter reads them.
struct Family {
    const char* name;
    bool big_endian;
    std::size_t long_size;  // integer of a conversion with a length modifier
    bool single_floats;     // floats without a modifier as 4-byte singles
    int (*format)(char*, std::size_t, const std::uint8_t*, std::size_t);

    void put(Bytes& m, std::uint64_t v, std::size_t size) const
    {
        for (std::size_t i = 0; i < size; ++i)
            m.push_back(std::uint8_t(v >> (8 * (big_endian ? size - 1 - i : i))));
    }
    void pack(Bytes& m, const DrvArg& a) const
    {
        switch (a.kind) {
        case DrvArg::Int: put(m, a.i, 4); break;
        case DrvArg::Long: put(m, a.i, long_size); break;
        case DrvArg::Float:
            if (single_floats) {
                const float f = float(a.f);
                std::uint32_t b;
                std::memcpy(&b, &f, 4);
                put(m, b, 4);
                break;
            }
            [[fallthrough]];
        case DrvArg::Double: {
            std::uint64_t b;
            std::memcpy(&b, &a.f, 8);
            put(m, b, 8);
            break;
        }
        case DrvArg::Str:
            m.insert(m.end(), a.s.begin(), a.s.end());
            m.push_back(0);
            break;
        case DrvArg::Raw: m.insert(m.end(), a.s.begin(), a.s.end()); break;
        }
    }
    Bytes message(const std::string& fmt, const std::vector<DrvArg>& args) const
    {
        Bytes m(fmt.begin(), fmt.end());
        m.push_back(0);
        for (const DrvArg& a : args)
            pack(m, a);
        return m;
    }
    // Formats into a buffer of out_size with guard bytes behind it.
    std::string run(const Bytes& m, std::size_t out_size = 300) const
    {
        std::vector<char> out(out_size + 16, 'Z');
        Bytes copy = m;  // the formatters may not need a writable message, but get one as on the link
        const int n = format(out.data(), out_size, copy.data(), copy.size());
        EXPECT_EQ(std::strlen(out.data()), std::size_t(n));
        EXPECT_EQ(out[out_size], 'Z');  // nothing written past the buffer
        return std::string(out.data(), std::size_t(n));
    }
};

int kx1_format(char* out, std::size_t size, const std::uint8_t* msg, std::size_t len)
{
    return KX1str_format_drive_msg(out, size, msg, len);
}

const Family kKx1{"KX1", true, 4, false, kx1_format};
const Family kKx2{"KX2", false, 8, true, KX2str_format_drive_msg};

class DriveText : public ::testing::TestWithParam<Family> {};
}  // namespace

TEST_P(DriveText, ConversionTable)
{
    const Family& fam = GetParam();
    for (const DrvCase& c : drv_cases()) {
        const char* want = fam.big_endian && c.kx1_text ? c.kx1_text : c.text;
        EXPECT_EQ(fam.run(fam.message(c.format, c.args)), want) << c.name;
    }
}

TEST_P(DriveText, HostileMessagesStayInBounds)
{
    const Family& fam = GetParam();
    // more than ten strings
    std::vector<DrvArg> args;
    std::string f, want;
    for (int i = 0; i < 14; ++i) {
        f += "%s";
        want += char('a' + i);
        args.push_back(S(std::string(1, char('a' + i))));
    }
    EXPECT_EQ(fam.run(fam.message(f, args)), want);
    // a string of 200 characters prints 49
    EXPECT_EQ(fam.run(fam.message("%s", {S(std::string(200, 'L'))})), std::string(49, 'L'));
    // huge widths and precisions and long output are cut at 299
    EXPECT_EQ(fam.run(fam.message("%99999d", {I(1)})).size(), 299u);
    EXPECT_EQ(fam.run(fam.message("%.99999f", {F(1.0)})).size(), 299u);
    EXPECT_EQ(fam.run(fam.message("%99999.99999s", {S("x")})).size(), 299u);
    std::string many;
    std::vector<DrvArg> nums;
    for (int i = 0; i < 80; ++i) {
        many += "%d,";
        nums.push_back(I(123456));
    }
    EXPECT_EQ(fam.run(fam.message(many, nums)).size(), 299u);
    // a small output buffer is respected
    EXPECT_EQ(fam.run(fam.message("abcdefgh", {}), 4), "abc");
    EXPECT_EQ(fam.run(fam.message("%d", {I(123456)}), 4), "123");
    EXPECT_EQ(fam.run(fam.message("%s", {S("wide")}), 1), "");
    // a format without its zero is printed up to the message end
    EXPECT_EQ(fam.run(Bytes{'h', 'i'}), "hi");
}

INSTANTIATE_TEST_SUITE_P(Families, DriveText, ::testing::Values(kKx1, kKx2),
                         [](const ::testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });
