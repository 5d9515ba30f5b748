// The KX1 service windows: the terminal's text ring, line cap, keys and frame rate, the
// temperature monitor, the stored-data recovery dialog (image rules, size gate, size
// checks, disconnect on close), the offset/memory dialog, and both against the simulated
// drive on a pty.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx1/KX1Form_e2p_chk_er.h"
#include "kx1/KX1Form_e2p_offset_erx.h"
#include "kx1/KX1Terminal.h"
#include "kx1/KX1main.h"
#include "kx1/KX1monitor_i2t.h"
#include "kx1/KX1send_dat.h"
#include "kx1/files/KX1send_drive.h"
#include "link/Sercom.h"
#include "model/Kx1init.h"
#include "model/Kx1size.h"
#include "service/Ownergrid.h"
#include "sim/Kx1sim.h"
#include "testutil.h"

namespace {
// What the link's text handler does: bytes into the ring at the write index.
void ring_put(const std::string& text)
{
    _Kx1_Link& l = Qx.kx1.link;
    std::lock_guard<std::mutex> g(l.term_lock);
    std::uint16_t w = l.term_wr;
    for (char c : text) {
        l.term[w] = c;
        // The index runs 0..KX1_TERM_SIZE - 1, so text put near the end goes on at the start of
        // the ring.
        w = std::uint16_t((w + 1) % KX1_TERM_SIZE);
    }
    // The new index is stored once, after the last byte, and still under the lock.
    l.term_wr = w;
    // After exactly one full lap the write index is back where it was, so the index alone cannot
    // tell a lap from no text; the running total can.
    l.term_total += std::uint32_t(text.size());
}

// Every chunk the terminal would take now, a gap shown as "|".
std::vector<std::string> drain()
{
    std::vector<std::string> out;
    QByteArray chunk;
    bool gap = false;
    // The return value ends the loop, not an empty chunk: a zero byte that follows another zero
    // gives a chunk of no characters, and that one is kept as "".
    while (KX1term_take_chunk(chunk, gap))
        out.push_back((gap ? "|" : "") + chunk.toStdString());
    return out;
}

// A served drive as the windows see it (no threads run).
void drive_served(std::uint32_t alarm = 0)
{
    Qx.kx1.link.tx_state = 2;
    Qx.kx1.link.flags = KX1_LINK_CONNECTED | KX1_LINK_IDENTIFIED | KX1_LINK_COMPATIBLE;
    Qx.kx1.link.link_mode = 1;
    // The status record is filled under rec_lock, the flags above without it.
    std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
    Qx.kx1.link.stat.alarm = alarm;
}

// Bit 0x02 says that the drive's size is set; the checksum dialog tests turn it on or off through
// here.
void set_ident_flags(std::uint16_t flags)
{
    std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
    Qx.kx1.link.ident.flags = flags;
}
}  // namespace

