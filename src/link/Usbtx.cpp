/*
 * Finds the KX2 drives on USB, keeps the list behind the selection combos and carries the link's
 * pipe transfers. A periodic poll scans the system's device paths, probes new ones for their
 * 76-byte vendor record and refills the combos when something changed. The entry stored as the
 * selected record supplies the path from which the open functions get a device and its pipes,
 * which the link thread then uses. A semaphore guards the list and sel_lock the selected record,
 * while a shared abort event ends a waiting transfer. Transfers return 1 when done, 2 on a
 * time-out, 3 when aborted and 0 when no device or pipe is open.
 */
#include "link/Usbtx.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/Bytes.h"
#include "core/Clock.h"
#include "platform/Devenum_usb.h"

// May stay null; KX2usb_get_device calls it after putting a probed device into the settings.
void (*KX2usb_save_settings)() = nullptr;

using kx2::L;

namespace {

// Gives up after three tries of 20 ms, about 60 ms in all. A scan holds the semaphore while it
// probes devices, so callers must expect false and then leave the list alone.
bool list_lock()
{
    for (int i = 0; i < 3; ++i)
        if (L().list.sem.try_acquire_for(std::chrono::milliseconds(20)))
            return true;
    return false;
}
void list_unlock() { L().list.sem.release(); }

// Changes ASCII letters only. Scanned paths are lowered because the search patterns are printed
// with lower-case hex digits.
std::string lower(std::string s)
{
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// An empty needle has to be refused: strstr finds it in every string, so a record without a path
// would match the first device.
bool path_contains(const char* hay, const char* needle) { return *needle && std::strstr(hay, needle) != nullptr; }

// The 12-byte name fields carry no terminator when all 12 bytes are used, so the length is bounded
// here.
std::string name12(const char* p)
{
    std::size_t n = 0;
    while (n < 12 && p[n])
        ++n;
    return std::string(p, n);
}

// Opens a device interface for the probe or the access test.
UsbDev* open_path(const char* path, int* err) { return usb_open(path, err); }
}  // namespace

// Layout of the vendor record as used here: id word in bytes 4-7, product code in 12-15, name in
// 60-71.
std::uint32_t _Usb_Dev::id_word() const { return rd_le32(vendor + 4); }
std::uint32_t _Usb_Dev::product_code() const { return rd_le32(vendor + 12); }
void _Usb_Dev::set_product_code(std::uint32_t code) { wr_le32(vendor + 12, code); }
// Copies exactly 12 bytes, which is why shorter literals passed in are padded with explicit zeros.
void _Usb_Dev::set_name(const char* text12) { std::memcpy(vendor + 60, text12, 12); }

std::int64_t KX2usb_now_ms() { return clock_now_ms(); }

void KX2usb_devlist_init()
{
    auto& l = L().list;
    if (list_lock()) {
        l.nodes.clear();
        l.count_at_fill = 0;
        l.flags = 0;
        list_unlock();
    }
}

void KX2usb_devlist_free()
{
    auto& l = L().list;
    if (list_lock()) {
        l.nodes.clear();
        list_unlock();
    }
}

// Safe to repeat: once loaded it returns at once. The flag is set after the backend is
// initialised, since other code takes it as leave to open devices.
void KX2usb_load_winusb()
{
    if (L().usb.loaded.load())
        return;
    usb_backend_init();
    L().usb.loaded = true;
}

std::string KX2usb_drive_pattern()
{
    char p[40];
    std::snprintf(p, sizeof p, "#vid_%04x&pid_%04x#", USB_VID_KX2, USB_PID_KX2);
    return p;
}

std::string KX2usb_boot_pattern()
{
    char p[40];
    std::snprintf(p, sizeof p, "#vid_%04x&pid_%04x#", USB_VID_BOOT, USB_PID_BOOT);
    return p;
}

void KX2usb_poll_devices() { KX2usb_poll_devices_at(KX2usb_now_ms()); }

void KX2usb_poll_devices_at(std::int64_t now_ms)
{
    auto& k = L();
    // A call 400 ms after the last scan is still refused, one at 401 ms goes through.
    if (now_ms - k.usb.last_scan_ms <= 400)
        return;
    // Stamped before the work, so a scan that could not get the list also waits for the next
    // interval.
    k.usb.last_scan_ms = now_ms;
    if (k.flash_state.load() & FLASH_USB_BOOT) {
        KX2usb_scan_devices(KX2usb_boot_pattern());
        return;
    }
    if (!k.usb.loaded.load()) {
        KX2usb_load_winusb();
        // The first poll without the backend only loads it; scanning starts with a later poll.
        return;
    }
    KX2usb_scan_devices(KX2usb_drive_pattern());
    if (k.flags.load() & LNK_CONNECTED) {
        // Follows the connected drive to its place in the list. The result is also 0 when the list
        // was busy or the drive is not in it, and the combo then goes to its first entry.
        int n = KX2usb_sync_open_device(KX2usb_get_selected());
        if (k.list.combo.sel != n) {
            k.list.combo.sel = n;
            if (k.list.combo.on_fill)
                k.list.combo.on_fill();
        }
    }
}

// Leaves probed at 0 when the device can't be opened or doesn't return the full 76 bytes; the scan
// tries such a listed entry again.
void KX2usb_probe_device(_Usb_Dev& node)
{
    node.probed = 0;
    if (!L().usb.loaded.load())
        return;
    int err = 0;
    UsbDev* dev = open_path(node.path, &err);
    if (!dev) {
        node.set_name("Access Off\0\0");
        return;
    }
    const std::uint8_t setup[8] = {0xC2, 0, 0, 0, 0, 0, 0, 0};
    std::uint8_t rec[76] = {};
    int len = 0;
    // No abort event is passed, so a disconnect neither ends this request nor has its event used
    // up by it; the 80 ms time-out bounds it instead.
    int r = usb_control_in(dev, setup, rec, 76, &len, &err, 80, nullptr);
    if (r == 1 && len == 76) {
        std::memcpy(node.vendor, rec, 76);
        node.probed = 1;
        if (node.flags_word() & 1)
            node.set_name("CtrlBoot\0\0\0\0");
    } else {
        node.set_name("Access Off\0\0");
    }
    usb_close(dev);
}

// A probed boot-loader device is left out when exactly one of flag bits 1 and 2 is set.
static bool probe_lists(const _Usb_Dev& n)
{
    if (!n.probed || !(n.flags_word() & 1))
        return true;
    // Flag words 3 and 5 are left out, 1 and 7 are listed. A device left out is not stored, so
    // each further scan probes it anew.
    bool b1 = n.flags_word() & 2, b2 = n.flags_word() & 4;
    return b1 == b2;
}

void KX2usb_scan_devices(const std::string& pattern)
{
    auto& k = L();
    // Held until the end of the scan, through the probes and the combo callbacks.
    if (!list_lock())
        return;
    std::vector<std::string> paths;
    if (!devenum_usb_list(paths)) {
        list_unlock();
        return;
    }
    const bool boot = k.flash_state.load() & FLASH_USB_BOOT;
    const bool loaded = k.usb.loaded.load();
    bool changed = false;
    // Mark and sweep: entries whose path doesn't turn up in this enumeration keep seen at 0 and
    // are erased below.
    for (auto& n : k.list.nodes)
        n.seen = 0;
    for (auto& raw : paths) {
        // Cut to 260 characters, so the copy into the node needs at most 261 bytes with the
        // terminator.
        std::string path = lower(raw).substr(0, 260);
        if (path.find(pattern) == std::string::npos)
            continue;
        _Usb_Dev* found = nullptr;
        for (auto& n : k.list.nodes)
            if (path_contains(n.path, path.c_str()))
                found = &n;
        if (found) {
            found->seen = 1;
            // Retries an entry that was refused before, for example because another program had it
            // open. Boot mode never probes.
            if (loaded && !boot && !found->probed) {
                KX2usb_probe_device(*found);
                if (found->probed)
                    changed = true;
            }
            continue;
        }
        _Usb_Dev node;
        std::memcpy(node.path, path.c_str(), path.size() + 1);
        node.seen = 1;
        if (boot) {
            // In boot mode the entry counts as probed without a request, so that KX2usb_get_device
            // and KX2usb_find_device accept it.
            node.probed = 1;
        } else {
            KX2usb_probe_device(node);
            if (!probe_lists(node))
                continue;
        }
        k.list.nodes.push_back(node);
        changed = true;
    }
    // Counted after the additions, so a difference here means removals only; one device leaving as
    // another arrives is still noticed.
    std::size_t before = k.list.nodes.size();
    std::erase_if(k.list.nodes, [](const _Usb_Dev& n) { return !n.seen; });
    if (k.list.nodes.size() != before)
        changed = true;
    // Bit 0 of the list flags marks the first fill. Without it an empty first scan would change
    // nothing and the placeholder would not appear.
    if (changed || !(k.list.flags & 1)) {
        k.list.flags |= 1;
        KX2usb_fill_combo();
    }
    list_unlock();
}

static std::string product_tag(std::uint32_t code)
{
    switch (code) {
    case 787556: return "[KST]";
    case 787587: return "[BRN]";
    case 787600: return "[QEM]";
    default: return "[ERR]";
    }
}

// Rebuilds the combo texts; the caller holds the list semaphore.
void KX2usb_fill_combo()
{
    auto& k = L();
    auto& c = k.list.combo;
    if (!c.exists)
        return;
    int sel = c.sel;
    c.items.clear();
    const auto& nodes = k.list.nodes;
    if (nodes.empty()) {
        c.items.push_back("- - - - -");
        sel = 0;
    } else {
        const bool boot = k.flash_state.load() & FLASH_USB_BOOT;
        const std::string saved = name12(SetDat.usb_name);
        int match = -1;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            char num[16];
            std::snprintf(num, sizeof num, "%02u-", unsigned(i + 1));
            std::string item = num;
            const auto& n = nodes[i];
            if (boot)
                item += "Renesas USB";
            else if (n.probed)
                item += product_tag(n.product_code()) + name12(n.name());
            else
                item += "[Error]Access denied";
            c.items.push_back(item);
            // Bit 1 of the list flags lets the device from the settings be preselected once only.
            // Later fills then leave the user's choice alone, until KX2usb_devlist_init clears the
            // flags.
            if (match < 0 && !(k.list.flags & 2) && n.probed && n.product_code() == SetDat.usb_type_code &&
                name12(n.name()).find(saved) != std::string::npos)
                match = int(i);
        }
        if (match >= 0) {
            k.list.flags |= 2;
            // Without a match the selection survives only while the number of devices is
            // unchanged. With entry 2 of three selected, losing any one device gives 2 against 3
            // and selects entry 0.
            sel = match;
        } else if (nodes.size() != k.list.count_at_fill || sel < 0 || sel >= int(nodes.size())) {
            sel = 0;
        }
        k.list.count_at_fill = std::uint16_t(nodes.size());
    }
    c.sel = sel;
    if (c.on_fill)
        c.on_fill();
    auto& f = k.list.flash_combo;
    if (f.exists) {
        f.items = c.items;
        f.sel = c.sel;
        if (f.on_fill)
            f.on_fill();
    }
}

