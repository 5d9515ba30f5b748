#pragma once
// KX2 main window: menu and button commands, the drive line, storing and sending the
// image.
#include <QString>
#include <cstdint>

class QTreeWidget;
class QWidget;
class TKX2Form_main;

// Connects the menu items and tool buttons of the window to their commands; the
// window's constructor calls it once after building its controls.
void KX2main_connect_commands(TKX2Form_main* form);

// Handlers of the menus and controls.
void KX2main_BitBtn_connectClick(TKX2Form_main* form);
void KX2main_BitBtn_disconnectClick(TKX2Form_main* form);
void KX2main_ComboBox_usb_comChange(TKX2Form_main* form, int index);
void KX2main_ComboBox_DevTypeChange(TKX2Form_main* form, int index);
void KX2main_TreeView_menuChange(TKX2Form_main* form);
void KX2main_Menu_ItalianoClick(TKX2Form_main* form);
void KX2main_Menu_IngleseClick(TKX2Form_main* form);
void KX2main_Menu_FranceseClick(TKX2Form_main* form);
void KX2main_Menu_PasswordClick(TKX2Form_main* form);
void KX2main_BitBtn_previewClick(TKX2Form_main* form);
void KX2main_BitBtn_printClick(TKX2Form_main* form);
void KX2main_Menu_Ver_DriveClick(TKX2Form_main* form);
void KX2main_Menu_MonitorI2tClick(TKX2Form_main* form);
void KX2main_Menu_TerminalClick(TKX2Form_main* form);
void KX2main_BitBtn_statoClick(TKX2Form_main* form);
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
// The encoder zeroing (settings dialog, then the wizard of the feedback type).
void KX2main_BitBtn_tar_sensor_posClick(TKX2Form_main* form);
// Fills the hooks of the calibration and test windows.
void KX2main_connect_calib_hooks();
void KX2main_connect_flash_hooks(TKX2Form_main* form);

// Whole-image send: the transfer record of the link, and its completion.
void KX2main_prepare_send_all();
void KX2main_after_send();

void KX2main_follow_product_id();
void KX2main_set_drive_line(TKX2Form_main* form, QTreeWidget* tree);
void KX2main_store_all();
void KX2main_close_link_dialogs();
