#pragma once
// Enumeration of the present USB device interfaces, real and simulated.
//
// Every path is in lower case and carries "#vid_xxxx&pid_yyyy#" like a device
// interface path of the USB device class, so that callers can select devices by
// that pattern:
//   real devices        \\?\usb#vid_xxxx&pid_yyyy#lu.<bus>.<port>.<port>#{guid}
//   in-process devices  \\?\usb#vid_xxxx&pid_yyyy#sim.<name>#{guid}
//   simulator sockets   \\?\usb#vid_xxxx&pid_yyyy#sock.<name>#{guid}
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Class GUID of the USB device interfaces, as it closes every path.
constexpr const char* USB_DEVICE_IFACE_GUID = "{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

// Lists the present device interfaces; returns 1, or 0 when nothing could be enumerated.
int devenum_usb_list(std::vector<std::string>& paths);

// A simulated device in this process: connect() returns a connected stream socket
// whose other end is served by the simulator, or -1 when the device is gone.
using UsbSimConnect = std::function<int()>;
void usb_sim_attach(const std::string& name, std::uint16_t vid, std::uint16_t pid, UsbSimConnect connect);
void usb_sim_detach(const std::string& name);

// Folder where vantrel-drivesim places its sockets (<name>.sock): the environment
// variable VANTREL_DRIVESIM_DIR, else $XDG_RUNTIME_DIR/vantrel-drivesim, else
// /tmp/vantrel-drivesim-<uid>.
std::string usb_sim_socket_dir();
// Socket names carry only [a-z0-9_-]; the vendor and product are those of a KX2 drive,
// or of the microcontroller's USB boot device for names that begin with "boot".
bool usb_sim_socket_name_ok(const std::string& name);

// Internal to the platform library: resolves a path to a connected socket of a
// simulated device (-1 when the path is not a simulated device or it is gone).
int usb_sim_connect_path(const std::string& path, bool* is_sim);
// Builds the path of a device (used by the enumeration and the tests).
std::string usb_make_path(std::uint16_t vid, std::uint16_t pid, const std::string& instance);
