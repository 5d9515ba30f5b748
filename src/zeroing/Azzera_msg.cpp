/*
 * Holds the texts of the zeroing windows as constant-like tables, with no logic of its own. Each
 * Msg3 lists Italian, English and French in that order, and msg3 picks the entry for the current
 * language, so a new text needs all three in the same places. Some entries are whole sentences,
 * others are pieces that only read correctly when joined or shown in sequence.
 */
#include "zeroing/Azzera_msg.h"

Msg3 msgz_caption = {"Azzera encoder", "Reset encoder", "R\u00e9initialiser encodeur"};
Msg3 msgz_group = {"Azzera offset encoder", "Reset encoder offset", "R\u00e9initialiser offset du codeur"};
Msg3 msgz_electrical_angle = {"Angolo elettrico", "Electrical angle", "Angle \u00e9lectrique"};
Msg3 msgz_sensor_offset = {"Offset sensore", "Sensor offset", "Offset capteur"};
Msg3 msgz_hall_index = {"Indice hall", "Hall index", "Hall index"};
// One text for all languages, so it is used directly and not through msg3. A const pointer at
// namespace level is private to its source file unless an extern declaration comes before it,
// which is why the header must be included here.
const char* const msgz_count_degrees = " [Count,\u00b0]";
Msg3 msgz_wait_positioning = {"Attendere posizionamento rotore", "Wait rotor positioning",
                              "Attendez positionnement rotor"};
Msg3 msgz_in_position = {"Ora \u00e8 possibile muovere il sensore", "Now you can move the sensor",
                         "Maintenant, vous pouvez d\u00e9placer le capteur"};
Msg3 msgz_completed = {"Procedura terminata", "Procedure completed", "Proc\u00e9dure termin\u00e9e"};
Msg3 msgz_incomplete = {"Attenzione: Taratura Incompleta!", "Attention: Incomplete Tuning!",
                        "Attention: R\u00e9glage Incomplet"};
const char* const msgz_terminal_hint = "Terminal Debug";

Msg3 msgz_ck_caption = {"Impostazioni Taratura", "calibration settings", "Param\u00e8tres de calibrage"};
Msg3 msgz_ck_poles = {"Poli Motore", "Motor Poles", "P\u00f4les Moteur"};
Msg3 msgz_ck_confirm_poles = {"Conferma corrente - Poli Motore", "Current confirm. - Motor Poles",
                              "Curren de confirm. - P\u00f4les Moteur"};
Msg3 msgz_ck_confirm = {"Conferma corrente", "Current confirmation", "Curren de confirm."};
Msg3 msgz_ck_rotor_free = {"Il rotore deve essere libero di ruotare", "Rotor must be free to rotate",
                           "Le Rotor doit \u00eatre libre de tourner"};
// Continues the sentence begun by msgz_ck_rotor_free, hence the lower-case start; the two must be
// shown in that order.
Msg3 msgz_ck_before_start = {"prima di iniziare la Taratura!", "berore start Tuning!",
                             "avant d\u2019effectuer le r\u00e9glage!"};
Msg3 msgz_ck_continue = {"Continua", "Continue", "Continuer"};
Msg3 msgz_ck_nominal_current = {"Corrente nominale motore", "Motor nominal current", "Courant nominal moteur"};
// In this and the next three pairs, entry 0 words the value per revolution and entry 1 per magnet
// pitch, the measure of a linear motor.
Msg3 msgz_ck_pulses[2] = {{"Impulsi/giro", "Pulses/revolution", "Impulsions/Tour"},
                          {"Impulsi/passo polare", "Pulses/magnet pitch", "Impulsions/pas aimant"}};
Msg3 msgz_ck_resolution[2] = {{"Risoluzione/giro", "Resolution/revolution", "R\u00e9solution/Tour"},
                              {"Risoluzione/passo polare", "Resolution/magnet pitch", "R\u00e9solution/pas aimant"}};
Msg3 msgz_ck_single_turn[2] = {{"Bit singolo giro", "Bit single-turn", "Bit monotour"},
                               {"Bit singolo passo polare", "Bit single magnet pitch", "Bit pas seul aimant"}};
Msg3 msgz_ck_multi_turn[2] = {{"Bit multi giro", "Bit multi-turn", "Bit multitours"},
                              {"Bit multi passo polare", "Bit multi magnet pitch", "Bit multi/aimant terrain"}};
Msg3 msgz_ck_warn_current = {"L'errata impostazione della corrente\n pu\u00f2 danneggiare il motore!",
                             "Incorrect setting of the current\n can damage the motor!",
                             "Mauvais r\u00e9glage du courant\n peut endommager le moteur!"};
// The longer form of the warning above, for when the motor poles are to be confirmed as well.
// Neighbouring literals are joined by the compiler, so only the commas separate the languages:
// losing one would merge two texts and leave the last entry unset.
Msg3 msgz_ck_warn_current_poles = {
    "L'errata impostazione della corrente pu\u00f2 danneggiare il motore!\nL'errata impostazione dei poli motore\n "
    "comporta un errato calcolo dello zero del sensore!\n",
    "Incorrect setting of the current\n can damage the motor!\nIncorrect setting of the motor poles\n leads to an "
    "incorrect calculation of the zero of the sensor!\n",
    "Mauvais r\u00e9glage du courant\n peut endommager le moteur!\nMauvais r\u00e9glage du p\u00f4les moteur\n "
    "implique un calcul incorrect de la z\u00e9ro du capteur de position"};
// First half of a message that ends with msgz_ck_not_above_31; the names of the summed values go
// between them. The trailing space here and the line break that opens the second half are part of
// the joining.
Msg3 msgz_ck_sum_of = {"La somma di ", "The sum of ", "La somme de "};
// The limit 31 is written into each translation, so a changed limit has to be changed in all
// three.
Msg3 msgz_ck_not_above_31 = {"\n non deve superare il valore 31!", "\n must not exceed the value 31!",
                             "\n ne doit pas d\u00e9passer la valeur 31!"};

// Has no exclamation mark because azzera_open appends one.
Msg3 msgz_alarm_system = {"Sistema in Allarme", "Alarm System", "Syst\u00e8me d\u2019Alarme Activ\u00e9"};
Msg3 msgz_not_possible = {"Funzione taratura non possibile per questo sensore di feedback!",
                          "Calibration function is not possible for this sensor feedback!",
                          "Fonction d'\u00e9talonnage n'est pas possible pour ce retour capteur!"};
