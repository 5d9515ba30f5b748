/*
 * Builds the list of serial ports from two sources: simulator ports, registered in this process or
 * announced by files, and the kernel's tty folder. Names from both pass the same form check, then
 * the list is sorted and duplicates are dropped. The mutex guards the registered ports and the
 * folder path and is released before any folder is scanned.
 */
#include "platform/Devenum_serial.h"

#include "platform/Devenum_usb.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>

namespace {
std::mutex lock;
std::vector<std::string> sim_ports;
std::string sysfs_root = "/sys/class/tty";

// The position is both the sort rank and the kind number tested below (0 for ttyS, 3 for pts/), so
// the order matters.
const char* const kinds[] = {"ttyS", "ttyUSB", "ttyACM", "pts/"};

// Returns -1 for an unknown kind and then leaves *digits_at as it was.
int kind_of(const std::string& name, std::size_t* digits_at)
{
    for (int k = 0; k < 4; ++k) {
        const std::string p = kinds[k];
        if (name.compare(0, p.size(), p) != 0)
            continue;
        *digits_at = p.size();
        return k;
    }
    return -1;
}

// A ttyS node stands for a real UART when the kernel reports a port type.
bool real_uart(const std::string& dir)
{
    std::ifstream f(dir + "/type");
    int type = 0;
    if (f >> type)
        return type != 0;
    // Without a readable type, a bound driver is taken as the sign of a real port.
    struct stat st;
    return ::stat((dir + "/device/driver").c_str(), &st) == 0;
}
}  // namespace

bool devenum_serial_name_ok(const std::string& name)
{
    std::size_t at = 0;
    // The last test refuses a bare "ttyS". The length limit admits "ttyUSB1234" but not
    // "ttyUSB12345".
    if (name.size() > 10 || kind_of(name, &at) < 0 || at >= name.size())
        return false;
    return std::all_of(name.begin() + long(at), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool devenum_serial_less(const std::string& a, const std::string& b)
{
    std::size_t ia = 0, ib = 0;
    const int ka = kind_of(a, &ia), kb = kind_of(b, &ib);
    if (ka != kb)
        return ka < kb;
    if (ka < 0)
        return a < b;
    // Compared as numbers, so that ttyS2 comes before ttyS10, which comparing as text would
    // reverse.
    return std::strtoul(a.c_str() + ia, nullptr, 10) < std::strtoul(b.c_str() + ib, nullptr, 10);
}

void devenum_serial_served(std::vector<std::string>& out)
{
    out.clear();
    {
        std::lock_guard<std::mutex> g(lock);
        for (const std::string& s : sim_ports)
            if (devenum_serial_name_ok(s))
                out.push_back(s);
    }
    // Ports announced by a simulator program; only names of the accepted form whose
    // device exists are taken.
    if (DIR* d = ::opendir(usb_sim_socket_dir().c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string f = e->d_name;
            // At least one character must stand before the suffix.
            if (f.size() < 5 || f.compare(f.size() - 4, 4, ".kx1") != 0)
                continue;
            std::string name;
            std::ifstream in(usb_sim_socket_dir() + "/" + f);
            struct stat st;
            // The device check drops announcements whose port is gone, such as a file left behind
            // by an ended simulator.
            if (std::getline(in, name) && devenum_serial_name_ok(name) && ::stat(("/dev/" + name).c_str(), &st) == 0)
                out.push_back(name);
        }
        ::closedir(d);
    }
}

int devenum_serial_ports(std::vector<std::string>& out, int* err)
{
    // Fetched first, so that simulator ports are in the list even when the folder cannot be
    // opened.
    devenum_serial_served(out);
    std::string root;
    {
        std::lock_guard<std::mutex> g(lock);
        root = sysfs_root;
    }
    int ok = 1;
    if (DIR* d = ::opendir(root.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            std::size_t at = 0;
            const int k = kind_of(name, &at);
            // A pts/ port enters only through the simulator sources, not from this folder.
            if (k < 0 || k == 3 || !devenum_serial_name_ok(name))
                continue;
            // Linux can list ttyS nodes with no hardware behind them, so only this kind needs the
            // extra test.
            if (k == 0 && !real_uart(root + "/" + name))
                continue;
            out.push_back(name);
        }
        ::closedir(d);
    } else {
        ok = 0;
        if (err)
            *err = errno;
    }
    // std::unique drops only neighbours, so the sort has to come first. A port can be both
    // registered and announced.
    std::sort(out.begin(), out.end(), devenum_serial_less);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return ok;
}

// The name is not checked here; one of a wrong form is stored but filtered out when the ports are
// listed.
void devenum_serial_add_sim(const std::string& name)
{
    std::lock_guard<std::mutex> g(lock);
    if (std::find(sim_ports.begin(), sim_ports.end(), name) == sim_ports.end())
        sim_ports.push_back(name);
}

void devenum_serial_remove_sim(const std::string& name)
{
    std::lock_guard<std::mutex> g(lock);
    sim_ports.erase(std::remove(sim_ports.begin(), sim_ports.end(), name), sim_ports.end());
}

void devenum_serial_set_sysfs_root(const std::string& path)
{
    std::lock_guard<std::mutex> g(lock);
    sysfs_root = path.empty() ? "/sys/class/tty" : path;
}
