/*
 * Formats values as text, filters typed keys, reorders bytes, mirrors check boxes and combos, and
 * puts bytes on disk. The helpers work on their arguments, while the settings and the debug stream
 * come from the shared SetDat and Qx. Saving runs from utx_save_settings, which puts a utx_xor
 * check byte before the record, to utx_write_file_at, which makes the folder, picks whole
 * replacement or in-place change, and shows the error when the write fails.
 */
#include "core/Utx.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "platform/Uix.h"

namespace {
// Backspace (8) and carriage return (13) pass each filter, so that deleting and confirming still
// work in a filtered box.
bool keep_control(char key) { return key == 8 || key == 13; }
}  // namespace

void utx_filter_key_digits(char& key)
{
    if (!((key >= '0' && key <= '9') || keep_control(key)))
        key = 0;
}

void utx_filter_key_hex(char& key)
{
    if (!((key >= '0' && key <= '9') || (key >= 'a' && key <= 'f') || (key >= 'A' && key <= 'F') || keep_control(key)))
        key = 0;
}

void utx_filter_key_letters(char& key)
{
    if (!((key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || keep_control(key)))
        key = 0;
}

QString utx_format_date(const QDateTime& t)
{
    // The system's date separator: the first punctuation of its short date format.
    QChar sep = '/';
    // A format such as dd.MM.yy gives a dot; one with no punctuation leaves the slash.
    for (QChar c : QLocale::system().dateFormat(QLocale::ShortFormat))
        if (!c.isLetterOrNumber() && !c.isSpace()) {
            sep = c;
            break;
        }
    const QDate d = t.date();
    return QStringLiteral("%1%2%3%2%4")
        .arg(d.day(), 2, 10, QChar('0'))
        .arg(sep)
        .arg(d.month(), 2, 10, QChar('0'))
        .arg(d.year());
}

bool utx_format_datetime(const QDateTime& t, char* buf, std::size_t size)
{
    // The longest text with a four-digit year takes 22 characters and the NUL, so 26 leaves a
    // little room.
    if (size < 26)
        return false;
    const QDate d = t.date();
    const QTime h = t.time();
    std::snprintf(buf, size, " %d:%02d:%02d [%02d-%02d-%04d]", h.hour(), h.minute(), h.second(), d.day(), d.month(),
                  d.year());
    return true;
}

void utx_format_bits(std::uint32_t value, unsigned n, char* buf, std::size_t size)
{
    if (size == 0)
        return;
    // Zeroed first, so that each early return below leaves a terminated text; the pos + 1 tests
    // keep the last byte free for the NUL.
    std::memset(buf, 0, size);
    n = std::min(n, 32u);
    std::size_t pos = 0;
    for (unsigned i = 0; i < n; ++i) {
        // Groups count from the most significant bit: value 45 with n = 6 gives "1011 01".
        if (i > 0 && i % 4 == 0) {
            if (pos + 1 >= size)
                return;
            buf[pos++] = ' ';
        }
        if (pos + 1 >= size)
            return;
        buf[pos++] = (value >> (n - 1 - i)) & 1 ? '1' : '0';
    }
}

char* utx_format_ip(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d, char* buf, std::size_t size)
{
    if (size < 16)
        return buf;
    std::memset(buf, 0, size);
    const std::uint16_t parts[4] = {a, b, c, d};
    char* p = buf;
    for (int i = 0; i < 4; ++i) {
        // Three characters per part, with blanks for leading zeros: 7 gives two blanks and a 7,
        // 105 keeps its middle zero, 1001 counts as 1.
        const unsigned v = parts[i] % 1000;
        const unsigned h = v / 100, t = (v / 10) % 10, u = v % 10;
        *p++ = h ? char('0' + h) : ' ';
        *p++ = (h == 0 && t == 0) ? ' ' : char('0' + t);
        *p++ = char('0' + u);
        if (i < 3)
            *p++ = '.';
    }
    *p = 0;
    return buf;
}

void utx_copy_string(const char* src, std::size_t len, char* dst, std::size_t size)
{
    if (size == 0)
        return;
    std::memset(dst, 0, size);
    // The length has to count a terminator, as the last byte copied is overwritten: "abc" with len
    // 3 gives "ab", with len 4 "abc".
    const std::size_t n = std::min(len, size);
    if (n == 0)
        return;
    std::memcpy(dst, src, n);
    dst[n - 1] = 0;
}

void utx_set_on_off(QCheckBox* box, QLabel* label, bool on)
{
    // Box first: utx_check_on_off reads the state back from it to choose the label's text and
    // colour.
    box->setChecked(on);
    utx_check_on_off(box, label);
}

int utx_check_on_off(QCheckBox* box, QLabel* label)
{
    const bool on = box->isChecked();
    label->setText(msg_qtext(msg_on_off, on ? 0 : 1));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ui_color(on ? CL_RED : CL_GRAY));
    label->setPalette(pal);
    return on ? 1 : 0;
}

