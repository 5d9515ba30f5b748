// KX1 field bus page.
#include "kx1/pages/KX1Frm_field_bus.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Linkedit.h"
#include "controls/MemoUpDwx.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx1/KX1main.h"
#include "kx1/KX1page.h"
#include "kx1/KX1tree.h"
#include "kx1/files/KX1dattxrx.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

namespace {
Msg3 t_group = {"Bus di Campo", "Field Bus", "Bus de Terrain"};
// The position in this table is the value stored in bus_type: 0 remote input/output, 1 Modbus, 2
// CANopen. Reordering the entries would change what is written to the drive.
const char* const t_types[3][3] = {
    {"Controllo Input/OutPut", "Remote Input/OutPut", "Commande Entr\u00e9es/Sortie"},
    {"Controllo Remoto MODBUS", "MODBUS Remote Control", "MODBUS Commande \u00e0 Distance"},
    {"Controllo Remoto CanOpen", "CanOpen Remote Control", "CanOpen Commade \u00e0 Distance"}};
Msg3 t_mode = {"Modo indirizzo/bit-rate", "Mode address/bit-rate", "Adresse en mode/d\u00e9bit binaire"};
// Indexed by bit 0 of comm_flags: 0 takes address and bit rate from the selector, 1 from memory.
const char* const t_modes[2][3] = {{"Da selettore", "From selector", "Le s\u00e9lecteur de"},
                                   {"Da memoria", "From memory", "\u00e0 partir la m\u00e9moire"}};
Msg3 t_bit_rate = {"Bit-rate", "Bit-rate", "D\u00e9bit binaire"};
Msg3 t_memory = {"Memoria", "Memory", "M\u00e9moire"};
Msg3 t_selector = {"Selettore", "Selector", "S\u00e9lecteur"};
Msg3 t_parity = {"Bit Parit\u00e0", "Parity Bit", "Bit de Parit\u00e9"};
// The position is the stored mdb_parity value: 0 none, 1 odd, 2 even.
const char* const t_parities[3][3] = {
    {"No-Parit\u00e0", "No-Parity", "Pas-de Parit\u00e9"}, {"Dispari", "Odd", "Impair"}, {"Pari", "Even", "Pair"}};
Msg3 t_timeout_alarm = {"Allarme Timeout", "Timeout Alarm", "Alarme Timeout"};
Msg3 t_timeout_enable = {"Abilita Timeout", "Timeout Enable", "Activer Timeout"};
// The parameter holds the position in this list and not the rate itself, so 19200 is stored as 2.
constexpr int mdb_rates[6] = {9600, 14400, 19200, 38400, 57600, 115200};
// In kbit/s and also stored by position, so 500 is stored as 6.
constexpr int can_rates[9] = {10, 20, 50, 100, 125, 250, 500, 800, 1000};
// Rates for the two-bit code of the selector. The numbering differs from mdb_rates: code 2 means
// 38400 here, while index 2 means 19200 there.
constexpr int mdb_selector_rates[4] = {9600, 19200, 38400, 57600};
constexpr int can_selector_rates[4] = {250, 500, 800, 1000};

// Selector byte last taken from the drive, with the address in bits 0 to 3 and the bit-rate code
// in bits 4 and 5. It is shared by all pages of this type, but only a page of image 0 writes it.
std::uint8_t selector_copy = 0;
// Time in milliseconds of the last polling slot. It lives outside the page, so a newly built page
// keeps to the same spacing.
std::int64_t last_query = 0;

_Kx1_Par& P(int image) { return kx1pg::par(image); }
// Returns a reference into the parameter image, so assigning to it changes the image at once;
// sending the value to the drive is a separate step.
std::uint16_t& field(int image, std::size_t off) { return *kx1pg::u16(image, off); }
// Byte offsets in the parameter image, which let combo_change and write_field serve several
// parameters with the same code.
constexpr std::size_t F_PARITY = KX1_OFF(mdb_parity), F_MDB_RATE = KX1_OFF(mdb_bitrate),
                      F_CAN_RATE = KX1_OFF(can_bitrate), F_FLAGS = KX1_OFF(comm_flags), F_TYPE = KX1_OFF(bus_type);

// A stored value beyond the list, such as 7 for the three parities, leaves the box blank instead
// of showing a wrong entry.
void set_index(QComboBox* c, unsigned v) { c->setCurrentIndex(int(v) < c->count() ? int(v) : -1); }

// Returns the panel, which later gets the caption, and hands the combo box back through out. The
// box stays empty until fill_combos runs.
Upanel* combo_row(QWidget* parent, QLayout* box, const char* panel, const char* combo, QComboBox** out, int width)
{
    Upanel* p = kx1pg::flow_panel(parent, box, panel, 420);
    *out = new QComboBox(p);
    (*out)->setObjectName(combo);
    (*out)->setMinimumWidth(width);
    p->addRight(*out);
    return p;
}

// Read-only counterpart of combo_row: the label handed back through out is filled by
// show_selector_panels.
Upanel* value_row(QWidget* parent, QLayout* box, const char* panel, const char* value, QLabel** out)
{
    Upanel* p = kx1pg::flow_panel(parent, box, panel, 360);
    *out = kx1pg::value_panel(p, value, 80);
    (*out)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    p->addRight(*out);
    return p;
}

// Returns the check box and hands back the label beside it, which shows the on or off state. The
// label's object name is derived from that of the box.
QCheckBox* check_row(QWidget* parent, QLayout* box, const char* name, QLabel** on_off)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    auto* c = ui_named<QCheckBox>(name, row);
    *on_off = new QLabel(row);
    (*on_off)->setObjectName(QString::fromLatin1(name) + "_on_off");
    h->addWidget(c);
    h->addWidget(*on_off);
    h->addStretch(1);
    box->addWidget(row);
    return c;
}

}  // namespace

