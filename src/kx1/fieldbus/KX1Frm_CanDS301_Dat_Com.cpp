// KX1 DS301 communication data page.
#include "kx1/fieldbus/KX1Frm_CanDS301_Dat_Com.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "controls/MemoUpDwx.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "platform/Ucontrols.h"
#include "platform/Uiicon.h"
#include "platform/Uix.h"

// Shows the DS301 communication values of one image and lets the guard time, the life time factor
// and the three store commands be written. show_values fills the captions and resolves comm_list
// before it starts the timer, because each tick on the drive page may queue that list. A tick
// first takes what the last reads landed in the polled copy, then refreshes the store buttons and
// grid, then asks for the next read. KX1ds301_store is shared state: save_click and store_refresh
// write it, and the grid reads it back through store_cell when it draws.
Ds301_store_entry KX1ds301_store[3];

namespace {
constexpr std::size_t OFF_GUARD = KX1_OFF(can_guard_time), OFF_LIFE = KX1_OFF(can_life_time_factor),
                      OFF_EMCY = KX1_OFF(can_cob_emcy), OFF_SDO_CLIENT = KX1_OFF(can_sdo_client),
                      OFF_SDO_SERVER = KX1_OFF(can_sdo_server);
// Pins the image layout these offsets rely on: two bytes at 1576, one at 1578, then 32-bit values
// at 1580, 1584 and 1588. A change in the record stops the build here instead of sending a write
// to the wrong parameter.
static_assert(OFF_GUARD == 1576 && OFF_LIFE == 1578 && OFF_EMCY == 1580 && OFF_SDO_CLIENT == 1584 &&
              OFF_SDO_SERVER == 1588);
// Both in milliseconds and both compared with "more than", so with 10 ms ticks 20 is reached but
// not passed on the second tick and the store refresh runs on about every third.
constexpr std::int64_t GRID_SPACING = 20, LIST_SPACING = 100;
constexpr std::uint8_t QUERY_STORE = 6;

// Static rather than a page member, because the link may still hold a read of it when the page
// goes. It is shared by each instance of the page, and its six entries follow the order of vars in
// show_values.
_Kx1_Obj_Item comm_list[6];

Msg3 txt_comm_data = {"Dati Comunicazione", "Comunication Data", "Communicat. de donn\u00e9es"};
Msg3 txt_store = {"Salva parametri", "Store parameters", "Param\u00e8tres magasin"};

// Copies the bytes instead of casting the pointer, so the read does not depend on the alignment of
// the image.
std::uint32_t u32_at(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The store-status answer as a record.
void answer(Ds301_store_entry out[3])
{
    // One copy of the drive data serves all three entries, so they belong to the same moment.
    const _Kx1_Drv_Data d = KX1ser_drv_data();
    for (int i = 0; i < 3; ++i)
        out[i] = {d.can_tab[i].v32, d.can_tab[i].v16a, d.can_tab[i].v16b};
}

// The progress counts take part in the comparison, so a store that moves from 3 to 4 done redraws
// the grid even though its value is unchanged.
bool same(const Ds301_store_entry& a, const Ds301_store_entry& b)
{
    return a.value == b.value && a.done == b.done && a.total == b.total;
}
}  // namespace

TKX1Frame_CanDS301_Dat_Com::TKX1Frame_CanDS301_Dat_Com(int img)
    : KX1ds301_page(img, "TKX1Frame_CanDS301_Dat_Com", "GroupBox_DS301_dat_com")
{
    Panel_can_cob_id_sync_dat =
        add_value(group, rows, "Panel_can_cob_id_sync_str", "Panel_can_cob_id_sync_dat", &Panel_can_cob_id_sync_str);
    auto edit_panel = [this](const char* name) {
        auto* p = new Upanel(group);
        p->setObjectName(QString::fromUtf8(name));
        p->setMinimumSize(440, 26);
        rows->addWidget(p);
        return p;
    };
    FlowPanel_com_guard_time = edit_panel("FlowPanel_com_guard_time");
    // The edit works straight on the image bytes and gets the link's write function for sending.
    // 65535 is the largest value the 16-bit field holds, as 255 is for the 8-bit one below.
    guard_time = std::make_unique<MemoUpDwx<std::uint16_t>>(
        FlowPanel_com_guard_time, reinterpret_cast<std::uint16_t*>(this->img() + OFF_GUARD), std::int16_t(img), 65535,
        0, 0, 80, 0, KX1ser_write_par_cfg);
    FlowPanel_com_life_time_factor = edit_panel("FlowPanel_com_life_time_factor");
    life_time_factor =
        std::make_unique<MemoUpDwx<std::uint8_t>>(FlowPanel_com_life_time_factor, this->img() + OFF_LIFE,
                                                  std::int16_t(img), 255, 0, 0, 80, 0, KX1ser_write_par_cfg);
    Panel_can_COB_ID_emergency_dat = add_value(group, rows, "Panel_can_COB_ID_emergency_str",
                                               "Panel_can_COB_ID_emergency_dat", &Panel_can_COB_ID_emergency_str);
    Panel_sdo_cob_id_client_dat = add_value(group, rows, "Panel_sdo_cob_id_client_str", "Panel_sdo_cob_id_client_dat",
                                            &Panel_sdo_cob_id_client_str);
    Panel_sdo_cob_id_Server_dat = add_value(group, rows, "Panel_sdo_cob_id_Server_str", "Panel_sdo_cob_id_Server_dat",
                                            &Panel_sdo_cob_id_Server_str);

    GroupBox_store_parameters = new QGroupBox(group);
    GroupBox_store_parameters->setObjectName(QStringLiteral("GroupBox_store_parameters"));
    auto* h = new QHBoxLayout(GroupBox_store_parameters);
    StringGrid_par_write = new Can_grid(GroupBox_store_parameters, "StringGrid_par_write", {26, 79, 91, 121}, 4, 20);
    StringGrid_par_write->setFont(ui_arial_px(13));
    // The grid asks for each cell when it draws, so a change in the store record or the link state
    // becomes visible only after a redraw.
    StringGrid_par_write->cell = [this](int c, int r) { return store_cell(c, r); };
    h->addWidget(StringGrid_par_write, 0, Qt::AlignTop);
    // One button beside each row of the grid.
    auto* buttons = new QWidget(GroupBox_store_parameters);
    auto* v = new QVBoxLayout(buttons);
    // The top margin skips the title row. With 20 px buttons and 1 px spacing the buttons start at
    // 21, 42 and 63 px, beside grid rows 1 to 3.
    v->setContentsMargins(0, 21, 0, 0);
    v->setSpacing(1);
    QPushButton** made[3] = {&BitBtn_save0, &BitBtn_save1, &BitBtn_save2};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(buttons);
        b->setObjectName(QStringLiteral("BitBtn_save%1").arg(i));
        b->setIcon(ui_standard_icon(QStyle::SP_DialogSaveButton));
        b->setFixedSize(30, 20);
        // Stays disabled until set_edit_state or a store refresh finds that storing is allowed.
        b->setEnabled(false);
        v->addWidget(b);
        // Button 0 sends entry 1, since the entries are counted by their 1010h subindex.
        connect(b, &QPushButton::clicked, this, [this, i] { save_click(i + 1); });
        *made[i] = b;
    }
    v->addStretch(1);
    h->addWidget(buttons, 0, Qt::AlignTop);
    h->addStretch(1);
    rows->addWidget(GroupBox_store_parameters);
    forget_list(comm_list);
}

