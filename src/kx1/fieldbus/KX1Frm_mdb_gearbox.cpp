// Gear-box pages ("GearBox Mode", Modbus and DS402): gear ratio, master encoder type and
// pulses, the phase shift, (Modbus) the pulses of position reached; the master encoder's
// measured count and, on CANopen, the measured position and the position error.
#include <QGroupBox>
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"
#include "model/Kx1busx.h"

namespace {
using T3 = const char* const[3];
T3 t_title = {"Asse Elettrico", "GearBox Mode", "Axe \u00c9lectrique"};
// The phase-shift group keeps its caption in every language.
T3 t_shift = {"Sfasamento", "Sfasamento", "Sfasamento"};
// These texts carry no number, so the order alone ties a text to its choice: position 0 is channel
// A - B, 1 frequency and direction, 2 CW/CCW pulses. Each choice has three strings, one per
// language.
const char* const items_enc[9] = {"Canale A - B",     "Channel A - B",   "Canal A - B",
                                  "Frequenza direz.", "Freq. direction", "Fr\u00e9quence direct.",
                                  "Impulsi CW/CCW",   "Impulses CW/CCW", "Impulsions CW/CCW"};

// Image fields of the two blocks.
struct Fields {
    // Both blocks hold the same seven settings at different offsets. Naming them here lets the row
    // tables and the encoder combo be written alike for both.
    std::uint16_t num, den, enc_type, enc_imp, shift, shift_vel, shift_acc;
};
// The values are positional and follow the member order, not the address order: the shift speed at
// 774 lies before the shift at 776. Swapping two numbers would compile and bind a row to the wrong
// field.
constexpr Fields MDB = {730, 732, 738, 740, 776, 774, 780};
constexpr Fields CAN = {2268, 2270, 2274, 2304, 2324, 2322, 2328};
// The position-reached field is used only by the Modbus rows, the measured position and position
// error only by the DS402 page.
constexpr std::uint16_t OFF_POS_REACH = 772, OFF_POS_MIS = 2064, OFF_POS_ERROR = 2224;

// pair marks a 32-bit value that Modbus transfers as two registers and adds ROW_REG_PAIR to the
// poll flag. It has to be true for the 32-bit Modbus fields and false for the CANopen ones. A
// width of 0 is passed on when none is given.
constexpr Pagerow edit(const char* host, std::uint16_t offset, Valtype type, double min, double max, bool pair,
                       std::int16_t width = 0)
{
    return pagerow_edit(host, offset, min, max, 0, width, std::uint16_t(ROW_POLL | (pair ? ROW_REG_PAIR : 0)), type);
}
// The choices are the same on both buses, but the field is two bytes wide on Modbus and one byte
// on CANopen, so the caller gives the type.
constexpr Pagerow enc_combo(const Fields& f, Valtype type)
{
    return kx1fb::combo("Panel_grbx_mode_enc", "ComboBox_grbx_mode_enc", f.enc_type, items_enc, 3, 170, nullptr,
                        nullptr, type);
}

// The denominator starts at 1, which keeps a ratio with a zero divisor from being entered, while
// the numerator may be negative or zero. The encoder pulses go up to 268435456, which is 2 to the
// power 28, and need the register pair.
constexpr Pagerow mdb_rows[] = {
    edit("FlowPanel_grbx_ratio_num", MDB.num, Valtype::I16, -32768, 32767, false, 80),
    edit("FlowPanel_grbx_ratio_den", MDB.den, Valtype::U16, 1, 32767, false, 80),
    enc_combo(MDB, Valtype::U16),
    edit("FlowPanel_grbx_enc_imp", MDB.enc_imp, Valtype::U32, 100, 268435456, true),
    edit("FlowPanel_pos_reach", OFF_POS_REACH, Valtype::U16, 1, 65535, false),
    {.kind = Rowkind::Group, .host = "GroupBox_Sfasamento", .text = t_shift},
    edit("FlowPanel_grbx_imp_sfasa", MDB.shift, Valtype::I32, -16777215, 16777215, true),
    edit("FlowPanel_grbx_sfasa_vel", MDB.shift_vel, Valtype::U16, 1, 200, false, 70),
    edit("FlowPanel_grbx_sfasa_acc", MDB.shift_acc, Valtype::U16, 1, 60000, false, 70),
    {.kind = Rowkind::End},
};
// The same settings without the position-reached row. The pulses end at 65536 here, one more than
// 16 bits can hold, so the field is still 32 bits wide although no register pair is used.
constexpr Pagerow can_rows[] = {
    edit("FlowPanel_grbx_ratio_num", CAN.num, Valtype::I16, -32768, 32767, false, 80),
    edit("FlowPanel_grbx_ratio_den", CAN.den, Valtype::U16, 1, 32767, false, 80),
    enc_combo(CAN, Valtype::U8),
    edit("FlowPanel_grbx_enc_imp", CAN.enc_imp, Valtype::U32, 100, 65536, false),
    {.kind = Rowkind::Group, .host = "GroupBox_Sfasamento", .text = t_shift},
    edit("FlowPanel_grbx_imp_sfasa", CAN.shift, Valtype::I32, -16777215, 16777215, false),
    edit("FlowPanel_grbx_sfasa_vel", CAN.shift_vel, Valtype::U16, 1, 200, false, 70),
    edit("FlowPanel_grbx_sfasa_acc", CAN.shift_acc, Valtype::U16, 1, 60000, false, 70),
    {.kind = Rowkind::End},
};
// The read groups in register (object) order; the live values follow.
constexpr std::uint16_t mdb_poll[] = {MDB.num,   MDB.den,       MDB.enc_type,  MDB.enc_imp,
                                      MDB.shift, MDB.shift_vel, MDB.shift_acc, OFF_POS_REACH};
constexpr std::uint16_t can_poll[] = {CAN.num,   CAN.den,       CAN.enc_type, CAN.enc_imp,
                                      CAN.shift, CAN.shift_vel, CAN.shift_acc};
// The last argument ties the descriptor to the Modbus page data; the DS402 descriptor below passes
// canopen_page in its place.
constexpr Pagedesc mdb_desc =
    kx1_desc("TKX1Frame_mdb_gearbox", "GroupBox_mdb_gearbox", t_title, mdb_rows, mdb_poll, &kx1fb::modbus_page);
constexpr Pagedesc can_desc =
    kx1_desc("TKX1Frame_CanDS402_GearBox", "GroupBox_DS402_GearBox", t_title, can_rows, can_poll, &kx1fb::canopen_page);

// The rows come from the descriptor, and the live base class shows the measured values added in
// the constructor. ds402 decides the descriptor, the register order of the encoder count and
// whether the two position values exist.
class Gearbox_page : public Kx1fb_live_page {
public:
    // Both operands are constants of the same type, so the conditional yields a reference to one
    // of them and makes no temporary copy.
    Gearbox_page(int image, bool ds402) : Kx1fb_live_page(ds402 ? can_desc : mdb_desc, image)
    {
        // On Modbus the count is two registers, the high word first.
        add_live(title_group(), "Panel_grbx_enc_master_str", "Panel_grbx_enc_master_dat", &KX1rt.meas_imp_encoder,
                 &KX1rt.meas_imp_encoder_l, 4, false, !ds402);
        // These two values are fields of the image and are added by offset, unlike the encoder
        // count, which is added by the addresses of its two KX1rt variables.
        if (ds402) {
            add_live_field(title_group(), "Panel_pos_mis_str", "Panel_pos_mis_dat", OFF_POS_MIS);
            add_live_field(title_group(), "Panel_pos_error_str", "Panel_pos_error_dat", OFF_POS_ERROR);
        }
    }
};
}  // namespace

// The flag is the ds402 argument: false builds the Modbus page, true the DS402 one.
Vpage* KX1mdb_gearbox_make(const _Page_Node*, int image) { return new Gearbox_page(image, false); }
Vpage* KX1ds402_gearbox_make(const _Page_Node*, int image) { return new Gearbox_page(image, true); }