// Creates the widgets without captions or values: set_texts supplies the captions and list
// entries, show_values the data. The editors and signal connections come last because they need
// the finished widgets.
KX1field_bus_page::KX1field_bus_page(int image) : KX1hand_page(image, "KX1Frame_field_bus", "GroupBox_bus_campo")
{
    QVBoxLayout* box = rows();
    QWidget* g = title_group();
    Panel_bus_control_type =
        combo_row(g, box, "Panel_bus_control_type", "ComboBox_bus_control_type", &ComboBox_bus_control_type, 230);
    Panel_mode_addr_bit_rate =
        combo_row(g, box, "Panel_mode_addr_bit_rate", "ComboBox_mode_addr_bit_rate", &ComboBox_mode_addr_bit_rate, 180);
    PageControl_filed_bus = ui_named<QTabWidget>("PageControl_filed_bus", g);
    box->addWidget(PageControl_filed_bus);
    // Both sheets are created without a parent; addTab gives them to the tab widget, which then
    // owns them. The order of the addTab calls fixes index 0 as Modbus and 1 as CANopen.
    TabSheet_ModBus = ui_named<QWidget>("TabSheet_ModBus");
    TabSheet_CanOpen = ui_named<QWidget>("TabSheet_CanOpen");
    PageControl_filed_bus->addTab(TabSheet_ModBus, "Modbus");
    PageControl_filed_bus->addTab(TabSheet_CanOpen, "CanOpen");

    auto* mb = new QVBoxLayout(TabSheet_ModBus);
    QVBoxLayout* l = nullptr;
    // Each sub_group call points l at the layout of the new group, so the rows that follow land in
    // that group. Moving a row past the next sub_group call would move it to another box.
    GroupBox_mdb_memoria = kx1pg::sub_group(TabSheet_ModBus, mb, "GroupBox_mdb_memoria", &l);
    FlowPanel_mdb_addr_mem = kx1pg::flow_panel(GroupBox_mdb_memoria, l, "FlowPanel_mdb_addr_mem", 360);
    Panel_modbus_bit_rate = combo_row(GroupBox_mdb_memoria, l, "Panel_modbus_bit_rate", "ComboBox_modbus_bit_rate",
                                      &ComboBox_modbus_bit_rate, 90);
    GroupBox_mdb_selettore = kx1pg::sub_group(TabSheet_ModBus, mb, "GroupBox_mdb_selettore", &l);
    Panel_mdb_addr_selector = value_row(GroupBox_mdb_selettore, l, "Panel_mdb_addr_selector",
                                        "Panel_mdb_addr_selector_dat", &Panel_mdb_addr_selector_dat);
    Panel_mdb_bit_rate_selector = value_row(GroupBox_mdb_selettore, l, "Panel_mdb_bit_rate_selector",
                                            "Panel_mdb_bit_rate_selector_dat", &Panel_mdb_bit_rate_selector_dat);
    Panel_modbus_parity =
        combo_row(TabSheet_ModBus, mb, "Panel_modbus_parity", "ComboBox_modbus_parity", &ComboBox_modbus_parity, 120);
    GroupBox_mdb_alarm_timeout = kx1pg::sub_group(TabSheet_ModBus, mb, "GroupBox_mdb_alarm_timeout", &l);
    FlowPanel_mdb_timeout = kx1pg::flow_panel(GroupBox_mdb_alarm_timeout, l, "FlowPanel_mdb_timeout", 360);
    CheckBox_mdb_timeout_enable =
        check_row(GroupBox_mdb_alarm_timeout, l, "CheckBox_mdb_timeout_enable", &Panel_mdb_timeout_on_off);
    mb->addStretch(1);

    auto* cb = new QVBoxLayout(TabSheet_CanOpen);
    GroupBox_can_memoria = kx1pg::sub_group(TabSheet_CanOpen, cb, "GroupBox_can_memoria", &l);
    FlowPanel_canbus_node_id = kx1pg::flow_panel(GroupBox_can_memoria, l, "FlowPanel_canbus_node_id", 360);
    Panel_canopen_bit_rate = combo_row(GroupBox_can_memoria, l, "Panel_canopen_bit_rate", "ComboBox_canopen_bit_rate",
                                       &ComboBox_canopen_bit_rate, 90);
    GroupBox_can_selettore = kx1pg::sub_group(TabSheet_CanOpen, cb, "GroupBox_can_selettore", &l);
    Panel_can_addr_selector = value_row(GroupBox_can_selettore, l, "Panel_can_addr_selector",
                                        "Panel_can_addr_selector_dat", &Panel_can_addr_selector_dat);
    Panel_can_bit_rate_selector = value_row(GroupBox_can_selettore, l, "Panel_can_bit_rate_selector",
                                            "Panel_can_bit_rate_selector_dat", &Panel_can_bit_rate_selector_dat);
    GroupBox_can_alarm_timeout = kx1pg::sub_group(TabSheet_CanOpen, cb, "GroupBox_can_alarm_timeout", &l);
    FlowPanel_can_timeout = kx1pg::flow_panel(GroupBox_can_alarm_timeout, l, "FlowPanel_can_timeout", 360);
    CheckBox_can_timeout_enable =
        check_row(GroupBox_can_alarm_timeout, l, "CheckBox_can_timeout_enable", &Panel_can_timeout_on_off);
    cb->addStretch(1);

    // The editors work directly on fields of this image. The limits are 1 to 127 for a CANopen
    // node, 1 to 247 for a Modbus address and 10 to 4000 ms for the time-outs.
    edit_node_id = kx1pg::edit16(FlowPanel_canbus_node_id, image, KX1_OFF(can_node_id), 1, 127, 0, 60);
    edit_mdb_addr = kx1pg::edit16(FlowPanel_mdb_addr_mem, image, KX1_OFF(mdb_address), 1, 247, 0, 60);
    edit_mdb_timeout = kx1pg::edit16(FlowPanel_mdb_timeout, image, KX1_OFF(mdb_timeout), 10, 4000, 0, 60);
    edit_can_timeout = kx1pg::edit16(FlowPanel_can_timeout, image, KX1_OFF(can_timeout), 10, 4000, 0, 60);

    // activated comes only from a choice by the user, so setting an index from code does not write
    // a parameter back.
    connect(ComboBox_bus_control_type, &QComboBox::activated, this, [this](int i) { type_change(i); });
    connect(ComboBox_mode_addr_bit_rate, &QComboBox::activated, this, [this](int i) { mode_change(i); });
    connect(ComboBox_modbus_parity, &QComboBox::activated, this, [this](int i) { combo_change(F_PARITY, i); });
    connect(ComboBox_modbus_bit_rate, &QComboBox::activated, this, [this](int i) { combo_change(F_MDB_RATE, i); });
    connect(ComboBox_canopen_bit_rate, &QComboBox::activated, this, [this](int i) { combo_change(F_CAN_RATE, i); });
    // clicked is likewise not emitted when code sets the box. Each box passes its own bit of
    // comm_flags, 0x02 for Modbus and 0x04 for CANopen.
    connect(CheckBox_mdb_timeout_enable, &QCheckBox::clicked, this,
            [this] { timeout_click(CheckBox_mdb_timeout_enable, Panel_mdb_timeout_on_off, 0x02); });
    connect(CheckBox_can_timeout_enable, &QCheckBox::clicked, this,
            [this] { timeout_click(CheckBox_can_timeout_enable, Panel_can_timeout_on_off, 0x04); });
    // currentChanged also fires when show_bus_type switches the tab. It is connected after the
    // tabs are added and the editors exist, since adding the first tab already emits it and the
    // handlers use the editors.
    connect(PageControl_filed_bus, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 0)
            show_modbus();
        else if (tab == 1)
            show_canopen();
    });
    use_timer();
}

