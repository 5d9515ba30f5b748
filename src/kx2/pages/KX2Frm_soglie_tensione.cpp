// Voltage thresholds page. A reserved page: the tree lists it only with the service
// access, and its handlers refuse to change the drive without it as well.
#include "kx2/pages/KX2Frm_soglie_tensione.h"

#include <QHBoxLayout>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Messaggi.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

using kx2::L;

namespace {
// Edits the voltage thresholds of a drive image and shows a live DC-half value for the connected
// drive. The constructor builds the edits from a table and gives each the same guarded send
// function; on_show then picks the visible groups and narrows the ranges by product line and
// voltage class. The live value needs its object resolved before the timer starts, so on_show does
// both in that order and stops the timer where the value does not apply. The object list and the
// landing variable are file-wide and are accessed under L().data_lock where the link may be using
// them.
constexpr std::size_t OFF_OPTIONS = KX2_OFF(drive_options);

// Ranges at creation.
const KX2page_edit_def edit_defs[7] = {
    {"FlowPanel_tens_max_over_voltage", KX2_OFF(max_over_voltage), 0, 15, 960, 60},
    {"FlowPanel_ist_tens_max_over_voltage", KX2_OFF(over_voltage_hyst), 0, 1, 125, 60},
    {"FlowPanel_tens_min_under_voltage", KX2_OFF(max_under_voltage), 0, 5, 560, 60},
    {"FlowPanel_ist_tens_min_under_voltage", KX2_OFF(under_voltage_hyst), 0, 1, 125, 60},
    {"FlowPanel_tens_max", KX2_OFF(max_braking_voltage), 0, 15, 960, 60},
    {"FlowPanel_ist_tens_max", KX2_OFF(braking_voltage_hyst), 0, 1, 125, 60},
    {"FlowPanel_max_delta_DC_mezzi", KX2_OFF(dc_half_delta_thr), 0, 1, 1000, 60},
};

// The live DC-half delta lands here.
std::int16_t dc_half_landing = 0;
_Obj_Item obj_list[1];

Msg3 txt_dcbus = {"Soglie tensioni DCBUS", "DCBUS Voltage Threshold", "Seuils Tensions DCBUS"};
Msg3 txt_braking = {"Soglie tensioni resistenza frenatura", "Threshold voltages braking resistor",
                    "Tensions de seuil r\xC3\xA9sistance de freinage"};
Msg3 txt_dc_half = {"Delta DC mezzi", "DC half delta", "Delta moiti\xC3\xA9 DC"};

// Sends only with the service access.
void write_reserved(void* field)
{
    if (KX2page_service_access())
        KX2com_write_par_cfg(field);
}

bool dc_half_shown(int image) { return KX2page_line() == 2 && KX2page_voltage_class(image) == 1; }

// Builds the entry on the side and swaps it in under data_lock, so a holder of the lock cannot see
// it half filled. The lock is released before KX2page_resolve is called.
void resolve_list()
{
    _Obj_Item item;
    item.variable = &KX2rt.dc_half_delta;
    item.landing = &dc_half_landing;
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        obj_list[0] = item;
    }
    KX2page_resolve(obj_list, 1);
}

}  // namespace

TKX2Frame_soglie_tensione::TKX2Frame_soglie_tensione(int img)
    : TKX2Frame_page(img, 395, 379, 392, 376, "GroupBox_soglie_tensioni_DCBUS", txt_dcbus)
{
    setObjectName(QStringLiteral("TKX2Frame_soglie_tensione"));
    over_voltage = add_edit(group, edit_defs[0], write_reserved);
    over_hyst = add_edit(group, edit_defs[1], write_reserved);
    under_voltage = add_edit(group, edit_defs[2], write_reserved);
    under_hyst = add_edit(group, edit_defs[3], write_reserved);
    QFrame* row = nullptr;
    QHBoxLayout* line = KX2page_box_row<QHBoxLayout>(group, "Panel_tens_rete_row", &row);
    // Borrows the font of the first edit, so at least one add_edit call must come before this row.
    row->setFont(edits.front()->parent->font());
    ui_set_font_color(row, CL_BLACK);
    Panel_tens_rete = new QLabel(row);
    Panel_tens_rete->setObjectName(QStringLiteral("Panel_tens_rete"));
    line->addWidget(Panel_tens_rete, 1);
    ComboBox_type_tens_rete = new QComboBox(row);
    ComboBox_type_tens_rete->setObjectName(QStringLiteral("ComboBox_type_tens_rete"));
    ComboBox_type_tens_rete->addItems({QStringLiteral("230 V"), QStringLiteral("460 V")});
    // Hidden and left out of the row's layout; the voltage is displayed by Panel_tensione_drive
    // instead.
    ComboBox_type_tens_rete->hide();
    connect(ComboBox_type_tens_rete, &QComboBox::activated, this, [this] { ComboBox_type_tens_reteChange(); });
    Panel_tensione_drive = pagestyle_value_panel(row, "Panel_tensione_drive", 70);
    Panel_tensione_drive->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(Panel_tensione_drive);
    group->layout()->addWidget(row);

    GroupBox_soglie_tensioni_res_fren = add_frame_group("GroupBox_soglie_tensioni_res_fren");
    braking = add_edit(GroupBox_soglie_tensioni_res_fren, edit_defs[4], write_reserved);
    braking_hyst = add_edit(GroupBox_soglie_tensioni_res_fren, edit_defs[5], write_reserved);

    GroupBox_Delta_DC_mezzi = add_frame_group("GroupBox_Delta_DC_mezzi");
    dc_half = add_edit(GroupBox_Delta_DC_mezzi, edit_defs[6], write_reserved);
    QFrame* live = nullptr;
    QHBoxLayout* live_line = KX2page_box_row<QHBoxLayout>(GroupBox_Delta_DC_mezzi, nullptr, &live);
    live->setFont(edits.front()->parent->font());
    ui_set_font_color(live, CL_BLACK);
    Panel_Delta_DC_mezzi_str = new QLabel(live);
    Panel_Delta_DC_mezzi_str->setObjectName(QStringLiteral("Panel_Delta_DC_mezzi_str"));
    live_line->addWidget(Panel_Delta_DC_mezzi_str, 1);
    Panel_Delta_DC_mezzi_dat = pagestyle_value_panel(live, "Panel_Delta_DC_mezzi_dat", 60);
    Panel_Delta_DC_mezzi_dat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    live_line->addWidget(Panel_Delta_DC_mezzi_dat);
    GroupBox_Delta_DC_mezzi->layout()->addWidget(live);
    static_cast<QVBoxLayout*>(Panel_frm->layout())->addStretch(1);

    // Created here but started by on_show through run_timer, as the live value is not shown for
    // every drive.
    Timer_com = add_timer(KX2PAGE_TIMER_MS, [this] { Timer_comTimer(); });
    KX2page_live<TKX2Frame_soglie_tensione>::page[image] = this;
}