int KX2usb_device_count()
{
    if (!list_lock())
        return 0;
    int n = int(L().list.nodes.size());
    list_unlock();
    return n;
}

// Copies entry n to out even if it is unprobed, but returns true and updates the settings for a
// probed one only. With a busy list or n out of range, out is untouched.
bool KX2usb_get_device(_Usb_Dev& out, int n)
{
    if (!list_lock())
        return false;
    auto& nodes = L().list.nodes;
    bool probed = false;
    if (n >= 0 && n < int(nodes.size())) {
        out = nodes[n];
        probed = out.probed;
        if (probed) {
            SetDat.usb_id_word = out.id_word();
            SetDat.usb_type_code = out.product_code();
            std::memcpy(SetDat.usb_name, out.name(), 12);
        }
    }
    list_unlock();
    // Called after the list is released, so that saving doesn't hold up the scan or the link
    // thread.
    if (probed && KX2usb_save_settings)
        KX2usb_save_settings();
    return probed;
}

// Tests access by opening and closing the device. On failure out is untouched and the entry loses
// its probed mark, so it shows as denied and a later scan can probe it again.
bool KX2usb_test_device(_Usb_Dev& out, int n)
{
    if (!list_lock())
        return false;
    auto& nodes = L().list.nodes;
    bool ok = false;
    if (n >= 0 && n < int(nodes.size())) {
        int err = 0;
        UsbDev* dev = open_path(nodes[n].path, &err);
        if (dev) {
            usb_close(dev);
            // Set before the copy, so the caller's record carries the mark too.
            nodes[n].in_use = 1;
            out = nodes[n];
            ok = true;
        } else {
            nodes[n].probed = 0;
            KX2usb_fill_combo();
        }
    }
    list_unlock();
    return ok;
}

