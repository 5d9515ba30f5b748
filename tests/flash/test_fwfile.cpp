// Firmware files: S-record reader, control block, CRC, device patch, AES and .cdx.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "core/Globvar.h"
#include "flash/Aes.h"
#include "flash/Fwfile.h"
#include "flash/Fwkeys.h"
#include "flash/Fwwatch.h"
#include "fwfixture.h"
#include "testutil.h"

namespace {

// Gives each test a scratch directory and a reference to the image that KX2fw_img() hands out.
// Several tests read twice into that same image, so whatever must be compared later is copied out
// before the next read, seal or reset.
struct FwFile : ::testing::Test {
    ScratchDir dir;
    _Fw_Img& img = KX2fw_img();
    void SetUp() override { SetDat.language = 1; }
    // Reuses one file name, so a second call in a test overwrites the first text. Returns the
    // reader's result, 1 for an image and 0 for none.
    int read_srec(const std::string& text)
    {
        const std::string path = dir.file("fw.mot");
        write_text(path, text);
        return KX2flash_read_srec(path, img);
    }
    // Loads an S-record text and seals it as the debug mode does.
    void sealed_app(int pages, std::uint32_t code = 787587)
    {
        ASSERT_EQ(read_srec(app_srec(pages, code)), 1);
        // Sealing enciphers the page data in place. After this call the pages no longer hold the
        // pattern of app_srec.
        KX2flash_seal_image(img);
    }
};

// Both directions work in place on the same buffer and share one key schedule, so the second half
// must bring back the plain bytes 00, 11, 22 up to FF.
TEST(FwAes, Fips197Vector)
{
    std::uint8_t key[16], block[16];
    for (int i = 0; i < 16; ++i) {
        key[i] = std::uint8_t(i);
        block[i] = std::uint8_t(i * 0x11);
    }
    AesSchedule ks;
    aes_expand_key(ks, key);
    aes_encrypt_block(block, ks);
    const std::uint8_t expect[16] = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                                     0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
    EXPECT_EQ(0, std::memcmp(block, expect, 16));
    aes_decrypt_block(block, ks);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block[i], i * 0x11);
}

TEST(FwCrc, ModbusCheckValue)
{
    const char* digits = "123456789";
    // The length 9 leaves out the string's closing zero. 0xFFFF is the start value the other tests
    // use for the code and block CRCs too.
    EXPECT_EQ(fw_crc16(0xFFFF, reinterpret_cast<const std::uint8_t*>(digits), 9), 0x4B37);
}

// Bad lines: each refused with its own message, and the read gives 0.
TEST_F(FwFile, BadLinesAreRefusedWithTheirMessage)
{
    std::string bad_sum = srec_line(1, 0x1000, {1, 2, 3});
    // The line ends in CR LF, so size - 3 is the last checksum digit. Swapping it for 0, or for 1
    // if it was 0, makes sure that it differs.
    bad_sum[bad_sum.size() - 3] = bad_sum[bad_sum.size() - 3] == '0' ? '1' : '0';
    std::string lf_only;
    // Twenty lines of 15 characters give 300 characters without one CR. The case expects a length
    // error, not twenty good records.
    for (int i = 0; i < 20; ++i)
        lf_only += "S1050000AABB95\n";
    // Most texts are the good line S1050000AABB95 with one thing changed. The two address cases
    // carry correct checksums (03 gives FC, 02 gives FD), so what remains wrong is a count too
    // small for the address width: type 2 needs three address bytes, and count 2 leaves one for
    // type 1.
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"blank line", "\r\n", "Error: Not S-Record File!"},
        {"not S", "X1050000AABB95\r\n", "Error: Not S-Record File!"},
        {"type 4", "S4050000AABB95\r\n", "Error: S-Record Type!"},
        {"type 6", "S6050000AABB95\r\n", "Error: S-Record Type!"},
        {"count digit", "S1G50000AABB95\r\n", "Error: S-Record code lenght!"},
        {"short line", "S1050000AABB\r\n", "Error: S-Record lenght!"},
        {"LF only", lf_only, "Error: S-Record lenght!"},
        {"checksum", bad_sum, "Error: CheckSum S-Record!"},
        {"address cut", "S2030000FC\r\n", "Errore: S-Record Address!"},
        {"count equals address width", "S10200FD\r\n", "Errore: S-Record Address!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMessages box({c.message}, UI_ID_OK, ExpectMessages::Required);
        EXPECT_EQ(read_srec(c.text), 0);
        // Exactly one box per file: the reader must stop at the first bad line and not report it
        // twice.
        ASSERT_EQ(box.seen().size(), 1u);
        EXPECT_EQ(box.seen()[0].caption, "Error");
    }
}

