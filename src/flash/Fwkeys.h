#pragma once
// The two AES-128 keys of the firmware files: the page key (the drive loader deciphers
// the page data with it) and the header key (.cdx header and page addresses).
//
// They are kept out of the program's code paths as settings: the file "flashkeys.dat"
// beside the settings file may hold the lines
//
//   page   <32 hex digits>
//   header <32 hex digits>
//
// ('#' starts a comment); a key without a valid line keeps its factory value. The file
// is read at each use and never written by the program; keys are never shown.
#include <cstdint>
#include <string>

struct FwKeys {
    std::uint8_t page[16];
    std::uint8_t header[16];
};

// Factory values.
FwKeys flash_default_keys();
// The keys in force: the factory values overridden by the key file.
FwKeys flash_keys();
// Path of the key file ("flashkeys.dat" in the folder of the settings file); empty
// while the settings path is not set.
std::string flash_keys_path();