// Changes the copies in memory; nothing is sent to the drive. The selected record takes the name
// without a comparison with entry n, so n has to be the position of the selected device.
void KX2usb_set_device_name(const char name[12], int n)
{
    if (!list_lock())
        return;
    auto& nodes = L().list.nodes;
    if (n >= 0 && n < int(nodes.size())) {
        nodes[n].set_name(name);
        {
            std::lock_guard lk(L().sel_lock);
            L().selected.set_name(name);
        }
        KX2usb_fill_combo();
    }
    list_unlock();
}

// The link thread asks this before it reopens a lost device, so reconnecting depends on the polls
// having listed and probed it again.
bool KX2usb_find_device(const _Usb_Dev& rec)
{
    if (!list_lock())
        return false;
    bool found = false;
    for (auto& n : L().list.nodes)
        if (n.probed && path_contains(n.path, rec.path)) {
            n.in_use = 1;
            found = true;
            break;
        }
    list_unlock();
    return found;
}

void KX2usb_clear_in_use()
{
    if (!list_lock())
        return;
    for (auto& n : L().list.nodes)
        n.in_use = 0;
    list_unlock();
}

// Brings the list entry of rec in line with what the drive reported over the link, as when it
// changes between boot loader and firmware while its path stays the same. Returns the entry's
// position, or 0 if none was found.
int KX2usb_sync_open_device(const _Usb_Dev& rec)
{
    auto& k = L();
    if (!list_lock())
        return 0;
    int pos = 0;
    auto& nodes = k.list.nodes;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        auto& n = nodes[i];
        if (!path_contains(n.path, rec.path))
            continue;
        _Drv_Stat st;
        std::uint8_t ident[56];
        std::uint32_t code;
        char name[12];
        {
            // Takes one consistent snapshot, and releases data_lock before sel_lock is taken and
            // the combo callbacks run.
            std::lock_guard lk(k.data_lock);
            st = k.stat;
            std::memcpy(ident, k.ident, 56);
            code = k.product_code;
            std::memcpy(name, Qx.kx2.par[0].f.drive_name, sizeof name);
        }
        const bool boot = st.state & DRV_BOOT;
        // Nothing to rewrite when boot state and product code both agree, which spares a refill on
        // every poll.
        if (bool(n.flags_word() & 1) == boot && n.product_code() == code) {
            pos = int(i);
            break;
        }
        n.set_product_code(code);
        if (bool(n.flags_word() & 1) != boot) {
            std::memcpy(n.vendor, &st, 2);
            std::memcpy(n.vendor + 4, ident, 56);
            // The 56 identification bytes just copied cover bytes 4-59, and with them the product
            // code in 12-15, so it is set again.
            n.set_product_code(code);
            if (boot)
                n.set_name("CtrlBoot\0\0\0\0");
            else
                n.set_name(name);
        }
        {
            std::lock_guard lk(k.sel_lock);
            k.selected = n;
        }
        KX2usb_fill_combo();
        pos = int(i);
        break;
    }
    list_unlock();
    return pos;
}

