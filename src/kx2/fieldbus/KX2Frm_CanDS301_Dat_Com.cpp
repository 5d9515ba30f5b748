// DS301 communication data page.
#include "kx2/fieldbus/KX2Frm_CanDS301_Dat_Com.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <cstring>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "kx2/fieldbus/KX2Frm_CanDS301.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "link/Kx2ident.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

using kx2::L;

namespace {

// Byte offsets into an image's raw data, used for the landing area too. The guard time takes two
// bytes, the life time factor one, and the three COB-IDs four each, at 6516, 6520 and 6524. The
// reads and updates below rely on these widths.
constexpr std::size_t OFF_GUARD = 6512, OFF_LIFE = 6514, OFF_EMCY = 6516, OFF_SDO_CLIENT = 6520, OFF_SDO_SERVER = 6524;
// In milliseconds: on_tick() calls store_run() only when more than this has passed since the last
// call.
constexpr std::uint32_t STORE_SPACING = 20;
constexpr int STORE_PAUSE_MS = 500;
constexpr std::uint8_t QUERY_STORE = 6;

Msg3 txt_comm_data = {"Dati Comunicazione", "Comunication Data", "Communicat. de donn\u00e9es"};
Msg3 txt_store = {"Salva parametri", "Store parameters", "Param\u00e8tres magasin"};

// The title is set only while the image's fieldbus has the page's objects.
constexpr Pagedesc page_desc = KX2fb_hand_page("TKX2Frame_CanDS301_Dat_Com", "GroupBox_DS301_dat_com", nullptr, 560,
                                               400, KX2FB_DICT_DS402, KX2fb_coe_bus);
// The object list: COB-ID SYNC, guard time, life time factor, COB-ID EMCY, SDO COB-IDs.
constexpr std::size_t POLLED[5] = {OFF_GUARD, OFF_LIFE, OFF_EMCY, OFF_SDO_CLIENT, OFF_SDO_SERVER};

// Write callback handed to the two numeric edits in the constructor.
void write_cfg(void* field) { KX2com_write_par_cfg(field); }

// The link runs and the connected drive's image is in the program.
bool session() { return KX2fb_connected() && (L().image_flags.load() & IMG_READY); }
// Every identification (another drive, or the link back after a stop) counts.
std::uint32_t drive_ident() { return KX2com_ident_count.load(); }

// The offset must leave four bytes inside the image's raw data.
std::uint32_t image32(int image, std::size_t offset)
{
    return KX2rt_get<std::uint32_t>(KX2page_image(image).raw + offset);
}

// Splits the eight-byte entry: bytes 0 to 3 are the value, 4 and 5 the steps done, 6 and 7 the
// total. On a little-endian machine, bytes 4 to 7 holding 03 00 0A 00 give 3 done of 10. Copying
// with memcpy avoids any alignment demand on the buffer.
Ds301_store_entry store_entry()
{
    Ds301_store_entry s;
    std::memcpy(&s.value, KX2rt.can_store, 4);
    std::memcpy(&s.done, KX2rt.can_store + 4, 2);
    std::memcpy(&s.total, KX2rt.can_store + 6, 2);
    return s;
}

}  // namespace

