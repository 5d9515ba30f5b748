// KX1 voltage-threshold page.
#include "kx1/pages/KX1Frm_soglie_tensione.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/Messaggi.h"
#include "kx1/pages/KX1Frm_taglia_drive.h"
#include "kx1/pages/KX1Frm_util.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

namespace {
Msg3 t_group = {"Soglie Tensioni", "Voltage Threshold", "Seuils Tensions"};
Msg3 t_dcbus = {"Soglie tensioni DCBUS", "DCBUS Voltage Threshold", "Seuils Tensions DCBUS"};
Msg3 t_braking = {"Soglie tensioni resistenza frenatura", "Threshold voltages braking resistor",
                  "Tensions de seuil r\u00e9sistance de freinage"};
Msg3 t_max_braking = {"Max tensione frenatura", "Max braking voltage", "Tension max. freinage"};
Msg3 t_hyst_braking = {"Isteresi tensione frenatura", "Braking voltage hysteresis",
                       "Hyst\u00e9r\u00e9sis tension freinage"};
constexpr std::size_t offsets[6] = {KX1_OFF(max_over_voltage),    KX1_OFF(over_voltage_hyst),
                                    KX1_OFF(max_under_voltage),   KX1_OFF(under_voltage_hyst),
                                    KX1_OFF(max_braking_voltage), KX1_OFF(braking_voltage_hyst)};
// Ranges [min, max]: at creation, and by drive line and voltage class.
constexpr double created[6][2] = {{15, 960}, {1, 125}, {5, 560}, {1, 125}, {15, 960}, {1, 125}};
constexpr double first_line[6][2] = {{30, 100}, {1, 10}, {5, 80}, {1, 10}, {15, 960}, {1, 125}};
constexpr double second_class0[6][2] = {{15, 440}, {1, 125}, {5, 280}, {1, 125}, {15, 960}, {1, 125}};
constexpr double second_high[6][2] = {{15, 960}, {1, 125}, {5, 560}, {1, 125}, {15, 960}, {1, 125}};
}  // namespace

KX1soglie_tensione_page::KX1soglie_tensione_page(int image) : Vpage(image, KX1)
{
    QVBoxLayout* box = nullptr;
    GroupBox_soglie = kx1pg::page_frame(this, "KX1Frame_soglie_tensione", "GroupBox_soglie", &box);
    auto* row = new QHBoxLayout;
    box->addLayout(row);
    Panel_tens_rete = kx1pg::value_panel(GroupBox_soglie, "Panel_tens_rete", 150);
    Panel_tensione_drive = kx1pg::value_panel(GroupBox_soglie, "Panel_tensione_drive", 90);
    row->addWidget(Panel_tens_rete);
    row->addWidget(Panel_tensione_drive);
    row->addStretch(1);
    GroupBox_soglie_tensioni_DCBUS = ui_named<QGroupBox>("GroupBox_soglie_tensioni_DCBUS", GroupBox_soglie);
    GroupBox_soglie_tensioni_res_fren = ui_named<QGroupBox>("GroupBox_soglie_tensioni_res_fren", GroupBox_soglie);
    box->addWidget(GroupBox_soglie_tensioni_DCBUS);
    box->addWidget(GroupBox_soglie_tensioni_res_fren);
    auto* dc = new QVBoxLayout(GroupBox_soglie_tensioni_DCBUS);
    auto* br = new QVBoxLayout(GroupBox_soglie_tensioni_res_fren);
    static const char* const names[6] = {"FlowPanel_tens_max_over_voltage",
                                         "FlowPanel_ist_tens_max_over_voltage",
                                         "FlowPanel_tens_min_under_voltage",
                                         "FlowPanel_ist_tens_min_under_voltage",
                                         "FlowPanel_tens_max",
                                         "FlowPanel_ist_tens_max"};
    for (int i = 0; i < 6; ++i) {
        QGroupBox* g = i < 4 ? GroupBox_soglie_tensioni_DCBUS : GroupBox_soglie_tensioni_res_fren;
        FlowPanel[i] = kx1pg::flow_panel(g, i < 4 ? dc : br, names[i]);
        edit[i].reset(kx1pg::edit16(FlowPanel[i], image, offsets[i], created[i][0], created[i][1], 0, 60));
    }
}

void KX1soglie_tensione_page::show_values()
{
    Filling guard(this);
    const unsigned line = kx1pg::drive_line();
    const unsigned cls = kx1pg::par(image()).drive_options & 3u;
    GroupBox_soglie_tensioni_res_fren->setVisible(line != 0);
    const QString v = KX1taglia_voltage_text(line, cls);
    Panel_tensione_drive->setText(v.isEmpty() ? QStringLiteral("?????") : v + " ");
    const auto& ranges = line == 0 ? first_line : cls == 0 ? second_class0 : second_high;
    // A value already outside the new range stays as it is; the range holds for the next entry.
    for (int i = 0; i < 6; ++i) {
        edit[i]->raw_min = ranges[i][0];
        edit[i]->raw_max = ranges[i][1];
        edit[i]->show_value();
    }
}

void KX1soglie_tensione_page::set_texts()
{
    ui_set_caption(GroupBox_soglie, msg3(t_group));
    ui_set_caption(GroupBox_soglie_tensioni_DCBUS, msg3(t_dcbus));
    ui_set_caption(GroupBox_soglie_tensioni_res_fren, msg3(t_braking));
    Panel_tens_rete->setText(msg3(msg_drive_voltage));
    for (int i = 0; i < 4; ++i)
        edit[i]->set_caption_par(image());
    ui_set_caption(FlowPanel[4], msg3(t_max_braking) + " [V]");
    ui_set_caption(FlowPanel[5], msg3(t_hyst_braking) + " [V]");
}

void KX1soglie_tensione_page::set_edit_state(std::uint8_t edit_state)
{
    if (image() != 0)
        return;
    for (auto& e : edit)
        e->set_state_color(edit_state);
}

Vpage* KX1soglie_tensione_make(const _Page_Node*, int image) { return new KX1soglie_tensione_page(image); }
