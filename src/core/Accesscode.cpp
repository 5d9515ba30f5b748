/*
 * Checks and changes the access codes of three levels, kept in a text file as salted PBKDF2 keys.
 * A check loads the file afresh, derives a key from the entered text with the stored salt and
 * iteration count, and compares it with the stored key. Setting a code loads all entries, replaces
 * one and writes the whole file back. An entry that cannot be read is marked invalid and matches
 * nothing, and the same holds for any code when the crypto library cannot be loaded.
 */
#include "core/Accesscode.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <array>
#include <cstdio>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>
#include <vector>

#include "core/Globvar.h"
#include "core/Utx.h"

// Used for newly set codes; existing ones keep working after a change because each line in the
// file carries its own count.
unsigned accesscode_iterations = ACCESSCODE_ITERATIONS;

namespace {
constexpr std::size_t KEY_BYTES = 32;
constexpr unsigned MAX_ITERATIONS = 10000000;  // a line asking for more is not read
const char* const METHOD = "pbkdf2-sha256";

struct Entry {
    AccessLevel level;
    const char* name;
    unsigned iterations;
    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> key;
    bool valid = false;
};

// The factory codes, as the file holds them when it is first created: the codes
// themselves are not in the program.
struct Factory {
    AccessLevel level;
    const char* name;
    const char* salt;
    const char* key;
};
const Factory factory[3] = {
    {ACCESS_LEVEL_SERVICE, "service", "0c453c615abb69d717d680a6dbe880ed",
     "6f599ad5ba296a14d915cccf69191c234a81a8aeee055ad37a7e58d4f16fcde9"},
    {ACCESS_LEVEL_FLASH, "flash", "707291d30b5a64ffa2b1f8fdb7b01658",
     "024a8cc0e160fd1f52216e0f8602479e5bad64b3bd21c135916bccb7d8f08fb4"},
    {ACCESS_LEVEL_REMOTE, "remote", "9f6ac32856ee658d99ebaeeebe44a707",
     "6f863c1ba02edcd92a393c7fa60f4e089b237ca56580696bdf779893f5ebd08c"},
};
constexpr unsigned FACTORY_ITERATIONS = 100000;  // as the keys below were made

// libcrypto is a large library (megabytes of code, thousands of relocations) that only
// the access codes need: it is loaded when a code is first checked or set, not at every
// start of the program. Null when it cannot be loaded: then no code matches.
struct Crypto {
    decltype(&PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&RAND_bytes) rand_bytes = nullptr;
    decltype(&CRYPTO_memcmp) memcmp = nullptr;
};

const Crypto* crypto()
{
    // The static is set up once, on the first call, and a failed load is remembered too: there is
    // no second try until the program restarts.
    static const Crypto c = [] {
        Crypto k;
        QLibrary lib(QStringLiteral("crypto"), OPENSSL_SHLIB_VERSION);  // stays loaded
        k.pbkdf2 = reinterpret_cast<decltype(k.pbkdf2)>(lib.resolve("PKCS5_PBKDF2_HMAC"));
        k.sha256 = reinterpret_cast<decltype(k.sha256)>(lib.resolve("EVP_sha256"));
        k.rand_bytes = reinterpret_cast<decltype(k.rand_bytes)>(lib.resolve("RAND_bytes"));
        k.memcmp = reinterpret_cast<decltype(k.memcmp)>(lib.resolve("CRYPTO_memcmp"));
        if (!k.pbkdf2 || !k.sha256 || !k.rand_bytes || !k.memcmp) {
            std::fprintf(stderr, "vantrel: access codes: %s\n", qPrintable(lib.errorString()));
            // Clearing all four makes the set complete or empty, so the test of pbkdf2 alone is
            // enough at the return.
            k = Crypto{};
        }
        return k;
    }();
    return c.pbkdf2 ? &c : nullptr;
}

bool from_hex(const QString& text, std::vector<std::uint8_t>& out)
{
    const QByteArray raw = QByteArray::fromHex(text.toLatin1());
    // fromHex skips what is not hex: the text must be exactly the bytes it gave
    if (raw.isEmpty() || text.size() != raw.size() * 2)
        return false;
    out.assign(raw.begin(), raw.end());
    return true;
}

std::string to_hex(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toHex().toStdString();
}

// Returns an empty key both when the library is absent and when the derivation fails, so callers
// test for empty or for the length.
std::vector<std::uint8_t> derive(const QString& code, const std::vector<std::uint8_t>& salt, unsigned iterations)
{
    const Crypto* c = crypto();
    if (!c)
        return {};
    const QByteArray pass = code.toUtf8();
    std::vector<std::uint8_t> key(KEY_BYTES);
    if (c->pbkdf2(pass.constData(), int(pass.size()), salt.data(), int(salt.size()), int(iterations), c->sha256(),
                  int(key.size()), key.data()) != 1)
        key.clear();
    return key;
}

std::array<Entry, 3> blank_entries()
{
    // The order must be that of the factory table, because factory_entries() pairs the two by
    // index.
    return {Entry{ACCESS_LEVEL_SERVICE, "service", 0, {}, {}}, Entry{ACCESS_LEVEL_FLASH, "flash", 0, {}, {}},
            Entry{ACCESS_LEVEL_REMOTE, "remote", 0, {}, {}}};
}

std::array<Entry, 3> factory_entries()
{
    std::array<Entry, 3> e = blank_entries();
    for (int i = 0; i < 3; ++i) {
        e[i].iterations = FACTORY_ITERATIONS;
        e[i].valid = from_hex(factory[i].salt, e[i].salt) && from_hex(factory[i].key, e[i].key);
    }
    return e;
}

std::string render(const std::array<Entry, 3>& entries)
{
    std::string text = "# Vantrel access codes: <level> pbkdf2-sha256 <iterations> <salt hex> <key hex>\n";
    for (const Entry& e : entries) {
        // Invalid entries are left out, so a damaged line is gone from the file after the next
        // accesscode_set().
        if (!e.valid)
            continue;
        text += std::string(e.name) + " " + METHOD + " " + std::to_string(e.iterations) + " " + to_hex(e.salt) + " " +
                to_hex(e.key) + "\n";
    }
    return text;
}

bool write(const std::string& path, const std::array<Entry, 3>& entries)
{
    const std::string text = render(entries);
    return utx_write_file_at(path, text.data(), text.size(), 0, UTX_FM_CREATE);
}

// Reads the file; a missing file is created with the factory codes. Entries the file
// does not hold well stay invalid.
std::array<Entry, 3> load()
{
    const std::string path = accesscode_path();
    // Without a settings path the factory codes apply in memory and no file is created.
    if (path.empty())
        return factory_entries();
    QFile f(QString::fromStdString(path));
    if (!QFileInfo::exists(f.fileName())) {
        std::array<Entry, 3> e = factory_entries();
        write(path, e);
        return e;
    }
    std::array<Entry, 3> entries = blank_entries();
    // A file that cannot be opened or is larger than 64 KiB leaves all levels invalid; it does not
    // bring the factory codes back.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024)
        return entries;
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList p = line.split(' ', Qt::SkipEmptyParts);
        if (p.size() != 5 || p[1] != METHOD)
            continue;
        for (Entry& e : entries) {
            // The first good line for a level wins and later ones are ignored, but a line that
            // turned out invalid can still be replaced by a later one.
            if (p[0] != e.name || e.valid)
                continue;
            bool ok = false;
            const unsigned n = p[2].toUInt(&ok);
            if (!ok || n == 0 || n > MAX_ITERATIONS)
                break;
            e.iterations = n;
            // The key must have the 32 bytes that derive() produces; the salt may have any length
            // but zero.
            e.valid = from_hex(p[3], e.salt) && from_hex(p[4], e.key) && e.key.size() == KEY_BYTES;
        }
    }
    return entries;
}