TEST(Kx1Terminal, RingChunks)
{
    const std::string long_run(1000, 'x');
    struct Case {
        const char* name;
        std::uint16_t start;  // write index before the text
        std::string text;
        std::vector<std::string> chunks;
    };
    // The first text has its length given as 9 because it holds zeros: eight characters plus the
    // literal's own end zero, which closes the chunk "e". The second gives 490 + 490 + 20 = 1000.
    // The third, in a ring of 4200, puts "hel" at 4197..4199 and "lo" at 0 and 1, and must still
    // come out as one chunk.
    const Case cases[] = {
        {"zero bytes end chunks and are taken", 0, std::string("ab\0cd\0\0e", 9), {"ab", "cd", "", "e"}},
        {"runs are cut at 490", 0, long_run, {std::string(490, 'x'), std::string(490, 'x'), std::string(20, 'x')}},
        {"the ring wraps", 4197, "hello", {"hello"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_reset_globals();
        // The write index is moved before the reader is reset, so that reading begins at the
        // case's start and not at 0.
        Qx.kx1.link.term_wr = c.start;
        KX1term_reset_read();
        ring_put(c.text);
        EXPECT_EQ(drain(), c.chunks);
        EXPECT_TRUE(drain().empty());
    }
}

// The reader is behind by more than a lap: 5 bytes of "lost " and 4300 of the burst make 4305, of
// which the ring keeps the last 4200. Lost are "lost " and the first 100 letters of the burst.
TEST(Kx1Terminal, TextOvertakingTheReaderResumesAtTheOldestByteWithAMark)
{
    KX1term_reset_read();
    ring_put("lost ");
    // More than the ring holds since the last read: the oldest 4,200 bytes remain.
    std::string burst;
    // One letter per step, so the loop stops at 4300 bytes. The alphabet repeats every 26 letters
    // and 4200 is no multiple of 26, so a reader that is off by a whole lap would show different
    // letters.
    for (int i = 0; burst.size() < KX1_TERM_SIZE + 100; ++i)
        burst += char('a' + i % 26);
    ring_put(burst);
    const std::vector<std::string> chunks = drain();
    ASSERT_FALSE(chunks.empty());
    // The mark stands on the first chunk after the loss; it is stripped below so that the pieces
    // can be joined and compared.
    EXPECT_EQ(chunks[0][0], '|');
    std::string joined;
    for (const std::string& c : chunks)
        joined += c[0] == '|' ? c.substr(1) : c;
    EXPECT_EQ(joined, burst.substr(burst.size() - KX1_TERM_SIZE));
    // Reading goes on normally afterwards.
    ring_put("next");
    // No "|" here: the gap is reported once and does not stick to later text.
    EXPECT_EQ(drain(), std::vector<std::string>{"next"});
}

// Runs one terminal window through its states: link down, drive served, keys typed, the line cap,
// then the clear and close buttons. The text put in while the link is down stays in the ring and
// appears at the first refresh after the drive is served.
TEST(Kx1Terminal, ShowsDriveTextKeepsAThousandLinesAndNeverEchoesKeys)
{
    KX1term_create();
    KX1term_show();
    TKX1Form_terminal* t = KX1Form_terminal;
    ASSERT_NE(t, nullptr);
    // With the link down nothing is read and typing sends nothing.
    ring_put("<b>bold</b>\r\n");
    KX1term_refresh();
    EXPECT_TRUE(t->RichEdit_ser_rx->toPlainText().isEmpty());
    QTest::keyClicks(t->RichEdit_ser_rx, "ab");
    EXPECT_EQ(KX1ser_queue_count(), 0);
    EXPECT_TRUE(t->RichEdit_ser_rx->toPlainText().isEmpty());

    drive_served();
    {
        // The values are chosen to show each field's form: current is in hundredths, 1234 giving
        // "12.34", the others are shown as they are. Speed and turns can be negative, while
        // turn_pos 65000 would come out negative if it were taken as a signed 16-bit number.
        std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
        Qx.kx1.link.stat.speed = -1500;
        Qx.kx1.link.stat.current = 1234;
        Qx.kx1.link.stat.bar_value = 325;
        Qx.kx1.link.stat.turns = -7;
        Qx.kx1.link.stat.turn_pos = 65000;
    }
    KX1term_refresh();
    EXPECT_EQ(t->RichEdit_ser_rx->toPlainText(), "<b>bold</b>\n");  // plain text, carriage return dropped
    EXPECT_EQ(t->Panel_vel_disp->text(), "-1500");
    EXPECT_EQ(t->Panel_corr_disp->text(), "12.34");
    EXPECT_EQ(t->Panel_volt_disp->text(), "325");
    EXPECT_EQ(t->Panel_giri_disp->text(), "-7");
    EXPECT_EQ(t->Panel_offset_giro_disp->text(), "65000");

    QTest::keyClicks(t->RichEdit_ser_rx, "ab");
    EXPECT_EQ(KX1ser_queue_count(), 2);  // one command-1 frame per key
    EXPECT_EQ(t->RichEdit_ser_rx->toPlainText(), "<b>bold</b>\n");

    for (int i = 0; i < 1200; ++i) {
        ring_put("line " + std::to_string(i) + "\n");
        if (i % 100 == 99)
            KX1term_refresh();
    }
    EXPECT_LE(t->RichEdit_ser_rx->document()->blockCount(), KX1TERM_MAX_LINES);
    EXPECT_TRUE(t->RichEdit_ser_rx->toPlainText().contains("line 1199\n"));
    EXPECT_FALSE(t->RichEdit_ser_rx->toPlainText().contains("line 1\n"));

    t->SpeedButton9->click();
    EXPECT_TRUE(t->RichEdit_ser_rx->toPlainText().isEmpty());
    // Closing by this button hides the window and clears KX1term_shown; the object lives on until
    // KX1term_destroy.
    t->SpeedButton8->click();
    EXPECT_FALSE(t->isVisible());
    EXPECT_FALSE(KX1term_shown);
    KX1term_destroy();
    // No link thread runs here, so the two key frames are still queued.
    KX1ser_queue_clear();
}

TEST(Kx1Terminal, FrameRate)
{
    // Replies per second, rounded to the nearest: 20 in 200 ms are 100, and 1 in 151 ms is 1000 /
    // 151 = 6.62, so 7.
    EXPECT_EQ(KX1term_rate(20, 200), 100);
    EXPECT_EQ(KX1term_rate(1, 151), 7);  // 6.62 rounds up
    EXPECT_EQ(KX1term_rate(0, 300), 0);

    TestClock clock;
    KX1term_create();
    drive_served();
    KX1term_tick();  // the first computation starts the interval
    // Set after the first tick, since a computation sets the counter back to 0.
    Qx.kx1.link.reply_count = 20;
    clock.advance(150);
    KX1term_tick();  // not more than 150 ms: nothing computed
    EXPECT_EQ(Qx.kx1.link.reply_count.load(), 20);
    // Now 200 ms have passed since the first tick. The skipped tick did not restart the interval,
    // so the 20 replies count over all of it: 20 * 1000 / 200 = 100.
    clock.advance(50);
    KX1term_tick();
    EXPECT_EQ(KX1term_current_rate(), 100);
    EXPECT_EQ(Qx.kx1.link.reply_count.load(), 0);
    KX1term_destroy();
}

TEST(Kx1Monitor, TemperaturesAndQueries)
{
    SetDat.language = 2;
    KX1monitor_i2t_show();
    TKX1Form_monitor_I2t* m = KX1Form_monitor_I2t;
    ASSERT_NE(m, nullptr);
    // The window's own timer is stopped so that each tick is called by hand and the queued queries
    // can be counted exactly.
    m->Timer_check_i2t->stop();
    EXPECT_EQ(m->windowTitle(), "Monitor I2t");
    EXPECT_EQ(m->GroupBox_I2t_drive->title(), QString::fromUtf8("Température Variateur"));
    EXPECT_EQ(m->BitBtn_close->text(), "Fermer");

    auto set_temps = [](std::uint8_t drive, std::uint8_t motor) {
        std::lock_guard<std::mutex> g(Qx.kx1.link.rec_lock);
        Qx.kx1.link.drv.temp[0] = drive;
        Qx.kx1.link.drv.temp[1] = motor;
    };
    // Not compatible: dashes, no query.
    set_temps(0, 230);
    m->Timer_check_i2tTimer();
    EXPECT_EQ(m->Panel_I2t_drive->text(), QString::fromUtf8("----- °"));
    EXPECT_EQ(KX1ser_queue_count(), 0);
    drive_served();
    m->Timer_check_i2tTimer();
    // The text is the byte plus 25: 0 gives 25 and 230 gives 255.
    EXPECT_EQ(m->Panel_I2t_drive->text(), QString::fromUtf8("25 °"));
    EXPECT_EQ(m->Panel_I2t_motore->text(), QString::fromUtf8("255 °"));
    EXPECT_EQ(KX1ser_queue_count(), 1);
    // Ten frames queued: no further query.
    for (int i = 0; i < 9; ++i)
        KX1ser_send_cmd(5);
    m->Timer_check_i2tTimer();
    EXPECT_EQ(KX1ser_queue_count(), 10);
    // The same byte is drawn again after the link was incompatible for a while.
    Qx.kx1.link.flags = 0;
    m->Timer_check_i2tTimer();
    drive_served();
    m->Timer_check_i2tTimer();
    EXPECT_EQ(m->Panel_I2t_drive->text(), QString::fromUtf8("25 °"));
    // Closing hides it; it is kept.
    m->BitBtn_close->click();
    EXPECT_FALSE(m->isVisible());
    EXPECT_EQ(KX1Form_monitor_I2t, m);
    KX1monitor_i2t_destroy();
    KX1ser_queue_clear();
}

// An image from a file may belong to another drive. The test spoils the fields that must not be
// taken over, then checks that KX1e2p_make_own sets the marks, puts in the given size (3 in place
// of 5), clears bytes 3..19 and makes the check fit again.
TEST(Kx1Recovery, FileImageMadeTheDrivesOwn)
{
    _Kx1_Par img{};
    KX1init_drive_data_for(img, 1, 0, 0, 0);
    std::uint8_t* b = kx1par_bytes(img);
    for (int i = 3; i < 20; ++i)
        b[i] = std::uint8_t(0x40 + i);  // an alarm memory from another drive
    b[1] = 0;
    b[2] = 5;
    img.marker_a5a5 = 0;
    // An ordinary field is changed as well: it must survive, and it makes the old check stale, so
    // the check has to be computed after all other changes.
    img.high_current = 0x1234;
    KX1e2p_make_own(img, 3);
    EXPECT_EQ(b[1], 0x55);
    EXPECT_EQ(b[2], 3);
    for (int i = 3; i < 20; ++i)
        EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[2408], 0xA5);
    EXPECT_EQ(b[2409], 0xA5);
    // The check in byte 0 is the XOR of the remaining bytes, so the XOR over the whole image, byte
    // 0 included, is 0.
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < KX1_PAR_SIZE; ++i)
        x ^= b[i];
    EXPECT_EQ(x, 0);
    // In the drive's byte order the check still holds and fields are high byte first.
    _Kx1_Par drive = img;
    KX1swap_drive_data(drive);
    // Swapping bytes inside a field changes their order but not their XOR, so the same check byte
    // serves both byte orders.
    EXPECT_EQ(kx1par_check(drive), kx1par_bytes(drive)[0]);
    EXPECT_EQ(kx1par_bytes(drive)[KX1_OFF(high_current)], 0x12);
    EXPECT_EQ(kx1par_bytes(drive)[KX1_OFF(high_current) + 1], 0x34);
}

