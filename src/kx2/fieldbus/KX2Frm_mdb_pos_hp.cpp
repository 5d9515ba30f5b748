// Modbus homing page.
#include "kx2/fieldbus/KX2Frm_mdb_pos_hp.h"

#include <algorithm>

#include "kx2/fieldbus/KX2Frm_CanDS402_Homing.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/pages/Kx2page.h"
#include "model/Homing.h"

namespace {
constexpr std::uint8_t METHODS = 36;

const char* const txt_speed[3] = {"Velocit\u00e0/Accelerazione", "Velocity/Acceleration",
                                  "Vitesse/Acc\u00e9l\u00e9ration"};

// The DS402 page's method list, taken on first use.
const char* method_items[METHODS * 3];
// A code the method list lacks shows "no homing" (item 4).
int method_item(int code) { return KX2get_homing_index(code); }

bool profidrive_bus(int image)
{
    const std::uint16_t t = KX2page_bus_type(image);
    return t == KX2_BUS_PROFINET || t == KX2_BUS_PROFIBUS;
}

// A 32-bit value is two Modbus registers (the low word first) or one Profidrive
// parameter.
template <bool Pairs>
constexpr Pagerow edit32(const char* host, std::uint16_t offset, Valtype type, double min)
{
    Pagerow r = KX2fb_edit_row(host, offset, type, 0, min, 2147483647.0, 0);
    if (Pairs)
        r.flags |= ROW_REG_PAIR;
    return r;
}

template <bool Pairs>
struct Rows {
    static constexpr Pagerow rows[] = {
        KX2fb_combo_row("Panel_hp_modo", "ComboBox_hp_modo", 1640, Valtype::I16, 250, method_items, METHODS,
                        &method_item, &KX2get_homing_method),
        edit32<Pairs>("FlowPanel_hp_pos", 1624, Valtype::I32, -2147483648.0),
        {.kind = Rowkind::Group, .host = "GroupBox_speed_accel", .text = txt_speed},
        edit32<Pairs>("FlowPanel_pos_hp_vel_search", 1628, Valtype::U32, 1),
        edit32<Pairs>("FlowPanel_pos_hp_vel_sensor", 1632, Valtype::U32, 1),
        edit32<Pairs>("FlowPanel_pos_hp_accel_decel", 1636, Valtype::U32, 1),
        {.kind = Rowkind::End},
        {.kind = Rowkind::Group, .host = "GroupBox_battura_mec", .text = kx2text::mech_stop},
        KX2fb_edit_row("FlowPanel_hp_cor_bm", 1642, Valtype::U16, 1, 10, 950, 70),
        KX2fb_edit_row("FlowPanel_hp_time_bm", 1644, Valtype::U16, 0, 10, 10000, 70),
        {.kind = Rowkind::End},
    };
};

// The Modbus registers (no fieldbus, Modbus) and the Profidrive parameter numbers
// (Profinet, Profibus) of the same fields.
template <bool Pairs>
constexpr Pagedesc homing_desc(bool (*active)(int))
{
    return KX2fb_page("TKX2Frame_mdb_pos_hp", "GroupBox_pos_hp", kx2text::homing, 560, 390, Rows<Pairs>::rows,
                      pagedesc_count(Rows<Pairs>::rows), active);
}
constexpr Pagedesc mdb_desc = homing_desc<true>(&KX2fb_mdb_bus);
constexpr Pagedesc prf_desc = homing_desc<false>(&profidrive_bus);
}  // namespace

Vpage* KX2mdb_pos_hp_make(const _Page_Node*, int image)
{
    if (!method_items[0])
        std::copy_n(KX2homing_method_items(), METHODS * 3, method_items);
    return descpage_new(profidrive_bus(image) ? prf_desc : mdb_desc, image);
}