// A character that is no hex digit anywhere after the count fails its line; the file
// does not load.
TEST_F(FwFile, NonHexDigitsFailTheLine)
{
    // In the first three lines the checksum would hold if the bad character counted as 0. For
    // S104017D7DG0 the sum is 04 + 01 + 7D + 7D = FF, whose complement 00 is what G0 would then
    // read as. A digit check is therefore needed; the checksum alone would let these lines
    // through.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"S106000G010203F3", "Errore: S-Record Address!"},
        {"S104017D7DG0", "Error: CheckSum S-Record!"},
        {"S1070200102Z304056", "Error: CheckSum S-Record!"},
        {"S5030001 B", "Error: CheckSum S-Record!"},
    };
    const std::string path = dir.file("fw.mot");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The bad line stands between two good ones, so neither the data before it nor the data
        // after it may make the file count as loaded.
        write_text(path, srec_line(1, 0x0100, {1, 2}) + c.line + "\r\n" + srec_line(1, 0x0200, {3}));
        // Set beforehand so that the check below proves the failed load cleared the flag.
        img.loaded = 1;
        ExpectMessages box({c.message}, UI_ID_OK, ExpectMessages::Required);
        KX2flash_load_file(path, true);
        EXPECT_EQ(box.seen().size(), 1u);
        EXPECT_FALSE(img.loaded.load());
    }
}

// Records out of address order build the same image as the sorted file, its CRC too.
TEST_F(FwFile, ShuffledRecordsBuildTheImageInAddressOrder)
{
    Qx.cm.boot_debug = 1;  // sealed as the debug mode does, with the code CRC
    const std::string app = app_srec(40, 787587);
    // Hex digits contain no S, so the last "S7" is the start of the entry-address record.
    const std::size_t s7 = app.rfind("S7");
    // A page after a gap, then the entry-address record.
    const std::string text = app.substr(0, s7) + srec_line(3, 0xFFF90000u, {0xAA, 0xBB}) + app.substr(s7);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        // Each piece keeps its line end. This relies on srec_line closing the text with a newline:
        // without one, npos + 1 would be 0 and the loop would start over.
        const std::size_t end = text.find('\n', at) + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    std::vector<std::string> shuffled(lines.begin() + 1, lines.end() - 1);  // data records only
    // A fixed seed keeps the order the same from run to run, so a failure can be repeated.
    std::mt19937 random(35);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    shuffled.push_back(lines.back());
    std::string mixed = lines[0];
    for (const std::string& l : shuffled)
        mixed += l;

    write_text(dir.file("ordered.mot"), text);
    ASSERT_EQ(KX2flash_read_srec(dir.file("ordered.mot"), img), 1);
    // Copied because the second read fills the same image.
    const std::vector<_Fw_Page> ordered(img.pages, img.pages + img.page_count);
    const std::uint32_t start = img.start, end = img.end;
    write_text(dir.file("mixed.mot"), mixed);
    ASSERT_EQ(KX2flash_read_srec(dir.file("mixed.mot"), img), 1);
    // 40 application pages plus the one at 0xFFF90000. The gap between them adds no pages.
    ASSERT_EQ(img.page_count, 41u);
    EXPECT_EQ(img.start, start);
    EXPECT_EQ(img.end, end);
    for (std::uint32_t i = 0; i < img.page_count; ++i)
        EXPECT_EQ(0, std::memcmp(&img.pages[i], &ordered[i], sizeof(_Fw_Page))) << i;
    // The debug mode writes a .cdx beside each .mot. Comparing whole files covers the control
    // block with its CRCs, the enciphered addresses and the check word at once.
    EXPECT_EQ(read_bytes(dir.file("mixed.cdx")), read_bytes(dir.file("ordered.cdx")));

    // A page below the application between two above it: the image starts at the
    // lowest page, so the debug mode refuses it at once instead of sealing a code area
    // that would span the whole address space.
    KX2fw_reset();
    write_text(dir.file("gap.mot"),
               srec_line(3, 0xFFF80000u, {1}) + srec_line(3, 0x00000100u, {2}) + srec_line(3, 0xFFFFFE00u, {3}));
    // The result is 0, yet the pages stay in the image in sorted order, which the next checks use:
    // file order was 0xFFF80000, 0x100, 0xFFFFFE00.
    EXPECT_EQ(KX2flash_read_srec(dir.file("gap.mot"), KX2fw_img()), 0);
    EXPECT_EQ(KX2fw_img().start, 0x100u);
    EXPECT_EQ(+KX2fw_img().pages[0].address, 0x100u);
    EXPECT_EQ(+KX2fw_img().pages[2].address, 0xFFFFFE00u);
}

