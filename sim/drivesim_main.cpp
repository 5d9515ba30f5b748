// vantrel-drivesim: serves simulated drives to a running Vantrel.
//
// Each simulated KX2 drive listens on a Unix-domain socket <name>.sock in the
// simulator folder (VANTREL_DRIVESIM_DIR, else $XDG_RUNTIME_DIR/vantrel-drivesim,
// else /tmp/vantrel-drivesim-<uid>); the program lists these sockets as USB devices.
//
//   vantrel-drivesim [--kx2 N] [--line 0|1|2 | --lines L,L,...] [--kx1 N] [--dir FOLDER]
//                    [--reply-us N] [--bus N] [--if-no-drive] [--unpowered] [--demo] [--feedback N]
//                    [--alarms WORD] [--text] [--ecat-script] [--boot]
//
// --kx2: simulated KX2 drives kx2-1 .. kx2-N (default 1), all of the product line
// given by --line (0 KESTA, 1 BRANOL, 2 QEM; default 0). Each reports its line's
// product code and holds that line's default image.
// --lines: one KX2 drive per listed line instead, in order: "--lines 0,1,2" serves
// kx2-1 of line 0, kx2-2 of line 1 and kx2-3 of line 2. Not with --kx2 or --line.
//
// --kx1: simulated KX1 drives, each on a pseudo terminal that the program's serial
// port list shows (default 1). They answer at the pace of a serial line at the rate the
// program set on the port.
//
// --bus: the fieldbus of the drives. Only product line 2 has Profibus: --bus 5 alone
// serves drives of line 2, and refuses a --line or --lines that names another.
// --demo: the drives without fieldbus (KX2 and KX1) run on their own inputs, their
// speed reference stepping, so that a newcomer's monitor and scope move.
//
// --reply-us: time each reply takes (default 1000 us, about one USB frame), so that
// a connected program polls at the pace of a real drive.
// --unpowered: the KX2 drives start with the power stage off (status bit 5 clear), so
// that the encoder zeroing can be started; --feedback: the feedback type of their
// images (1 encoder with halls, 2 halls only, 3 serial absolute encoder ...).
// --alarms: the alarm word the KX2 and KX1 drives report from the start (0x1: EEPROM
// checksum error, repaired by storing a whole image; 0x2: current offset error).
// --text: the KX2 drives write a line on their console every second (terminal).
// --ecat-script: EtherCAT drives (--bus 3) step their AL state every 2 s: Init,
// Pre-Op, Safe-Op, Op, once Safe-Op with error code 001Bh, then round again.
// --boot: also a KX2 microcontroller in its USB boot mode, on the socket boot-1 (listed
// with the boot device's vendor and product), for programming a boot-program image.
// --loader-refuse ADDR[:N]: the KX2 drives' loaders refuse the page at ADDR (hex) N
// times (default 3: one programming run gives up on it), then take it.
// --boot-wrong-sum: the boot device's inquiry replies do not add up.
// SIGUSR1 unplugs every KX2 drive and the boot device, the next one plugs them back in.
// --if-no-drive: serve only when no real KX2 drive is on USB (for run scripts);
// the program also leaves at once when the folder is already served.
// --help: this text on standard output.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/Devenum_usb.h"
#include "platform/Usb.h"
#include "sim/Kx1sim.h"
#include "core/Bytes.h"
#include "core/Kx2par.h"
#include "core/Kx2stat.h"
#include "sim/Kx2bootsim.h"
#include "sim/Kx2sim.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_unplug = 0;
void on_signal(int) { g_stop = 1; }
void on_unplug(int) { g_unplug = 1; }

int usage(FILE* stream = stderr)
{
    std::fprintf(
        stream,
        "usage: vantrel-drivesim [--kx2 N] [--line 0|1|2 | --lines L,L,...] [--kx1 N] [--dir FOLDER]\n"
        "                        [--reply-us N] [--bus N] [--if-no-drive] [--unpowered] [--demo] [--feedback N]\n"
        "                        [--alarms WORD] [--text] [--ecat-script] [--boot]\n"
        "                        [--loader-refuse ADDR[:N]] [--boot-wrong-sum]\n"
        "  --kx2 N       KX2 drives kx2-1..kx2-N (default 1) of the line of --line (default 0)\n"
        "  --lines L,..  one KX2 drive per listed line (0 KESTA, 1 BRANOL, 2 QEM), e.g. 0,1,2\n"
        "  --kx1 N       KX1 drives on pseudo terminals (default 1)\n"
        "  --dir FOLDER  folder of the drive sockets\n"
        "  --reply-us N  time each KX2 reply takes (default 1000)\n"
        "  --bus N       fieldbus of the KX2 drives: 0 none, 1 Modbus, 2 CANopen, 3 EtherCAT,\n"
        "                4 Profinet, 5 Profibus; KX1 drives take 1 and 2. Only line 2 (QEM)\n"
        "                has Profibus: --bus 5 serves line 2 unless --line or --lines say\n"
        "                otherwise, and refuses another line\n"
        "  --if-no-drive serve only when no real KX2 drive is attached\n"
        "  --unpowered   KX2 drives start with the power stage off\n"
        "  --demo        KX2 and KX1 drives without fieldbus start running on their own\n"
        "                inputs, their speed reference stepping between 1500 and 500 rpm\n"
        "                every 2 s\n"
        "  --feedback N  feedback type of the KX2 drives' images\n"
        "  --alarms WORD alarm word of the drives at start (0x1 EEPROM checksum error)\n"
        "  --text        the KX2 drives write a console line every second\n"
        "  --ecat-script EtherCAT KX2 drives step their AL state every 2 s (one error 001Bh)\n"
        "  --boot        also a KX2 microcontroller in its USB boot mode (socket boot-1)\n"
        "  --loader-refuse ADDR[:N]  the KX2 loaders refuse the page at ADDR (hex) N times\n"
        "                (default 3), then take it\n"
        "  --boot-wrong-sum  the boot device's inquiry replies carry a wrong sum\n"
        "  (SIGUSR1 unplugs the KX2 drives and the boot device; the next plugs them back in)\n");
    return stream == stderr ? 2 : 0;
}

