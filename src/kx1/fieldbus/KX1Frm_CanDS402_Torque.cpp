// DS402 torque page ("Torque Mode"): the profile torque objects and the actual torque.
#include <QGroupBox>

#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"

namespace {
using T3 = const char* const[3];
T3 t_title = {"Modo Coppia", "Torque Mode", "Mode Couple "};
// Each choice takes three strings in the order Italian, English, French, so the six strings make
// the two choices whose count is passed with the row.
const char* const items_profile[6] = {"[-1] Immediato",     "[-1] Immediate",   "[-1] Imm\u00e9diat",
                                      "[ 0] Rampa lineare", "[ 0] Linear ramp", "[ 0] Linear ramp"};
// The object value is not the list position here: position 0 stands for -1 and position 1 for 0.
// The order must match items_profile.
constexpr std::int16_t profile_codes[2] = {-1, 0};
constexpr std::uint16_t OFF_ACTUAL = 2098;

constexpr Pagerow rows[] = {
    pagerow_edit("FlowPanel_torque_slope", 2132, 1, 25000, 0, 80, ROW_POLL, Valtype::U32),
    pagerow_edit("FlowPanel_target_torque", 2096, -2500, 2500, 0, 80, ROW_POLL, Valtype::I16),
    kx1fb::combo("Panel_torque_profile_type", "ComboBox_torque_profile_type", 2136, items_profile, 2, 200, nullptr,
                 profile_codes, Valtype::I16),
};
// The read group: target torque, actual torque (added by the page), slope, profile type.
constexpr std::uint16_t poll_order[] = {2096, 2132, 2136};
constexpr Pagedesc page_desc =
    kx1_desc("TKX1Frame_CanDS402_Torque", "GroupBox_DS402_Torque", t_title, rows, poll_order);

// The three editable objects come from the descriptor rows. The actual torque is read-only, so the
// constructor adds its caption, value label and poll entry by hand, and the overrides below keep
// it filled.
class Ds402_torque_page : public Descpage {
public:
    explicit Ds402_torque_page(int image) : Descpage(page_desc, image)
    {
        QWidget* c = nullptr;
        // The call returns the value label and hands back the surrounding panel through c, which
        // is then moved and captioned.
        Panel_prf_torque_actual_value_dat = kx1fb::caption_value(title_group(), "Panel_torque_actual_value_str",
                                                                 "Panel_prf_torque_actual_value_dat", &c);
        Panel_torque_actual_value_str = c;
        // The actual value is the first row of the frame.
        auto* rows_layout = title_group()->layout();
        // removeWidget takes the panel out of the layout without deleting it or changing its
        // parent, so c is still valid for the insertion.
        rows_layout->removeWidget(c);
        // insertWidget belongs to QBoxLayout, not QLayout. The cast is unchecked, so the title
        // group must keep a box layout.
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
        // The image is addressed by byte offset, so memcpy avoids any alignment or aliasing
        // trouble. The signed target keeps negative torque: FF38h shows as -200.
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
