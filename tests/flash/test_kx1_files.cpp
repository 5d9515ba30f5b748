// KX1 firmware files: the dense S-record reader, the boot-control block and its patch,
// the .cdx reader and the fit with the connected drive.
#include <gtest/gtest.h>

#include <cstring>

#include "core/Globvar.h"
#include "flash/Fwfile_kx1.h"
#include "flash/Fwwatch_kx1.h"
#include "fwfixture.h"
#include "testutil.h"

namespace {

// Values count up from `first` and wrap at 256, so a page read back shows which record and offset
// each byte came from: `bytes(128, 1)` runs from 1 to 128.
std::vector<std::uint8_t> bytes(int n, std::uint8_t first)
{
    std::vector<std::uint8_t> d(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        d[std::size_t(i)] = std::uint8_t(first + i);
    return d;
}

// Data records of at most 32 bytes (a line fits the reader's 100 characters).
std::string recs(std::uint32_t address, const std::vector<std::uint8_t>& d)
{
    std::string s;
    // 120 bytes become records of 32, 32, 32 and 24; empty data gives no record at all. S1 records
    // carry a 16-bit address, so callers must stay below 0x10000 and build anything higher with
    // `srec_line` themselves.
    for (std::size_t off = 0; off < d.size(); off += 32) {
        const std::size_t n = std::min<std::size_t>(32, d.size() - off);
        s += srec_line(1, address + std::uint32_t(off),
                       std::vector<std::uint8_t>(d.begin() + long(off), d.begin() + long(off + n)));
    }
    return s;
}

// `img` refers to the program's one shared image, and the kind flags are shared too. SetUp clears
// neither, so each test must load, reset or set what it relies on.
struct Kx1File : ::testing::Test {
    ScratchDir dir;
    _Kx1_Fw_Img& img = KX1fw_img();
    void SetUp() override { SetDat.language = 1; }
    int read_srec(const std::string& text)
    {
        write_text(dir.file("fw.mot"), text);
        return KX1flash_read_srec(dir.file("fw.mot"), img);
    }
    // A boot-program image at 0 (1 KB) with the mark and the name; `mark_le` stores 649
    // little-endian instead.
    std::string boot_image(bool mark_le = false, std::uint32_t extra_at = 0)
    {
        std::vector<std::uint8_t> d(1024, 0);
        const std::uint32_t mark = 649;
        // 649 is 0x0289, so bytes 580 to 583 hold 00 00 02 89, or 89 02 00 00 with `mark_le`.
        for (int k = 0; k < 4; ++k)
            d[std::size_t(580 + k)] = std::uint8_t(mark_le ? mark >> (8 * k) : mark >> (8 * (3 - k)));
        const char name[] = "BOOT PROGRAM CTRL";
        // 18 bytes are the 17 characters and the closing null.
        std::memcpy(d.data() + 596, name, 18);
        std::string s;
        for (int off = 0; off < 1024; off += 32)
            s += srec_line(1, std::uint32_t(off), std::vector<std::uint8_t>(d.begin() + off, d.begin() + off + 32));
        // 0 means no extra record. An address such as 0x2000 gets a single byte, which moves the
        // end of the image there while the block with mark and name stays the same.
        if (extra_at)
            s += srec_line(2, extra_at, {0x55});
        return s + srec_line(9, 0, {});
    }
};

TEST_F(Kx1File, SrecReaderTable)
{
    struct Case {
        const char* what;
        std::string text;
        int result;
        const char* message;  // null: none
        std::uint32_t pages, start, end;
    };
    // The count of 5 is right for two address bytes, two data bytes and the checksum, so the G is
    // the first thing wrong in the line.
    const std::string bad_digit = "S1050000G10098\r\n";
    // Ends are inclusive and pages are counted from the start address: 128 bytes from 0x10 end at
    // 0x8F and fill one page, although they cross 0x80. 120 + 16 bytes end at 135 and need two. A
    // refused file keeps the pages already begun, hence the count of 1 for the record below the
    // start. In the LF row, 22 + 1 + 90 characters pass 100 only because a bare LF does not end a
    // line.
    const Case cases[] = {
        {"gap filled with 0xFF, terminator after the last page",
         recs(0x0000, bytes(128, 0)) + recs(0x0100, bytes(128, 1)), 1, nullptr, 3, 0, 0x17F},
        {"start not rounded", recs(0x0010, bytes(128, 0)), 1, nullptr, 1, 0x10, 0x8F},
        {"a record runs on into the next page", recs(0, bytes(120, 0)) + recs(120, bytes(16, 0)), 1, nullptr, 2, 0,
         135},
        {"data at 0x40000 and above only: span 0, no message", srec_line(3, 0x40000, bytes(16, 0)), 0, nullptr, 0, 0,
         0},
        {"data above 0x40000 is skipped", recs(0, bytes(16, 0)) + srec_line(3, 0x40010, bytes(16, 0)), 1, nullptr, 1, 0,
         15},
        {"lower-case s and S5 accepted", "s" + recs(0, bytes(8, 0)).substr(1) + srec_line(5, 1, {}), 1, nullptr, 1, 0,
         7},
        {"record below the start", recs(0x100, bytes(8, 0)) + recs(0x0, bytes(8, 0)), 0, "Errore: S-Record Address!", 1,
         0, 0},
        {"count no larger than the address", "S10200FD\r\n", 0, "Errore: S-Record Address!", 0, 0, 0},
        {"non-hex data digit", bad_digit, 0, "Error: CheckSum S-Record!", 0, 0, 0},
        {"blank line", "\r\n", 0, "Error: Not S-Record File!", 0, 0, 0},
        {"LF line ends overflow the 100-character line",
         recs(0, bytes(8, 0)).substr(0, 22) + "\n" + std::string(90, '0') + "\n", 0, "Error: S-Record lenght!", 0, 0,
         0},
        {"S4 record", "S4030000FC\r\n", 0, "Error: S-Record Type!", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page count is checked for refused files too, so nothing may be left over from the
        // case before.
        KX1fw_reset();
        // Held by pointer so that the box exists only for cases with a message, yet outlives the
        // `if` and is in place during the read.
        std::unique_ptr<ExpectMessages> box;
        if (c.message)
            box = std::make_unique<ExpectMessages>(QStringList{c.message}, UI_ID_OK, ExpectMessages::Required);
        EXPECT_EQ(read_srec(c.text), c.result);
        EXPECT_EQ(img.page_count, c.pages);
        // Start, end and span are compared only after a successful read. The span is end minus
        // start, one less than the number of bytes: 0x17F for the 0x180 bytes of the first case.
        if (c.result) {
            EXPECT_EQ(img.start, c.start);
            EXPECT_EQ(img.end, c.end);
            EXPECT_EQ(img.span, c.end - c.start);
            // The terminator sits one past the counted pages, so the page array needs room for one
            // more entry than `page_count`.
            EXPECT_EQ(std::uint32_t(img.pages[img.page_count].address), 0xFFFFFFFFu);  // terminator
        }
        // The file's age is recorded also after a refused line: the watch does not reload it.
        EXPECT_EQ(img.age_read, fw_file_age(dir.file("fw.mot")));
    }
}

TEST_F(Kx1File, DensePagesHoldTheirAddressesAndFillGaps)
{
    ASSERT_EQ(read_srec(recs(0x0000, bytes(128, 0)) + recs(0x0100, bytes(128, 1))), 1);
    EXPECT_EQ(std::uint32_t(img.pages[1].address), 0x80u);
    for (std::uint8_t b : img.pages[1].data)
        ASSERT_EQ(b, 0xFF);
    EXPECT_EQ(std::uint32_t(img.pages[2].address), 0x100u);
    // The record at 0x100 begins with 1, so offset 5 holds 6.
    EXPECT_EQ(img.pages[2].data[5], 6);
    // Page 3 is the terminator; its data are filled with 0xFF like a gap.
    for (std::uint8_t b : img.pages[3].data)
        ASSERT_EQ(b, 0xFF);
}

TEST_F(Kx1File, BootControlCheckAndDevicePatch)
{
    // Cleared first, so that the flag checked below can only come from this read.
    KX1fw_kind() = 0;
    ASSERT_EQ(read_srec(boot_image()), 1);
    EXPECT_TRUE(KX1fw_kind().load() & KX1FLASH_BOOT_IMAGE);
    // The first byte selects the device code; the other two are written unchanged to 628 and 629.
    const std::uint8_t branol[3] = {1, 3, 1};
    ASSERT_TRUE(KX1flash_patch_boot_ctl(img, branol));
    const std::uint8_t code[4] = {0x00, 0x0C, 0x04, 0x65};
    // The image starts at 0, so page 4 covers 512 to 639 and address 584 is its byte 72. The code
    // is stored big-endian.
    EXPECT_EQ(0, std::memcmp(img.pages[4].data + (584 - 512), code, 4));
    EXPECT_EQ(img.pages[4].data[628 - 512], 3);
    EXPECT_EQ(img.pages[4].data[629 - 512], 1);
    // A device index past the code table writes nothing.
    const std::uint8_t beyond[3] = {2, 0, 0};
    EXPECT_FALSE(KX1flash_patch_boot_ctl(img, beyond));
    EXPECT_EQ(0, std::memcmp(img.pages[4].data + (584 - 512), code, 4));

    // Not a boot-program image: 649 little-endian, or an end at 0x2000 or above.
    ASSERT_EQ(read_srec(boot_image(true)), 1);
    // The kind is not cleared by hand here: the read itself has to drop the flag set by the first
    // image.
    EXPECT_FALSE(KX1fw_kind().load() & KX1FLASH_BOOT_IMAGE);
    ASSERT_EQ(read_srec(boot_image(false, 0x2000)), 1);
    EXPECT_FALSE(KX1fw_kind().load() & KX1FLASH_BOOT_IMAGE);
    // The patch refuses this image although the mark and name are in place, and although the same
    // device bytes were accepted above.
    EXPECT_FALSE(KX1flash_patch_boot_ctl(img, branol));
}

TEST_F(Kx1File, CdxReader)
{
    const std::string path = dir.file("fw.cdx");
    write_bytes(path, kx1_cdx_bytes(5, KX1FW_BRANOL));
    ASSERT_EQ(KX1flash_read_cdx(path, img, true), 1);
    EXPECT_EQ(img.page_count, 5u);
    EXPECT_EQ(std::uint32_t(img.pages[4].address), 512u);
    EXPECT_EQ(img.pages[4].data[1], 13);  // page data left as the file holds them
    EXPECT_EQ(img.start, 0u);
    // For a .cdx file the end is the address of the last page, 4 * 128 = 512, and not that of its
    // last byte as in the S-record reader.
    EXPECT_EQ(img.end, 512u);
    EXPECT_EQ(fw_get32_be(reinterpret_cast<const std::uint8_t*>(&img.hdr) + 192), KX1FW_BRANOL);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* message;
    };
    std::vector<std::uint8_t> flipped = kx1_cdx_bytes(3, KX1FW_KESTA);
    // Offset 300 lies behind the 256-byte header, in the first record, so the type code stays
    // valid and only the checksum can fail.
    flipped[300] ^= 0x10;
    std::vector<std::uint8_t> header_only = kx1_cdx_bytes(1, KX1FW_KESTA);
    // Leaves 131 bytes after the header, too few for one record.
    header_only.resize(256 + 131);
    // 787556 is one below 0x000C0465, the code the patch test expects for Branol, so a near miss
    // must be refused as well.
    const Case bad[] = {
        {"type code little-endian", kx1_cdx_bytes(3, KX1FW_KESTA, true), "Corrupted Data or Invalid File !"},
        {"unknown type code", kx1_cdx_bytes(3, 787556), "Corrupted Data or Invalid File !"},
        {"one byte changed", flipped, "Checksum error"},
        {"no whole record", header_only, nullptr},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        write_bytes(path, c.file);
        // Values other than 0, so that the zeros expected below prove the failed read cleared
        // them.
        img.start = 7;
        img.end = 9;
        // Accepts every message and answers OK; the texts are compared afterwards from `seen()`.
        ExpectMessages box([](const UiMessage&) { return true; }, UI_ID_OK);
        EXPECT_EQ(KX1flash_read_cdx(path, img, true), 0);
        EXPECT_EQ(img.start, 0u);
        EXPECT_EQ(img.end, 0u);
        if (c.message) {
            ASSERT_EQ(box.seen().size(), 1u);
            EXPECT_EQ(box.seen()[0].text, c.message);
        }
        // Quiet for the file watch.
        box.clear_seen();
        // The result must be the same as with messages on; the last argument changes only whether
        // the user is told.
        EXPECT_EQ(KX1flash_read_cdx(path, img, false), 0);
        EXPECT_TRUE(box.seen().empty());
    }
}

TEST_F(Kx1File, FitWithTheConnectedDrive)
{
    img.loaded = 1;
    fw_put32_be(reinterpret_cast<std::uint8_t*>(&img.hdr) + 192, KX1FW_KESTA);
    struct Case {
        std::uint8_t kind;
        Kx1DriveFit drive;
        bool cdx_fits, srec_fits;
    };
    // The drive's fields are code, loader, .cdx support. A .cdx image needs the same code as its
    // header and one of the two flags; an S-record image needs the Kesta code and neither flag. No
    // row expects both functions to accept.
    const Case cases[] = {
        {KX1FLASH_CDX, {KX1FW_KESTA, false, false}, false, false},  // Kesta firmware without .cdx support
        {KX1FLASH_CDX, {KX1FW_KESTA, true, false}, true, false},    // in its loader
        {KX1FLASH_CDX, {KX1FW_KESTA, false, true}, true, false},    // .cdx support
        {KX1FLASH_CDX, {KX1FW_BRANOL, true, true}, false, false},   // another drive
        {0, {KX1FW_KESTA, false, false}, false, true},              // plain S-record image
        {0, {KX1FW_KESTA, false, true}, false, false},
        {0, {KX1FW_KESTA, true, false}, false, false},
        {0, {KX1FW_BRANOL, false, false}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.drive.code << c.drive.loader << c.drive.cdx);
        EXPECT_EQ(KX1flash_image_fits(img, c.kind, c.drive), c.cdx_fits);
        EXPECT_EQ(KX1flash_srec_fits(img, c.kind, c.drive), c.srec_fits);
    }
    img.loaded = 0;
    // The same drive and kind that fitted above, so only the missing image can cause the refusal.
    EXPECT_FALSE(KX1flash_srec_fits(img, 0, {KX1FW_KESTA, false, false}));
}

TEST_F(Kx1File, LoaderPicksTheReaderByExtensionInAnyCase)
{
    write_bytes(dir.file("FW.CDX"), kx1_cdx_bytes(2, KX1FW_KESTA));
    KX1flash_load_file(dir.file("FW.CDX"), true);
    EXPECT_TRUE(img.loaded.load());
    EXPECT_TRUE(KX1fw_kind().load() & KX1FLASH_CDX);
    write_text(dir.file("fw.Mot"), recs(0, bytes(16, 0)));
    KX1flash_load_file(dir.file("fw.Mot"), true);
    EXPECT_TRUE(img.loaded.load());
    // The .cdx flag was set by the load before, so this one has to clear it.
    EXPECT_FALSE(KX1fw_kind().load() & KX1FLASH_CDX);
    write_text(dir.file("fw.bin"), "x");
    KX1flash_load_file(dir.file("fw.bin"), true);
    // An unknown extension also drops the image that was loaded before; the earlier successful
    // load is what makes this check meaningful.
    EXPECT_FALSE(img.loaded.load());
}

}  // namespace
