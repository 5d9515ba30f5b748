#include "flash/Fwmsg.h"

Msg3 fwm_error = {"Errore", "Error", "Error"};
Msg3 fwm_srec_not_srec = {"Errore: File non S-Record!", "Error: Not S-Record File!", "Error: Not S-Record File!"};
Msg3 fwm_srec_type = {"Errore: Tipo S-Record!", "Error: S-Record Type!", "Error: S-Record Type!"};
// This one concerns how the length is coded in the record, the next one the length itself.
Msg3 fwm_srec_count = {"Errore: Codifica Lunghezza S-Record!", "Error: S-Record code lenght!",
                       "Error: S-Record code lenght!"};
Msg3 fwm_srec_length = {"Errore: Lunghezza S-Record!", "Error: S-Record lenght!", "Error: S-Record lenght!"};
Msg3 fwm_srec_checksum = {"Errore: CheckSum S-Record!", "Error: CheckSum S-Record!", "Error: CheckSum S-Record!"};
Msg3 fwm_srec_address = {"Errore: Indirizzo S-Record!", "Errore: S-Record Address!", "Errore: S-Record Address!"};
// A .cdx file carries a check word that brings the XOR of all its 16-bit words to 0: if the other
// words were 0x1234 and 0x00FF, it would be 0x12CB.
Msg3 fwm_cdx_checksum = {"Errore checksum", "Checksum error", "checksum error"};
Msg3 fwm_cdx_corrupt = {"Dati Corrotti oppure File non valido !", "Corrupted Data or Invalid File !",
                        "Donn\u00e9es Alt\u00e9r\u00e9es ou Fichier Non Valide!"};
Msg3 fwm_incompatible = {"Firmware drive incompatibile!", "Incompatible firmware drive!",
                         "Firmware drive incompatible!"};
// The \n splits the message into two lines, the event first and its cause second; keep it in each
// language.
Msg3 fwm_loader_timeout = {"Time out init flash-write !\nAssenza BootLoader!",
                           "Time out init flash-write !\nAbsence BootLoader!",
                           "Time out init flash-write !\nAbsence BootLoader!"};
Msg3 fwm_wait_end = {"Attendere la fine della scrittura flash prima di uscire!",
                     "Wait for the end of the flash write before leaving!",
                     "Attendez la fin de l'\u00e9criture flash avant de quitter!"};
Msg3 fwm_download = {"Download firmware su flash!", "Firmware download on flash!",
                     "T\u00e9l\u00e9chargement du firmware en flash!"};
Msg3 fwm_no_turn_off = {"Non spegnere o scollegare il dispositivo!", "Not turn off or disconnect the device!",
                        "Ne pas \u00e9teindre ou d\u00e9connecter l'appareil!"};
Msg3 fwm_success = {"Scrittura terminata con successo!", "Writing finishes successfully!",
                    "\u00c9criture termin\u00e9e avec succ\u00e8s!"};
Msg3 fwm_caption = {"Flash Firmware", "Flash Firmware", "Flash Firmware"};
Msg3 fwm_settings_group = {"Impostazione dati dispositivo", "Settings data device",
                           "R\u00e9glage donn\u00e9es appareil"};
Msg3 fwm_device_group = {"Dati dispositivo", "Device data", "Donn\u00e9es appareil"};
Msg3 fwm_device = {"Dispositivo", "Device", "Appareil"};
// The voltage group has no shared title beside this one, because each family's window sets its
// own.
Msg3 fwm_current_size = {"Taglia corrente", "Current size", "Taille courant"};
Msg3 fwm_exit = {"Esci", "Exit", "Sortie"};
Msg3 fwm_hint_disconnect = {"Disconnetti", "Disconnect", "D\u00e9connecter"};
Msg3 fwm_hint_load = {"Carica firmware", "Load firmware", "Charger firmware"};
Msg3 fwm_hint_prog = {"Connetti e scarica firmware", "Connect and download firmware",
                      "Connecter et t\u00e9l\u00e9charger firmware"};