namespace {
// A checksum dialog shown against a served drive without threads; sends are caught.
class Kx1RecoveryDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        // The tests look sizes up in the sorted lists, so these are built first.
        KX1size_sort_lists();
        Qx.kx1.main.drive_type = 787544;
        Qx.kx1.link.size_list = 0;
        drive_served(0x01);
        // Any send dialog is answered at once; its title is kept.
        QObject::connect(&catcher, &QTimer::timeout, [this] {
            if (KX1Form_send_drive) {
                sent_title = KX1Form_send_drive->Panel_dat_send->text();
                whole_image = KX1Form_send_drive->whole_image;
                KX1Form_send_drive->reject();
            }
        });
        catcher.start(5);
    }
    void TearDown() override
    {
        delete d;
        KX1ser_queue_clear();
    }
    // Makes the dialog for a drive of the given size code and voltage class. The main data and the
    // identification are filled before the dialog is constructed, and its timer is stopped so that
    // it changes nothing between two checks.
    void open(std::uint8_t size, std::uint8_t vclass, bool size_set)
    {
        Qx.kx1.main.default_size = size;
        Qx.kx1.main.default_class = vclass;
        set_ident_flags(size_set ? 0x02 : 0);
        d = new TKX1Form_e2p_chks(nullptr);
        d->show();
        d->Timer_com->stop();
    }
    TKX1Form_e2p_chks* d = nullptr;
    QTimer catcher;
    QString sent_title;
    bool whole_image = false;
};
}  // namespace

