#pragma once
// Calibration and test windows of the KX2 drive: the position-sensor calibration with
// its settings dialog, the cogging acquisition and the cogging-table viewer, and the
// positioning test. What they need of the main window and the pages, which sit above
// this library, comes through the hooks; each hook is optional (null: nothing to do).
#include <cstdint>

#include "core/Stbarx.h"
#include "feedback/Cogging.h"

class QWidget;
class QToolButton;

struct KX2CalibHooks {
    StbDrawFn draw_com_cell = nullptr;    // main window's link cell (positioning test)
    StbDrawFn draw_drive_cell = nullptr;  // main window's drive cell
    StbDrawFn draw_drive_state = nullptr;
    void (*show_motor_values)(int image) = nullptr;     // motor page, while it exists
    void (*show_feedback_values)(int image) = nullptr;  // motor-feedback page, while it exists
    void (*update_tree_bus)(int image) = nullptr;
    void (*show_current_page)() = nullptr;
    void (*refresh_io_panels)() = nullptr;
    // The main window's virtual-input button I.n and its click handler.
    QToolButton* (*io_button)(int n) = nullptr;
    void (*io_click)(int n) = nullptr;
    // The main window's remote button (down state only) and its virtual-input bar.
    QToolButton* (*remote_button)() = nullptr;
    QWidget* (*io_bar)() = nullptr;
    // Waits until fewer than `frames` frames are queued (the transfer dialog).
    void (*wait_send)(int frames) = nullptr;
};
extern KX2CalibHooks KX2calib_hooks;

// State of the drive the windows act on.
bool KX2calib_compatible();  // a compatible drive answers
bool KX2calib_link_open();   // the link thread runs (state 2)
bool KX2calib_powered();     // status state bit 5
std::uint32_t KX2calib_alarm_word();
// Fewer than `frames` frames wait in the send queue.
bool KX2calib_queue_below(int frames);
// The default wait for the queue: the event loop runs until fewer than `frames`
// frames wait, the link is gone, or two seconds passed.
void KX2calib_wait_send(int frames);
// Blocking pause of the GUI thread that keeps the event loop running.
void KX2calib_pause(int ms);

// Position-sensor calibration command of the main window: alarm and feedback checks,
// the settings dialog, then the wizard.
void KX2calib_open_pos_sensor(QWidget* owner);
// The KX2 drive as the shared cogging windows see it.
extern const CogFamily KX2cog_family;
// Cogging acquisition and data commands of the motor-feedback page.
void KX2cog_open_acquisition(QWidget* owner);
void KX2cog_open_data(QWidget* owner);
// The oscilloscope's "Test" command: creates the positioning test once and shows it
// modeless; and its close: deletes the window (which restores the drive).
void KX2pos_open_test(QWidget* owner);
void KX2pos_close_test();
