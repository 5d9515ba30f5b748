// CANopen (and EtherCAT) DS402 positioner page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Position.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

#include "controls/Pagestyle.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "platform/Ucontrols.h"

namespace {
// Each text triple is ordered Italian, English, French.
const char* const txt_tab_position[3] = {"Posizione", "Position", "Position"};
const char* const txt_tab_data[3] = {"Dati", "Data", "Donn\u00e9es"};
// One triple per item. The order of the triples has to match KX2pos_profile_item and
// KX2pos_profile_value, which put -1, 0 and 3 at items 0, 1 and 2.
const char* const items_profile[3 * 3] = {
    "[-1] Rampa lineare(limit.)", "[-1] Linear ramp(limit)", "[-1] Linear ramp(limit)",
    "[ 0] Rampa lineare",         "[ 0] Linear ramp",        "[ 0] Linear ramp",
    "[ 3] Jerk-rampe limitate",   "[ 3] Jerk-limited ramp",  "[ 3] Jerk-limited ramp",
};
const char* const items_rounding[2 * 3] = {"Jerk", "Jerk", "Jerk", "Tempo", "Time", "Temps"};
// Doubles hold every 32-bit integer exactly, so 4294967295 arrives at the unsigned rows without
// wrapping.
constexpr double MAX_U32 = 4294967295.0, MAX_I32 = 2147483647.0;

// A pick of the item already shown changes and writes nothing.
constexpr Pagerow on_change(Pagerow r)
{
    // ORed in, so the flags already set by KX2fb_combo_row stay.
    r.flags |= ROW_PICK_CHANGE;
    return r;
}
// The rounding mode (bit 2 of the flag byte), its caption the byte's index; a poll
// takes the drive's whole byte.
constexpr Pagerow rounding_row()
{
    // The two items stand for the two states of bit 2 (mask 0x04). The remaining bits of the byte
    // belong to other switches, such as the input x on bit 3.
    Pagerow r = KX2fb_combo_row("Panel_rounding_mode", "ComboBox_pos_jerk_time", KX2POS_OFF_FLAGS, Valtype::U8, 90,
                                items_rounding, 2);
    r.bit = KX2POS_BIT_ROUNDING_TIME;
    r.text = kx2text::rounding_mode;
    // A plain assignment, unlike the OR in on_change: flags from KX2fb_combo_row are dropped, so
    // each flag the row needs must stand in this list.
    r.flags = ROW_POLL | ROW_VALUE_COLOUR | ROW_BIT | ROW_INDEX_CAPTION | ROW_WHOLE | ROW_PICK_CHANGE;
    return r;
}
constexpr Pagerow live_row(const char* caption, const char* value, void* var, void* landing)
{
    return KX2fb_live_row(caption, value, var, landing, Valtype::I32, ROW_FILE_DASH);
}

// Each sheet has its read group; the live values below the sheets are read with either.
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Sheet, .host = "TabSheet_pos_dat", .ctl = "PageControl_pos", .text = txt_tab_position},
    on_change(KX2fb_combo_row("Panel_pos_motion_profile_type", "ComboBox_pos_type_profilo", 7138, Valtype::I16, 230,
                              items_profile, 3, &KX2pos_profile_item, &KX2pos_profile_value)),
    KX2fb_edit_row("FlowPanel_pos_rif", 1728, Valtype::I32, 0, -MAX_I32, MAX_I32, 110),
    KX2fb_edit_row("FlowPanel_pos_speed", 1732, Valtype::U32, 0, 1, MAX_U32, 110),
    KX2fb_edit_row("FlowPanel_pos_accel", 1736, Valtype::U32, 0, 1, MAX_U32, 110),
    KX2fb_edit_row("FlowPanel_pos_decel", 1740, Valtype::U32, 0, 1, MAX_U32, 110),
    {.kind = Rowkind::Group, .host = "GroupBox_rounding", .text = kx2text::rounding},
    /* 7 */ rounding_row(),
    KX2fb_edit_row("FlowPanel_pos_jerk", 1744, Valtype::U32, 0, 1, MAX_I32, 110),
    KX2fb_edit_row("FlowPanel_pos_time_smooth", 1786, Valtype::U16, 0, 1, 65535, 110),
    {.kind = Rowkind::End},
    {.kind = Rowkind::End},
    {.kind = Rowkind::Sheet, .host = "TabSheet_pos_view", .text = txt_tab_data},
    live_row("Panel_pos_deman_value_str", "Panel_pos_deman_value_dat", &KX2rt.can_6062, &KX2rt.can_6062_l),
    live_row("Panel_pos_deman_value_inc_str", "Panel_pos_deman_value_inc_dat", &KX2rt.can_60fc, &KX2rt.can_60fc_l),
    live_row("Panel_pos_mis_inc_str", "Panel_pos_mis_inc_dat", &KX2rt.can_6063, &KX2rt.can_6063_l),
    {.kind = Rowkind::End},
    KX2fb_pos_mis_row,
    KX2fb_pos_error_row,
    live_row("Panel_velocity_offset_str", "Panel_velocity_offset_dat", &KX2rt.can_60b1, &KX2rt.can_60b1_l),
};
constexpr Pagedesc page_desc =
    KX2fb_page("TKX2Frame_CanDS402_Position", "GroupBox_DS402_Position", kx2text::positioner, 600, 560, rows,
               pagedesc_count(rows), &KX2fb_coe_bus, Kx2fb_reads{.list_class = KX2FB_DICT_DS402, .sheet_groups = true});

