// EtherCAT sync-manager synchronisation page.
#include "kx2/fieldbus/KX2Frm_CanDS301_ECat_SMSyncro.h"

#include <QGroupBox>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Kx2ecatctrl.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2pdomap.h"
#include "kx2/pages/Kx2page.h"
#include "platform/Uix.h"

namespace {

using Tab = KX2sm_sync_tab;

// Image offsets of the output sync manager (1C32h subs 1, 2, 4, 5, 6, 9); the input
// one (1C33h) follows 32 bytes later.
constexpr std::size_t OUT_OFFSETS[Tab::ROWS] = {6920, 6924, 6928, 6932, 6936, 6940};
// Added to an output offset to get the same row's input field: cycle_time is 6924 for the output
// and 6924 + 32 = 6956 for the input. The output fields end at 6944, so the two blocks do not
// overlap.
constexpr std::size_t INPUT_SHIFT = 32;
// Bytes on_tick takes over for each row. The offsets are four bytes apart throughout, but the two
// sync-mode rows are 16-bit values, so the two bytes after them must stay out of the transfer.
constexpr int WIDTHS[Tab::ROWS] = {2, 4, 2, 4, 4, 4};
const char* const ROW_NAMES[Tab::ROWS] = {"sync_mode",      "cycle_time",     "sync_mode_supp",
                                          "min_cycle_time", "calc_copy_time", "delay_time"};

Msg3 txt_title = {"Sincronizzazione", "Synchronization", "Synchronisation"};
constexpr Pagedesc page_desc = KX2fb_hand_page("TKX2Frame_CanDS301_ECat_SMSyncro", "GroupBox_DS301_synchronization",
                                               txt_title, 440, 340, KX2FB_DICT_DS402, KX2fb_coe_bus);

// Copies `width` bytes into a zeroed 32-bit value, so a two-byte field comes back zero-extended on
// a little-endian host: bytes 34 12 give 0x1234. `width` must not exceed 4, or the copy would run
// past `v`. memcpy also spares the field from having to be aligned.
std::uint32_t read(const std::uint8_t* p, int width)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, std::size_t(width));
    return v;
}

}  // namespace

QString KX2sm_sync_text(int row, const std::uint8_t* field)
{
    switch (row) {
    case Tab::SYNC_MODE: return KX2ecat_sync_mode_text(read(field, 2));
    case Tab::SYNC_MODE_SUPP: return KX2page_hex_word(std::uint16_t(read(field, 2)));
    // The times are read as signed, so a field of FF FF FF FF shows as -1. Any other row number
    // also ends here and reads four bytes.
    default: return QString::number(std::int32_t(read(field, 4)));
    }
}

// Builds both tabs with one loop; side 0 is the output, side 1 the input. Object names are put
// together from the side and ROW_NAMES, for instance Panel_syncm_in_delay_time_dat.
TKX2Frame_CanDS301_ECat_SMSyncro::TKX2Frame_CanDS301_ECat_SMSyncro(int img) : Kx2ecat_tabpage(page_desc, img)
{
    QGroupBox* group = GroupBox_DS301_synchronization = title_group();
    PageControl_smsyncro = KX2fb_add_tabs(group, "PageControl_smsyncro");
    PageControl_smsyncro->setFont(ui_arial_px(14));
    for (int side = 0; side < 2; ++side) {
        Tab& t = tabs[side];
        const std::string io = side == 0 ? "out" : "in";
        t.sheet = KX2pdo_add_tab(PageControl_smsyncro, side == 0 ? "TabSheet_output" : "TabSheet_input",
                                 QString::fromLatin1(side == 0 ? "Output" : "Input"));
        for (int r = 0; r < Tab::ROWS; ++r) {
            const std::string pre = "Panel_syncm_" + io + "_" + ROW_NAMES[r];
            t.dat[r] = KX2fb_add_value_row(t.sheet, (pre + "_str").c_str(), (pre + "_dat").c_str(), &t.str[r]);
            t.offset[r] = OUT_OFFSETS[r] + (side == 0 ? 0 : INPUT_SHIFT);
            // Polls are registered tab by tab, ROWS of them per tab, which is the grouping
            // poll_by_tab is given below. They target image 0 whatever image the page was opened
            // for.
            add_rt_poll(KX2page_image(0).raw + t.offset[r], KX2page_landing(t.offset[r]));
        }
        for (Upanel** hidden : {&t.sync0_cycle_time_str, &t.cycle_time_small_cnt_str}) {
            *hidden = new Upanel(t.sheet);
            (*hidden)->hide();
            t.sheet->layout()->addWidget(*hidden);
        }
        t.sync0_cycle_time_str->setObjectName(QString::fromStdString("Panel_syncm_" + io + "_sync0_cycle_time_str"));
        t.cycle_time_small_cnt_str->setObjectName(
            QString::fromStdString("Panel_syncm_" + io + "_cycle_time_small_cnt_str"));
        // The stretch goes in after the last row to keep the rows at the top. The cast relies on
        // the sheet having a vertical box layout.
        static_cast<QVBoxLayout*>(t.sheet->layout())->addStretch(1);
    }
    kx2style_fit(this, panel());
    poll_by_tab(PageControl_smsyncro, Tab::ROWS);
}

// Fills the values straight from the image the page shows, without waiting for a polled change.
void TKX2Frame_CanDS301_ECat_SMSyncro::on_show()
{
    const std::uint8_t* raw = KX2page_image(image()).raw;
    for (Tab& t : tabs)
        for (int r = 0; r < Tab::ROWS; ++r)
            ui_set_caption(t.dat[r], KX2sm_sync_text(r, raw + t.offset[r]));
}

void TKX2Frame_CanDS301_ECat_SMSyncro::on_texts()
{
    const std::uint8_t* raw = KX2page_image(image()).raw;
    // With no active bus the loop ends before the first row, so the labels keep their text, but
    // the fit below still runs.
    for (Tab& t : tabs)
        for (int r = 0; r < Tab::ROWS && bus_active(); ++r)
            utxgraph_set_par_label(raw + t.offset[r], t.str[r], image());
    // The captions decide how high the rows are.
    kx2style_fit(this, panel());
}

// Moves polled values from the landing area into image 0 and refreshes the labels, all under the
// data lock.
void TKX2Frame_CanDS301_ECat_SMSyncro::on_tick()
{
    if (!bus_active() || !KX2fb_live())
        return;
    std::lock_guard<std::mutex> g(kx2::L().data_lock);
    std::uint8_t* raw = KX2page_image(0).raw;
    for (Tab& t : tabs)
        for (int r = 0; r < Tab::ROWS; ++r) {
            std::uint8_t* field = raw + t.offset[r];
            // A sync mode (input one too) shows its table text, filled or refreshed.
            if (r == Tab::SYNC_MODE) {
                // No label is passed, because the plain number is not what the row shows; the
                // result decides whether the table text is set from the field just updated.
                if (utxgraph_update_value_num(field, KX2page_landing(t.offset[r]), nullptr, WIDTHS[r]))
                    ui_set_caption(t.dat[r], KX2sm_sync_text(r, field));
            } else if (r == Tab::SYNC_MODE_SUPP) {
                utxgraph_update_value_hex(field, KX2page_landing(t.offset[r]), t.dat[r], WIDTHS[r]);
            } else {
                utxgraph_update_value_text(field, KX2page_landing(t.offset[r]), t.dat[r], WIDTHS[r]);
            }
        }
}

Vpage* KX2ecat_sm_sync_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS301_ECat_SMSyncro(image); }
