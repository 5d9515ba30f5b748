// Modbus ramps page.
#include "kx2/fieldbus/KX2Frm_mdb_speed_rampe.h"

#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Pagerows.h"
#include "controls/Pagestyle.h"
#include "kx2/blocks/Kx2blocks_view.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"

namespace {
// Builds the ramps page from a row table and keeps a drawing of the speed profile in step with the
// parameter image. The table ties controls to byte offsets in the image, and the constructor then
// picks the built controls out by row index and moves a few widgets. on_show records the current
// ramp values as a baseline; on_tick compares the image with it through change_watch, which brings
// the affected sheet forward. Showing a sheet, a detected change and a click on the S-shape box
// all end in draw(), which works from the shared `drawing` record plus the jerk and S bit in the
// image.
constexpr std::uint16_t OFF_ACC_CW = 1568, OFF_DEC_CW = 1572, OFF_ACC_CCW = 1576, OFF_DEC_CCW = 1580, OFF_JERK = 1584,
                        OFF_FLAGS = 1590;
constexpr std::uint8_t BIT_RAMPS = 3, BIT_S = 4;

const char* const title[3] = {"Rampe", "Ramps", "Rampes"};
const char* const txt_cw[3] = {"CW", "CW", "CW"};
const char* const txt_ccw[3] = {"CCW", "CCW", "CCW"};
const char* const txt_type_s[3] = {"Tipo S", "Type S", "Type S"};
const char* const txt_enable_s[3] = {"Abilita Rampe S", "Enable Ramp S", "Activer Rampes S"};
const char* const txt_enable[3] = {"Abilita Rampe", "Enable Ramp", "Activer Rampes"};

// A ramp, polled as its two registers, the low word first.
constexpr Pagerow ramp(const char* host, std::uint16_t offset, double min)
{
    // The upper limit is 2^31 - 1 although the value is read as unsigned 32-bit, so the upper half
    // of the range cannot be entered.
    Pagerow r = pagerow_edit(host, offset, min, 2147483647.0, 0, 100, ROW_POLL | ROW_REG_PAIR, Valtype::U32);
    return r;
}
// A bit of the flag word. The word is shared with the speed pages and the fieldbus master:
// a poll takes the drive's whole word, so that a click writes the drive's other bits.
constexpr Pagerow flag(const char* host, const char* box, const char* on_off, const char* hex, std::uint8_t bit,
                       const char* const* text)
{
    return pagerow_check(host, box, on_off, hex, OFF_FLAGS, bit, text,
                         ROW_INDEX_CAPTION | ROW_VALUE_COLOUR | ROW_WHOLE);
}

constexpr Pagerow rows[] = {
    {.kind = Rowkind::Sheet, .host = "TabSheet_rampe_CW", .ctl = "PageControl_rampe", .text = txt_cw},
    ramp("FlowPanel_accel_cw", OFF_ACC_CW, 1),
    ramp("FlowPanel_decel_cw", OFF_DEC_CW, 1),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Sheet, .host = "TabSheet_rampe_CCW", .text = txt_ccw},
    ramp("FlowPanel_accel_ccw", OFF_ACC_CCW, 1),
    ramp("FlowPanel_decel_ccw", OFF_DEC_CCW, 1),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Sheet, .host = "TabSheet_rampe_S", .text = txt_type_s},
    flag("Panel_enable_rampe_S", "CheckBox_enable_rampe_S", "Panel_enable_rampe_S_on_off",
         "Panel_par_cm_vel_flg_dat_enable_rampe_S", BIT_S, txt_enable_s),
    ramp("FlowPanel_jerk", OFF_JERK, 2),
    {.kind = Rowkind::End},
    // Below the title group (moved there when the page is built).
    flag("Panel_enable_rampe", "CheckBox_enable_rampe", "Panel_enable_rampe_on_off",
         "Panel_par_cm_vel_flg_dat_enable_rampe", BIT_RAMPS, txt_enable),
};
// Positions in rows[], with the Sheet and End entries counted: the CCW sheet is entry 4, so its
// acceleration is 5. Adding or moving a row means renumbering these, as the poll list and the
// unchecked casts in the constructor depend on them.
constexpr int ROW_ACC_CW = 1, ROW_DEC_CW = 2, ROW_ACC_CCW = 5, ROW_DEC_CCW = 6, ROW_S = 9, ROW_JERK = 10,
              ROW_RAMPS = 12;
// The ramps, the jerk, then the flag word once.
constexpr std::uint8_t poll[] = {ROW_ACC_CW, ROW_DEC_CW, ROW_ACC_CCW, ROW_DEC_CCW, ROW_JERK, ROW_S};
constexpr Pagedesc page_desc =
    KX2fb_plain_page("TKX2Frame_mdb_speed_rampe", "GroupBox_rampe", title, 430, 520, rows, pagedesc_count(rows),
                     Kx2fb_reads{.poll_rows = poll, .poll_count = std::uint8_t(std::size(poll))});

std::uint32_t u32(int image, std::size_t offset)
{
    return std::uint32_t(parctl_read(KX2page_image(image).raw + offset, Valtype::U32));
}

bool flag_on(int image, unsigned bit)
{
    // With the flag word at 0018h, bit 4 gives 18h >> 4 = 1, so true; at 0008h the shift leaves 0,
    // so false.
    return (parctl_read(KX2page_image(image).raw + OFF_FLAGS, Valtype::U16) >> bit) & 1u;
}
}  // namespace

