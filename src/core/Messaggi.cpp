#include "core/Messaggi.h"

// Indexed by edition, not by language: language 2 would read past the end of these pairs.
const char* const msg_program_title[2] = {"Vantrel", "OSTRAL"};
const char* const msg_print_title[2] = {"Vantrel Data Print", "OSTRAL Data Print"};

const char* const msg_caption_attention[3] = {"Attenzione", "Attention", "Attention"};
const char* const msg_corrupt_file[3] = {"Dati Corrotti oppure File non valido !", "Corrupted Data or Invalid File !",
                                         "Donn\u00e9es Alt\u00e9r\u00e9es ou Fichier Non Valide!"};

const char* const msg_close[3] = {"Chiudi", "Close", "Fermer"};
const char* const msg_print[3] = {"Stampa", "Print", "Imprimer"};
const char* const msg_save[3] = {"Salva", "Save", "Enregist."};
const char* const msg_save_as[3] = {"Salva con Nome", "Save as", "Enregistrer sous"};
const char* const msg_open[3] = {"Apri", "Open", "Ouvrir"};
const char* const msg_settings[3] = {"Impostazioni", "Setting", "Configurations"};
const char* const msg_type[3] = {"Tipo", "Type", "Type"};
const char* const msg_name[3] = {"Nome", "Name", "Nom"};
const char* const msg_mode[3] = {"Modo", "Mode", "Mode"};
const char* const msg_version[3] = {"Versione", "Version", "Version"};
const char* const msg_address[3] = {"Indirizzo", "Address", "Adresse"};
const char* const msg_alarm[3] = {"Allarme", "Alarm", "Alarme"};
const char* const msg_current[3] = {"Corrente", "Current", "Courant"};
const char* const msg_speed[3] = {"Velocit\u00e0", "Velocity", "Vitesse"};
const char* const msg_position[3] = {"Posizione", "Position", "Position"};
const char* const msg_motor_data[3] = {"Dati Motore", "Motor Data", "Donn\u00e9es Moteur"};
const char* const msg_drive_size[3] = {"Taglia Drive", "Drive Size", "Taille Variateur"};
const char* const msg_drive_voltage[3] = {"Tensione drive", "Voltage drive", "Tension variateur"};
const char* const msg_voltage_size[3] = {"Taglia tensione", "Voltage size", "Taille tension"};
const char* const msg_and[3] = {"  e  ", "  and  ", "  et  "};
// Laid out for msg_text: entry 0 is On, entry 1 is Off. Off in French is element 3 * 1 + 2 = 5.
const char* const msg_on_off[6] = {"On", "On", "On", "Off", "Off", "Off"};

