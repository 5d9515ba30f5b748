#include "core/Prwlookup.h"

#include "platform/Printerx.h"

namespace {
// Set by the launcher; only the window thread looks printers up.
bool pending = false;
}  // namespace

void prw_lookup_later()
{
    Qx.cm.prw = _Prw_Dat{};
    pending = true;
}

_Prw_Dat& prw_printers()
{
    _Prw_Dat& c = Qx.cm.prw;
    if (pending) {
        pending = false;
        c.printer_count = prn_printer_count();
        if (c.printer_count > 0) {
            QString name;
            if (prn_get_default_printer(name))
                prn_set_default_printer(name);
            c.printer_index = prn_current_index();
        }
    }
    return c;
}
