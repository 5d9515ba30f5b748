/*
 * Packs an alarm word into one-byte entries and turns an entry into its code or name: word 0x4010
 * gives 0x84, a stopping alarm, and 0x0E, a warning.
 */
#include "model/Kx2alarm.h"

#include <iterator>

#include "core/Messaggi.h"

_Alarm_List KX2alarm_list_build(std::uint32_t word)
{
    _Alarm_List list;
    for (unsigned b = 0; b < KX2ALARM_LISTED_BITS; ++b)
        if (word & (1u << b))
            list.entry[list.count++] = std::uint8_t(b | ((KX2ALARM_STOP_MASK & (1u << b)) ? 0x80 : 0));
    return list;
}

QString KX2allarmi_code_text(std::uint8_t entry)
{
    const unsigned bit = entry & 0x3F;
    return QString(entry & 0x80 ? "FA -" : "F  -") + QStringLiteral(" [%1]").arg(bit + 1, 2, 10, QChar('0'));
}

QString KX2alarm_name(std::uint8_t entry)
{
    const unsigned bit = entry & 0x3F;
    // The mask allows bits up to 63, so an index past the table falls back to row 18.
    return QString::fromUtf8(msg_alarm_names[bit < std::size(msg_alarm_names) ? bit : 18][set_language()]);
}
