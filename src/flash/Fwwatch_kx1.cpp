/*
 * Connects the KX1 image, settings path and hooks to the watch step and drawing code shared with
 * KX2. A load picks the reader by extension, records the result in the image, reports it through
 * the hook and, on success, runs a watch step at once, which brings the file line up to date.
 */
#include "flash/Fwwatch_kx1.h"

#include <QFileInfo>
#include <cstring>

#include "core/Globvar.h"
#include "flash/Fwfile_kx1.h"
#include "flash/Fwwatch.h"
#include "flash/Fwwatch_step.h"

KX1flash_hooks_t KX1flash_hooks;

namespace {
const char* const placeholder = " - - - - - - - - - -  ";

void redraw_lines()
{
    if (KX1flash_hooks.redraw_file_lines)
        KX1flash_hooks.redraw_file_lines();
    if (KX1flash_hooks.redraw_main_file_line)
        KX1flash_hooks.redraw_main_file_line();
}
}  // namespace

std::string KX1flash_path()
{
    return std::string(SetDat.kx1_fw_path, strnlen(SetDat.kx1_fw_path, sizeof SetDat.kx1_fw_path));
}

bool KX1flash_run_active()
{
    const auto& l = Qx.kx1.link;
    // The link counts as busy unless both modes are 1, so a change still pending in either
    // direction holds back a reload.
    return l.tx_state.load() == 2 && (l.link_mode.load() != 1 || l.req_mode.load() != 1);
}

void KX1flash_load_file(const std::string& path, bool show_messages)
{
    _Kx1_Fw_Img& img = KX1fw_img();
    auto& kind = KX1fw_kind();
    const QString ext = QFileInfo(QString::fromLocal8Bit(path.c_str())).suffix().toLower();
    int ok = 0;
    if (ext == "mot") {
        ok = KX1flash_read_srec(path, img);
        kind &= std::uint8_t(~KX1FLASH_CDX);
    } else if (ext == "cdx") {
        // The kind bits change before the read, so they do not depend on its success.
        kind |= KX1FLASH_CDX;
        kind &= std::uint8_t(~KX1FLASH_BOOT_IMAGE);
        ok = KX1flash_read_cdx(path, img, show_messages);
    } else {
        kind &= std::uint8_t(~KX1FLASH_BOOT_IMAGE);
    }
    img.loaded = ok ? 1 : 0;
    if (KX1flash_hooks.file_loaded)
        KX1flash_hooks.file_loaded(ok != 0);
    // A failed load leaves age_load as it was, so a changed file that cannot be read keeps showing
    // state 2.
    if (ok) {
        img.age_load = fw_file_age(path);
        img.watch_tick = 0;  // the step below runs now
        KX1flash_watch_file();
    }
}

void KX1flash_watch_file()
{
    fw_watch_step(KX1fw_img(), KX1flash_path(), KX1flash_run_active(), KX1flash_load_file, redraw_lines);
}

void KX1flash_draw_file_state(QImage& picture)
{
    const _Kx1_Fw_Img& img = KX1fw_img();
    fw_draw_file_line(picture, img.file_state, img.age_now, QString::fromLocal8Bit(KX1flash_path().c_str()),
                      placeholder);
}

void KX1flash_draw_zone(QImage& picture, const _Kx1_Fw_Img& img, std::uint32_t zone_size)
{
    const bool loaded = img.loaded.load() && img.end > img.start;
    fw_draw_zone(picture, loaded, 0, zone_size, [&](QPainter& c, int l, int t, int r, int b) {
        // One segment is enough because the S-record reader builds its pages without gaps from
        // img.start on. The zone begins at 0, so the space below img.start stays background.
        KX2flash_draw_segment(c, l, t, r, b, 0, zone_size, img.start, img.end);
    });
}