TKX1Frame_CanDS301_Dat_Com::~TKX1Frame_CanDS301_Dat_Com()
{
    // The edits go before the frame that holds their widgets.
    guard_time.reset();
    life_time_factor.reset();
}

// Both bits must be set: 0x09 and 0x0B pass, 0x01 and 0x08 alone do not.
bool TKX1Frame_CanDS301_Dat_Com::store_allowed(std::uint8_t e) { return (e & 0x09) == 0x09; }

Can_cell TKX1Frame_CanDS301_Dat_Com::store_cell(int col, int row) const
{
    // Row 0 is the title row and rows 1 to 3 are the store entries, so row 2 reads
    // KX1ds301_store[1].
    if (row < 0 || row > 3)
        return {};
    // The grid shows a drive only on the drive page while it answers.
    const Ds301_store_entry* e = connected() && image() == 0 && row > 0 ? &KX1ds301_store[row - 1] : nullptr;
    // The title row has no entry of its own; index 0 only keeps the reference valid for it.
    Msg3& name = ds301_store_names[row > 0 ? row - 1 : 0];
    return ds301_store_cell(col, row, e, Qx.kx1.link.tx_state.load() == 2, name);
}

void TKX1Frame_CanDS301_Dat_Com::save_click(int entry)
{
    // The method is public and has click wrappers, so it checks page, range and button state
    // itself instead of relying on the widget to block the call.
    if (filling() || image() != 0 || entry < 1 || entry > 3)
        return;
    QPushButton* b = entry == 1 ? BitBtn_save0 : entry == 2 ? BitBtn_save1 : BitBtn_save2;
    if (!b->isEnabled())
        return;
    // The signature must be in the runtime record before the write is requested, because the write
    // is given the address of the entry and not its value. The shown record gets the signature
    // too, and its done and total stay until store_refresh copies a differing answer over them.
    KX1rt.store_param[entry - 1] = DS301_STORE_SIGNATURE;
    KX1ds301_store[entry - 1].value = DS301_STORE_SIGNATURE;
    KX1ser_write_par_cfg(&KX1rt.store_param[entry - 1]);
}

