/*
 * Supplies the two firmware-file keys, starting from built-in values and replacing each one that a
 * valid line of the key file names. Nothing is cached, so an edited file takes effect at the next
 * call. With no settings path, or a file that cannot be opened, the built-in pair is returned
 * unchanged.
 */
#include "flash/Fwkeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <cstring>

#include "core/Globvar.h"

namespace {
constexpr std::uint8_t factory_page[16] = {0x3A, 0x91, 0x5C, 0x07, 0xE4, 0x2B, 0x68, 0xD1,
                                           0x0F, 0x76, 0xB3, 0x4E, 0x95, 0xC8, 0x21, 0x6D};
constexpr std::uint8_t factory_header[16] = {0x58, 0x1E, 0xA7, 0x33, 0xC0, 0x9D, 0x46, 0xF2,
                                             0x7B, 0x05, 0xEA, 0x64, 0x12, 0xBF, 0x89, 0x2C};

bool parse_key(const QByteArray& hex, std::uint8_t out[16])
{
    if (hex.size() != 32)
        return false;
    // QByteArray::fromHex skips characters that are not hex digits, so they must be refused here.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    const QByteArray bytes = QByteArray::fromHex(hex);
    if (bytes.size() != 16)
        return false;
    std::memcpy(out, bytes.constData(), 16);
    return true;
}
}  // namespace

FwKeys flash_default_keys()
{
    FwKeys k{};
    std::memcpy(k.page, factory_page, 16);
    std::memcpy(k.header, factory_header, 16);
    return k;
}

std::string flash_keys_path()
{
    if (Qx.cm.settings_path.empty())
        return {};
    const QFileInfo settings(QString::fromStdString(Qx.cm.settings_path));
    return settings.dir().filePath("flashkeys.dat").toStdString();
}

FwKeys flash_keys()
{
    FwKeys k = flash_default_keys();
    const std::string path = flash_keys_path();
    if (path.empty())
        return k;
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return k;
    // Reading is bounded: a line beyond 256 bytes comes back in pieces, each counted among the 64.
    for (int lines = 0; lines < 64 && !f.atEnd(); ++lines) {
        QByteArray line = f.readLine(256);
        const int hash = line.indexOf('#');
        if (hash >= 0)
            line.truncate(hash);
        // Tabs, repeated blanks and the line end collapse here, so a valid line gives exactly two
        // parts.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() != 2)
            continue;
        // Parsed aside, so a bad line leaves k untouched; of repeated valid lines the last wins.
        std::uint8_t key[16];
        if (!parse_key(parts[1], key))
            continue;
        if (parts[0] == "page")
            std::memcpy(k.page, key, 16);
        else if (parts[0] == "header")
            std::memcpy(k.header, key, 16);
    }
    return k;
}
