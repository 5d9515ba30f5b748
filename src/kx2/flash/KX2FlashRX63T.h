#pragma once
// The KX2 firmware flash window: load a firmware file, see its data and flash zones,
// start the programming through the drive loader and follow it (progress bar, phase,
// programming time, result). The programming runs on the USB link thread; the window
// follows the run state on two timers.
#include <QDialog>
#include <cstdint>

#include "core/Stbarx.h"
#include "flash/Fwform.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QTimer;
class QToolButton;
class QWidget;
class Uimage;

// What the window needs of the KX2 main window, which sits above it; the main window
// fills these while it exists (null otherwise).
struct _Kx2_Flash_Hooks {
    void (*connect_flash)() = nullptr;          // connect in flash mode (link mode 0)
    void (*disconnect)() = nullptr;             // the main window's disconnect
    void (*clear_bus_ctrl_word)() = nullptr;    // release the fieldbus remote control
    void (*clear_remote_flags)() = nullptr;     // bits 0-3 of the remote-control flags
    StbDrawFn draw_com_cell = nullptr;          // link cell of the status bars
    std::uint8_t (*drive_size)() = nullptr;     // size index of the drive's image
    std::uint8_t (*voltage_class)() = nullptr;  // voltage class of the drive's image
};
extern _Kx2_Flash_Hooks KX2flash_win_hooks;

class TKX2Form_FlashRX : public TFwFlashForm {
    Q_OBJECT
public:
    explicit TKX2Form_FlashRX(QWidget* owner);
    ~TKX2Form_FlashRX() override;

    QComboBox* ComboBox_usb_com;  // the link combo: USB devices

    bool run_seen = false;
    bool blink_on = false;
    std::int64_t blink_tick = 0;

    void FormShow();
    void BitBtn_loadClick();
    void BitBtn_progClick();
    void BitBtn_disconnectClick();
    void ComboBox_usb_comChange();
    void ComboBox_index_devChange();
    void Timer_aggiornaTimer();
    void Timer_messageTimer();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void redraw_picture(QWidget* picture) override;
};

// Set while the window exists.
extern TKX2Form_FlashRX* KX2Form_FlashRX;

// Creates the window, shows it modally and deletes it.
void KX2flash_show_window(QWidget* owner);
// Starts a programming run of the loaded image (see the window's program button).
void KX2usb_start_prog_flash();
void KX2flash_draw_progress_bar(std::uint32_t total, std::uint32_t done, std::uint32_t colour);
void KX2flash_show_file_data(bool loaded);
void KX2flash_refresh_controls();
void KX2flash_refresh_device_data();
void KX2flash_show_device_data();
void KX2flash_clear_device_data();
void KX2flash_check_mismatch();
// Shows the end of a run that the drive's loader refused (one step failed three times).
void KX2flash_check_failed();
void KX2flash_enable_device_set();
void KX2flash_fill_device_set();
void KX2flash_fill_current_sizes(int line);
void KX2flash_fill_voltage_sizes(int line);
void KX2flash_set_texts(unsigned language);
// The window's own file line, zones and bar, when it exists.
void KX2flash_redraw_file_line();
void KX2flash_redraw_zone();
// Status cells: phase and programming time.
void KX2flash_draw_phase_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX2flash_draw_time_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
// Programming time and progress bar while a run is in progress (the window's 10 ms timer).
void KX2flash_follow_run();
