// Disengaging pages ("Disengaging", Modbus and DS402): the disengaging mode, deceleration
// and jerk of a velocity disengagement, and the position, its type (absolute or
// relative), speed and acceleration of a position disengagement. On Modbus the position
// type is bit 0 of the gear-box flag word 0700h, whose other bits the page keeps.
#include <QComboBox>

#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"

namespace {
using T3 = const char* const[3];
T3 t_title = {"Sgancio", "Disengaging", "D\u00e9sengager"};
T3 t_vel = {"Dati sgancio velocit\u00e0", "Velocity disengagement data", "Donn\u00e9es d\u00e9sengagement de vitesse"};
T3 t_pos = {"Dati sgancio posizione", "Position disengagement data", "Donn\u00e9es d\u00e9sengagement de position"};
T3 t_pos_type = {"Tipo Posizione", "Position type", "Type Position"};
const char* const items_rel[6] = {"[0] Assoluta", "[0] Absolute", "[0] Absolue",
                                  "[1] Relativa", "[1] Relative", "[1] R\u00e9lative"};

constexpr std::uint16_t OFF_FLAGS = 728;  // Modbus gear-box flag word

struct Fields {
    std::uint16_t mode, dec, jerk, pos_type, pos, vel, acc;
    Valtype mode_type;
    double dec_max;  // deceleration and jerk
    bool modbus;     // 32-bit fields as two registers; position type as bit 0 of the flag word
};
constexpr Fields MDB = {736, 756, 760, OFF_FLAGS, 768, 764, 766, Valtype::U16, 2147483647.0, true};
constexpr Fields CAN = {2273, 2288, 2292, 2275, 2300, 2296, 2298, Valtype::U8, 6000000.0, false};

constexpr std::uint16_t poll_flags(const Fields& f, bool wide)
{
    return std::uint16_t(ROW_POLL | (f.modbus && wide ? ROW_REG_PAIR : 0));
}
constexpr Pagerow pos_type_row(const Fields& f)
{
    if (f.modbus)
        return kx1fb::bit_combo("Panel_grbx_pos_sgnc_as_rel", "ComboBox_grbx_pos_sgnc_as_rel", f.pos_type, 0, items_rel,
                                2, 170, t_pos_type);
    return kx1fb::combo("Panel_grbx_pos_sgnc_as_rel", "ComboBox_grbx_pos_sgnc_as_rel", f.pos_type, items_rel, 2, 170,
                        nullptr, nullptr, Valtype::U8);
}

constexpr Pagerow edit(const char* host, std::uint16_t offset, Valtype type, double min, double max,
                       std::uint16_t flags)
{
    return pagerow_edit(host, offset, min, max, 0, 0, flags, type);
}
template <const Fields& F>
struct Rows {
    static constexpr Pagerow rows[] = {
        kx1fb::grbx_mode_combo("Panel_grbx_mode_sgnc", "ComboBox_grbx_mode_sgnc", F.mode, F.mode_type),
        {.kind = Rowkind::Group, .host = "GroupBox_data_sgancio_vel", .text = t_vel},
        edit("FlowPanel_grbx_vel_sgnc_acc", F.dec, Valtype::U32, 1, F.dec_max, poll_flags(F, true)),
        edit("FlowPanel_grbx_vel_sgnc_jerk", F.jerk, Valtype::U32, 1, F.dec_max, poll_flags(F, true)),
        {.kind = Rowkind::End},
        {.kind = Rowkind::Group, .host = "GroupBox_data_sgancio_pos", .text = t_pos},
        pos_type_row(F),
        // The whole flag word (Modbus only).
        kx1fb::word_hex(F.modbus ? "Panel_grbx_pos_sgnc_as_rel_word" : nullptr,
                        "Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel", OFF_FLAGS),
        edit("FlowPanel_grbx_pos_sgnc_quota", F.pos, Valtype::I32, -2147483648.0, 2147483647.0, poll_flags(F, true)),
        edit("FlowPanel_grbx_pos_sgnc_vel", F.vel, Valtype::U16, 1, 10000, poll_flags(F, false)),
        edit("FlowPanel_grbx_pos_sgnc_acc", F.acc, Valtype::U16, 1, 60000, poll_flags(F, false)),
        {.kind = Rowkind::End},
    };
};
constexpr int ROW_POS_TYPE = 6, ROW_WORD = 7;
// The read groups in register (object) order.
constexpr std::uint16_t mdb_poll[] = {MDB.pos_type, MDB.mode, MDB.dec, MDB.jerk, MDB.vel, MDB.acc, MDB.pos};
constexpr std::uint16_t can_poll[] = {CAN.mode, CAN.dec, CAN.pos_type, CAN.jerk, CAN.vel, CAN.acc, CAN.pos};
constexpr Pagedesc mdb_desc = kx1_desc("TKX1Frame_mdb_gearbox_sgnc", "GroupBox_mdb_gearbox_sgnc", t_title,
                                       Rows<MDB>::rows, mdb_poll, &kx1fb::modbus_page);
constexpr Pagedesc can_desc = kx1_desc("TKX1Frame_CanDS402_GearBox_sgnc", "GroupBox_DS402_GearBox_sgnc", t_title,
                                       Rows<CAN>::rows, can_poll, &kx1fb::canopen_page);

class Sgnc_page : public Descpage {
public:
    Sgnc_page(const Pagedesc& d, int image) : Descpage(d, image)
    {
        auto* box = static_cast<Parcombo*>(control(ROW_POS_TYPE))->box;
        // After the row's own store: the new word.
        connect(box, qOverload<int>(&QComboBox::activated), this, [this] {
            if (!filling())
                show_word();
        });
    }

protected:
    bool modbus() const { return &desc() == &mdb_desc; }
    // The CANopen page has no word panel.
    bool row_visible(int row) const override { return row != ROW_WORD || modbus(); }
    void show_word()
    {
        if (modbus())
            control(ROW_WORD)->show_value();
    }
    // The position-type row took a changed bit 0 (only that bit); the word follows.
    void on_tick() override { show_word(); }
};
}  // namespace

Vpage* KX1mdb_gearbox_sgnc_make(const _Page_Node*, int image) { return new Sgnc_page(mdb_desc, image); }
Vpage* KX1ds402_gearbox_sgnc_make(const _Page_Node*, int image) { return new Sgnc_page(can_desc, image); }
