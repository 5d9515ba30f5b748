// DS301 alarm store page.
#include "kx2/fieldbus/KX2Frm_CanDS301_Emerg_Store.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <cstring>
#include <iterator>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "kx2/fieldbus/KX2Frm_CanDS301.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "model/Kx2tables.h"
#include "platform/Uix.h"

using kx2::L;

namespace {

// The error field is eight 32-bit entries, 6476 to 6507, with the number of errors directly behind
// at 6508. The error code lies apart from them at 7086.
constexpr std::size_t OFF_ERROR_REGISTER = 6472, OFF_ERROR_FIELD = 6476, OFF_NUMBER_ERRORS = 6508,
                      OFF_ERROR_CODE = 7086;
// Used for the grid's row limit and for the size of the block copied in on_tick, so it must agree
// with the eight entry offsets in POLLED.
constexpr int ENTRIES = 8;

// The object list: error register, error code, number of errors, the eight entries.
constexpr std::size_t POLLED[11] = {OFF_ERROR_REGISTER,   OFF_ERROR_CODE,       OFF_NUMBER_ERRORS,
                                    OFF_ERROR_FIELD,      OFF_ERROR_FIELD + 4,  OFF_ERROR_FIELD + 8,
                                    OFF_ERROR_FIELD + 12, OFF_ERROR_FIELD + 16, OFF_ERROR_FIELD + 20,
                                    OFF_ERROR_FIELD + 24, OFF_ERROR_FIELD + 28};

Msg3 txt_alarms = {"DS301 Allarmi", "DS301 Alarms", "DS301 Alarmes"};
Msg3 txt_list = {"Lista Allarmi", "Pre-defined Error Field", "Liste des alarmes"};

// The title is set only while the image's fieldbus has the page's objects.
constexpr Pagedesc page_desc = KX2fb_hand_page("TKX2Frame_CanDS301_Emerg_Store", "GroupBox_DS301_alarm", nullptr, 560,
                                               480, KX2FB_DICT_DS402, KX2fb_coe_bus);

QString dashes() { return QStringLiteral("-----"); }

// Pads with zeros to at least `digits` and adds the suffix after upper-casing, so it stays a small
// h: 0x1a with four digits gives 001Ah.
QString hex_of(std::uint32_t v, int digits)
{
    return QStringLiteral("%1").arg(v, digits, 16, QChar('0')).toUpper() + "h";
}

// Rows count from 1: row 3 reads 6476 + 4 * 2 = 6484. Row 0 must not be passed, because row - 1
// would wrap in the unsigned cast. Always reads image 0.
std::uint32_t entry(int row)
{
    return KX2rt_get<std::uint32_t>(KX2page_image(0).raw + OFF_ERROR_FIELD + 4 * std::size_t(row - 1));
}

}  // namespace

// For 0x23100005 the code looked up is 0x2310; the lower half plays no part in the name.
QString KX2ds301_emcy_alarm(std::uint32_t e)
{
    const auto code = std::uint16_t(e >> 16);
    if (code == 0)
        return {};  // no EMCY code (the tables' unused slots hold 0 too)
    const int a = KX2can_emcy_to_alarm(code);
    // Covers a code without an alarm as well as an index beyond the name table, so the array
    // access below stays within its bounds.
    if (a < 0 || a >= int(std::size(msg_alarm_names)))
        return {};
    return QString::fromUtf8(msg_alarm_names[a][set_language()]);
}

