/*
 * Validates S-record text and takes the data records apart, one line at a time. for_each_line cuts
 * the file at each CR, runs check_line on the result and hands only lines that pass to the
 * caller's function, so data_record and pairval can index and decode without checks of their own.
 * The first failure, from the checks or from the caller, ends the reading and is shown once in a
 * box.
 */
#include "flash/Fwsrec_lines.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "flash/Fwmsg.h"
#include "platform/Uix.h"

namespace fwsrec {

int hexval(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

namespace {
bool ishex(char c) { return hexval(c) >= 0; }
bool allhex(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (!ishex(p[i]))
            return false;
    return true;
}
}  // namespace

int pairval(const char* p) { return (std::max(hexval(p[0]), 0) << 4) | std::max(hexval(p[1]), 0); }

Msg3* check_line(const char* s, int len, bool overflow)
{
    if (len < 1 || (s[0] != 'S' && s[0] != 's'))
        return &fwm_srec_not_srec;
    // strchr also finds the terminating zero of its string, so a zero character must be ruled out
    // first.
    if (len < 2 || s[1] == 0 || !std::strchr("01235789", s[1]))
        return &fwm_srec_type;
    if (len < 4 || !ishex(s[2]) || !ishex(s[3]))
        return &fwm_srec_count;
    const int count = pairval(s + 2);
    // Type and count take 4 characters, each counted byte two more: S9030000FC has count 3 and
    // length 10.
    if (overflow || len != 2 * count + 4)
        return &fwm_srec_length;
    const int type = s[1] - '0';
    // The address has type + 1 bytes, 4 digits for type 1 and 8 for type 3; the limit keeps allhex
    // inside a short line.
    const int addr_digits = type >= 1 && type <= 3 ? std::min(2 * (type + 1), len - 4) : 0;
    if (!allhex(s + 4, addr_digits))
        return &fwm_srec_address;
    if (!allhex(s + 4 + addr_digits, len - 4 - addr_digits))
        return &fwm_srec_checksum;
    // The sum runs from the count byte through the checksum: 03 + 00 + 00 + FC gives FF for
    // S9030000FC.
    int sum = 0;
    for (int i = 0; i <= count; ++i)
        sum += pairval(s + 2 + 2 * i);
    if ((sum & 0xFF) != 0xFF)
        return &fwm_srec_checksum;
    if (type >= 1 && type <= 3 && count < type + 2)
        return &fwm_srec_address;
    return nullptr;
}

bool data_record(const char* s, Record& r)
{
    const int type = s[1] - '0';
    if (type < 1 || type > 3)
        return false;
    const int aw = type + 1;
    r.address = 0;
    for (int i = 0; i < aw; ++i)
        r.address = (r.address << 8) | std::uint32_t(pairval(s + 4 + 2 * i));
    r.count = pairval(s + 2) - aw - 1;
    r.data = s + 4 + 2 * aw;
    return true;
}

Msg3* for_each_line(QFile& f, int buffer, const std::function<Msg3*(const char*, int)>& use)
{
    std::vector<char> line(std::size_t(buffer) + 1);
    int len = 0;
    bool skip_next = false;
    char piece[4096];
    Msg3* failure = nullptr;
    for (;;) {
        const qint64 got = f.read(piece, sizeof piece);
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got && !failure; ++i) {
            const char c = piece[i];
            if (skip_next) {
                skip_next = false;
                continue;
            }
            if (c == '\r') {
                skip_next = true;
                line[std::size_t(len)] = 0;
                failure = check_line(line.data(), len, false);
                if (!failure)
                    failure = use(line.data(), len);
                len = 0;
                continue;
            }
            // The CR is tested first, so a line of exactly `buffer` characters still passes; one
            // character more is an overflow.
            if (len == buffer) {
                line[std::size_t(len)] = 0;
                failure = check_line(line.data(), len, true);
                break;
            }
            line[std::size_t(len++)] = c;
        }
        if (failure)
            break;
    }
    if (failure)
        ui_message_box(nullptr, msg3(*failure), msg3(fwm_error), UI_ICON_INFO, UI_OK);
    return failure;
}

}  // namespace fwsrec
