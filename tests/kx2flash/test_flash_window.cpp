// The KX2 firmware flash window, driven through its widgets, against the in-process
// simulated drive.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "core/Globvar.h"
#include "flash/Fwfile.h"
#include "flash/Fwrun.h"
#include "flash/Fwwatch.h"
#include "fwfixture.h"
#include "kx2/flash/KX2FlashRX63T.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "model/Kx2size.h"
#include "platform/Devenum_usb.h"
#include "platform/Uimage.h"
#include "sim/Kx2bootsim.h"
#include "sim/Kx2sim.h"
#include "testutil.h"

using kx2::L;

namespace {

struct FlashWindow : ::testing::Test {
    ScratchDir dir;
    std::unique_ptr<TKX2Form_FlashRX> w;
    std::unique_ptr<Kx2Sim> sim;
    std::unique_ptr<Kx2SimServer> server;
    bool link_open = false;

    void SetUp() override
    {
        SetDat.language = 1;
        Qx.cm.access = ACCESS_FLASH;  // the firmware right
        KX2size_sort_lists();
        KX2flash_install_link();
        KX2flash_win_hooks.connect_flash = [] { KX2link_connect(0); };
        KX2flash_win_hooks.disconnect = [] { KX2link_stop(); };
    }
    void TearDown() override
    {
        if (w) {
            L().link_mode = 1;
            L().flags = 0;
            w.reset();
        }
        if (link_open)
            KX2com_close();
        server.reset();
        KX2flash_win_hooks = {};
        KX2usb_run_cdx_step = nullptr;
        KX2usb_run_boot_step = nullptr;
        KX2com_ident_hook = nullptr;
        ui_set_file_hook(nullptr);
    }
    void open()
    {
        w = std::make_unique<TKX2Form_FlashRX>(nullptr);
        w->show();
        QApplication::processEvents();
    }
    void tick()
    {
        w->Timer_aggiornaTimer();
        QApplication::processEvents();
    }
    // Loads a file through the load button (the open dialog answered by the hook).
    void load(const std::string& path)
    {
        ui_set_file_hook([path](const UiFileRequest&) { return QString::fromStdString(path); });
        w->BitBtn_load->click();
        QApplication::processEvents();
    }
    std::string cdx_for(std::uint32_t code, int pages = 3)
    {
        write_text(dir.file("fw.mot"), app_srec(pages, code));
        _Fw_Img& img = KX2fw_img();
        EXPECT_EQ(KX2flash_read_srec(dir.file("fw.mot"), img), 1);
        KX2flash_seal_image(img);
        const std::string path = dir.file("fw.cdx");
        EXPECT_TRUE(KX2flash_write_cdx(path, img));
        KX2fw_reset();
        return path;
    }
    void ready_boot_run(Kx2BootSim& boot, std::unique_ptr<Kx2SimServer>& boot_server);
    static void main_tick();
    void connect_sim(int line)
    {
        setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
        SetDat.kx2_flags = std::uint8_t(line << 3);
        sim = std::make_unique<Kx2Sim>(line);
        KX2com_open();
        link_open = true;
        server = std::make_unique<Kx2SimServer>(*sim, "fwwin");
        server->attach(USB_VID_KX2, USB_PID_KX2);
        KX2usb_scan_devices(KX2usb_drive_pattern());
        _Usb_Dev dev;
        ASSERT_TRUE(KX2usb_test_device(dev, 0));
        KX2usb_set_selected(dev);
        KX2link_connect(1);
        ASSERT_TRUE(pump_until([] { return L().image_flags.load() & IMG_READ_DONE; }, 20000));
    }
};

TEST_F(FlashWindow, FileDataButtonsAndTextsFollowTheLoadedFile)
{
    open();
    tick();
    EXPECT_FALSE(w->BitBtn_prog->isEnabled());
    EXPECT_TRUE(w->BitBtn_load->isEnabled());
    EXPECT_EQ(w->StaticText_dat_file_dati->text(), "-----");
    const std::string path = cdx_for(787556, 5);
    load(path);
    tick();
    EXPECT_TRUE(KX2fw_img().loaded.load());
    EXPECT_STREQ(SetDat.kx2_fw_path, path.c_str());
    EXPECT_EQ(w->StaticText_dat_file_dati->text(), "fw.cdx");
    EXPECT_EQ(w->StaticText_dat_address_start->text(), "0xFFF80000");
    EXPECT_EQ(w->StaticText_dat_address_end->text(), "0xFFF80400");
    EXPECT_EQ(w->StaticText_dat_size_firmware->text(), "1 Kb");
    EXPECT_TRUE(w->BitBtn_prog->isEnabled());
    EXPECT_EQ(KX2fw_img().file_state, 3);
    // Span to size: 300 pages of span show 75 Kb, 299 show 74.
    for (auto [span, text] : {std::pair{300u * 256u, "75 Kb"}, std::pair{299u * 256u, "74 Kb"}}) {
        KX2fw_img().span = span;
        KX2flash_show_file_data(true);
        EXPECT_EQ(w->StaticText_dat_size_firmware->text(), text);
    }
    // A file that does not read: the data go back to dashes.
    write_text(dir.file("bad.cdx"), "xx");
    {
        ExpectMessages box({"Checksum error"}, UI_ID_OK, ExpectMessages::Required);
        load(dir.file("bad.cdx"));
    }
    EXPECT_FALSE(KX2fw_img().loaded.load());
    EXPECT_EQ(w->StaticText_dat_address_start->text(), "-----");
    for (unsigned lang : {0u, 2u, 1u}) {
        SetDat.language = std::uint8_t(lang);
        KX2flash_set_texts(lang);
    }
    EXPECT_EQ(w->windowTitle(), "Flash Firmware");
    EXPECT_EQ(w->Label_dat[1]->text(), "Start address:");
}

TEST_F(FlashWindow, ProgramButtonRefusals)
{
    open();
    // A plain S-record image without a connection: nothing at all.
    write_text(dir.file("app.mot"), app_srec(2, 787556));
    load(dir.file("app.mot"));
    ASSERT_TRUE(KX2fw_img().loaded.load());
    w->BitBtn_prog->click();
    EXPECT_EQ(L().link_state.load(), 0);
    EXPECT_EQ(KX2fw_run().cdx_flags.load(), 0);
    // Connected: the plain S-record image is refused with its technical box.
    L().flags |= LNK_CONNECTED;
    {
        ExpectMessages box({"ERRORE KX2usb_start_prog_flash: (KX2FLASH_DAT_FILE_MOT)!"}, UI_ID_OK,
                           ExpectMessages::Required);
        w->BitBtn_prog->click();
    }
    // A .cdx image for another drive type: refused, nothing started.
    load(cdx_for(787600));
    {
        std::lock_guard lk(L().data_lock);
        L().product_code = 787556;
    }
    {
        ExpectMessages box({"Incompatible firmware drive!"}, UI_ID_OK, ExpectMessages::Required);
        w->BitBtn_prog->click();
    }
    EXPECT_EQ(L().req_mode.load(), 1);
    EXPECT_EQ(KX2fw_run().cdx_flags.load(), 0);
}

TEST_F(FlashWindow, DeviceSettingGroupFollowsABootProgramImage)
{
    open();
    // Without the group the window is shorter by the group's height.
    const int group = w->GroupBox_device_data_set->sizeHint().height();
    ASSERT_GT(group, 0);
    EXPECT_EQ(w->height(), w->full_height - group);
    write_text(dir.file("boot.mot"), boot_srec());
    load(dir.file("boot.mot"));
    tick();
    EXPECT_FALSE(w->GroupBox_device_data_set->isHidden());
    EXPECT_EQ(w->height(), w->full_height);
    EXPECT_EQ(w->ComboBox_index_dev->count(), 3);
    // Device 0: the single voltage item "-----" and index 0.
    SetDat.kx2_boot[2] = 1;
    w->ComboBox_index_dev->setCurrentIndex(0);
    w->ComboBox_index_devChange();
    EXPECT_EQ(w->ComboBox_index_taglia_volt->count(), 1);
    EXPECT_EQ(w->ComboBox_index_taglia_volt->itemText(0), "-----");
    EXPECT_EQ(SetDat.kx2_boot[2], 0);
    // Device 1 with a stored voltage index of 5 keeps 1; a current index beyond the list
    // becomes the last.
    SetDat.kx2_boot[2] = 5;
    SetDat.kx2_boot[1] = 200;
    w->ComboBox_index_dev->setCurrentIndex(1);
    w->ComboBox_index_devChange();
    EXPECT_EQ(SetDat.kx2_boot[0], 1);
    EXPECT_EQ(w->ComboBox_index_taglia_volt->count(), 2);
    EXPECT_EQ(SetDat.kx2_boot[2], 1);
    EXPECT_EQ(SetDat.kx2_boot[1], KX2size_list_of_line(1).count - 1);
    // A .cdx afterwards hides the group again at the next tick.
    load(cdx_for(787556));
    tick();
    EXPECT_TRUE(w->GroupBox_device_data_set->isHidden());
    EXPECT_EQ(w->height(), w->full_height - group);
}

TEST_F(FlashWindow, ProgrammingTheSimulatedDriveShowsProgressAndSuccess)
{
    connect_sim(1);
    open();
    load(cdx_for(787587, 40));
    {
        std::lock_guard lk(sim->m);
        sim->loader.hold_write_count = 10;  // the loader stays busy on the eleventh page
    }
    ASSERT_TRUE(w->BitBtn_prog->isEnabled());
    w->BitBtn_prog->click();
    // During the run: buttons disabled, the warning line, closing refused.
    ASSERT_TRUE(pump_until(
        [&] {
            tick();
            std::lock_guard lk(sim->m);
            return sim->loader.writes == 11 && w->Panel_riga_2->text() != "-----";
        },
        30000));
    EXPECT_EQ(KX2fw_run().cdx_state.load(), 2);
    EXPECT_EQ(KX2fw_run().index.load(), 10u);
    EXPECT_FALSE(w->BitBtn_prog->isEnabled());
    EXPECT_FALSE(w->BitBtn_load->isEnabled());
    EXPECT_EQ(w->Panel_riga_2->text(), "Not turn off or disconnect the device!");
    if (const char* shots = std::getenv("VANTREL_SHOTS"))
        w->grab().save(QString::fromLocal8Bit(shots) + "/flash_window_programming.png");
    {
        ExpectMessages box({"Wait for the end of the flash write before leaving!"}, UI_ID_OK, ExpectMessages::Required);
        w->close();
    }
    EXPECT_TRUE(w->isVisible());
    sim->loader_release();
    ASSERT_TRUE(pump_until(
        [&] {
            tick();
            return w->Panel_riga_2->text() == "Writing finishes successfully!";
        },
        30000));
    EXPECT_EQ(w->Panel_riga_1->text(), "Firmware download on flash!");
    EXPECT_EQ(L().link_mode.load(), 1);
    {
        std::lock_guard lk(sim->m);
        EXPECT_EQ(sim->loader.pages.size(), 40u);
        EXPECT_EQ(sim->ident[17], 12);
    }
    if (const char* shots = std::getenv("VANTREL_SHOTS"))
        w->grab().save(QString::fromLocal8Bit(shots) + "/flash_window_done.png");
    w->close();
    EXPECT_FALSE(w->isVisible());
}

// The window also opens on its own for a drive in its loader; without the firmware
// right it offers nothing to load or program.
TEST_F(FlashWindow, WithoutTheFirmwareRightNothingCanBeLoadedOrProgrammed)
{
    connect_sim(1);
    const std::string path = cdx_for(787587);
    std::strcpy(SetDat.kx2_fw_path, path.c_str());
    Qx.cm.access = ACCESS_RESERVED | ACCESS_REMOTE;
    open();  // loads the file named in the settings, as when it opens on its own
    tick();
    ASSERT_TRUE(KX2fw_img().loaded.load());
    EXPECT_FALSE(w->BitBtn_prog->isEnabled());
    EXPECT_FALSE(w->BitBtn_load->isEnabled());
    KX2usb_start_prog_flash();
    EXPECT_EQ(KX2fw_run().cdx_flags.load(), 0);
    EXPECT_EQ(L().req_mode.load(), 1);
    Qx.cm.access |= ACCESS_FLASH;
    tick();
    EXPECT_TRUE(w->BitBtn_prog->isEnabled());
    EXPECT_TRUE(w->BitBtn_load->isEnabled());
}

TEST_F(FlashWindow, PageTheLoaderAlwaysRefusesEndsTheRunWithTheErrorShown)
{
    connect_sim(1);
    open();
    load(cdx_for(787587, 3));
    {
        std::lock_guard lk(sim->m);
        sim->loader.fail_page_always = 0xFFF80200;  // the last page
    }
    ExpectMessages box({"Flash write error!\nThe drive does not accept the firmware."}, UI_ID_OK,
                       ExpectMessages::Required);
    w->BitBtn_prog->click();
    ASSERT_TRUE(pump_until(
        [&] {
            tick();
            return !box.seen().empty();
        },
        30000));
    EXPECT_EQ(box.seen()[0].caption, "Error");
    EXPECT_FALSE(KX2fw_run().result.load() & FWRUN_FAILED);
    EXPECT_EQ(L().link_mode.load(), 1);
    tick();
    EXPECT_TRUE(w->BitBtn_prog->isEnabled());
    EXPECT_EQ(w->Panel_riga_2->text(), "-----");
    {
        std::lock_guard lk(sim->m);
        EXPECT_EQ(sim->loader.writes, 9);
        EXPECT_TRUE(sim->status[0] & DRV_BOOT);
        EXPECT_TRUE(sim->loader.end_held.empty());
        sim->loader.fail_page_always = -1;
        sim->loader.pages.clear();
    }
    // The drive waits in its loader with a partial image: Program again erases and
    // writes it whole, and only then tells the loader to start it.
    ASSERT_TRUE(pump_until([] { return (L().flags.load() & LNK_CONNECTED) && L().link_mode.load() == 1; }));
    w->BitBtn_prog->click();
    ASSERT_TRUE(pump_until(
        [&] {
            tick();
            return w->Panel_riga_2->text() == "Writing finishes successfully!";
        },
        30000));
    std::lock_guard lk(sim->m);
    EXPECT_EQ(sim->loader.pages.size(), 3u);
    EXPECT_EQ(sim->loader.end_held, std::vector<std::size_t>{3});
    EXPECT_FALSE(sim->status[0] & DRV_BOOT);
}

TEST_F(FlashWindow, LoaderTimeOutIsShownAndEndsTheRun)
{
    TestClock clock;
    connect_sim(1);
    open();
    load(cdx_for(787587, 2));
    {
        std::lock_guard lk(sim->m);
        sim->loader.enter_on_end = false;
    }
    w->BitBtn_prog->click();
    ASSERT_TRUE(pump_until([&] {
        std::lock_guard lk(sim->m);
        return sim->loader.ends == 1;
    }));
    ExpectMessages box({"Time out init flash-write !\nAbsence BootLoader!"}, UI_ID_OK, ExpectMessages::Required);
    clock.advance(2001);
    ASSERT_TRUE(pump_until([&] { return !box.seen().empty(); }));
    EXPECT_EQ(box.seen()[0].caption, "Error");
    EXPECT_EQ(L().req_mode.load(), 1);
    EXPECT_NE(L().link_state.load(), 2);
    EXPECT_FALSE(L().flags.load() & LNK_CONNECTED);
    EXPECT_FALSE(KX2fw_run().cdx_flags.load() & FWCDX_NO_LOADER);
    EXPECT_EQ(w->Panel_riga_1->text(), "-----");
}

// A file that fails to read shows its message once; the watch reads it again only when
// it has changed.
TEST_F(FlashWindow, WatchShowsAFailedFileOnceUntilItChanges)
{
    TestClock clock;
    const std::string path = dir.file("bad.mot");
    write_text(path, srec_line(1, 0x0100, {1}) + "S1050000AABB00\r\n");
    std::strcpy(SetDat.kx2_fw_path, path.c_str());
    ExpectMessages box({"Error: CheckSum S-Record!"});
    for (int step = 0; step < 20; ++step) {
        clock.advance(301);
        KX2flash_watch_file();
    }
    EXPECT_EQ(box.seen().size(), 1u);
    EXPECT_FALSE(KX2fw_img().loaded.load());
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    for (int step = 0; step < 20; ++step) {
        clock.advance(301);
        KX2flash_watch_file();
    }
    EXPECT_EQ(box.seen().size(), 2u);
}

TEST_F(FlashWindow, WatchMarksAChangedFileAndReloadsItOnTheFourthStep)
{
    TestClock clock;
    // The file of 4 pages that will replace the loaded one of 2.
    const std::string four = dir.file("four.cdx");
    ASSERT_TRUE(QFile::rename(QString::fromStdString(cdx_for(787556, 4)), QString::fromStdString(four)));
    open();
    const std::string path = cdx_for(787556, 2);
    load(path);
    _Fw_Img& img = KX2fw_img();
    ASSERT_EQ(img.file_state, 3);
    ASSERT_EQ(img.page_count, 2u);
    EXPECT_EQ(KX2flash_state_lamp(img.file_state), 0x00FF00u);
    QFile::remove(QString::fromStdString(path));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(four), QString::fromStdString(path)));
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    for (int step = 1; step <= 4; ++step) {
        clock.advance(301);
        KX2flash_watch_file();
        if (step < 4) {
            EXPECT_EQ(img.file_state, 2) << step;
            EXPECT_EQ(img.page_count, 2u) << step;
        }
    }
    EXPECT_EQ(img.page_count, 4u);
    EXPECT_EQ(img.file_state, 3);
    // Deleted: red; no path: grey.
    QFile::remove(QString::fromStdString(path));
    clock.advance(301);
    KX2flash_watch_file();
    EXPECT_EQ(img.file_state, 1);
    SetDat.kx2_fw_path[0] = 0;
    clock.advance(301);
    KX2flash_watch_file();
    EXPECT_EQ(img.file_state, 0);
}

}  // namespace

