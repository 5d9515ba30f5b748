// KX1 drive and motor files: the bytes the writers produce, the loaders' decisions and
// messages, and the conversion of files of data major 2.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx1/files/Kx1files.h"
#include "model/Kx1init.h"
#include "model/Kx2init.h"
#include "testutil.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// vector, which the callers' size checks then catch.
Bytes read_all(const QString& path)
{
    std::ifstream f(path.toStdString(), std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Makes the XOR over the whole file zero. Byte 0 is cleared first so that its old value does not
// count: if the other bytes XOR to 0x5C, byte 0 becomes 0x5C and the total is 0. Call it after
// every change to a file's bytes, or the loaders see a corrupt file.
void reseal(Bytes& b)
{
    b[0] = 0;
    b[0] = utx_xor(b.data(), b.size());
}

// A file of n bytes: the record's header and version, a payload pattern, sealed.
Bytes make_file(const _Drv_Id& id, std::size_t n, std::uint8_t major, std::uint8_t minor, std::uint8_t seed = 1)
{
    Bytes b(n);
    // The pattern wraps at 256: with seed 1, byte 36 is 253 and byte 37 is 260 - 256 = 4. Header
    // bytes after the version that are not set below keep the vector's initial 0.
    for (std::size_t i = DRVFILE_HEADER; i < n; ++i)
        b[i] = std::uint8_t(i * 7 + seed);
    std::memcpy(b.data() + 1, &id, sizeof id);
    b[17] = major;
    b[18] = minor;
    b[19] = 0;
    reseal(b);
    return b;
}

// Answers the file dialogs for as long as it lives. A newer hook replaces the older one, and the
// destructor clears the hook instead of putting the former one back, so an outer hook does not
// resume after an inner one ends.
struct FileHook {
    explicit FileHook(UiFileHook h) { ui_set_file_hook(std::move(h)); }
    ~FileHook() { ui_set_file_hook(nullptr); }
};

const QString corrupt = "Dati Corrotti oppure File non valido !";
const QString incompatible = "Dati incompatibili!";

struct Kx1Files : ::testing::Test {
    ScratchDir dir;
    std::unique_ptr<_Kx1_Par> target = std::make_unique<_Kx1_Par>();

    void SetUp() override
    {
        KX1ver_set_id_version();
        KX1drv_id_select(0);  // line 2, KESTA
        SetDat.language = 0;
        std::memset(target.get(), 0xA5, sizeof *target);
    }
    void TearDown() override { KX1drv_id_select(1); }
    bool untouched() const
    {
        const std::uint8_t* t = kx1par_bytes(*target);
        return std::all_of(t, t + sizeof *target, [](std::uint8_t b) { return b == 0xA5; });
    }
    // Truncating lets the table tests reuse one name for each row. The stream is closed on return,
    // so the file is complete when the caller opens it.
    QString put(const char* name, const Bytes& b) const
    {
        const std::string p = dir.file(name);
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return QString::fromStdString(p);
    }
};
}  // namespace

TEST_F(Kx1Files, DriveFileBytesAndReadBack)
{
    _Kx1_Par image;
    std::uint8_t* raw = kx1par_bytes(image);
    // 13 is odd, so the pattern repeats only after 256 bytes and a block shifted by a few bytes
    // would not compare equal.
    for (std::size_t i = 0; i < sizeof image; ++i)
        raw[i] = std::uint8_t(i * 13 + 1);
    const QString path = QString::fromStdString(dir.file("sub/drive.ivt"));
    ASSERT_TRUE(KX1main_write_drive_file(path, image));
    const Bytes f = read_all(path);
    ASSERT_EQ(f.size(), 2440u);
    EXPECT_EQ(utx_xor(f.data(), f.size()), 0);
    // Index 0 is a placeholder, since the check byte is covered by the XOR test above. The line
    // number is at 1, the name from 2 and the version at 17 and 18; the bytes left out of the list
    // are 0.
    const std::uint8_t header[28] = {0, 2, 'K', 'E', 'S', 'T', 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 22};
    EXPECT_EQ(Bytes(f.begin() + 1, f.begin() + 28), Bytes(header + 1, header + 28));
    // image bytes 4..19 written as 0, all the rest (the image's own check byte too) as is
    Bytes expect(raw, raw + sizeof image);
    std::fill(expect.begin() + 4, expect.begin() + 20, 0);
    EXPECT_EQ(Bytes(f.begin() + 28, f.end()), expect);

    ASSERT_TRUE(KX1drvfile_load(nullptr, path, *target, KX1drvfile_save_request()));
    // The whole image can be compared because its version byte 20 is not zero (20 * 13 + 1 = 261,
    // stored as 5), so the loader does not stamp its own version over it.
    EXPECT_EQ(Bytes(kx1par_bytes(*target), kx1par_bytes(*target) + sizeof image), expect);
    EXPECT_EQ(Qx.kx1.drive_file_name, path.toStdString());

    // line 3 current: its record in the header
    KX1drv_id_select(1);
    ASSERT_TRUE(KX1main_write_drive_file(path, image));
    const Bytes g = read_all(path);
    EXPECT_EQ(g[1], 3);
    // Seven bytes are compared so that the NUL after the six letters counts too.
    EXPECT_EQ(std::memcmp(g.data() + 2, "BRANOL\0", 7), 0);
}

TEST_F(Kx1Files, MotorFileBytesAndReadBack)
{
    _Kx1_Mot motor;
    auto* raw = reinterpret_cast<std::uint8_t*>(&motor);
    for (std::size_t i = 0; i < sizeof motor; ++i)
        raw[i] = std::uint8_t(i * 3 + 9);
    const QString path = QString::fromStdString(dir.file("m.mot"));
    ASSERT_TRUE(KX1main_write_motor_file(path, motor));
    const Bytes f = read_all(path);
    ASSERT_EQ(f.size(), 88u);
    EXPECT_EQ(utx_xor(f.data(), f.size()), 0);
    EXPECT_EQ(f[1], 2);
    EXPECT_EQ(f[17], 3);
    EXPECT_EQ(f[18], 22);
    for (int i = 19; i < 28; ++i)
        EXPECT_EQ(f[i], 0) << i;
    // The 28 header bytes and 60 motor bytes make up the 88. Only these 60 bytes are compared,
    // here and after reading back.
    EXPECT_EQ(Bytes(f.begin() + 28, f.end()), Bytes(raw, raw + 60));
    // Zeroed first, so a match can only come from the loader.
    _Kx1_Mot back{};
    ASSERT_TRUE(KX1motor_open_file(nullptr, path, back, KX1motor_save_request()));
    EXPECT_EQ(std::memcmp(&back, &motor, 60), 0);
    EXPECT_EQ(Qx.kx1.motor_file_name, path.toStdString());
}

// What the drive-file loader makes of a file, one row per kind of file.
TEST_F(Kx1Files, DriveLoaderDecisionTable)
{
    const _Drv_Id& kesta = KX1drv_id[1];
    Bytes flipped = make_file(kesta, 2440, 3, 22);
    // The bit is flipped after sealing. Size, record and version stay right, so only the check
    // byte can give this file away.
    flipped[1000] ^= 0x04;
    _Drv_Id long_name = kesta;  // "KESTA" with no NUL in its field
    std::memset(long_name.type_name + 5, 'X', 10);
    Bytes short_file = make_file(kesta, 2000, 3, 22);
    // The rows show the order of the decisions. A wrong size or seal is reported as corrupt even
    // when the record is foreign too, as in the KX2 drive file. With size and seal right, the
    // drive record and then the data major decide. Major 2 is absent because it leads to the
    // conversion question, which has its own test.
    struct Case {
        const char* what;
        Bytes file;
        QString message;  // empty: loads without a box
    } cases[] = {
        {"one bit flipped", flipped, corrupt},
        {"larger than a drive file", make_file(kesta, 2441, 3, 22), corrupt},
        {"shorter than a drive file", short_file, corrupt},
        {"KX2 drive file", make_file(KX2drv_id[0], 8212, 4, 11), corrupt},
        {"motor file", make_file(kesta, 88, 3, 22), corrupt},
        {"line-3 file", make_file(KX1drv_id[2], 2440, 3, 22),
         "Dati per drive: BRANOL, non compatibile con drive: KESTA!"},
        {"line-1 file", make_file(KX1drv_id[0], 2440, 3, 22), incompatible},
        {"KX2 header at KX1 size", make_file(KX2drv_id[0], 2440, 3, 22), incompatible},
        {"name runs over its field", make_file(long_name, 2440, 3, 22), incompatible},
        {"newer major", make_file(kesta, 2440, 4, 0), incompatible},
        {"major 1, no conversion", make_file(kesta, 2440, 1, 50), incompatible},
        {"major 0, no conversion", make_file(kesta, 2440, 0, 0), incompatible},
        {"same major, other minor", make_file(kesta, 2440, 3, 5), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each row, because a row that loads would leave its data and file name behind
        // for the next one.
        std::memset(target.get(), 0xA5, sizeof *target);
        Qx.kx1.drive_file_name = "before";
        const QString path = put("x.ivt", c.file);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(KX1drvfile_load(nullptr, path, *target, KX1drvfile_save_request()));
            // The payload arrives unchanged although the minor differs. Its version byte 20 is
            // file byte 48, 48 * 7 + 1 = 337, stored as 81, so it is not zero and no stamping
            // takes place.
            EXPECT_EQ(std::memcmp(target.get(), c.file.data() + 28, 2412), 0);
            EXPECT_EQ(Qx.kx1.drive_file_name, path.toStdString());
        } else {
            ExpectMessages box({c.message}, UI_ID_OK, ExpectMessages::Required);
            EXPECT_FALSE(KX1drvfile_load(nullptr, path, *target, KX1drvfile_save_request()));
            EXPECT_TRUE(untouched());
            EXPECT_EQ(Qx.kx1.drive_file_name, "before");
            // Exactly one box: a refusal must not be followed by a second message.
            ASSERT_EQ(box.seen().size(), 1u);
            EXPECT_EQ(box.seen()[0].caption, "Attenzione");
            EXPECT_EQ(box.seen()[0].icon, unsigned(UI_ICON_WARNING));
        }
    }
    // no path, no file: nothing, no box
    std::memset(target.get(), 0xA5, sizeof *target);
    // Neither call has a message expectation around it; both must simply return false and leave
    // the image alone.
    EXPECT_FALSE(KX1drvfile_load(nullptr, "", *target, KX1drvfile_save_request()));
    EXPECT_FALSE(KX1drvfile_load(nullptr, QString::fromStdString(dir.file("none.ivt")), *target, {}));
    EXPECT_TRUE(untouched());
}

TEST_F(Kx1Files, OtherLineMessageBothWaysInEachLanguage)
{
    const char* line3_on_2[3] = {"Dati per drive: BRANOL, non compatibile con drive: KESTA!",
                                 "Data for drive:  BRANOL, not compatible with drive: KESTA!",
                                 "Les données pour variateur: BRANOL, pas compatibles avec le variateur: KESTA!"};
    const QString line3 = put("b.ivt", make_file(KX1drv_id[2], 2440, 3, 22));
    const QString line2 = put("k.mot", make_file(KX1drv_id[1], 88, 3, 22));
    _Kx1_Mot motor{};
    for (std::uint8_t lang = 0; lang < 3; ++lang) {
        SetDat.language = lang;
        KX1drv_id_select(0);
        {
            ExpectMessages box({QString::fromUtf8(line3_on_2[lang])}, UI_ID_OK, ExpectMessages::Required);
            EXPECT_FALSE(KX1drvfile_load(nullptr, line3, *target, {}));
        }
        KX1drv_id_select(1);  // a line-2 motor file while line 3 is current: the names exchanged
        QString swapped = QString::fromUtf8(line3_on_2[lang]);
        // The "#" holds one name's place during the exchange. Replacing BRANOL by KESTA directly
        // would leave KESTA twice, and the next step would turn both into BRANOL. In Italian the
        // result reads "Dati per drive: KESTA, non compatibile con drive: BRANOL!".
        swapped.replace("BRANOL", "#").replace("KESTA", "BRANOL").replace("#", "KESTA");
        ExpectMessages box({swapped}, UI_ID_OK, ExpectMessages::Required);
        EXPECT_FALSE(KX1motor_open_file(nullptr, line2, motor, {}));
    }
}

TEST_F(Kx1Files, DataVersionZeroIsStampedOthersKept)
{
    for (std::uint8_t v20 : {0, 7}) {
        Bytes f = make_file(KX1drv_id[1], 2440, 3, 22);
        // Image bytes 20 and 21 lie behind the 28-byte header, at file bytes 48 and 49. make_file
        // has already sealed the file, so it must be sealed again after these writes.
        f[28 + 20] = v20;
        f[28 + 21] = 9;
        reseal(f);
        ASSERT_TRUE(KX1drvfile_load(nullptr, put("v.ivt", f), *target, {}));
        const std::uint8_t* t = kx1par_bytes(*target);
        // Byte 20 alone decides for both bytes: with 0 the 9 in byte 21 is replaced as well and
        // the result is 3 and 22, with 7 the pair stays 7 and 9.
        EXPECT_EQ(t[20], v20 ? 7 : 3);
        EXPECT_EQ(t[21], v20 ? 9 : 22);
    }
}

TEST_F(Kx1Files, MotorLoaderRefusesWhatIsNotAMotorFileOfThisLine)
{
    const _Drv_Id& kesta = KX1drv_id[1];
    // The same order as for drive files: a size other than 88 is corrupt, while a rightly sized
    // file of another line or of a major without conversion is incompatible.
    struct Case {
        const char* what;
        Bytes file;
        QString message;
    } cases[] = {
        {"drive file", make_file(kesta, 2440, 3, 22), corrupt},
        {"short", make_file(kesta, 80, 3, 22), corrupt},
        {"KX2 motor file", make_file(KX2drv_id[0], 1112, 4, 11), corrupt},
        {"line-1", make_file(KX1drv_id[0], 88, 3, 22), incompatible},
        {"newer", make_file(kesta, 88, 4, 0), incompatible},
        {"major 1", make_file(kesta, 88, 1, 0), incompatible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        _Kx1_Mot motor;
        std::memset(&motor, 0x5A, sizeof motor);
        Qx.kx1.motor_file_name = "before";
        ExpectMessages box({c.message}, UI_ID_OK, ExpectMessages::Required);
        EXPECT_FALSE(KX1motor_open_file(nullptr, put("x.mot", c.file), motor, {}));
        const auto* m = reinterpret_cast<const std::uint8_t*>(&motor);
        // The 0x5A fill must survive in all 60 bytes, so a refused file leaves the caller's motor
        // data as it was.
        EXPECT_TRUE(std::all_of(m, m + 60, [](std::uint8_t b) { return b == 0x5A; }));
        EXPECT_EQ(Qx.kx1.motor_file_name, "before");
    }
}

// An old drive file: distinct markers at every old offset, each new field checked.
TEST_F(Kx1Files, DriveConversionOfMajorTwo)
{
    // Offsets below are positions in the image, which starts after the file header. Many markers
    // spell their old decimal offset in hex digits (0x0562 at 562), so a wrong value in a failed
    // check tells where it was read from. Values with the top bit set tell sign extension from
    // zero extension when a 16-bit field grows to 32 bits.
    Bytes f = make_file(KX1drv_id[1], 2440, 2, 5);
    std::uint8_t* old = f.data() + 28;
    auto o16 = [&](std::size_t off, std::uint16_t v) { wr_le16(old + off, v); };
    old[130] = 0xFF;
    o16(154, 0x1234);
    o16(152, 0xF000);  // encoder pulses, unsigned
    o16(164, 0);       // single-turn bits unset: 12
    o16(166, 31);      // multi-turn bits out of range: 0
    o16(554, 0x8001);
    o16(556, 0xFFFE);  // -2
    o16(560, 0x7FFF);
    o16(564, 0x9000);
    o16(566, 0x8000);  // -32768
    o16(568, 0x0005);
    for (std::size_t i = 0; i < 5; ++i)
        wr_le32(old + 576 + 4 * i, 0x11223340u + std::uint32_t(i));
    o16(562, 0x0562);
    o16(548, 0x0548);
    o16(550, 0x0550);
    o16(552, 0x0552);
    o16(558, 0x0558);
    o16(570, 0x0570);
    o16(572, 0x0572);
    o16(660, 0x0660);
    o16(662, 0xC662);
    o16(664, 0x0664);
    o16(666, 0xC666);
    o16(700, 0x0700);
    o16(702, 0xC702);
    o16(704, 0xC704);
    reseal(f);

    _Kx1_Par conv;
    // A byte that the conversion forgets to write would show up as 0xEE.
    std::memset(&conv, 0xEE, sizeof conv);
    // The converter takes the whole file with its header, not the image pointer. It is called
    // directly, without the loader's checks.
    KX1drvfile_convert(2, conv, f.data());
    const std::uint8_t* t = kx1par_bytes(conv);
    auto n16 = [&](std::size_t off) { return rd_le16(t + off); };
    auto n32 = [&](std::size_t off) { return rd_le32(t + off); };
    // Only bit 1 is cleared, 0xFF to 0xFD; the other bits of the byte are kept.
    EXPECT_EQ(t[130], 0xFD);
    EXPECT_EQ(n32(120), 0u);
    EXPECT_EQ(n32(124), 10000u);
    // The old value at 154 has to move to 128, because the pulses at 152 grow to 32 bits and now
    // cover bytes 152 to 155.
    EXPECT_EQ(n16(128), 0x1234);
    EXPECT_EQ(n32(152), 0xF000u);
    EXPECT_EQ(n16(164), 12);
    EXPECT_EQ(n16(166), 0);
    // Six 16-bit values become 32-bit ones packed from 548 to 571. 0x8001 and 0x9000 are unsigned
    // and gain zeros, while 0xFFFE and 0x8000 are signed and become 0xFFFFFFFE and 0xFFFF8000.
    EXPECT_EQ(n32(548), 0x8001u);
    EXPECT_EQ(n32(552), 0xFFFFFFFEu);
    EXPECT_EQ(n32(556), 0x7FFFu);
    EXPECT_EQ(n32(560), 0x9000u);
    EXPECT_EQ(n32(564), 0xFFFF8000u);
    EXPECT_EQ(n32(568), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(n32(572 + 4 * i), 0x11223340u + i) << i;
    // Pairs of new offset and marker. The fields that stay 16 bits wide make room for the widened
    // ones: old 562 is found at 592 and old 660 at 670.
    const std::pair<std::size_t, std::uint16_t> moved16[] = {{592, 0x0562}, {594, 0x0548}, {596, 0x0550}, {598, 0x0552},
                                                             {600, 0x0558}, {602, 0x0570}, {604, 0x0572}, {670, 0x0660},
                                                             {668, 0x0664}, {712, 0x0700}};
    for (const auto& [off, v] : moved16)
        EXPECT_EQ(n16(off), v) << off;
    EXPECT_EQ(n32(660), 0xC662u);
    // Of the widened values in these two groups only old 666 is signed, so 0xC666 is filled with
    // ones above while 0xC662, 0xC702 and 0xC704 are filled with zeros.
    EXPECT_EQ(n32(664), 0xFFFFC666u);
    EXPECT_EQ(n32(700), 0xC702u);
    EXPECT_EQ(n32(704), 0xC704u);
    // Stamped although the old version byte was not zero, unlike a plain load, which keeps it.
    EXPECT_EQ(t[20], 3);
    EXPECT_EQ(t[21], 22);
    // the positioning table takes its defaults; bytes of no rule keep their place
    _Kx1_Par defaults;
    std::memcpy(&defaults, old, sizeof defaults);
    // The defaults are set on a copy of the old image, so anything they might take from other
    // fields is the same on both sides; only the table itself is compared.
    KX1init_pos_table(defaults);
    EXPECT_EQ(std::memcmp(&conv.pos_table, &defaults.pos_table, sizeof conv.pos_table), 0);
    for (std::size_t k : {0u, 2u, 28u, 100u, 132u, 150u, 160u, 170u, 200u, 1000u, 2408u})
        EXPECT_EQ(t[k], old[k]) << k;

    // valid turn bits are kept
    wr_le16(old + 164, 17);
    wr_le16(old + 166, 30);
    KX1drvfile_convert(2, conv, f.data());
    EXPECT_EQ(n16(164), 17);
    EXPECT_EQ(n16(166), 30);
}

TEST_F(Kx1Files, MotorConversionOfMajorTwo)
{
    // The old motor file held image bytes 132..191: old offset k at file byte k - 104.
    Bytes f = make_file(KX1drv_id[1], 88, 2, 0);
    // Each payload byte is different (0x5C at byte 28 up to 0x97 at byte 87), so a copy from the
    // wrong place cannot match by chance.
    for (std::size_t i = 28; i < 88; ++i)
        f[i] = std::uint8_t(0x40 + i);
    // By the rule above, old offset 152 is at file byte 152 - 104 = 48. The markers that follow
    // are placed the same way.
    wr_le16(f.data() + 48, 0xA000);  // encoder pulses (old 152)
    wr_le16(f.data() + 50, 0x0BCD);  // encoder offset (old 154)
    wr_le16(f.data() + 60, 0);       // single-turn bits (old 164)
    wr_le16(f.data() + 62, 40);      // multi-turn bits (old 166)
    _Kx1_Mot m;
    std::memset(&m, 0xEE, sizeof m);
    KX1motor_convert(2, m, f.data());
    EXPECT_EQ(m.app_offset, 0u);
    EXPECT_EQ(m.pole_pitch, 10000u);
    EXPECT_EQ(m.enc_offset, 0x0BCD);
    // The old file began at image byte 132 and so had nothing for the flags; they start at 0
    // instead of being taken from other data.
    EXPECT_EQ(m.motor_flags, 0);
    // The first 20 payload bytes, old 132 to 151, are carried over as one block. The 8 bytes
    // compared at current_kp are old 156 to 163, which follow the pulses and the offset.
    EXPECT_EQ(std::memcmp(&m.type_motor, f.data() + 28, 20), 0);
    EXPECT_EQ(m.encoder_impulses, 0xA000u);
    EXPECT_EQ(std::memcmp(&m.current_kp, f.data() + 52, 8), 0);
    EXPECT_EQ(m.bit_single_turn, 12);
    EXPECT_EQ(m.bit_multi_turn, 0);
    EXPECT_EQ(m.magnet_flow, 0);
    const auto* r = reinterpret_cast<const std::uint8_t*>(&m);
    // The rest of the 60 bytes must be cleared and not keep the 0xEE fill; no old payload ends up
    // there.
    EXPECT_TRUE(std::all_of(r + 50, r + 60, [](std::uint8_t b) { return b == 0; }));
}

// An old file: the question with two-digit minors, the save dialog, the converted file
// written under the new name; the opened file stays as it was. No, or the dialog
// cancelled, load nothing.
TEST_F(Kx1Files, ConversionAsksSavesAndLoads)
{
    const Bytes old = make_file(KX1drv_id[1], 2440, 2, 5);
    const QString src = put("old.ivt", old);
    const QString converted = QString::fromStdString(dir.file("new.ivt"));
    const QString question[3] = {"Convertire i dati da Ver. 2.05 a Ver. 3.22 ?",
                                 "Do you want to convert data from Ver. 2.05 to Ver. 3.22 ?",
                                 QString::fromUtf8("Convertir les données de Ver. 2.05 à Ver. 3.22 ?")};
    UiFileRequest asked;
    // The hook keeps the request for the checks below and answers with the new path, as a user
    // choosing a name would.
    FileHook hook([&](const UiFileRequest& r) {
        asked = r;
        return converted;
    });
    SetDat.language = 2;
    {
        ExpectMessages q({question[2]}, UI_ID_YES, ExpectMessages::Required);
        ASSERT_TRUE(KX1drvfile_load(nullptr, src, *target, KX1drvfile_save_request()));
        EXPECT_EQ(q.seen()[0].icon, unsigned(UI_ICON_QUESTION));
        EXPECT_EQ(q.seen()[0].buttons, unsigned(UI_YES_NO));
    }
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.caption, "Enregistrer sous");
    EXPECT_EQ(Qx.kx1.drive_file_name, converted.toStdString());
    // The opened file must still hold its original bytes, since the converted data goes to the
    // other name.
    EXPECT_EQ(read_all(src), old);
    _Kx1_Par expect;
    // Converting the same bytes directly gives the expected image, so this test covers the
    // loader's flow and leaves the field rules to the conversion tests.
    KX1drvfile_convert(2, expect, old.data());
    EXPECT_EQ(std::memcmp(target.get(), &expect, sizeof expect), 0);
    const Bytes out = read_all(converted);
    ASSERT_EQ(out.size(), 2440u);
    EXPECT_EQ(out[17], 3);
    EXPECT_EQ(out[18], 22);
    EXPECT_EQ(utx_xor(out.data(), out.size()), 0);

    // motor file of major 2, in Italian
    SetDat.language = 0;
    const QString mot = put("old.mot", make_file(KX1drv_id[1], 88, 2, 5));
    _Kx1_Mot m{};
    const QString motor_out = QString::fromStdString(dir.file("new.mot"));
    // Takes over from the first hook, so the motor file is written under its own name and not over
    // the converted drive file.
    FileHook motor_hook([&](const UiFileRequest&) { return motor_out; });
    {
        ExpectMessages q({question[0]}, UI_ID_YES, ExpectMessages::Required);
        ASSERT_TRUE(KX1motor_open_file(nullptr, mot, m, KX1motor_save_request()));
    }
    // 10000 is the default the conversion sets, so it shows that the converted data and not the
    // old payload reached the caller.
    EXPECT_EQ(m.pole_pitch, 10000u);
    EXPECT_EQ(read_all(motor_out).size(), 88u);
    EXPECT_EQ(Qx.kx1.motor_file_name, motor_out.toStdString());

    // declined, or the dialog cancelled
    std::memset(target.get(), 0xA5, sizeof *target);
    // The accepted conversion above left this file behind. Without removing it and refilling the
    // target, the last two checks could not show that the refusals wrote nothing.
    QFile::remove(converted);
    {
        ExpectMessages q({question[0]}, UI_ID_NO, ExpectMessages::Required);
        EXPECT_FALSE(KX1drvfile_load(nullptr, src, *target, {}));
    }
    // An empty path stands for a cancelled save dialog: the user has said Yes to converting but
    // chosen no file, and the load must still fail.
    FileHook cancel([](const UiFileRequest&) { return QString(); });
    {
        ExpectMessages q({question[0]}, UI_ID_YES, ExpectMessages::Required);
        EXPECT_FALSE(KX1drvfile_load(nullptr, src, *target, {}));
    }
    EXPECT_TRUE(untouched());
    EXPECT_FALSE(QFile::exists(converted));
}