TEST_F(Kx1RecoveryDialog, DriveSizeShownAndDefaultsOfItsSizeAndClass)
{
    open(2, 1, true);
    EXPECT_EQ(d->windowTitle(), "E2p checksum error");
    EXPECT_FALSE(d->GroupBox_password_parametri->isVisible());
    EXPECT_FALSE(d->BitBtn_conferma_taglia->isVisible());
    EXPECT_FALSE(d->Panel_taglia_corrente->isEnabled());
    EXPECT_EQ(d->StringGrid_taglia_corrente->rowCount(), 7);
    const std::uint16_t pos = KX1size_find_index(0, 2);
    // Row 0 of the grid is no size: list position pos is on row pos + 1, which is also the number
    // shown in the brackets. The size code 2 is not a position; KX1size_find_index turns it into
    // one.
    EXPECT_EQ(d->StringGrid_taglia_corrente->selectedRow(), pos + 1);
    EXPECT_EQ(d->Panel_num_taglia_impostata->text(), QStringLiteral(" [ %1\u00B0 ] ").arg(pos + 1));
    EXPECT_EQ(d->Panel_nome_taglia_impostata->text(), QString::fromLatin1(KX1size_sorted(0)[pos].rec.name) + " ");
    EXPECT_EQ(d->Edit_Password->text(), "*********");

    d->BitBtn_carica_default->click();
    EXPECT_EQ(sent_title, "Load Data Default");
    EXPECT_TRUE(whole_image) << "the drive send dialog, whole image with its size code";
    _Kx1_Par expected{};
    KX1init_drive_data(expected, 2, 1);
    // Image 5 holds the data in the program's byte order, image 6 the same data in the drive's
    // order, ready to send.
    EXPECT_EQ(std::memcmp(&Qx.kx1.par[5], &expected, KX1_PAR_SIZE), 0);
    KX1swap_drive_data(expected);
    EXPECT_EQ(std::memcmp(&Qx.kx1.par[6], &expected, KX1_PAR_SIZE), 0);
    // The transfer runs to the end of the image, past byte 2407 and so with the marker at 2408 and
    // 2409.
    EXPECT_EQ(Qx.kx1.link.xfer.end.load(), KX1_PAR_SIZE);
}

