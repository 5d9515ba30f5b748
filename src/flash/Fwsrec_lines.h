#pragma once
// What both S-record readers share: the checks of one line and the line splitter
// (a line runs up to a CR; the byte after the CR is skipped unread, wherever it falls).
#include <QFile>
#include <cstdint>
#include <functional>

#include "core/Messaggi.h"

namespace fwsrec {

int hexval(char c);
// A byte written as two hex digits (the line checks have made sure they are).
int pairval(const char* p);
// Checks one line; the message of the first check that fails, or null. overflow: the
// line grew past the buffer before its CR. Besides the checks of the format, every
// digit after the count must be hex and a data record's count must hold its address
// and checksum (a shorter one would make the data count wrap).
Msg3* check_line(const char* s, int len, bool overflow);

// A checked data record (types 1 to 3): address and data bytes.
struct Record {
    std::uint32_t address = 0;
    int count = 0;               // data bytes
    const char* data = nullptr;  // hex pairs
};
// False for records without data (types 0, 5, 7, 8, 9).
bool data_record(const char* s, Record& r);

// Reads the file in pieces of 4,096 bytes and hands each line to `use`, which returns
// the message of a failure (or null). Returns the first failure (its message already
// shown in a box with the caption "Error"), or null once the end of the file was reached.
Msg3* for_each_line(QFile& f, int buffer, const std::function<Msg3*(const char*, int)>& use);

}  // namespace fwsrec
