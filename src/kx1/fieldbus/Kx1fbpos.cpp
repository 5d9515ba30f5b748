// Texts and helpers of the KX1 positioning pages.
#include "kx1/fieldbus/Kx1fbpos.h"

#include "controls/Parctl.h"
#include "core/Linkedit.h"
#include "kx1/fieldbus/Kx1fbpage.h"

// clang-format off
const char* const KX1homing_items[96] = {
    "0-Niente", "0-No Homing", "0-No Homing",
    "1-Fine Corsa CCW (t.z.)", "1-Switch CCW (i.p.)", "1-Switch CCW (i.p.)",
    "2-Fine Corsa CW (t.z.)", "2-Switch CW (i.p.)", "2-Switch CW (i.p.)",
    "3-Sensore Home (t.z.)", "3-Home Switch (i.p.)", "3-Home Switch (i.p.)",
    "4-Sensore Home (t.z.)", "4-Home Switch (i.p.)", "4-Home Switch (i.p.)",
    "5-Sensore Home (t.z.)", "5-Home Switch (i.p.)", "5-Home Switch (i.p.)",
    "6-Sensore Home (t.z.)", "6-Home Switch (i.p.)", "6-Home Switch (i.p.)",
    "7-Sensore Home (t.z.)", "7-Home Switch (i.p.)", "7-Home Switch (i.p.)",
    "8-Sensore Home (t.z.)", "8-Home Switch (i.p.)", "8-Home Switch (i.p.)",
    "9-Sensore Home (t.z.)", "9-Home Switch (i.p.)", "9-Home Switch (i.p.)",
    "10-Sensore Home (t.z.)", "10-Home Switch (i.p.)", "10-Home Switch (i.p.)",
    "11-Sensore Home (t.z.)", "11-Home Switch (i.p.)", "11-Home Switch (i.p.)",
    "12-Sensore Home (t.z.)", "12-Home Switch (i.p.)", "12-Home Switch (i.p.)",
    "13-Sensore Home (t.z.)", "13-Home Switch (i.p.)", "13-Home Switch (i.p.)",
    "14-Sensore Home (t.z.)", "14-Home Switch (i.p.)", "14-Home Switch (i.p.)",
    "17-Fine Corsa CCW", "17-Switch CCW", "17-Switch CCW",
    "18-Fine Corsa CW", "18-Switch CW", "18-Switch CW",
    "19-Sensore Home", "19-Home Switch", "19-Home Switch",
    "20-Sensore Home", "20-Home Switch", "20-Home Switch",
    "21-Sensore Home", "21-Home Switch", "21-Home Switch",
    "22-Sensore Home", "22-Home Switch", "22-Home Switch",
    "23-Sensore Home", "23-Home Switch", "23-Home Switch",
    "24-Sensore Home", "24-Home Switch", "24-Home Switch",
    "25-Sensore Home", "25-Home Switch", "25-Home Switch",
    "26-Sensore Home", "26-Home Switch", "26-Home Switch",
    "27-Sensore Home", "27-Home Switch", "27-Home Switch",
    "28-Sensore Home", "28-Home Switch", "28-Home Switch",
    "29-Sensore Home", "29-Home Switch", "29-Home Switch",
    "30-Sensore Home", "30-Home Switch", "30-Home Switch",
    "33-Tacca Zero CCW", "33-Index Pulse CCW", "33-Index Pulse CCW",
    "34-Tacca Zero CW", "34-Index Pulse CW", "34-Index Pulse CW",
    "35-Posizione Attuale", "35-Current Pos", "35-Current Pos",
};
// clang-format on
const char* const KX1rounding_items[6] = {"Jerk", "Jerk", "Jerk", "Tempo", "Time", "Temps"};
// The bit combo puts this text after the field's index, one entry per language in the order
// Italian, English, French.
const char* const KX1rounding_caption[3] = {"Modo arrotondamento", "Mode rounding", "Mode d'arrondi"};
const char* const KX1rounding_group[3] = {"Arrotondamento", "Rounding", "Arrondir"};

namespace kx1fb {
// `offset` and `size` are in bytes and address the same field in image 0 and in its polled copy,
// so `size` must be the field's full width. The rows must have controls on `page`, since each
// pointer is used untested.
bool take_whole_field(Descpage* page, std::size_t offset, std::size_t size, std::initializer_list<int> rows)
{
    // The comparison covers the whole field: if the rows show bit 0 and the field goes from 0x0001
    // to 0x0011, the new value is still taken and the result is true. An unchanged field leaves
    // the rows alone.
    if (!link_take_value(img(0) + offset, polled() + offset, size))
        return false;
    // Image 0 already holds the new value here, so each row is drawn from the new bits; showing
    // the rows first would leave the old ones on screen.
    for (int row : rows)
        page->control(row)->show_value();
    // True also when the shown bits stayed the same and another bit of the field changed.
    return true;
}
}  // namespace kx1fb
