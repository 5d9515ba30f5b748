/*
 * Runs the USB device list and the pipe functions against simulated drives, most of them attached
 * in-process and two served over a Unix socket. A test adds drives, moves a made-up clock past the
 * scan interval and compares the texts and selection of the combo. Tests that talk to a drive go
 * on from there: fetch or test a list entry, make it the selected device, open it, then write a
 * request and read its reply. The list, the selection and the open pipes live in the globals Qx
 * and SetDat, so these are reset before every test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/Globvar.h"
#include "link/Usbtx.h"
#include "platform/Devenum_usb.h"
#include "platform/Usbsim_wire.h"
#include "sim/Kx2sim.h"
#include "testutil.h"

namespace {
// A device list with the combo of the main window, fed by in-process simulated drives.
struct DevList : ::testing::Test {
    ScratchDir empty;  // no simulator sockets
    // Held by pointer, so a reference returned by add() stays valid when the vector grows.
    std::vector<std::unique_ptr<Kx2Sim>> sims;
    std::vector<std::unique_ptr<Kx2SimServer>> servers;
    // Milliseconds handed to the poll in place of real time, so no test has to sleep between
    // scans.
    std::int64_t now = 100000;

    void SetUp() override
    {
        setenv("VANTREL_DRIVESIM_DIR", empty.path().c_str(), 1);
        globvar_reset(Qx.kx2);
        SetDat = _Set_Dat{};
        KX2usb_devlist_init();
        Qx.kx2.link.list.combo.exists = true;
        KX2usb_poll_devices_at(now);  // first poll: the backend is made ready, nothing scanned
    }
    void TearDown() override
    {
        // Servers go first, because each was built on a simulator in the other vector.
        servers.clear();
        sims.clear();
    }
    // The line number shows up as the tag in the list: 0 gives KST, 1 gives BRN and 2 gives QEM.
    Kx2Sim& add(const std::string& name, int line = 0, std::uint16_t vid = USB_VID_KX2, std::uint16_t pid = USB_PID_KX2)
    {
        sims.push_back(std::make_unique<Kx2Sim>(line));
        sims.back()->set_name(name);
        servers.push_back(std::make_unique<Kx2SimServer>(*sims.back(), name));
        servers.back()->attach(vid, pid);
        return *sims.back();
    }
    // Moves the clock for good, to one millisecond past the 400 that must go by between scans.
    void scan() { KX2usb_poll_devices_at(now += 401); }
    const std::vector<std::string>& items() { return Qx.kx2.link.list.combo.items; }
    int sel() { return Qx.kx2.link.list.combo.sel; }
};
}  // namespace

TEST_F(DevList, FirstScanOnlyAfterTheBackendWasReadyAndAtMostEvery400ms)
{
    add("alpha");
    EXPECT_TRUE(items().empty());  // the first poll only readied the backend
    // Leaves the fixture's clock alone: 100400 is still too early, and the scan() below then polls
    // at 100401.
    KX2usb_poll_devices_at(now + 400);
    EXPECT_TRUE(items().empty());
    scan();
    EXPECT_EQ(items(), (std::vector<std::string>{"01-[KST]alpha"}));
    add("beta", 2);
    KX2usb_poll_devices_at(now + 400);
    EXPECT_EQ(items().size(), 1u);
    scan();
    EXPECT_EQ(items(), (std::vector<std::string>{"01-[KST]alpha", "02-[QEM]beta"}));
}

TEST_F(DevList, RemovedDeviceLeavesTheListAndAReturningOneIsProbedAgain)
{
    add("alpha");
    scan();
    servers[0]->set_present(false);
    scan();
    // An empty list still holds one placeholder line, with the selection on it.
    EXPECT_EQ(items(), (std::vector<std::string>{"- - - - -"}));
    EXPECT_EQ(sel(), 0);
    servers[0]->set_present(true);
    scan();
    EXPECT_EQ(items(), (std::vector<std::string>{"01-[KST]alpha"}));
}

TEST_F(DevList, FailedOrShortProbeIsListedAsAccessDeniedAndProbedLater)
{
    Kx2Sim& a = add("alpha");
    // One drive refuses the vendor request, the other answers it too briefly. Both must end in the
    // same list text.
    a.stall_vendor = true;
    Kx2Sim& b = add("beta", 1);
    b.short_vendor = true;
    scan();
    EXPECT_EQ(items(), (std::vector<std::string>{"01-[Error]Access denied", "02-[Error]Access denied"}));
    _Usb_Dev dev;
    EXPECT_FALSE(KX2usb_get_device(dev, 1));
    // The call returns false yet still fills in a name, of which exactly ten characters are
    // compared.
    EXPECT_STREQ(std::string(dev.name(), 10).c_str(), "Access Off");
    a.stall_vendor = false;
    b.short_vendor = false;
    // Neither drive was unplugged, so this shows that a failed entry is probed again by a later
    // scan.
    scan();
    EXPECT_EQ(items(), (std::vector<std::string>{"01-[KST]alpha", "02-[BRN]beta"}));
}

TEST_F(DevList, BootLoaderDevicesAreListedByFlagBits1And2)
{
    struct Case {
        std::uint8_t flags;
        bool listed;
    };
    // A boot loader is listed when bits 1 and 2 are equal: both clear in 0x01, both set in 0x07.
    // 0x03 sets only bit 1 and 0x05 only bit 2.
    const Case cases[] = {{0x01, true}, {0x03, false}, {0x05, false}, {0x07, true}};
    for (int i = 0; i < 4; ++i) {
        Kx2Sim& s = add("boot" + std::to_string(i));
        s.set_boot(true);
        s.vendor[0] = cases[i].flags;
    }
    scan();
    std::vector<std::string> want;
    // Numbers count listed devices only, so cases 0 and 3 become 01 and 02.
    for (int i = 0, n = 1; i < 4; ++i)
        if (cases[i].listed)
            want.push_back("0" + std::to_string(n++) + "-[KST]CtrlBoot");
    EXPECT_EQ(items(), want);
}

TEST_F(DevList, SavedSelectionIsRestoredOnceAndTheTenthItemHasTwoDigits)
{
    SetDat.usb_type_code = 787587;
    // The saved name need only occur inside the device's name: ETA has to find ZETA.
    std::memcpy(SetDat.usb_name, "ETA", 3);
    for (int i = 0; i < 10; ++i)
        add("d" + std::to_string(i), i == 6 || i == 2 ? 1 : 0);
    sims[6]->set_name("ZETA");
    scan();
    ASSERT_EQ(items().size(), 10u);
    EXPECT_EQ(items()[0], "01-[KST]d0");
    EXPECT_EQ(items()[6], "07-[BRN]ZETA");
    EXPECT_EQ(items()[9], "10-[KST]d9");
    EXPECT_EQ(sel(), 6);
    EXPECT_TRUE(Qx.kx2.link.list.flags & 2);

    // a user choice stays while the count stays; another count selects the first item
    Qx.kx2.link.list.combo.sel = 3;
    // ZETA is still at index 6 and still the saved name, but the restore has been used up, so the
    // changed count selects index 0.
    servers[9]->set_present(false);
    scan();
    EXPECT_EQ(sel(), 0);
    Qx.kx2.link.list.combo.sel = 4;
    _Usb_Dev dev;
    // Renames the entry at index 4. Its number and tag stay, and the selection does not move.
    KX2usb_set_device_name("RENAMED\0\0\0\0\0", 4);
    EXPECT_EQ(sel(), 4);
    EXPECT_EQ(items()[4], "05-[KST]RENAMED");

    // choosing a probed device stores it in the settings
    EXPECT_TRUE(KX2usb_get_device(dev, 2));
    EXPECT_EQ(SetDat.usb_type_code, 787587u);
    EXPECT_EQ(std::string(SetDat.usb_name, 2), "d2");
    EXPECT_EQ(SetDat.usb_id_word, 0x12345678u);
}

TEST_F(DevList, BootModeListsTheBootDeviceWithoutAProbe)
{
    Kx2Sim& b = add("renesas", 0, USB_VID_BOOT, USB_PID_BOOT);
    // A probe would fail and show as an error entry, so the plain text and the empty request log
    // prove that none was made.
    b.stall_vendor = true;
    // An ordinary drive is present too and must stay out of the list in this mode.
    add("drive");
    Qx.kx2.link.flash_state = FLASH_USB_BOOT;
    Qx.kx2.link.list.flash_combo.exists = true;
    scan();
    EXPECT_EQ(items(), (std::vector<std::string>{"01-Renesas USB"}));
    EXPECT_EQ(Qx.kx2.link.list.flash_combo.items, items());
    EXPECT_TRUE(b.requests.empty());
}

TEST_F(DevList, AccessTestMarksInUseOrClearsTheProbe)
{
    add("alpha");
    add("beta");
    scan();
    _Usb_Dev dev;
    ASSERT_TRUE(KX2usb_test_device(dev, 1));
    EXPECT_TRUE(dev.in_use);
    EXPECT_TRUE(KX2usb_find_device(dev));
    servers[0]->set_present(false);  // gone between the scan and the connect
    EXPECT_FALSE(KX2usb_test_device(dev, 0));
    // The failed test rewrites the entry at once, without another scan.
    EXPECT_EQ(items()[0], "01-[Error]Access denied");
}

TEST_F(DevList, OpenDeviceCarriesRequestsToTheSimulatedDrive)
{
    Kx2Sim& s = add("alpha", 2);
    scan();
    _Usb_Dev dev;
    ASSERT_TRUE(KX2usb_test_device(dev, 0));
    KX2usb_set_selected(dev);
    KX2usb_open_device();
    ASSERT_TRUE(KX2usb_device_open());
    // In a USB endpoint address bit 7 marks the direction towards the host, so 0x81 and 0x83 are
    // inputs and 0x02 is an output.
    EXPECT_EQ(Qx.kx2.link.usb.pipe_in, 0x81);
    EXPECT_EQ(Qx.kx2.link.usb.pipe_out, 0x02);
    EXPECT_EQ(Qx.kx2.link.usb.pipe_int, 0x83);

    int err = 0;
    std::uint32_t len = 0;
    // The first byte is the request's length, the second the command shifted left by two: 0x28 is
    // command 10.
    const std::uint8_t ident[2] = {0x02, 0x28};
    EXPECT_EQ(KX2usb_write_pipe(ident, 2, &err, &len, 10), 1);
    EXPECT_EQ(KX2usb_read_pipe(&len, &err, 100), 1);
    ASSERT_EQ(len, 59u);
    EXPECT_EQ(Qx.kx2.link.usb.reply[1] >> 2, 10);
    EXPECT_EQ(Qx.kx2.link.usb.reply[2 + 16], 4);  // data version major

    // Command 3 with a little-endian offset and count: F7 03 is 0x03F7, or 1015. Six bytes precede
    // the data in the reply, hence 1021.
    const std::uint8_t block[6] = {0x06, 0x0C, 0x00, 0x00, 0xF7, 0x03};  // 1,015 bytes from 0
    EXPECT_EQ(KX2usb_write_pipe(block, 6, &err, &len, 10), 1);
    EXPECT_EQ(KX2usb_read_pipe(&len, &err, 100), 1);
    ASSERT_EQ(len, 1021u);
    EXPECT_EQ(std::memcmp(Qx.kx2.link.usb.reply + 6, s.image, 1015), 0);

    // The next request goes unanswered, so the read returns 2 after its 30 ms.
    s.mute = 1;
    EXPECT_EQ(KX2usb_write_pipe(ident, 2, &err, &len, 10), 1);
    EXPECT_EQ(KX2usb_read_pipe(&len, &err, 30), 2);
    KX2usb_abort();
    // The pending abort ends this read with 3 instead of a timeout, and the read clears the flag
    // so that later reads work.
    EXPECT_EQ(KX2usb_read_pipe(&len, &err, 1000), 3);
    EXPECT_FALSE(Qx.kx2.link.usb.abort.is_set());
    KX2usb_close_device();
}

TEST_F(DevList, SocketServedDriveIsListedAndAnswers)
{
    Kx2Sim sim(1);
    sim.set_name("SOCK");
    // Declared after the simulator, so it is destroyed before it.
    Kx2SimServer server(sim, "kx2-1");
    ASSERT_TRUE(server.listen(empty.path()));
    scan();
    ASSERT_EQ(items(), (std::vector<std::string>{"01-[BRN]SOCK"}));
    _Usb_Dev dev;
    ASSERT_TRUE(KX2usb_get_device(dev, 0));
    EXPECT_NE(std::string(dev.path).find("#vid_1209&pid_0001#sock.kx2-1#"), std::string::npos);
    KX2usb_set_selected(dev);
    KX2usb_open_device();
    int err = 0;
    std::uint32_t len = 0;
    const std::uint8_t head[2] = {0x02, 0x14};
    EXPECT_EQ(KX2usb_write_pipe(head, 2, &err, &len, 10), 1);
    EXPECT_EQ(KX2usb_read_pipe(&len, &err, 100), 1);
    EXPECT_EQ(len, 19u);
    KX2usb_close_device();
    server.set_present(false);
    scan();
    EXPECT_EQ(items(), (std::vector<std::string>{"- - - - -"}));
}

// The socket carries a stream: requests that arrive in one piece, and one that arrives
// in pieces, are each answered once, in the order they were sent.
TEST_F(DevList, SimulatedDriveAnswersEachRequestOfTheStreamInOrder)
{
    Kx2Sim sim(1);
    sim.keep_requests = false;
    Kx2SimServer server(sim, "kx2-1");
    ASSERT_TRUE(server.listen(empty.path()));
    // A bare socket instead of the USB functions lets the test decide how the bytes are split
    // between sends.
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string file = empty.path() + "/kx2-1.sock";
    // The extra byte copies the terminating null; the path must fit in sun_path.
    std::memcpy(addr.sun_path, file.c_str(), file.size() + 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    auto request = [](std::uint8_t cmd) {
        // A type byte, a 16-bit little-endian length of 2, then the two-byte frame.
        return std::vector<std::uint8_t>{USBSIM_BULK_OUT, 2, 0, 0x02, std::uint8_t(cmd << 2)};
    };
    // The command of the next reply; -1 when none comes within the guard.
    auto reply_cmd = [fd]() -> int {
        std::vector<std::uint8_t> in;
        std::size_t want = USBSIM_HEADER;
        while (in.size() < want) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 5000) <= 0)
                return -1;
            std::uint8_t b[2048];
            // Never asks for more than the current reply needs, so the bytes of a following reply
            // stay in the socket for the next call.
            const ssize_t r = recv(fd, b, std::min(sizeof b, want - in.size()), 0);
            if (r <= 0)
                return -1;
            in.insert(in.end(), b, b + r);
            // True once per reply, when the header is complete; its length then extends what the
            // loop waits for.
            if (in.size() == std::size_t(USBSIM_HEADER))
                want += in[1] | (in[2] << 8);
        }
        return in[0] == USBSIM_BULK_IN && in.size() >= 5 ? in[4] >> 2 : -1;
    };
    std::vector<std::uint8_t> together = request(10);
    const std::vector<std::uint8_t> poll_request = request(0);
    together.insert(together.end(), poll_request.begin(), poll_request.end());
    ASSERT_EQ(send(fd, together.data(), together.size(), MSG_NOSIGNAL), ssize_t(together.size()));
    EXPECT_EQ(reply_cmd(), 10);
    EXPECT_EQ(reply_cmd(), 0);

    const std::vector<std::uint8_t> split = request(10);
    // Cuts the five bytes into 2, 2 and 1: first inside the header, then between the frame's
    // length and its command.
    for (std::size_t at : {std::size_t(0), std::size_t(2), std::size_t(4)})
        ASSERT_EQ(send(fd, split.data() + at, at == 4 ? 1 : 2, MSG_NOSIGNAL), ssize_t(at == 4 ? 1 : 2));
    EXPECT_EQ(reply_cmd(), 10);
    // Two requests sent together and one sent in pieces.
    EXPECT_EQ(sim.served.load(), 3u);
    close(fd);
}

TEST_F(DevList, BootDevicePipePairCarriesBytesBothWays)
{
    add("renesas", 0, USB_VID_BOOT, USB_PID_BOOT);
    // Must be set before the scan, which lists the boot device only by this state.
    Qx.kx2.link.flash_state = FLASH_USB_BOOT;
    scan();
    _Usb_Dev dev;
    ASSERT_TRUE(KX2usb_get_device(dev, 0));
    KX2usb_set_selected(dev);
    KX2usb_open_boot_pipes();
    int err = 0;
    std::uint32_t len = 0;
    const std::uint8_t ident[2] = {0x02, 0x28};
    // The file calls take the length pointer before the error pointer, the reverse of
    // KX2usb_write_pipe.
    EXPECT_EQ(KX2usb_write_file(ident, 2, &len, &err, 100), 1);
    std::uint8_t buf[128];
    EXPECT_EQ(KX2usb_read_file(buf, sizeof buf, &len, &err, 100), 1);
    EXPECT_EQ(len, 59u);
    // The single reply has been read, so this one times out with 2.
    EXPECT_EQ(KX2usb_read_file(buf, sizeof buf, &len, &err, 20), 2);
    EXPECT_EQ(KX2usb_pipe_ioctl(0), 1);
    KX2usb_close_boot_pipes();
    EXPECT_EQ(KX2usb_write_file(ident, 2, &len, &err, 100), 0);  // no pipe files open
}
