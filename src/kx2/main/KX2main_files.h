#pragma once
// KX2 main window: the commands on whole parameter images (send the default image,
// load a drive file into the drive-file window, save image 0 as a drive file), the
// rule that enables the drive buttons, and what follows a whole-image write.
class TKX2Form_main;

void KX2main_BitBtn_carica_defaultClick(TKX2Form_main* form);
void KX2main_BitBtn_load_dati_driveClick(TKX2Form_main* form);
void KX2main_BitBtn_salva_dati_driveClick(TKX2Form_main* form);
// Completion of the default send: image 0 and 2, the tree and the page follow.
void KX2main_default_sent();
// After a whole image reached the drive: the fieldbus of image 0 as the drive has it
// now; the main tree's fieldbus subtree follows it and the page shows the new values.
void KX2main_after_image_write();
// Shows the drive-file window on image 1 (current image index 1 meanwhile), then the
// page of image 0 again.
void KX2main_show_drive_file_window(TKX2Form_main* form);
// Connects the commands above to the window's buttons and menu items.
void KX2main_connect_file_commands(TKX2Form_main* form);