TEST_F(FwFile, RecordTypesAndPagePlacement)
{
    std::vector<std::uint8_t> full(16, 0xAB);
    // Header, count and end records hold no page data, so they must leave the page count at three.
    std::string text = srec_line(0, 0, {'h'}) + srec_line(5, 3, {});
    text[0] = 's';  // lower-case start
    // Fill page 0xFFF80000 with 16-byte records, then a record 512 above it and one
    // that runs over the end of its page.
    for (int off = 0; off < 256; off += 16)
        text += srec_line(3, 0xFFF80000u + std::uint32_t(off), full);
    text += srec_line(3, 0xFFF80200u, {1, 2});
    // 16 bytes from 0xFFF802F8: the first eight fill offsets F8 to FF of page 0xFFF80200, the
    // other eight open page 0xFFF80300 at offsets 0 to 7. The last byte lies at 0xFFF80307, which
    // becomes img.end.
    std::vector<std::uint8_t> over(16);
    for (int i = 0; i < 16; ++i)
        over[std::size_t(i)] = std::uint8_t(0x40 + i);
    text += srec_line(3, 0xFFF802F8u, over);
    text += srec_line(8, 0, {}) + srec_line(9, 0, {});
    ASSERT_EQ(read_srec(text), 1);
    ASSERT_EQ(img.page_count, 3u);
    // The unary + hands EXPECT_EQ a value instead of a reference to the field itself.
    EXPECT_EQ(+img.pages[0].address, 0xFFF80000u);
    EXPECT_EQ(+img.pages[1].address, 0xFFF80200u);
    EXPECT_EQ(+img.pages[2].address, 0xFFF80300u);
    EXPECT_EQ(img.start, 0xFFF80000u);
    EXPECT_EQ(img.end, 0xFFF80307u);
    EXPECT_EQ(img.span, 512u);
    EXPECT_EQ(img.pages[1].data[0], 1);
    EXPECT_EQ(img.pages[1].data[2], 0xFF);  // no data: 0xFF
    EXPECT_EQ(img.pages[1].data[0xF8], 0x40);
    EXPECT_EQ(img.pages[2].data[0], 0x48);
    EXPECT_EQ(img.pages[2].data[7], 0x4F);
    EXPECT_EQ(img.pages[2].data[8], 0xFF);
    EXPECT_EQ(img.kind.load() & KX2FLASH_BOOT_IMAGE, 0);
}

TEST_F(FwFile, LinesRunAcrossReadPiecesAndTrailingTextIsIgnored)
{
    // Lines run over the 4,096-byte pieces; each page gets its own index byte.
    std::string text;
    for (std::uint32_t p = 0; text.size() < 9000; ++p)
        text += srec_line(3, p * 256 + 3, {std::uint8_t(p), 0x5A});
    text += "S1 no CR at the end";
    ASSERT_EQ(read_srec(text), 1);
    ASSERT_GT(img.page_count, 300u);
    for (std::uint32_t p = 0; p < img.page_count; ++p) {
        ASSERT_EQ(+img.pages[p].address, p * 256);
        ASSERT_EQ(img.pages[p].data[3], std::uint8_t(p));
        ASSERT_EQ(img.pages[p].data[4], 0x5A);
    }
}

