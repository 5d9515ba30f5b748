#pragma once
// Shared utilities: key filters, date and time texts, On/Off indicators, byte
// order, bounded text copy, IP-address text and the file writes of the program.
#include <QDateTime>
#include <QString>
#include <cstddef>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;

// Key filters for edit boxes: keys outside the set become 0 (swallowed).
void utx_filter_key_digits(char& key);
void utx_filter_key_hex(char& key);
void utx_filter_key_letters(char& key);

// "dd<sep>mm<sep>yyyy" with the system's date separator.
QString utx_format_date(const QDateTime& t);
// " h:mm:ss [dd-mm-yyyy]" and a NUL; false (nothing written) when size < 26.
bool utx_format_datetime(const QDateTime& t, char* buf, std::size_t size);
// The n lowest bits, most significant first, a blank before each group of four.
void utx_format_bits(std::uint32_t value, unsigned n, char* buf, std::size_t size);
// "aaa.bbb.ccc.ddd" (each modulo 1000, right-aligned in three); nothing when size < 16.
char* utx_format_ip(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, char* buf, std::size_t size);
// Clears dst, copies min(len, size) bytes, writes a NUL over the last byte copied.
void utx_copy_string(const char* src, std::size_t len, char* dst, std::size_t size);

// "On" in red or "Off" in grey beside a check box.
void utx_set_on_off(QCheckBox* box, QLabel* label, bool on);
int utx_check_on_off(QCheckBox* box, QLabel* label);

// List position <-> object value of the DS402 pages.
int utx_profile_type_to_index(int value);
int utx_code_is_zero(int value);
int utx_option_to_index(int value);
int utx_index_to_option(int index);

// Bytes.
int utx_compare_bytes(const void* a, const void* b, std::size_t n);
std::uint16_t utx_swap16(std::uint16_t v);
std::uint32_t utx_swap32(std::uint32_t v);
std::uint16_t utx_swap16_inplace(void* p);
std::uint32_t utx_swap32_inplace(void* p);
std::uint32_t utx_reverse4(void* dst, const void* src);
void utx_reverse8(void* dst, const void* src);
void utx_copy_combo_items(QComboBox* dst, const QComboBox* src);

// Open modes of utx_write_file_at.
enum : unsigned { UTX_FM_READWRITE = 2, UTX_FM_CREATE = 0xFFFF };

// Writes bytes into a file at a position, creating missing folders. In create mode
// the file is replaced whole and atomically (written beside it, then renamed over
// it), so a failure never leaves a truncated file; in read-write mode an existing
// file is changed in place. On failure the error is shown and false returned.
bool utx_write_file_at(const std::string& path, const void* data, std::size_t length, std::size_t position,
                       unsigned mode);

// Writes set_dat.dat (check byte and record) in one atomic write; nothing when the
// settings path is not set yet.
bool utx_save_settings();

// Closes the drive's debug text file when it is open.
void utx_close_stream();

// XOR of a byte block (file check bytes).
std::uint8_t utx_xor(const void* data, std::size_t n);
