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
#include "platform/Uix.h"

namespace {

constexpr int LINE_BUF = 254;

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
bool ishex(char c) { return hexval(c) >= 0; }
// A byte written as two hex digits (the line checks have made sure they are).
int pairval(const char* p) { return (std::max(hexval(p[0]), 0) << 4) | std::max(hexval(p[1]), 0); }
bool allhex(const char* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (!ishex(p[i]))
            return false;
    return true;
}

void fail(Msg3& text) { ui_message_box(nullptr, msg3(text), msg3(fwm_error), UI_ICON_INFO, UI_OK); }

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

    // Checks one line; returns the message of the first check that fails, or null.
    // overflow: the line grew past the buffer before its CR.
    Msg3* check(const char* s, int len, bool overflow)
    {
        if (len < 1 || (s[0] != 'S' && s[0] != 's'))
            return &fwm_srec_not_srec;
        if (len < 2 || !std::strchr("01235789", s[1]) || s[1] == 0)
            return &fwm_srec_type;
        if (len < 4 || !ishex(s[2]) || !ishex(s[3]))
            return &fwm_srec_count;
        const int count = pairval(s + 2);
        if (overflow || len != 2 * count + 4)
            return &fwm_srec_length;
        // Every pair after the count must be hex digits: the address of a data
        // record, then data and checksum.
        const int type = s[1] - '0';
        const int addr_digits = type >= 1 && type <= 3 ? std::min(2 * (type + 1), len - 4) : 0;
        if (!allhex(s + 4, addr_digits))
            return &fwm_srec_address;
        if (!allhex(s + 4 + addr_digits, len - 4 - addr_digits))
            return &fwm_srec_checksum;
        int sum = 0;
        for (int i = 0; i <= count; ++i)
            sum += pairval(s + 2 + 2 * i);
        if ((sum & 0xFF) != 0xFF)
            return &fwm_srec_checksum;
        if (type >= 1 && type <= 3) {
            // The address and the checksum byte must both fit in the count: a shorter
            // record would make the data count wrap to 255.
            const int aw = type + 1;
            if (count < aw + 1)
                return &fwm_srec_address;
        }
        return nullptr;
    }

    // Uses a checked data record; false when the image would exceed the page area.
    bool use(const char* s)
    {
        const int type = s[1] - '0';
        if (type < 1 || type > 3)
            return true;
        const int aw = type + 1;
        const int count = pairval(s + 2);
        std::uint32_t addr = 0;
        for (int i = 0; i < aw; ++i)
            addr = (addr << 8) | std::uint32_t(pairval(s + 4 + 2 * i));
        const int n = count - aw - 1;
        const std::uint32_t p = addr & ~(FW_PAGE_SIZE - 1);
        if (!have_data || p < start)
            start = p;
        have_data = true;
        if (!select(p))
            return false;
        const char* d = s + 4 + 2 * aw;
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
    const auto failed = [&](Msg3& m) {
        fail(m);
        img.age_read = fw_file_age(file_name);
        return 0;
    };
    char line[LINE_BUF + 1];
    int len = 0;
    bool skip_next = false;
    char piece[4096];
    for (;;) {
        const qint64 got = f.read(piece, sizeof piece);
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got; ++i) {
            const char c = piece[i];
            if (skip_next) {
                skip_next = false;
                continue;
            }
            if (c == '\r') {
                skip_next = true;
                line[len] = 0;
                if (Msg3* m = r.check(line, len, false)) {
                    return failed(*m);
                }
                if (!r.use(line)) {
                    return failed(fwm_srec_address);
                }
                len = 0;
                continue;
            }
            if (len == LINE_BUF) {
                line[len] = 0;
                return failed(*r.check(line, len, true));
            }
            line[len++] = c;
        }
    }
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