KX1field_bus_page::~KX1field_bus_page()
{
    // The page deletes its editors itself. Their panels still exist at this point, because the
    // base class destructor runs after this body.
    delete edit_node_id;
    delete edit_mdb_addr;
    delete edit_mdb_timeout;
    delete edit_can_timeout;
}

Vpage* KX1field_bus_make(const _Page_Node*, int image) { return new KX1field_bus_page(image); }

KX1field_bus_page* KX1field_bus_of(int image)
{
    // The cast relies on this node producing only pages of this type; a null result stays null.
    return static_cast<KX1field_bus_page*>(page_of(&KX1node_field_bus, image));
}

// Rebuilds the lists in the current language. set_texts calls it under its filling guard.
void KX1field_bus_page::fill_combos()
{
    const unsigned lang = set_language();
    ComboBox_bus_control_type->clear();
    for (const auto& t : t_types)
        ComboBox_bus_control_type->addItem(QString::fromUtf8(t[lang]));
    ComboBox_mode_addr_bit_rate->clear();
    for (const auto& t : t_modes)
        ComboBox_mode_addr_bit_rate->addItem(QString::fromUtf8(t[lang]));
    ComboBox_modbus_parity->clear();
    for (const auto& t : t_parities)
        ComboBox_modbus_parity->addItem(QString::fromUtf8(t[lang]));
    ComboBox_modbus_bit_rate->clear();
    for (int r : mdb_rates)
        ComboBox_modbus_bit_rate->addItem(QString::number(r));
    ComboBox_canopen_bit_rate->clear();
    for (int r : can_rates)
        ComboBox_canopen_bit_rate->addItem(QString::number(r));
    const _Kx1_Par& p = P(image());
    // Clearing a list loses its selection and adding the first entry selects index 0, so the
    // stored values have to be selected again here.
    set_index(ComboBox_bus_control_type, p.bus_type);
    set_index(ComboBox_mode_addr_bit_rate, p.comm_flags & 1u);
    set_index(ComboBox_modbus_parity, p.mdb_parity);
    set_index(ComboBox_modbus_bit_rate, p.mdb_bitrate);
    set_index(ComboBox_canopen_bit_rate, p.can_bitrate);
}

