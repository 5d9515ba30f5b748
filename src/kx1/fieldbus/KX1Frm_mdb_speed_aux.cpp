// Modbus aux speed page ("Aux Speed"): the auxiliary reference's enable (bit 2 of the
// speed-reference word 0500h) and type (analog speed, internal speed, torque limit),
// one tab per type. The active tab chooses the read group.
#include <QCheckBox>
#include <QComboBox>
#include <QTabWidget>

#include "kx1/blocks/Kx1blocks.h"
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"

namespace {
using T3 = const char* const[3];
T3 t_title = {"Velocit\u00e0 Aux", "Aux Speed", "Vitesse Aux"};
T3 t_torque = {"Limite coppia", "Torque limit", "Limite de la couple"};
T3 t_enable = {"Abilita", "Enable", "Activer"};
const char* const items_type[9] = {"Velocit\u00e0 Analogica", "Analog Speed", "Vitesse Analogique",
                                   "Velocit\u00e0  Interna",  "Inside Speed", "Vitesse Int\u00e9rieure",
                                   "Limite coppia",           "Torque limit", "Limite de la couple"};
constexpr std::uint16_t OFF_WORD = 594, OFF_TYPE = 598, OFF_FS = 560, OFF_OFFSET = 564, OFF_INSIDE = 568,
                        OFF_TRQ_FS = 602, OFF_TRQ_OFFSET = 604, OFF_FILTER = 600;
using kx1fb::MIN32;

constexpr Pagerow rows[] = {
    kx1fb::flag_check("Panel_enable_aux_speed", "CheckBox_enable_aux_speed", "Panel_dato_enable_aux_on_off",
                      "Panel_par_cm_vel_flg_dat_enable_aux_speed", OFF_WORD, 2, t_enable),
    kx1_combo("Panel_tipo_aux_speed", "ComboBox_rif_aux_vel", OFF_TYPE, items_type, 3, 190,
              ROW_POLL | ROW_PAR_CAPTION | ROW_PICK_CHANGE),
    kx1_sheet("TabSheet_rif_aux_speed_analog", "PageControl_rif_aux", kx1fb::analog_tab_text),
    kx1fb::pair_edit("FlowPanel_vel_aux_analog_FS", OFF_FS, Valtype::U32, 1, 100),
    kx1fb::pair_edit("FlowPanel_vel_aux_analog_Offset", OFF_OFFSET, Valtype::I32, MIN32, 100, 1),
    {.kind = Rowkind::End},
    kx1_sheet("TabSheet_rif_aux_speed_interno", "PageControl_rif_aux", kx1fb::inside_tab_text),
    kx1fb::pair_edit("FlowPanel_vel_aux_interna", OFF_INSIDE, Valtype::I32, MIN32, 100),
    {.kind = Rowkind::End},
    kx1_sheet("TabSheet_rif_aux_lim_coppia", "PageControl_rif_aux", t_torque),
    pagerow_edit("FlowPanel_coppia_lim_FS", OFF_TRQ_FS, 0, 2500, 1, 70),
    pagerow_edit("FlowPanel_coppia_lim_Offset", OFF_TRQ_OFFSET, -1000, 1000, 1, 70, ROW_POLL, Valtype::I16),
    {.kind = Rowkind::End},
};
constexpr int ROW_ENABLE = 0, ROW_TYPE = 1;
constexpr std::uint16_t poll_order[] = {OFF_TYPE, OFF_FS, OFF_OFFSET, OFF_INSIDE, OFF_TRQ_FS, OFF_TRQ_OFFSET, OFF_WORD};
constexpr Pagedesc page_desc =
    kx1_desc("TKX1Frame_mdb_speed_aux", "GroupBox_rif_speed", t_title, rows, poll_order, &kx1fb::modbus_page);

// The main window redraws its input and output indicators at its next status update.
void redraw_io() { Qx.kx1.main.sh_in = std::uint8_t(~Qx.kx1.main.sh_in); }

class Mdb_speed_aux_page : public Kx1fb_tab_page {
public:
    explicit Mdb_speed_aux_page(int image) : Kx1fb_tab_page(page_desc, image, "PageControl_rif_aux")
    {
        // The internal tab's group also reads the main page's filter register (0507h),
        // which lands in its own field.
        add_rt_poll(kx1fb::img(0) + OFF_FILTER, kx1fb::polled() + OFF_FILTER);
        auto* type = static_cast<Parcombo*>(control(ROW_TYPE))->box;
        // After the row's own store (none when the stored type is picked): the tab of the
        // chosen type; a new type redraws the control diagram.
        connect(type, qOverload<int>(&QComboBox::activated), this, [this](int index) {
            if (filling() || index < 0)
                return;
            tabs->setCurrentIndex(index);
            if (kx1fb::rd16(this->image(), OFF_TYPE) == index && stored_type_ != index) {
                stored_type_ = index;
                KX1blk_refresh_control();
            }
        });
        auto* enable = static_cast<Parcheck*>(control(ROW_ENABLE))->box;
        connect(enable, &QCheckBox::clicked, this, [this, enable] {
            if (filling() || !enable->isEnabled())
                return;
            redraw_io();
            KX1blk_refresh_control();
        });
    }

protected:
    // The type and enable rows (before the tabs) in every group.
    bool row_polled(int row) const override
    {
        return row_tab(row) < 0 ? poll_group() >= 0 : Kx1fb_tab_page::row_polled(row);
    }
    bool rt_polled(std::size_t) const override { return poll_group() == 1; }
    void on_show() override
    {
        stored_type_ = kx1fb::rd16(image(), OFF_TYPE);
        if (stored_type_ < 3)
            tabs->setCurrentIndex(stored_type_);
        redraw_io();
    }
    void on_tick() override
    {
        // The enable row took a changed bit 2 (that bit only): the indicators follow.
        const std::uint16_t word = kx1fb::rd16(0, OFF_WORD);
        if (((word ^ shown_word_) >> 2) & 1u)
            redraw_io();
        shown_word_ = word;
        stored_type_ = kx1fb::rd16(0, OFF_TYPE);
    }

private:
    int stored_type_ = -1;
    std::uint16_t shown_word_ = 0;
};
}  // namespace

Vpage* KX1mdb_speed_aux_make(const _Page_Node*, int image) { return new Mdb_speed_aux_page(image); }
