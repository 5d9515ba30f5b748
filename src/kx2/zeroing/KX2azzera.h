#pragma once
// Encoder zeroing: what the settings dialog and the two wizards share, and the
// command that opens them. The incremental wizard (feedback types 1 and 2) runs drive
// command 7 and watches query 8; the absolute wizard (type 3) runs command 9 and
// watches query 10. Angles the drive reports are 16-bit counts, 65,536 = 360 degrees.
#include <QString>
#include <cstdint>

#include "core/Stbarx.h"

class QWidget;

// What the windows of the zeroing take from the main window and the pages, which sit
// above this library; each is optional (null: nothing to do).
struct KX2AzzeraHooks {
    StbDrawFn draw_com_state = nullptr;    // link-state cell of the status bars
    StbDrawFn draw_alarm_state = nullptr;  // alarm-state cell
    void (*open_terminal)(QWidget* owner) = nullptr;
    void (*show_hall_offset)(int image) = nullptr;  // feedback page's hall-offset edit, while the page exists
    void (*show_motor_data)(int image) = nullptr;   // motor page's first data tab, while the page exists
};
extern KX2AzzeraHooks KX2azzera_hooks;

// Degrees of a sensor offset: minus 360 above 32768 (32768 itself is 180.00).
double KX2azzera_offset_degrees(std::uint16_t counts);
// Degrees of an electrical angle, 0 to 359.99.
double KX2azzera_angle_degrees(std::uint16_t counts);
// "0.00" followed by the degree sign.
QString KX2azzera_degrees_text(double degrees);

// Hall index 0..7 -> sector 0..5 (255: no valid sector), and back.
std::uint8_t KX2azzera_hall_sector(unsigned hall_index);
std::uint8_t KX2azzera_sector_hall(unsigned sector);
// Angle of the sector of a hall index in counts, and in whole degrees (60 .. 300, 0;
// an invalid index gives 240).
std::uint16_t KX2azzera_hall_sector_counts(unsigned hall_index);
int KX2azzera_hall_sector_degrees(unsigned hall_index);

// State of the drive the zeroing windows act on.
bool KX2azzera_drive_answers();  // a compatible drive answers on the link
bool KX2azzera_drive_powered();  // status bit 5
std::uint32_t KX2azzera_alarm_word();
bool KX2azzera_service_access();  // the service access of the password dialog

// The zeroing command: with a compatible drive and the service access, warns of an
// active alarm; otherwise shows the settings dialog and, when it returned OK and there
// is still no alarm, the wizard of the drive's feedback type (1 and 2 incremental,
// 3 absolute). Other feedback types are refused with a message.
void KX2azzera_open(QWidget* owner);
