#pragma once
// Encoder zeroing as both drive families run it: the settings dialog and the
// incremental and absolute wizards. The drive runs the procedure itself (the
// incremental zeroing with command 7 watched through query 8, the absolute zeroing
// with command 9 watched through query 10); the windows start and stop it and show what
// it reports. What differs between the families (link, status record, image fields,
// the windows above) comes through an AzzeraFamily record. Angles the drive reports
// are 16-bit counts, 65,536 = 360 degrees.
#include <QString>
#include <cstdint>

#include "core/Stbarx.h"

class QWidget;
class Stbarx;

// The drive's state as the windows need it.
struct AzzeraDrive {
    std::int16_t current = 0;  // motor current, hundredths of an ampere
    std::uint32_t alarms = 0;  // non-zero: an alarm is active
    bool powered = false;      // power stage on
    unsigned hall = 0;         // hall inputs C, B, A as bits 2, 1, 0
};

// The monitor data of one query, as the link last stored them.
struct AzzeraMonitor {
    std::uint8_t step = 0;  // encoder or absolute phase
    std::uint8_t proc_code = 0;
    std::uint16_t offset = 0;
    std::uint16_t angle = 0;
};

// Fields of the connected drive's image (image 0) the windows show and edit.
struct AzzeraFields {
    std::uint16_t* nominal_current;  // hundredths of an ampere
    std::uint16_t* motor_poles;      // pole pairs
    std::uint32_t* encoder_pulses;
    std::uint16_t* feedback_type;  // 0..4
    std::uint16_t* bit_single_turn;
    std::uint16_t* bit_multi_turn;
    std::uint16_t* motor_type;   // 1 linear
    std::uint16_t* hall_offset;  // hundredths of a degree
};

struct AzzeraFamily {
    bool (*drive_answers)();  // a compatible drive answers on the link
    AzzeraDrive (*drive)();
    unsigned (*queue_count)();  // frames waiting in the send queue
    void (*send_cmd)(std::uint8_t query);
    void (*send_cmd_val)(std::uint8_t code, std::uint8_t value);
    AzzeraMonitor (*monitor)(std::uint8_t query);
    // Zeroes the phase of a query and, unless `phase_only`, its offset and angle.
    void (*clear_monitor)(std::uint8_t query, bool phase_only);
    // Tests and clears, in one step, the flag the link sets with every monitor reply.
    bool (*take_new_data)();
    void (*clear_new_data)();
    bool (*service_access)();  // the Start and Stop buttons need it
    // The family main window's edit-state byte; when given, the dialog's edits and the
    // hall-offset edit are coloured and locked by it as on the pages (null: always open).
    std::uint8_t (*edit_state)();
    AzzeraFields (*fields)();
    void (*write_par)(void* field);  // stores and sends a field of image 0
    // What the windows above the zeroing supply; each optional (null: nothing to do).
    StbDrawFn (*draw_com_state)();
    StbDrawFn (*draw_alarm_state)();
    void (*open_terminal)(QWidget* owner);
    void (*show_hall_offset)(int image);  // feedback page's hall-offset edit, while it exists
    void (*show_motor_data)(int image);   // motor page's edits, while the page exists
    Stbarx** calib_bar;                   // status-bar slot the main window redraws (null: none)
    bool abs_debug_panel;                 // the absolute wizard shows its procedure code and phase
    int enc_height;                       // incremental wizard's height with both offset rows
    bool hall_ring_turned;                // halls only: the hall ring turns with the offset
};

// Degrees of a sensor offset: minus 360 above 32768 (32768 itself is 180.00).
double azzera_offset_degrees(std::uint16_t counts);
// Degrees of an electrical angle, 0 to 359.99.
double azzera_angle_degrees(std::uint16_t counts);
// "0.00" followed by the degree sign.
QString azzera_degrees_text(double degrees);

// Hall index 0..7 -> sector 0..5 (255: no valid sector), and back.
std::uint8_t azzera_hall_sector(unsigned hall_index);
std::uint8_t azzera_sector_hall(unsigned sector);
// Angle of the sector of a hall index in counts, and in whole degrees (60 .. 300, 0;
// an invalid index gives 240).
std::uint16_t azzera_hall_sector_counts(unsigned hall_index);
int azzera_hall_sector_degrees(unsigned hall_index);

// The zeroing command of a feedback page: nothing without a compatible drive; an
// active alarm is shown in a message; otherwise the settings dialog and, when it
// returned OK and there is still no alarm, the incremental and hall wizard or (absolute)
// the absolute-encoder wizard.
void azzera_open(const AzzeraFamily& family, QWidget* owner, bool absolute);