// The link combo's hint depends on the family: this one suits a list of USB devices,
// fwm_hint_serial a list of serial ports.
Msg3 fwm_hint_usb = {"Dispositivi USB", "USB devices", "Appareils USB"};
// This label and the next three end in a colon because their values stand in separate panels,
// which show_file_values fills in the same order: name, start, end, size.
Msg3 fwm_data_file = {"File dati:", "Data file:", "Fichier donn\u00e9es:"};
Msg3 fwm_start_address = {"Indirizzo iniziale:", "Start address:", "Adresse de d\u00e9but:"};
Msg3 fwm_end_address = {"Indirizzo finale:", "End address:", "Adresse de fin:"};
Msg3 fwm_size_firmware = {"Dimensione firmware:", "Size firmware:", "Taille firmware:"};
Msg3 fwm_setup_com = {"Setup Com", "Setup Com", "Setup Com"};
Msg3 fwm_flash_writing = {"Scrittura Flash", "Flash Writing", "\u00c9criture Flash"};
// Only the label part of the time cell: the seconds and the unit "s" are drawn separately, so
// neither belongs in the text.
Msg3 fwm_time_writing = {"Tempo Scrittura:", "Time Writing:", "Temps \u00c9criture:"};
// %1 is the place for the file name, in the style of QString::arg, and must stay in every
// translation. With a.cdx put in, the English text begins "a.cdx already exists." and asks its
// question on the next line.
Msg3 fwm_cdx_replace = {"%1 esiste gi\u00e0.\nSostituirlo?", "%1 already exists.\nDo you want to replace it?",
                        "%1 existe d\u00e9j\u00e0.\nVoulez-vous le remplacer ?"};
Msg3 fwm_run_failed = {"Errore scrittura flash!\nIl drive non accetta il firmware.",
                       "Flash write error!\nThe drive does not accept the firmware.",
                       "Erreur d'\u00e9criture flash!\nLe drive n'accepte pas le firmware."};
// Adjacent literals join into one string, so each language here is two pieces and a comma ends it.
// The blank closing a first piece keeps the words apart, and a lost comma would merge two
// languages and shift the rest.
Msg3 fwm_kx1_no_boot_data = {
    "Programmazione in boot mode non disponibile!\nManca il file dei dati di boot (kx1boot.dat) accanto al file delle "
    "impostazioni, oppure non \u00e8 valido.",
    "Boot-mode programming not available!\nThe boot-data file (kx1boot.dat) beside the settings file is missing or "
    "not valid.",
    "Programmation en mode boot non disponible!\nLe fichier des donn\u00e9es de boot (kx1boot.dat) \u00e0 c\u00f4t\u00e9 "
    "du fichier des param\u00e8tres manque ou n'est pas valide."};
Msg3 fwm_boot_failed = {"Errore scrittura flash!\nIl dispositivo di boot non risponde.",
                        "Flash write error!\nThe boot device does not answer.",
                        "Erreur d'\u00e9criture flash!\nLe p\u00e9riph\u00e9rique de boot ne r\u00e9pond pas."};
// Unlike fwm_boot_failed, this is for a device that does answer, but whose reply carries a wrong
// checksum.
Msg3 fwm_boot_inquiry_sum = {
    "Errore scrittura flash!\nIl dispositivo di boot risponde con checksum errato.",
    "Flash write error!\nThe boot device answers with a wrong checksum.",
    "Erreur d'\u00e9criture flash!\nLe p\u00e9riph\u00e9rique de boot r\u00e9pond avec un checksum erron\u00e9."};
Msg3 fwm_cdx_write_failed = {"Errore: file .cdx non scritto!", "Error: .cdx file not written!",
                             "Erreur: fichier .cdx non \u00e9crit!"};

// A single string for all languages, not a Msg3. Being const at namespace scope, it would be
// visible in this file alone unless an extern declaration comes before it.
const char* const fwm_mot_refused = "ERRORE KX2usb_start_prog_flash: (KX2FLASH_DAT_FILE_MOT)!";

Msg3 fwm_error_writing = {"Errore scrittura flash!", "Error flash writing!", "Erreur \u00e9criture flash!"};
Msg3 fwm_hint_serial = {"Porta Seriale", "Serial Port", "Port S\u00e9rie"};
Msg3 fwm_flash_verifing = {"Verifica Flash", "Flash Verifing", "V\u00e9rification Flash"};
Msg3 fwm_verify_ok = {"Verifica-Ok", "Verify-Ok", "V\u00e9rification-Ok"};
Msg3 fwm_write_ok = {"Scrittura-Ok", "Write-Ok", "\u00c9criture-Ok"};
Msg3 fwm_setup_ok = {"Setup-Ok", "Setup-Ok", "Setup-Ok"};
// This and the next entry are the brief forms of the two boot-mode errors; fwm_bit_rate_error and
// fwm_verify_error word the same errors as full messages. Here "Bit rate - Er" takes 13 characters
// against 15 for "Bit rate Error!".
Msg3 fwm_bit_rate_short = {"Bit rate - Er", "Bit rate - Er", "Bit rate - Er"};
Msg3 fwm_verify_short = {"Errore Verifica", "Verify Error", "Erreur V\u00e9rification"};
Msg3 fwm_bit_rate_error = {"Errore Bit rate!", "Bit rate Error!", "Erreur Bit rate!"};
Msg3 fwm_verify_error = {"Errore Verifica Flash", "Flash Verify Error", "Erreur V\u00e9rification Flash"};
Msg3 fwm_boot_unavailable = {"Modalit\u00e0 boot non disponibile!", "Boot mode not available!",
                             "Mode boot non disponible!"};
