// Catalogue texts of the KX2 main window.
#include "kx2/main/KX2main_msg.h"

Msg3 msgm_archive_drive = {"Archivio Drive", "Drive Archive", "Archive Variateur"};
Msg3 msgm_load = {"Carica", "Load", "Charger"};
Msg3 msgm_save_drive = {"Salva", "Save", "Enregist."};
Msg3 msgm_archive_motor = {"Archivio Motore", "Motor Archive", "Archive Moteur"};
Msg3 msgm_save_motor = {"Salva", "Save", "Enregistrer"};
Msg3 msgm_exit = {"Esci", "Exit", "Sortir"};
Msg3 msgm_commands = {"Comandi", "Commands", "Commandes"};
Msg3 msgm_drive_type = {"Tipo drive", "Type drive", "Type variateur"};
Msg3 msgm_load_default = {"Carica i dati drive default", "Load the default drive",
                          "Charge les donn\xC3\xA9" "es drive par d\xC3\xA9" "faut"};
Msg3 msgm_sensor_tuning = {"Taratura Sensore Pos.", "Pos. Sensor Tuning", "R\xC3\xA9gl. Capteur de Pos."};
Msg3 msgm_options = {"Opzioni", "Options", "Les options"};
Msg3 msgm_autosave = {"Auto salva", "Auto save", "Sauver automatique"};
Msg3 msgm_print_menu = {"Stampa", "Print", "Imprimer"};
Msg3 msgm_preview = {"Anteprima Stampa", "Print Preview", "Aper\xC3\xA7u avant Impression"};
Msg3 msgm_print = {"Stampa", "Print", "Imprimer"};
Msg3 msgm_language = {"Lingua", "Language", "Langue"};
Msg3 msgm_italian = {"Italiano", "Italian", "Italien"};
Msg3 msgm_english = {"Inglese", "Enghish", "Anglais"};
Msg3 msgm_french = {"Francese", "French", "Fran\xC3\xA7" "aise"};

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
const char* const msgm_ver_drive[3] = {"Kesta Drive VEX", "Branol Drive Vex", "QEM"};

Msg3 msgm_open = {"Apri", "Open", "Ouvrir"};
Msg3 msgm_save = {"Salva", "Save", "Enregist."};

Msg3 msgm_size = {"Taglia", "Drive", "Taille"};
Msg3 msgm_hint_drive_def = {"Carica i dati drive default", "Load the default drive",
                            "Charge les donn\xC3\xA9" "es drive par d\xC3\xA9" "faut"};
Msg3 msgm_hint_drive_load = {"Carica i dati drive da file", "Load the drive data from file",
                             "Chargez les donn\xC3\xA9" "es du drive \xC3\xA0 partir du fichier"};
Msg3 msgm_hint_drive_save = {"Salva i dati drive su file", "Save the drive data on file",
                             "Enregistrer les donn\xC3\xA9" "es du drive sur fichier"};
Msg3 msgm_hint_motor_def = {"Carica i dati motore default", "Load the default motor", "Charge le moteur par d\xC3\xA9" "faut"};
Msg3 msgm_hint_motor_load = {"Carica i dati motore da file", "Load the motor data from file",
                             "Chargez les donn\xC3\xA9" "es du moteur \xC3\xA0 partir du fichier"};
Msg3 msgm_hint_motor_save = {"Salva i dati motore su file", "Save the motor data on file",
                             "Enregistrer les donn\xC3\xA9" "es du moteur sur fichier"};
Msg3 msgm_hint_scope = {"Oscilloscopio", "Scope", "Oscilloscope"};
Msg3 msgm_hint_scope_open = {"Apri File Oscilloscopio", "Open File Oscilloscope", "Ouvrir Fichier Oscilloscope"};
Msg3 msgm_hint_state = {"Stato", "State", "\xC3\x89tat"};
Msg3 msgm_hint_connect = {"Connetti", "Connect", "Connecter"};
Msg3 msgm_hint_disconnect = {"Disconnetti", "Disconnect", "D\xC3\xA9" "connecter"};
Msg3 msgm_hint_usb = {"Dispositivi USB", "USB devices", "P\xC3\xA9riph\xC3\xA9riques USB"};
Msg3 msgm_hint_send_default = {"Invia dati drive default", "Send the default drive",
                               "Envoie les donn\xC3\xA9" "es drive par d\xC3\xA9" "faut"};
Msg3 msgm_hint_send = {"Invia dati drive", "Send data to the drive", "Envoyer des donn\xC3\xA9" "es \xC3\xA0 l'unit\xC3\xA9"};
Msg3 msgm_data_monitor = {"Monitor Dati", "Data Monitor", "Monit. Donn\xC3\xA9" "es"};
Msg3 msgm_mode = {"Modo", "Mode", "Mode"};
Msg3 msgm_current = {"Corrente", "Current", "Courant"};
Msg3 msgm_temp = {"Temp.", "Temp.", "Temp."};
Msg3 msgm_speed = {"Vel. [Mot]", "Speed [Mot]", "Vites. [Mot]"};
Msg3 msgm_menu_group = {"Men\xC3\xB9", "Menu", "Menu"};
Msg3 msgm_drive_data = {"Dati Azionamento", "Drive Data", "Donn\xC3\xA9" "es Variateur"};
Msg3 msgm_hint_remote = {"Controllo locale", "Local control", "Contr\xC3\xB4le local"};
Msg3 msgm_hint_power = {"Abilita potenza", "Switched on", "Switched on"};
Msg3 msgm_hint_operation = {"Abilita operazioni", "Operation enable", "Operation enable"};
Msg3 msgm_hint_reset = {"Reset Allarmi", "Alarms Reset", "R\xC3\xA9initialis. Alarmes"};
Msg3 msgm_hint_halt = {"Halt", "Halt", "Halt"};

Msg3 msgm_version = {"Versione", "Version", "Version"};
Msg3 msgm_specific_firmware = {"Firmware specifico", "Specific firmware", "Firmware sp\xC3\xA9" "cifique"};
const char* const msgm_special_firmware[1] = {"GearBox with return to back position"};
const char* const msgm_title_line[3] = {"[KESTA VEX] ", "[BRANOL VEX]", "[QEM]"};

Msg3 msgm_position = {"Posizione", "Position", "Position"};
Msg3 msgm_position_turns = {"Posizione (Giri/Offset)", "Position (Rev/Offset)", "Position (Tours/Offset)"};
Msg3 msgm_external = {"[Est.]", "[Ext.]", "[Ext.]"};
const char* const msgm_motor_tag = "[Mot]";
Msg3 msgm_counts = {"Counts", "Counts", "Counts"};

Msg3 msgm_output_word = {"Output", "Output", "Sortie"};
const char* const msgm_analog_input = "Analog-Input";

Msg3 msgm_no_printer = {"Nessuna Stampante Rilevata !", "No Printer Present !", "Pas d\xE2\x80\x99Imprimante D\xC3\xA9tect\xC3\xA9" "e"};
Msg3 msgm_attention = {"Attenzione", "Attention", "Attention"};
Msg3 msgm_data_saved = {"Dati Salvati", "Data Saved", "Donn\xC3\xA9" "es Enregistr\xC3\xA9" "es"};
Msg3 msgm_save_all = {"salva tutti dati", "Saves all data", "Enregistre toutes les donn\xC3\xA9" "es"};
Msg3 msgm_rewrite_all = {"Tutti i dati saranno riscritti!", "All data will be rewritten!",
                         "Toutes les donn\xC3\xA9" "es vont \xC3\xAAtre r\xC3\xA9\xC3\xA9" "crites!"};