TEST_F(Kx1RecoveryDialog, SizeOrClassOutsideTheListIsRefused)
{
    struct Case {
        std::uint8_t size, vclass;
        bool shown;
    };
    // Codes 6 and 200 are in no row, so nothing is selected and the names are dashes. Size 1 with
    // class 2 is a known size and is shown, but its class is refused all the same when the
    // defaults are loaded.
    for (const Case c : {Case{6, 0, false}, Case{200, 0, false}, Case{1, 2, true}}) {
        SCOPED_TRACE(int(c.size) * 10 + c.vclass);
        open(c.size, c.vclass, true);
        EXPECT_EQ(d->StringGrid_taglia_corrente->selectedRow(), c.shown ? KX1size_find_index(0, c.size) + 1 : -1);
        if (!c.shown) {
            EXPECT_EQ(d->Panel_num_taglia_impostata->text(), "---");
            EXPECT_EQ(d->Panel_nome_taglia_impostata->text(), "------");
        }
        {
            ExpectMessages bad({"Invalid drive size or voltage class!"}, UI_ID_OK, ExpectMessages::Required);
            d->BitBtn_carica_default->click();
        }
        // An empty title means that no send dialog was opened.
        EXPECT_TRUE(sent_title.isEmpty());
        // open() overwrites the pointer, so the dialog goes here; it is set to null because
        // TearDown deletes it too.
        delete d;
        d = nullptr;
    }
}

// Without a stored size the dialog is unlocked in two steps: the right code enables the confirm
// button, and a confirmed row enables the two load buttons.
TEST_F(Kx1RecoveryDialog, LostSizeNeedsTheServiceCodeAndAConfirmedSize)
{
    ScratchDir store;  // the access-code store lives beside the settings
    Qx.cm.settings_path = store.file("set_dat.dat");
    test_service_switch("-Y");
    open(0, 0, false);
    EXPECT_TRUE(d->GroupBox_password_parametri->isVisible());
    EXPECT_TRUE(d->BitBtn_conferma_taglia->isVisible());
    EXPECT_FALSE(d->BitBtn_conferma_taglia->isEnabled());
    EXPECT_FALSE(d->BitBtn_carica_default->isEnabled());
    EXPECT_FALSE(d->BitBtn_load_dati_drive->isEnabled());
    EXPECT_EQ(d->Panel_num_taglia_impostata->text(), "---");

    d->Edit_Password->setText("wrong");
    {
        ExpectMessages wrong({"Incorrect Password !"}, UI_ID_OK, ExpectMessages::Required);
        d->BitBtn_verifica->click();
    }
    EXPECT_FALSE(d->BitBtn_conferma_taglia->isEnabled());
    d->Edit_Password->setText("test-service-code");
    {
        ExpectMessages ok({"Correct Password !"}, UI_ID_OK, ExpectMessages::Required);
        d->BitBtn_verifica->click();
    }
    ASSERT_TRUE(d->BitBtn_conferma_taglia->isEnabled());
    // Grid row 4 is entry 3 of the sorted list and is shown as number 4.
    d->StringGrid_taglia_corrente->setSelectedRow(4);
    const _Kx1_Size_Sorted& row = KX1size_sorted(0)[3];
    {
        ExpectMessages set({QString("Set size: ") + QString::fromLatin1(row.rec.name)}, UI_ID_OK,
                           ExpectMessages::Required);
        d->BitBtn_conferma_taglia->click();
    }
    EXPECT_EQ(d->Panel_num_taglia_impostata->text(), QString::fromUtf8(" [ 4° ] "));
    EXPECT_TRUE(d->BitBtn_carica_default->isEnabled());
    EXPECT_TRUE(d->BitBtn_load_dati_drive->isEnabled());
    d->BitBtn_carica_default->click();
    // What goes into the image is the row's own size code, row.index, not its position in the
    // list.
    EXPECT_EQ(Qx.kx1.par[5].drive_size, row.index);  // the confirmed row's size code
    // The path points into this test's scratch directory and must not outlive it.
    Qx.cm.settings_path.clear();
}

