// EtherCAT sync-manager synchronisation page.
#include "kx2/fieldbus/KX2Frm_CanDS301_ECat_SMSyncro.h"

#include <QVBoxLayout>
#include <mutex>

#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "link/Busx.h"
#include "kx2/fieldbus/Kx2ecatctrl.h"
#include "platform/Uix.h"

namespace {

using Tab = KX2sm_sync_tab;

// Image offsets of the output sync manager (1C32h subs 1, 2, 4, 5, 6, 9); the input
// one (1C33h) follows 32 bytes later.
constexpr std::size_t OUT_OFFSETS[Tab::ROWS] = {6920, 6924, 6928, 6932, 6936, 6940};
constexpr std::size_t INPUT_SHIFT = 32;
constexpr int WIDTHS[Tab::ROWS] = {2, 4, 2, 4, 4, 4};
const char* const ROW_NAMES[Tab::ROWS] = {"sync_mode",      "cycle_time",     "sync_mode_supp",
                                          "min_cycle_time", "calc_copy_time", "delay_time"};

Msg3 txt_title = {"Sincronizzazione", "Synchronization", "Synchronisation"};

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
    default: return QString::number(std::int32_t(read(field, 4)));
    }
}

TKX2Frame_CanDS301_ECat_SMSyncro::TKX2Frame_CanDS301_ECat_SMSyncro(int img)
    : TKX2Frame_fbus(img, 440, 340, "GroupBox_DS301_synchronization")
{
    setObjectName(QStringLiteral("TKX2Frame_CanDS301_ECat_SMSyncro"));
    GroupBox_DS301_synchronization = group;
    PageControl_smsyncro = new QTabWidget(group);
    PageControl_smsyncro->setObjectName(QStringLiteral("PageControl_smsyncro"));
    PageControl_smsyncro->setFont(ui_arial_px(14));
    KX2fb_add_row(group, PageControl_smsyncro);
    for (int side = 0; side < 2; ++side) {
        Tab& t = tabs[side];
        const std::string io = side == 0 ? "out" : "in";
        t.sheet = KX2pdo_add_tab(PageControl_smsyncro, side == 0 ? "TabSheet_output" : "TabSheet_input",
                                 QString::fromLatin1(side == 0 ? "Output" : "Input"));
        for (int r = 0; r < Tab::ROWS; ++r) {
            const std::string pre = "Panel_syncm_" + io + "_" + ROW_NAMES[r];
            t.dat[r] = add_value(t.sheet, (pre + "_str").c_str(), (pre + "_dat").c_str(), &t.str[r]);
            t.offset[r] = OUT_OFFSETS[r] + (side == 0 ? 0 : INPUT_SHIFT);
            t.list[r] = KX2page_item(t.offset[r]);
        }
        t.sync0_cycle_time_str = add_host(t.sheet, ("Panel_syncm_" + io + "_sync0_cycle_time_str").c_str());
        t.cycle_time_small_cnt_str = add_host(t.sheet, ("Panel_syncm_" + io + "_cycle_time_small_cnt_str").c_str());
        t.sync0_cycle_time_str->hide();
        t.cycle_time_small_cnt_str->hide();
        static_cast<QVBoxLayout*>(t.sheet->layout())->addStretch(1);
    }
    finish_layout();
    fit_height();
}

void TKX2Frame_CanDS301_ECat_SMSyncro::show_values()
{
    Filling guard(this);
    const std::uint8_t* raw = KX2page_image(image).raw;
    for (Tab& t : tabs)
        for (int r = 0; r < Tab::ROWS; ++r)
            ui_set_caption(t.dat[r], KX2sm_sync_text(r, raw + t.offset[r]));
    if (image == 0 && KX2fb_coe_bus(0))
        for (Tab& t : tabs)
            KX2page_resolve(t.list, Tab::ROWS);
    start_timer(KX2PAGE_TIMER_MS);
}

void TKX2Frame_CanDS301_ECat_SMSyncro::set_texts()
{
    GroupBox_DS301_synchronization->setTitle(msg3(txt_title));
    const std::uint8_t* raw = KX2page_image(image).raw;
    for (Tab& t : tabs)
        for (int r = 0; r < Tab::ROWS && KX2fb_coe_bus(image); ++r)
            utxgraph_set_par_label(raw + t.offset[r], t.str[r], image);
    // The captions decide how high the rows are.
    fit_height();
}

void TKX2Frame_CanDS301_ECat_SMSyncro::tick()
{
    if (image != 0 || !KX2fb_coe_bus(0))
        return;
    if (KX2fb_live()) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        std::uint8_t* raw = KX2page_image(0).raw;
        for (Tab& t : tabs)
            for (int r = 0; r < Tab::ROWS; ++r) {
                std::uint8_t* field = raw + t.offset[r];
                // A sync mode (input one too) shows its table text, filled or refreshed.
                if (r == Tab::SYNC_MODE) {
                    if (utxgraph_update_value_num(field, KX2page_landing(t.offset[r]), nullptr, WIDTHS[r]))
                        ui_set_caption(t.dat[r], KX2sm_sync_text(r, field));
                } else if (r == Tab::SYNC_MODE_SUPP) {
                    utxgraph_update_value_hex(field, KX2page_landing(t.offset[r]), t.dat[r], WIDTHS[r]);
                } else {
                    utxgraph_update_value_text(field, KX2page_landing(t.offset[r]), t.dat[r], WIDTHS[r]);
                }
            }
    }
    const int tab = PageControl_smsyncro->currentIndex();
    if (tab == 0 || tab == 1) {
        KX2fb_poll(tabs[tab].list, Tab::ROWS, last_request, KX2FB_SPACING);
    } else if (tab < 0) {
        // No tab shown: nothing to read, the spacing starts again.
        const std::uint32_t now = std::uint32_t(clock_now_ms());
        if (std::uint32_t(now - last_request) > KX2FB_SPACING)
            last_request = now;
    }
}

Vpage* KX2ecat_sm_sync_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS301_ECat_SMSyncro(image); }