// Image 0 is the one tied to the drive; a change in another image stays in memory.
void KX1field_bus_page::write_field(std::size_t off)
{
    if (image() == 0)
        KX1ser_write_par_cfg(kx1pg::u16(0, off));
}

void KX1field_bus_page::show_selector_panels(bool live)
{
    // Without a live drive there is no selector to read, so dashes replace the four values.
    if (!live) {
        for (QLabel* l : {Panel_mdb_addr_selector_dat, Panel_can_addr_selector_dat, Panel_mdb_bit_rate_selector_dat,
                          Panel_can_bit_rate_selector_dat})
            l->setText("---");
        return;
    }
    // A byte of 0x25 gives address 5 and code 2, shown as 38400 on the Modbus tab and 800 on the
    // CANopen tab. The mask limits the code to 0 to 3, which matches the four entries of both rate
    // tables.
    const QString addr = QString::number(selector_copy & 0x0F);
    const unsigned code = (selector_copy >> 4) & 3u;
    Panel_mdb_addr_selector_dat->setText(addr);
    Panel_can_addr_selector_dat->setText(addr);
    Panel_mdb_bit_rate_selector_dat->setText(QString::number(mdb_selector_rates[code]));
    Panel_can_bit_rate_selector_dat->setText(QString::number(can_selector_rates[code]));
}