TEST_F(Kx1RecoveryDialog, FileLoadGoesThroughTheReaderAndClosingDisconnects)
{
    ScratchDir dir;
    const QString path = QString::fromStdString(dir.file("drive.ivt"));
    // An empty file will do: only its path is used, because the reader is replaced below.
    QFile(path).open(QIODevice::WriteOnly);
    ui_set_file_hook([&](const UiFileRequest&) { return path; });
    int reads = 0;
    // The reader is global and its replacement refers to locals of this test, so the original is
    // kept and put back before the test ends.
    const auto reader = KX1e2p_read_drive_file;
    KX1e2p_read_drive_file = [&](QWidget*, const QString& p, _Kx1_Par& img) {
        ++reads;
        EXPECT_EQ(p, path);
        // The file's image is made for size 4 while the drive is size 1, and it carries a head
        // text. The send must hold size 1, no head text and a check that fits the changed bytes.
        KX1init_drive_data(img, 4, 0);
        img.drive_size = 4;
        img.head_text[0] = 'X';
        return true;
    };
    open(1, 0, true);
    d->BitBtn_load_dati_drive->click();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(sent_title, "Load data from file");
    EXPECT_EQ(Qx.kx1.par[5].drive_size, 1);  // the drive's size, not the file's
    EXPECT_EQ(Qx.kx1.par[5].head_text[0], 0);
    EXPECT_EQ(kx1par_check(Qx.kx1.par[5]), Qx.kx1.par[5].check);
    KX1e2p_read_drive_file = reader;
    ui_set_file_hook(nullptr);

    // Closed while the error is still reported: the drive is disconnected.
    d->BitBtn_close->click();
    // The alarm 0x01 from SetUp is still set, so closing drops the connection. After a repair the
    // dialog leaves it up, as InjectedChecksumErrorIsRepaired checks.
    EXPECT_FALSE(Qx.kx1.link.flags & KX1_LINK_CONNECTED);
}

TEST(Kx1OffsetDialog, MessageByAlarmAndDisconnectOnClose)
{
    struct Case {
        std::uint32_t alarm;
        unsigned language;
        const char* text;
    };
    // Bit 0x00000002 stands for the offset currents and 0x00100000 for the Eprom. The first case
    // has both, so its message names both; the others have one each. The languages are 1 English,
    // 0 Italian and 2 French.
    const Case cases[] = {
        {0x00100002, 1, "Error: Offset currents, Eprom. Contact support!"},
        {0x00000002, 0, "Errore: Offset correnti. Contattare assistenza!"},
        {0x00100000, 2, "Error: Eprom. Contacter le support!"},
    };
    for (const Case& c : cases) {
        SetDat.language = std::uint8_t(c.language);
        drive_served(c.alarm);
        TKX1Form_e2p_offset_er d(nullptr);
        d.show();
        EXPECT_EQ(d.Panel_str_e2p_chk_er_line2->text(), c.text);
        d.Timer_comTimer();
        EXPECT_EQ(d.Panel_str_e2p_chk_er_line1->text(), c.language == 1 ? "ALARM" : c.language ? "ALARME" : "ALLARME");
        Qx.kx1.link.flags = 0;
        d.Timer_comTimer();
        EXPECT_EQ(d.Panel_str_e2p_chk_er_line2->text(), "-----");
        // The drive is served again so that there is a connection for close() to drop.
        drive_served(c.alarm);
        d.close();
        EXPECT_FALSE(Qx.kx1.link.flags & KX1_LINK_CONNECTED);
    }
}