void KX2usb_set_selected(const _Usb_Dev& rec)
{
    std::lock_guard lk(L().sel_lock);
    L().selected = rec;
}

_Usb_Dev KX2usb_get_selected()
{
    std::lock_guard lk(L().sel_lock);
    return L().selected;
}

// ---- open device and pipes ---------------------------------------------------------

void KX2usb_open_device()
{
    // Without the backend or a selected path it returns before closing anything, so a device
    // already open stays open. If opening fails, dev stays null and the link thread tries again.
    auto& u = L().usb;
    _Usb_Dev sel = KX2usb_get_selected();
    if (!u.loaded.load() || !sel.path[0])
        return;
    KX2usb_close_device();
    int err = 0;
    u.dev = usb_open(sel.path, &err);
    if (!u.dev)
        return;
    u.pipe_in = u.pipe_out = u.pipe_int = 0;
    UsbPipeInfo pipes[16];
    int n = usb_query_pipes(u.dev, pipes, 16);
    for (int i = 0; i < n; ++i) {
        u.pipe_info = pipes[i];
        if (pipes[i].type == USB_PIPE_BULK) {
            // Bit 7 of a USB endpoint address gives the direction: 0x81 is an input, 0x02 an
            // output. With several bulk pipes the last of each direction is kept.
            if (pipes[i].id & 0x80)
                u.pipe_in = pipes[i].id;
            else
                u.pipe_out = pipes[i].id;
        } else if (pipes[i].type == USB_PIPE_INTERRUPT) {
            u.pipe_int = pipes[i].id;
        } else {
            break;
        }
    }
}