// Stores the new fieldbus type, then adapts this page and the tree for any image. For image 0 it
// also writes the type to the drive and reads the parameters back.
void KX1field_bus_page::type_change(int index)
{
    const int k = image();
    // Choosing the current type again ends here, which avoids a needless read of the whole image.
    if (filling() || index < 0 || index == P(k).bus_type)
        return;
    P(k).bus_type = std::uint16_t(index);
    show_bus_type();
    KX1tree_update_bus(k);
    if (k == 0) {
        // The write is issued before the block read below, so that the image read back is the one
        // belonging to the new type.
        KX1ser_write_par_cfg(kx1pg::u16(0, F_TYPE));
        // The pages of the new fieldbus read their fields again with the whole image.
        if (kx1pg::drive_connected()) {
            Qx.kx1.main.sh_bus = 0xFFFF;
            std::uint16_t n = std::uint16_t(KX1_PAR_SIZE);
            KX1ser_read_block(0, n);
            // The user waits until the writes are out or the whole image is back.
            KX1dattxrx_wait_send(1);
        }
    }
}

void KX1field_bus_page::mode_change(int index)
{
    const int k = image();
    if (filling() || index < 0)
        return;
    std::uint16_t& w = field(k, F_FLAGS);
    // Replaces bit 0 only, so the time-out bits survive: 0x06 with index 1 becomes 0x07.
    w = std::uint16_t((w & ~1u) | (unsigned(index) & 1u));
    if (k == 0) {
        KX1ser_write_par_cfg(kx1pg::u16(0, F_FLAGS));
        // The state value does not change. It is set again because on_edit_state decides from the
        // bit just written whether the memory or the selector rows are active.
        set_edit_state(Qx.kx1.main.edit_state);
    }
}

// Common handler for the parity and the two bit-rate boxes. The list index is the stored value,
// and an unchanged choice causes no write.
void KX1field_bus_page::combo_change(std::size_t off, int index)
{
    const int k = image();
    if (filling() || index < 0 || field(k, off) == index)
        return;
    field(k, off) = std::uint16_t(index);
    write_field(off);
}

void KX1field_bus_page::timeout_click(QCheckBox* box, QLabel* label, std::uint16_t bit)
{
    if (filling())
        return;
    std::uint16_t& w = field(image(), F_FLAGS);
    // The helper updates the label and returns whether the box is ticked. With flags 0x01, ticking
    // the Modbus box gives 0x03 and unticking it gives 0x01 again.
    w = std::uint16_t(utx_check_on_off(box, label) ? w | bit : w & ~bit);
    write_field(F_FLAGS);
}

void KX1field_bus_page::show_modbus()
{
    // While the guard exists, filling() makes the change handlers return, so showing values cannot
    // write them back. show_values calls this method with its own guard already active, so guards
    // have to nest.
    Filling guard(this);
    edit_mdb_addr->show_value();
    edit_mdb_timeout->show_value();
    utx_set_on_off(CheckBox_mdb_timeout_enable, Panel_mdb_timeout_on_off, (P(image()).comm_flags & 0x02) != 0);
}

void KX1field_bus_page::show_canopen()
{
    // Same guard as in show_modbus, needed here because the tab change calls this method directly.
    Filling guard(this);
    edit_node_id->show_value();
    edit_can_timeout->show_value();
    utx_set_on_off(CheckBox_can_timeout_enable, Panel_can_timeout_on_off, (P(image()).comm_flags & 0x04) != 0);
}

// Type 0 uses no fieldbus, so the tabs and the address mode row are hidden. Type 2 selects the
// CANopen tab, any other value the Modbus tab.
void KX1field_bus_page::show_bus_type()
{
    const std::uint16_t type = P(image()).bus_type;
    PageControl_filed_bus->setVisible(type != 0);
    Panel_mode_addr_bit_rate->setVisible(type != 0);
    PageControl_filed_bus->setCurrentIndex(type == 2 ? 1 : 0);
}