TKX2Frame_mdb_speed_rampe::TKX2Frame_mdb_speed_rampe(int img) : Descpage(page_desc, img)
{
    PageControl_rampe = findChild<QTabWidget*>(QStringLiteral("PageControl_rampe"));
    accel_cw = edit<std::uint32_t>(ROW_ACC_CW);
    decel_cw = edit<std::uint32_t>(ROW_DEC_CW);
    accel_ccw = edit<std::uint32_t>(ROW_ACC_CCW);
    decel_ccw = edit<std::uint32_t>(ROW_DEC_CCW);
    jerk = edit<std::uint32_t>(ROW_JERK);
    // The cast is unchecked: ROW_S and ROW_RAMPS must stay check box rows.
    CheckBox_enable_rampe_S = static_cast<Parcheck*>(control(ROW_S))->box;
    CheckBox_enable_rampe = static_cast<Parcheck*>(control(ROW_RAMPS))->box;
    for (const char* sheet : {"TabSheet_rampe_CW", "TabSheet_rampe_CCW", "TabSheet_rampe_S"})
        static_cast<QVBoxLayout*>(host(sheet)->layout())->addStretch(1);
    // The ramps switch sits below the title group, the drawing in it below the sheets.
    QWidget* ramps = control(ROW_RAMPS)->host();
    // The row leaves the title group's layout before it gets its new parent, so that it is never
    // managed by two layouts. The drawing is added to the group afterwards and so lands below the
    // sheets.
    title_group()->layout()->removeWidget(ramps);
    ramps->setParent(panel());
    panel()->layout()->addWidget(ramps);
    Image_ramp = new Uimage(title_group());
    Image_ramp->setObjectName(QStringLiteral("Image_ramp"));
    Image_ramp->setFixedSize(375, 211);
    KX2fb_add_widget_row(title_group(), Image_ramp);
    connect(CheckBox_enable_rampe, &QCheckBox::clicked, this, [this] {
        if (!filling())
            KX2blk_refresh_control();
    });
    // The S shape alters the whole profile, so the emphasis on a single segment is dropped. draw()
    // takes the S bit from the image, not from the check box.
    connect(CheckBox_enable_rampe_S, &QCheckBox::clicked, this, [this] {
        if (filling())
            return;
        drawing.emphasis = 0;
        draw();
    });
    connect(PageControl_rampe, &QTabWidget::currentChanged, this, [this](int i) { sheet_shown(i); });
    kx2style_fit(this, panel());
}

// Acceleration, deceleration, direction and emphasis come from `drawing`, so they must be set
// before the call; the jerk and the S bit are read from the image on each call.
void TKX2Frame_mdb_speed_rampe::draw()
{
    KX2mdb_draw_ramp(Image_ramp->picture(), drawing.acc, drawing.dec, u32(image(), OFF_JERK), drawing.emphasis,
                     drawing.direction, flag_on(image(), BIT_S));
    Image_ramp->update();
}

// Compares the five image values with those last seen. A result of 0 means no change, 1 or 2 names
// the CW or CCW sheet (index 0 or 1), and a higher one redraws without changing the sheet.
void TKX2Frame_mdb_speed_rampe::change_watch()
{
    const int img = image();
    const int changed = KX2mdb_ramp_check(drawing, {u32(img, OFF_ACC_CW), u32(img, OFF_DEC_CW), u32(img, OFF_ACC_CCW),
                                                    u32(img, OFF_DEC_CCW), u32(img, OFF_JERK)});
    if (changed == 0)
        return;
    if (changed < 3 && PageControl_rampe->currentIndex() != changed - 1) {
        // Without the blocker the tab change would run sheet_shown, which clears the emphasis that
        // the drawing below is meant to show.
        const QSignalBlocker block(PageControl_rampe);
        PageControl_rampe->setCurrentIndex(changed - 1);
    }
    draw();
}

void TKX2Frame_mdb_speed_rampe::sheet_shown(int index)
{
    // Index 0 gives direction 1 with the CW ramps, index 1 gives direction 2 with the CCW ramps.
    // The S sheet (2) has no direction of its own, so the drawing keeps the ramps and direction it
    // had.
    if (index < 2) {
        drawing.direction = std::uint8_t(index + 1);
        drawing.acc = u32(image(), index == 0 ? OFF_ACC_CW : OFF_ACC_CCW);
        drawing.dec = u32(image(), index == 0 ? OFF_DEC_CW : OFF_DEC_CCW);
    }
    drawing.emphasis = 0;
    draw();
}

void TKX2Frame_mdb_speed_rampe::on_tick()
{
    // The word comes in with the S-shape check box's poll, which shows both check boxes;
    // while that row is not shown the word is taken here.
    if (page_refresh_allowed(KX2)) {
        bool taken;
        {
            // The lock covers just the taking of the word; the check boxes are refreshed after it
            // is released.
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            taken = KX2page_take_field(OFF_FLAGS);
        }
        if (taken) {
            Filling guard(this);
            control(ROW_RAMPS)->show_value();
            control(ROW_S)->show_value();
        }
    }
    if (kx2::L().image_flags.load() & IMG_READY)
        change_watch();
}

void TKX2Frame_mdb_speed_rampe::on_show()
{
    KX2mdb_ramp_draw& d = drawing;
    // Sets the baseline for change_watch, so that ramp values changed while the page was hidden
    // are not reported as a fresh change on the next tick.
    d.seen_cw_acc = u32(image(), OFF_ACC_CW);
    d.seen_cw_dec = u32(image(), OFF_DEC_CW);
    d.seen_ccw_acc = u32(image(), OFF_ACC_CCW);
    d.seen_ccw_dec = u32(image(), OFF_DEC_CCW);
    {
        // currentChanged is not emitted when sheet 0 is already current, so sheet_shown(0) is
        // called directly below; the blocker prevents a second run when the index does change.
        const QSignalBlocker block(PageControl_rampe);
        PageControl_rampe->setCurrentIndex(0);
    }
    sheet_shown(0);
}

Vpage* KX2mdb_speed_rampe_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_speed_rampe(image); }