// Index into rows, counted from 0 with the Sheet, Group and End entries included. A row added
// ahead of rounding_row() shifts it, and the constructor's unchecked cast to Parcombo would then
// hit another kind of control.
constexpr int ROUNDING_ROW = 7;

// The flag byte in hex at the left of the rounding combo, following its picks and polls.
class Position_page : public Descpage {
public:
    // The base constructor has to come first: the body looks up hosts by name and the combo by row
    // index, all built from page_desc.
    explicit Position_page(int image) : Descpage(page_desc, image)
    {
        // The stretch goes after the last row and takes the spare height, which keeps the rows at
        // the top of each sheet.
        for (const char* sheet : {"TabSheet_pos_dat", "TabSheet_pos_view"})
            static_cast<QBoxLayout*>(host(sheet)->layout())->addStretch(1);
        auto* rounding = static_cast<Parcombo*>(control(ROUNDING_ROW));
        auto* panel = static_cast<Upanel*>(host("Panel_rounding_mode"));
        flags_hex_ = KX2fb_add_right_panel(panel, "Panel_flgx_pos_jerk_time", 50);
        // Connected after the page's own pick handler: the byte is stored by then.
        connect(rounding->box, qOverload<int>(&QComboBox::activated), this, [this] { show_flags(); });
    }

protected:
    // A pick refreshes the text through the signal; showing the page and each tick cover changes
    // that come without one, such as a polled byte.
    void on_show() override { show_flags(); }
    void on_tick() override { show_flags(); }

private:
    void show_flags()
    {
        // Read from the field and not from the combo, which knows only bit 2. With 0x0C stored,
        // for example, the text also covers bit 3.
        const QString text = parctl_hex(parctl_read(control(ROUNDING_ROW)->field(), Valtype::U8), Valtype::U8);
        // Ticks come again and again with the same byte; the comparison leaves the label alone
        // then.
        if (flags_hex_->text() != text)
            flags_hex_->setText(text);
    }
    // Set in the constructor; show_flags() uses it without a null check.
    QLabel* flags_hex_ = nullptr;
};
}  // namespace

// For example 3 gives item 2, while 5 gives -1.
int KX2pos_profile_item(int value) { return value == -1 ? 0 : value == 0 ? 1 : value == 3 ? 2 : -1; }
// Inverse of KX2pos_profile_item for items 0 to 2 only. Item 1 and anything out of range give 0,
// so a value such as 5 does not survive the round trip: it becomes item -1, and that becomes 0.
int KX2pos_profile_value(int item) { return item == 0 ? -1 : item == 2 ? 3 : 0; }

Vpage* KX2can_position_make(const _Page_Node*, int image) { return new Position_page(image); }