// Refreshes the whole page from its image. Both tabs are filled whichever is visible, and the
// timer is started last, when everything on_tick compares against is up to date.
void KX1field_bus_page::show_values()
{
    Filling guard(this);
    const _Kx1_Par& p = P(image());
    set_index(ComboBox_bus_control_type, p.bus_type);
    set_index(ComboBox_mode_addr_bit_rate, p.comm_flags & 1u);
    set_index(ComboBox_modbus_parity, p.mdb_parity);
    set_index(ComboBox_modbus_bit_rate, p.mdb_bitrate);
    show_modbus();
    set_index(ComboBox_canopen_bit_rate, p.can_bitrate);
    show_canopen();
    show_bus_type();
    // Taking the byte here lets show_selector compare later readings with what the panels really
    // show.
    if (image() == 0)
        selector_copy = KX1ser_drv_data().q7_byte;
    show_selector_panels(image() == 0);
    run_timer();
}

void KX1field_bus_page::set_texts()
{
    // Emptying and refilling the lists changes their selection, so the handlers are held off for
    // the whole method.
    Filling guard(this);
    ui_set_caption(title_group(), msg3(t_group));
    ui_set_caption(Panel_bus_control_type, msg3(msg_type));
    ui_set_caption(Panel_mode_addr_bit_rate, msg3(t_mode));
    ui_set_caption(FlowPanel_mdb_addr_mem, msg3(msg_address));
    ui_set_caption(Panel_mdb_addr_selector, msg3(msg_address));
    for (Upanel* p : {Panel_modbus_bit_rate, Panel_mdb_bit_rate_selector})
        ui_set_caption(p, msg3(t_bit_rate) + "[Bits/s]");
    for (Upanel* p : {Panel_canopen_bit_rate, Panel_can_bit_rate_selector})
        ui_set_caption(p, msg3(t_bit_rate) + "[Kbits/s]");
    for (QGroupBox* g : {GroupBox_mdb_memoria, GroupBox_can_memoria})
        ui_set_caption(g, msg3(t_memory));
    for (QGroupBox* g : {GroupBox_mdb_selettore, GroupBox_can_selettore})
        ui_set_caption(g, msg3(t_selector));
    ui_set_caption(Panel_modbus_parity, msg3(t_parity));
    for (QGroupBox* g : {GroupBox_mdb_alarm_timeout, GroupBox_can_alarm_timeout})
        ui_set_caption(g, msg3(t_timeout_alarm));
    for (Upanel* p : {FlowPanel_mdb_timeout, FlowPanel_can_timeout})
        ui_set_caption(p, "Timeout [ms]");
    for (QCheckBox* c : {CheckBox_mdb_timeout_enable, CheckBox_can_timeout_enable})
        c->setText(msg3(t_timeout_enable));
    ui_set_caption(FlowPanel_canbus_node_id, "Node-ID");
    ui_set_caption(Panel_can_addr_selector, "Node-ID");
    fill_combos();
}