const char* const msg_number_masks[7] = {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000"};

// The texts lie inside the array, not behind pointers: each has at most 24 characters and its
// terminator, and shorter ones are filled with zeros. The second index is the result of
// messaggi_get_pdo_type_class.
const char msg_pdo_type_class[3][7][25] = {
    {"(Aciclica-Sync)", "(Ciclica-Sync)", "---", "(Sync-RTR)", "(Async-RTR)", "(Async-Munfact)", "(Async-Device)"},
    {"(Acyclic-Sync)", "(Cyclic-Sync)", "---", "(Sync-RTR)", "(Async-RTR)", "(Async-Munfact)", "(Async-Device)"},
    {"(Acyclique-Sync)", "(Cyclique-Sync)", "---", "(Sync-RTR)", "(Async-RTR)", "(Async-Munfact)", "(Async-Device)"},
};
// 7 texts of 25 bytes make 175 bytes per language; changing a dimension stops the build here.
static_assert(sizeof(msg_pdo_type_class) == 3 * 175);

// Tests the upper limits in rising order, so each test relies on the ones before it having failed.
unsigned messaggi_get_pdo_type_class(unsigned type)
{
    if (type == 0)
        return 0;
    if (type <= 240)
        return 1;
    // 241..251 are reserved in CANopen and show as "---".
    if (type <= 251)
        return 2;
    if (type <= 255)
        return type - 249;  // 252 -> 3 ... 255 -> 6
    // A number above 255 is no transmission type; it gets class 0, which keeps the result within
    // the table's 0..6.
    return 0;
}

// The path goes in with a single arg call, so a path that itself contains "%1" is not substituted
// again.
QString msg_file_write_error(const QString& path) { return QStringLiteral("Cannot create file \"%1\".").arg(path); }

// The row is the alarm number, so rows must not be sorted or removed; the dashes of row 18 keep
// the later numbers in place. Some literals are split after \xA9 because a hex escape takes in
// every hex digit that follows: the "fa" of "faut" would become part of it.
const char* const msg_alarm_names[29][3] = {
    {"E2prom", "E2prom", "E2prom"},
    {"Offset Corrente", "Offset Current", "Offset Curren"},
    {"Sovracorrente", "Overcurrent", "Surintensit\xC3\xA9"},
    {"Sovratensione", "Overvoltage", "Surtension"},
    {"Fault Tensione", "Fault Voltage",
     "D\xC3\xA9"
     "faut Tension"},
    {"Fault Fase", "Fault Phase", "Manque Phase"},
    {"Errore Sonde Hall", "Hall Probes Error", "Hall Sondes Encodeur"},
    {"Secure Disable", "Secure Disable", "Secure D\xC3\xA9sactiver"},
    {"Sovrat. Motore", "Overtemp. motor", "Surchauffe Moteur"},
    {"Res. Frenatura", "Braking Res.", "R\xC3\xA9sist. Freinage"},
    {"Mancanza 24V", "Failure 24V",
     "D\xC3\xA9"
     "faillance 24V"},
    {"Sottotensione", "Undervoltage", "Sous-tension"},
    {"Errore Posiz.", "Position Error", "Erreur Position"},
    {"Ricerca Home", "Home Position", "Posit. Initiale"},
    {"WR-I2t Drive", "WR-I2t Drive", "WR-I2t Variateur"},
    {"WR-I2t Motore", "WR-I2t motor", "WR-I2t Moteur"},
    {"Sovravelocit\xC3\xA0", "Overspeed", "Survitesse"},
    {"Er. Secure Dis.1", "Er. Secure Dis.1", "Er. Secure D\xC3\xA9s.1"},
    {"-----", "-----", "-----"},
    {"Node Guard", "Node Guard", "Node Guard"},
    {"Errore Memoria", "Error Memory", "Erreur de M\xC3\xA9moire"},
    {"Fasi Motore", "Motor Phases", "Phases Moteur"},
    {"Er. Secure Dis.2", "Er. Secure Dis.2", "Er. Secure D\xC3\xA9s.2"},
    {"Sovratemperatura", "Overtemperature", "Surchauffe"},
    {"Seq. Sonde Hall", "Hall Probes Seq.", "Hall Sondes S\xC3\xA9q."},
    {"Errore Velocit\xC3\xA0", "Error Speed", "Vitesse d'erreur"},
    {"AL-I2t Drive", "AL-I2t Drive", "AL-I2t Variateur"},
    {"AL-I2t Motore", "AL-I2t motor", "AL-I2t Moteur"},
    {"AL-DC Bus Mezzi", "AL-DC Bus half", "AL-DC Bus moiti\xC3\xA9"},
};

// The row is the state number. State 0 in French is an empty text, not a null pointer.
const char* const msg_drive_states[6][3] = {
    {"----", "--------", ""},          {"Emerg.", "Emerg.", "Emerg."},
    {"Stop", "Stop", "Stop"},          {"Power On", "Power On", "Power On"},
    {"Operat.", "Operat.", "Operat."}, {"Prog", "Prog", "Prog"},
};
const char* const msg_alarm_word[3] = {"ALLARME", "ALARM", "ALARME"};
