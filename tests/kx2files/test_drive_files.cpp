// Drive and motor files: the bytes the writers produce, the loaders' decisions and
// messages, and the conversion of KX1 drive files.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx2/files/Kx2files.h"
#include "model/Kx1init.h"
#include "model/Kx2init.h"
#include "testutil.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

// Reads through a binary stream so that no byte is translated on the way. A path that cannot be
// opened yields an empty vector, which the callers' size checks then report.
Bytes read_all(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Truncation matters because the tables write row after row to the same name: an 8000-byte row
// after an 8213-byte one must leave no old tail. The stream closes on return, so the bytes are on
// file before a loader opens it.
void write_all(const std::string& path, const Bytes& b)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A file of n bytes: header of the given record and kind, version, payload pattern,
// check byte so that it XORs to 0.
Bytes make_file(const _Drv_Id& id, std::uint8_t kind, std::size_t n, std::uint8_t major, std::uint8_t minor,
                std::uint8_t seed = 1)
{
    // The vector starts zeroed, so header bytes 20 to 27, which nothing below sets, stay 0. n must
    // be at least the header size plus the record written into it.
    Bytes b(n);
    for (std::size_t i = KX2FILE_HEADER; i < n; ++i)
        b[i] = std::uint8_t(i * 7 + seed);
    std::memcpy(b.data() + 1, &id, sizeof id);
    b[17] = major;
    b[18] = minor;
    b[19] = kind;
    // The check byte must be 0 while the XOR is taken. It then holds the XOR of the other bytes,
    // and the whole file XORs to 0. Anything changed in the file afterwards needs this step again.
    b[0] = 0;
    b[0] = utx_xor(b.data(), n);
    return b;
}

// The file dialog answered by a test, for as long as the object lives.
struct FileHook {
    // The hook is global to the program and a test's lambda may capture its locals by reference,
    // so the destructor clears it before those locals go.
    explicit FileHook(UiFileHook h) { ui_set_file_hook(std::move(h)); }
    ~FileHook() { ui_set_file_hook(nullptr); }
};

// Gives each test a scratch folder, KESTA VEX as the current line, Italian messages and a target
// the size of a drive image (8184 bytes). The target is filled with 0xA5, so a load that should be
// refused can be shown to have written nothing.
struct Files : ::testing::Test {
    ScratchDir dir;
    std::uint8_t target[8184];

    void SetUp() override
    {
        KX2ver_set_id_version();
        KX1ver_set_id_version();
        // Files made from KX2drv_id[0] now count as files of the current line; tests that need
        // BRANOL VEX select 1 themselves.
        KX2drv_id_select(0);  // line code 4, KESTA VEX
        SetDat.language = 0;
        Qx.cm.drive_folder = dir.path();
        std::memset(target, 0xA5, sizeof target);
    }
    void TearDown() override { KX2drv_id_select(1); }
    // True while the fill from SetUp is whole. Tests that load more than once refill the target
    // first, or an earlier load would be taken for a write.
    bool untouched() const
    {
        for (std::uint8_t b : target)
            if (b != 0xA5)
                return false;
        return true;
    }
    QString put(const char* name, const Bytes& b) const
    {
        write_all(dir.file(name), b);
        return QString::fromStdString(dir.file(name));
    }
};
}  // namespace

TEST_F(Files, DriveFileHoldsHeaderKindImageAndClearedHeadText)
{
    _Kx2_Par image;
    // The pattern has no zero in bytes 5 to 20 (they run from 66 up to 248, then wrap to 5), so
    // the clearing of the head text is visible in the file.
    for (std::size_t i = 0; i < sizeof image.raw; ++i)
        image.raw[i] = std::uint8_t(i * 13 + 1);
    const std::string path = dir.file("sub/drive.ivt");  // the folder is created
    ASSERT_TRUE(KX2main_write_drive_file(QString::fromStdString(path), image.raw));
    const Bytes f = read_all(path);
    // 28 header bytes and the 8184-byte image.
    ASSERT_EQ(f.size(), 8212u);
    EXPECT_EQ(utx_xor(f.data(), f.size()), 0);
    EXPECT_EQ(f[1], 4);
    // Nine letters, five written zeros and the literal's own terminator make the 15 name bytes at
    // 2 to 16; the version follows at 17.
    EXPECT_EQ(std::memcmp(f.data() + 2, "KESTA VEX\0\0\0\0\0", 15), 0);
    EXPECT_EQ(f[17], 4);
    EXPECT_EQ(f[18], 11);
    EXPECT_EQ(f[19], 1);
    for (int i = 20; i < 28; ++i)
        EXPECT_EQ(f[i], 0) << i;
    EXPECT_EQ(std::memcmp(f.data() + 28, image.raw, 5), 0);
    // File bytes 33 to 48 are image bytes 5 to 20, moved by the 28-byte header. The image resumes
    // at byte 21, which is file byte 49.
    for (int i = 33; i < 49; ++i)
        EXPECT_EQ(f[i], 0) << i;
    EXPECT_EQ(std::memcmp(f.data() + 49, image.raw + 21, 8184 - 21), 0);

    // read back: the same image except the head text
    EXPECT_TRUE(KX2drvfile_load(nullptr, QString::fromStdString(path), target));
    // The writer put zeros there, so the original must lose the same 16 bytes before it can equal
    // what was read back.
    std::memset(image.raw + 5, 0, 16);
    EXPECT_EQ(std::memcmp(target, image.raw, 8184), 0);
    EXPECT_EQ(Qx.kx2.drive_file_name, path);
}

