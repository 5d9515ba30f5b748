/*
 * Defines the shared texts of the print windows: Msg3 entries in the order Italian, English,
 * French, from which msg3 picks one, plain UTF-8 strings used in every language, and one function
 * that builds a message around a printer name.
 */
#include "print/Print_msg.h"

Msg3 msgp_time = {"Ore", "Time", "Heure"};
Msg3 msgp_date = {"Data", "Date", "Date"};
Msg3 msgp_param_name = {"Nome Parametro", "Parameter Name", "Nom Param\u00e8tre"};
Msg3 msgp_value = {"Valore", "Value", "Valeur"};
Msg3 msgp_unit = {"Unit\u00e0 M.", "Unit", "Unit\u00e9"};
Msg3 msgp_index = {"Indice", "Index", "Index"};
Msg3 msgp_page = {"Pagina", "Page", "Page"};
Msg3 msgp_of = {"di", "of", "de"};

Msg3 msgp_printer = {"Stampante", "Printer", "Imprimante"};
Msg3 msgp_print_range = {"Intervallo di Stampa", "Print Range", "Intervalle d'Impression"};
Msg3 msgp_all = {"Tutte", "All", "Toutes"};
Msg3 msgp_current_page = {"Pagina Corrente", "Current Page", "Page Active"};
Msg3 msgp_pages_from = {"Pagine da:", "Pages from:", "Pages de:"};
Msg3 msgp_to = {"a:", "to:", "\u00e0:"};
Msg3 msgp_cancel = {"Annulla", "Cancel", "Annuler"};
Msg3 msgp_save_pdf = {"Stampa su file PDF", "Print to PDF file", "Imprimer dans un fichier PDF"};
Msg3 msgp_no_printer_present = {"Nessuna Stampante Rilevata !", "No Printer Present !",
                                "Pas d\u2019Imprimante D\u00e9tect\u00e9e"};
Msg3 msgp_wrong_range = {"Intervallo di Stampa errato!", "Wrong Range Print!", "Intervalle d'Impression erron\u00e9!"};

// A const pointer at namespace scope is private to its source file unless declared extern first,
// so these definitions rely on the header's declarations. The labels end in a space because a
// value is appended directly.
const char* const msgp_file = "File: ";
const char* const msgp_pag = "Pag.: ";
const char* const msgp_preview_title = "Print Preview";
const char* const msgp_printer_label = "Printer: ";
const char* const msgp_no_printer = "No Printer";
const char* const msgp_zoom = "Zoom";
const char* const msgp_drive_kesta = "DRIVE KESTA";
const char* const msgp_drive_branol = "DRIVE BRANOL";
const char* const msgp_drive_qem = "DRIVE QEM";

QString msgp_print_failed(const QString& printer)
{
    // For a printer called Office this gives: Printing on "Office" failed; the job was cancelled.
    return QStringLiteral("Printing on \"%1\" failed; the job was cancelled.").arg(printer);
}
