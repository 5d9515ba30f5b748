/*
 * Checks how formxmain_load_settings turns a folder into a settings record, and what the program
 * start makes of it. Most tests put a chosen set_dat.dat, or none, into a scratch folder, run the
 * load directly or through a TFormMain, and then compare the file's bytes, SetDat and the paths in
 * Qx.cm. The file is 1521 bytes long: a check byte, then the record, with the XOR over all bytes
 * being 0. SetDat and Qx are globals shared by the tests, so the fixture prepares the variable
 * list before each one and clears the settings path after it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <cstring>
#include <set>

#include "app/FormxMain.h"
#include "core/Bytes.h"
#include "core/Globvar.h"
#include "core/Utx.h"
#include "platform/Printerx.h"
#include "platform/Uix.h"
#include "oscx/Oscxset.h"
#include "testutil.h"

namespace {
// A file that cannot be opened gives an empty array, so a missing settings file shows up as a
// failed size check in the caller and not as a read error here.
QByteArray read_file(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT leaves only this helper: when the open fails, the failure is recorded but the calling
// test goes on. The QFile closes at the end of the scope, so the bytes are on disk before the
// caller starts a load.
void write_file(const std::string& path, const QByteArray& bytes)
{
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A settings file that is correct but for the given changes (check byte recomputed).
QByteArray valid_file(const std::function<void(_Set_Dat&)>& change)
{
    // Zeroed first, then given a family and a language before the change runs, so a caller may
    // override either of the two.
    _Set_Dat s{};
    s.family = 1;
    s.language = 2;
    change(s);
    QByteArray bytes(1521, 0);
    std::memcpy(bytes.data() + 1, &s, sizeof s);
    // Computed after the change has been applied. Byte 0 holds the XOR of the record, so XORing
    // the whole file gives x ^ x = 0, which is the rule the load tests for.
    bytes[0] = char(utx_xor(&s, sizeof s));
    return bytes;
}

// Copies the four bytes because a record read from the file starts one byte into the buffer, so
// its floats need not be aligned for a direct read.
float rd_float(const std::uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
}  // namespace

// Shared set-up for the load tests. Every test gets its own ScratchDir, which starts without a
// settings file unless the test writes one.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default scope presets take their channels from the regrouped list, as
        // the main form leaves it at start-up (regrouping again changes nothing).
        for (_Smp_List& l : oscxset_var_lists)
            oscxset_sort_var_list(l.list, l.count);
        Qx.osc.var_list = oscxset_var_lists[0].list;
        Qx.osc.var_count = oscxset_var_lists[0].count;
    }
    // The load leaves a path into this test's scratch folder in the global, so it is emptied
    // before the next test runs.
    void TearDown() override { Qx.cm.settings_path.clear(); }
    std::string settings() const { return dir.file("set_dat.dat"); }
    ScratchDir dir;
};

// Starts from a folder with no settings file: the load has to create one, and the bytes it wrote
// are compared field by field, then every gap listed at the end is checked for zeros.
TEST_F(Settings, DefaultsAtEveryOffset)
{
    ASSERT_TRUE(formxmain_load_settings(QString::fromStdString(dir.path())));
    const QByteArray file = read_file(settings());
    ASSERT_EQ(file.size(), 1521);
    EXPECT_EQ(utx_xor(file.constData(), 1521), 0);
    // Skips the check byte, so r[n] is the byte at record offset n.
    const auto* r = reinterpret_cast<const std::uint8_t*>(file.constData()) + 1;  // record offsets

    struct Field {
        int offset, width;
        std::uint32_t value;
    };
    // Values are compared as unsigned numbers with the low byte first, so -4000 stands as
    // 0xFFFFF060. The four scope presets begin at 584, 696, 808 and 920, 112 bytes apart, and each
    // starts with channel entries of 20 bytes: 584 + 40 + 16 is a field of the third channel.
    const Field fields[] = {
        {520, 1, 0x02},
        {522, 1, 0x02},
        {524, 1, 1},
        {525, 4, 0x314D4F43 /* "COM1" */},
        {529, 1, 0},
        {536, 4, 0},
        {540, 4, 0},
        {544, 4, 0},
        {568, 4, 57600},
        {574, 2, 560},
        {576, 2, 800},
        {578, 2, 560},
        {580, 2, 800},
        {582, 2, 0},
        // General scope preset, KX1 and KX2: channels on codes 1..4, shown, automatic.
        {584 + 0, 4, 4000},
        {584 + 4, 4, std::uint32_t(-4000)},
        {584 + 8, 4, 0x008000},
        {584 + 12, 1, 0x01},
        {584 + 14, 2, 0},
        {584 + 16, 2, 1},
        {584 + 20 + 8, 4, 0xFF0000},
        {584 + 20 + 16, 2, 2},
        {584 + 40 + 8, 4, 0x000080},
        {584 + 40 + 16, 2, 3},
        {584 + 40 + 18, 1, 2},
        {584 + 60 + 8, 4, 0x0000FF},
        {584 + 60 + 12, 1, 0x01},
        {584 + 60 + 16, 2, 4},
        {584 + 88, 4, 4000},
        {584 + 92, 4, std::uint32_t(-4000)},
        {584 + 96, 1, 0},
        {584 + 100, 4, 40000},
        {584 + 104, 1, 0x05},
        {584 + 106, 1, 0},
        {584 + 107, 1, 0},
        {584 + 108, 1, 0},
        {584 + 109, 1, 1},
        {584 + 110, 2, 1},
        {696 + 16, 2, 1},
        {696 + 100, 4, 40000},
        {696 + 110, 2, 1},
        // Current square-wave test: channels 2 and 3 shown, all fixed, trigger on channel 2.
        {808 + 12, 1, 0x02},
        {808 + 52, 1, 0x03},
        {808 + 72, 1, 0x03},
        {808 + 88, 4, 1000},
        {808 + 96, 1, 2},
        {808 + 100, 4, 10},  // the waveform copies keep no length: the shortest capture
        {808 + 106, 1, 2},
        {808 + 107, 1, 1},
        {808 + 108, 1, 2},
        {808 + 109, 1, 3},
        {808 + 110, 2, 0},
        // Speed square-wave test: channels 0 and 1 shown, all fixed, trigger on channel 0.
        {920 + 12, 1, 0x03},
        {920 + 32, 1, 0x03},
        {920 + 52, 1, 0x02},
        {920 + 88, 4, 4000},
        {920 + 100, 4, 10},
        {920 + 106, 1, 0},
        {920 + 107, 1, 1},
        {920 + 108, 1, 0},
        {920 + 109, 1, 1},
        {920 + 110, 2, 0},
        {1144, 2, 100},
        {1146, 2, 500},
        {1148, 2, 10},
        {1150, 1, 0},
        {1152, 4, 65535},
        {1156, 4, 0},
        {1160, 4, 0x008000},
        {1164, 1, 1},
        {1168, 4, 65535},
        {1172, 4, 0},
        {1176, 4, 0xFF0000},
        {1180, 1, 1},
        {1216, 4, 0x0000FF},
        {1220, 4, 0x00FFFF},
        {1224, 1, 1},
        {1388, 2, 1},
        {1390, 2, 100},
        {1392, 4, 10000},
        {1396, 4, 10000},
        {1400, 4, 910},
        {1404, 2, 200},
        {1406, 2, 100},
        {1408, 4, 10000},
    };
    for (const Field& f : fields) {
        const std::uint32_t v = f.width == 1   ? r[f.offset]
                                : f.width == 2 ? rd_le16(r + f.offset)
                                               : rd_le32(r + f.offset);
        EXPECT_EQ(v, f.value) << "offset " << f.offset;
    }
    // 0.5 has an exact binary form, so the floats can be compared without a tolerance.
    for (int base : {584, 696, 808, 920}) {
        EXPECT_EQ(rd_float(r + base + 80), 0.5f) << base;
        EXPECT_EQ(rd_float(r + base + 84), 0.5f) << base;
    }
    // Two records, 80 bytes apart, must hold the same defaults. The offsets in the inner table
    // count from the start of each record.
    for (int base : {1228, 1308}) {
        const Field fct[] = {{0, 4, 1000},  {4, 4, 1000},  {8, 4, 1000}, {12, 4, 1000}, {16, 4, 2000},
                             {20, 4, 1000}, {24, 4, 1000}, {28, 2, 1},   {30, 2, 1},    {32, 2, 10},
                             {34, 2, 10},   {36, 2, 20},   {38, 2, 1},   {40, 2, 1},    {42, 1, 2},
                             {43, 1, 11},   {44, 1, 11},   {45, 1, 2},   {46, 1, 2},    {47, 1, 2},
                             {48, 1, 0},    {49, 1, 0},    {50, 1, 0},   {51, 1, 8},    {52, 1, 8}};
        for (const Field& f : fct) {
            const int o = base + f.offset;
            const std::uint32_t v = f.width == 1 ? r[o] : f.width == 2 ? rd_le16(r + o) : rd_le32(r + o);
            EXPECT_EQ(v, f.value) << "factor record " << base << " + " << f.offset;
        }
        // Six bytes are the five letters and the terminator, at offsets 53 to 58. The zero run
        // below therefore resumes at offset 59.
        EXPECT_EQ(std::memcmp(r + base + 53, "label\0", 6), 0);
    }
    // Five rows of 20 bytes fill offsets 1412 to 1511. The first number of a row grows by 65536
    // each time: 0, 65536, 131072, 196608, 262144.
    for (std::uint32_t n = 0; n < 5; ++n) {
        const std::uint8_t* row = r + 1412 + 20 * n;
        EXPECT_EQ(rd_le32(row), n * 65536);
        EXPECT_EQ(rd_le32(row + 4), 1000u);
        EXPECT_EQ(rd_le32(row + 8), 10000u);
        EXPECT_EQ(rd_le32(row + 12), 10000u);
        EXPECT_EQ(rd_le32(row + 16), 0u);
    }
    // Everything the defaults do not name stays 0.
    const std::pair<int, int> zero_runs[] = {
        {0, 520},     {521, 522},   {523, 524},   {530, 536},        {548, 568},        {573, 574},  {1032, 1144},
        {1151, 1152}, {1184, 1216}, {1225, 1228}, {1228 + 59, 1308}, {1308 + 59, 1388}, {1512, 1520}};
    // The end of each run is excluded: {521, 522} checks byte 521 alone.
    for (auto [from, to] : zero_runs)
        for (int o = from; o < to; ++o)
            ASSERT_EQ(r[o], 0) << "offset " << o;
}

