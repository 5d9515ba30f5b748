#pragma once
// Cogging compensation as both drive families run it: the drive measures its motor's
// cogging itself (a zero search of the position sensor, then the acquisition, started
// and stopped with command 8 and followed through monitor query 9) and fills the
// 256-entry table of image 0; the acquisition window, its confirmation dialog and the
// table viewer show what it reports. What differs between the families (link, status
// record, image, the pages above) comes through a CogFamily record.
#include <QSize>
#include <QString>
#include <cstdint>

#include "core/Messaggi.h"
#include "core/Stbarx.h"

class DiagramxLt;
class QTableWidget;
class QWidget;
class TForm_tar_cog;
class TForm_cog_dat;
class TForm_tar_cog_ck;

// One monitor reply as the window consumes it.
struct CogMonitor {
    std::uint8_t step = 0;     // 1 zero search, 2 acquisition, from the family's done step on: completed
    std::uint8_t proc = 0;     // the drive's procedure number (6 while the cogging runs)
    std::uint16_t angle = 0;   // rotor angle, 65536 counts per turn
    std::int64_t counter = 0;  // zero-search progress
    bool fresh = false;        // a reply arrived since the last take (the flag is cleared)
    bool table_ready = false;  // table bytes arrived (the flag is cleared)
};

struct CogFamily {
    bool (*link_up)();  // a compatible drive answers
    std::uint32_t (*alarm_word)();
    bool (*enabled)();     // power stage on
    bool (*autophased)();  // encoder autophasing done
    std::uint16_t (*feedback_type)();
    bool (*queue_below)(int frames);
    void (*send_cmd)(std::uint8_t query);
    void (*send_cmd_val)(std::uint8_t code, std::uint8_t value);
    // The latest monitor values; takes the reply and table flags, which the link thread
    // sets, in one step with its lock or atomically.
    CogMonitor (*take_monitor)();
    // Start: step and zero-search counter 0, reply flag cleared.
    void (*reset_monitor)();
    const std::int8_t* (*table)(int image);
    int (*current_image)();  // 1 while the drive-file window is open
    std::uint8_t done_step;  // the first step that ends the run
    bool acq_legend_off;     // the acquisition chart hides the channel legend
    Msg3* before_start;      // third line of the confirmation
    // Enter presses Start and Esc presses Stop in the acquisition window; Enter in the
    // confirmation presses Close (no).
    bool start_stop_keys;
    // Client sizes of the acquisition window, the confirmation (fixed) and the viewer.
    QSize acq_size, ck_size, dat_size;
    // What the windows above supply; each optional (null: nothing to do).
    StbDrawFn (*draw_com_cell)();
    StbDrawFn (*draw_alarm_cell)();
    Stbarx** acq_bar;  // status-bar slots the main window redraws (null: none)
    Stbarx** dat_bar;
    void (*show_motor_values)(int image);
    void (*show_feedback_values)(int image);
};

// Grid of 257 rows: header, then entries 0..255 of the table.
void cog_setup_grid(QTableWidget* grid);
void cog_fill_grid(QTableWidget* grid, const std::int8_t* table);
void cog_grid_texts(QTableWidget* grid);
// Appends the 256 entries to the chart and sets its range to +-1.5 x the largest
// magnitude, fixed, without axis caption and title (and legend when asked).
void cog_fill_chart(DiagramxLt* chart, const std::int8_t* table, double& largest, bool legend_off);
// One zoom step x (-0.2 in, +0.2 out) on a range; false when neither bound changed.
bool cog_zoom(double& max, double& min, double x);
// The rotor angle in degrees with two decimals and the degree sign ("359.99 °").
QString cog_angle_text(std::uint16_t angle);

// The first half of a feedback page's acquisition command: nothing without a compatible
// drive; an active alarm is shown in a message; otherwise the confirmation. True when it
// returned OK and there is still no alarm: the family then opens its acquisition window.
bool cog_confirm_acquisition(const CogFamily& family, QWidget* owner);

// Texts of the cogging windows.
extern Msg3 msgc_cog_acquisition, msgc_cog_caption, msgc_cog_group, msgc_table, msgc_zero_search,
    msgc_zero_search_error, msgc_data, msgc_cog_data, msgc_refresh_graphic;
