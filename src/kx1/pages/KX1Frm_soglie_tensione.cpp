// KX1 voltage-threshold page.
#include "kx1/pages/KX1Frm_soglie_tensione.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/Pagerows.h"
#include "core/Messaggi.h"
#include "kx1/blocks/KX1pagedesc.h"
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
// Ranges [min, max]: at creation, and by drive line and voltage class.
constexpr double first_line[6][2] = {{30, 100}, {1, 10}, {5, 80}, {1, 10}, {15, 960}, {1, 125}};
// Entry k belongs to threshold_edit(k): a threshold, then its hysteresis, three times over. Class
// 0 lowers the over-voltage maximum from 960 to 440 and the under-voltage maximum from 560 to 280.
constexpr double second_class0[6][2] = {{15, 440}, {1, 125}, {5, 280}, {1, 125}, {15, 960}, {1, 125}};
// Used for classes 1 to 3 of the second line. The limits equal those in rows, so keep the two in
// step.
constexpr double second_high[6][2] = {{15, 960}, {1, 125}, {5, 560}, {1, 125}, {15, 960}, {1, 125}};

constexpr Pagerow edit(const char* host, std::uint16_t offset, double min, double max)
{
    return pagerow_edit(host, offset, min, max, 0, 60, 0);
}
// Maps edit k to its place in rows, where group and end markers count too: edit 4 is rows[7].
// Adding or moving a row shifts these numbers, and without a matching change here the ranges and
// captions would go to the wrong edits.
constexpr int EDIT_ROWS[6] = {1, 2, 3, 4, 7, 8};
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Group, .host = "GroupBox_soglie_tensioni_DCBUS", .text = t_dcbus},
    edit("FlowPanel_tens_max_over_voltage", KX1_OFF(max_over_voltage), 15, 960),
    edit("FlowPanel_ist_tens_max_over_voltage", KX1_OFF(over_voltage_hyst), 1, 125),
    edit("FlowPanel_tens_min_under_voltage", KX1_OFF(max_under_voltage), 5, 560),
    edit("FlowPanel_ist_tens_min_under_voltage", KX1_OFF(under_voltage_hyst), 1, 125),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_soglie_tensioni_res_fren", .text = t_braking},
    edit("FlowPanel_tens_max", KX1_OFF(max_braking_voltage), 15, 960),
    edit("FlowPanel_ist_tens_max", KX1_OFF(braking_voltage_hyst), 1, 125),
    {.kind = Rowkind::End},
};
constexpr Pagedesc page_desc = kx1_desc("KX1Frame_soglie_tensione", "GroupBox_soglie", t_group, rows);
}  // namespace

KX1soglie_tensione_page::KX1soglie_tensione_page(int image) : Descpage(page_desc, image)
{
    auto* row = new QHBoxLayout;
    // Index 0 puts the voltage line above the groups already built by the Descpage constructor, so
    // this has to follow the base construction.
    static_cast<QVBoxLayout*>(title_group()->layout())->insertLayout(0, row);
    Panel_tens_rete = kx1pg::value_panel(title_group(), "Panel_tens_rete", 150);
    Panel_tensione_drive = kx1pg::value_panel(title_group(), "Panel_tensione_drive", 90);
    row->addWidget(Panel_tens_rete);
    row->addWidget(Panel_tensione_drive);
    row->addStretch(1);
    // The voltage row comes first in the page, before the groups of the rows.
    for (QWidget* w : {Panel_tens_rete, Panel_tensione_drive})
        w->stackUnder(host(rows[0].host));
    // The cast is unchecked and relies on the row of this name being a group row.
    GroupBox_soglie_tensioni_res_fren = static_cast<QGroupBox*>(host("GroupBox_soglie_tensioni_res_fren"));
}

MemoUpDwx<std::uint16_t>* KX1soglie_tensione_page::threshold_edit(int k) const
{
    // Gives null for k outside 0 to 5. The calls in on_show stay inside that range and do not test
    // the result.
    return k >= 0 && k < 6 ? edit<std::uint16_t>(EDIT_ROWS[k]) : nullptr;
}

Upanel* KX1soglie_tensione_page::threshold_panel(int k) const
{
    return k >= 0 && k < 6 ? static_cast<Upanel*>(host(rows[EDIT_ROWS[k]].host)) : nullptr;
}

void KX1soglie_tensione_page::on_show()
{
    const unsigned line = kx1pg::drive_line();
    const unsigned cls = kx1pg::par(image()).drive_options & 3u;
    GroupBox_soglie_tensioni_res_fren->setVisible(line != 0);
    const QString v = KX1taglia_voltage_text(line, cls);
    Panel_tensione_drive->setText(v.isEmpty() ? QStringLiteral("?????") : v + " ");
    const auto& ranges = line == 0 ? first_line : cls == 0 ? second_class0 : second_high;
    // A value already outside the new range stays as it is; the range holds for the next entry.
    for (int k = 0; k < 6; ++k) {
        MemoUpDwx<std::uint16_t>* e = threshold_edit(k);
        e->raw_min = ranges[k][0];
        e->raw_max = ranges[k][1];
        e->show_value();
    }
    on_texts();  // the braking rows keep their own captions
}

void KX1soglie_tensione_page::on_texts()
{
    Panel_tens_rete->setText(msg3(msg_drive_voltage));
    // Panels 4 and 5 are the braking threshold and its hysteresis, the only rows whose captions
    // are set here.
    ui_set_caption(threshold_panel(4), msg3(t_max_braking) + " [V]");
    ui_set_caption(threshold_panel(5), msg3(t_hyst_braking) + " [V]");
}

Vpage* KX1soglie_tensione_make(const _Page_Node*, int image) { return new KX1soglie_tensione_page(image); }
