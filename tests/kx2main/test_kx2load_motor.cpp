// Motor data editor: which motor files load, the write/read round trip, the bit-sum
// rule of the absolute encoder, change tracking with Save as, and the send of the
// motor block to the simulated drive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPixmap>
#include <cstring>
#include <memory>
#include <vector>

#include "core/Globvar.h"
#include "core/Utx.h"
#include "kx2/files/KX2send_drive.h"
#include "kx2/files/Kx2files.h"
#include "kx2/main/KX2load_motor.h"
#include "kx2/main/KX2main.h"
#include "kx2/main/KX2main_menus.h"
#include "model/Kx2init.h"
#include "platform/Usb.h"
#include "sim/Kx2sim.h"
#include "testutil.h"
#include "usb_listed.h"

namespace {

const QString corrupt = QStringLiteral("Corrupted Data or Invalid File !");
const QString incompatible = QStringLiteral("Incompatible data file!");

struct FileSpec {
    std::size_t size = KX2MOTOR_FILE_SIZE;
    std::uint8_t line = 6;
    const char* name = "BRANOL VEX";
    bool unterminated = false;
    std::uint8_t major = 4, minor = 11;
    std::uint8_t kind = 2;
    bool bad_xor = false;
};

// A motor file as the program writes it, changed as the case says; its motor block
// holds the byte pattern k & 0xFF.
QString make_file(const ScratchDir& dir, const char* file_name, const FileSpec& s)
{
    std::vector<std::uint8_t> b(s.size, 0);
    auto put = [&](std::size_t i, std::uint8_t v) {
        if (i < b.size())
            b[i] = v;
    };
    put(1, s.line);
    for (std::size_t i = 0; i < 15; ++i)
        put(2 + i, s.unterminated ? 'X' : i < std::strlen(s.name) ? std::uint8_t(s.name[i]) : 0);
    put(17, s.major);
    put(18, s.minor);
    put(19, s.kind);
    for (std::size_t k = 0; k < KX2MOTOR_BLOCK_SIZE; ++k)
        put(28 + k, std::uint8_t(k * 7 + 3));
    std::uint8_t x = 0;
    for (std::size_t i = 1; i < b.size(); ++i)
        x ^= b[i];
    if (!b.empty())
        b[0] = std::uint8_t(s.bad_xor ? x ^ 1 : x);
    const QString path = QString::fromStdString(dir.file(file_name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(b.data()), qint64(b.size()));
    return path;
}

class Kx2MotorEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDat.language = 1;
        KX2ver_set_id_version();
        KX2drv_id_select(1);  // BRANOL VEX
        Qx.cm.motor_folder = dir.path();
    }
    void TearDown() override
    {
        form.reset();
        ui_set_file_hook(nullptr);
    }
    // The editor shown on the working block, as the main window opens it.
    TKX2Form_load_motor* open_editor()
    {
        std::memcpy(Qx.kx2.motor_saved, Qx.kx2.motor_block, KX2MOTOR_BLOCK_SIZE);
        form = std::make_unique<TKX2Form_load_motor>(nullptr);
        form->show();
        return form.get();
    }

    ScratchDir dir;
    std::unique_ptr<TKX2Form_load_motor> form;
};

