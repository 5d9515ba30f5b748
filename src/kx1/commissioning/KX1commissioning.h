#pragma once
// Commissioning windows of the KX1 drive: the positioning test and the position-sensor
// calibration. What they need of the main window, its remote-control bars and the
// pages, which sit above this library, comes through the hooks; each hook is optional
// (null: nothing to do).
#include <cstdint>

#include "core/Stbarx.h"

class QWidget;
class QToolButton;

struct KX1CommissioningHooks {
    StbDrawFn draw_com_cell = nullptr;  // the positioning test's status bar: link, drive, operating state
    StbDrawFn draw_drive_cell = nullptr;
    StbDrawFn draw_mode_cell = nullptr;
    // The main window's remote-control button (its Down state only), the power and
    // operative buttons of the bus bar with their handlers, the fieldbus alarm reset, and
    // the buttons of the Modbus positioning bar by name with their handler.
    QToolButton* (*remote_button)() = nullptr;
    QToolButton* (*power_button)() = nullptr;
    QToolButton* (*operative_button)() = nullptr;
    void (*power_click)() = nullptr;
    void (*operative_click)() = nullptr;
    void (*reset_alarm_click)() = nullptr;
    QToolButton* (*mode_button)(const char* name) = nullptr;
    void (*mode_click)(const char* name) = nullptr;
    bool (*image_valid)() = nullptr;  // the freshly read image has been processed
    void (*update_tree_bus)(int image) = nullptr;
    void (*show_current_page)() = nullptr;
    // Transfer wait dialog until fewer frames are queued; false when the link was lost
    // (or the wait closed) before the queue drained.
    bool (*wait_send)(int frames) = nullptr;
    void (*start_close_handshake)() = nullptr;
    void (*close_handshake_queued)() = nullptr;
    void (*show_motor_values)(int image) = nullptr;     // motor page, while it exists
    void (*show_feedback_values)(int image) = nullptr;  // feedback page, while it exists
};
extern KX1CommissioningHooks KX1comm_hooks;

// The drive as the windows see it.
bool KX1comm_identified();  // identified and compatible
bool KX1comm_link_open();   // port open and the link running: the buttons' guard
std::uint32_t KX1comm_alarm_word();
bool KX1comm_enabled();  // status bit 5, drive enabled

// The calibration command of the main window (menu and tool button).
void KX1tar_pos_open(QWidget* owner);
// The oscilloscope's Test button: creates the positioning test once and shows it; and
// its close: starts the close handshake and deletes the window (which restores the drive).
void KX1pos_open_test(QWidget* owner);
void KX1pos_close_test();
