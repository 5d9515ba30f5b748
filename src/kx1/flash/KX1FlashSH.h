#pragma once
// The KX1 firmware flash window: load a .mot or .cdx file, see its data and flash
// zone, and program the drive over the serial port through its loader (.cdx), the
// flash check or the boot mode (.mot). The run goes on the link threads; the window
// follows _Kx1_Fw_Run on two timers.
#include <cstdint>

#include "core/Stbarx.h"
#include "flash/Fwform.h"

class QComboBox;

// What the window needs of the KX1 main window, which sits above it; the main window
// fills these while it exists.
struct _Kx1_Flash_Hooks {
    void (*connect)(int mode) = nullptr;   // KX1main_connect
    void (*disconnect)() = nullptr;        // KX1main_disconnect
    StbDrawFn draw_com_cell = nullptr;     // link cell of the status bars
    QComboBox* (*port_combo)() = nullptr;  // the main window's port combo
    void (*redraw_main_bar)() = nullptr;   // the main window's progress bar
};
extern _Kx1_Flash_Hooks KX1flash_win_hooks;

class TKX1Form_FlashSH : public TFwFlashForm {
    Q_OBJECT
public:
    explicit TKX1Form_FlashSH(QWidget* owner);
    ~TKX1Form_FlashSH() override;

    QComboBox* ComboBox_porta_com;  // the link combo: serial ports

    void FormShow();
    void BitBtn_loadClick();
    void BitBtn_progClick();
    void ComboBox_porta_comChange();
    void ComboBox_index_devChange();
    void Timer_aggiornaTimer();
    void Timer_messageTimer();
    // False (and the wait message shown) while the link is connected in download mode.
    bool KX1flash_can_close();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void redraw_picture(QWidget* picture) override;
};

// Set while the window exists.
extern TKX1Form_FlashSH* KX1Form_FlashSH;

// Creates the window, shows it modally and deletes it.
void KX1flash_show_window(QWidget* owner);
// Starts a programming run of the loaded image (the program buttons).
void KX1ser_start_prog_flash();
void KX1flash_show_file_data(bool loaded);
void KX1flash_draw_progress_bar(std::uint32_t total, std::uint32_t done, std::uint32_t colour);
void KX1flash_refresh_controls();
void KX1flash_refresh_device_data();
void KX1flash_show_device_data();
void KX1flash_clear_device_data();
void KX1flash_check_mismatch();
void KX1flash_enable_device_set();
void KX1flash_fill_device_set();
void KX1flash_fill_current_sizes(int device);
void KX1flash_fill_voltage_sizes(int device);
void KX1flash_set_texts(unsigned language);
void KX1flash_redraw_file_line();
void KX1flash_redraw_zone();
void KX1flash_draw_phase_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX1flash_draw_time_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
// What the phase cell shows: text, colour, weight and lamp.
struct KX1PhaseView {
    QString text;
    std::uint32_t colour;
    bool bold;
    std::uint32_t lamp;
};
KX1PhaseView KX1flash_phase_view();
// The flash-mode part of the main window's status refresh: programming seconds while
// writing, the progress bars when the done value changed.
void KX1flash_follow_run();
