/*
 * Lists USB devices as device paths and opens connections to simulated ones. Real devices come
 * from usb_lu_list; simulators are either registered in this process or reached through a Unix
 * socket in a shared folder. The instance part of a simulator's path starts with "sim." or
 * "sock.", and usb_sim_connect_path uses that prefix to choose the way to connect.
 */
#include "platform/Devenum_usb.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Usb.h"
#include "platform/Usb_internal.h"

namespace {
struct SimEntry {
    std::uint16_t vid;
    std::uint16_t pid;
    UsbSimConnect connect;
};
std::mutex g_sim_lock;
// Keyed by the lower-cased name, because paths are lower-cased when built and again when looked
// up.
std::map<std::string, SimEntry> g_sims;

std::string lower(std::string s)
{
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Returns a connected descriptor that the caller must close, or -1.
int connect_socket(const std::string& file)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path must fit with its terminating NUL; a longer one is refused, since a shortened one
    // would name another socket.
    if (file.size() >= sizeof addr.sun_path)
        return -1;
    std::memcpy(addr.sun_path, file.c_str(), file.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Socket names of the simulator folder, without ".sock".
std::vector<std::string> socket_names()
{
    std::vector<std::string> names;
    std::string dir = usb_sim_socket_dir();
    DIR* d = opendir(dir.c_str());
    if (!d)
        return names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() > 5 && n.compare(n.size() - 5, 5, ".sock") == 0) {
            n.resize(n.size() - 5);
            if (usb_sim_socket_name_ok(n))
                names.push_back(n);
        }
    }
    closedir(d);
    return names;
}

// The instance part of a path: what stands between the second and the third '#'.
std::string instance_of(const std::string& path)
{
    auto a = path.find("#vid_");
    if (a == std::string::npos)
        return {};
    auto b = path.find('#', a + 1);
    if (b == std::string::npos)
        return {};
    auto c = path.find('#', b + 1);
    return path.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
}
}  // namespace

std::string usb_make_path(std::uint16_t vid, std::uint16_t pid, const std::string& instance)
{
    char head[40];
    std::snprintf(head, sizeof head, "\\\\?\\usb#vid_%04x&pid_%04x#", vid, pid);
    return lower(head + instance + "#" + USB_DEVICE_IFACE_GUID);
}

std::string usb_sim_socket_dir()
{
    // A variable that is set but empty counts as not set. The last choice carries the user id,
    // which keeps users' folders apart.
    if (const char* d = std::getenv("VANTREL_DRIVESIM_DIR"); d && *d)
        return d;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r)
        return std::string(r) + "/vantrel-drivesim";
    return "/tmp/vantrel-drivesim-" + std::to_string(getuid());
}

bool usb_sim_socket_name_ok(const std::string& name)
{
    if (name.empty() || name.size() > 40)
        return false;
    // Upper case is refused because paths are lower-cased and the socket would not be found again.
    // Without '/' and '.' the name cannot lead out of the folder, and a '#' would split the path
    // wrongly.
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

void usb_sim_attach(const std::string& name, std::uint16_t vid, std::uint16_t pid, UsbSimConnect connect)
{
    std::lock_guard lk(g_sim_lock);
    // Attaching a name again replaces the earlier entry.
    g_sims[lower(name)] = {vid, pid, std::move(connect)};
}

void usb_sim_detach(const std::string& name)
{
    std::lock_guard lk(g_sim_lock);
    g_sims.erase(lower(name));
}

// *is_sim is set by the prefix alone, so that the caller can tell a simulator that failed to
// connect (-1 and true) from a path that is no simulator's (-1 and false).
int usb_sim_connect_path(const std::string& path, bool* is_sim)
{
    std::string inst = instance_of(lower(path));
    *is_sim = false;
    if (inst.rfind("sim.", 0) == 0) {
        *is_sim = true;
        UsbSimConnect fn;
        {
            std::lock_guard lk(g_sim_lock);
            auto it = g_sims.find(inst.substr(4));
            if (it == g_sims.end())
                return -1;
            // Copied so that it runs after the lock is released; a connect function that attached
            // or detached a simulator would otherwise block on the same mutex.
            fn = it->second.connect;
        }
        return fn ? fn() : -1;
    }
    if (inst.rfind("sock.", 0) == 0) {
        *is_sim = true;
        std::string name = inst.substr(5);
        if (!usb_sim_socket_name_ok(name))
            return -1;
        return connect_socket(usb_sim_socket_dir() + "/" + name + ".sock");
    }
    return -1;
}

int devenum_usb_list(std::vector<std::string>& paths)
{
    paths.clear();
    usb_lu_list(paths);
    {
        std::lock_guard lk(g_sim_lock);
        for (auto& [name, e] : g_sims)
            paths.push_back(usb_make_path(e.vid, e.pid, "sim." + name));
    }
    // A socket is listed only while its simulator accepts connections.
    for (auto& n : socket_names()) {
        // The probe is a real connection, closed at once, so a simulator must cope with clients
        // that connect and leave without sending anything.
        int fd = connect_socket(usb_sim_socket_dir() + "/" + n + ".sock");
        if (fd < 0)
            continue;
        close(fd);
        // The name alone decides the ids: a socket whose name starts with "boot" is listed as the
        // boot device.
        const bool boot = n.rfind("boot", 0) == 0;
        paths.push_back(
            usb_make_path(boot ? USB_VID_BOOT : USB_VID_KX2, boot ? USB_PID_BOOT : USB_PID_KX2, "sock." + n));
    }
    return 1;
}
