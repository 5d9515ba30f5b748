#pragma once
// The KX1 firmware file named in the settings: loading it, the watch, the file line
// and the flash-zone picture (0 to the size the caller gives, one segment).
#include <QImage>
#include <cstdint>
#include <string>

#include "flash/Fwimg_kx1.h"

// What the windows hand in (any may be null): the flash window shows the file data
// after a load; both windows redraw their file lines.
struct KX1flash_hooks_t {
    void (*file_loaded)(bool loaded) = nullptr;
    void (*redraw_file_lines)() = nullptr;      // the flash window's line
    void (*redraw_main_file_line)() = nullptr;  // the main window's line
};
extern KX1flash_hooks_t KX1flash_hooks;

// The KX1 firmware path of the settings.
std::string KX1flash_path();
// Loads a ".mot" or ".cdx" file (extension in any case) into the KX1 image; another
// extension leaves no file loaded and shows nothing.
void KX1flash_load_file(const std::string& path, bool show_messages);
// One watch step; never reloads while a programming run reads the image.
void KX1flash_watch_file();
// A programming run reads the image (link running in download or check mode).
bool KX1flash_run_active();
void KX1flash_draw_file_state(QImage& picture);
void KX1flash_draw_zone(QImage& picture, const _Kx1_Fw_Img& image, std::uint32_t zone_size);
