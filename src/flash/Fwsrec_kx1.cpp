// Motorola S-record reader of the KX1 family: a dense image of 128-byte pages.
#include <QFile>
#include <cstring>

#include "flash/Fwfile_kx1.h"
#include "flash/Fwmsg.h"
#include "flash/Fwsrec_lines.h"

namespace {
constexpr int LINE_BUF = 100;
}  // namespace

bool KX1flash_put_bytes(_Kx1_Fw_Img& img, std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t count)
{
    if (std::uint64_t(offset) + count > std::uint64_t(FW_MAX_PAGES) * KX1FW_PAGE_SIZE)
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t o = offset + i;
        img.pages[o / KX1FW_PAGE_SIZE].data[o % KX1FW_PAGE_SIZE] = bytes[i];
    }
    return true;
}

int KX1flash_read_srec(const std::string& file_name, _Kx1_Fw_Img& img)
{
    QFile f(QString::fromLocal8Bit(file_name.c_str()));
    if (file_name.empty() || !f.exists() || !f.open(QIODevice::ReadOnly)) {
        img.age_read = -1;
        return 0;
    }
    if (f.size() == 0) {
        img.start = 0;
        img.end = 0;
        img.age_read = fw_file_age(file_name);
        return 0;
    }
    std::memset(img.pages, 0, sizeof img.pages);
    img.page_count = 0;
    bool have = false;
    std::uint32_t start = 0, end = 0;
    std::uint32_t pages = 0;  // pages made so far, each filled with 0xFF and given its address
    const auto make_pages = [&](std::uint32_t upto) {
        for (; pages < upto; ++pages) {
            img.pages[pages].address = start + KX1FW_PAGE_SIZE * pages;
            std::memset(img.pages[pages].data, 0xFF, KX1FW_PAGE_SIZE);
        }
    };
    Msg3* bad = fwsrec::for_each_line(f, LINE_BUF, [&](const char* line, int) -> Msg3* {
        fwsrec::Record rec;
        if (!fwsrec::data_record(line, rec) || rec.address >= KX1FW_ADDRESS_LIMIT)
            return nullptr;
        if (!have) {
            have = true;
            start = rec.address;
        }
        // Nothing may land before the start or past the page area.
        if (rec.address < start)
            return &fwm_srec_address;
        const std::uint64_t first = rec.address - start;
        const std::uint64_t stop = first + std::uint64_t(rec.count);  // one past the last byte
        if (stop > std::uint64_t(FW_MAX_PAGES) * KX1FW_PAGE_SIZE)
            return &fwm_srec_address;
        if (rec.count <= 0)
            return nullptr;
        make_pages(std::uint32_t((stop - 1) / KX1FW_PAGE_SIZE + 1));
        for (int i = 0; i < rec.count; ++i) {
            const std::uint64_t o = first + std::uint64_t(i);
            img.pages[o / KX1FW_PAGE_SIZE].data[o % KX1FW_PAGE_SIZE] = std::uint8_t(fwsrec::pairval(rec.data + 2 * i));
        }
        const std::uint32_t last = rec.address + std::uint32_t(rec.count - 1);
        if (last > end)
            end = last;
        return nullptr;
    });
    if (bad) {
        // The age is kept, so that the watch does not reload (and show the message
        // again) until the file changes.
        img.page_count = pages;
        img.age_read = fw_file_age(file_name);
        return 0;
    }
    img.page_count = pages;
    // The terminator record after the last page.
    img.pages[pages].address = 0xFFFFFFFFu;
    std::memset(img.pages[pages].data, 0xFF, KX1FW_PAGE_SIZE);
    int result = 0;
    if (have && pages > 0 && end > start) {
        img.start = start;
        img.end = end;
        img.span = end - start;
        KX1flash_check_boot_ctl(img);
        result = 1;
    }
    img.age_read = fw_file_age(file_name);
    return result;
}