TEST_F(FwFile, TooManyPagesAreRefused)
{
    std::string text;
    // The <= gives one page more than the image can hold.
    for (std::uint32_t p = 0; p <= FW_MAX_PAGES; ++p)
        text += srec_line(3, 0x10000000u + p * 256, {std::uint8_t(p)});
    ExpectMessages box({"Errore: S-Record Address!"}, UI_ID_OK, ExpectMessages::Required);
    EXPECT_EQ(read_srec(text), 0);
    // The page that did not fit must not be counted, since the count bounds the loops over
    // img.pages.
    EXPECT_EQ(img.page_count, FW_MAX_PAGES);
}

TEST_F(FwFile, EmptyOrDataLessFilesGiveNothingWithoutMessage)
{
    // A leftover value, so that the next check proves an empty file still resets the image.
    img.start = 7;
    EXPECT_EQ(read_srec(""), 0);
    EXPECT_EQ(img.start, 0u);
    EXPECT_EQ(read_srec(srec_line(0, 0, {'x'}) + srec_line(9, 0, {})), 0);
    EXPECT_EQ(KX2flash_read_srec(dir.file("missing.mot"), img), 0);
    // A file that cannot be opened leaves age_read at -1.
    EXPECT_EQ(img.age_read, -1);
}

TEST_F(FwFile, BootProgramCheckAndDevicePatch)
{
    ASSERT_EQ(read_srec(boot_srec()), 1);
    EXPECT_TRUE(img.kind.load() & KX2FLASH_BOOT_IMAGE);
    const std::uint8_t setting[3] = {2, 5, 1};
    // Taken before the patch, to show afterwards that the bytes outside the patched fields kept
    // their values.
    const std::vector<std::uint8_t> before(img.pages[0].data, img.pages[0].data + 256);
    ASSERT_TRUE(KX2flash_patch_boot_ctl(img, setting));
    const std::uint8_t* b = img.pages[0].data;
    // Offsets 60 to 63 hold the type code low byte first: 90 04 0C 00 is 0x000C0490, or 787600. It
    // is chosen by setting[0] = 2, while setting[1] and setting[2] go unchanged to offsets 104 and
    // 105.
    EXPECT_EQ(b[60], 0x90);
    EXPECT_EQ(b[61], 0x04);
    EXPECT_EQ(b[62], 0x0C);
    EXPECT_EQ(b[63], 0x00);
    EXPECT_EQ(b[104], 5);
    EXPECT_EQ(b[105], 1);
    for (int i = 0; i < 256; ++i) {
        if (i < 60 || (i > 63 && i != 104 && i != 105)) {
            EXPECT_EQ(b[i], before[std::size_t(i)]) << i;
        }
    }
    // A first value of 3 is out of range. The patch must refuse it before writing, so offset 60
    // keeps the earlier value.
    const std::uint8_t beyond[3] = {3, 0, 0};
    EXPECT_FALSE(KX2flash_patch_boot_ctl(img, beyond));
    EXPECT_EQ(b[60], 0x90);

    // Marker 0, a wrong name end or 649 big-endian: no boot-program image.
    ASSERT_EQ(read_srec(boot_srec(0)), 1);
    EXPECT_FALSE(img.kind.load() & KX2FLASH_BOOT_IMAGE);
    EXPECT_FALSE(KX2flash_patch_boot_ctl(img, setting));
    // From here one condition changes at a time. The check must both set and clear the flag on
    // each call, or an earlier result would stay in force.
    img.pages[0].data[2] = 1;
    // Offset 89 is the name's closing zero (72 + 17), so it belongs to the comparison.
    img.pages[0].data[89] = ' ';
    KX2flash_check_boot_ctl(img);
    EXPECT_FALSE(img.kind.load() & KX2FLASH_BOOT_IMAGE);
    img.pages[0].data[89] = 0;
    KX2flash_check_boot_ctl(img);
    EXPECT_TRUE(img.kind.load() & KX2FLASH_BOOT_IMAGE);
    // fw_put32 stores the low byte first, so this leaves 00 00 02 89, which is 649 with the high
    // byte first.
    fw_put32(img.pages[0].data + 56, 0x89020000u);
    KX2flash_check_boot_ctl(img);
    EXPECT_FALSE(img.kind.load() & KX2FLASH_BOOT_IMAGE);
}

