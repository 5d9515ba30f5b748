// Captions the fieldbus pages share.
#include "kx2/fieldbus/Kx2fbtexts.h"

namespace kx2text {
Msg3 state_machine = {"Macchina Stati", "State Machine", "State Machine"};
Msg3 control = {"Controllo", "Control", "Commande"};
Msg3 control_setting = {"Impost. Controllo", "Control Setting", "R\u00e9glage commande"};
Msg3 timeout = {"Timeout comunicazione", "Communication timeout", "Time out communication"};
Msg3 fault_reaction = {"Fault reaction", "Fault reaction", "R\u00e9action d\u00e9faut"};
Msg3 fault_mode = {"Modo fault reaction", "Fault reaction set", "Mode r\u00e9action d\u00e9faut"};
Msg3 positioner = {"Posizionatore", "Position", "Positionneur"};
Msg3 rounding = {"Arrotondamento", "Rounding", "Arrondir"};
Msg3 rounding_mode = {"Modo arrotondamento", "Mode rounding", "Mode d'arrondi"};
Msg3 pos_setting = {"Pos. Impostazioni", "Position Setting", "R\u00e9glage position"};
Msg3 enable_limits = {"Abilita limiti posizione", "Enable position limits", "Activer les limites de position"};
Msg3 enable_pos_torque = {"Abilita Pos-limite coppia", "Enable Pos-Torque limit", "Activer Pos-Limite de couple"};
// The x is ordinary text inside the literal, not a placeholder such as %1, so QString::arg would
// not replace it.
Msg3 pos_input = {"Posizionamento - Input x", "Positioning - Input x", "Positionnement - Entr\u00e9e x"};
Msg3 enable_pos_input = {"Abilita posizionamento - input x", "Enable positioning - input x",
                         "Activer positionnement - Entr\u00e9e x"};
Msg3 homing = {"Ricerca Origine", "Home Position", "Position Initiale"};
Msg3 mech_stop = {"Dati battuta meccanica", "Mechanic stop data", "Donn\u00e9es d'arr\u00eat m\u00e9canique"};
Msg3 jog = {"Jog", "Jog", "Jog"};
Msg3 torque_ref = {"Riferimento Coppia", "Torque Reference", "R\u00e9f\u00e9rence Couple"};
Msg3 zero_speed_signal = {"Impostazione segnale velocit\u00e0 zero", "Zero speed setting signal",
                          "Signal de r\u00e9glage de la vitesse z\u00e9ro"};
Msg3 input_an1 = {"Imposta input An1", "Set input An1", "Config. Entr\u00e9e An1"};
Msg3 input_an2 = {"Imposta input An2", "Set input An2", "Config. Entr\u00e9e An2"};
Msg3 factors = {"Fattori", "Factors", "Facteurs"};
Msg3 ds402_factors = {"DS402 Fattori", "DS402 Factors", "DS402 Facteurs"};
Msg3 factor_result = {"Risultato calcolo fattori", "Result calculation factors",
                      "Entra\u00eener des facteurs de calcul"};
Msg3 reverse_speed = {"Inverti Velocit\u00e0", "Reverse Speed", "Inverser Vitesse"};
Msg3 reverse_pos = {"Inverti posizione", "Reverse position", "Inverser position"};
Msg3 phase_shift = {"Sfasamento Pos/Vel", "Phase Shift Pos/Vel", "D\u00e9phasage Pos/Vit"};
Msg3 send_shift = {"Invia sfasamento", "Send phase shift", "Envoyer d\u00e9phasage"};
Msg3 map_set = {"Riferimenti", "References", "R\u00e9f\u00e9rences"};
Msg3 map_act = {"Valori misurati", "Actual value", "Valeur r\u00e9elle"};
// The array sizes here must equal those in the header's extern declarations; adding an item means
// changing both.
Msg3 rounding_items[2] = {{"Jerk", "Jerk", "Jerk"}, {"Tempo", "Time", "Temps"}};
// An item is known by its position alone: index 3 is the cyclic table mode in all three languages.
// Inserting or reordering entries changes what an existing index shows.
Msg3 pos_modes[5] = {{"Quota singola", "Single position", "Position unique"},
                     {"Quota analogica", "Analog position", "Position analogique"},
                     {"Pos-Tab input-selezione", "Pos-Tab input-selection", "Pos-Tab input-s\u00e9lection"},
                     {"Pos-Tab ciclica", "Pos-Tab cyclic", "Pos-Tab cycliques"},
                     {"Pos-Tab input-start", "Pos-Tab input-start", "Pos-Tab input-start"}};
Msg3 an1_items[2] = {{"Analogico 1", "Analog 1", "Analog. 1"},
                     {"In. Digitale 6", "Digital Input 6", "Entr\u00e9es Num\u00e9r. 6"}};
// Differs from an1_items in the second item, which names digital input 8 instead of 6; the first
// item is the same in both.
Msg3 an1_items_qem[2] = {{"Analogico 1", "Analog 1", "Analog. 1"},
                         {"In. Digitale 8", "Digital Input 8", "Entr\u00e9es Num\u00e9r. 8"}};
Msg3 table_speed_items[2] = {{"Dati tab-rec", "Tab-rec data", "Donn\u00e9es tab-rec"},
                             {"Da analogico 1", "From analog 1", "De l'analog. 1"}};
// A flat list rather than Msg3 objects: three languages of the first word, then three of the
// second. The index is 3 * item + language, so the French word for relative is at 3 * 1 + 2 = 5.
const char* const abs_rel_items[6] = {"Assoluta", "Absolute", "Absolue", "Relativa", "Relative", "R\u00e9lative"};
}  // namespace kx2text
