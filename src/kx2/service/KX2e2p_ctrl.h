#pragma once
// When the connected drive reports an EEPROM or memory alarm, the main window's
// control timer opens the matching EEPROM dialog modally (the timer pauses meanwhile);
// a lost link closes it.
class QTimer;
class QWidget;

// One step of the control timer: alarm bit 1 or 20 opens the offset dialog, else bit 0
// the checksum dialog; while no drive answers in normal mode the alarm word is cleared.
void KX2e2p_check_eeprom_alarms(QWidget* owner, QTimer* ctrl_timer);
// Close the dialog when it is open and the drive does not answer (communication timer).
void KX2e2p_close_e2p_chks();
void KX2e2p_close_e2p_offset();
// Close both when open (link lost).
void KX2e2p_close_dialogs();
