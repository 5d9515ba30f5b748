// Modbus cam engaging page.
#include "kx2/fieldbus/KX2Frm_mdb_cam_agg.h"

#include <QComboBox>
#include <QTabWidget>

#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"

namespace {
// Builds the cam engagement page from a table of rows: a combo for the engagement type and one
// sheet of data for each of its three types. Descpage handles the fields from that description,
// and Agg_page adds just the switching of the sheets. show_sheet() reads the type from the image
// when the page is shown, on each tick and after a choice in the combo, so a type changed by the
// drive also brings up its sheet.
const char* const title[3] = {"Aggancio camma", "Cam engagement", "Cam engagement"};
const char* const txt_type[3] = {"Tipo aggancio", "Engagement type", "Engagement type"};
const char* const txt_in_phase[3] = {"Aggancio in fase", "Engagement in phase", "Engagement in phase"};
const char* const txt_in_ramp[3] = {"Aggancio in rampa", "Engagement in ramp", "Engagement de le rampe"};
const char* const items_type[9] = {"Immediato",    "Immediate", "Immediate", "Fase master", "Master phase",
                                   "Master phase", "In rampa",  "On ramp",   "On ramp"};

constexpr std::uint16_t OFF_TYPE = 3168;
constexpr double MAX_PHASE = 4194303.0;

// Each 32-bit value is polled as its two registers, the low word first.
constexpr Pagerow phase_edit(const char* host, std::uint16_t offset, double min)
{
    // The fields are 32 bits wide, so their offsets in the table lie four bytes apart, from 3116
    // to 3128.
    Pagerow r = KX2fb_edit_row(host, offset, Valtype::U32, 0, min, MAX_PHASE, 0);
    r.flags |= ROW_REG_PAIR;
    return r;
}

// The engagement type picks the sheet of its data under it (the tabs are hidden).
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Combo,
     .host = "Panel_modo_aggancio",
     .ctl = "ComboBox_modo_aggancio",
     .offset = OFF_TYPE,
     .width = 160,
     .text = txt_type,
     .items = items_type,
     .item_count = 3,
     .flags = ROW_POLL | ROW_INDEX_CAPTION | ROW_VALUE_COLOUR},
    {.kind = Rowkind::Sheet, .host = "TabSheet_agg_immediato", .ctl = "PageControl_modo_agg"},
    {.kind = Rowkind::End},
    {.kind = Rowkind::Sheet, .host = "TabSheet_agg_in_fase"},
    {.kind = Rowkind::Group, .host = "GroupBox_aggancio_in_fase", .text = txt_in_phase},
    phase_edit("FlowPanel_fase_start", 3116, 0),
    {.kind = Rowkind::End},
    {.kind = Rowkind::End},
    {.kind = Rowkind::Sheet, .host = "TabSheet_agg_in_rampa"},
    {.kind = Rowkind::Group, .host = "GroupBox_aggancio_in_rampa", .text = txt_in_ramp},
    phase_edit("FlowPanel_fase_start_agg", 3120, 0),
    phase_edit("FlowPanel_spazio_agg_master", 3124, 1000),
    phase_edit("FlowPanel_spazio_agg_slave", 3128, 1000),
    {.kind = Rowkind::End},
    {.kind = Rowkind::End},
};
// Index of the type combo in rows. It must follow the combo if rows are inserted above it, because
// the constructor casts this control to Parcombo without a check.
constexpr int ROW_TYPE = 0;
constexpr Pagedesc agg_desc = KX2fb_page("TKX2Frame_mdb_cam_agg", "GroupBox_camma_aggancio", title, 520, 330, rows,
                                         pagedesc_count(rows), &KX2fb_mdb_bus, Kx2fb_reads{.first_read_waits = true});

class Agg_page : public Descpage {
public:
    explicit Agg_page(int image) : Descpage(agg_desc, image)
    {
        sheets_ = KX2fb_value_sheets(this, "PageControl_modo_agg");
        auto* type = static_cast<Parcombo*>(control(ROW_TYPE));
        // Qt emits activated for a choice by the user, not for an index set by code; the tick
        // covers the latter.
        connect(type->box, qOverload<int>(&QComboBox::activated), this, [this] { show_sheet(); });
    }

protected:
    void on_show() override { show_sheet(); }
    void on_tick() override { show_sheet(); }

private:
    // The sheet of the engagement type of the image (another value keeps the shown one).
    void show_sheet()
    {
        const std::int64_t type = parctl_read(control(ROW_TYPE)->field(), Valtype::U16);
        // The value is used directly as the sheet index, so the sheets must stay in the order of
        // the combo items: 0 immediate, 1 in phase, 2 on ramp. A value of 3 changes nothing.
        if (type >= 0 && type <= 2)
            sheets_->setCurrentIndex(int(type));
    }

    QTabWidget* sheets_ = nullptr;
};
}  // namespace

Vpage* KX2mdb_cam_agg_make(const _Page_Node*, int image) { return new Agg_page(image); }