void KX2usb_close_device()
{
    auto& u = L().usb;
    if (u.dev)
        usb_close(u.dev);
    u.dev = nullptr;
    // A pipe id of 0 means none; the transfer functions check it along with the device.
    u.pipe_in = u.pipe_out = u.pipe_int = 0;
}

bool KX2usb_device_open() { return L().usb.dev != nullptr; }

void KX2usb_open_boot_pipes()
{
    auto& u = L().usb;
    KX2usb_close_boot_pipes();
    _Usb_Dev sel = KX2usb_get_selected();
    if (!sel.path[0])
        return;
    int err = 0;
    u.boot_dev = usb_open(sel.path, &err);
    if (!u.boot_dev)
        return;
    UsbPipeInfo pipes[16];
    int n = usb_query_pipes(u.boot_dev, pipes, 16);
    for (int i = 0; i < n; ++i)
        if (pipes[i].type == USB_PIPE_BULK) {
            // Unlike the drive's pipes, the first bulk pipe of each direction is kept here.
            if ((pipes[i].id & 0x80) && !u.boot_read_pipe)
                u.boot_read_pipe = pipes[i].id;
            else if (!(pipes[i].id & 0x80) && !u.boot_write_pipe)
                u.boot_write_pipe = pipes[i].id;
        }
    // Cancels transfers still pending on the pipes before the first use.
    if (u.boot_read_pipe)
        usb_abort_pipe(u.boot_dev, u.boot_read_pipe);
    if (u.boot_write_pipe)
        usb_abort_pipe(u.boot_dev, u.boot_write_pipe);
}

void KX2usb_close_boot_pipes()
{
    auto& u = L().usb;
    if (u.boot_dev)
        usb_close(u.boot_dev);
    u.boot_dev = nullptr;
    u.boot_read_pipe = u.boot_write_pipe = 0;
}