// Builds the register and code rows, then the list box with the clear button, the error count and
// the grid. The texts that depend on language are set in on_texts, except the button's, which is
// fixed here.
TKX2Frame_CanDS301_Emerg_Store::TKX2Frame_CanDS301_Emerg_Store(int img) : Descpage(page_desc, img)
{
    QGroupBox* group = GroupBox_DS301_alarm = title_group();
    Panel_can_error_register_dat = KX2fb_add_value_row(group, "Panel_can_error_register_str",
                                                       "Panel_can_error_register_dat", &Panel_can_error_register_str);
    Panel_can_error_code_dat =
        KX2fb_add_value_row(group, "Panel_can_error_code_str", "Panel_can_error_code_dat", &Panel_can_error_code_str);
    GroupBox_can_alarm_lis = KX2fb_add_box(group, "GroupBox_can_alarm_lis");
    // The button sits in a bar of its own with a stretch after it, which keeps it at the left and
    // stops it from filling the row.
    ControlBar_mem_alarm = new QWidget(GroupBox_can_alarm_lis);
    ControlBar_mem_alarm->setObjectName(QStringLiteral("ControlBar_mem_alarm"));
    auto* bar = new QHBoxLayout(ControlBar_mem_alarm);
    bar->setContentsMargins(0, 0, 0, 0);
    BitBtn_canc_mem_alarm = new QPushButton(QStringLiteral("Canc. Mem Alarm"), ControlBar_mem_alarm);
    BitBtn_canc_mem_alarm->setObjectName(QStringLiteral("BitBtn_canc_mem_alarm"));
    BitBtn_canc_mem_alarm->setFont(ui_arial_px(14));
    bar->addWidget(BitBtn_canc_mem_alarm);
    bar->addStretch(1);
    KX2fb_add_widget_row(GroupBox_can_alarm_lis, ControlBar_mem_alarm);
    Panel_can_number_errors_dat = KX2fb_add_value_row(GroupBox_can_alarm_lis, "Panel_can_number_errors_str",
                                                      "Panel_can_number_errors_dat", &Panel_can_number_errors_str);
    for (QLabel* l : {Panel_can_error_register_dat, Panel_can_error_code_dat, Panel_can_number_errors_dat})
        l->setStyleSheet(QStringLiteral("background-color: white;"));
    // Nine rows are the title row and the eight entries.
    StringGrid_alarm = new Can_grid(GroupBox_can_alarm_lis, "StringGrid_alarm", {20, 101, 227}, 9, 20);
    StringGrid_alarm->setFont(ui_arial_px(13));
    // The grid asks for its cells through this callback, so redraw() is all the other methods need
    // to call after the entries, language or edit state change.
    StringGrid_alarm->cell = [this](int c, int r) { return alarm_cell(c, r); };
    KX2fb_add_widget_row(GroupBox_can_alarm_lis, StringGrid_alarm);
    connect(BitBtn_canc_mem_alarm, &QPushButton::clicked, this, [this] { BitBtn_canc_mem_alarmClick(); });
    kx2style_fit(this, panel());
    for (std::size_t offset : POLLED)
        add_rt_poll(KX2page_image(0).raw + offset, KX2page_landing(offset));
}

// Entries are read only for image 0 with a connected drive. In every other case the entry is 0 and
// `live` is false, and ds301_alarm_cell decides what to show from that.
Can_cell TKX2Frame_CanDS301_Emerg_Store::alarm_cell(int col, int row) const
{
    if (row > ENTRIES)
        return {};
    const bool live = KX2fb_connected() && image() == 0;
    // The row test keeps the title row away from entry(), which needs rows from 1 up. Rows above
    // the eighth have already returned.
    const std::uint32_t e = live && row > 0 ? entry(row) : 0;
    return ds301_alarm_cell(col, row, live, e, col == 2 ? KX2ds301_emcy_alarm(e) : QString());
}

// Clears the drive's alarm list by writing 0 to the number of errors. Ignored while the page is
// being filled, for an image other than 0 and without an active bus.
void TKX2Frame_CanDS301_Emerg_Store::BitBtn_canc_mem_alarmClick()
{
    if (filling() || image() != 0 || !bus_active())
        return;
    // the button's own rule, checked again: a click never writes what the page forbids
    if (!utxgraph_par_writable(KX2page_image(0).raw + OFF_ERROR_REGISTER, Qx.kx2.app.edit_state))
        return;
    // The zero has to be in the image before the write call, which is handed only the address of
    // the field. The grid is not emptied here; it changes when on_tick finds different entries in
    // the landing area.
    KX2page_image(0).raw[OFF_NUMBER_ERRORS] = 0;
    KX2com_write_par_cfg(KX2page_image(0).raw + OFF_NUMBER_ERRORS);
}

