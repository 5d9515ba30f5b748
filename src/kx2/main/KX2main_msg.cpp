// Catalogue texts of the KX2 main window.
#include "kx2/main/KX2main_msg.h"

Msg3 msgm_archive_drive = {"Archivio Drive", "Drive Archive", "Archive Variateur"};
Msg3 msgm_load = {"Carica", "Load", "Charger"};
Msg3 msgm_archive_motor = {"Archivio Motore", "Motor Archive", "Archive Moteur"};
Msg3 msgm_save_motor = {"Salva", "Save", "Enregistrer"};
Msg3 msgm_exit = {"Esci", "Exit", "Sortir"};
Msg3 msgm_commands = {"Comandi", "Commands", "Commandes"};
Msg3 msgm_drive_type = {"Tipo drive", "Type drive", "Type variateur"};
Msg3 msgm_load_default = {"Carica i dati drive default", "Load the default drive",
                          "Charge les donn\u00e9es drive par d\u00e9faut"};
Msg3 msgm_sensor_tuning = {"Taratura Sensore Pos.", "Pos. Sensor Tuning", "R\u00e9gl. Capteur de Pos."};
Msg3 msgm_options = {"Opzioni", "Options", "Les options"};
Msg3 msgm_autosave = {"Auto salva", "Auto save", "Sauver automatique"};
Msg3 msgm_preview = {"Anteprima Stampa", "Print Preview", "Aper\u00e7u avant Impression"};
Msg3 msgm_language = {"Lingua", "Language", "Langue"};
Msg3 msgm_italian = {"Italiano", "Italian", "Italien"};
Msg3 msgm_english = {"Inglese", "Enghish", "Anglais"};
Msg3 msgm_french = {"Francese", "French", "Fran\u00e7aise"};

// A const object at namespace scope has internal linkage by default. These names can be linked
// from elsewhere because the header, included above, declares them extern first; without that
// include the other users would fail to link.
const char* const msgm_fixed_file = "File";
const char* const msgm_fixed_kesta = "KESTA VEX";
const char* const msgm_fixed_branol = "BRANOL";
const char* const msgm_fixed_qem = "QEM";
const char* const msgm_fixed_flash = "Flash Write";
const char* const msgm_fixed_password = "Password";
const char* const msgm_fixed_about = "About";
const char* const msgm_fixed_monitor = "Monitor";
const char* const msgm_fixed_monitor_i2t = "Monitor I2t";
const char* const msgm_fixed_terminal = "Terminal";
// The index is the product line: 0 KESTA, 1 BRANOL, 2 QEM. The title tags further down use the
// same order, so a new line needs an entry in both arrays and in their header declarations.
const char* const msgm_ver_drive[3] = {"Kesta Drive VEX", "Branol Drive Vex", "QEM"};

Msg3 msgm_size = {"Taglia", "Drive", "Taille"};
// Same three texts as msgm_load_default, kept as a separate table: a change of wording has to be
// made in both to keep menu and hint alike.
Msg3 msgm_hint_drive_def = {"Carica i dati drive default", "Load the default drive",
                            "Charge les donn\u00e9es drive par d\u00e9faut"};
Msg3 msgm_hint_drive_load = {"Carica i dati drive da file", "Load the drive data from file",
                             "Chargez les donn\u00e9es du drive \u00e0 partir du fichier"};
Msg3 msgm_hint_drive_save = {"Salva i dati drive su file", "Save the drive data on file",
                             "Enregistrer les donn\u00e9es du drive sur fichier"};
Msg3 msgm_hint_motor_def = {"Carica i dati motore default", "Load the default motor",
                            "Charge le moteur par d\u00e9faut"};
Msg3 msgm_hint_motor_load = {"Carica i dati motore da file", "Load the motor data from file",
                             "Chargez les donn\u00e9es du moteur \u00e0 partir du fichier"};
Msg3 msgm_hint_motor_save = {"Salva i dati motore su file", "Save the motor data on file",
                             "Enregistrer les donn\u00e9es du moteur sur fichier"};
