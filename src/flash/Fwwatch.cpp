/*
 * Loads the KX2 firmware file, keeps its state up to date and paints the file line and the
 * flash-zone picture. A load fills the shared image, sets its kind bits, switches the USB device
 * filter to match, tells the window through a hook and then runs a watch step; that step can
 * itself call the load again when the file has changed. The drawing functions read only the state
 * and ages which these steps leave in the image. The two fw_draw functions take plain values, so
 * that the KX1 code can use them too.
 */
#include "flash/Fwwatch.h"

#include <QDateTime>
#include <algorithm>
#include <QFileInfo>
#include <QFontMetrics>
#include <functional>
#include <cstring>

#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Graph_draw.h"
#include "core/Utx.h"
#include "flash/Fwfile.h"
#include "flash/Fwwatch_step.h"
#include "link/Usbtx.h"
#include "platform/Uix.h"

KX2flash_hooks_t KX2flash_hooks;

namespace {

// Colours hold red in the lowest byte and blue in the third, so RED is 0x0000FF and NAVY 0x800000.
constexpr std::uint32_t GREY = 0x808080, RED = 0x0000FF, YELLOW = 0x00FFFF, LIME = 0x00FF00, NAVY = 0x800000, BLACK = 0,
                        TEAL = 0x808000, ZONE_BG = 0xF1F9FA;
const char* const placeholder = " - - - - - - - - - - ";

std::string fw_path()
{
    // strnlen stops at the end of the field, so a path that fills it without a terminator is not
    // read past.
    const char* p = SetDat.kx2_fw_path;
    return std::string(p, strnlen(p, sizeof SetDat.kx2_fw_path));
}

void redraw_lines()
{
    if (KX2flash_hooks.redraw_file_lines)
        KX2flash_hooks.redraw_file_lines();
    if (KX2flash_hooks.redraw_main_file_line)
        KX2flash_hooks.redraw_main_file_line();
}

QColor col(std::uint32_t c) { return ui_color(c); }

}  // namespace

// The states come from the watch step: 0 no path set, 1 no age obtained for the file, 2 age
// differs from the loaded one, 3 same age. State 0 shows just the dashes; state 1 shows the path
// with the dashes in place of the date.
void fw_draw_file_line(QImage& picture, int state, std::int32_t age_now, const QString& path, const char* dash_text)
{
    if (picture.isNull())
        return;
    const int w = picture.width(), h = picture.height();
    QPainter c(&picture);
    c.fillRect(0, 0, w, h, col(CL_BTNFACE));
    QFont font = c.font();
    font.setBold(false);
    c.setFont(font);
    const QFontMetrics fm(font);
    const int d = h - 4;
    static const std::uint32_t text_col[4] = {GREY, RED, BLACK, NAVY};
    if (state == 0) {
        c.setPen(col(GREY));
        const int tw = fm.horizontalAdvance(dash_text);
        c.drawText(QRect(2, 0, tw + 2, h), Qt::AlignCenter, dash_text);
    } else {
        QString date = dash_text;
        if (state != 1) {
            char buf[32];
            const QDateTime t = QDateTime::fromSecsSinceEpoch(age_now);
            if (utx_format_datetime(t, buf, sizeof buf))
                date = QString::fromLatin1(buf);
        }
        const int t = fm.horizontalAdvance(date);
        // The path gets what the date, the lamp and the gaps leave. With w 300, h 20 and a date
        // 100 wide, d is 16 and a is 176: the date covers 180 to 280 and the lamp starts at 282.
        // In a narrow picture a stops at 0.
        const int a = std::max(0, w - t - d - 8);
        const QString shortened = fm.elidedText(path, Qt::ElideLeft, a);
        c.setPen(col(text_col[std::clamp(state, 0, 3)]));
        c.drawText(QRect(2, 0, a + 2, h), Qt::AlignLeft | Qt::AlignVCenter, shortened);
        c.setPen(col(BLACK));
        c.drawText(QRect(a + 4, 0, t, h), Qt::AlignCenter, date);
    }
    c.setPen(col(BLACK));
    c.setBrush(col(KX2flash_state_lamp(state)));
    c.drawEllipse(QRect(QPoint(w - 2 - d, 2), QPoint(w - 2, d + 2)));
}

bool KX2flash_run_active()
{
    const auto& k = kx2::L();
    // One of the two modes at 0 is enough, so the image counts as in use while a mode change is
    // requested but not yet carried out, in either direction.
    return k.link_state.load() == 2 && (k.link_mode.load() == 0 || k.req_mode.load() == 0);
}