TEST_F(Settings, DamagedFilesAreReplacedByDefaults)
{
    const QByteArray bad_xor = [] {
        QByteArray b = valid_file([](_Set_Dat&) {});
        b[0] = char(b[0] ^ 1);
        return b;
    }();
    // The files of 1520 and 1522 zero bytes XOR to 0, so only their length gives them away. The
    // third has the right length and a wrong check byte, and the last is empty.
    const QByteArray cases[] = {QByteArray(1520, 0), QByteArray(1522, 0), bad_xor, QByteArray()};
    for (const QByteArray& bytes : cases) {
        write_file(settings(), bytes);
        ASSERT_TRUE(formxmain_load_settings(QString::fromStdString(dir.path())));
        const QByteArray file = read_file(settings());
        ASSERT_EQ(file.size(), 1521) << bytes.size();
        EXPECT_EQ(SetDat.main_width, 800);
        EXPECT_EQ(SetDat.baud_rate, 57600u);
        // The new file and the record in memory must agree byte for byte, so a later start reads
        // the same defaults.
        EXPECT_EQ(std::memcmp(file.constData() + 1, &SetDat, sizeof SetDat), 0);
    }
    EXPECT_TRUE(ui_messages().empty());  // the user is not told
}

TEST_F(Settings, CorrectFileIsKeptAndItsFieldsBroughtInRange)
{
    write_file(settings(), valid_file([](_Set_Dat& s) {
                   s.family = 7;
                   s.language = 9;
                   // 0x18 | 0x02 is 0x1A. The load must clear the two bits of 0x18 and keep 0x02.
                   s.kx2_flags = 0x18 | 0x02;  // product line 3
                   // Both texts are filled to the last byte, with no terminator. The load has to
                   // end them itself, which the strlen checks below rely on: 10 and 259 characters
                   // remain.
                   std::memset(s.com_port, 'A', sizeof s.com_port);
                   std::memset(s.kx2_fw_path, 'B', sizeof s.kx2_fw_path);
                   s.main_width = 1234;
               }));
    ASSERT_TRUE(formxmain_load_settings(QString::fromStdString(dir.path())));
    EXPECT_EQ(SetDat.family, 7);
    EXPECT_EQ(SetDat.main_width, 1234);
    EXPECT_EQ(SetDat.language, 1);
    EXPECT_EQ(SetDat.kx2_flags, 0x02);
    EXPECT_EQ(std::strlen(SetDat.com_port), 10u);
    EXPECT_EQ(std::strlen(SetDat.kx2_fw_path), 259u);
}

