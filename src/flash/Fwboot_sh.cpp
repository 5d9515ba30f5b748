#include "flash/Fwboot_sh.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "flash/Fwmsg.h"
#include "flash/Fwrun.h"
#include "platform/Uix.h"

namespace {

// The four programs and nothing else: a bigger file is refused unread.
constexpr qint64 DATA_FILE_SIZE =
    4 * 4 + KX1BOOT_KERNEL_SIZE + KX1BOOT_ROUTINE_SIZES[0] + KX1BOOT_ROUTINE_SIZES[1] + KX1BOOT_ROUTINE_SIZES[2];

// Takes one program of the expected size from the buffer at pos.
bool take(const QByteArray& b, qsizetype& pos, std::uint32_t want, std::vector<std::uint8_t>& out)
{
    if (b.size() - pos < 4)
        return false;
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData() + pos);
    const std::uint32_t size =
        (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    pos += 4;
    if (size != want || b.size() - pos < qsizetype(size))
        return false;
    out.assign(p + 4, p + 4 + size);
    pos += qsizetype(size);
    return true;
}

}  // namespace

std::string KX1boot_data_path()
{
    if (Qx.cm.settings_path.empty())
        return {};
    const QFileInfo settings(QString::fromStdString(Qx.cm.settings_path));
    return settings.dir().filePath("kx1boot.dat").toStdString();
}

int KX1boot_read_data(const std::string& path, _Ser_Boot_Data& out)
{
    if (path.empty())
        return 0;
    QFile f(QString::fromStdString(path));
    if (!f.exists())
        return 0;
    if (!f.open(QIODevice::ReadOnly) || f.size() != DATA_FILE_SIZE)
        return -1;
    const QByteArray b = f.read(DATA_FILE_SIZE + 1);
    if (b.size() != DATA_FILE_SIZE)
        return -1;
    _Ser_Boot_Data d;
    qsizetype pos = 0;
    if (!take(b, pos, KX1BOOT_KERNEL_SIZE, d.kernel))
        return -1;
    for (int i = 0; i < 3; ++i)
        if (!take(b, pos, KX1BOOT_ROUTINE_SIZES[i], d.routine[i]))
            return -1;
    if (pos != b.size())
        return -1;
    out = std::move(d);
    return 1;
}

bool KX1boot_data_ready(QWidget* parent, _Ser_Boot_Data& out)
{
    if (KX1boot_read_data(KX1boot_data_path(), out) == 1)
        return true;
    ui_message_box(parent, msg3(fwm_kx1_no_boot_data), msg3(fwm_error), UI_ICON_WARNING, UI_OK);
    return false;
}

// The serial boot mode frames its commands like the USB boot mode: one sum for both.
std::uint8_t KX1ser_boot_byte_sum(const std::uint8_t* p, std::size_t n) { return KX2usb_boot_byte_sum(p, n); }

std::uint8_t KX1ser_boot_sum(const std::uint8_t* p, std::size_t n) { return KX2usb_boot_sum(p, n); }

std::uint32_t KX1ser_boot_wait_ms(std::uint32_t baud, std::uint32_t n)
{
    if (baud == 0)
        return 500;
    // 10 / baud * 2 * 1000 * n, in integers so that the cut is exact
    return std::uint32_t(std::uint64_t(20000) * n / baud) + 500;
}