// Sets colours and enabling from the access rights and from the address mode. Rows of the source
// not in use turn grey, and the memory rows are also locked while the selector is in charge.
void KX1field_bus_page::on_edit_state(std::uint8_t edit_state)
{
    const kx1pg::Access a = kx1pg::access(edit_state);
    // The caption, the arrows and the input field of an editor change together.
    auto editor = [](MemoUpDwx<std::uint16_t>* e, std::uint32_t colour, bool enabled) {
        ui_set_font_color(e->parent, colour);
        e->updown->setEnabled(enabled);
        e->memo->setEnabled(enabled);
        ui_set_font_color(e->memo, colour);
    };
    auto combo = [](QComboBox* c, std::uint32_t colour, bool enabled) {
        c->setEnabled(enabled);
        ui_set_font_color(c, colour);
    };
    // Bold green marks the active source, plain grey the other one.
    auto group = [](QGroupBox* g, bool active) {
        ui_set_font_color(g, active ? CL_GREEN : CL_GRAY);
        QFont font = g->font();
        font.setBold(active);
        g->setFont(font);
    };
    ui_set_font_color(Panel_bus_control_type, a.colour_a);
    combo(ComboBox_bus_control_type, a.colour_a, a.enable_a);
    utxgraph_set_par_state_label(kx1pg::u16(0, F_FLAGS), ComboBox_mode_addr_bit_rate, Panel_mode_addr_bit_rate,
                                 edit_state);
    // Without this bit none of the four groups is marked as active, whatever the address mode
    // says.
    const bool answers = (edit_state & 0x01) != 0;
    // The link may be copying a freshly read image over image 0: read under its lock.
    std::uint16_t flags;
    link_commit_edit(&flags, kx1par_bytes(Qx.kx1.par[0]) + KX1_OFF(comm_flags), sizeof flags);
    const bool memory = (flags & 1u) != 0;
    QWidget* selector_panels[8] = {Panel_mdb_addr_selector,     Panel_mdb_addr_selector_dat,
                                   Panel_mdb_bit_rate_selector, Panel_mdb_bit_rate_selector_dat,
                                   Panel_can_addr_selector,     Panel_can_addr_selector_dat,
                                   Panel_can_bit_rate_selector, Panel_can_bit_rate_selector_dat};
    // Editing needs both the memory mode and the access right; in selector mode these values are
    // shown in grey and locked.
    editor(edit_mdb_addr, memory ? a.colour_a : CL_GRAY, memory && a.enable_a);
    editor(edit_node_id, memory ? a.colour_a : CL_GRAY, memory && a.enable_a);
    for (Upanel* p : {Panel_modbus_bit_rate, Panel_canopen_bit_rate})
        ui_set_font_color(p, memory ? a.colour_a : CL_GRAY);
    combo(ComboBox_modbus_bit_rate, memory ? a.colour_a : CL_GRAY, memory && a.enable_a);
    combo(ComboBox_canopen_bit_rate, memory ? a.colour_a : CL_GRAY, memory && a.enable_a);
    // The reverse of the memory rows: grey in memory mode, otherwise the colour for values that
    // are only displayed.
    for (QWidget* w : selector_panels)
        ui_set_font_color(w, memory ? CL_GRAY : a.colour_b);
    // At most one of memory and selector is marked on each tab, as the conditions exclude each
    // other.
    group(GroupBox_mdb_memoria, memory && answers);
    group(GroupBox_can_memoria, memory && answers);
    group(GroupBox_mdb_selettore, !memory && answers);
    group(GroupBox_can_selettore, !memory && answers);
    // Parity and time-outs apply in both address modes, so from here on only the access right
    // counts.
    ui_set_font_color(Panel_modbus_parity, a.colour_a);
    combo(ComboBox_modbus_parity, a.colour_a, a.enable_a);
    editor(edit_mdb_timeout, a.colour_a, a.enable_a);
    editor(edit_can_timeout, a.colour_a, a.enable_a);
    for (QCheckBox* c : {CheckBox_mdb_timeout_enable, CheckBox_can_timeout_enable}) {
        c->setEnabled(a.enable_a);
        ui_set_font_color(c, a.colour_a);
    }
}

void KX1field_bus_page::show_selector()
{
    // Only the drive page with an open port and a connected drive has a selector to follow;
    // otherwise the panels keep their contents.
    if (image() != 0 || !KX1ser_port_open() || !kx1pg::drive_connected())
        return;
    const std::uint8_t s = KX1ser_drv_data().q7_byte;
    // An unchanged byte ends here, so the labels are not rewritten at every tick.
    if (s == selector_copy)
        return;
    selector_copy = s;
    show_selector_panels(true);
}

void KX1field_bus_page::on_tick()
{
    // Shows what has already arrived before asking again; the answer to a query sent below is
    // picked up by a later tick.
    show_selector();
    const std::int64_t now = clock_now_ms();
    // The next slot opens only after more than 100 ms, so a tick at exactly 100 ms still waits.
    if (now - last_query > 100) {
        // The time advances even if the conditions below prevent the query, so a blocked query is
        // tried again only in the next slot.
        last_query = now;
        // The limit on the queue keeps the polling from piling up behind parameter reads and
        // writes that are still waiting.
        if (kx1page_image_valid() && Qx.kx1.link.link_mode.load() == 1 && KX1ser_queue_count() < 10)
            KX1ser_send_cmd(7);
    }
}