int utx_profile_type_to_index(int v) { return v == -1 ? 0 : v == 0 ? 1 : v == 3 ? 2 : 0; }
int utx_code_is_zero(int v) { return v == 0 ? 1 : 0; }
// Values outside 1, 2, 5 and 6 share position 0 and come back from utx_index_to_option as 0, so a
// 3 does not survive the round trip.
int utx_option_to_index(int v) { return v == 1 ? 1 : v == 2 ? 2 : v == 5 ? 3 : v == 6 ? 4 : 0; }
int utx_index_to_option(int i) { return i == 1 ? 1 : i == 2 ? 2 : i == 3 ? 5 : i == 4 ? 6 : 0; }

int utx_compare_bytes(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0 ? 0 : 1; }
std::uint16_t utx_swap16(std::uint16_t v) { return std::uint16_t((v >> 8) | (v << 8)); }
std::uint32_t utx_swap32(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
std::uint16_t utx_swap16_inplace(void* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    v = utx_swap16(v);
    std::memcpy(p, &v, 2);
    return v;
}
std::uint32_t utx_swap32_inplace(void* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    v = utx_swap32(v);
    std::memcpy(p, &v, 4);
    return v;
}
std::uint32_t utx_reverse4(void* dst, const void* src)
{
    const auto* s = static_cast<const std::uint8_t*>(src);
    // Reversed in a local first, so dst and src may be the same bytes.
    std::uint8_t t[4] = {s[3], s[2], s[1], s[0]};
    std::memcpy(dst, t, 4);
    std::uint32_t v;
    std::memcpy(&v, t, 4);
    return v;
}
void utx_reverse8(void* dst, const void* src)
{
    const auto* s = static_cast<const std::uint8_t*>(src);
    std::uint8_t t[8];
    for (int i = 0; i < 8; ++i)
        t[i] = s[7 - i];
    std::memcpy(dst, t, 8);
}

void utx_copy_combo_items(QComboBox* dst, const QComboBox* src)
{
    dst->clear();
    for (int i = 0; i < src->count(); ++i)
        dst->addItem(src->itemText(i));
    dst->setCurrentIndex(src->currentIndex());
}

std::uint8_t utx_xor(const void* data, std::size_t n)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < n; ++i)
        x ^= p[i];
    return x;
}

namespace {
bool write_all(int fd, const void* data, std::size_t length)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    // A write may take only part of the block or be interrupted by a signal; the loop goes on with
    // the rest.
    while (length > 0) {
        const ssize_t n = ::write(fd, p, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        length -= std::size_t(n);
    }
    return true;
}

bool write_create(const std::string& path, const void* data, std::size_t length, std::size_t position)
{
    // A file the user made read-only stays protected, as opening it would fail.
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        return false;
    // Beside the target, as rename replaces a file atomically only within one file system.
    std::string tmp = path + ".XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file for its owner alone; the others get read access here.
    bool ok = ::fchmod(fd, 0644) == 0;
    if (ok && position > 0) {
        const std::vector<std::uint8_t> zeros(position, 0);
        ok = write_all(fd, zeros.data(), position);
    }
    // On disk before the rename, so that a crash cannot leave the name on a file without its data.
    ok = ok && write_all(fd, data, length) && ::fsync(fd) == 0;
    // The close stands before ok in the test, so the descriptor is released after a failure too.
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(tmp.c_str());
    return false;
}

bool write_in_place(const std::string& path, const void* data, std::size_t length, std::size_t position)
{
    // Without O_CREAT a missing file is an error here; bytes outside the written range stay as
    // they are.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::lseek(fd, off_t(position), SEEK_SET) == off_t(position) && write_all(fd, data, length);
    ok = (::close(fd) == 0) && ok;
    return ok;
}
}  // namespace

bool utx_write_file_at(const std::string& path, const void* data, std::size_t length, std::size_t position,
                       unsigned mode)
{
    const QString folder = QFileInfo(QString::fromStdString(path)).absolutePath();
    bool ok = QDir().mkpath(folder);
    if (ok)
        ok = mode == UTX_FM_CREATE ? write_create(path, data, length, position)
                                   : write_in_place(path, data, length, position);
    if (!ok)
        ui_message_box(nullptr, msg_file_write_error(QString::fromStdString(path)),
                       QString::fromUtf8(msg_program_title[0]), UI_ICON_ERROR);
    return ok;
}

bool utx_save_settings()
{
    if (Qx.cm.settings_path.empty())
        return true;
    std::uint8_t file[SET_DAT_FILE_SIZE];
    // Byte 0 is left for the check byte, which covers the record alone.
    std::memcpy(file + 1, &SetDat, sizeof SetDat);
    file[0] = utx_xor(&SetDat, sizeof SetDat);
    return utx_write_file_at(Qx.cm.settings_path, file, sizeof file, 0, UTX_FM_CREATE);
}

void utx_close_stream()
{
    if (Qx.cm.deb.stream) {
        std::fclose(Qx.cm.deb.stream);
        Qx.cm.deb.stream = nullptr;
    }
}