TEST_F(Settings, FoldersAreCreatedAgain)
{
    ASSERT_TRUE(formxmain_load_settings(QString::fromStdString(dir.path())));
    QDir(QString::fromStdString(dir.file("Inverter"))).removeRecursively();
    QDir(QString::fromStdString(dir.file("Motor"))).removeRecursively();
    ASSERT_TRUE(formxmain_load_settings(QString::fromStdString(dir.path())));
    EXPECT_TRUE(QDir(QString::fromStdString(dir.file("Inverter"))).exists());
    EXPECT_TRUE(QDir(QString::fromStdString(dir.file("Motor"))).exists());
    EXPECT_EQ(Qx.cm.drive_folder, dir.file("Inverter"));
    EXPECT_EQ(Qx.cm.settings_path, dir.file("set_dat.dat"));
}

// The PDF printer's save dialog starts in the working folder, as the drive, motor and
// cam dialogs do; once a file was written, in that file's folder.
TEST_F(Settings, PdfPrinterDialogStartsInTheWorkingFolder)
{
    ASSERT_TRUE(formxmain_load_settings(QString::fromStdString(dir.path())));
    const int pdf = prn_printer_count() - 1;
    ASSERT_TRUE(prn_is_file_printer(pdf));
    std::vector<UiFileRequest> asked;
    // Answers the first request with a file in Motor and the second with an empty name, which
    // makes the second prn_choose_output return false. The hook refers to local variables, so it
    // is taken out again before they go.
    ui_set_file_hook([&](const UiFileRequest& r) {
        asked.push_back(r);
        return asked.size() == 1 ? QString::fromStdString(dir.file("Motor/list.pdf")) : QString();
    });
    EXPECT_TRUE(prn_choose_output(nullptr, pdf, "Vantrel Data Print", "Print to PDF file"));
    EXPECT_FALSE(prn_choose_output(nullptr, pdf, "Vantrel Data Print", "Print to PDF file"));
    ui_set_file_hook(nullptr);
    prn_use_pdf_printers({});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].folder, QString::fromStdString(dir.path()));
    EXPECT_EQ(asked[1].folder, QString::fromStdString(dir.file("Motor")));
}

