#pragma once
// The access codes of the service levels (reserved pages, firmware flash, remote
// control). They are kept in a small text file beside the settings file, never in the
// program: each code as a salted PBKDF2-HMAC-SHA256 key, so the file does not reveal
// it. When the file is missing it is created with the three factory codes.
//
// File "access.dat", one line per code, '#' starts a comment:
//
//   <level> pbkdf2-sha256 <iterations> <salt, hex> <key, 32 bytes hex>
//
// with level "service", "flash" or "remote". A site changes a code by replacing its
// line, for example with the key from
//   openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:<code>
//               -kdfopt hexsalt:<salt> -kdfopt iter:<n> PBKDF2
// (the output without its colons), or with accesscode_set(). A line that cannot be
// read opens nothing. Codes are never logged or shown.
#include <QString>
#include <cstdint>
#include <string>

// The levels, as their bits of the access word (_QxCm::access).
enum AccessLevel : std::uint16_t {
    ACCESS_LEVEL_NONE = 0,
    ACCESS_LEVEL_SERVICE = 1,
    ACCESS_LEVEL_FLASH = 2,
    ACCESS_LEVEL_REMOTE = 4
};

// Path of the access-code file: "access.dat" in the folder of the settings file; empty
// while the settings path is not set (the factory codes are then checked in memory).
std::string accesscode_path();

// The level whose code is exactly this text (case-sensitive, whole text), or
// ACCESS_LEVEL_NONE. Creates the file with the factory codes when it is missing.
AccessLevel accesscode_check(const QString& text);

// True when the text is the code of that one level.
bool accesscode_is(AccessLevel level, const QString& text);

// Replaces the code of a level in the file (a fresh salt); false when the file cannot
// be written or the level is not one of the three.
bool accesscode_set(AccessLevel level, const QString& code);

// Iterations of the key derivation for codes written from now on (tests lower it to
// keep the derivations quick; files keep the count each line was made with).
constexpr unsigned ACCESSCODE_ITERATIONS = 100000;
extern unsigned accesscode_iterations;
