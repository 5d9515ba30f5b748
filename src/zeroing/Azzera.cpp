/*
 * Converts the drive's 16-bit angles and hall inputs for display and controls entry to the zeroing
 * windows. The conversions are pure functions; azzera_open reaches the drive through the family
 * record and runs the dialogs modally, one after the other.
 */
#include "zeroing/Azzera.h"

#include <cmath>

#include "platform/Uix.h"
#include "zeroing/Azzera_msg.h"
#include "zeroing/Formx_Azzera_Enc.h"
#include "zeroing/Formx_Azzera_Enc_ABS.h"
#include "zeroing/Formx_Azzera_Enc_Ck.h"

double azzera_offset_degrees(std::uint16_t counts)
{
    double d = double(counts) * 360 / 65536;
    // Folds the upper half turn to negative: 49152 counts are 270 degrees, shown as -90.
    if (counts > 32768)
        d -= 360;
    return d;
}

double azzera_angle_degrees(std::uint16_t counts) { return double(counts) * 360 / 65536; }

QString azzera_degrees_text(double degrees) { return QString::number(degrees, 'f', 2) + QString::fromUtf8("\u00b0"); }

std::uint8_t azzera_hall_sector(unsigned hall_index)
{
    // Hall patterns 0 and 7 have no sector; the other entries are the inverse of the table in
    // azzera_sector_hall.
    static const std::uint8_t sector[8] = {255, 2, 4, 3, 0, 1, 5, 255};
    return hall_index < 8 ? sector[hall_index] : 255;
}

std::uint8_t azzera_sector_hall(unsigned sector)
{
    static const std::uint8_t hall[6] = {4, 5, 1, 3, 2, 6};
    return sector < 6 ? hall[sector] : 0;
}

std::uint16_t azzera_hall_sector_counts(unsigned hall_index)
{
    const std::uint32_t s = azzera_hall_sector(hall_index);
    // 10923 is a sixth of a turn rounded up, so sector 5 gives 65538 and wraps to 2 counts.
    return std::uint16_t((s * 10923 + 10923) % 65536);
}

int azzera_hall_sector_degrees(unsigned hall_index)
{
    const double t = azzera_hall_sector_counts(hall_index);
    return 60 * int(std::trunc((t * 360 / 65536 + 0.5) / 60));
}

void azzera_open(const AzzeraFamily& family, QWidget* owner, bool absolute)
{
    if (!family.drive_answers())
        return;
    if (family.drive().alarms != 0) {
        ui_message_box(owner, msg3(msgz_alarm_system) + "  !", msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return;
    }
    int result;
    {
        TForm_Azzera_Enc_Ck ck(owner, family);
        result = ck.exec();
    }
    // The settings dialog ran its own event loop, so the alarms and the link may have changed
    // since the first checks.
    if (result != QDialog::Accepted || family.drive().alarms != 0 || !family.drive_answers())
        return;
    if (absolute) {
        TForm_Azzera_Enc_ABS w(owner, family);
        w.exec();
    } else {
        TForm_Azzera_Enc w(owner, family);
        w.exec();
    }
}