TEST_F(FwFile, SealingFillsTheBlockAndEnciphersThePages)
{
    // Two pages with a one-page gap between them.
    std::string text = srec_line(3, 0xFFF80000u, {0, 0, 1});
    text += srec_line(3, 0xFFF80200u, {0x11, 0x22});
    ASSERT_EQ(read_srec(text), 1);
    // The code area starts behind the 128-byte control block, counts the missing page as 256 bytes
    // of 0xFF and runs to the end of the last page: 128 + 256 + 256 = 640 bytes.
    std::vector<std::uint8_t> code;
    code.insert(code.end(), img.pages[0].data + 128, img.pages[0].data + 256);
    code.insert(code.end(), 256, 0xFF);
    code.insert(code.end(), img.pages[1].data, img.pages[1].data + 256);
    const std::uint16_t crc = fw_crc16(0xFFFF, code.data(), code.size());
    EXPECT_EQ(KX2flash_code_crc(img), crc);
    // Kept because sealing replaces the page data with cipher text.
    const _Fw_Page plain1 = img.pages[1];
    KX2flash_seal_image(img);
    // After sealing, the spare page holds the control block in plain form, while the copy in page
    // 0 is enciphered.
    const std::uint8_t* block = img.spare().data;
    EXPECT_EQ(+img.spare().address, 0xFFF80000u);
    EXPECT_EQ(fw_get32(block + 16), 0xFFF80080u);
    // The end address is that of the last data byte, 0xFFF80201, although the CRC covers the whole
    // last page.
    EXPECT_EQ(fw_get32(block + 20), 0xFFF80201u);
    EXPECT_EQ(block[24], crc & 0xFF);
    EXPECT_EQ(block[25], crc >> 8);
    // The block's own CRC covers its first 126 bytes, the code CRC at 24 included, so it has to be
    // computed after that one is stored.
    const std::uint16_t own = fw_crc16(0xFFFF, block, 126);
    EXPECT_EQ(block[126], own & 0xFF);
    EXPECT_EQ(block[127], own >> 8);
    // Page data enciphered with the page key, addresses plain.
    EXPECT_EQ(+img.pages[1].address, 0xFFF80200u);
    AesSchedule ks;
    aes_expand_key(ks, flash_keys().page);
    std::uint8_t b0[16];
    std::memcpy(b0, img.pages[0].data, 16);
    aes_decrypt_block(b0, ks);
    EXPECT_EQ(0, std::memcmp(b0, block, 16));
    std::uint8_t b1[16];
    // The second 16 bytes decipher without the first, which shows that the blocks are enciphered
    // independently and not chained.
    std::memcpy(b1, img.pages[1].data + 16, 16);
    aes_decrypt_block(b1, ks);
    EXPECT_EQ(0, std::memcmp(b1, plain1.data + 16, 16));
}

