// KX1 voltage-threshold page.
#include "kx1/pages/KX1Frm_soglie_tensione.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/MemoUpDwx.h"
#include "core/Messaggi.h"
#include "kx1/KX1page.h"
#include "kx1/pages/KX1Frm_taglia_drive.h"
#include "kx1/pages/KX1Frm_util.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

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
TKX1Frame_soglie_tensione* frames[2] = {};

TKX1Frame_soglie_tensione* make_frame(int image)
{
    auto* f = new TKX1Frame_soglie_tensione;
    QVBoxLayout* box = nullptr;
    f->frame = kx1pg::make_frame("KX1Frame_soglie_tensione", "GroupBox_soglie", &f->GroupBox_soglie, &box);
    auto* row = new QHBoxLayout;
    box->addLayout(row);
    f->Panel_tens_rete = kx1pg::value_panel(f->GroupBox_soglie, "Panel_tens_rete", 150);
    f->Panel_tensione_drive = kx1pg::value_panel(f->GroupBox_soglie, "Panel_tensione_drive", 90);
    row->addWidget(f->Panel_tens_rete);
    row->addWidget(f->Panel_tensione_drive);
    row->addStretch(1);
    f->GroupBox_soglie_tensioni_DCBUS = new QGroupBox(f->GroupBox_soglie);
    f->GroupBox_soglie_tensioni_DCBUS->setObjectName("GroupBox_soglie_tensioni_DCBUS");
    f->GroupBox_soglie_tensioni_res_fren = new QGroupBox(f->GroupBox_soglie);
    f->GroupBox_soglie_tensioni_res_fren->setObjectName("GroupBox_soglie_tensioni_res_fren");
    box->addWidget(f->GroupBox_soglie_tensioni_DCBUS);
    box->addWidget(f->GroupBox_soglie_tensioni_res_fren);
    auto* dc = new QVBoxLayout(f->GroupBox_soglie_tensioni_DCBUS);
    auto* br = new QVBoxLayout(f->GroupBox_soglie_tensioni_res_fren);
    static const char* const names[6] = {"FlowPanel_tens_max_over_voltage",
                                         "FlowPanel_ist_tens_max_over_voltage",
                                         "FlowPanel_tens_min_under_voltage",
                                         "FlowPanel_ist_tens_min_under_voltage",
                                         "FlowPanel_tens_max",
                                         "FlowPanel_ist_tens_max"};
    for (int i = 0; i < 6; ++i) {
        QGroupBox* g = i < 4 ? f->GroupBox_soglie_tensioni_DCBUS : f->GroupBox_soglie_tensioni_res_fren;
        f->FlowPanel[i] = kx1pg::flow_panel(g, i < 4 ? dc : br, names[i]);
        f->edit[i] = kx1pg::edit16(f->FlowPanel[i], image, offsets[i], created[i][0], created[i][1], 0, 60);
    }
    return f;
}
}  // namespace

TKX1Frame_soglie_tensione* KX1soglie_tensione_frame(int image) { return kx1pg::valid(image) ? frames[image] : nullptr; }

void KX1soglie_tensione_create(int image, QWidget* parent)
{
    if (!kx1pg::valid(image))
        return;
    if (!frames[image])
        frames[image] = make_frame(image);
    kx1page_place(frames[image]->frame, parent);
    KX1soglie_tensione_show_values(image);
    KX1soglie_tensione_set_texts(image);
    if (image == 0)
        KX1soglie_tensione_set_edit_state(Qx.kx1.main.edit_state);
}

void KX1soglie_tensione_destroy(int image)
{
    if (!kx1pg::valid(image) || !frames[image])
        return;
    TKX1Frame_soglie_tensione* f = frames[image];
    frames[image] = nullptr;
    for (auto* e : f->edit)
        delete e;
    delete f->frame;
    delete f;
}

void KX1soglie_tensione_show_values(int image)
{
    TKX1Frame_soglie_tensione* f = KX1soglie_tensione_frame(image);
    if (!f)
        return;
    const unsigned line = kx1pg::drive_line();
    const unsigned cls = kx1pg::par(image).drive_options & 3u;
    f->GroupBox_soglie_tensioni_res_fren->setVisible(line != 0);
    const QString v = KX1taglia_voltage_text(line, cls);
    f->Panel_tensione_drive->setText(v.isEmpty() ? QStringLiteral("?????") : v + " ");
    const auto& ranges = line == 0 ? first_line : cls == 0 ? second_class0 : second_high;
    // A value already outside the new range stays as it is; the range holds for the next entry.
    for (int i = 0; i < 6; ++i) {
        f->edit[i]->raw_min = ranges[i][0];
        f->edit[i]->raw_max = ranges[i][1];
        f->edit[i]->show_value();
    }
}

void KX1soglie_tensione_set_texts(int image)
{
    TKX1Frame_soglie_tensione* f = KX1soglie_tensione_frame(image);
    if (!f)
        return;
    ui_set_caption(f->GroupBox_soglie, msg3(t_group));
    ui_set_caption(f->GroupBox_soglie_tensioni_DCBUS, msg3(t_dcbus));
    ui_set_caption(f->GroupBox_soglie_tensioni_res_fren, msg3(t_braking));
    f->Panel_tens_rete->setText(msg3(msg_drive_voltage));
    for (int i = 0; i < 4; ++i)
        f->edit[i]->set_caption_par(image);
    ui_set_caption(f->FlowPanel[4], msg3(t_max_braking) + " [V]");
    ui_set_caption(f->FlowPanel[5], msg3(t_hyst_braking) + " [V]");
}

void KX1soglie_tensione_set_edit_state(std::uint8_t edit_state)
{
    if (TKX1Frame_soglie_tensione* f = frames[0])
        for (auto* e : f->edit)
            e->set_state_color(edit_state);
}

void KX1soglie_tensione_get_size(int image, _Page_Size* size)
{
    if (TKX1Frame_soglie_tensione* f = KX1soglie_tensione_frame(image))
        kx1pg::get_size(f->frame, size);
}