// Common ending of a pipe call: an abort resets the event, a failure cancels the pipe.
static int finish(UsbDev* dev, std::uint8_t pipe, int r)
{
    if (r == 3) {
        usb_abort_pipe(dev, pipe);
        // One abort ends one call: left set, the event would abort the following transfers too. A
        // thread that stops the link must therefore change the link state before setting it.
        L().usb.abort.reset();
    } else if (r != 1) {
        usb_abort_pipe(dev, pipe);
    }
    return r;
}

// Fills the shared reply buffer, so a reply must be used before the next read. The buffer isn't
// cleared here; the link thread does that.
int KX2usb_read_pipe(std::uint32_t* len, int* err, int timeout_ms)
{
    auto& u = L().usb;
    *len = 0;
    *err = 0;
    if (!u.dev || !u.pipe_in)
        return 0;
    int n = 0;
    int r = usb_read_pipe(u.dev, u.pipe_in, u.reply, int(sizeof u.reply), &n, err, timeout_ms, &u.abort);
    *len = std::uint32_t(n);
    return finish(u.dev, u.pipe_in, r);
}

int KX2usb_write_pipe(const std::uint8_t* bytes, int count, int* err, std::uint32_t* len, int timeout_ms)
{
    auto& u = L().usb;
    *len = 0;
    *err = 0;
    if (!u.dev || !u.pipe_out)
        return 0;
    int n = 0;
    int r = usb_write_pipe(u.dev, u.pipe_out, bytes, count, &n, err, timeout_ms, &u.abort);
    *len = std::uint32_t(n);
    return finish(u.dev, u.pipe_out, r);
}

int KX2usb_read_file(std::uint8_t* buf, int count, std::uint32_t* len, int* err, int timeout_ms)
{
    auto& u = L().usb;
    *len = 0;
    *err = 0;
    if (!u.boot_dev || !u.boot_read_pipe)
        return 0;
    int n = 0;
    int r = usb_read_pipe(u.boot_dev, u.boot_read_pipe, buf, count, &n, err, timeout_ms, &u.abort);
    *len = std::uint32_t(n);
    // The ending is written out instead of calling finish, which would cancel the pipe on a
    // time-out as well.
    if (r == 3)
        u.abort.reset();
    if (r == 3 || r == 0)
        usb_abort_pipe(u.boot_dev, u.boot_read_pipe);  // a timed-out read stays pending
    return r;
}

int KX2usb_write_file(const std::uint8_t* buf, int count, std::uint32_t* len, int* err, int timeout_ms)
{
    auto& u = L().usb;
    *len = 0;
    *err = 0;
    if (!u.boot_dev || !u.boot_write_pipe)
        return 0;
    int n = 0;
    int r = usb_write_pipe(u.boot_dev, u.boot_write_pipe, buf, count, &n, err, timeout_ms, &u.abort);
    *len = std::uint32_t(n);
    return finish(u.boot_dev, u.boot_write_pipe, r);
}

// Works on the caller's device handle and has no pipe to cancel, but an abort still has to be
// cleared.
int KX2usb_control_in(UsbDev* dev, const std::uint8_t setup[8], std::uint8_t* buf, int count, std::uint32_t* len,
                      int* err, int timeout_ms)
{
    *len = 0;
    *err = 0;
    if (!dev)
        return 0;
    int n = 0;
    int r = usb_control_in(dev, setup, buf, count, &n, err, timeout_ms, &L().usb.abort);
    *len = std::uint32_t(n);
    if (r == 3)
        L().usb.abort.reset();
    return r;
}

// File 0 is the boot write pipe, any other value the read pipe.
int KX2usb_pipe_ioctl(int file)
{
    auto& u = L().usb;
    if (!u.boot_dev)
        return 0;
    return usb_reset_pipe(u.boot_dev, file == 0 ? u.boot_write_pipe : u.boot_read_pipe);
}

// The event stays set until a transfer that returns 3, or the link code, resets it.
void KX2usb_abort() { L().usb.abort.set(); }