// Takes polled values into image 0. The copying and the three value labels are done under the data
// lock, while the grid is redrawn after the lock is released.
void TKX2Frame_CanDS301_Emerg_Store::on_tick()
{
    if (!bus_active())
        return;
    if (KX2fb_live()) {
        bool redraw = false;
        {
            std::lock_guard<std::mutex> g(L().data_lock);
            std::uint8_t* img = KX2page_image(0).raw + OFF_ERROR_FIELD;
            const std::uint8_t* polled = KX2page_landing(OFF_ERROR_FIELD);
            // All 32 bytes are compared and copied as one block, so a single changed entry updates
            // the list and an unchanged list causes no redraw.
            if (std::memcmp(img, polled, 4 * ENTRIES) != 0) {
                std::memcpy(img, polled, 4 * ENTRIES);
                redraw = true;
            }
            std::uint8_t* p = KX2page_image(0).raw;
            utxgraph_update_value_num(p + OFF_NUMBER_ERRORS, KX2page_landing(OFF_NUMBER_ERRORS),
                                      Panel_can_number_errors_dat, 1);
            utxgraph_update_value_hex(p + OFF_ERROR_REGISTER, KX2page_landing(OFF_ERROR_REGISTER),
                                      Panel_can_error_register_dat, 1);
            utxgraph_update_value_hex(p + OFF_ERROR_CODE, KX2page_landing(OFF_ERROR_CODE), Panel_can_error_code_dat, 2);
        }
        if (redraw)
            StringGrid_alarm->redraw();
    }
}

// Shows image 0 as it stands before the first polled change arrives. These values are drive state,
// so another image gets dashes in their place.
void TKX2Frame_CanDS301_Emerg_Store::on_show()
{
    if (!bus_active())
        return;
    StringGrid_alarm->redraw();
    if (image() == 0) {
        const std::uint8_t* p = KX2page_image(0).raw;
        ui_set_caption(Panel_can_error_register_dat, hex_of(p[OFF_ERROR_REGISTER], 2));
        ui_set_caption(Panel_can_error_code_dat, hex_of(KX2rt_get<std::uint16_t>(p + OFF_ERROR_CODE), 4));
        ui_set_caption(Panel_can_number_errors_dat, QString::number(p[OFF_NUMBER_ERRORS]));
    } else {
        for (QLabel* l : {Panel_can_error_register_dat, Panel_can_error_code_dat, Panel_can_number_errors_dat})
            ui_set_caption(l, dashes());
        // Matches the check in the click handler: only image 0 can be cleared.
        BitBtn_canc_mem_alarm->setEnabled(false);
    }
}

// Without an active bus nothing is set, the group title included. The parameter labels are looked
// up for the page's own image.
void TKX2Frame_CanDS301_Emerg_Store::on_texts()
{
    if (!bus_active())
        return;
    const int image = this->image();
    GroupBox_DS301_alarm->setTitle(msg3(txt_alarms));
    utxgraph_set_par_label(KX2page_image(image).raw + OFF_ERROR_REGISTER, Panel_can_error_register_str, image);
    utxgraph_set_par_label(KX2page_image(image).raw + OFF_ERROR_CODE, Panel_can_error_code_str, image);
    utxgraph_set_par_label(KX2page_image(image).raw + OFF_NUMBER_ERRORS, Panel_can_number_errors_str, image);
    GroupBox_can_alarm_lis->setTitle(QStringLiteral("[1003h,1..8] ") + msg3(txt_list));
    StringGrid_alarm->redraw();
}

// The grid is redrawn even without an active bus; only the button's state depends on one.
void TKX2Frame_CanDS301_Emerg_Store::on_edit_state(std::uint8_t)
{
    StringGrid_alarm->redraw();
    if (!bus_active())
        return;
    // The button follows the access rule of the error register, not that of the error count it
    // writes. The click handler tests the same field, and the two must stay in step.
    utxgraph_set_par_state(KX2page_image(0).raw + OFF_ERROR_REGISTER, BitBtn_canc_mem_alarm, Qx.kx2.app.edit_state);
}

Vpage* KX2can_ds301_alarm_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS301_Emerg_Store(image); }