void KX2flash_sync_device_filter()
{
    auto& k = kx2::L();
    const bool mot = KX2fw_img().kind.load() & KX2FLASH_DAT_FILE_MOT;
    // Without a change of kind there is no rescan, so repeated loads of the same kind leave the
    // device list alone.
    if (mot == bool(k.flash_state.load() & FLASH_USB_BOOT))
        return;
    if (mot)
        k.flash_state |= FLASH_USB_BOOT;
    else
        k.flash_state &= std::uint8_t(~FLASH_USB_BOOT);
    KX2usb_scan_devices(mot ? KX2usb_boot_pattern() : KX2usb_drive_pattern());
}

void KX2flash_load_file(const std::string& path, bool show_messages)
{
    _Fw_Img& img = KX2fw_img();
    const QString ext = QFileInfo(QString::fromLocal8Bit(path.c_str())).suffix().toLower();
    int ok = 0;
    if (ext == "mot") {
        ok = KX2flash_read_srec(path, img);
        // In boot_debug an S-record image without the boot-image bit loses the MOT bit as well, so
        // the device filter below selects the drives for it.
        if (Qx.cm.boot_debug && !(img.kind.load() & KX2FLASH_BOOT_IMAGE))
            img.kind &= std::uint8_t(~(KX2FLASH_DAT_FILE_MOT | KX2FLASH_BOOT_IMAGE));
        else
            img.kind |= KX2FLASH_DAT_FILE_MOT;
    } else if (ext == "cdx") {
        img.kind &= std::uint8_t(~(KX2FLASH_DAT_FILE_MOT | KX2FLASH_BOOT_IMAGE));
        ok = KX2flash_read_cdx(path, img, show_messages);
    } else {
        img.kind &= std::uint8_t(~KX2FLASH_BOOT_IMAGE);
    }
    img.loaded = ok ? 1 : 0;
    // This reads the kind bits, so it must come after the branches above have settled them.
    KX2flash_sync_device_filter();
    // Called after a failed load too, with false, so that the window can drop the data of the
    // earlier file.
    if (KX2flash_hooks.file_loaded)
        KX2flash_hooks.file_loaded(ok != 0);
    if (ok) {
        if (Qx.cm.boot_debug) {
            // With age_load at 0, the step below gives state 2 to a file of any other age instead
            // of marking it as loaded.
            img.age_load = 0;
            img.file_state = 0;
        } else {
            img.age_load = fw_file_age(path);
        }
        // The watch step sets watch_started or clears change_count before it calls the load, so
        // the step nested here cannot load a second time.
        img.watch_tick = 0;  // the step below runs now
        KX2flash_watch_file();
    }
}

void KX2flash_watch_file()
{
    fw_watch_step(KX2fw_img(), fw_path(), KX2flash_run_active(), KX2flash_load_file, redraw_lines);
}

std::uint32_t KX2flash_state_lamp(int state)
{
    switch (state) {
    case 1: return RED;
    case 2: return YELLOW;
    case 3: return LIME;
    default: return GREY;
    }
}

void KX2flash_draw_file_state(QImage& picture)
{
    const _Fw_Img& img = KX2fw_img();
    fw_draw_file_line(picture, img.file_state, img.age_now, QString::fromLocal8Bit(fw_path().c_str()), placeholder);
}

// The rectangle is filled like lines of text: rows 2 pixels high, addresses running left to right
// and then down. k converts an address offset into a position along all rows joined end to end.
// With W 100, H 40 and a zone of 2000 addresses k is 1, so offset 250 falls in row 2 at x 50,
// which is y 4.
void KX2flash_draw_segment(QPainter& c, int left, int top, int right, int bottom, std::uint32_t z0, std::uint32_t z1,
                           std::uint32_t a0, std::uint32_t a1)
{
    const int W = right - left, H = bottom - top;
    const double Z = double(z1) - double(z0);
    // An empty zone would divide by zero, and a start below the zone would give a negative
    // position.
    if (W <= 0 || H <= 0 || Z <= 0 || a0 < z0)
        return;
    const double k = double(H) * double(W) / (2.0 * Z);
    const int p0 = int((double(a0) - double(z0)) * k);
    const int r0 = p0 / W;
    const int x0 = std::min(left + (p0 - r0 * W), right - 1);
    const int y0 = top + 2 * r0;
    int x1, y1;
    if (a1 < z1) {
        const int p1 = int((double(a1) - double(z0)) * k);
        const int r1 = p1 / W;
        x1 = std::min(left + (p1 - r1 * W), right - 1);
        // y1 is the lower edge of the last row, hence r1 + 1, while y0 is the upper edge of the
        // first.
        y1 = std::min(top + 2 * (r1 + 1), bottom);
    } else {
        x1 = right - 1;
        y1 = bottom;
    }
    const double L = (double(a1) - double(a0)) * k;
    c.setPen(col(TEAL));
    // Three shapes, for a start at offset 250 in the example above: an end at 290 stays in row 2
    // and gives one rectangle; 330 wraps and gives the tail of row 2 and the head of row 3; 530 is
    // at least a full row long and gives one eight-cornered outline with a step at each end.
    if (y1 <= y0 + 2 && L < W) {
        ui_fill_polygon(c, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, TEAL);
    } else if (L < W) {
        ui_fill_polygon(c, {{x0, y0}, {right - 1, y0}, {right - 1, y0 + 2}, {x0, y0 + 2}}, TEAL);
        ui_fill_polygon(c, {{left, y1}, {x1, y1}, {x1, y1 - 2}, {left, y1 - 2}}, TEAL);
    } else {
        ui_fill_polygon(c,
                        {{left, y0 + 2},
                         {x0, y0 + 2},
                         {x0, y0},
                         {right - 1, y0},
                         {right - 1, y1 - 2},
                         {x1, y1 - 2},
                         {x1, y1},
                         {left, y1}},
                        TEAL);
    }
}