TEST_F(FwFile, CdxRoundTripAndSpill)
{
    // Addresses are enciphered four to a 16-byte block. Five pages leave one address in the second
    // block, and its three other cipher words have no record to go to, so they spill into the
    // header. Eight pages fill two blocks and nothing spills.
    for (int pages : {5, 8}) {
        SCOPED_TRACE(pages);
        sealed_app(pages);
        const std::string path = dir.file("fw.cdx");
        std::vector<_Fw_Page> before(img.pages, img.pages + pages);
        ASSERT_TRUE(KX2flash_write_cdx(path, img));
        // The image in memory stays as the reader makes it: plain addresses.
        for (int i = 0; i < pages; ++i)
            EXPECT_EQ(+img.pages[i].address, 0xFFF80000u + 256u * std::uint32_t(i));
        const std::vector<std::uint8_t> file = read_bytes(path);
        // A 256-byte header, then 4 address bytes and 256 data bytes per page: 1556 bytes for five
        // pages.
        ASSERT_EQ(file.size(), 256u + 260u * std::size_t(pages));
        const std::uint16_t spill = std::uint16_t(file[2] | (file[3] << 8));
        EXPECT_EQ(spill, pages == 5 ? 3 : 0);
        if (pages == 8) {
            for (int i = 4; i < 16; ++i)
                EXPECT_EQ(file[std::size_t(i)], 0);
        }
        // Addresses in the file are enciphered.
        EXPECT_NE(fw_get32(file.data() + 256), 0xFFF80000u);
        // Copied out before the reset, to compare with the header read back from the file.
        const _Cdx_Hdr hdr = img.hdr;
        KX2fw_reset();
        _Fw_Img& back = KX2fw_img();
        ASSERT_EQ(KX2flash_read_cdx(path, back, true), 1);
        EXPECT_EQ(back.page_count, std::uint32_t(pages));
        EXPECT_EQ(back.start, 0xFFF80000u);
        // A .cdx does not tell where the data end inside the last page, so end is that page's
        // address: 0xFFF80400 for five pages.
        EXPECT_EQ(back.end, 0xFFF80000u + 256u * std::uint32_t(pages - 1));
        EXPECT_EQ(0, std::memcmp(&back.hdr, &hdr, sizeof hdr));
        for (int i = 0; i < pages; ++i)
            EXPECT_EQ(0, std::memcmp(&back.pages[i], &before[std::size_t(i)], sizeof(_Fw_Page)));
        back.loaded = 1;
        EXPECT_TRUE(KX2flash_image_fits_code(back, 787587));
        EXPECT_FALSE(KX2flash_image_fits_code(back, 787556));
        // The type code still matches; the kind alone now makes the image unfit.
        back.kind = KX2FLASH_DAT_FILE_MOT;
        EXPECT_FALSE(KX2flash_image_fits_code(back, 787587));
    }
}

// A small .cdx file built by hand with the header key: the reader deciphers the
// header and the addresses, and leaves the page data as they are.
TEST_F(FwFile, CdxHandBuiltFixtureDecodes)
{
    std::vector<std::uint8_t> f(256 + 2 * 260, 0);
    std::uint8_t* h = f.data();
    fw_put32(h + 20, 2);
    // The control block's fields sit in the header from offset 128: the marker at 128 + 2 and the
    // type code at 128 + 60.
    h[130] = 1;
    fw_put32(h + 188, 787600);
    AesSchedule ks;
    aes_expand_key(ks, flash_keys().header);
    // The first 16 bytes stay plain: they hold the check word, the spill count and the spilled
    // words, which the reader needs to rebuild the last address block.
    for (int off = 16; off < 256; off += 16)
        aes_encrypt_block(h + off, ks);
    std::uint8_t addr[16] = {};
    fw_put32(addr, 0xFFF80000u);
    fw_put32(addr + 4, 0xFFF80100u);
    aes_encrypt_block(addr, ks);
    // Two addresses use half of the block. The other two cipher words go to header offsets 4 to 11
    // and h[2] says 2; without them the block could not be deciphered.
    std::memcpy(h + 4, addr + 8, 8);
    h[2] = 2;
    std::memcpy(h + 256, addr, 4);
    std::memcpy(h + 256 + 260, addr + 4, 4);
    for (int i = 0; i < 256; ++i)
        h[256 + 4 + i] = std::uint8_t(i);
    // Done last, since the check word covers the finished file from byte 2 on.
    std::uint16_t x = 0;
    for (std::size_t i = 2; i < f.size(); i += 2)
        x ^= std::uint16_t(f[i] | (f[i + 1] << 8));
    h[0] = std::uint8_t(x);
    h[1] = std::uint8_t(x >> 8);
    const std::string path = dir.file("hand.cdx");
    write_bytes(path, f);
    ASSERT_EQ(KX2flash_read_cdx(path, img, true), 1);
    EXPECT_EQ(img.page_count, 2u);
    EXPECT_EQ(+img.pages[1].address, 0xFFF80100u);
    EXPECT_EQ(img.pages[0].data[200], 200);
    EXPECT_EQ(img.span, 256u);
}

