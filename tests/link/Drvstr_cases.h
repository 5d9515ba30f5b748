#pragma once
// Conversion cases shared by the tests of both drive-text formatters (KX1 and KX2).
// A case names its arguments by kind; each family packs them as its drives do
// (Drvstr_test.cpp), so one expected text serves both unless the packing itself
// changes the value (the kx1 column).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct DrvArg {
    enum Kind { Int, Long, Float, Double, Str, Raw } kind;
    std::uint64_t i = 0;
    double f = 0;
    std::string s;  // Str: the text (its zero is added); Raw: the bytes as they stand
};
// An integer of a conversion without a length modifier: 4 bytes in both families.
inline DrvArg I(std::int64_t v) { return {DrvArg::Int, std::uint64_t(v), 0, {}}; }
// An integer of a conversion with a length modifier: 8 bytes on KX2; KX1 drives have
// no modifiers and send 4 bytes (the low 32 bits).
inline DrvArg L(std::int64_t v) { return {DrvArg::Long, std::uint64_t(v), 0, {}}; }
// A floating value without a modifier: a single on KX2, a double on KX1.
inline DrvArg F(double v) { return {DrvArg::Float, 0, v, {}}; }
// A floating value with a modifier: a double in both families.
inline DrvArg D(double v) { return {DrvArg::Double, 0, v, {}}; }
inline DrvArg S(const std::string& v) { return {DrvArg::Str, 0, 0, v}; }
// Bytes packed as they stand (short or broken argument areas).
inline DrvArg R(std::initializer_list<std::uint8_t> b) { return {DrvArg::Raw, 0, 0, std::string(b.begin(), b.end())}; }

struct DrvCase {
    const char* name;
    const char* format;
    std::vector<DrvArg> args;
    const char* text;                // expected output
    const char* kx1_text = nullptr;  // KX1's when it differs (doubles where KX2 has singles)
};

inline const std::vector<DrvCase>& drv_cases()
{
    static const std::vector<DrvCase> cases = {
        {"float", "T=%f", {F(1.5)}, "T=1.500000"},
        {"double with modifier, then a float", "%.2lf|%e", {D(2.25), F(-0.5)}, "2.25|-5.000000e-01"},
        {"long, then int", "%ld %d", {L(-1), I(7)}, "-1 7"},
        {"h and L modifiers", "%hd|%Lf", {L(5), D(0.25)}, "5|0.250000"},
        {"widths and flags", "[%5d|%-4x|%04X|%+i]", {I(42), I(255), I(0xAB), I(3)}, "[   42|ff  |00AB|+3]"},
        {"unsigned, octal, char", "%u %o %c", {I(4000000000u), I(8), I('Q')}, "4000000000 10 Q"},
        {"negative and hex", "%d|%i|%x|%X", {I(-2), I(-300), I(0xDEADBEEF), I(0xBEEF)}, "-2|-300|deadbeef|BEEF"},
        {"three strings", "%s-%s-%s", {S("ab"), S(""), S("xyz")}, "ab--xyz"},
        {"string precision", "%.3s|<%.2s>", {S("abcdef"), S("hello")}, "abc|<he>"},
        {"string width and precision",
         "[%5.3s|%-5.1s|%.0s|%7s|%-7s]",
         {S("abcdef"), S("xyz"), S("gone"), S("ab"), S("cd")},
         "[  abc|x    ||     ab|cd     ]"},
        {"float width and precision",
         "[%8.3f|%-10.2e|%.0f|%+.1f|%06.2f]",
         {F(1.5), F(-0.25), F(3.0), F(1.5), F(-2.5)},
         "[   1.500|-2.50e-01 |3|+1.5|-02.50]"},
        {"general and capital forms", "%g %G %E", {F(0.5), F(100000.0), F(1000000.0)}, "0.5 100000 1.000000E+06"},
        {"integer width and precision",
         "[%.5d|%8.4x|%-6.2u|%03d|%#o|%#x]",
         {I(42), I(255), I(7), I(5), I(8), I(255)},
         "[00042|    00ff|07    |005|010|0xff]"},
        {"single against double", "%.10f", {F(0.1)}, "0.1000000015", "0.1000000000"},
        {"percent and n", "100%% %nok%d", {I(5)}, "100% ok5"},
        {"no conversions", "plain text\n", {}, "plain text\n"},
        {"star width and precision read no argument", "%*d|%.*f", {I(12), F(2.0)}, "12|2.000000"},
        {"flags undefined for a conversion are dropped", "%#5s|%+.3c|%p", {S("ab"), I('Q'), I(16)}, "   ab|Q|0x10"},
        {"missing arguments print nothing more", "%d %d %s %n.", {I(1)}, "1   ."},
        {"float without its argument", "a%fb", {R({1, 2})}, "ab"},
        {"string without its zero ends at the message end", "%s!", {R({'x', 'y'})}, "xy!"},
        {"format that ends inside a conversion", "ab%-3", {}, "ab"},
    };
    return cases;
}
