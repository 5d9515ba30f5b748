#pragma once
// What the units of the oscilloscope window share among themselves.
#include <QString>
#include <cstdint>

#include "core/Graph_draw.h"
#include "core/Messaggi.h"
#include "core/Oscxvar.h"
#include "core/Setdat.h"
#include "oscx/Oscxtrig.h"

struct _Stb_Cell;
class Uimage;

namespace oscx {

// Unit state of the window (GUI thread only).
struct State {
    std::uint32_t blink_tick = 0;         // ms of the last blink toggle
    std::uint8_t blink = 0;               // bit 0 blink phase, bit 1 overflow prompt shown
    std::uint8_t run_shown = 255;         // run image: 0 link down, 1 off, 2 capturing; 255 forces
    std::uint8_t drag_level = 0;          // the level marker is being dragged
    std::uint8_t drag_time = 0;           // the time marker is being dragged
    std::uint8_t link_was_up = 1;         // the link ran at the previous monitor tick
    int capture_box = -1;                 // last drawn state box
    bool plot_dirty = false;              // the plot has samples not yet drawn
    std::int64_t last_draw_ms = 0;        // when the plot was last drawn
    double next_frame_ms = 0;             // when the paced drawing may draw again
    std::uint32_t link_sig = 0xFFFFFFFF;  // link, alarm and drive state last shown in the status bar
    int level_top = 0;                    // level marker: top (left 6, 18 x 18)
    int time_left = 0;                    // time marker: left (top 4, 16 x 20)
    std::uint64_t draws = 0;              // plot drawings since the window was created
    // The link load bar as last drawn: picture size, colour and what the bar shows.
    struct LoadBar {
        int width = 0, height = 0;
        std::uint32_t colour = 0;
        GProgress shown;
        bool operator==(const LoadBar&) const = default;
    };
    LoadBar load_bar;
    double load_next_ms = 0;  // when the load bar may be drawn again
};
State& st();

unsigned family();
bool kx2_family();
// The selected variable list and its count.
const _Smp_Var* var_list();
std::uint16_t var_count();
// Variable of a list index (index 0 beyond the list); null for an empty list.
const _Smp_Var* var_at(std::uint16_t index);
QString var_name(const _Smp_Var* v);
QString var_unit(const _Smp_Var* v);
// Sample period of the configuration in seconds.
double sample_period(const _Osc_Cfg& cfg);
// Number with a format "0", "0.0", "0.000" ...
QString fmt(double v, int decimals);

// The sink the trigger shows on (the window's plot).
_Osc_Plot_Sink plot_sink();
// Draws the plot when samples are pending and the last drawing is at least `gap` ms old.
void flush_plot(int gap);
// Draws the plot when samples are pending, at most once per frame of the display the
// window is on (its refresh rate; 60 Hz when the screen tells none), with the frames
// spaced evenly on the millisecond clock.
void flush_plot_paced();
void redraw_stbar();

// Trigger page.
void show_trigger_settings(_Osc_Cfg& cfg);
void set_trigger_edit_state(_Osc_Cfg& cfg);
void load_trigger_range(_Osc_Cfg& cfg);
void update_trigger_level(_Osc_Cfg& cfg);
void draw_trigger_level(_Osc_Cfg& cfg);
void draw_time_bar(_Osc_Cfg& cfg);
void draw_trigger_time(_Osc_Cfg& cfg);
void redraw_time_set(_Osc_Cfg& cfg);
void on_trigger_range_edit(void* bound);
void show_record_length(_Osc_Cfg& cfg);

// Cursor and scale pages: a channel's name panels, shapes and radio buttons; the axis
// combos; the painter of the channel combos' items.
void show_channel_pages(_Osc_Cfg& cfg, int c);
void show_axis_combos(_Osc_Cfg& cfg);
void install_var_item_painter(class QComboBox* combo);
// Texts of the cursor and scale pages, Clear, Refresh and PID.
void set_scale_cursor_texts(class TForm_Oscx* w);

// Status bar cells of the window.
void draw_buffer_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void draw_period_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);

// Texts.
extern Msg3 t_caption, t_commands, t_start_hint, t_stop_hint, t_retrigger, t_force, t_set_channels, t_show_hide,
    t_slope, t_dynamic, t_show_trigger, t_axis_y, t_axis_x, t_trigger_tab, t_file, t_overflow;

}  // namespace oscx
