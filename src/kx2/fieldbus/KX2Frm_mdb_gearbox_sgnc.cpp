// Modbus gear box Disengaging page and its DS402 twin.
#include "kx2/fieldbus/KX2Frm_mdb_gearbox_sgnc.h"

#include <QComboBox>
#include <QLabel>

#include "kx2/fieldbus/KX2Frm_CanDS402_GearBox.h"
#include "kx2/fieldbus/KX2Frm_mdb_gearbox_aggc.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "platform/Uix.h"

namespace {
const char* const title[3] = {"Sgancio", "Disengaging", "D\u00e9sengager"};
const char* const txt_vel[3] = {"Dati sgancio velocit\u00e0", "Velocity disengagement data",
                                "Donn\u00e9es d\u00e9sengagement de vitesse"};
const char* const txt_pos[3] = {"Dati sgancio posizione", "Position disengagement data",
                                "Donn\u00e9es d\u00e9sengagement de position"};
const char* const txt_pos_type[3] = {"Tipo Posizione", "Position type", "Type Position"};

constexpr std::uint16_t OFF_POS_TYPE = 1664, OFF_MODE = 1672, OFF_DECEL = 1692, OFF_JERK = 1696, OFF_VEL = 1700,
                        OFF_ACC = 1702, OFF_POS = 1704;

struct Dict {
    bool modbus;     // 32-bit values as two registers, low word first; the position type's word shown
    double dec_max;  // deceleration and jerk
};
constexpr Dict MDB = {true, 2147483647.0};
constexpr Dict CAN = {false, 6000000.0};

template <const Dict& D>
struct Rows {
    static constexpr Pagerow edit(const char* host, std::uint16_t offset, Valtype type, double min, double max,
                                  std::int16_t width)
    {
        Pagerow r = KX2fb_edit_row(host, offset, type, 0, min, max, width);
        if (D.modbus && (type == Valtype::U32 || type == Valtype::I32))
            r.flags |= ROW_REG_PAIR;
        return r;
    }
    // Bit 0 of the position type word; register 0700h has no name of its own, so the
    // Modbus caption is its index and a text.
    static constexpr Pagerow pos_type()
    {
        Pagerow r = KX2fb_combo_row("Panel_grbx_pos_sgnc_as_rel", "ComboBox_grbx_pos_sgnc_as_rel", OFF_POS_TYPE,
                                    Valtype::U16, 110, kx2text::abs_rel_items, 2);
        r.flags |= ROW_BIT | ROW_WHOLE;  // the drive's whole word, so a pick writes its other bits
        if (D.modbus) {
            r.flags = std::uint16_t((r.flags & ~ROW_PAR_CAPTION) | ROW_INDEX_CAPTION);
            r.text = txt_pos_type;
        }
        return r;
    }
    static constexpr Pagerow rows[] = {
        KX2fb_combo_row("Panel_grbx_mode_sgnc", "ComboBox_grbx_mode_sgnc", OFF_MODE, Valtype::U16, 170,
                        KX2gearbox_mode_items, 3),
        {.kind = Rowkind::Group, .host = "GroupBox_data_sgancio_vel", .text = txt_vel},
        edit("FlowPanel_grbx_vel_sgnc_jerk", OFF_JERK, Valtype::U32, 1, D.dec_max, 110),
        edit("FlowPanel_grbx_vel_sgnc_acc", OFF_DECEL, Valtype::U32, 1, D.dec_max, 110),
        {.kind = Rowkind::End},
        {.kind = Rowkind::Group, .host = "GroupBox_data_sgancio_pos", .text = txt_pos},
        edit("FlowPanel_grbx_pos_sgnc_quota", OFF_POS, Valtype::I32, -2147483648.0, 2147483647.0, 110),
        edit("FlowPanel_grbx_pos_sgnc_acc", OFF_ACC, Valtype::U16, 1, 60000, 70),
        edit("FlowPanel_grbx_pos_sgnc_vel", OFF_VEL, Valtype::U16, 1, 10000, 70),
        pos_type(),
        {.kind = Rowkind::End},
    };
};
constexpr int ROW_POS_TYPE = 9;
// The object lists in register (object) order.
constexpr std::uint16_t mdb_poll[] = {OFF_POS_TYPE, OFF_MODE, OFF_DECEL, OFF_JERK, OFF_VEL, OFF_ACC, OFF_POS};
constexpr std::uint16_t can_poll[] = {OFF_MODE, OFF_DECEL, OFF_POS_TYPE, OFF_JERK, OFF_VEL, OFF_ACC, OFF_POS};

constexpr Pagedesc mdb_desc = KX2gearbox_desc("TKX2Frame_mdb_gearbox_sgnc", "GroupBox_mdb_gearbox_sgnc", title, 480,
                                              Rows<MDB>::rows, pagedesc_count(Rows<MDB>::rows), mdb_poll, 7, nullptr);
constexpr Pagedesc can_desc =
    KX2gearbox_desc("TKX2Frame_CanDS402_GearBox_sgnc", "GroupBox_DS402_GearBox_sgnc", title, 480, Rows<CAN>::rows,
                    pagedesc_count(Rows<CAN>::rows), can_poll, 7, &KX2fb_coe_bus);

// The Modbus page shows the whole position type word beside its combo box, at each show
// and when the drive's bit 0 came in; a pick shows it at the next show.
class Sgnc_page : public KX2gearbox_page {
public:
    explicit Sgnc_page(int image) : KX2gearbox_page(mdb_desc, image, true)
    {
        auto* panel = host("Panel_grbx_pos_sgnc_as_rel");
        word_ = new QLabel(panel);
        word_->setObjectName(QStringLiteral("Panel_par_cm_vel_flg_dat_pos_sgnc_as_rel"));
        word_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        word_->setAlignment(Qt::AlignCenter);
        word_->setMinimumWidth(60);
        static_cast<Upanel*>(panel)->addRight(word_);
        auto* c = static_cast<Parcombo*>(control(ROW_POS_TYPE));
        connect(c->box, qOverload<int>(&QComboBox::activated), this, [this] { seen_ = word(); });
    }

protected:
    void on_show() override { show_word(); }
    void on_tick() override
    {
        if (word() != seen_)
            show_word();
    }

private:
    std::uint16_t word() const { return std::uint16_t(parctl_read(control(ROW_POS_TYPE)->field(), Valtype::U16)); }
    void show_word()
    {
        seen_ = word();
        ui_set_caption(word_, parctl_hex_word(seen_));
    }
    QLabel* word_ = nullptr;
    std::uint16_t seen_ = 0;
};
}  // namespace

Vpage* KX2mdb_gearbox_sgnc_make(const _Page_Node*, int image) { return new Sgnc_page(image); }
Vpage* KX2can_gearbox_sgnc_make(const _Page_Node*, int image) { return new KX2gearbox_page(can_desc, image, false); }