TEST_F(Settings, UnreadableFileStopsTheStart)
{
    // A folder bearing the settings file's name makes the open fail even for a user with full
    // rights, which a permission change would not.
    QDir().mkpath(QString::fromStdString(settings()));  // cannot be opened as a file
    ExpectMessages error(
        [](const UiMessage& m) { return m.text.startsWith("Cannot open file") && m.text.contains("set_dat.dat"); },
        UI_ID_OK, ExpectMessages::Required);
    // The constructor itself runs the load, so the message and the cleared launch flag are already
    // there on the next line.
    TFormMain form(QString::fromStdString(dir.path()));
    EXPECT_EQ(Qx.cm.launch, 0);
    ASSERT_EQ(ui_messages().size(), 1u);
    EXPECT_TRUE(ui_messages()[0].text.contains("set_dat.dat"));
    QDir().rmdir(QString::fromStdString(settings()));
}

// Code 0 is chosen by language and country together: Italian in Italy gives 0, Italian in
// Switzerland gives 1. French also starts with 1, although code 2 exists for it.
TEST_F(Settings, FirstStartLanguage)
{
    EXPECT_EQ(formxmain_default_language(QLocale(QLocale::Italian, QLocale::Italy)), 0);
    EXPECT_EQ(formxmain_default_language(QLocale(QLocale::Italian, QLocale::Switzerland)), 1);
    EXPECT_EQ(formxmain_default_language(QLocale(QLocale::English)), 1);
    EXPECT_EQ(formxmain_default_language(QLocale(QLocale::French)), 1);
}

// Qt's own texts start in the language of the settings file.
TEST_F(Settings, QtsOwnTextsStartInTheKeptLanguage)
{
    // The box is never shown. Its standard button takes its text from the translation installed
    // when the box is built, so a new box is needed for every language.
    const auto cancel = [] {
        QMessageBox box(QMessageBox::Warning, "t", "m", QMessageBox::Cancel);
        return box.button(QMessageBox::Cancel)->text();
    };
    // English comes last, so it passes only when the French and Italian texts of the earlier
    // rounds no longer apply.
    const std::pair<std::uint8_t, const char*> cases[] = {{2, "Annuler"}, {0, "Annulla"}, {1, "Cancel"}};
    for (const auto& c : cases) {
        const std::uint8_t language = c.first;
        write_file(settings(), valid_file([language](_Set_Dat& s) { s.language = language; }));
        TFormMain form(QString::fromStdString(dir.path()));
        EXPECT_EQ(cancel(), QString::fromUtf8(c.second)) << int(language);
    }
}
