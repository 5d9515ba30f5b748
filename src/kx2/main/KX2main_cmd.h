#pragma once
// KX2 main window: menu and button commands, the drive line, the I/O button rows and
// images, and the stand-in of the windows that later work brings.
#include <QString>
#include <cstdint>

class QToolButton;
class QGroupBox;
class QWidget;
class Uimage;
class TKX2Form_main;
struct _In_Func_Tab;

// Connects the menu items and tool buttons of the window to their commands; the
// window's constructor calls it once after building its controls.
void KX2main_connect_commands(TKX2Form_main* form);

// Stand-in of a window that is not there yet: a modal box titled with the command's
// text. Returns the button pressed.
int KX2main_standin(QWidget* parent, const QString& title);

// Commands (the window's published handlers).
void KX2main_Menu_ItalianoClick(TKX2Form_main* form);
void KX2main_Menu_IngleseClick(TKX2Form_main* form);
void KX2main_Menu_FranceseClick(TKX2Form_main* form);
void KX2main_Menu_PasswordClick(TKX2Form_main* form);
void KX2main_BitBtn_previewClick(TKX2Form_main* form);
void KX2main_BitBtn_printClick(TKX2Form_main* form);
void KX2main_Menu_Ver_DriveClick(TKX2Form_main* form);
void KX2main_Menu_MonitorI2tClick(TKX2Form_main* form);
void KX2main_Menu_TerminalClick(TKX2Form_main* form);
void KX2main_BitBtn_oscxClick(TKX2Form_main* form);
void KX2main_BitBtn_oscx_openClick(TKX2Form_main* form);
void KX2main_FlashWriteClick(TKX2Form_main* form);
void KX2main_BitBtn_loadClick(TKX2Form_main* form);
void KX2main_BitBtn_progClick(TKX2Form_main* form);
void KX2main_BitBtn_RClick(TKX2Form_main* form);
void KX2main_BitBtn_FClick(TKX2Form_main* form, int n);  // n = 1..7
void KX2main_Menu_Autosalva1Click(TKX2Form_main* form);
void KX2main_Menu_LineClick(TKX2Form_main* form, unsigned line);  // KESTA, BRANOL, QEM
void KX2main_BitBtn_open_dati_drive_defClick(TKX2Form_main* form);
void KX2main_BitBtn_open_dati_motor_defClick(TKX2Form_main* form);
void KX2main_BitBtn_salva_dati_motorClick(TKX2Form_main* form);
void KX2main_BitBtn_load_dati_motorClick(TKX2Form_main* form);
void KX2main_BitBtn_inviaClick(TKX2Form_main* form);

// Whole-image send: the transfer record of the link, and its completion.
void KX2main_prepare_send_all();
void KX2main_after_send();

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
// First standard or present optional input whose Modbus function is the code.
bool KX2main_find_input_function(unsigned& input, unsigned function);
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
