// The KX1 serial boot mode's data: the boot-data file with its checked sizes, the
// refusal without it, and the waits that scale with the data.
#include <gtest/gtest.h>

#include "core/Globvar.h"
#include "flash/Fwboot_sh.h"
#include "fwfixture.h"
#include "testutil.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends one program as the file stores it: a four-byte big-endian size, then the bytes. A size
// of 2172 becomes 00 00 08 7C. The bytes count up from fill and wrap at 256, so each program can
// be told from the others by its first bytes.
void put_program(Bytes& f, std::uint32_t size, std::uint8_t fill)
{
    for (int k = 3; k >= 0; --k)
        f.push_back(std::uint8_t(size >> (8 * k)));
    for (std::uint32_t i = 0; i < size; ++i)
        f.push_back(std::uint8_t(fill + i));
}

// A boot-data file with the given program sizes (the right ones by default).
Bytes boot_data(std::uint32_t kernel = KX1BOOT_KERNEL_SIZE, std::uint32_t a = KX1BOOT_ROUTINE_SIZES[0])
{
    // Four programs back to back, with no header or padding: 16 bytes of sizes and 5883 of data,
    // 5899 in all.
    Bytes f;
    put_program(f, kernel, 0x10);
    put_program(f, a, 0x20);
    put_program(f, KX1BOOT_ROUTINE_SIZES[1], 0x30);
    put_program(f, KX1BOOT_ROUTINE_SIZES[2], 0x40);
    return f;
}

TEST(Kx1BootData, FileIsTakenOnlyWithEveryProgramOfItsSize)
{
    ScratchDir dir;
    const std::string path = dir.file("kx1boot.dat");
    write_bytes(path, boot_data());
    _Ser_Boot_Data d;
    ASSERT_EQ(KX1boot_read_data(path, d), 1);
    EXPECT_EQ(d.kernel.size(), 2172u);
    EXPECT_EQ(d.kernel[0], 0x10);
    EXPECT_EQ(d.routine[0].size(), 985u);
    EXPECT_EQ(d.routine[1].size(), 1297u);
    EXPECT_EQ(d.routine[2].size(), 1429u);
    EXPECT_EQ(d.routine[2][1], 0x41);

    Bytes longer = boot_data();
    longer.push_back(0);
    Bytes cut = boot_data();
    cut.pop_back();
    // The total is right but the sizes inside are not.
    Bytes shifted = boot_data(KX1BOOT_KERNEL_SIZE + 1, KX1BOOT_ROUTINE_SIZES[0] - 1);
    // The shifted file holds 2173 + 984 bytes where 2172 + 985 belong. Its length is right, so
    // only a check of each stored size can refuse it.
    struct Case {
        const char* what;
        Bytes file;
    } bad[] = {{"a byte too many", longer},
               {"a byte short", cut},
               {"sizes that add up but do not fit", shifted},
               {"empty", {}}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        write_bytes(path, c.file);
        _Ser_Boot_Data keep;
        // A marker: a refused file must leave the caller's data as it was.
        keep.kernel = {1};
        EXPECT_EQ(KX1boot_read_data(path, keep), -1);
        EXPECT_EQ(keep.kernel, Bytes{1});
    }
    // A file that is absent gives 0, apart from the -1 of a file that is there but wrong.
    EXPECT_EQ(KX1boot_read_data(dir.file("none.dat"), d), 0);
}

TEST(Kx1BootData, MissingFileIsRefusedWithItsBoxInEachLanguage)
{
    ScratchDir dir;
    // The boot data is looked for in the folder of the settings file, so this path leads the
    // search to the scratch folder.
    Qx.cm.settings_path = dir.file("set_dat.dat");
    const char* first_words[3] = {"Programmazione in boot mode non disponibile!",
                                  "Boot-mode programming not available!", "Programmation en mode boot non disponible!"};
    for (unsigned l = 0; l < 3; ++l) {
        SetDat.language = std::uint8_t(l);
        ExpectMessages box([&](const UiMessage& m) { return m.text.startsWith(first_words[l]); }, UI_ID_OK,
                           ExpectMessages::Required);
        _Ser_Boot_Data d;
        EXPECT_FALSE(KX1boot_data_ready(nullptr, d));
        EXPECT_TRUE(box.seen()[0].text.contains("kx1boot.dat"));
    }
    // The same call succeeds once the file is there; the earlier refusals are not remembered.
    write_bytes(dir.file("kx1boot.dat"), boot_data());
    _Ser_Boot_Data d;
    EXPECT_TRUE(KX1boot_data_ready(nullptr, d));
}

TEST(Kx1BootData, WaitGrowsWithTheDataAndTheLineTime)
{
    // The expected values follow 500 + n * 20000 / baud, rounded down: 990 bytes at 57600 take
    // 343.75 ms, which gives 843. The routine frames are 5 bytes longer than the routines, as in
    // 985 + 5 = 990. With no data the fixed 500 ms remain.
    struct Case {
        std::uint32_t baud, n, ms;
    } cases[] = {
        {57600, 990, 843},    // routine A frame
        {57600, 1302, 952},   // routine B frame
        {57600, 1434, 997},   // routine C frame
        {57600, 2048, 1211},  // a whole read-back
        {9600, 2, 504},       // 4.16 ms cut to 4
        {57600, 0, 500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KX1ser_boot_wait_ms(c.baud, c.n), c.ms) << c.baud << " " << c.n;
}

}  // namespace