TEST_F(Files, MotorFileHoldsTheMotorBlockWithKindTwoAndLoadsBack)
{
    std::uint8_t block[1084];
    for (std::size_t i = 0; i < sizeof block; ++i)
        block[i] = std::uint8_t(i * 3 + 9);
    const QString path = QString::fromStdString(dir.file("m.mot"));
    ASSERT_TRUE(KX2main_write_motor_file(path, block));
    const Bytes f = read_all(path.toStdString());
    // 28 header bytes and the 1084-byte motor block. Unlike the drive image, the block is stored
    // whole, with no text cleared.
    ASSERT_EQ(f.size(), 1112u);
    EXPECT_EQ(utx_xor(f.data(), f.size()), 0);
    EXPECT_EQ(f[1], 4);
    EXPECT_EQ(f[19], 2);
    EXPECT_EQ(std::memcmp(f.data() + 28, block, 1084), 0);
    std::uint8_t back[1084] = {};
    EXPECT_TRUE(KX2motfile_load(nullptr, path, back));
    EXPECT_EQ(std::memcmp(back, block, 1084), 0);
}

TEST_F(Files, MotorLoaderRefusesWhatIsNotAMotorFileOfThisLineAndVersion)
{
    const _Drv_Id& kesta = KX2drv_id[0];
    const QString corrupt = "Dati Corrotti oppure File non valido !";
    const QString incompatible = "Dati incompatibili!";
    // Every file here has a valid check byte, so a refusal comes from its kind, size, line or
    // version. The second row differs from a loadable motor file in the kind alone.
    struct Case {
        const char* what;
        Bytes file;
        QString message;
    } cases[] = {
        {"drive file", make_file(kesta, 1, 8212, 4, 11), corrupt},
        {"kind 1 at motor size", make_file(kesta, 1, 1112, 4, 11), corrupt},
        {"short", make_file(kesta, 2, 1000, 4, 11), corrupt},
        {"other VEX line", make_file(KX2drv_id[1], 2, 1112, 4, 11),
         "Dati per drive: BRANOL VEX, non compatibile con drive: KESTA VEX!"},
        {"newer", make_file(kesta, 2, 1112, 5, 0), incompatible},
        {"older (no converter)", make_file(kesta, 2, 1112, 3, 22), incompatible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint8_t block[1084];
        // A fill value the refused load must leave in place; the first and last bytes of the block
        // are looked at afterwards.
        std::memset(block, 0x5A, sizeof block);
        ExpectMessages box({c.message}, UI_ID_OK, ExpectMessages::Required);
        EXPECT_FALSE(KX2motfile_load(nullptr, put("x.mot", c.file), block));
        EXPECT_EQ(block[0], 0x5A);
        EXPECT_EQ(block[1083], 0x5A);
    }
}

// What the loader makes of a file, one row per kind of file.
TEST_F(Files, LoaderDecisionTable)
{
    const _Drv_Id& kesta = KX2drv_id[0];
    const QString corrupt = "Dati Corrotti oppure File non valido !";
    const QString incompatible = "Dati incompatibili!";
    Bytes flipped = make_file(kesta, 1, 8212, 4, 11);
    // Changed after the check byte was computed, so the file XORs to 0x10 instead of 0 while its
    // size and header stay right.
    flipped[5000] ^= 0x10;
    _Drv_Id other_name = kesta;
    // Keeps the line code and alters just the name, which shows that the loader compares both.
    other_name.type_name[0] = 'X';
    // One byte too long but with a check byte computed over all 8213 bytes, so the size is what
    // gets it refused.
    Bytes big = make_file(kesta, 1, 8213, 4, 11);
    // Damaged data, a wrong size or a wrong kind gives the corrupt message; a sound file of
    // another line or version gives the incompatible one, except that another VEX line is named.
    // The KX1 rows use 2440 bytes, a 28-byte header and a 2412-byte image, where the size is meant
    // to be right.
    struct Case {
        const char* what;
        Bytes file;
        QString message;  // empty: loads without a box
    } cases[] = {
        {"one byte changed", flipped, corrupt},
        {"larger than a drive file", big, corrupt},
        {"same line, short", make_file(kesta, 1, 8000, 4, 11), corrupt},
        {"motor file of this line", make_file(kesta, 2, 1112, 4, 11), corrupt},
        {"drive-file size, motor kind", make_file(kesta, 2, 8212, 4, 11), corrupt},
        {"other VEX line", make_file(KX2drv_id[1], 1, 8212, 4, 11),
         "Dati per drive: BRANOL VEX, non compatibile con drive: KESTA VEX!"},
        {"QEM line", make_file(KX2drv_id[2], 1, 8212, 4, 11), incompatible},
        {"other type name", make_file(other_name, 1, 8212, 4, 11), incompatible},
        {"newer major", make_file(kesta, 1, 8212, 5, 0), incompatible},
        {"older major without converter", make_file(kesta, 1, 8212, 3, 22), incompatible},
        {"KX1 line-2 file of an unknown layout", make_file(KX1drv_id[1], 0, 2440, 1, 0), incompatible},
        {"KX1 line-2 file of a wrong size", make_file(KX1drv_id[1], 0, 2400, 3, 22), corrupt},
        {"KX1 line-3 file (converts only for BRANOL VEX)", make_file(KX1drv_id[2], 0, 2440, 3, 22), incompatible},
        {"same major, older minor", make_file(kesta, 1, 8212, 4, 0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Target and file name are set again for each row, so a row is judged on its own load and
        // not on what an earlier one left.
        std::memset(target, 0xA5, sizeof target);
        Qx.kx2.drive_file_name = "before";
        const QString path = put("x.ivt", c.file);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(KX2drvfile_load(nullptr, path, target));
            // The image matches in full, version bytes included: the pattern puts 211 and 218
            // there, and the loader stamps its own version just when it finds zeros.
            EXPECT_EQ(std::memcmp(target, c.file.data() + 28, 8184), 0);
            EXPECT_EQ(Qx.kx2.drive_file_name, path.toStdString());
        } else {
            ExpectMessages box({c.message}, UI_ID_OK, ExpectMessages::Required);
            EXPECT_FALSE(KX2drvfile_load(nullptr, path, target));
            EXPECT_TRUE(untouched());
            EXPECT_EQ(Qx.kx2.drive_file_name, "before");
            ASSERT_EQ(box.seen().size(), 1u);
            EXPECT_EQ(box.seen()[0].caption, "Attenzione");
            EXPECT_EQ(box.seen()[0].icon, unsigned(UI_ICON_WARNING));
        }
    }
    // no file: nothing, no box
    EXPECT_FALSE(KX2drvfile_load(nullptr, "", target));
    EXPECT_FALSE(KX2drvfile_load(nullptr, QString::fromStdString(dir.file("missing.ivt")), target));
}

TEST_F(Files, OtherLineMessageNamesBothLinesInEachLanguage)
{
    KX2drv_id_select(1);  // BRANOL VEX current, a KESTA VEX file
    const QString path = put("k.ivt", make_file(KX2drv_id[0], 1, 8212, 4, 11));
    // Indexed by SetDat.language: 0 Italian, 1 English, 2 French. The file's line is named first
    // and the current line second.
    const char* expected[3] = {"Dati per drive: KESTA VEX, non compatibile con drive: BRANOL VEX!",
                               "Data for drive:  KESTA VEX, not compatible with drive: BRANOL VEX!",
                               "Les données pour variateur: KESTA VEX, pas compatibles avec le variateur: BRANOL VEX!"};
    for (std::uint8_t lang = 0; lang < 3; ++lang) {
        SetDat.language = lang;
        ExpectMessages box({QString::fromUtf8(expected[lang])}, UI_ID_OK, ExpectMessages::Required);
        EXPECT_FALSE(KX2drvfile_load(nullptr, path, target));
    }
}

TEST_F(Files, ImageOfVersionZeroIsStampedWithTheProgramsVersion)
{
    Bytes f = make_file(KX2drv_id[0], 1, 8212, 4, 11);
    // Image bytes 2 and 3 hold the image's own version, apart from the header's at 17 and 18,
    // which stays 4.11 so that the file is accepted.
    f[28 + 2] = 0;
    f[28 + 3] = 0;
    // The old check byte has to go before the XOR is taken again. Left in, it would be part of the
    // sum and the result would no longer bring the file to 0.
    f[0] = 0;
    f[0] = utx_xor(f.data(), f.size());
    ASSERT_TRUE(KX2drvfile_load(nullptr, put("v0.ivt", f), target));
    EXPECT_EQ(target[2], 4);
    EXPECT_EQ(target[3], 11);
}

// A KX1 drive file of line 2 while KESTA VEX is current: question, save dialog,
// converted file written under the new name, the opened file left as it was.
TEST_F(Files, FirstFamilyFileIsConvertedUnderANewNameAfterTheQuestion)
{
    // Major 3 selects the layout 3 conversion, and 3.22 is the version the question shows.
    const Bytes kx1 = make_file(KX1drv_id[1], 0, 2440, 3, 22);
    const QString src = put("old.ivt", kx1);
    const std::string converted = dir.file("new.ivt");
    UiFileRequest asked;
    int dialogs = 0;
    // The lambda writes to asked and dialogs, both declared before the hook so that they outlive
    // it.
    auto hook = std::make_unique<FileHook>([&](const UiFileRequest& r) {
        ++dialogs;
        asked = r;
        return QString::fromStdString(converted);
    });
    SetDat.language = 1;
    {
        ExpectMessages q({"Do you want to convert data from Ver. 3.22 to Ver. 4.11 ?"}, UI_ID_YES,
                         ExpectMessages::Required);
        ASSERT_TRUE(KX2drvfile_load(nullptr, src, target));
        EXPECT_EQ(q.seen()[0].icon, unsigned(UI_ICON_QUESTION));
        EXPECT_EQ(q.seen()[0].buttons, unsigned(UI_YES_NO));
    }
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.caption, "Save as");
    // The converted file becomes the current one, so the name kept is the new path and not the one
    // opened.
    EXPECT_EQ(Qx.kx2.drive_file_name, converted);
    EXPECT_EQ(read_all(src.toStdString()), kx1);
    _Kx2_Par expect;
    // The expected image comes straight from the converter, so this checks that the loader
    // delivers its result unchanged; the field mapping has its own tests.
    KX2drvfile_convert(3, expect.raw, kx1.data());
    EXPECT_EQ(std::memcmp(target, expect.raw, 8184), 0);
    const Bytes out = read_all(converted);
    ASSERT_EQ(out.size(), 8212u);
    EXPECT_EQ(out[17], 4);
    EXPECT_EQ(out[18], 11);
    EXPECT_EQ(out[19], 1);
    EXPECT_EQ(utx_xor(out.data(), out.size()), 0);

    // No, or the save dialog cancelled: nothing loaded, nothing written
    std::memset(target, 0xA5, sizeof target);
    // The converted file and the loaded target are both wiped, so the checks at the end can tell
    // whether either refusal wrote something.
    QFile::remove(QString::fromStdString(converted));
    {
        ExpectMessages q({"Do you want to convert data from Ver. 3.22 to Ver. 4.11 ?"}, UI_ID_NO,
                         ExpectMessages::Required);
        EXPECT_FALSE(KX2drvfile_load(nullptr, src, target));
    }
    // The old hook must be destroyed before the new one is built. In a plain assignment the new
    // object would install its hook first, and the old one's destructor would then clear it.
    hook.reset();
    // An empty name is how a cancelled dialog answers.
    hook = std::make_unique<FileHook>([](const UiFileRequest&) { return QString(); });
    {
        ExpectMessages q({"Do you want to convert data from Ver. 3.22 to Ver. 4.11 ?"}, UI_ID_YES,
                         ExpectMessages::Required);
        EXPECT_FALSE(KX2drvfile_load(nullptr, src, target));
    }
    hook.reset();
    EXPECT_TRUE(untouched());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(converted)));
}

TEST_F(Files, ConversionQuestionInItalianShowsTwoDigitMinors)
{
    KX2drv_id_select(1);  // BRANOL VEX converts KX1 line-3 files
    // Minor 5 must appear as 2.05, since 2.5 could be read as 2.50. The answer is No, so no save
    // dialog opens and the test needs no file hook.
    const QString src = put("old.ivt", make_file(KX1drv_id[2], 0, 2440, 2, 5));
    ExpectMessages q({"Convertire i dati da Ver. 2.05 a Ver. 4.11 ?"}, UI_ID_NO, ExpectMessages::Required);
    EXPECT_FALSE(KX2drvfile_load(nullptr, src, target));
}
