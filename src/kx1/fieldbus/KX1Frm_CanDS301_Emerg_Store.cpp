// KX1 DS301 alarm page.
#include "kx1/fieldbus/KX1Frm_CanDS301_Emerg_Store.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Linkedit.h"
#include "core/Globvar.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
// Shows the error register, the number of stored errors and the eight stored emergency codes, and
// clears the history on request. On the drive page show_values resolves alarm_list and starts the
// timer; each tick then takes the landed values into the image and queues the next read. The grid
// keeps no text of its own: alarm_cell reads the codes from the image at each draw, so tick
// redraws it when a code has changed. The drive-file page shows dashes and has no clear button to
// press.
constexpr std::size_t OFF_ERROR_REGISTER = 1536, OFF_ERROR_FIELD = 1540, OFF_NUMBER_ERRORS = 1572;
// The codes fill 1540 to 1571, 8 entries of 4 bytes, so the count follows directly at 1572. The
// check keeps these plain numbers tied to the record: they start at its reserved field and must
// end before the guard time.
static_assert(OFF_ERROR_REGISTER == KX1_OFF(res_1536) && OFF_NUMBER_ERRORS + 1 <= KX1_OFF(can_guard_time));
constexpr int ENTRIES = 8;
constexpr std::int64_t LIST_SPACING = 100;

// Error register, error count and eight codes, in the order show_values builds them. It is static
// because a read in progress may outlast the page.
_Kx1_Obj_Item alarm_list[10];

Msg3 txt_alarms = {"DS301 Allarmi", "DS301 Alarms", "DS301 Alarmes"};
Msg3 txt_list = {"Lista Allarmi", "Pre-defined Error Field", "Liste des alarmes"};

// Always two digits, so 0x0A gives "0Ah". The suffix is added after toUpper and therefore stays a
// small h.
QString hex2(std::uint8_t v) { return QStringLiteral("%1").arg(v, 2, 16, QChar('0')).toUpper() + "h"; }
}  // namespace

TKX1Frame_CanDS301_Emerg_Store::TKX1Frame_CanDS301_Emerg_Store(int img)
    : KX1ds301_page(img, "TKX1Frame_CanDS301_Emerg_Store", "GroupBox_DS301_alarm")
{
    Panel_can_error_register_dat = add_value(group, rows, "Panel_can_error_register_str",
                                             "Panel_can_error_register_dat", &Panel_can_error_register_str);
    GroupBox_can_alarm_lis = new QGroupBox(group);
    GroupBox_can_alarm_lis->setObjectName(QStringLiteral("GroupBox_can_alarm_lis"));
    auto* box = new QVBoxLayout(GroupBox_can_alarm_lis);
    ControlBar_mem_alarm = new QWidget(GroupBox_can_alarm_lis);
    ControlBar_mem_alarm->setObjectName(QStringLiteral("ControlBar_mem_alarm"));
    auto* bar = new QHBoxLayout(ControlBar_mem_alarm);
    bar->setContentsMargins(0, 0, 0, 0);
    BitBtn_canc_mem_alarm = new QPushButton(QStringLiteral("Canc. Mem Alarm"), ControlBar_mem_alarm);
    BitBtn_canc_mem_alarm->setObjectName(QStringLiteral("BitBtn_canc_mem_alarm"));
    bar->addWidget(BitBtn_canc_mem_alarm);
    bar->addStretch(1);
    box->addWidget(ControlBar_mem_alarm);
    Panel_can_number_errors_dat = add_value(GroupBox_can_alarm_lis, box, "Panel_can_number_errors_str",
                                            "Panel_can_number_errors_dat", &Panel_can_number_errors_str);
    StringGrid_alarm = new Can_grid(GroupBox_can_alarm_lis, "StringGrid_alarm", {20, 101, 227}, 9, 20);
    StringGrid_alarm->setFont(ui_arial_px(13));
    // Cells are computed at draw time from the image and the link state, so whatever changes
    // either has to call redraw.
    StringGrid_alarm->cell = [this](int c, int r) { return alarm_cell(c, r); };
    box->addWidget(StringGrid_alarm);
    rows->addWidget(GroupBox_can_alarm_lis);
    connect(BitBtn_canc_mem_alarm, &QPushButton::clicked, this, [this] { BitBtn_canc_mem_alarmClick(); });
    forget_list(alarm_list);
}

Can_cell TKX1Frame_CanDS301_Emerg_Store::alarm_cell(int col, int row) const
{
    // Row 0 is the title row, so the last valid row is 8 and not 7.
    if (row < 0 || row > ENTRIES)
        return {};
    const bool live = connected() && image() == 0;
    // Stays 0 for the title row and whenever no drive is shown; ds301_alarm_cell is told through
    // live which case it is.
    std::uint32_t v = 0;
    // Row 3 reads entry 2 at 1540 + 8 = 1548. The bytes are copied, so the image needs no
    // particular alignment.
    if (live && row > 0)
        std::memcpy(&v, img() + OFF_ERROR_FIELD + 4 * std::size_t(row - 1), 4);
    // Only column 2 shows a name, so the lookup is skipped for the others. A null result becomes
    // an empty text below.
    const char* name = col == 2 ? KX1can_emcy_alarm_name(v, set_language()) : nullptr;
    return ds301_alarm_cell(col, row, live, v, name ? QString::fromUtf8(name) : QString());
}