void TKX2Frame_soglie_tensione::set_ranges()
{
    const unsigned line = KX2page_line();
    const unsigned cls = KX2page_voltage_class(image);
    if (line == 0) {
        over_voltage->set_range(100, 30);
        over_hyst->set_range(10, 1);
        under_voltage->set_range(80, 5);
        under_hyst->set_range(10, 1);
    } else if (cls == 0) {
        over_voltage->set_range(440, 15);
        over_hyst->set_range(125, 1);
        under_voltage->set_range(280, 5);
        under_hyst->set_range(125, 1);
        // The braking threshold shares the limits of the over-voltage threshold; keep the two in
        // step in both branches.
        braking->set_range(440, 15);
    } else {
        over_voltage->set_range(960, 15);
        over_hyst->set_range(125, 1);
        under_voltage->set_range(560, 5);
        under_hyst->set_range(125, 1);
        braking->set_range(960, 15);
    }
    // Comes last, so the edits are shown again with the new limits already in force.
    show_edits();
}

void TKX2Frame_soglie_tensione::ComboBox_type_tens_reteChange()
{
    if (busy() || !KX2page_service_access())
        return;
    std::uint8_t& b = KX2page_image(image).raw[OFF_OPTIONS];
    // Replaces bits 1-2 of the options byte. Example: 0x01 with index 1 becomes 0x01 | 0x02 =
    // 0x03; bit 0, the voltage fault option of the drive size page, is kept.
    b = std::uint8_t((b & ~0x06u) | ((unsigned(ComboBox_type_tens_rete->currentIndex()) & 3u) << 1));
    // The limits depend on the voltage class, so they are set again after the byte has changed.
    set_ranges();
    if (image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_OPTIONS));
}

// Does nothing on the page of image 1, since the live value belongs to the connected drive. The
// conditions are checked again at each tick because the line or class may have changed since
// on_show.
void TKX2Frame_soglie_tensione::Timer_comTimer()
{
    if (image != 0 || !dc_half_shown(0))
        return;
    if (L().image_flags.load() & IMG_READY) {
        // The lock covers the landing variable and the shown value during the update. It ends with
        // this block, before the poll below.
        std::lock_guard<std::mutex> g(L().data_lock);
        utxgraph_update_value_text(&KX2rt.dc_half_delta, &dc_half_landing, Panel_Delta_DC_mezzi_dat, 2);
    }
    KX2page_poll(obj_list, 1, last_request, obj_list[0].cls);  // the dictionary of its entry
}

void TKX2Frame_soglie_tensione::on_show()
{
    GroupBox_soglie_tensioni_res_fren->setVisible(KX2page_line() != 0);
    GroupBox_Delta_DC_mezzi->setVisible(dc_half_shown(image));
    Panel_tensione_drive->setText(KX2page_voltage_text(image, "?????"));
    // Runs for image 1 too and also refreshes the edits, so no separate show_edits call is needed
    // here.
    set_ranges();
    if (image == 0 && dc_half_shown(0)) {
        resolve_list();
        // Shows the value held so far until the first timer tick brings a newer one.
        Panel_Delta_DC_mezzi_dat->setText(QString::number(KX2rt.dc_half_delta));
        run_timer(true);
    } else {
        run_timer(false);
        // With the timer stopped an old number would stay on display as if it were live, so dashes
        // replace it.
        Panel_Delta_DC_mezzi_dat->setText(QStringLiteral("-----"));
    }
}

void TKX2Frame_soglie_tensione::on_texts()
{
    GroupBox_soglie_tensioni_res_fren->setTitle(msg3(txt_braking));
    GroupBox_Delta_DC_mezzi->setTitle(msg3(txt_dc_half));
    Panel_tens_rete->setText(msg3(msg_drive_voltage));
    caption_edits();
    Panel_Delta_DC_mezzi_str->setText(msg3(txt_dc_half) + QStringLiteral(" [V]"));
}

void TKX2Frame_soglie_tensione::show_edit_state(std::uint8_t edit_state)
{
    Filling guard(this);
    colour_edits(edit_state);
}

TKX2Frame_soglie_tensione* KX2soglie_tensione_frame(int image) { return KX2page_get<TKX2Frame_soglie_tensione>(image); }
