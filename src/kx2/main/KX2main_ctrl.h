#pragma once
// KX2 main window: the 30 ms control timer, which opens the dialogs the drive's state
// asks for (EEPROM errors, firmware window for a drive in its boot loader, the
// incompatible-firmware warning of the service mode), and the virtual-input buttons
// I.0 .. I.10 that force the drive's inputs when it has no fieldbus.
#include <cstdint>

class TKX2Form_main;

// Back to the state of a window just created (no dialog open, no firmware window closed yet).
void KX2main_ctrl_reset();
// One tick of Timer_ctrl: the three steps below in this order.
void KX2main_ctrl_step(TKX2Form_main* form);
void KX2main_warn_incompatible(TKX2Form_main* form);
void KX2main_check_eeprom_alarms(TKX2Form_main* form);
void KX2main_check_boot_loader();

// The firmware window, modal; from the menu or from the timer. It stays a stand-in
// until the firmware update comes.
void KX2main_show_flash_window(TKX2Form_main* form);
bool KX2main_flash_window_open();
// The EEPROM dialogs shown right now, if any.
bool KX2main_e2p_chks_open();
bool KX2main_e2p_offset_open();

// Input button I.n (0..10) after its down state flipped.
void KX2main_SpeedButton_ioClick(TKX2Form_main* form, int n);
