// Motorola S-record reader of the KX2 family: 256-byte pages in file order.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "core/Globvar.h"
#include "flash/Fwfile.h"
#include "flash/Fwmsg.h"
#include "flash/Fwsrec_lines.h"
#include "platform/Uix.h"

namespace {

constexpr int LINE_BUF = 254;

using fwsrec::pairval;

struct Reader {
    _Fw_Img& img;
    bool have_data = false;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t cur = 0;                         // index of the current page record
    std::map<std::uint32_t, std::uint32_t> index;  // page address -> page record

    // Makes the page record of address p the current one: the one already made for
    // that page (records need not come in address order), else a new record of 0xFF;
    // false when the page area is full.
    bool select(std::uint32_t p)
    {
        if (img.page_count > 0 && img.pages[cur].address == p)
            return true;
        if (auto it = index.find(p); it != index.end()) {
            cur = it->second;
            return true;
        }
        if (img.page_count >= FW_MAX_PAGES)
            return false;
        cur = img.page_count++;
        img.pages[cur].address = p;
        std::memset(img.pages[cur].data, 0xFF, FW_PAGE_SIZE);
        index.emplace(p, cur);
        return true;
    }

    // Puts the page records into address order, so that the image, its start and
    // every gap between pages are those of a file written in address order.
    void sort_pages()
    {
        if (index.size() < 2 || std::is_sorted(index.begin(), index.end(),
                                               [](const auto& a, const auto& b) { return a.second < b.second; }))
            return;
        auto sorted = std::make_unique<_Fw_Page[]>(index.size());
        std::size_t k = 0;
        for (const auto& [address, i] : index)
            sorted[k++] = img.pages[i];
        std::copy(sorted.get(), sorted.get() + k, img.pages);
    }

    // Uses a checked data record; false when the image would exceed the page area.
    bool use(const char* s)
    {
        fwsrec::Record rec;
        if (!fwsrec::data_record(s, rec))
            return true;
        const std::uint32_t addr = rec.address;
        const int n = rec.count;
        const std::uint32_t p = addr & ~(FW_PAGE_SIZE - 1);
        if (!have_data || p < start)
            start = p;
        have_data = true;
        if (!select(p))
            return false;
        const char* d = rec.data;
        std::uint32_t off = addr & (FW_PAGE_SIZE - 1);
        for (int i = 0; i < n; ++i) {
            if (off == FW_PAGE_SIZE) {
                if (!select(p + FW_PAGE_SIZE))
                    return false;
                off = 0;
            }
            img.pages[cur].data[off++] = std::uint8_t(pairval(d + 2 * i));
        }
        if (n > 0) {
            const std::uint32_t last = addr + std::uint32_t(n - 1);
            if (last > end)
                end = last;
        }
        return true;
    }
};

std::string with_extension(const std::string& name, const char* ext)
{
    const QFileInfo fi(QString::fromLocal8Bit(name.c_str()));
    return fi.dir().filePath(fi.completeBaseName() + ext).toLocal8Bit().toStdString();
}

// The overwrite question of a save dialog: true when no file of that name exists or
// the user agrees to replace it.
bool cdx_may_write(const std::string& path)
{
    const QFileInfo fi(QString::fromLocal8Bit(path.c_str()));
    if (!fi.exists())
        return true;
    const QString text = msg3(fwm_cdx_replace).arg(fi.fileName());
    return ui_message_box(nullptr, text, msg3(msg_caption_attention), UI_ICON_WARNING, UI_YES_NO) == UI_ID_YES;
}

}  // namespace

int KX2flash_read_srec(const std::string& file_name, _Fw_Img& img)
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
    Reader r{img, {}, 0, 0, 0, {}};
    // A refused file keeps its age as read, so that the file watch reloads it (and
    // shows its message again) only once the file has changed.
    const auto failed = [&] {
        img.age_read = fw_file_age(file_name);
        return 0;
    };
    Msg3* bad = fwsrec::for_each_line(
        f, LINE_BUF, [&](const char* line, int) -> Msg3* { return r.use(line) ? nullptr : &fwm_srec_address; });
    if (bad)
        return failed();
    // Characters after the last CR are ignored.
    if (!r.have_data) {
        // No data record: nothing to program.
        img.age_read = fw_file_age(file_name);
        return 0;
    }
    r.sort_pages();
    img.start = r.start;
    img.end = r.end;
    img.span = (img.page_count - 1) * FW_PAGE_SIZE;
    KX2flash_check_boot_ctl(img);
    int result = 1;
    if (Qx.cm.boot_debug) {
        if (img.start == FW_APP_START && !(img.kind.load() & KX2FLASH_BOOT_IMAGE)) {
            if (img.page_count > 1 && img.pages[img.page_count - 1].address == 0xFFFFFF00u) {
                --img.page_count;
                img.end = img.pages[img.page_count - 1].address + FW_PAGE_SIZE;
                img.span = (img.page_count - 1) * FW_PAGE_SIZE;
            }
            KX2flash_seal_image(img);
            const std::string cdx = with_extension(file_name, ".cdx");
            // Refusing the replacement keeps the file there; the sealed image stays in memory.
            if (cdx_may_write(cdx) && !KX2flash_write_cdx(cdx, img))
                ui_message_box(nullptr, msg3(fwm_cdx_write_failed), msg3(fwm_error), UI_ICON_WARNING, UI_OK);
        }
        if (img.start < FW_APP_START)
            result = 0;
    }
    img.age_read = fw_file_age(file_name);
    return result;
}
