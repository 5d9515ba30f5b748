#pragma once
// Enumeration of the serial ports present: the ports the kernel lists under
// /sys/class/tty (ttyS* backed by a real UART, ttyUSB*, ttyACM*) plus the ports of
// drive simulators that the program was told of. Names as under /dev without prefix.
#include <string>
#include <vector>

// Fills `out` with the port names, sorted by kind and number. 1 done; 0 when the sysfs
// folder cannot be read (*err gets errno), `out` then holds only simulator ports.
int devenum_serial_ports(std::vector<std::string>& out, int* err = nullptr);

// A simulator's pty (for example "pts/3") is listed until it is removed. Simulators of
// another process announce theirs in the simulator folder (usb_sim_socket_dir()): a file
// <name>.kx1 holding the port name.
void devenum_serial_add_sim(const std::string& name);
void devenum_serial_remove_sim(const std::string& name);

// The ports on which drive simulators serve a drive: this process's and the announced
// ones, unsorted.
void devenum_serial_served(std::vector<std::string>& out);

// True for the names the port lists keep: a known kind followed by digits only
// ("ttyS0", "ttyUSB12", "ttyACM0", "pts/3"), at most 10 characters.
bool devenum_serial_name_ok(const std::string& name);

// Sorting key: kind first, then number.
bool devenum_serial_less(const std::string& a, const std::string& b);

// Test hook: the folder that stands for /sys/class/tty ("" restores it).
void devenum_serial_set_sysfs_root(const std::string& path);