Msg3 msgm_hint_scope = {"Oscilloscopio", "Scope", "Oscilloscope"};
Msg3 msgm_hint_scope_open = {"Apri File Oscilloscopio", "Open File Oscilloscope", "Ouvrir Fichier Oscilloscope"};
Msg3 msgm_hint_state = {"Stato", "State", "\u00c9tat"};
Msg3 msgm_hint_connect = {"Connetti", "Connect", "Connecter"};
Msg3 msgm_hint_disconnect = {"Disconnetti", "Disconnect", "D\u00e9connecter"};
Msg3 msgm_hint_usb = {"Dispositivi USB", "USB devices", "P\u00e9riph\u00e9riques USB"};
Msg3 msgm_hint_send_default = {"Invia dati drive default", "Send the default drive",
                               "Envoie les donn\u00e9es drive par d\u00e9faut"};
Msg3 msgm_hint_send = {"Invia dati drive", "Send data to the drive", "Envoyer des donn\u00e9es \u00e0 l'unit\u00e9"};
Msg3 msgm_data_monitor = {"Monitor Dati", "Data Monitor", "Monit. Donn\u00e9es"};
// The repeated word still fills three entries, so that it can be indexed by language like its
// neighbours.
Msg3 msgm_temp = {"Temp.", "Temp.", "Temp."};
Msg3 msgm_speed = {"Vel. [Mot]", "Speed [Mot]", "Vites. [Mot]"};
Msg3 msgm_menu_group = {"Men\u00f9", "Menu", "Menu"};
Msg3 msgm_drive_data = {"Dati Azionamento", "Drive Data", "Donn\u00e9es Variateur"};
Msg3 msgm_hint_remote = {"Controllo locale", "Local control", "Contr\u00f4le local"};
Msg3 msgm_hint_power = {"Abilita potenza", "Switched on", "Switched on"};
Msg3 msgm_hint_operation = {"Abilita operazioni", "Operation enable", "Operation enable"};
Msg3 msgm_hint_reset = {"Reset Allarmi", "Alarms Reset", "R\u00e9initialis. Alarmes"};
Msg3 msgm_hint_halt = {"Halt", "Halt", "Halt"};

Msg3 msgm_specific_firmware = {"Firmware specifico", "Specific firmware", "Firmware sp\u00e9cifique"};
// The header repeats the length of this array in msgm_special_firmware_count; both must grow
// together when a text is added.
const char* const msgm_special_firmware[1] = {"GearBox with return to back position"};
// The trailing blank brings the first tag to 12 characters, the length of the second one.
const char* const msgm_title_line[3] = {"[KESTA VEX] ", "[BRANOL VEX]", "[QEM]"};

Msg3 msgm_position_turns = {"Posizione (Giri/Offset)", "Position (Rev/Offset)", "Position (Tours/Offset)"};
Msg3 msgm_external = {"[Est.]", "[Ext.]", "[Ext.]"};
const char* const msgm_motor_tag = "[Mot]";
// Unit shown as the hint of the position values for a rotary motor; a linear motor gets "mm"
// instead.
Msg3 msgm_counts = {"Counts", "Counts", "Counts"};

// The input image appends " 2" to this word to name an input terminal that is taken by an output,
// giving for example "Output 2".
Msg3 msgm_output_word = {"Output", "Output", "Sortie"};
const char* const msgm_analog_input = "Analog-Input";

Msg3 msgm_data_saved = {"Dati Salvati", "Data Saved", "Donn\u00e9es Enregistr\u00e9es"};
Msg3 msgm_save_all = {"salva tutti dati", "Saves all data", "Enregistre toutes les donn\u00e9es"};
Msg3 msgm_rewrite_all = {"Tutti i dati saranno riscritti!", "All data will be rewritten!",
                         "Toutes les donn\u00e9es vont \u00eatre r\u00e9\u00e9crites!"};
