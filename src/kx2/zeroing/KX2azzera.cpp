#include "kx2/zeroing/KX2azzera.h"

#include <cmath>

#include "core/Globvar.h"
#include "kx2/zeroing/KX2Formx_Azzera_Enc.h"
#include "kx2/zeroing/KX2Formx_Azzera_Enc_ABS.h"
#include "kx2/zeroing/KX2Formx_Azzera_Enc_Ck.h"
#include "kx2/zeroing/KX2azzera_msg.h"
#include "link/Comx.h"
#include "platform/Uix.h"

using kx2::L;

KX2AzzeraHooks KX2azzera_hooks;

double KX2azzera_offset_degrees(std::uint16_t counts)
{
    double d = double(counts) * 360 / 65536;
    if (counts > 32768)
        d -= 360;
    return d;
}

double KX2azzera_angle_degrees(std::uint16_t counts) { return double(counts) * 360 / 65536; }

QString KX2azzera_degrees_text(double degrees)
{
    return QString::number(degrees, 'f', 2) + QString::fromUtf8("\u00b0");
}

std::uint8_t KX2azzera_hall_sector(unsigned hall_index)
{
    static const std::uint8_t sector[8] = {255, 2, 4, 3, 0, 1, 5, 255};
    return hall_index < 8 ? sector[hall_index] : 255;
}

std::uint8_t KX2azzera_sector_hall(unsigned sector)
{
    static const std::uint8_t hall[6] = {4, 5, 1, 3, 2, 6};
    return sector < 6 ? hall[sector] : 0;
}

std::uint16_t KX2azzera_hall_sector_counts(unsigned hall_index)
{
    const std::uint32_t s = KX2azzera_hall_sector(hall_index);
    return std::uint16_t((s * 10923 + 10923) % 65536);
}

int KX2azzera_hall_sector_degrees(unsigned hall_index)
{
    const double t = KX2azzera_hall_sector_counts(hall_index);
    return 60 * int(std::trunc((t * 360 / 65536 + 0.5) / 60));
}

bool KX2azzera_drive_answers() { return L().flags.load() & LNK_COMPATIBLE; }
bool KX2azzera_drive_powered() { return KX2com_get_status().state & 0x20; }
std::uint32_t KX2azzera_alarm_word() { return KX2com_get_status().alarms; }
bool KX2azzera_service_access() { return Qx.cm.access & ACCESS_RESERVED; }

void KX2azzera_open(QWidget* owner)
{
    if (!KX2azzera_drive_answers() || !KX2azzera_service_access())
        return;
    if (KX2azzera_alarm_word() != 0) {
        ui_message_box(owner, msg3(msgz_alarm_system) + "  !", msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return;
    }
    const std::uint16_t type = Qx.kx2.par[0].f.feedback_type;
    if (type < 1 || type > 3) {
        ui_message_box(owner, msg3(msgz_not_possible), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return;
    }
    int result;
    {
        TKX2Form_Azzera_Enc_Ck ck(owner);
        result = ck.exec();
    }
    if (result != QDialog::Accepted || KX2azzera_alarm_word() != 0 || !KX2azzera_drive_answers())
        return;
    if (type == 3) {
        TKX2Form_Azzera_Enc_ABS w(owner);
        w.exec();
    } else {
        TKX2Form_Azzera_Enc w(owner);
        w.exec();
    }
}
