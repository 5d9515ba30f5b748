#pragma once
// What the KX2 service windows need of the KX2 main window, which sits above them:
// the main window fills these while it exists (null otherwise; each caller copes).
#include <QString>
#include <cstdint>

#include "core/Stbarx.h"

class QWidget;

struct _Kx2_Svc_Hooks {
    // Disconnects the drive (the main window's disconnect path).
    void (*disconnect)() = nullptr;
    // Takes the product line from the drive's identification.
    void (*follow_product_id)() = nullptr;
    // After a whole image was written: renew the fieldbus subtree of image 0 when its
    // type changed and show the current page again with the new values.
    void (*reshow_page)() = nullptr;
    // The send dialog for the block write set up in the link's transfer record: title
    // line and the warning line.
    void (*send_dialog)(QWidget* parent, const QString& title, const QString& warning) = nullptr;
    // Loads a drive file into an 8,184-byte image with all its checks and messages;
    // false when nothing was loaded.
    bool (*load_drive_file)(QWidget* parent, const QString& path, std::uint8_t* image) = nullptr;
    // Link and drive cells of the main window's status bar, reused by the terminal.
    StbDrawFn draw_com_cell = nullptr;
    StbDrawFn draw_drive_cell = nullptr;
};
extern _Kx2_Svc_Hooks KX2svc_hooks;

// Redraws the main window's status bar when it exists.
void KX2svc_redraw_main_bar();
// The texts of every service window that is open, in the current language.
void KX2svc_apply_texts();
