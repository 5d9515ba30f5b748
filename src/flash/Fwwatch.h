#pragma once
// The KX2 firmware file named in the settings: loading it for programming, the watch
// that compares it with the loaded image, the file line (shortened path, date, lamp)
// and the flash-zone picture of the loaded image.
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <functional>
#include <string>

#include "flash/Fwimg.h"

// What the windows hand in: the flash window shows the file data after a load, and
// both windows redraw their file lines (any may be null).
struct KX2flash_hooks_t {
    void (*file_loaded)(bool loaded) = nullptr;
    void (*redraw_file_lines)() = nullptr;      // the flash window's line
    void (*redraw_main_file_line)() = nullptr;  // the main window's line
};
extern KX2flash_hooks_t KX2flash_hooks;

// Loads a ".mot" or ".cdx" firmware file into the KX2 image; show_messages goes to the
// .cdx reader. Sets the file-loaded flag and the kind bits from the result.
void KX2flash_load_file(const std::string& path, bool show_messages);
// The USB device list follows the image kind: the microcontroller's boot device while
// an S-record image is loaded, the drives otherwise (rescanned when it changes).
void KX2flash_sync_device_filter();
// One watch step (at most every 300 ms); reloads a changed file on the fourth step
// that sees it changed, never while a programming run reads the image.
void KX2flash_watch_file();
// A programming run reads the image (link running in flash mode).
bool KX2flash_run_active();

// File state colours: lamp and path text.
std::uint32_t KX2flash_state_lamp(int state);
// Paints the file line into the picture.
void KX2flash_draw_file_state(QImage& picture);
// Paints the flash-zone picture of the image (zone from the image's zone fields).
void KX2flash_draw_zone(QImage& picture, const _Fw_Img& image, std::uint32_t zone_size);
// Paints one address range of the zone into the rectangle.
void KX2flash_draw_segment(QPainter& c, int left, int top, int right, int bottom, std::uint32_t z0, std::uint32_t z1,
                           std::uint32_t a0, std::uint32_t a1);

// Drawing shared by both families: the file line of a file state (lamp, path shortened
// to fit, date) and the zone picture (background, title, frames, labels of the zone
// z0..z1); `segments` paints the image into the inner frame (left, top, right, bottom)
// when `loaded`, else the labels show dashes.
void fw_draw_file_line(QImage& picture, int state, std::int32_t age_now, const QString& path, const char* dash_text);
void fw_draw_zone(QImage& picture, bool loaded, std::uint32_t z0, std::uint32_t z1,
                  const std::function<void(QPainter&, int, int, int, int)>& segments);