void TKX1Frame_CanDS301_Emerg_Store::BitBtn_canc_mem_alarmClick()
{
    if (filling() || image() != 0 || !BitBtn_canc_mem_alarm->isEnabled())
        return;
    // The zero goes into the image first because the write call takes the address of the
    // parameter, not a value.
    img()[OFF_NUMBER_ERRORS] = 0;
    KX1ser_write_par_cfg(img() + OFF_NUMBER_ERRORS);
}

void TKX1Frame_CanDS301_Emerg_Store::tick()
{
    if (image() != 0)
        return;
    if (live_link()) {
        // Set under the lock but acted on after it is released, so the link does not wait while
        // the grid draws. The cells read the image and not the landing fields, so drawing does not
        // need the lock.
        bool redraw = false;
        {
            std::lock_guard<std::mutex> g(Qx.kx1.link.list_lock);
            std::uint8_t* field = img() + OFF_ERROR_FIELD;
            const std::uint8_t* landed = polled() + OFF_ERROR_FIELD;
            // A change in any entry (the last one too) takes the whole list.
            redraw = link_take_value(field, landed, 4 * ENTRIES);
            utxgraph_update_value_num(img() + OFF_NUMBER_ERRORS, polled() + OFF_NUMBER_ERRORS,
                                      Panel_can_number_errors_dat, 1);
            utxgraph_update_value_hex(img() + OFF_ERROR_REGISTER, polled() + OFF_ERROR_REGISTER,
                                      Panel_can_error_register_dat, 1);
        }
        if (redraw)
            StringGrid_alarm->redraw();
    }
    // Also runs without a live link; poll itself keeps the spacing and reports whether the read
    // was accepted.
    poll(alarm_list, 10, LIST_SPACING);
}

void TKX1Frame_CanDS301_Emerg_Store::show_values()
{
    Filling guard(this);
    StringGrid_alarm->redraw();
    if (image() == 0) {
        std::uint8_t* p = img();
        std::uint8_t* q = polled();
        // Only the first two rows are filled here; the loop adds rows 2 to 9 with the codes at
        // 1540, 1544 and so on up to 1568.
        void* vars[10][2] = {{p + OFF_ERROR_REGISTER, q + OFF_ERROR_REGISTER},
                             {p + OFF_NUMBER_ERRORS, q + OFF_NUMBER_ERRORS}};
        for (int k = 0; k < ENTRIES; ++k) {
            vars[2 + k][0] = p + OFF_ERROR_FIELD + 4 * k;
            vars[2 + k][1] = q + OFF_ERROR_FIELD + 4 * k;
        }
        // Must come before start_timer, as the first tick may already queue this list.
        resolve_list(alarm_list, vars, 10);
        ui_set_caption(Panel_can_error_register_dat, hex2(p[OFF_ERROR_REGISTER]));
        ui_set_caption(Panel_can_number_errors_dat, QString::number(p[OFF_NUMBER_ERRORS]));
    } else {
        // Stored errors belong to a connected drive, so the file page shows dashes instead of the
        // bytes in its image.
        ui_set_caption(Panel_can_error_register_dat, QStringLiteral("-----"));
        ui_set_caption(Panel_can_number_errors_dat, QStringLiteral("-----"));
        BitBtn_canc_mem_alarm->setEnabled(false);
    }
    start_timer();
}

void TKX1Frame_CanDS301_Emerg_Store::set_texts()
{
    group->setTitle(msg3(txt_alarms));
    utxgraph_set_par_label(img() + OFF_ERROR_REGISTER, Panel_can_error_register_str, image());
    utxgraph_set_par_label(img() + OFF_NUMBER_ERRORS, Panel_can_number_errors_str, image());
    GroupBox_can_alarm_lis->setTitle(QStringLiteral("[1003h,1..8] ") + msg3(txt_list));
    StringGrid_alarm->redraw();
}

void TKX1Frame_CanDS301_Emerg_Store::set_edit_state(std::uint8_t edit_state)
{
    if (image() != 0) {
        BitBtn_canc_mem_alarm->setEnabled(false);
        return;
    }
    StringGrid_alarm->redraw();
    utxgraph_set_par_state(img() + OFF_ERROR_REGISTER, BitBtn_canc_mem_alarm, edit_state);
}

Vpage* KX1can_ds301_alarm_make(const _Page_Node*, int image) { return new TKX1Frame_CanDS301_Emerg_Store(image); }
