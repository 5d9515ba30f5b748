#pragma once
// The microcontroller's USB boot device of a KX2 drive, as the boot-mode programmer
// sees it through the boot driver's pipe pair: sync, device inquiry, device and clock
// selection, bit rate, erase of flash blocks, programming of kilobyte frames. It keeps
// every frame it received and what it erased and programmed, and answers with the
// faults that the tests switch on.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sim/Kx2sim.h"

class Kx2BootSim : public UsbSimDevice {
public:
    Kx2BootSim();

    std::vector<Kx2Frame> handle(const std::uint8_t* req, int len, int* delay_ms) override;
    Kx2Frame control_in(const std::uint8_t setup[8]) override;

    // State (guarded by m).
    std::mutex m;
    // The sync is answered 0x80 (device set up already) instead of 0x00.
    bool set_up = false;
    // The inquiry reply carries a wrong sum.
    bool wrong_inquiry_sum = false;
    // Device records of the inquiry reply: code and name.
    struct Device {
        std::uint8_t code[4];
        std::string name;
    };
    std::vector<Device> devices;
    // A fault at the nth frame (0-based, counted from the last sync) of a command:
    // no reply (time-out) or an error reply; `times` faults at most (-1 every time).
    struct Fault {
        int cmd = -1;
        int nth = 0;
        bool timeout = true;
        int times = 1;
    } fault;
    int faults = 0;  // faults given

    std::vector<Kx2Frame> frames;                              // every frame received
    std::uint8_t selected[4] = {};                             // code of the device selection
    int clock_mode = -1;                                       // clock mode selected
    std::set<int> erased;                                      // blocks erased since the last sync
    std::map<std::uint32_t, std::vector<std::uint8_t>> flash;  // programmed kilobytes by address
    int ends = 0;                                              // end-of-programming frames
    int syncs = 0;

    // The whole flash content from a kilobyte map, 0xFF where nothing was programmed.
    std::uint8_t byte_at(std::uint32_t address);

private:
    std::map<int, int> seen_;  // frames of each command since the last sync
    static std::uint8_t sum(const std::uint8_t* p, std::size_t n);
};