void TKX1Frame_CanDS301_Dat_Com::store_refresh()
{
    const std::uint8_t e = page_family_edit_state(KX1);
    // Besides the edit state, bit 0x08 of the status flags blocks the buttons; it keeps a second
    // store from being started while the drive writes its memory.
    const bool allow = store_allowed(e) && !(Qx.kx1.link.stat_flags.load() & 0x08);
    // The buttons are updated before the connection test below, so they also go grey when the
    // drive stops answering.
    for (QPushButton* b : {BitBtn_save0, BitBtn_save1, BitBtn_save2})
        if (b->isEnabled() != allow)
            b->setEnabled(allow);
    if (!connected())
        return;
    Ds301_store_entry a[3];
    answer(a);
    // A difference in one entry copies all three, which keeps the record equal to a single answer.
    if (!same(a[0], KX1ds301_store[0]) || !same(a[1], KX1ds301_store[1]) || !same(a[2], KX1ds301_store[2])) {
        std::copy(a, a + 3, KX1ds301_store);
        StringGrid_par_write->redraw();
    }
    // Asks again only while fewer than two commands wait. This runs every few ticks, so without
    // the limit the queries could fill the queue faster than the link empties it.
    if (KX1ser_queue_count() < 2)
        KX1ser_send_cmd(QUERY_STORE);
}

void TKX1Frame_CanDS301_Dat_Com::tick()
{
    if (image() != 0)
        return;
    if (image_valid()) {
        // Held while values are taken, since the list and its landing fields are shared with the
        // link. resolve_list uses the same lock to put a list in place.
        std::lock_guard<std::mutex> g(Qx.kx1.link.list_lock);
        // The two editable values need the stricter condition: under PC control the image holds
        // what the user set, and a polled value must not replace it. The read-only values below
        // need only a valid image.
        if (live_values()) {
            guard_time->update_from_drive(img() + OFF_GUARD, polled() + OFF_GUARD, 2);
            life_time_factor->update_from_drive(img() + OFF_LIFE, polled() + OFF_LIFE, 1);
        }
        // The SYNC COB-ID has no place in the image; its value and landing field are a pair in the
        // runtime record.
        utxgraph_update_value_hex(&KX1rt.can_cob_sync, &KX1rt.can_cob_sync_l, Panel_can_cob_id_sync_dat, 4);
        for (auto [off, panel] : {std::pair{OFF_EMCY, Panel_can_COB_ID_emergency_dat},
                                  std::pair{OFF_SDO_CLIENT, Panel_sdo_cob_id_client_dat},
                                  std::pair{OFF_SDO_SERVER, Panel_sdo_cob_id_Server_dat}})
            utxgraph_update_value_hex(img() + off, polled() + off, panel, 4);
    }
    const std::int64_t now = clock_now_ms();
    if (now - last_grid_ > GRID_SPACING) {
        last_grid_ = now;
        store_refresh();
    }
    // Stands outside the image_valid test, so reading goes on while values are not yet taken. The
    // 6 must match the size of comm_list.
    poll(comm_list, 6, LIST_SPACING);
}

