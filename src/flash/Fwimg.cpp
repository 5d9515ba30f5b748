#include "flash/Fwimg.h"
#include "flash/Fwrun.h"

#include <QFileInfo>
#include <atomic>
#include <memory>

namespace {
_Fw_Img kx2_image;
_Fw_Run kx2_run;
// No one has been handed the image since the program started or it was last reset: it
// is still as constructed. Its pages are large, and rewriting them untouched would
// bring every one of them into memory at the start of each main window.
std::atomic<bool> image_as_new{true};
}  // namespace

_Fw_Img& KX2fw_img()
{
    if (image_as_new.load(std::memory_order_relaxed))
        image_as_new.store(false, std::memory_order_relaxed);
    return kx2_image;
}
_Fw_Run& KX2fw_run() { return kx2_run; }

void KX2fw_reset()
{
    if (!image_as_new.load(std::memory_order_relaxed)) {
        std::destroy_at(&kx2_image);
        std::construct_at(&kx2_image);
        image_as_new.store(true, std::memory_order_relaxed);
    }
    std::destroy_at(&kx2_run);
    std::construct_at(&kx2_run);
}

std::int32_t fw_file_age(const std::string& path)
{
    const QFileInfo fi(QString::fromLocal8Bit(path.c_str()));
    if (path.empty() || !fi.exists() || !fi.isFile())
        return -1;
    return std::int32_t(fi.lastModified().toSecsSinceEpoch());
}

std::uint16_t fw_crc16(std::uint16_t crc, const std::uint8_t* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

std::uint16_t fw_crc16_ff(std::uint16_t crc, std::size_t n)
{
    const std::uint8_t ff = 0xFF;
    for (std::size_t i = 0; i < n; ++i)
        crc = fw_crc16(crc, &ff, 1);
    return crc;
}
