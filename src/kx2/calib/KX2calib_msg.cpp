/*
 * Holds the texts of the KX2 cogging start warning and of the positioning test, each entry giving
 * Italian, English and French in that order. The windows take them by address and choose the
 * language when they show them, so an entry must keep its three places filled.
 */
#include "kx2/calib/KX2calib_msg.h"

Msg3 msgc_cog_before_start = {"prima di iniziare l'acquisizione!", "berore start Acquisition!",
                              "avant de commencer l\u2019acquisition!"};

// A plain string and not a Msg3: the window title is the same in each language.
const char* const msgc_pt_caption = "Serie Quote";
Msg3 msgc_pt_hint_power = {"Abilita/disabilita potenza", "Enable/disable power",
                           "Activer/d\u00e9sactiver l'alimentation"};
Msg3 msgc_pt_hint_test = {"Abilita/disabilita test", "Enable/disable test", "Activer/d\u00e9sactiver le test"};
Msg3 msgc_pt_hint_reset = {"Reset Allarmi", "Reset Alarms", "R\u00e9initialiser Alarmes"};
Msg3 msgc_pt_hint_jog_plus = {"Velocit\u00e0 jog +", "Jog speed +", "Vitesse jog +"};
Msg3 msgc_pt_hint_jog_minus = {"Velocit\u00e0 jog -", "Jog speed -", "Vitesse jog -"};
Msg3 msgc_pt_hint_home = {"Azzera Origine", "Set Home", "Remise \u00e0 z\u00e9ro origine"};
Msg3 msgc_pt_insert = {"Inserisci", "Insert", "Ins\u00e9rer"};
Msg3 msgc_pt_delete = {"Cancella", "Delete", "Supprimer"};
Msg3 msgc_pt_on_fly = {"Cambia al volo", "Change on the fly", "Modifier \u00e0 la vol\u00e9e"};
Msg3 msgc_pt_speed = {"Velocit\u00e0", "Speed", "Vitesse"};
Msg3 msgc_pt_monitor = {"Monitor Dati", "Data Monitor", "Moniteur Donn\u00e9es"};
Msg3 msgc_pt_settings = {"Pos. Impostazioni", "Position Setting", "R\u00e9glage position"};
Msg3 msgc_pt_error_time = {"Tempo Errore", "Error Time", "Temps Erreur"};
// No unit here, because KX2pos_set_texts appends " [ms]" itself.
Msg3 msgc_pt_time = {"Tempo", "Time", "Temps"};
Msg3 msgc_pt_threshold = {"Margine", "Threshold", "Seuil"};
Msg3 msgc_pt_pos_error = {"Errore Pos.", "Pos. Error", "Erreur Pos."};
Msg3 msgc_pt_counts = {"Counts", "Counts", "Counts"};
Msg3 msgc_pt_vel = {"Vel.", "Speed", "Vit."};
Msg3 msgc_pt_acc = {"Accel.", "Accel.", "Acc\u00e9l."};
Msg3 msgc_pt_dec = {"Decel.", "Decel.", "D\u00e9c\u00e9l."};
Msg3 msgc_pt_pulses_turn = {"Impulsi/giro [Normalizzati]", "Pulses/turn [Normalized]",
                            "Impulsions/tour [Normalis\u00e9es]"};
Msg3 msgc_pt_jerk_time = {"Jerk/Tempo", "Jerk/Time", "Jerk/Temps"};
// Shown by the destructor of the test window when KX2pos_restore_drive_state returns false; the
// saved settings stay in the record for the next test.
Msg3 msgc_pt_restore_failed = {
    "Impostazioni del drive non ripristinate: collegamento assente.\nVerranno ripristinate alla prossima apertura "
    "del test.",
    "The drive's settings were not restored: no link.\nThey will be restored when the test is opened again.",
    "Param\u00e8tres du drive non restaur\u00e9s: pas de liaison.\nIls seront restaur\u00e9s \u00e0 la prochaine "
    "ouverture du test."};
// The number in brackets is the entry's index in the array, so the order must not change.
Msg3 msgc_pt_profile[2] = {{"[0] Profilo \"S\"", "[0] Profile \"S\"", "[0] Profil \"S\""},
                           {"[1] Profilo Trap.", "[1] Profile Trap.", "[1] Profil Trap."}};
// Entry 0 also serves as the caption of the jerk editor's panel.
Msg3 msgc_pt_smoothing[2] = {{"Jerk", "Jerk", "Jerk"}, {"Tempo", "Time", "Temps"}};