TKX2Frame_CanDS301_Dat_Com::TKX2Frame_CanDS301_Dat_Com(int img) : Descpage(page_desc, img)
{
    QGroupBox* group = GroupBox_DS301_dat_com = title_group();
    // The edits and the poll entries below are given addresses inside this buffer, and later calls
    // such as show_value() pass none, so the image data must stay in place while the page exists.
    std::uint8_t* raw = KX2page_image(image()).raw;
    Panel_can_cob_id_sync_dat = KX2fb_add_value_row(group, "Panel_can_cob_id_sync_srt", "Panel_can_cob_id_sync_dat",
                                                    &Panel_can_cob_id_sync_srt);
    // The limits 65535 here and 255 in the next edit are the full ranges of the 16-bit and 8-bit
    // fields behind them.
    FlowPanel_com_guard_time = std::make_unique<MemoUpDwx<std::uint16_t>>(
        KX2fb_add_host_row(group, "FlowPanel_com_guard_time"), reinterpret_cast<std::uint16_t*>(raw + OFF_GUARD),
        std::int16_t(image()), 65535, 0, 0, 80, 0, &write_cfg);
    FlowPanel_com_life_time_factor =
        std::make_unique<MemoUpDwx<std::uint8_t>>(KX2fb_add_host_row(group, "FlowPanel_com_life_time_factor"),
                                                  raw + OFF_LIFE, std::int16_t(image()), 255, 0, 0, 80, 0, &write_cfg);
    Panel_can_COB_ID_emergency_dat = KX2fb_add_value_row(
        group, "Panel_can_COB_ID_emergency_srt", "Panel_can_COB_ID_emergency_dat", &Panel_can_COB_ID_emergency_srt);
    Panel_sdo_cob_id_client_dat = KX2fb_add_value_row(group, "Panel_sdo_cob_id_client_srt",
                                                      "Panel_sdo_cob_id_client_dat", &Panel_sdo_cob_id_client_srt);
    Panel_sdo_cob_id_Server_dat = KX2fb_add_value_row(group, "Panel_sdo_cob_id_Server_srt",
                                                      "Panel_sdo_cob_id_Server_dat", &Panel_sdo_cob_id_Server_srt);
    for (QLabel* l : {Panel_can_cob_id_sync_dat, Panel_can_COB_ID_emergency_dat, Panel_sdo_cob_id_client_dat,
                      Panel_sdo_cob_id_Server_dat})
        l->setStyleSheet(QStringLiteral("background-color: white;"));

    GroupBox_store_parameters = KX2fb_add_box(group, "GroupBox_store_parameters");
    auto* row = new QWidget(GroupBox_store_parameters);
    row->setObjectName(QStringLiteral("Panel_store_parameters"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    BitBtn_save0 = new QPushButton(row);
    BitBtn_save0->setObjectName(QStringLiteral("BitBtn_save0"));
    BitBtn_save0->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BitBtn_save0->setToolTip(QStringLiteral("Save"));
    BitBtn_save0->setFixedSize(40, 40);
    // Starts disabled, until store_run() or on_edit_state() finds that a store is permitted.
    BitBtn_save0->setEnabled(false);
    h->addWidget(BitBtn_save0);
    StringGrid_par_write = new Can_grid(row, "StringGrid_par_write", {26, 79, 91, 121}, 2, 20);
    StringGrid_par_write->setFont(ui_arial_px(13));
    // The grid asks store_cell() for its contents, so code that changes the store entry only has
    // to call redraw().
    StringGrid_par_write->cell = [this](int c, int r) { return store_cell(c, r); };
    h->addWidget(StringGrid_par_write);
    h->addStretch(1);
    KX2fb_add_widget_row(GroupBox_store_parameters, row);

    store_pause = new QTimer(this);
    // One start gives one timeout, hence at most one signature write for each request.
    store_pause->setSingleShot(true);
    store_pause->setInterval(STORE_PAUSE_MS);
    connect(store_pause, &QTimer::timeout, this, [this] { store_pause_done(); });
    connect(BitBtn_save0, &QPushButton::clicked, this, [this] { BitBtn_save0Click(); });
    kx2style_fit(this, panel());
    // COB-ID SYNC lives in the runtime record with a landing field of its own, so it is registered
    // apart from the five image offsets.
    add_rt_poll(&KX2rt.can_cob_sync, &KX2rt.can_cob_sync_l);
    for (std::size_t offset : POLLED)
        add_rt_poll(raw + offset, KX2page_landing(offset));
}

// Both bits of 0x09 must be set in the edit state: 0x0B passes, 0x08 alone does not. Bit 0x08 of
// the link status then blocks the store even when the edit state would permit it.
bool TKX2Frame_CanDS301_Dat_Com::store_allowed()
{
    const std::uint8_t e = Qx.kx2.app.edit_state;
    return (e & 0x09) == 0x09 && !(KX2com_get_status().state & 0x08);
}

// An unchanged count proves only that no new identification took place, so the running session is
// checked as well.
bool TKX2Frame_CanDS301_Dat_Com::same_drive() const { return session() && drive_ident() == request_ident; }

// Rows beyond 1 give an empty cell. Without a connection, or for an image other than 0, a null
// entry is passed, so old progress is not presented as the drive's.
Can_cell TKX2Frame_CanDS301_Dat_Com::store_cell(int col, int row) const
{
    if (row > 1)
        return {};
    const Ds301_store_entry s = store_entry();
    return ds301_store_cell(col, row, KX2fb_connected() && image() == 0 ? &s : nullptr, KX2fb_live(),
                            ds301_store_names[0]);
}

// Only notes the request and the identification count; the work starts in store_run() on a later
// tick. Clicking again before that merely renews the same request.
void TKX2Frame_CanDS301_Dat_Com::BitBtn_save0Click()
{
    if (filling() || image() != 0 || !store_allowed())
        return;
    store_request = true;
    request_ident = drive_ident();
}

// Takes one of three ways: without a connection it drops any request, with a request pending it
// prepares the store and starts the pause, and otherwise it takes over the progress and asks for
// more.
void TKX2Frame_CanDS301_Dat_Com::store_run()
{
    const bool allow = store_allowed();
    if (BitBtn_save0->isEnabled() != allow)
        BitBtn_save0->setEnabled(allow);
    if (!KX2fb_connected()) {
        // a request is for the drive it was made for, never for the next one
        store_request = false;
        return;
    }
    if (store_request) {
        // Cleared before the checks, so a request that fails them is gone and does not fire later
        // when conditions improve.
        store_request = false;
        if (!same_drive() || !allow)
            return;
        // This fills only the local entry; the write to the drive follows in store_pause_done().
        std::memcpy(KX2rt.can_store, &DS301_STORE_SIGNATURE, 4);
        // With the timer stopped, store_run() cannot run during the pause. Otherwise its
        // comparison below would find the landing entry different and copy it over the signature
        // before it is written.
        tick_timer()->stop();
        {
            std::lock_guard<std::mutex> g(L().data_lock);
            // Bytes 4 to 7, done and total, are cleared in both copies. If only one were cleared,
            // the old progress would return with the next comparison.
            std::memset(KX2rt.can_store + 4, 0, 4);
            std::memset(KX2rt.can_store_l + 4, 0, 4);
        }
        StringGrid_par_write->redraw();
        // Without this flag store_pause_done() ignores the timeout.
        store_armed = true;
        store_pause->start();
        return;
    }
    bool changed = false;
    {
        // Value and progress are compared and copied as one block of eight bytes under the lock,
        // so they belong together. The flag lets the redraw wait until the lock is released.
        std::lock_guard<std::mutex> g(L().data_lock);
        if (std::memcmp(KX2rt.can_store_l, KX2rt.can_store, 8) != 0) {
            std::memcpy(KX2rt.can_store, KX2rt.can_store_l, 8);
            changed = true;
        }
    }
    if (changed)
        StringGrid_par_write->redraw();
    // This may run every few tens of milliseconds, so a query is added only while fewer than two
    // entries are queued; a slow link is not flooded with progress queries.
    if (KX2com_queue_count() < 2)
        KX2com_send_cmd(QUERY_STORE);
}

void TKX2Frame_CanDS301_Dat_Com::store_pause_done()
{
    store_pause->stop();
    // on_show() clears store_armed, so a timeout that belongs to an earlier showing ends here.
    if (image() != 0 || !store_armed || !bus_active())
        return;
    // The flag is cleared and the timer restarted before the last checks, so the page resumes its
    // normal ticks even when those checks drop the write.
    store_armed = false;
    tick_timer()->start();
    // The write goes only to the drive the request was made for, and only while allowed.
    if (same_drive() && store_allowed())
        KX2com_write_par_cfg(KX2rt.can_store);
}

// Takes over landed values first, then gives the store its turn. The store part does not depend on
// the image being ready; store_run() makes its own connection check.
void TKX2Frame_CanDS301_Dat_Com::on_tick()
{
    if (!bus_active())
        return;
    if (L().image_flags.load() & IMG_READY) {
        std::lock_guard<std::mutex> g(L().data_lock);
        std::uint8_t* img = KX2page_image(0).raw;
        // The two edits take the drive's values only while the fieldbus master controls
        // it; the COB-IDs are shown as the drive holds them whoever controls it.
        if (KX2page_refresh_allowed()) {
            // The last argument is the field width in bytes, 2 for the guard time and 1 for the
            // life time factor, and must match the edits' types.
            FlowPanel_com_guard_time->update_from_drive(img + OFF_GUARD, KX2page_landing(OFF_GUARD), 2);
            FlowPanel_com_life_time_factor->update_from_drive(img + OFF_LIFE, KX2page_landing(OFF_LIFE), 1);
        }
        utxgraph_update_value_hex(&KX2rt.can_cob_sync, &KX2rt.can_cob_sync_l, Panel_can_cob_id_sync_dat, 4);
        utxgraph_update_value_hex(img + OFF_EMCY, KX2page_landing(OFF_EMCY), Panel_can_COB_ID_emergency_dat, 4);
        utxgraph_update_value_hex(img + OFF_SDO_CLIENT, KX2page_landing(OFF_SDO_CLIENT), Panel_sdo_cob_id_client_dat,
                                  4);
        utxgraph_update_value_hex(img + OFF_SDO_SERVER, KX2page_landing(OFF_SDO_SERVER), Panel_sdo_cob_id_Server_dat,
                                  4);
    }
    const std::uint32_t now = std::uint32_t(clock_now_ms());
    // With last_store at 1000, a tick at 1020 still waits and one at 1021 runs. The unsigned
    // difference also survives a wrap of the clock.
    if (std::uint32_t(now - last_store) > STORE_SPACING) {
        last_store = now;
        store_run();
        // store_run() may just have stopped the timer, but the current tick is still under way, so
        // its reads have to be skipped explicitly.
        if (store_armed)
            skip_poll();  // the page's reads rest during the pause
    }
}

// Clears the store state before anything else, even when the bus is inactive, so that no request
// or pending write outlives a new showing.
void TKX2Frame_CanDS301_Dat_Com::on_show()
{
    store_request = false;
    store_armed = false;
    store_pause->stop();
    if (!bus_active()) {
        tick_timer()->stop();
        return;
    }
    const int image = this->image();
    FlowPanel_com_guard_time->show_value();
    FlowPanel_com_life_time_factor->show_value();
    // COB-ID SYNC comes from the runtime record whatever the image, while the three values below
    // it come from the image on display.
    ui_set_caption(Panel_can_cob_id_sync_dat, ds301_hex32(KX2rt_get<std::uint32_t>(&KX2rt.can_cob_sync)));
    ui_set_caption(Panel_can_COB_ID_emergency_dat, ds301_hex32(image32(image, OFF_EMCY)));
    ui_set_caption(Panel_sdo_cob_id_client_dat, ds301_hex32(image32(image, OFF_SDO_CLIENT)));
    ui_set_caption(Panel_sdo_cob_id_Server_dat, ds301_hex32(image32(image, OFF_SDO_SERVER)));
    if (image != 0)
        BitBtn_save0->setEnabled(false);
    StringGrid_par_write->redraw();
}

void TKX2Frame_CanDS301_Dat_Com::on_texts()
{
    if (!bus_active())
        return;
    const int image = this->image();
    GroupBox_DS301_dat_com->setTitle(msg3(txt_comm_data));
    utxgraph_set_par_label(&KX2rt.can_cob_sync, Panel_can_cob_id_sync_srt, image);
    utxgraph_set_par_label(KX2page_image(image).raw + OFF_EMCY, Panel_can_COB_ID_emergency_srt, image);
    utxgraph_set_par_label(KX2page_image(image).raw + OFF_SDO_CLIENT, Panel_sdo_cob_id_client_srt, image);
    utxgraph_set_par_label(KX2page_image(image).raw + OFF_SDO_SERVER, Panel_sdo_cob_id_Server_srt, image);
    FlowPanel_com_guard_time->set_caption_par(image);
    FlowPanel_com_life_time_factor->set_caption_par(image);
    // The object index and subindex are fixed text; only the words behind them follow the
    // language.
    GroupBox_store_parameters->setTitle(QStringLiteral("[1010h,1] ") + msg3(txt_store));
    StringGrid_par_write->redraw();
}

// The argument is ignored; the current state is read from the application record, as
// store_allowed() does.
void TKX2Frame_CanDS301_Dat_Com::on_edit_state(std::uint8_t)
{
    if (!bus_active())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    FlowPanel_com_guard_time->set_state_color(e);
    FlowPanel_com_life_time_factor->set_state_color(e);
    StringGrid_par_write->redraw();
    // Only the edit bits are looked at here. The drive's status bit is added by the next
    // store_run(), and a click checks the full rule itself.
    BitBtn_save0->setEnabled((e & 0x09) == 0x09);
}

// Hands out a newly allocated page and keeps no pointer to it; the node is not used.
Vpage* KX2can_ds301_comm_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS301_Dat_Com(image); }