void TKX1Frame_CanDS301_Dat_Com::show_values()
{
    Filling guard(this);
    guard_time->show_value();
    life_time_factor->show_value();
    ui_set_caption(Panel_can_cob_id_sync_dat, ds301_hex32(KX1rt.can_cob_sync));
    ui_set_caption(Panel_can_COB_ID_emergency_dat, ds301_hex32(u32_at(img() + OFF_EMCY)));
    ui_set_caption(Panel_sdo_cob_id_client_dat, ds301_hex32(u32_at(img() + OFF_SDO_CLIENT)));
    ui_set_caption(Panel_sdo_cob_id_Server_dat, ds301_hex32(u32_at(img() + OFF_SDO_SERVER)));
    if (image() == 0) {
        std::uint8_t* p = img();
        std::uint8_t* q = polled();
        // Each row pairs a variable with the field its polled value lands in. For image values
        // both sides use the same offset, which tick relies on when it compares them.
        void* vars[6][2] = {{&KX1rt.can_cob_sync, &KX1rt.can_cob_sync_l},
                            {p + OFF_GUARD, q + OFF_GUARD},
                            {p + OFF_LIFE, q + OFF_LIFE},
                            {p + OFF_EMCY, q + OFF_EMCY},
                            {p + OFF_SDO_CLIENT, q + OFF_SDO_CLIENT},
                            {p + OFF_SDO_SERVER, q + OFF_SDO_SERVER}};
        resolve_list(comm_list, vars, 6);
    } else {
        // set_edit_state and tick return early for the drive file, so this is where its buttons
        // are switched off.
        for (QPushButton* b : {BitBtn_save0, BitBtn_save1, BitBtn_save2})
            b->setEnabled(false);
    }
    StringGrid_par_write->redraw();
    // Comes last because a tick may queue comm_list, which has to be resolved by then.
    start_timer();
}

void TKX1Frame_CanDS301_Dat_Com::set_texts()
{
    group->setTitle(msg3(txt_comm_data));
    utxgraph_set_par_label(&KX1rt.can_cob_sync, Panel_can_cob_id_sync_str, image());
    utxgraph_set_par_label(img() + OFF_EMCY, Panel_can_COB_ID_emergency_str, image());
    utxgraph_set_par_label(img() + OFF_SDO_CLIENT, Panel_sdo_cob_id_client_str, image());
    utxgraph_set_par_label(img() + OFF_SDO_SERVER, Panel_sdo_cob_id_Server_str, image());
    guard_time->set_caption_par(image());
    life_time_factor->set_caption_par(image());
    GroupBox_store_parameters->setTitle(QStringLiteral("[1010h,1..3] ") + msg3(txt_store));
    StringGrid_par_write->redraw();
}

void TKX1Frame_CanDS301_Dat_Com::set_edit_state(std::uint8_t edit_state)
{
    if (image() != 0)
        return;
    guard_time->set_state_color(edit_state);
    life_time_factor->set_state_color(edit_state);
    StringGrid_par_write->redraw();
    // Uses the edit state alone; the next store refresh adds the test for the drive's memory
    // write.
    for (QPushButton* b : {BitBtn_save0, BitBtn_save1, BitBtn_save2})
        b->setEnabled(store_allowed(edit_state));
}

Vpage* KX1can_ds301_comm_make(const _Page_Node*, int image) { return new TKX1Frame_CanDS301_Dat_Com(image); }
