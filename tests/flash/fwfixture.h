#pragma once
// Small firmware files built by hand for the firmware tests.
#include <cstdint>
#include <string>
#include <vector>

// One S-record line of the given type with its count and checksum.
std::string srec_line(int type, std::uint32_t address, const std::vector<std::uint8_t>& data);
// Writes text to a file.
void write_text(const std::string& path, const std::string& text);
std::vector<std::uint8_t> read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
// An S-record file of an application image of `pages` contiguous pages from 0xFFF80000
// whose control block has marker 1 and the drive type code `code`; data bytes follow
// a pattern of the page index and offset.
std::string app_srec(int pages, std::uint32_t code);
// A boot-program image at 0xFFFFC000 (one page), followed by whole pages at the given
// addresses whose bytes are boot_page_byte(address of the byte).
std::string boot_srec(std::uint8_t marker = 1, const std::vector<std::uint32_t>& pages = {});
inline std::uint8_t boot_page_byte(std::uint32_t a) { return std::uint8_t((a >> 8) * 3 + a); }

// A KX1 .cdx file of `pages` records (addresses 0, 128, ...; data a pattern of the page
// index) whose header names the drive type code `code`, big-endian at offset 192, or
// little-endian when `le_code`. Header and addresses enciphered with the header key in
// force, check word set.
std::vector<std::uint8_t> kx1_cdx_bytes(int pages, std::uint32_t code, bool le_code = false);

// A boot-data file of the KX1 serial boot mode (kernel and routines A, B, C, each as its
// size high byte first and its bytes) with the sizes the boot mode expects.
std::vector<std::uint8_t> kx1_boot_data_file();

class Kx1Sim;
// Serves `sim` on a new pty, points the settings' port at it and starts the KX1 link
// threads; returns the port name (empty on failure, nothing started).
std::string kx1_serve_and_start(Kx1Sim& sim);
// Stops the link threads and the pty of `port`.
void kx1_stop_served(const std::string& port);
