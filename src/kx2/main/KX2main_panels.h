#pragma once
// KX2 main window: drive state, input and output images and buttons, live values and
// their units, and the gain limits of the PID window.
#include <QString>
#include <cstdint>

#include "model/Kx2iofunc.h"

class QToolButton;
class QGroupBox;
class Uimage;
struct _In_Func_Tab;

void KX2main_update_drive_state();
void KX2main_refresh_io_panels();
// The output indicators are redrawn at the next tick (their last-shown byte becomes
// the complement of the drive's).
void KX2main_force_output_redraw();
// Hands the I/O pages the calls above while the window exists (false: takes them back).
void KX2main_install_io_hooks(bool on);
void KX2main_update_io_images(int mode);
void KX2main_update_live_values(int mode);
void KX2main_show_units();
void KX2main_reset_images();
void KX2main_set_pid_limits();

// Input and output images.
struct _Io_Layout {
    int row_height = 0;
    int label_width = 0;
    int width = 0;
};
extern _Io_Layout KX2main_in_layout;
extern _Io_Layout KX2main_out_layout;
void KX2main_setup_io_image(Uimage* image, _Io_Layout& layout, const char* label, int rows, QGroupBox* group);
void KX2main_draw_output_row(unsigned n);

// Input buttons and remote-control buttons.
void KX2main_show_io_buttons();
void KX2main_show_input_button(QToolButton* button, unsigned n, unsigned function);
void KX2main_caption_button(QToolButton* button, const _In_Func_Tab& table, bool found, unsigned n, unsigned count,
                            unsigned code);
unsigned KX2main_count_function_inputs(unsigned last, unsigned function);
// First standard or present optional input whose function is the code, read with
// `function_of`: the Modbus assignments (KX2io_input_func_mdb) or the I/O-control ones
// (KX2io_input_func).
bool KX2main_find_input_function(unsigned& input, unsigned function,
                                 std::uint16_t (*function_of)(const _Kx2_Par&, unsigned) = KX2io_input_func_mdb);
void KX2main_caption_remote_button(QToolButton* button, unsigned function);
void KX2main_show_remote_buttons();

// Units of the live values for the motor type ("rpm"/"Counts" or "mm/s"/"mm").
QString KX2main_speed_unit();
QString KX2main_position_unit();

// Gain limits of the PID window: maximum and minimum of current Kp, Ki, Kd, speed Kp,
// Ki, Kd and position Kp.
struct _Pid_Limit {
    std::uint16_t max;
    std::uint16_t min;
};
extern _Pid_Limit KX2main_pid_limits[7];