TEST_F(FwFile, CdxRefusals)
{
    sealed_app(3);
    const std::string path = dir.file("fw.cdx");
    ASSERT_TRUE(KX2flash_write_cdx(path, img));
    const std::vector<std::uint8_t> good = read_bytes(path);
    // Sets a correct check word after an edit, so that the case is refused for its record count or
    // size and not for the XOR.
    auto with_check = [](std::vector<std::uint8_t> f) {
        f[0] = f[1] = 0;
        std::uint16_t x = 0;
        for (std::size_t i = 0; i + 1 < f.size(); i += 2)
            x ^= std::uint16_t(f[i] | (f[i + 1] << 8));
        f[0] = std::uint8_t(x);
        f[1] = std::uint8_t(x >> 8);
        return f;
    };
    std::vector<std::uint8_t> one_byte = good;
    one_byte[300] ^= 0x10;
    std::vector<std::uint8_t> swapped = good;
    // XOR does not depend on the order of the words, so this swap inside the first page's data
    // keeps the check word valid.
    std::swap(swapped[300], swapped[302]);
    std::swap(swapped[301], swapped[303]);
    std::vector<std::uint8_t> part = good;
    // Zero bytes leave the XOR unchanged, and (1136 - 256) / 260 rounds down to 3 records.
    part.insert(part.end(), 100, 0);  // a part record: still 3 pages
    std::vector<std::uint8_t> extra = good;
    extra.insert(extra.end(), 260, 0);  // 4 records, header says 3
    std::vector<std::uint8_t> header_only(good.begin(), good.begin() + 256);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* message;  // null: accepted
    } cases[] = {
        {"one byte changed", one_byte, "Checksum error"},
        {"two words swapped", swapped, nullptr},
        {"part record", part, nullptr},
        {"record count", with_check(extra), "Corrupted Data or Invalid File !"},
        {"header only", with_check(header_only), "Corrupted Data or Invalid File !"},
        {"tiny", {0, 0}, "Corrupted Data or Invalid File !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(path, c.bytes);
        if (c.message) {
            ExpectMessages box({c.message}, UI_ID_OK, ExpectMessages::Required);
            EXPECT_EQ(KX2flash_read_cdx(path, img, true), 0);
            // A refused read also clears what an earlier case had loaded.
            EXPECT_EQ(img.start, 0u);
            EXPECT_EQ(box.seen()[0].caption, "Attention");
            // Quiet reads (the file watch) fail without a box.
            EXPECT_EQ(KX2flash_read_cdx(path, img, false), 0);
        } else {
            EXPECT_EQ(KX2flash_read_cdx(path, img, true), 1);
            EXPECT_EQ(img.page_count, 3u);
        }
    }
}

TEST_F(FwFile, CdxHeaderChecks)
{
    // Marker 0 or an unknown type code in the block: refused even with a good XOR.
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        // Variant 0 has a known type code and loses its marker below; variant 1 keeps the marker
        // but has a code no drive uses here. Both are changed before sealing, so the CRCs and the
        // check word agree with the bad block.
        ASSERT_EQ(read_srec(app_srec(2, variant == 0 ? 787556 : 123456)), 1);
        if (variant == 0)
            img.pages[0].data[2] = 0;
        KX2flash_seal_image(img);
        const std::string path = dir.file("bad.cdx");
        ASSERT_TRUE(KX2flash_write_cdx(path, img));
        ExpectMessages box({"Corrupted Data or Invalid File !"}, UI_ID_OK, ExpectMessages::Required);
        EXPECT_EQ(KX2flash_read_cdx(path, img, true), 0);
    }
}

