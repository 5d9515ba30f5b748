/*
 * Checks small conversion helpers through tables of inputs and expected results, then the message
 * tables, and finally the file writer and the settings record built on it. The helpers work on
 * caller-supplied buffers, so several cases look at the bytes next to or inside a buffer that is
 * too small. The file tests run in a scratch folder and compare both the bytes on disk and the
 * messages raised. The language and the settings path are global state, which the tests set for
 * themselves.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <string>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "platform/Uix.h"
#include "testutil.h"

// A filter takes the key by reference and turns a rejected key into 0, so each one gets its own
// copy. Backspace (8) and Enter (13) pass all three, as editing would stop working without them.
TEST(Utx, KeyFilters)
{
    struct Case {
        char key;
        bool digits, hex, letters;
    };
    const Case cases[] = {
        {'0', true, true, false},   {'9', true, true, false},   {'a', false, true, true},   {'F', false, true, true},
        {'g', false, false, true},  {'Z', false, false, true},  {8, true, true, true},      {13, true, true, true},
        {' ', false, false, false}, {'-', false, false, false}, {'.', false, false, false},
    };
    for (const Case& c : cases) {
        char d = c.key, h = c.key, l = c.key;
        utx_filter_key_digits(d);
        utx_filter_key_hex(h);
        utx_filter_key_letters(l);
        EXPECT_EQ(d, c.digits ? c.key : 0) << int(c.key);
        EXPECT_EQ(h, c.hex ? c.key : 0) << int(c.key);
        EXPECT_EQ(l, c.letters ? c.key : 0) << int(c.key);
    }
}

// The limit is fixed and does not follow the text: 21 characters and a NUL would fit in 22 bytes,
// yet 25 are refused with the buffer left as it was. The hour is padded with a space and the day
// comes before the month.
TEST(Utx, DateTimeNeedsTwentySixBytes)
{
    const QDateTime t(QDate(2024, 2, 1), QTime(9, 5, 3));
    char small[25];
    std::memset(small, 'x', sizeof small);
    EXPECT_FALSE(utx_format_datetime(t, small, sizeof small));
    EXPECT_EQ(small[0], 'x');
    char buf[26];
    ASSERT_TRUE(utx_format_datetime(t, buf, sizeof buf));
    EXPECT_STREQ(buf, " 9:05:03 [01-02-2024]");
    EXPECT_EQ(std::strlen(buf), 21u);

    const QString d = utx_format_date(t);
    ASSERT_EQ(d.size(), 10);
    EXPECT_EQ(d.left(2), "01");
    EXPECT_EQ(d.mid(3, 2), "02");
    EXPECT_EQ(d.right(4), "2024");
}

// The size counts the terminating NUL: 5 bytes hold "1010" and the NUL, and the remaining bits are
// dropped. A bit count of 40 is cut to 32, and a count of 0 still gives a terminated, empty
// string.
TEST(Utx, Bits)
{
    struct Case {
        std::uint32_t v;
        unsigned n;
        std::size_t size;
        const char* text;
    };
    const Case cases[] = {
        {0xA5, 8, 32, "1010 0101"},
        {0x5, 3, 32, "101"},
        {0xFFFF, 16, 32, "1111 1111 1111 1111"},
        {0xA5, 8, 5, "1010"},                                             // buffer full: stops, stays terminated
        {0x80000001, 40, 64, "1000 0000 0000 0000 0000 0000 0000 0001"},  // at most 32 bits
        {1, 0, 8, ""},
    };
    for (const Case& c : cases) {
        // Larger than the biggest size passed (64), so that the byte just past the stated size can
        // be read; it must keep its 'x'.
        char buf[72];
        std::memset(buf, 'x', sizeof buf);
        utx_format_bits(c.v, c.n, buf, c.size);
        EXPECT_STREQ(buf, c.text) << c.v << "/" << c.n;
        EXPECT_EQ(buf[c.size], 'x') << "wrote past the buffer";
    }
}

// Each number shows its last three digits, padded with spaces: 1999 gives "999", 65535 gives "535"
// and 1000 gives "  0". The text therefore has a constant length, 4 x 3 digits + 3 dots + NUL = 16
// bytes.
TEST(Utx, IpAddress)
{
    struct Case {
        std::uint16_t a, b, c, d;
        const char* text;
    };
    const Case cases[] = {
        {192, 168, 1, 10, "192.168.  1. 10"},
        {0, 0, 0, 0, "  0.  0.  0.  0"},
        {1000, 255, 100, 7, "  0.255.100.  7"},
        {1999, 65535, 105, 1001, "999.535.105.  1"},
    };
    for (const Case& c : cases) {
        char buf[16];
        utx_format_ip(c.a, c.b, c.c, c.d, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text);
    }
    // One byte short of the 16 needed: the call writes nothing at all instead of cutting the text.
    char small[15] = "untouched";
    utx_format_ip(1, 2, 3, 4, small, sizeof small);
    EXPECT_STREQ(small, "untouched");
}

// The NUL replaces the last byte copied. Length 8 into 6 bytes copies "abcdef" and then overwrites
// the 'f', leaving "abcde"; length 0 still terminates the destination.
TEST(Utx, CopyStringEndsOnLastCopiedByte)
{
    char dst[6];
    utx_copy_string("abc", 4, dst, sizeof dst);  // length with its NUL
    EXPECT_STREQ(dst, "abc");
    utx_copy_string("abcdefgh", 8, dst, sizeof dst);  // cut to the destination
    EXPECT_STREQ(dst, "abcde");
    utx_copy_string("abc", 0, dst, sizeof dst);
    EXPECT_STREQ(dst, "");
}

// Option codes 1, 2, 5 and 6 map to list indices 1 to 4 and back, for example 5 to 3 and 3 to 5.
// Other inputs, negative ones included, fall to 0, so a 0 result also means "not in the list".
TEST(Utx, Ds402Mappings)
{
    struct Case {
        int v;
        int profile, zero, opt_idx, idx_opt;
    };
    const Case cases[] = {
        {-1, 0, 0, 0, 0}, {0, 1, 1, 0, 0}, {1, 0, 0, 1, 1}, {2, 0, 0, 2, 2}, {3, 2, 0, 0, 5},
        {4, 0, 0, 0, 6},  {5, 0, 0, 3, 0}, {6, 0, 0, 4, 0}, {7, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utx_profile_type_to_index(c.v), c.profile) << c.v;
        EXPECT_EQ(utx_code_is_zero(c.v), c.zero) << c.v;
        EXPECT_EQ(utx_option_to_index(c.v), c.opt_idx) << c.v;
        EXPECT_EQ(utx_index_to_option(c.v), c.idx_opt) << c.v;
    }
}

// The in-place forms reverse the bytes in memory and return the new value as a little-endian host
// reads it: 1, 2 becomes 2, 1, which reads as 0x0102. The 32-bit call starts at b + 4 to work on
// bytes not yet swapped.
TEST(Utx, Swaps)
{
    EXPECT_EQ(utx_swap16(0x1234), 0x3412);
    EXPECT_EQ(utx_swap32(0x12345678u), 0x78563412u);
    std::uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(utx_swap16_inplace(b), 0x0102);
    EXPECT_EQ(b[0], 2);
    EXPECT_EQ(utx_swap32_inplace(b + 4), 0x05060708u);
    std::uint8_t r[8];
    const std::uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(utx_reverse4(r, src), 0x01020304u);
    EXPECT_EQ(r[0], 4);
    utx_reverse8(r, src);
    EXPECT_EQ(r[0], 8);
    EXPECT_EQ(r[7], 1);
    EXPECT_EQ(utx_compare_bytes(src, src, 8), 0);
    EXPECT_EQ(utx_compare_bytes(src, r, 8), 1);
}

// The rows sit on both ends of each range: 1 to 240 is class 1, 241 to 251 is class 2, and 0 and
// 252 to 255 each have a class of their own. With seven classes of 25 characters a language takes
// 175, so class 1 in language 2 starts at 25 + 350 = 375.
TEST(Messaggi, PdoTypeClass)
{
    struct Case {
        unsigned type, cls;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {240, 1}, {241, 2}, {251, 2}, {252, 3}, {253, 4}, {254, 5}, {255, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(messaggi_get_pdo_type_class(c.type), c.cls) << c.type;
    for (int lang = 0; lang < 3; ++lang)
        EXPECT_STREQ(msg_pdo_type_class[lang][messaggi_get_pdo_type_class(241)], "---");
    // The class text stands at class x 25 + language x 175 in the block.
    EXPECT_STREQ(&msg_pdo_type_class[0][0][0] + 1 * 25 + 2 * 175, "(Cyclique-Sync)");
}

// The fallback is English, not the table's first entry, which is Italian at language 0.
TEST(Messaggi, LanguageOutOfRangeReadsEnglish)
{
    SetDat.language = 7;
    EXPECT_STREQ(msg_text(msg_caption_attention, 0), "Attention");
    SetDat.language = 0;
    EXPECT_STREQ(msg_text(msg_caption_attention, 0), "Attenzione");
    EXPECT_STREQ(msg_program_title[0], "Vantrel");
}

class UtxFiles : public ::testing::Test {
protected:
    ScratchDir dir;
    // Takes the expected text from the message function, so the tests do not repeat its wording.
    QString cannot_create(const std::string& path) const { return msg_file_write_error(QString::fromStdString(path)); }
};

TEST_F(UtxFiles, CreateMakesFoldersAndReplacesWhole)
{
    const std::string path = dir.file("a/b/c.dat");
    ASSERT_TRUE(utx_write_file_at(path, "hello world", 11, 0, UTX_FM_CREATE));
    // Writing at offset 2 of a created file starts from nothing: the gap is zero filled and none
    // of the earlier 11 bytes survive, which leaves 2 + 3 = 5 bytes.
    ASSERT_TRUE(utx_write_file_at(path, "abc", 3, 2, UTX_FM_CREATE));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\0\0abc", 5));
    EXPECT_TRUE(ui_messages().empty());
}

TEST_F(UtxFiles, ReadWriteChangesInPlaceAndNeedsTheFile)
{
    const std::string path = dir.file("x.dat");
    ASSERT_TRUE(utx_write_file_at(path, "0123456789", 10, 0, UTX_FM_CREATE));
    // Only bytes 4 and 5 change; the length stays 10.
    ASSERT_TRUE(utx_write_file_at(path, "ab", 2, 4, UTX_FM_READWRITE));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("0123ab6789"));

    ExpectMessages error({cannot_create(dir.file("missing.dat"))}, UI_ID_OK, ExpectMessages::Required);
    EXPECT_FALSE(utx_write_file_at(dir.file("missing.dat"), "ab", 2, 0, UTX_FM_READWRITE));
    ASSERT_EQ(ui_messages().size(), 1u);
    EXPECT_TRUE(ui_messages()[0].text.contains("missing.dat"));
}

TEST_F(UtxFiles, FailedCreateKeepsTheOldFile)
{
    // A folder where the file's parent should be: nothing can be written, nothing is lost.
    const std::string blocker = dir.file("blocker");
    const std::string target = dir.file("target");
    ExpectMessages errors({cannot_create(blocker + "/inner.dat"), cannot_create(target)}, UI_ID_OK,
                          ExpectMessages::Required);
    ASSERT_TRUE(utx_write_file_at(blocker, "keep", 4, 0, UTX_FM_CREATE));
    EXPECT_FALSE(utx_write_file_at(blocker + "/inner.dat", "x", 1, 0, UTX_FM_CREATE));
    // A folder in place of the target: the rename fails and no stray file stays.
    QDir().mkpath(QString::fromStdString(target));
    EXPECT_FALSE(utx_write_file_at(target, "x", 1, 0, UTX_FM_CREATE));
    // Lists files only, so the target folder does not count, while a temporary file left by the
    // failed rename would appear.
    EXPECT_EQ(QDir(QString::fromStdString(dir.path())).entryList(QDir::Files), QStringList({"blocker"}));
    EXPECT_EQ(ui_messages().size(), 2u);
}

TEST_F(UtxFiles, SaveSettingsWritesCheckByteAndRecord)
{
    Qx.cm.settings_path.clear();
    EXPECT_TRUE(utx_save_settings());  // no path yet: nothing written

    Qx.cm.settings_path = dir.file("set_dat.dat");
    // With the rest of the record zeroed, only the two fields set below contribute to the check
    // byte.
    std::memset(&SetDat, 0, sizeof SetDat);
    SetDat.family = 1;
    SetDat.language = 2;
    ASSERT_TRUE(utx_save_settings());
    QFile f(QString::fromStdString(Qx.cm.settings_path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), 1521);
    // The check byte is the XOR of the 1520 record bytes, here 1 ^ 2 = 3, so the XOR over the
    // whole file comes to 0.
    EXPECT_EQ(std::uint8_t(bytes[0]), 1 ^ 2);
    EXPECT_EQ(utx_xor(bytes.constData(), 1521), 0);
    EXPECT_EQ(bytes[1 + 524], 1);
    // The path is global and its scratch folder goes away with the fixture, so a later save must
    // not find it.
    Qx.cm.settings_path.clear();
}