bool matches(const Entry& e, const QString& text)
{
    if (!e.valid)
        return false;
    const std::vector<std::uint8_t> key = derive(text, e.salt, e.iterations);
    // The empty test comes first: a key exists just when the library was loaded, so crypto() is
    // not null here. CRYPTO_memcmp takes one length for both buffers, hence the size test, and its
    // time does not depend on where they differ.
    return !key.empty() && key.size() == e.key.size() && crypto()->memcmp(key.data(), e.key.data(), key.size()) == 0;
}
}  // namespace

std::string accesscode_path()
{
    const std::string& settings = Qx.cm.settings_path;
    if (settings.empty())
        return {};
    const std::size_t slash = settings.rfind('/');
    // The file lies beside the settings file: /data/app.ini gives /data/access.dat, and a name
    // without a slash gives access.dat in the current directory.
    return (slash == std::string::npos ? std::string() : settings.substr(0, slash + 1)) + "access.dat";
}

AccessLevel accesscode_check(const QString& text)
{
    // Every level is derived and compared, so the time taken does not tell which matched.
    AccessLevel found = ACCESS_LEVEL_NONE;
    // matches() stands first in the condition so that it still runs after a hit. If two levels
    // share a code, the earlier entry is returned.
    for (const Entry& e : load())
        if (matches(e, text) && found == ACCESS_LEVEL_NONE)
            found = e.level;
    return found;
}

bool accesscode_is(AccessLevel level, const QString& text)
{
    for (const Entry& e : load())
        if (e.level == level)
            return matches(e, text);
    return false;
}

bool accesscode_set(AccessLevel level, const QString& code)
{
    const std::string path = accesscode_path();
    if (path.empty())
        return false;
    // The other levels are loaded first because write() replaces the whole file.
    std::array<Entry, 3> entries = load();
    for (Entry& e : entries) {
        if (e.level != level)
            continue;
        // A fresh random salt for each change gives the same code a different key every time.
        std::vector<std::uint8_t> salt(16);
        const Crypto* c = crypto();
        if (!c || c->rand_bytes(salt.data(), int(salt.size())) != 1)
            return false;
        e.iterations = accesscode_iterations;
        e.salt = salt;
        e.key = derive(code, salt, e.iterations);
        e.valid = e.key.size() == KEY_BYTES;
        // Nothing is written when the derivation failed, so the old code stays in force.
        return e.valid && write(path, entries);
    }
    return false;
}
