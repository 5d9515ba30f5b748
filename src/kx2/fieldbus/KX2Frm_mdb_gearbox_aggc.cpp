// Modbus gear box Engaging page and its DS402 twin.
#include "kx2/fieldbus/KX2Frm_mdb_gearbox_aggc.h"

#include "kx2/fieldbus/KX2Frm_CanDS402_GearBox.h"
#include "kx2/fieldbus/Kx2fbdesc.h"

namespace {
// Describes the engaging page once as a template and instantiates it for the Modbus and DS402
// dictionaries. A small constant record per dictionary selects register pairs and the acceleration
// limit, and the row table is computed from it at compile time. Both descriptions share one poll
// list, and a common page class adds the master encoder position to what is polled.
const char* const title[3] = {"Aggancio", "Engaging", "Engageant"};
const char* const txt_vel[3] = {"Dati aggancio velocit\u00e0", "Velocity engagement data",
                                "Donn\u00e9es d'engagement de vitesse"};
const char* const txt_pos[3] = {"Dati aggancio posizione", "Position engagement data",
                                "Donn\u00e9es d'engagement de position"};

// A gear box page of one dictionary: Modbus serves a 32-bit value as two registers, the
// low word first; DS402 as one object, with narrower ranges.
struct Dict {
    bool pairs;
    double acc_max;  // acceleration and jerk
};
constexpr Dict MDB = {true, 2147483647.0};
constexpr Dict CAN = {false, 6000000.0};

// The parameter is a reference to a constant, which needs an object with static storage, such as
// MDB and CAN. Each gets its own row table.
template <const Dict& D>
struct Rows {
    static constexpr Pagerow edit(const char* host, std::uint16_t offset, Valtype type, double min, double max)
    {
        Pagerow r = KX2fb_edit_row(host, offset, type, 0, min, max, 110);
        if (D.pairs)
            r.flags |= ROW_REG_PAIR;
        return r;
    }
    // Only the pair flag and the upper limit of jerk and acceleration differ between the two
    // tables. Both start at 1, so zero is excluded, while the position may be 0 but not negative.
    static constexpr Pagerow rows[] = {
        KX2fb_combo_row("Panel_grbx_mode_aggc", "ComboBox_grbx_mode_aggc", 1670, Valtype::U16, 170,
                        KX2gearbox_mode_items, 3),
        {.kind = Rowkind::Group, .host = "GroupBox_data_aggancio_vel", .text = txt_vel},
        edit("FlowPanel_grbx_vel_aggc_jerk", 1684, Valtype::U32, 1, D.acc_max),
        edit("FlowPanel_grbx_vel_aggc_acc", 1680, Valtype::U32, 1, D.acc_max),
        {.kind = Rowkind::End},
        {.kind = Rowkind::Group, .host = "GroupBox_data_aggancio_pos", .text = txt_pos},
        edit("FlowPanel_grbx_pos_aggc_quota", 1688, Valtype::I32, 0, 2147483647.0),
        {.kind = Rowkind::End},
    };
};
// Mode, acceleration, jerk, position.
constexpr std::uint16_t poll[] = {1670, 1680, 1684, 1688};

// The literal 4 is the length of the poll list and must change with it.
constexpr Pagedesc mdb_desc = KX2gearbox_desc("TKX2Frame_mdb_gearbox_aggc", "GroupBox_mdb_gearbox_aggc", title, 330,
                                              Rows<MDB>::rows, pagedesc_count(Rows<MDB>::rows), poll, 4, nullptr);
constexpr Pagedesc can_desc =
    KX2gearbox_desc("TKX2Frame_CanDS402_GearBox_aggc", "GroupBox_DS402_GearBox_aggc", title, 330, Rows<CAN>::rows,
                    pagedesc_count(Rows<CAN>::rows), poll, 4, &KX2fb_coe_bus);

}  // namespace

// Item * 3 + language gives the text: "[1] Velocity" is at 1 * 3 + 1 = 4.
const char* const KX2gearbox_mode_items[9] = {"[0] Immediato",     "[0] Immediate", "[0] Imm\u00e9diat",
                                              "[1] Velocit\u00e0", "[1] Velocity",  "[1] vitesse",
                                              "[2] Posizione",     "[2] Position",  "[2] Position"};

KX2gearbox_page::KX2gearbox_page(const Pagedesc& desc, int image, bool reg_pairs) : Descpage(desc, image)
{
    // Byte pointers let the second register be addressed two bytes further on. With the low word
    // first, 70000 arrives as 4464 and then 1, as 65536 + 4464 = 70000; without the second poll
    // only the low half would be refreshed on Modbus.
    auto* v = reinterpret_cast<std::uint8_t*>(&KX2rt.meas_imp_encoder);
    auto* l = reinterpret_cast<std::uint8_t*>(&KX2rt.meas_imp_encoder_l);
    add_rt_poll(v, l);
    if (reg_pairs)
        add_rt_poll(v + 2, l + 2);
}

// The last argument must agree with the pairs member of the dictionary behind the description:
// true with MDB, false with CAN.
Vpage* KX2mdb_gearbox_aggc_make(const _Page_Node*, int image) { return new KX2gearbox_page(mdb_desc, image, true); }
Vpage* KX2can_gearbox_aggc_make(const _Page_Node*, int image) { return new KX2gearbox_page(can_desc, image, false); }
