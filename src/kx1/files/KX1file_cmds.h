#pragma once
// The KX1 main window's commands on drive and motor files and its whole-image sends.
class QWidget;

// Image 0 into a drive file, its motor section into a motor file, through a save
// dialog in the drive (motor) folder; "Dati Salvati !" when written.
void KX1main_save_drive_file(QWidget* parent);
void KX1main_save_motor_file(QWidget* parent);
// The drive-file window on the defaults (the remembered drive size and voltage class,
// no file name) or on a drive file chosen and loaded here; the main window's image
// index is 1 while it is open.
void KX1main_open_drive_default(QWidget* parent);
void KX1main_open_drive_file(QWidget* parent);
// The motor window on the default motor data (no file name) or on a motor file.
void KX1main_open_motor_default(QWidget* parent);
void KX1main_open_motor_file(QWidget* parent);
// Sends the default image (the remembered drive size and voltage class), or image 0,
// through the drive send dialog; only to an identified, compatible drive.
void KX1main_send_default(QWidget* parent);
void KX1main_send_image(QWidget* parent);
// Completion routines of the two sends: image 0 takes what was sent and counts as
// stored.
void KX1main_after_send_drive();
void KX1main_after_send_image();