// The product line that has Profibus.
constexpr int PROFIBUS_LINE = 2;

// "0,1,2" -> {0, 1, 2}; false for anything but 1..16 lines of 0, 1 or 2.
bool parse_lines(const std::string& text, std::vector<int>& lines)
{
    lines.clear();
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string item = text.substr(at, comma - at);
        if (item.size() != 1 || item[0] < '0' || item[0] > '2')
            return false;
        lines.push_back(item[0] - '0');
        at = comma + 1;
    }
    return !lines.empty() && lines.size() <= 16;
}
}  // namespace

int main(int argc, char** argv)
{
    int kx2 = 1;
    int kx1 = 1;
    int line = 0;
    int reply_us = 1000;
    std::string dir;
    bool if_no_drive = false;
    int bus = 0;
    bool unpowered = false, demo = false;
    int feedback = -1;
    bool text = false;
    bool ecat_script = false;
    bool boot = false, boot_wrong_sum = false;
    long long refuse_page = -1;
    int refuse_times = 3;
    unsigned long alarms = 0;
    bool kx2_given = false, line_given = false;
    std::vector<int> lines;  // product line of each KX2 drive (--lines)
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            return usage(stdout);
        } else if (a == "--if-no-drive") {
            if_no_drive = true;
        } else if (a == "--demo") {
            demo = true;
        } else if (a == "--unpowered") {
            unpowered = true;
        } else if (a == "--feedback" && i + 1 < argc) {
            feedback = std::atoi(argv[++i]);
        } else if (a == "--text") {
            text = true;
        } else if (a == "--ecat-script") {
            ecat_script = true;
        } else if (a == "--boot") {
            boot = true;
        } else if (a == "--boot-wrong-sum") {
            boot_wrong_sum = true;
        } else if (a == "--loader-refuse" && i + 1 < argc) {
            char* end = nullptr;
            refuse_page = std::strtoll(argv[++i], &end, 16);
            if (end && *end == ':')
                refuse_times = std::atoi(end + 1);
            else if (!end || *end)
                return usage();
        } else if (a == "--alarms" && i + 1 < argc) {
            char* end = nullptr;
            alarms = std::strtoul(argv[++i], &end, 0);
            if (!end || *end)
                return usage();
        } else if ((a == "--kx2" || a == "--kx1" || a == "--line" || a == "--lines" || a == "--dir" ||
                    a == "--reply-us" || a == "--bus") &&
                   i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--dir") {
                dir = v;
            } else if (a == "--reply-us") {
                reply_us = std::atoi(v.c_str());
            } else if (a == "--bus") {
                bus = std::atoi(v.c_str());
            } else if (a == "--kx2") {
                kx2 = std::atoi(v.c_str());
                kx2_given = true;
            } else if (a == "--kx1") {
                kx1 = std::atoi(v.c_str());
            } else if (a == "--lines") {
                if (!parse_lines(v, lines))
                    return usage();
            } else {
                line = std::atoi(v.c_str());
                line_given = true;
            }
        } else {
            return usage();
        }
    }
    if (kx2 < 0 || kx2 > 16 || kx1 < 0 || kx1 > 16 || line < 0 || line > 2 || reply_us < 0 || reply_us > 100000 ||
        bus < 0 || bus > 5)
        return usage();
    if (!lines.empty() && (kx2_given || line_given))
        return usage();
    if (bus == 5 && lines.empty() && !line_given)
        line = PROFIBUS_LINE;
    if (lines.empty())
        lines.assign(std::size_t(kx2), line);
    if (bus == 5)
        for (int l : lines)
            if (l != PROFIBUS_LINE) {
                std::fprintf(stderr,
                             "vantrel-drivesim: a drive of product line %d has no Profibus; --bus 5 serves line %d "
                             "(QEM)\n",
                             l, PROFIBUS_LINE);
                return 2;
            }
    if (!dir.empty())
        setenv("VANTREL_DRIVESIM_DIR", dir.c_str(), 1);
    dir = usb_sim_socket_dir();

    std::vector<std::string> paths;
    usb_backend_init();
    devenum_usb_list(paths);
    char pattern[40];
    std::snprintf(pattern, sizeof pattern, "#vid_%04x&pid_%04x#", USB_VID_KX2, USB_PID_KX2);
    for (auto& p : paths) {
        if (p.find(pattern) == std::string::npos)
            continue;
        if (p.find("#lu.") != std::string::npos && if_no_drive) {
            std::printf("vantrel-drivesim: a KX2 drive is attached, nothing to serve\n");
            return 0;
        }
        if (p.find("#sock.") != std::string::npos) {
            std::printf("vantrel-drivesim: %s is already served\n", dir.c_str());
            return if_no_drive ? 0 : 1;
        }
    }
    usb_backend_exit();

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGUSR1, on_unplug);

    std::vector<std::unique_ptr<Kx2Sim>> sims;
    std::vector<std::unique_ptr<Kx2SimServer>> servers;
    for (int i = 0; i < int(lines.size()); ++i) {
        sims.push_back(std::make_unique<Kx2Sim>(lines[std::size_t(i)]));
        std::string name = "kx2-" + std::to_string(i + 1);
        sims.back()->set_name("SIM-" + std::to_string(i + 1));
        sims.back()->keep_requests = false;
        sims.back()->reply_delay_us = reply_us;
        if (bus != 0) {
            // A drive on a fieldbus: its master has control until the PC takes it.
            sims.back()->set_fieldbus(bus);
            sims.back()->set_bus_master(true);
            // the master runs the motion tables (Modbus) or the DS402 set-up
            sims.back()->master_rewrites = bus == 1 || bus == 2 || bus == 3;
        }
        if (unpowered)
            sims.back()->status[offsetof(_Drv_Stat, state)] &= std::uint8_t(~0x20);
        else if (demo && bus == 0) {
            // Power on and Enable Ref. held, the reference stepping: a drive that moves.
            sims.back()->start_demo(4);
        }
        if (feedback >= 0)
            wr_le16(sims.back()->image + KX2_OFF(feedback_type), std::uint16_t(feedback));
        sims.back()->set_alarms(std::uint32_t(alarms));
        sims.back()->loader.fail_page_always = refuse_page;
        sims.back()->loader.fail_page_times = refuse_times;
        servers.push_back(std::make_unique<Kx2SimServer>(*sims.back(), name));
        if (!servers.back()->listen(dir)) {
            std::fprintf(stderr, "vantrel-drivesim: cannot listen in %s\n", dir.c_str());
            return 1;
        }
        std::printf("KX2 drive %s (line %d, product %u) on %s/%s.sock\n", name.c_str(), sims.back()->line,
                    unsigned(sims.back()->product_code()), dir.c_str(), name.c_str());
    }
    Kx2BootSim boot_sim;
    if (boot) {
        boot_sim.reply_delay_us = reply_us;
        boot_sim.wrong_inquiry_sum = boot_wrong_sum;
        servers.push_back(std::make_unique<Kx2SimServer>(boot_sim, "boot-1"));
        if (!servers.back()->listen(dir)) {
            std::fprintf(stderr, "vantrel-drivesim: cannot listen in %s\n", dir.c_str());
            return 1;
        }
        std::printf("KX2 boot device boot-1 on %s/boot-1.sock\n", dir.c_str());
    }
    std::vector<std::unique_ptr<Kx1Sim>> kx1sims;
    std::vector<std::string> ptys;
    for (int i = 0; i < kx1; ++i) {
        kx1sims.push_back(std::make_unique<Kx1Sim>());
        kx1sims.back()->alarm = std::uint32_t(alarms);
        kx1sims.back()->line_paced = true;
        if (bus == 1 || bus == 2)
            kx1sims.back()->set_fieldbus(std::uint16_t(bus));
        else if (demo && bus == 0)
            kx1sims.back()->start_demo(4);
        const std::string port = kx1sim_serve_pty(*kx1sims.back(), "kx1-" + std::to_string(i + 1));
        if (port.empty()) {
            std::fprintf(stderr, "vantrel-drivesim: cannot open a pty\n");
            break;
        }
        std::printf("KX1 drive kx1-%d on /dev/%s\n", i + 1, port.c_str());
        ptys.push_back(port);
    }
    std::fflush(stdout);
    for (int tick = 1; !g_stop; ++tick) {
        usleep(100000);  // the signal handlers only set their flags
        if (g_unplug) {
            g_unplug = 0;
            for (auto& server : servers) {
                server->set_present(!server->present());
                std::printf("%s\n", server->present() ? "plugged in" : "unplugged");
            }
            std::fflush(stdout);
        }
        if (text && tick % 10 == 0)
            for (std::size_t i = 0; i < sims.size(); ++i)
                sims[i]->tick_text("kx2-" + std::to_string(i + 1) + " console line");
        if (ecat_script && bus == 3 && tick % 20 == 0)
            for (auto& s : sims) {
                std::lock_guard<std::mutex> g(s->m);
                s->ecat_script_step();
            }
    }
    for (const std::string& p : ptys)
        kx1sim_stop_pty(p);
    servers.clear();
    return 0;
}