namespace {

// A boot-program image through the microcontroller's boot mode: loading it switches the
// device list to the boot device, the run writes the image with the chosen device in
// its control block, and after the drive has restarted it identifies again.
constexpr std::uint32_t BOOT_BASE = 0xFFFFC000u;

// A drive and a boot device on the simulated bus, the window open with a two-page
// boot-program image loaded and the boot device chosen.
void FlashWindow::ready_boot_run(Kx2BootSim& boot, std::unique_ptr<Kx2SimServer>& boot_server)
{
    setenv("VANTREL_DRIVESIM_DIR", dir.path().c_str(), 1);
    KX2com_open();
    link_open = true;
    L().list.combo.exists = true;
    boot_server = std::make_unique<Kx2SimServer>(boot, "bootwin");
    boot_server->attach(USB_VID_BOOT, USB_PID_BOOT);
    sim = std::make_unique<Kx2Sim>(1);
    server = std::make_unique<Kx2SimServer>(*sim, "fwwin");
    server->attach(USB_VID_KX2, USB_PID_KX2);
    KX2usb_scan_devices(KX2usb_drive_pattern());
    open();
    const std::uint8_t setting[3] = {1, 2, 1};
    std::memcpy(SetDat.kx2_boot, setting, 3);
    write_text(dir.file("boot.mot"), boot_srec(1, {BOOT_BASE + 0x400, BOOT_BASE + 0x500}));
    load(dir.file("boot.mot"));
    tick();
    ASSERT_EQ(w->ComboBox_usb_com->count(), 1);
    EXPECT_EQ(w->ComboBox_usb_com->itemText(0), "01-Renesas USB");
    _Usb_Dev dev;
    ASSERT_TRUE(KX2usb_test_device(dev, 0));
    KX2usb_set_selected(dev);
}

// The main window's part: it stops the link once the run has finished.
void FlashWindow::main_tick()
{
    if (KX2fw_run().boot_flags.load() & FWBOOT_RUN_FINISHED) {
        KX2link_stop();
        KX2fw_run().boot_flags &= std::uint8_t(~FWBOOT_RUN_FINISHED);
    }
}

TEST_F(FlashWindow, BootProgramImageGoesThroughTheBootDeviceAndTheDriveComesBack)
{
    Kx2BootSim boot;
    std::unique_ptr<Kx2SimServer> boot_server;
    ready_boot_run(boot, boot_server);
    if (HasFatalFailure())
        return;
    constexpr std::uint32_t B = BOOT_BASE;
    _Usb_Dev dev;
    w->BitBtn_prog->click();
    const char* shots = std::getenv("VANTREL_SHOTS");
    bool shot = false;
    ASSERT_TRUE(pump_until(
        [&] {
            tick();
            if (shots && !shot && KX2fw_run().phase.load() == 2) {
                shot = true;
                for (unsigned l = 0; l < 3; ++l) {
                    KX2flash_set_texts(l);
                    w->grab().save(QString::fromLocal8Bit(shots) + QString("/flash_boot_%1.png").arg(l));
                }
                KX2flash_set_texts(1);
            }
            main_tick();
            return w->Panel_riga_2->text() == "Writing finishes successfully!";
        },
        30000));
    EXPECT_EQ(w->Panel_riga_1->text(), "Firmware download on flash!");
    {
        std::lock_guard lk(boot.m);
        EXPECT_EQ(boot.ends, 1);
        EXPECT_EQ(boot.flash.size(), 2u);
        EXPECT_EQ(boot.byte_at(B + 60) | (boot.byte_at(B + 61) << 8) | (boot.byte_at(B + 62) << 16), 787587);
        EXPECT_EQ(boot.byte_at(B + 104), 2);
        EXPECT_EQ(boot.byte_at(B + 105), 1);
        EXPECT_EQ(boot.byte_at(B + 0x500), boot_page_byte(B + 0x500));
    }
    if (shots)
        w->grab().save(QString::fromLocal8Bit(shots) + "/flash_boot_done.png");

    // The drive restarts with its new program; closing the window lists the drives again.
    boot_server->set_present(false);
    ASSERT_TRUE(pump_until([&] {
        main_tick();
        return L().link_state.load() != 2;
    }));
    w->close();
    EXPECT_FALSE(L().flash_state.load() & FLASH_USB_BOOT);
    ASSERT_EQ(KX2usb_device_count(), 1);
    ASSERT_TRUE(KX2usb_test_device(dev, 0));
    KX2usb_set_selected(dev);
    KX2link_connect(1);
    EXPECT_TRUE(pump_until([] { return L().image_flags.load() & IMG_READ_DONE; }, 20000));
}

// The success lines stay until the next run: the blink of a run still connected in
// flash mode (a boot run's last moments) and a moment without connection leave them.
TEST_F(FlashWindow, SuccessLinesStayUntilTheNextRun)
{
    TestClock clock;
    open();
    load(cdx_for(787587));
    _Fw_Run& r = KX2fw_run();
    KX2flash_reset_run();
    w->run_seen = true;
    L().link_state = 2;
    L().link_mode = 0;
    L().flags = LNK_CONNECTED;
    clock.advance(1001);
    tick();
    EXPECT_EQ(w->Panel_riga_2->text(), "Not turn off or disconnect the device!");
    r.result |= FWRUN_WRITTEN;
    tick();
    EXPECT_EQ(w->Panel_riga_1->text(), "Firmware download on flash!");
    EXPECT_EQ(w->Panel_riga_2->text(), "Writing finishes successfully!");
    for (std::uint8_t flags : {std::uint8_t(LNK_CONNECTED), std::uint8_t(0)}) {
        L().flags = flags;
        clock.advance(1001);
        tick();
        EXPECT_EQ(w->Panel_riga_1->text(), "Firmware download on flash!") << int(flags);
        EXPECT_EQ(w->Panel_riga_2->text(), "Writing finishes successfully!") << int(flags);
    }
    // A new run starts the warning again.
    KX2flash_reset_run();
    L().flags = LNK_CONNECTED;
    clock.advance(1001);
    tick();
    EXPECT_EQ(w->Panel_riga_2->text(), "Not turn off or disconnect the device!");
    L().link_state = 0;
}

// A boot run can end, and the main window stop the link, before the window refreshes
// once (a fast boot device, a busy machine). Its success is shown all the same.
TEST_F(FlashWindow, BootRunOverBeforeAnyRefreshStillShowsItsSuccess)
{
    Kx2BootSim boot;
    std::unique_ptr<Kx2SimServer> boot_server;
    ready_boot_run(boot, boot_server);
    if (HasFatalFailure())
        return;
    w->Timer_aggiorna->stop();
    w->BitBtn_prog->click();
    ASSERT_TRUE(pump_until(
        [] {
            main_tick();
            return L().link_state.load() != 2 && (KX2fw_run().result.load() & FWRUN_WRITTEN);
        },
        30000));
    tick();
    EXPECT_EQ(w->Panel_riga_1->text(), "Firmware download on flash!");
    EXPECT_EQ(w->Panel_riga_2->text(), "Writing finishes successfully!");
}

}  // namespace

namespace {

// A boot device whose inquiry replies never add up: the run ends, after its time bound,
// with a box that says so (not that the device does not answer).
TEST_F(FlashWindow, BootInquiryReplyWithAWrongSumIsNamedInTheBox)
{
    TestClock clock;
    Kx2BootSim boot;
    std::unique_ptr<Kx2SimServer> boot_server;
    ready_boot_run(boot, boot_server);
    if (HasFatalFailure())
        return;
    {
        std::lock_guard lk(boot.m);
        boot.wrong_inquiry_sum = true;
    }
    ExpectMessages box({"Flash write error!\nThe boot device answers with a wrong checksum."}, UI_ID_OK,
                       ExpectMessages::Required);
    w->BitBtn_prog->click();
    ASSERT_TRUE(pump_until(
        [&] {
            if (KX2fw_run().boot_fruitless.load() > KX2BOOT_MAX_FRUITLESS)
                clock.advance(KX2BOOT_FRUITLESS_MS);
            tick();
            main_tick();
            return !box.seen().empty();
        },
        30000));
    EXPECT_EQ(box.seen()[0].caption, "Error");
    std::lock_guard lk(boot.m);
    EXPECT_TRUE(boot.flash.empty());
}

}  // namespace