// Which files load: exactly a motor file's size with all bytes XOR 0, kind 2, the
// current line and type name (ended inside its 15 bytes), data version 4.x.
TEST_F(Kx2MotorEditor, FileAcceptance)
{
    struct Case {
        const char* name;
        FileSpec spec;
        QString message;  // empty: loads
    } cases[] = {
        {"motor file 4.11", {}, {}},
        {"version 4.00", {.major = 4, .minor = 0}, {}},
        {"version 4.99", {.major = 4, .minor = 99}, {}},
        {"version 5.00", {.major = 5, .minor = 0}, incompatible},
        {"version 3.05", {.major = 3, .minor = 5}, incompatible},
        {"one byte more", {.size = 1113}, corrupt},
        {"one byte less", {.size = 1111}, corrupt},
        {"empty", {.size = 0}, corrupt},
        {"bad check byte", {.bad_xor = true}, corrupt},
        {"drive file kind", {.kind = 1}, corrupt},
        {"unterminated type name", {.unterminated = true}, incompatible},
        {"other type name", {.name = "BRANOL"}, incompatible},
        {"QEM file", {.line = 7, .name = "QEM"}, incompatible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(Qx.kx2.motor_block, 0xAA, KX2MOTOR_BLOCK_SIZE);
        Qx.kx2.motor_file_name.clear();
        const QString path = make_file(dir, "m.mot", c.spec);
        bool ok;
        {
            ExpectMessages box(c.message.isEmpty() ? QStringList{} : QStringList{c.message}, UI_ID_OK,
                               c.message.isEmpty() ? ExpectMessages::Optional : ExpectMessages::Required);
            ok = KX2motor_open_file(nullptr, path, Qx.kx2.motor_block);
        }
        EXPECT_EQ(ok, c.message.isEmpty());
        if (ok) {
            EXPECT_EQ(Qx.kx2.motor_block[0], 3);
            EXPECT_EQ(Qx.kx2.motor_block[1083], std::uint8_t(1083 * 7 + 3));
            EXPECT_EQ(Qx.kx2.motor_file_name, path.toStdString());
        } else {
            EXPECT_EQ(Qx.kx2.motor_block[0], 0xAA) << "a refused file changed the block";
            EXPECT_TRUE(Qx.kx2.motor_file_name.empty());
        }
    }
}

// What the writer writes, the reader loads back unchanged.
TEST_F(Kx2MotorEditor, WriteReadRoundTrip)
{
    std::uint8_t block[KX2MOTOR_BLOCK_SIZE];
    for (std::size_t k = 0; k < sizeof block; ++k)
        block[k] = std::uint8_t(k * 13 + 1);
    const QString path = QString::fromStdString(dir.file("r.mot"));
    KX2main_write_motor_file(path, block);
    std::uint8_t file[KX2MOTOR_FILE_SIZE];
    std::uint8_t version[2] = {};
    ASSERT_TRUE(KX2motor_read(path, file, sizeof file, version));
    EXPECT_EQ(version[0], 4);
    EXPECT_EQ(version[1], 11);
    EXPECT_EQ(file[19], 2);
    ASSERT_TRUE(KX2motor_open_file(nullptr, path, Qx.kx2.motor_block));
    EXPECT_EQ(std::memcmp(Qx.kx2.motor_block, block, sizeof block), 0);
}

// The single-turn and multi-turn bits may not add up to more than 31: 20 + 12 is
// refused with the sum warning, 19 + 12 accepted; the rule reads the working block.
TEST_F(Kx2MotorEditor, BitSumRule)
{
    KX2init_motor_block(Qx.kx2.motor_block);
    std::uint16_t multi = 12;
    std::memcpy(Qx.kx2.motor_block + (210 - 196), &multi, 2);
    std::uint16_t single = 10;
    std::memcpy(Qx.kx2.motor_block + (208 - 196), &single, 2);
    TKX2Form_load_motor* f = open_editor();
    MemoUpDwx<std::uint16_t>* e = f->edit_at(208);
    ASSERT_TRUE(e);
    auto type = [e](const char* text) {
        e->memo->setText(QString::fromLatin1(text));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(e->memo, &press);
    };
    type("20");
    EXPECT_EQ(*e->bound, 10);
    ASSERT_TRUE(f->Timer_chk->isActive());
    {
        ExpectMessages sum({QStringLiteral("The sum of 'Bit single-turn'  and  'Bit multi-turn'\n must not exceed the "
                                           "value 31!")},
                           UI_ID_OK, ExpectMessages::Required);
        f->Timer_chkTimer();
    }
    EXPECT_FALSE(f->Timer_chk->isActive());
    type("19");
    EXPECT_EQ(*e->bound, 19);
    EXPECT_FALSE(f->Timer_chk->isActive());
}

// A change lights "Modified" and enables Save; Save as writes the file and clears it.
TEST_F(Kx2MotorEditor, ChangeTrackingAndSaveAs)
{
    KX2init_motor_block(Qx.kx2.motor_block);
    TKX2Form_load_motor* f = open_editor();
    f->Timer_runTimer();
    EXPECT_FALSE(KX2motor_changed());
    EXPECT_FALSE(f->BitBtn_salva_dati_motor->isEnabled());
    MemoUpDwx<std::uint16_t>* speed = f->edit_at(220);
    speed->memo->setText("1234");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(speed->memo, &press);
    f->Timer_runTimer();
    EXPECT_TRUE(KX2motor_changed());
    EXPECT_TRUE(f->BitBtn_salva_dati_motor->isEnabled());

    const QString path = QString::fromStdString(dir.file("saved.mot"));
    ui_set_file_hook([path](const UiFileRequest&) { return path; });
    f->Menu_Save_asClick();
    EXPECT_FALSE(KX2motor_changed());
    EXPECT_FALSE(f->BitBtn_salva_dati_motor->isEnabled());
    EXPECT_EQ(Qx.kx2.motor_file_name, path.toStdString());
    EXPECT_EQ(QFileInfo(path).size(), qint64(KX2MOTOR_FILE_SIZE));
    std::memset(Qx.kx2.motor_block, 0, KX2MOTOR_BLOCK_SIZE);
    ASSERT_TRUE(KX2motor_open_file(nullptr, path, Qx.kx2.motor_block));
    std::uint16_t v;
    std::memcpy(&v, Qx.kx2.motor_block + (220 - 196), 2);
    EXPECT_EQ(v, 1234);
}

// Layout by motor type and the texts of each language; with VANTREL_SHOT_DIR set the
// pictures are saved there.
TEST_F(Kx2MotorEditor, PicturesOfEveryType)
{
    const QString dir_out = qEnvironmentVariable("VANTREL_SHOT_DIR");
    SetDat.kx2_flags = 2 << 3;  // QEM: all five types and the resolver
    for (std::uint16_t type = 0; type < 5; ++type)
        for (int lang : {0, 1, 2}) {
            SCOPED_TRACE(type);
            SetDat.language = std::uint8_t(lang);
            KX2init_motor_block(Qx.kx2.motor_block);
            std::memcpy(Qx.kx2.motor_block + (218 - 196), &type, 2);
            const std::uint16_t feedback = type;  // a different feedback sheet each time
            std::memcpy(Qx.kx2.motor_block + (242 - 196), &feedback, 2);
            TKX2Form_load_motor* f = open_editor();
            EXPECT_EQ(f->ComboBox_motor_type->count(), 5);
            EXPECT_EQ(f->ComboBox_motor_type->currentIndex(), type);
            EXPECT_EQ(f->PageControl_mot->currentWidget() == f->TabSheet_set_dati_II, type >= 3);
            if (type >= 3) {
                EXPECT_EQ(f->PageControl_asincrono->currentWidget(),
                          type == 3 ? f->TabSheet_Asincrono_V_Hz : f->TabSheet_Asincrono_FOC);
            }
            EXPECT_EQ(f->PageControl_feedback_type->currentIndex(), feedback);
            const QPixmap shot = f->grab();
            ASSERT_FALSE(shot.isNull());
            if (!dir_out.isEmpty())
                shot.save(dir_out + QStringLiteral("/editor_type%1_lang%2.png").arg(type).arg(lang));
            form.reset();
        }
}

// ---- send to the simulated drive ---------------------------------------------------------

class Kx2MotorSend : public Kx2MotorEditor {
protected:
    void SetUp() override
    {
        Kx2MotorEditor::SetUp();
        setenv("VANTREL_DRIVESIM_DIR", sdir.path().c_str(), 1);
        ui_set_file_hook([](const UiFileRequest&) { return QString(); });
        Qx.cm.working_folder = sdir.path();
        Qx.cm.settings_path = sdir.file("set_dat.dat");
        SetDat = _Set_Dat{};
        SetDat.family = 1;
        SetDat.language = 1;
        SetDat.main_width = 1100;
        SetDat.main_height = 760;
        utx_save_settings();
        sim = std::make_unique<Kx2Sim>(1);
        server = std::make_unique<Kx2SimServer>(*sim, "kx2motor_send");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        w = new TKX2Form_main(nullptr);
        KX2main_connect_commands(w);
        w->show();
        ASSERT_TRUE(pump_until([&] { return usb_drive_listed(w->ComboBox_usb_com); }));
        KX2main_BitBtn_connectClick(w);
        ASSERT_TRUE(pump_until([] { return (Qx.kx2.link.image_flags.load() & IMG_READY) != 0; }, 30000));
        const std::uint64_t served = sim->served.load();
        ASSERT_TRUE(pump_until([&] { return sim->served.load() >= served + 6; }, 30000));  // a few status steps
    }
    void TearDown() override
    {
        form.reset();
        if (w) {
            ExpectMessages save([](const UiMessage&) { return true; }, UI_ID_NO);
            w->close();
            delete w;
        }
        server.reset();
        sim.reset();
        Qx.cm.settings_path.clear();
        Kx2MotorEditor::TearDown();
    }

    ScratchDir sdir;
    std::unique_ptr<Kx2Sim> sim;
    std::unique_ptr<Kx2SimServer> server;
    TKX2Form_main* w = nullptr;
};

// Send: the transfer record holds the block at 196..1279 of a cleared transmit image,
// with start 196, end 1280, length 1084 and the store flags; once the drive has it,
// image 0 and its stored copy hold the block.
TEST_F(Kx2MotorSend, SendReachesTheDrive)
{
    std::memcpy(Qx.kx2.motor_block, Qx.kx2.par[0].raw + 196, KX2MOTOR_BLOCK_SIZE);
    const std::uint16_t speed = 2345, type = 1;
    std::memcpy(Qx.kx2.motor_block + (220 - 196), &speed, 2);
    std::memcpy(Qx.kx2.motor_block + (218 - 196), &type, 2);
    TKX2Form_load_motor* f = open_editor();
    // A loaded machine can make the link miss replies and read the image again: Send
    // comes on once the drive answers, so wait for that rather than look once.
    ASSERT_TRUE(pump_until(
        [f] {
            f->Timer_runTimer();
            return f->BitBtn_invia->isEnabled();
        },
        30000));

    bool checked = false;
    QTimer::singleShot(0, [&] {
        const _Xfer_Rec& x = Qx.kx2.link.xfer;
        EXPECT_EQ(x.start, 196);
        EXPECT_EQ(x.end, 1280);
        EXPECT_EQ(x.total, 1084);
        EXPECT_EQ(x.expected, 1084);
        EXPECT_EQ(x.flags, 0x03);
        EXPECT_EQ(std::memcmp(x.image + 196, Qx.kx2.motor_block, KX2MOTOR_BLOCK_SIZE), 0);
        EXPECT_EQ(x.image[195], 0);
        EXPECT_EQ(x.image[1280], 0);
        checked = true;
        ASSERT_TRUE(KX2Form_send_drive);
        pump_until([] { return KX2Form_send_drive->BitBtn_send_all->isEnabled(); }, 5000);
        KX2Form_send_drive->BitBtn_send_all->click();
        pump_until([] { return !KX2Form_send_drive->sending && Qx.kx2.link.xfer.done; }, 20000);
        KX2Form_send_drive->BitBtn_close->click();
    });
    f->BitBtn_inviaClick();
    EXPECT_TRUE(checked);
    EXPECT_EQ(std::memcmp(Qx.kx2.par[0].raw + 196, Qx.kx2.motor_block, KX2MOTOR_BLOCK_SIZE), 0);
    EXPECT_EQ(std::memcmp(Qx.kx2.par[2].raw, Qx.kx2.par[0].raw, sizeof Qx.kx2.par[0].raw), 0);
    std::uint16_t in_drive;
    std::memcpy(&in_drive, sim->image + 220, 2);
    EXPECT_EQ(in_drive, speed);
}

}  // namespace