TEST_F(FwFile, CdxLimitOf2399Pages)
{
    // More pages than the flash zone holds: the page list is filled in memory (an
    // S-record file would have its addresses run past the end of the address space).
    ASSERT_EQ(read_srec(srec_line(3, 0xFFF80000u, {0, 0, 1, 0})), 1);
    // From p = 2048 on the sum wraps round to address 0, which unsigned arithmetic allows.
    for (std::uint32_t p = 1; p < FW_CDX_MAX_PAGES; ++p) {
        img.pages[p] = img.pages[0];
        img.pages[p].address = 0xFFF80000u + p * 256;
    }
    img.page_count = FW_CDX_MAX_PAGES;
    // The type code must be in place before sealing, because the reader refuses a block with an
    // unknown one.
    fw_put32(img.pages[0].data + 60, 787556);
    KX2flash_seal_image(img);
    const std::string path = dir.file("big.cdx");
    ASSERT_TRUE(KX2flash_write_cdx(path, img));
    EXPECT_EQ(KX2flash_read_cdx(path, img, true), 1);
    std::vector<std::uint8_t> f = read_bytes(path);
    // A zero record keeps the XOR valid, but the file now holds 2400 records while its header says
    // 2399.
    f.insert(f.end(), 260, 0);
    write_bytes(path, f);
    ExpectMessages box({"Corrupted Data or Invalid File !"}, UI_ID_OK, ExpectMessages::Required);
    EXPECT_EQ(KX2flash_read_cdx(path, img, true), 0);
}

TEST_F(FwFile, DebugModeWritesTheCdxBesideTheFile)
{
    Qx.cm.boot_debug = 1;
    std::string text = app_srec(3, 787600);
    // This record lies far above the three application pages and must not leave a fourth one.
    text += srec_line(3, 0xFFFFFF00u, {0xEE});
    const std::string path = dir.file("app.mot");
    write_text(path, text);
    ASSERT_EQ(KX2flash_read_srec(path, img), 1);
    EXPECT_EQ(img.page_count, 3u);
    EXPECT_EQ(img.end, 0xFFF80300u);
    // These pages are already sealed, so they can be compared byte for byte with the ones read
    // from the .cdx, whose page data stay enciphered.
    const std::vector<_Fw_Page> mem(img.pages, img.pages + 3);
    KX2fw_reset();
    ASSERT_EQ(KX2flash_read_cdx(dir.file("app.cdx"), KX2fw_img(), true), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, std::memcmp(&KX2fw_img().pages[i], &mem[std::size_t(i)], sizeof(_Fw_Page)));
    // Below the application start: refused without a message.
    write_text(path, srec_line(3, 0x1000, {1, 2}));
    EXPECT_EQ(KX2flash_read_srec(path, KX2fw_img()), 0);
}

TEST_F(FwFile, DebugModeAsksBeforeReplacingACdx)
{
    Qx.cm.boot_debug = 1;
    const std::string mot = dir.file("app.mot"), cdx = dir.file("app.cdx");
    write_text(mot, app_srec(2, 787600));
    // Not a valid .cdx, so the successful read at the end proves that the answer yes really
    // replaced it.
    write_text(cdx, "kept");
    // The question names the file without its directory.
    const QString question = "app.cdx already exists.\nDo you want to replace it?";
    {
        ExpectMessages box({question}, UI_ID_NO, ExpectMessages::Required);
        EXPECT_EQ(KX2flash_read_srec(mot, img), 1);  // the sealed image stays usable in memory
    }
    EXPECT_EQ(read_bytes(cdx), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
    {
        ExpectMessages box({question}, UI_ID_YES, ExpectMessages::Required);
        EXPECT_EQ(KX2flash_read_srec(mot, img), 1);
    }
    EXPECT_EQ(KX2flash_read_cdx(cdx, img, true), 1);
}

TEST_F(FwFile, KeysComeFromTheKeyFile)
{
    // Points into the scratch directory before the key file's path is asked for, so the test does
    // not touch a real key file.
    Qx.cm.settings_path = dir.file("set_dat.dat");
    const FwKeys factory = flash_default_keys();
    // Each line stands for itself: the comment is skipped, the 32 hex digits set the page key, and
    // the unusable header entry leaves the built-in header key in force without spoiling the page
    // key.
    write_text(flash_keys_path(), "# keys\npage 000102030405060708090a0b0c0d0e0f\nheader short\n");
    const FwKeys k = flash_keys();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(k.page[i], i);
    EXPECT_EQ(0, std::memcmp(k.header, factory.header, 16));
}

}  // namespace
