// DS402 torque page ("Torque Mode"): the profile torque objects and the actual torque.
#include <QGroupBox>

#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"

namespace {
using T3 = const char* const[3];
T3 t_title = {"Modo Coppia", "Torque Mode", "Mode Couple "};
const char* const items_profile[6] = {"[-1] Immediato",     "[-1] Immediate",   "[-1] Imm\u00e9diat",
                                      "[ 0] Rampa lineare", "[ 0] Linear ramp", "[ 0] Linear ramp"};
constexpr std::int16_t profile_codes[2] = {-1, 0};
constexpr std::uint16_t OFF_ACTUAL = 2098;

constexpr Pagerow rows[] = {
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_torque_slope",
     .offset = 2132,
     .type = Valtype::U32,
     .min = 1,
     .max = 25000,
     .width = 80,
     .flags = ROW_POLL},
    {.kind = Rowkind::Edit,
     .host = "FlowPanel_target_torque",
     .offset = 2096,
     .type = Valtype::I16,
     .min = -2500,
     .max = 2500,
     .width = 80,
     .flags = ROW_POLL},
    {.kind = Rowkind::Combo,
     .host = "Panel_torque_profile_type",
     .ctl = "ComboBox_torque_profile_type",
     .offset = 2136,
     .type = Valtype::I16,
     .width = 200,
     .items = items_profile,
     .item_count = 2,
     .codes = profile_codes,
     .flags = ROW_POLL | ROW_PAR_CAPTION},
};
// The read group: target torque, actual torque (added by the page), slope, profile type.
constexpr std::uint16_t poll_order[] = {2096, 2132, 2136};
constexpr Pagedesc page_desc = {.family = Vpage::KX1,
                                .name = "TKX1Frame_CanDS402_Torque",
                                .group = "GroupBox_DS402_Torque",
                                .title = t_title,
                                .rows = rows,
                                .row_count = pagedesc_count(rows),
                                .poll = poll_order,
                                .poll_count = 3};

class Ds402_torque_page : public Descpage {
public:
    explicit Ds402_torque_page(int image) : Descpage(page_desc, image)
    {
        QWidget* c = nullptr;
        Panel_prf_torque_actual_value_dat = kx1fb::caption_value(title_group(), "Panel_torque_actual_value_str",
                                                                 "Panel_prf_torque_actual_value_dat", &c);
        Panel_torque_actual_value_str = c;
        // The actual value is the first row of the frame.
        auto* rows_layout = title_group()->layout();
        rows_layout->removeWidget(c);
        static_cast<QBoxLayout*>(rows_layout)->insertWidget(0, c);
        add_rt_poll(kx1fb::img(0) + OFF_ACTUAL, kx1fb::polled() + OFF_ACTUAL);
    }
    QWidget* Panel_torque_actual_value_str;
    QLabel* Panel_prf_torque_actual_value_dat;

protected:
    void on_texts() override
    {
        utxgraph_set_par_label(kx1fb::img(image()) + OFF_ACTUAL, Panel_torque_actual_value_str, image());
    }
    // The connected drive's actual torque, on the drive-file page too.
    void on_show() override
    {
        std::int16_t v;
        std::memcpy(&v, kx1fb::img(0) + OFF_ACTUAL, 2);
        Panel_prf_torque_actual_value_dat->setText(QString::number(v));
    }
    void on_tick() override
    {
        utxgraph_update_value_text(kx1fb::img(0) + OFF_ACTUAL, kx1fb::polled() + OFF_ACTUAL,
                                   Panel_prf_torque_actual_value_dat, 2);
    }
};
}  // namespace

Vpage* KX1ds402_torque_make(const _Page_Node*, int image) { return new Ds402_torque_page(image); }
