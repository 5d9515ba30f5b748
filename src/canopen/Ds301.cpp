// What the DS301 pages of both families show alike.
#include "canopen/Ds301.h"

#include <cstring>

#include "platform/Uix.h"

namespace {
// The column number indexes this table, so its order must match the switch in ds301_store_cell,
// whose guard lets 0 to 3 through.
Msg3 store_titles[4] = {
    {"N\u00b0", "N\u00b0", "N\u00b0"},
    {"Dato", "Data", "Donn\u00e9es"},
    {"Tipo", "Type", "Type"},
    {"Stato", "State", "\u00e9tat"},
};
Msg3 alarm_titles[3] = {
    {"N\u00b0", "N\u00b0", "N\u00b0"},
    {"Codice", "Code", "Code"},
    {"Allarme", "Alarm", "Alarme"},
};
Msg3 map_titles[2] = {
    {"N\u00b0", "N\u00b0", "N\u00b0"},
    {"Dati Mappati", "Mapped Data", "Donn\u00e9es Cart."},
};
const QString dashes = QStringLiteral("-----");

Can_cell title(Msg3& t) { return Can_cell::text_of(msg3(t), CL_BLUE, true, 2); }
}  // namespace

Msg3 ds301_store_names[3] = {
    {"Salva Tutto", "Save all", "Sauver tous"},
    {"Salva DS301", "Save DS301", "Sauver DS301"},
    {"Salva DS402", "Save DS402", "Sauver DS402"},
};

// Zero padding to 8 digits keeps a column of values aligned: 0x1F gives "0000001Fh". The "h" is
// appended after toUpper so that it stays lower-case.
QString ds301_hex32(std::uint32_t v, bool short_zero)
{
    if (v == 0 && short_zero)
        return QStringLiteral("0h");
    return QStringLiteral("%1").arg(v, 8, 16, QChar('0')).toUpper() + "h";
}

// strnlen stops at the first zero byte or at 32, so a completely filled field is not read past its
// end.
QString ds301_text(const char* field) { return QString::fromLatin1(field, int(strnlen(field, 32))); }

Can_cell ds301_store_cell(int col, int row, const Ds301_store_entry* e, bool running, Msg3& name)
{
    if (col < 0 || col > 3 || row < 0)
        return {};
    if (row == 0)
        return title(store_titles[col]);
    // This test has to precede the switch, whose cases 1 and 3 dereference e.
    if (!e)
        return col == 0 ? Can_cell::box_of(QString::number(row), CL_GRAY) : Can_cell::text_of(dashes, CL_GRAY, true, 0);
    switch (col) {
    case 0: return Can_cell::box_of(QString::number(row), CL_NAVY);
    case 1: return Can_cell::text_of(ds301_hex32(e->value), CL_BLACK, false, 1);
    case 2: return Can_cell::text_of(msg3(name), CL_BLACK, false, 2);
    default:
        if (running) {
            Can_cell c;
            c.kind = Can_cell::Progress;
            c.colour = CL_BLACK;
            c.done = e->done;
            c.total = e->total;
            // 0 of 0 has no proportion to draw; 0 of 100 is a valid empty one.
            if (e->done == 0 && e->total == 0)
                c.total = 100;  // an empty white bar
            return c;
        }
        return Can_cell::text_of(QStringLiteral("- - - - - - -"), CL_BLACK, false, 2);
    }
}

Can_cell ds301_alarm_cell(int col, int row, bool live, std::uint32_t value, const QString& alarm)
{
    if (col < 0 || col > 2 || row < 0)
        return {};
    if (row == 0)
        return title(alarm_titles[col]);
    // The number box comes before the live test, so rows stay numbered without a drive and only
    // turn grey.
    if (col == 0)
        return Can_cell::box_of(QString::number(row), live ? CL_NAVY : CL_GRAY);
    if (!live)
        return Can_cell::text_of(dashes, CL_GRAY, true, 0);
    if (col == 1)
        return Can_cell::text_of(ds301_hex32(value, true), CL_NAVY, false, 0);
    // Black dashes mean a live row without an alarm name, unlike the grey ones above.
    return alarm.isEmpty() ? Can_cell::text_of(dashes, CL_BLACK, true, 0) : Can_cell::text_of(alarm, CL_RED, true, 0);
}

Can_cell ds301_map_cell(int col, int row, std::uint32_t entry)
{
    if (col < 0 || col > 1 || row < 0)
        return {};
    if (row == 0)
        return title(map_titles[col]);
    if (col == 0)
        return Can_cell::box_of(QString::number(row), CL_NAVY);
    // An entry of 0 reads "0h", while 0x60400010 reads "60400010h".
    return Can_cell::text_of(ds301_hex32(entry, true), CL_BLACK, false, 1);
}