void fw_draw_zone(QImage& picture, bool loaded, std::uint32_t z0, std::uint32_t z1,
                  const std::function<void(QPainter&, int, int, int, int)>& segments)
{
    if (picture.isNull())
        return;
    const int w = picture.width(), h = picture.height();
    QPainter c(&picture);
    c.fillRect(0, 0, w, h, col(ZONE_BG));
    if (h <= 70)
        return;
    QFont title("Arial");
    title.setPixelSize(20);
    title.setBold(true);
    c.setFont(title);
    c.setPen(col(NAVY));
    c.drawText(QRect(0, 0, w, QFontMetrics(title).height() + 2), Qt::AlignCenter, "FLASH - ZONE");
    int left = 16, top = 38, right = w - 12, bottom = h - 22;
    // Segments are painted in rows of 2 pixels, so the height is made even; the inner frame takes
    // off 4 and keeps it even.
    if ((bottom - top) % 2)
        ++bottom;
    c.setPen(QPen(col(BLACK), 1));
    c.setBrush(Qt::NoBrush);
    c.drawRect(QRect(QPoint(left, top), QPoint(right, bottom)));
    QFont label("Courier New");
    label.setPixelSize(14);
    c.setFont(label);
    const QFontMetrics lm(label);
    const int lw = lm.horizontalAdvance("[x00000000]") + 4, lh = lm.height();
    const QRect start_rect(QPoint(left, top - lh - 2), QPoint(left + lw, top - 2));
    const QRect end_rect(QPoint(right - lw, bottom + 3), QPoint(right, bottom + 3 + lh));
    const int il = left + 2, it = top + 2, ir = right - 2, ib = bottom - 2;
    c.drawRect(QRect(QPoint(il, it), QPoint(ir, ib)));
    QString s0 = "[----------]", s1 = "[----------]";
    if (loaded) {
        // toUpper is meant for the hex digits but also turns the prefix into 0X, which is put
        // back: 0x1f000 becomes [0x0001F000].
        s0 = QString("[0x%1]").arg(z0, 8, 16, QChar('0')).toUpper().replace("0X", "0x");
        s1 = QString("[0x%1]").arg(z1, 8, 16, QChar('0')).toUpper().replace("0X", "0x");
        segments(c, il, it, ir, ib);
    }
    c.setPen(col(BLACK));
    c.drawText(start_rect, Qt::AlignCenter, s0);
    c.drawText(end_rect, Qt::AlignCenter, s1);
}

void KX2flash_draw_zone(QImage& picture, const _Fw_Img& img, std::uint32_t /*zone_size*/)
{
    const bool loaded = img.loaded.load() && img.end > img.start;
    // Pages with consecutive addresses are joined into one run, and a gap closes it. For pages at
    // P, P + FW_PAGE_SIZE and P + 5 * FW_PAGE_SIZE the gap shows at i = 2, where the first run is
    // painted and the next begins.
    fw_draw_zone(picture, loaded, img.zone_start, img.zone_end, [&](QPainter& c, int il, int it, int ir, int ib) {
        const std::uint32_t n = std::min(img.page_count, FW_MAX_PAGES);
        std::uint32_t run_first = img.pages[0].address;
        for (std::uint32_t i = 1; i < n; ++i) {
            if (img.pages[i].address != img.pages[i - 1].address + FW_PAGE_SIZE) {
                KX2flash_draw_segment(c, il, it, ir, ib, img.zone_start, img.zone_end, run_first,
                                      img.pages[i - 1].address);
                run_first = img.pages[i].address;
            }
        }
        // No gap follows the last run, so it is painted here, up to the end of the image; an image
        // without gaps is painted by this call alone.
        KX2flash_draw_segment(c, il, it, ir, ib, img.zone_start, img.zone_end, run_first, img.end);
    });
}