namespace {
// The main window against the simulated drive on a pty.
class Kx1ServiceSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The paths are set before the settings are saved, so that the file is written into the
        // scratch directory.
        Qx.cm.working_folder = dir.path();
        Qx.cm.settings_path = dir.file("set_dat.dat");
        SetDat.family = 0;
        SetDat.language = 1;
        utx_save_settings();
    }
    void TearDown() override
    {
        // The window goes first, while the simulated drive it is connected to is still served.
        delete w;
        for (const std::string& p : ports)
            kx1sim_stop_pty(p);
        Qx.cm.settings_path.clear();
    }
    void connect_drive()
    {
        ports.push_back(kx1sim_serve_pty(sim));
        w = new TKX1Form_main(nullptr);
        w->show();
        // Both timers are stopped: run_until calls the communication tick itself, and the control
        // tick, which can open a modal dialog, runs only where a test calls it.
        w->Timer_com->stop();
        w->Timer_ctrl->stop();
        Qx.kx1.link.last_enum = 0;
        // The list is filled first, so that the new pty is an entry that can be selected by its
        // name.
        KX1ser_check_ports(w->ComboBox_porta_com, nullptr);
        w->ComboBox_porta_com->setCurrentText(QString::fromStdString(ports.back()));
        w->BitBtn_connect->click();
        ASSERT_TRUE(run_until([] { return Qx.kx1.link.image_flags & KX1_IMG_READY; }));
    }
    // Connected, and the drive's alarms `bits` arrived with its status: the window's
    // check opens its dialog now.
    void connect_drive_with_alarm(std::uint32_t bits)
    {
        connect_drive();
        // The image can be ready before a status with the alarm has come; without this wait the
        // control tick could find no alarm and open nothing.
        ASSERT_TRUE(run_until([bits] { return (KX1ser_stat().alarm & bits) != 0; }));
    }
    bool run_until(const std::function<bool()>& done, int ms = 15000)
    {
        // Each round ticks the main window once and then asks done(), so the condition sees what
        // that tick brought; it gives up after ms milliseconds.
        return pump_until(
            [&] {
                w->Timer_comTimer();
                return done();
            },
            ms);
    }
    ScratchDir dir;
    Kx1Sim sim;
    TKX1Form_main* w = nullptr;
    std::vector<std::string> ports;
};
}  // namespace

TEST_F(Kx1ServiceSim, TerminalAndMonitorOnTheDrive)
{
    test_service_switch("-J");
    connect_drive();
    // The menu item stays hidden, also in the debug service mode.
    EXPECT_TRUE(w->Menu_Monitor->menuAction()->isVisible());
    EXPECT_FALSE(w->Menu_Terminal->isVisible());
    KX1term_show();
    ASSERT_TRUE(KX1Form_terminal && KX1Form_terminal->isVisible());
    {
        // The simulated drive runs alongside the test, so its fields are read and written under
        // its mutex.
        std::lock_guard<std::mutex> g(sim.m);
        std::vector<std::uint8_t> m;
        const char fmt[] = "U=%d\n";
        // sizeof counts the end zero too, so the format goes out as 6 bytes closed by a zero, and
        // the number 48 follows it as an argument. The terminal shows the two put together.
        m.assign(fmt, fmt + sizeof fmt);
        Kx1Sim::msg_int(m, 48);
        sim.texts.push_back(m);
    }
    ASSERT_TRUE(run_until([] { return KX1Form_terminal->RichEdit_ser_rx->toPlainText() == "U=48\n"; }));
    QTest::keyClicks(KX1Form_terminal->RichEdit_ser_rx, "hi");
    ASSERT_TRUE(run_until([&] {
        std::lock_guard<std::mutex> g(sim.m);
        return sim.keys == "hi";
    }));
    ASSERT_TRUE(run_until([] { return KX1term_current_rate() > 0; }));

    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.temps[0] = 30;
        sim.temps[1] = 0;
    }
    w->Menu_MonitorI2t->trigger();
    ASSERT_NE(KX1Form_monitor_I2t, nullptr);
    // The same offset of 25 as in the monitor test: 30 gives 55, and 0 gives 25.
    ASSERT_TRUE(run_until([] { return KX1Form_monitor_I2t->Panel_I2t_drive->text() == QString::fromUtf8("55 °"); }));
    EXPECT_EQ(KX1Form_monitor_I2t->Panel_I2t_motore->text(), QString::fromUtf8("25 °"));
}

