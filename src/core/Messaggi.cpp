#include "core/Messaggi.h"

const char* const msg_program_title[2] = {"Vantrel", "OSTRAL"};
const char* const msg_print_title[2] = {"Vantrel Data Print", "OSTRAL Data Print"};

const char* const msg_caption_attention[3] = {"Attenzione", "Attention", "Attention"};
const char* const msg_on_off[6] = {"On", "On", "On", "Off", "Off", "Off"};

const char* const msg_number_masks[7] = {"0", "0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000"};

const char msg_pdo_type_class[3][7][25] = {
    {"(Aciclica-Sync)", "(Ciclica-Sync)", "---", "(Sync-RTR)", "(Async-RTR)", "(Async-Munfact)", "(Async-Device)"},
    {"(Acyclic-Sync)", "(Cyclic-Sync)", "---", "(Sync-RTR)", "(Async-RTR)", "(Async-Munfact)", "(Async-Device)"},
    {"(Acyclique-Sync)", "(Cyclique-Sync)", "---", "(Sync-RTR)", "(Async-RTR)", "(Async-Munfact)", "(Async-Device)"},
};
static_assert(sizeof(msg_pdo_type_class) == 3 * 175);

unsigned messaggi_get_pdo_type_class(unsigned type)
{
    if (type == 0)
        return 0;
    if (type <= 240)
        return 1;
    if (type <= 251)
        return 2;
    if (type <= 255)
        return type - 249;  // 252 -> 3 ... 255 -> 6
    return 0;
}

QString msg_file_write_error(const QString& path) { return QStringLiteral("Cannot create file \"%1\".").arg(path); }