TEST_F(Kx1ServiceSim, InjectedChecksumErrorIsRepaired)
{
    {
        std::lock_guard<std::mutex> g(sim.m);
        // Set before connecting. With the size known, the dialog can load the defaults without the
        // service code.
        sim.ident_flags = 0x02;  // the drive's size is set
        sim.alarm = 0x01;
    }
    connect_drive_with_alarm(0x01);
    std::vector<QString> lines;
    bool closed_connected = false;
    bool started = false;
    QTimer driver;
    // The control tick below blocks while the dialog is open, so this timer plays both the link's
    // ticks and the user. The send dialog lies over the checksum dialog, so it is served first and
    // the tick ends there.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        w->Timer_comTimer();
        if (TKX1Form_send_drive* s = KX1Form_send_drive) {
            // The user starts the send and closes the dialog once the drive has it.
            if (!started && s->BitBtn_send_all->isEnabled()) {
                started = true;
                s->BitBtn_send_all->click();
            } else if (started && !s->sending) {
                s->BitBtn_close->click();
            }
            return;
        }
        TKX1Form_e2p_chks* d = KX1Form_e2p_chks;
        if (!d)
            return;
        d->Timer_comTimer();
        const QString text = d->Panel_str_e2p_chk_er->text();
        // Only a changed text is added, so the list holds the sequence of messages and not one
        // entry per tick.
        if (lines.empty() || lines.back() != text)
            lines.push_back(text);
        if (text == "E2prom ok") {
            closed_connected = true;
            d->BitBtn_close->click();
        } else if (d->BitBtn_carica_default->isEnabled() && lines.size() == 1) {
            // The send dialog is modal: clicked after this tick, so that ticks go on.
            QTimer::singleShot(0, d, [d] { d->BitBtn_carica_default->click(); });
        }
    });
    driver.start(30);
    QTimer guard;
    guard.setSingleShot(true);
    // If the repair never ends, both dialogs are rejected after 30 s, the upper one first. The
    // control tick then returns and the checks fail instead of the test hanging.
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (KX1Form_send_drive)
            KX1Form_send_drive->reject();
        if (KX1Form_e2p_chks)
            KX1Form_e2p_chks->reject();
    });
    guard.start(30000);
    w->Timer_ctrlTimer();  // opens the dialog modally and returns when it closed
    driver.stop();
    EXPECT_TRUE(closed_connected);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "E2prom ok");
    EXPECT_TRUE(Qx.kx1.link.flags & KX1_LINK_CONNECTED);
    std::lock_guard<std::mutex> g(sim.m);
    EXPECT_EQ(sim.alarm & 1, 0u);
    _Kx1_Par expected{};
    KX1init_drive_data(expected, Qx.kx1.main.default_size, Qx.kx1.main.default_class);
    KX1swap_drive_data(expected);
    // Bytes 0..19 are left out of the comparison: they hold the check, the size code and the alarm
    // memory. From byte 20 on, the drive must have stored exactly the defaults in its own byte
    // order.
    EXPECT_EQ(std::memcmp(sim.stored + 20, kx1par_bytes(expected) + 20, KX1_PAR_SIZE - 20), 0);
}

TEST_F(Kx1ServiceSim, OffsetErrorDialogClosesWhenTheDriveIsLost)
{
    {
        std::lock_guard<std::mutex> g(sim.m);
        sim.alarm = 0x00000002;
    }
    connect_drive_with_alarm(0x02);
    bool seen = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        w->Timer_comTimer();
        // The drive falls silent only once the dialog is seen open, so that the dialog has to
        // react to the loss.
        if (KX1Form_e2p_offset_er && !seen) {
            seen = true;
            sim.silent = 1000000;  // the drive stops answering
        }
    });
    driver.start(30);
    // Nothing in this test closes the dialog, so the call returns only when the dialog closes by
    // itself; the driver's ticks go on meanwhile and let the main window notice the lost drive.
    w->Timer_ctrlTimer();
    driver.stop();
    EXPECT_TRUE(seen);
    EXPECT_EQ(KX1Form_e2p_offset_er, nullptr);
}
