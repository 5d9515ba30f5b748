// Fieldbus settings page.
#include "kx2/pages/KX2Frm_field_bus.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <cstring>
#include <mutex>
#include <string>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Bytes.h"
#include "core/Clock.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx2/pages/Kx2build.h"
#include "link/Comx.h"
#include "link/Usbtx.h"
#include "platform/Uix.h"

using kx2::A;
using kx2::L;

namespace {

// Byte offsets into the parameter image. Words are reached through KX2page_field16, while the IP
// address and the two names are handled as raw bytes.
constexpr std::size_t OFF_FLAGS = KX2_OFF(fieldbus_flags), OFF_TYPE = KX2_OFF(fieldbus_type),
                      OFF_PARITY = KX2_OFF(ser_parity), OFF_MDB_RATE = KX2_OFF(ser_bitrate),
                      OFF_CAN_RATE = KX2_OFF(can_bitrate), OFF_IP = KX2_OFF(ip_address), OFF_NAME = 1280,
                      OFF_PRF_NAME = 7740;
// Widths in bytes with no room set aside for a terminator: a name of 12 characters fills its
// field, so readers have to stop at the size.
constexpr std::size_t NAME_SIZE = 12, PRF_NAME_SIZE = 32;
constexpr std::uint32_t REQUEST_MS = 25;
// Number of timer passes for which a saved text stays red, counted down in colour_count.
constexpr std::uint8_t SAVE_TICKS = 8;

const KX2page_edit_def def_node_id = {"FlowPanel_canbus_node_id", KX2_OFF(can_node_id), 0, 1, 127, 0};
const KX2page_edit_def def_mdb_addr = {"FlowPanel_mdb_addr_mem", KX2_OFF(ser_address), 0, 1, 247, 0};
const KX2page_edit_def def_mdb_timeout = {"FlowPanel_mdb_timeout", KX2_OFF(ser_timeout), 0, 10, 4000, 0};
const KX2page_edit_def def_can_timeout = {"FlowPanel_can_timeout", KX2_OFF(can_timeout), 0, 10, 4000, 0};
const KX2page_edit_def def_alias = {"FlowPanel_cfg_station_alias", KX2_OFF(ecat_station_alias), 0, 1, 65535, 70};
const KX2page_edit_def def_pb_addr = {"FlowPanel_profibus_addr", KX2_OFF(profibus_address), 0, 1, 125, 50};

// The parameter holds the position in this list, not the rate: 38400 is stored as 3. Reordering
// the list would change the meaning of stored values.
const unsigned mdb_rates[6] = {9600, 14400, 19200, 38400, 57600, 115200};
// Stored by position as well, so 500 Kbits/s is the value 6.
const unsigned can_rates[9] = {10, 20, 50, 100, 125, 250, 500, 800, 1000};
// Rates of the bit-rate switch codes 0..3.
const unsigned mdb_switch_rates[4] = {9600, 19200, 38400, 57600};
// Selector codes are not positions in can_rates: code 2 means 800 here, whereas 800 is position 7
// in the memory list. The same code 2 means 38400 on the Modbus sheet.
const unsigned can_switch_rates[4] = {250, 500, 800, 1000};

// A serial bus's sheet: the parts of its object names (GroupBox_<bus>_memoria,
// Panel_<name>_bit_rate, Panel_<address>_selector ...), its edits, and the fields of its
// bit rate and timeout enable.
struct Serial_sheet {
    const char* bus;      // mdb, can
    const char* name;     // modbus, canopen
    const char* address;  // mdb_addr, can_node_id
    // References, so the definitions they name must outlive the sheets; here both are constants of
    // static lifetime.
    const KX2page_edit_def& address_edit;
    const KX2page_edit_def& timeout_edit;
    std::size_t rate_offset;
    // A bit number, not a mask: 1 for Modbus and 2 for CANopen.
    unsigned timeout_bit;  // of the fieldbus flags
};
const Serial_sheet modbus_sheet = {"mdb", "modbus", "mdb_addr", def_mdb_addr, def_mdb_timeout, OFF_MDB_RATE, 1};
const Serial_sheet canopen_sheet = {"can", "canopen", "can_node_id", def_node_id, def_can_timeout, OFF_CAN_RATE, 2};

// The first index is the fieldbus type 0 to 5. For a drive file the combo item is stored directly
// as the type, so this order is fixed by the data.
const char* const txt_types[6][3] = {
    {"Controllo Input/OutPut", "Remote Input/OutPut", "Commande Entr\u00e9es/Sortie"},
    {"Controllo Remoto ModBus", "ModBus Remote Control", "ModBus Commande \xC3\xA0 Distance"},
    {"Controllo Remoto CanOpen", "CanOpen Remote Control", "CanOpen Commande \xC3\xA0 Distance"},
    {"Controllo Remoto EtherCat", "EtherCat Remote Control", "EtherCat Commade \xC3\xA0 Distance"},
    {"Controllo Remoto Profinet", "Profinet Remote Control", "Profinet Commade \xC3\xA0 Distance"},
    {"Controllo Remoto Profibus", "Profibus Remote Control", "Profibus Commade \xC3\xA0 Distance"},
};
Msg3 txt_memory = {"Memoria", "Memory", "M\xC3\xA9moire"};
Msg3 txt_selector = {"Selettore", "Selector", "S\xC3\xA9lecteur"};
Msg3 txt_device_name = {"Nome Dispositivo", "Device name", "Nom de l'appareil"};
Msg3 txt_max = {"Max", "Max", "Max"};
Msg3 txt_bus = {"Bus di Campo", "Field Bus", "Bus de Terrain"};
Msg3 txt_mode = {"Modo indirizzo/bit-rate", "Mode address/bit-rate", "Adresse en mode/d\u00e9bit binaire"};
// The item position equals bit 0 of the fieldbus flags: 0 takes address and rate from the
// selector, 1 from memory.
const char* const txt_sources[2][3] = {{"Da selettore", "From selector", "Le s\xC3\xA9lecteur de"},
                                       {"Da memoria", "From memory", "\xC3\xA0 partir la m\xC3\xA9moire"}};
Msg3 txt_bit_rate = {"Bit-rate", "Bit-rate", "D\u00e9bit binaire"};
Msg3 txt_parity = {"Bit Parit\xC3\xA0", "Parity Bit", "Bit de Parit\xC3\xA9"};
// The item position is the stored parity value, so the order must stay.
const char* const txt_parities[3][3] = {
    {"No-Parit\xC3\xA0", "No-Parity", "Pas-de Parit\xC3\xA9"}, {"Dispari", "Odd", "Impair"}, {"Pari", "Even", "Pair"}};
Msg3 txt_timeout_group = {"Allarme Timeout", "Timeout Alarm", "Alarme Timeout"};
Msg3 txt_timeout_enable = {"Abilita Timeout", "Timeout Enable", "Activer Timeout"};
Msg3 txt_ip = {"Indirizzo IP", "IP address", "Adresse IP"};

// The device name, polled as 12 bytes.
_Obj_Req name_req;

void write_par(void* field) { KX2com_write_par_cfg(field); }

// Bits of this word used here: 0 address and rate from memory, 1 Modbus timeout, 2 CANopen
// timeout, 3 a fieldbus is in control, 4 CANopen instead of Modbus on option board 1.
std::uint16_t& flags_of(int image) { return *KX2page_field16(image, OFF_FLAGS); }
bool flag(int image, unsigned bit) { return (flags_of(image) >> bit) & 1u; }
// Changes the image; the handlers for the connected drive then send the whole flags word with
// KX2com_write_par_cfg.
void set_flag(int image, unsigned bit, bool on) { KX2page_set_bit(image, OFF_FLAGS, bit, on); }

QString tr3(const char* const t[3]) { return QString::fromUtf8(t[set_language()]); }

QLabel* value_panel(QWidget* parent, const char* name, int min_width)
{
    QLabel* l = pagestyle_value_panel(parent, name, min_width);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The parent owns the box while the layout places it; they are passed separately because a sheet's
// layout and the sheet are different objects.
QGroupBox* box_in(QLayout* into, QWidget* parent, const char* name)
{
    auto* box = new QGroupBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(8, 14, 8, 6);
    rows->setSpacing(4);
    into->addWidget(box);
    return box;
}

// A row of a caption panel with a control (or value panel) at its right. The row comes
// first and its control is made inside it: a control made elsewhere and moved in takes
// its font again, with all its parts.
QFrame* row_in(QGroupBox* box, const char* name, QLabel*& caption)
{
    auto* row = new QFrame(box);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    caption = new QLabel(row);
    caption->setObjectName(QString::fromUtf8(name));
    line->addWidget(caption, 1);
    box->layout()->addWidget(row);
    return row;
}

// The control at the right of its row.
template <class W>
W* at_right(W* control)
{
    // Relies on the control having been created with a row from row_in as its parent, because the
    // row's layout is found through that parent.
    control->parentWidget()->layout()->addWidget(control);
    return control;
}

QComboBox* combo(QWidget* row, const char* name, int width)
{
    auto* c = new QComboBox(row);
    c->setObjectName(QString::fromUtf8(name));
    c->setMinimumWidth(width);
    return at_right(c);
}

QLineEdit* line_edit(QWidget* row, const char* name, int width)
{
    // Not placed in the row yet: add_entry sets the input mask first and then calls at_right
    // itself.
    auto* e = new QLineEdit(row);
    e->setObjectName(QString::fromUtf8(name));
    e->setMinimumWidth(width);
    return e;
}

// A save button in a panel `panel_name` of its own at the end of `box`.
QPushButton* save_button(QGroupBox* box, const char* panel_name, const char* name)
{
    auto* panel = new QFrame(box);
    panel->setObjectName(QString::fromUtf8(panel_name));
    auto* line = new QHBoxLayout(panel);
    line->setContentsMargins(0, 0, 0, 0);
    auto* b = new QPushButton(panel);
    b->setObjectName(QString::fromUtf8(name));
    line->addWidget(b);
    box->layout()->addWidget(panel);
    return b;
}

// A text the drive keeps, in `box`: the caption row with the edit (black, with its input
// mask when one is given) at its right, the save button below.
KX2field_bus_entry add_entry(QGroupBox* box, const char* caption, const char* edit, int width, const char* save_panel,
                             const char* save, const QString& mask = QString())
{
    KX2field_bus_entry e;
    // The inner call makes the row and fills e.caption, then the edit is created as a child of
    // that row.
    e.edit = line_edit(row_in(box, caption, e.caption), edit, width);
    if (!mask.isEmpty())
        e.edit->setInputMask(mask);
    at_right(e.edit);
    ui_set_font_color(e.edit, CL_BLACK);
    e.save = save_button(box, save_panel, save);
    return e;
}

std::uint16_t selector_word()
{
    // The link's data is shared, so the two bytes are read together under its lock.
    std::lock_guard<std::mutex> g(L().data_lock);
    return rd_le16(L().query.two);
}
std::uint16_t last_selector = 0;

void fill_selector_panels(TKX2Frame_field_bus* f, bool live)
{
    // Bits 0 to 6 are the address and bits 7 and 8 the rate code. For 0x0185 the address is 5 and
    // the code 3, shown as 57600 for Modbus and 1000 for CANopen.
    const std::uint16_t w = last_selector;
    const unsigned code = (w >> 7) & 3u;
    // A drive file has no selector to read, so its panels show dashes in place of numbers.
    auto text = [live](unsigned v) { return live ? QString::number(v) : QStringLiteral("---"); };
    f->modbus.address_selector_dat->setText(text(w & 0x7Fu));
    f->modbus.bit_rate_selector_dat->setText(text(mdb_switch_rates[code]));
    f->canopen.address_selector_dat->setText(text(w & 0x7Fu));
    f->canopen.bit_rate_selector_dat->setText(text(can_switch_rates[code]));
    f->Panel_ecat_addr_selector_dat->setText(text(w & 0x7Fu));
}

// A stored value outside the list selects nothing (-1) instead of a wrong entry; index_change then
// ignores the combo until the user picks an item.
void set_combo(QComboBox* c, int item) { c->setCurrentIndex(item >= 0 && item < c->count() ? item : -1); }

void fill_control_type(TKX2Frame_field_bus* f, int image)
{
    QComboBox* c = f->ComboBox_bus_control_type;
    const unsigned line = KX2page_line();
    c->clear();
    // For the connected drive the list depends on its option board, so an item position is not the
    // fieldbus type; ComboBox_bus_control_typeChange translates it back. Item 0, plain I/O
    // control, is there whatever the board.
    if (image == 0) {
        c->addItem(tr3(txt_types[0]));
        std::uint8_t board = L().option_board.load();
        switch (board) {
        case 1:
            c->addItem(tr3(txt_types[1]));
            c->addItem(tr3(txt_types[2]));
            break;
        case 2:
            if (line == 2)
                c->addItem(tr3(txt_types[5]));
            else
                board = 0;
            break;
        case 3: c->addItem(tr3(txt_types[3])); break;
        case 4: c->addItem(tr3(txt_types[4])); break;
        default: board = 0; break;
        }
        // The reduced board number is written back, so the change handler works from the same
        // board this list was built for.
        L().option_board = board;
        int item = 0;
        // Bit 3 says a fieldbus is in control. Board 1 carries two of them, so bit 4 picks item 2
        // (CANopen) or 1 (Modbus); the other boards have theirs at item 1.
        if (flag(0, 3) && board != 0)
            item = board == 1 ? (flag(0, 4) ? 2 : 1) : 1;
        set_combo(c, item);
    } else {
        // In a drive file the item position is the type itself. Profibus is type 5, the last, so
        // leaving it out for lines other than 2 does not shift the others.
        const int n = line == 2 ? 6 : 5;
        for (int t = 0; t < n; ++t)
            c->addItem(tr3(txt_types[t]));
        set_combo(c, *KX2page_field16(image, OFF_TYPE));
    }
}

void show_bus_tab(TKX2Frame_field_bus* f, unsigned type)
{
    // Without a fieldbus there is neither a sheet nor an address source to choose.
    if (type == 0) {
        f->PageControl_filed_bus->hide();
        f->Panel_mode_addr_bit_rate_row->hide();
        return;
    }
    f->PageControl_filed_bus->show();
    // Sheets in type order from 1 to 5, hence sheets[type - 1]: type 4 gives the Profinet sheet.
    QWidget* sheets[5] = {f->TabSheet_ModBus, f->TabSheet_CanOpen, f->TabSheet_EtherCat, f->TabSheet_Profinet,
                          f->TabSheet_ProfiBus};
    // An unknown type above 5 leaves the current sheet in place rather than reading past the
    // array.
    if (type <= 5)
        f->PageControl_filed_bus->setCurrentWidget(sheets[type - 1]);
    f->Panel_mode_addr_bit_rate_row->setVisible(type != 4 && KX2page_line() != 2);
}

// The edits and check box of a sheet, filled under the page's guard.
void show_serial(TKX2Frame_field_bus* f, KX2field_bus_serial& s, const Serial_sheet& n)
{
    // While the guard lives the page counts as busy, so handlers that test busy() do not store or
    // send what is merely being displayed.
    TKX2Frame_field_bus::Filling guard(f);
    s.address->show_value();
    s.timeout->show_value();
    utx_set_on_off(s.timeout_enable.box, s.timeout_enable.on_off, flag(f->image, n.timeout_bit));
}

void show_canopen(TKX2Frame_field_bus* f)
{
    TKX2Frame_field_bus::Filling guard(f);
    show_serial(f, f->canopen, canopen_sheet);
    // The EtherCAT alias is filled here too; on_show has no call of its own for it and depends on
    // this one.
    f->station_alias->show_value();
}

// Shared by the combos whose item position is the stored value: both bit rates and the parity.
void index_change(TKX2Frame_field_bus* f, QComboBox* c, std::size_t offset)
{
    // Nothing is stored while the page fills itself or when no item is selected; -1 would
    // otherwise become 65535 in the field.
    if (f->busy() || c->currentIndex() < 0)
        return;
    std::uint16_t* field = KX2page_field16(f->image, offset);
    // Picking the item already stored causes no write to the drive.
    if (*field == std::uint16_t(c->currentIndex()))
        return;
    *field = std::uint16_t(c->currentIndex());
    // The image was changed above for both cases; the connected drive also needs the write,
    // whereas a drive file ends with its image.
    if (f->image == 0)
        KX2com_write_par_cfg(field);
}

void timeout_click(TKX2Frame_field_bus* f, KX2page_on_off& row, unsigned bit)
{
    if (f->busy())
        return;
    // Both timeout enables share the flags word, so one bit is changed in the image and then the
    // word is sent whole.
    set_flag(f->image, bit, utx_check_on_off(row.box, row.on_off));
    if (f->image == 0)
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
}

std::string nm(const char* head, const char* part, const char* tail) { return std::string(head) + part + tail; }

// The memory group of sheet k with the address edit, and its selector group with the
// address selector (GroupBox_<bus>_memoria, GroupBox_<bus>_selettore,
// Panel_<address>_selector); returns the edit.
Kx2Edit* add_address_groups(TKX2Frame_field_bus* f, QWidget* sheet, std::size_t k, const char* bus, const char* address,
                            const KX2page_edit_def& edit, QLabel*& selector, QLabel*& selector_dat)
{
    // Index k counts the sheets that have an address: 0 Modbus, 1 CANopen, 2 EtherCAT, 3 Profibus.
    // It is not the sheet's position in the stack, where Profibus is 4.
    f->memory[k] = box_in(sheet->layout(), sheet, nm("GroupBox_", bus, "_memoria").c_str());
    Kx2Edit* e = f->add_edit(f->memory[k], edit, write_par);
    f->selector[k] = box_in(sheet->layout(), sheet, nm("GroupBox_", bus, "_selettore").c_str());
    // For the address part "mdb_addr" this gives Panel_mdb_addr_selector, and
    // Panel_mdb_addr_selector_dat for its value.
    const std::string name = nm("Panel_", address, "_selector");
    selector_dat = at_right(value_panel(row_in(f->selector[k], name.c_str(), selector), (name + "_dat").c_str(), 70));
    return e;
}

// The same for a serial bus, with its bit rate in memory and on the selector.
void add_serial_groups(TKX2Frame_field_bus* f, QWidget* sheet, std::size_t k, const Serial_sheet& n,
                       KX2field_bus_serial& s)
{
    s.address =
        add_address_groups(f, sheet, k, n.bus, n.address, n.address_edit, s.address_selector, s.address_selector_dat);
    // Goes into the memory group that add_address_groups has just made, so that call must come
    // first.
    s.bit_rate = combo(row_in(f->memory[k], nm("Panel_", n.name, "_bit_rate").c_str(), s.bit_rate_caption),
                       nm("ComboBox_", n.name, "_bit_rate").c_str(), 90);
    const std::string rate = nm("Panel_", n.bus, "_bit_rate_selector");
    s.bit_rate_selector_dat =
        at_right(value_panel(row_in(f->selector[k], rate.c_str(), s.bit_rate_selector), (rate + "_dat").c_str(), 70));
    // The lambda keeps references to s and n. That holds because s is a member of the page, n is a
    // constant of static lifetime, and the connection ends with the page. The activated signal
    // comes from user picks, not from setCurrentIndex.
    QObject::connect(s.bit_rate, &QComboBox::activated, f, [f, &s, &n] { index_change(f, s.bit_rate, n.rate_offset); });
}

// Its timeout alarm group, which closes the sheet.
void add_serial_timeout(TKX2Frame_field_bus* f, QWidget* sheet, const Serial_sheet& n, KX2field_bus_serial& s)
{
    const std::string enable = nm("Panel_", n.bus, "_timeout_enable");
    s.timeout_group = box_in(sheet->layout(), sheet, nm("GroupBox_", n.bus, "_timeout").c_str());
    s.timeout = f->add_edit(s.timeout_group, n.timeout_edit, write_par);
    s.timeout_enable = f->add_on_off(s.timeout_group, enable.c_str(), nm("CheckBox_", n.bus, "_timeout_enable").c_str(),
                                     (enable + "_on_off").c_str(), nullptr);
    // The stretch takes the spare height, so it has to follow the last group; Modbus adds its
    // parity group before calling this.
    static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);
    QObject::connect(s.timeout_enable.box, &QCheckBox::clicked, f,
                     [f, &s, &n] { timeout_click(f, s.timeout_enable, n.timeout_bit); });
}

void show_groups(TKX2Frame_field_bus* f)
{
    const bool line2 = KX2page_line() == 2;
    for (QGroupBox* g : f->selector) {
        g->setVisible(!line2);
        g->setTitle(msg3(txt_selector));
    }
    for (QGroupBox* g : f->memory)
        g->setTitle(line2 ? QString() : msg3(txt_memory));
}

void set_text_quiet(TKX2Frame_field_bus* f, QLineEdit* e, const QString& text)
{
    // setText emits textChanged, whose handlers store the text into the image; the guard makes
    // them leave it alone.
    TKX2Frame_field_bus::Filling guard(f);
    e->setText(text);
}

std::array<unsigned, 4> ip_of_image(int image)
{
    const std::uint8_t* b = KX2page_image(image).raw + OFF_IP;
    return {b[3], b[2], b[1], b[0]};
}

// Three digits can give up to 999 in a part, so the range is checked separately from parsing.
bool ip_valid(const std::array<unsigned, 4>& n)
{
    for (unsigned v : n)
        if (v > 255)
            return false;
    return true;
}

void store_ip(int image, const std::array<unsigned, 4>& n)
{
    // Narrows each part to a byte, so callers check ip_valid first; 300 would be stored as 44.
    std::uint8_t* b = KX2page_image(image).raw + OFF_IP;
    for (int i = 0; i < 4; ++i)
        b[3 - i] = std::uint8_t(n[std::size_t(i)]);
}

// A name field holds one byte per character: the edit takes as many characters, counted
// by code point (its own length limit counts UTF-16 halves, one too few for a character
// beyond the 16-bit range).
void limit_name(QLineEdit* edit, std::size_t size)
{
    const QList<uint> u = edit->text().toUcs4();
    if (std::size_t(u.size()) <= size)
        return;
    // Signals are blocked because setText would otherwise run the change handler again from inside
    // itself.
    const QSignalBlocker block(edit);
    edit->setText(QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData()), qsizetype(size)));
}

void store_name(int image, std::size_t offset, std::size_t size, const QString& text)
{
    // Copies the full field width; the conversion pads a short name with zeros, so nothing of a
    // longer previous name remains.
    const std::string bytes = KX2field_bus_name_bytes(text, size);
    std::memcpy(KX2page_image(image).raw + offset, bytes.data(), size);
}

bool link_connected() { return (L().flags.load() & LNK_CONNECTED) != 0; }

// A name edit changed: its text is cut to the field and, when a user typed it, stored.
void name_change(TKX2Frame_field_bus* f, QLineEdit* edit, std::size_t offset, std::size_t size)
{
    // Cutting comes first and also applies to text the page sets itself. The image therefore
    // receives what the edit shows.
    limit_name(edit, size);
    if (!f->busy())
        store_name(f->image, offset, size, edit->text());
}

// Stores a name field in the connected drive's memory; null without a connected drive.
std::uint8_t* save_name(const TKX2Frame_field_bus* f, std::size_t offset, std::size_t size)
{
    // A drive file or a broken connection yields null, and the callers then neither send anything
    // more nor show the red confirmation.
    if (f->image != 0 || !link_connected())
        return nullptr;
    // The bytes come from the image, which name_change keeps up to date while the user types, so
    // the edit is not read again here.
    std::uint8_t* name = KX2page_image(0).raw + offset;
    KX2com_write_block_store(name, size);
    return name;
}

void resolve_name()
{
    // The request is prepared in a local and copied to name_req under the lock, so the lookup runs
    // without holding it.
    _Obj_Req r;
    r.variable = Qx.kx2.par[0].raw + OFF_NAME;
    r.landing = Qx.kx2.par[4].raw + OFF_NAME;
    KX2get_bus_ob(&r);
    // Set after the lookup, so the poll asks for the 12 bytes of the name whatever length the
    // lookup left in the request.
    r.length = NAME_SIZE;
    std::lock_guard<std::mutex> g(L().data_lock);
    name_req = r;
}

// Device-name edit and the panels that describe it.
void show_name_caption(TKX2Frame_field_bus* f, int image)
{
    utxgraph_set_par_item_text(KX2page_image(image).raw + OFF_NAME, NAME_SIZE, f->name.caption, image);
}

void refresh(TKX2Frame_field_bus* f)
{
    if (!(L().image_flags.load() & IMG_READY))
        return;
    const std::uint16_t w = selector_word();
    // The panels are rewritten on a change alone; on_show loads last_selector first, so it matches
    // what is displayed.
    if (w != last_selector) {
        last_selector = w;
        fill_selector_panels(f, true);
    }
    // The name is not taken over in this edit state or under plain I/O control; the selector
    // panels above are still updated.
    if ((A().edit_state & 0x08) || A().bus_type[0] == 0)
        return;
    std::uint8_t polled[NAME_SIZE];
    {
        // The polled bytes are copied out under the lock and compared afterwards, so the edit is
        // not touched while the lock is held.
        std::lock_guard<std::mutex> g(L().data_lock);
        std::memcpy(polled, KX2page_landing(OFF_NAME), NAME_SIZE);
    }
    std::uint8_t* name = KX2page_image(0).raw + OFF_NAME;
    // An equal name ends here, which keeps the edit's text and cursor undisturbed on most ticks.
    if (std::memcmp(polled, name, NAME_SIZE) == 0)
        return;
    std::memcpy(name, polled, NAME_SIZE);
    // Set quietly, because the image already holds these bytes and storing them again would pass
    // them through the text conversion.
    set_text_quiet(f, f->name.edit, KX2field_bus_name_text(name, NAME_SIZE));
    KX2usb_set_device_name(reinterpret_cast<const char*>(name), L().list.combo.sel);
}
}  // namespace

// ---- helpers -------------------------------------------------------------------------------

void KX2fieldbus_set_editor_state(Kx2Edit* edit, std::uint32_t colour, bool enabled)
{
    if (!edit)
        return;
    // The parent is the row that carries the caption, so caption and value change colour together.
    ui_set_font_color(edit->parent, colour);
    edit->updown->setEnabled(enabled);
    edit->memo->setEnabled(enabled);
    ui_set_font_color(edit->memo, colour);
}

// Reads four parts at fixed places: part k occupies characters 4k to 4k + 2, with a separator
// behind it. The text must keep the blanks of the input mask, which is why callers pass
// displayText().
std::array<unsigned, 4> KX2field_bus_parse_ip(const QString& text)
{
    std::array<unsigned, 4> n{};
    for (int k = 0; k < 4; ++k) {
        unsigned value = 0, scale = 1;
        // Goes from the last character to the first, raising the scale at digits alone. "168"
        // gives 8 + 60 + 100; " 10" and "10 " both give 10, and a part without digits gives 0.
        for (int i = 4 * k + 2; i >= 4 * k; --i) {
            // A text shorter than the mask counts as blanks, so an empty text becomes 0.0.0.0.
            if (i >= text.size())
                continue;
            const QChar c = text.at(i);
            if (!c.isDigit())
                continue;
            value += unsigned(c.digitValue()) * scale;
            scale *= 10;
        }
        n[std::size_t(k)] = value;
    }
    return n;
}

QString KX2field_bus_format_ip(const std::array<unsigned, 4>& n)
{
    // Room for 16 bytes is needed at most by the mask's four parts of three digits, three dots and
    // the terminator; 20 leaves a margin.
    char buf[20];
    utx_format_ip(std::uint16_t(n[0]), std::uint16_t(n[1]), std::uint16_t(n[2]), std::uint16_t(n[3]), buf, sizeof buf);
    return QString::fromLatin1(buf);
}

std::string KX2field_bus_name_bytes(const QString& text, std::size_t size)
{
    // Starts out all zero, so a short name is padded and a name of full length has no terminator.
    std::string out(size, '\0');
    std::size_t n = 0;
    // By code point: a character beyond the 16-bit range is one '?', not one per half.
    for (const char32_t u : text.toUcs4()) {
        if (n >= size)
            break;
        // Characters below 0x100 keep their Latin-1 code, matching KX2field_bus_name_text. Others
        // become '?', and so does a zero character, which would end the name early when read back.
        out[n++] = u != 0 && u < 0x100 ? char(u) : '?';
    }
    return out;
}

QString KX2field_bus_name_text(const std::uint8_t* bytes, std::size_t size)
{
    const char* p = reinterpret_cast<const char*>(bytes);
    // strnlen stops at the field's end when the name fills it and has no terminating zero.
    return QString::fromLatin1(p, qsizetype(strnlen(p, size)));
}

// ---- frame ---------------------------------------------------------------------------------

TKX2Frame_field_bus::TKX2Frame_field_bus(int img)
    : TKX2Frame_page(img, 438, 448, 435, 445, "GroupBox_bus_campo", txt_bus)
{
    setObjectName(QStringLiteral("TKX2Frame_field_bus"));
    auto* rows = static_cast<QVBoxLayout*>(group->layout());
    QFont normal(QStringLiteral("Arial"));
    normal.setPixelSize(13);

    auto* top = new QGroupBox(group);
    top->setObjectName(QStringLiteral("Panel_bus_rows"));
    top->setFlat(true);
    // Set before the rows are made, so the combos and captions inherit this font rather than the
    // group's.
    top->setFont(normal);
    auto* top_rows = new QVBoxLayout(top);
    top_rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(top);
    ComboBox_bus_control_type =
        combo(row_in(top, "Panel_bus_control_type", Panel_bus_control_type), "ComboBox_bus_control_type", 230);
    ComboBox_mode_addr_bit_rate =
        combo(row_in(top, "Panel_mode_addr_bit_rate", Panel_mode_addr_bit_rate), "ComboBox_mode_addr_bit_rate", 150);
    // The frame holding caption and combo, kept so that show_bus_tab can hide both at once.
    Panel_mode_addr_bit_rate_row = Panel_mode_addr_bit_rate->parentWidget();

    PageControl_filed_bus = new QStackedWidget(group);
    PageControl_filed_bus->setObjectName(QStringLiteral("PageControl_filed_bus"));
    PageControl_filed_bus->setFont(normal);
    rows->addWidget(PageControl_filed_bus);
    // The order of these calls fixes the stack positions 0 to 4 that the currentChanged handler
    // below switches on; a sheet inserted between others shifts them.
    auto sheet = [this](const char* name) {
        QWidget* w = kx2build::pane<QVBoxLayout>(name, 0);
        PageControl_filed_bus->addWidget(w);
        return w;
    };

    // Modbus
    TabSheet_ModBus = sheet("TabSheet_ModBus");
    add_serial_groups(this, TabSheet_ModBus, 0, modbus_sheet, modbus);
    auto* parity = box_in(TabSheet_ModBus->layout(), TabSheet_ModBus, "Panel_modbus_parity_row");
    ComboBox_modbus_parity =
        combo(row_in(parity, "Panel_modbus_parity", Panel_modbus_parity), "ComboBox_modbus_parity", 110);
    add_serial_timeout(this, TabSheet_ModBus, modbus_sheet, modbus);

    // CANopen
    TabSheet_CanOpen = sheet("TabSheet_CanOpen");
    add_serial_groups(this, TabSheet_CanOpen, 1, canopen_sheet, canopen);
    add_serial_timeout(this, TabSheet_CanOpen, canopen_sheet, canopen);

    // EtherCAT
    TabSheet_EtherCat = sheet("TabSheet_EtherCat");
    station_alias = add_address_groups(this, TabSheet_EtherCat, 2, "ecat", "ecat_addr", def_alias,
                                       Panel_ecat_addr_selector, Panel_ecat_addr_selector_dat);
    static_cast<QVBoxLayout*>(TabSheet_EtherCat->layout())->addStretch(1);

    // Profinet
    TabSheet_Profinet = sheet("TabSheet_Profinet");
    GroupBox_prf_namedev = box_in(TabSheet_Profinet->layout(), TabSheet_Profinet, "GroupBox_prf_namedev");
    prf_name = add_entry(GroupBox_prf_namedev, "Panel_prf_namedev", "Edit_prf_namedev", 250, "Panel_salva_prf_namedev",
                         "BitBtn_Salva_prf_namedev");
    // In a Qt mask 0 stands for an optional digit, and the part after the semicolon makes a space
    // the blank character, so parts shorter than three digits can be typed.
    ip = add_entry(box_in(TabSheet_Profinet->layout(), TabSheet_Profinet, "Panel_prf_ip_address_row"),
                   "Panel_prf_ip_address", "MaskEditIp_Address", 130, "Panel_salva_prf_ip_address",
                   "BitBtn_prf_ip_address", QStringLiteral("000.000.000.000; "));
    static_cast<QVBoxLayout*>(TabSheet_Profinet->layout())->addStretch(1);

    // Profibus
    TabSheet_ProfiBus = sheet("TabSheet_ProfiBus");
    profibus_addr = add_address_groups(this, TabSheet_ProfiBus, 3, "prfb", "prfb_addr", def_pb_addr,
                                       Panel_prfb_addr_selector, Panel_prfb_addr_selector_dat);
    static_cast<QVBoxLayout*>(TabSheet_ProfiBus->layout())->addStretch(1);

    // Device name
    GroupBox_device_name = add_frame_group("GroupBox_device_name");
    name = add_entry(GroupBox_device_name, "Panel_nome", "Edit_name", 150, "Panel_salva_nome", "BitBtn_Salva");
    static_cast<QVBoxLayout*>(Panel_frm->layout())->addStretch(1);

    connect(ComboBox_bus_control_type, &QComboBox::activated, this, [this] { ComboBox_bus_control_typeChange(); });
    connect(ComboBox_mode_addr_bit_rate, &QComboBox::activated, this, [this] { ComboBox_mode_addr_bit_rateChange(); });
    connect(ComboBox_modbus_parity, &QComboBox::activated, this, [this] { ComboBox_modbus_parityChange(); });
    // Unlike activated, textChanged also fires when the page sets the text, so the handlers behind
    // it test busy().
    connect(name.edit, &QLineEdit::textChanged, this, [this] { Edit_nameChange(); });
    connect(name.save, &QPushButton::clicked, this, [this] { BitBtn_SalvaClick(); });
    connect(prf_name.edit, &QLineEdit::textChanged, this, [this] { Edit_prf_namedevChange(); });
    connect(prf_name.save, &QPushButton::clicked, this, [this] { BitBtn_Salva_prf_namedevClick(); });
    connect(ip.edit, &QLineEdit::textChanged, this, [this] { MaskEditIp_AddressChange(); });
    connect(ip.save, &QPushButton::clicked, this, [this] { BitBtn_prf_ip_addressClick(); });
    ip.edit->installEventFilter(this);
    // The rows grow after the page is first fitted (captions of the dictionary, the
    // bold of the groups in use, the fonts of the screen): the page follows them, or
    // the rows of a group would be drawn over each other.
    Panel_frm->installEventFilter(this);
    // Reloads a sheet's edits from the image when it comes to the front. Connected after the
    // sheets are added, because adding the first one already changes the current index, before the
    // edits hold values. Position 3, Profinet, has text entries that on_show fills.
    connect(PageControl_filed_bus, &QStackedWidget::currentChanged, this, [this](int k) {
        switch (k) {
        case 0: show_serial(this, modbus, modbus_sheet); break;
        case 1: show_canopen(this); break;
        case 2: station_alias->show_value(); break;
        case 4: profibus_addr->show_value(); break;
        default: break;
        }
    });

    Timer_com = add_timer(KX2PAGE_TIMER_MS, [this] { Timer_comTimer(); });
    // Registers the page for its image, which is how KX2field_bus_frame finds it.
    KX2page_live<TKX2Frame_field_bus>::page[image] = this;
}

bool TKX2Frame_field_bus::eventFilter(QObject* o, QEvent* e)
{
    if (o == Panel_frm && e->type() == QEvent::LayoutRequest)
        fit_height();
    if (o == ip.edit) {
        // Leaving the edit and pressing Enter both rewrite the address in its regular form. Enter
        // is consumed here; the focus event goes on to the edit, which needs it as well.
        if (e->type() == QEvent::FocusOut) {
            MaskEditIp_AddressExit();
        } else if (KX2page_enter_key(e)) {
            MaskEditIp_AddressExit();
            return true;
        }
    }
    return TKX2Frame_page::eventFilter(o, e);
}

void TKX2Frame_field_bus::ComboBox_bus_control_typeChange()
{
    // A negative result means there is no user choice to act on.
    const int k = user_pick(ComboBox_bus_control_type);
    if (k < 0)
        return;
    unsigned type = 0;
    if (image == 0) {
        const std::uint8_t board = L().option_board.load();
        if (k == 0) {
            set_flag(0, 3, false);
        } else if (board == 1) {
            set_flag(0, 3, true);
            set_flag(0, 4, k != 1);
            type = k == 1 ? 1 : 2;
        } else {
            set_flag(0, 3, true);
            // These boards have one fieldbus each, so the board alone gives the type: 3 EtherCAT,
            // 4 Profinet, and board 2 type 5, Profibus.
            type = board == 3 ? 3 : board == 4 ? 4 : board == 2 ? 5 : 0;
        }
    } else {
        *KX2page_field16(1, OFF_TYPE) = std::uint16_t(k);
        type = unsigned(k);
        // The flags are kept in step with the type field. Bit 4 tells Modbus from CANopen, so it
        // is left as it is for the other types.
        set_flag(1, 3, k != 0);
        if (k == 1)
            set_flag(1, 4, false);
        else if (k == 2)
            set_flag(1, 4, true);
        A().bus_type[1] = std::uint16_t(k);
    }
    show_bus_tab(this, type);
    // The hooks of the main window may be unset, so each is tested before its call.
    if (KX2page_main.update_bus)
        KX2page_main.update_bus(image);
    // Writing the flags and rereading the image is costly, so it is done just when the drive's
    // type differs from the choice.
    if (image == 0 && KX2get_bus_type_drive() != A().bus_type[0]) {
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
        if (KX2page_main.refresh_io_panels)
            KX2page_main.refresh_io_panels();
        // The drive changes its fieldbus objects with the type: the whole image again.
        KX2com_queue_remove_cmd(3);
        // The read position goes back to 0 and the remaining length to the full image before the
        // block read is started, so progress counts from the beginning.
        L().read_pos = 0;
        std::uint16_t remaining = KX2_IMAGE_SIZE;
        L().read_remaining = remaining;
        KX2com_read_block(0, remaining);
        if (KX2page_main.wait_send)
            KX2page_main.wait_send(1);
    }
    if (KX2field_bus_frame(image) == this)
        show_name_caption(this, image);
}

void TKX2Frame_field_bus::ComboBox_mode_addr_bit_rateChange()
{
    if (busy())
        return;
    // Item 1 is "From memory", which is bit 0 set.
    set_flag(image, 0, ComboBox_mode_addr_bit_rate->currentIndex() == 1);
    if (image == 0) {
        KX2com_write_par_cfg(KX2page_field16(0, OFF_FLAGS));
        // Applies the colours and locks again at once, because show_edit_state decides from this
        // bit whether the memory values or the selector values are the active ones.
        set_edit_state(A().edit_state);
    }
}

namespace {
void confirm_saved(TKX2Frame_field_bus* f, QWidget* edit)
{
    ui_set_font_color(edit, CL_RED);
    // Timer_comTimer counts this down and then turns the red text black; a second save starts the
    // count afresh.
    f->colour_count = SAVE_TICKS;
}
}  // namespace

void TKX2Frame_field_bus::ComboBox_modbus_parityChange() { index_change(this, ComboBox_modbus_parity, OFF_PARITY); }

void TKX2Frame_field_bus::Edit_nameChange() { name_change(this, name.edit, OFF_NAME, NAME_SIZE); }

void TKX2Frame_field_bus::BitBtn_SalvaClick()
{
    if (const std::uint8_t* bytes = save_name(this, OFF_NAME, NAME_SIZE)) {
        // The name is also kept for the connected device's entry in the list, so it has to follow
        // a save just as it follows a polled change in refresh().
        KX2usb_set_device_name(reinterpret_cast<const char*>(bytes), L().list.combo.sel);
        confirm_saved(this, name.edit);
    }
}

void TKX2Frame_field_bus::Edit_prf_namedevChange() { name_change(this, prf_name.edit, OFF_PRF_NAME, PRF_NAME_SIZE); }

void TKX2Frame_field_bus::BitBtn_Salva_prf_namedevClick()
{
    if (std::uint8_t* name = save_name(this, OFF_PRF_NAME, PRF_NAME_SIZE)) {
        // The block write is followed by a second, non-storing write of the same field, which the
        // plain device name does not get.
        KX2com_write_par_nostore(name);
        confirm_saved(this, prf_name.edit);
    }
}

void TKX2Frame_field_bus::MaskEditIp_AddressChange()
{
    if (busy())
        return;
    // displayText() keeps the blanks of the mask, while text() strips them and would shift the
    // fixed places the parser reads.
    const auto n = KX2field_bus_parse_ip(ip.edit->displayText());
    if (!ip_valid(n)) {
        // A colour other than CL_RED on purpose: the timer turns CL_RED back to black, and the
        // mark for a wrong address must stay until the address is corrected.
        ui_set_font_color(ip.edit, 0x0606FF);
        return;
    }
    ui_set_font_color(ip.edit, CL_BLACK);
    // A valid address goes into the image while typing; the drive receives it with the save
    // button.
    store_ip(image, n);
}

void TKX2Frame_field_bus::MaskEditIp_AddressExit()
{
    const auto n = KX2field_bus_parse_ip(ip.edit->displayText());
    // Tidies the text without storing it. An address out of range keeps its digits, so the user
    // can correct it.
    set_text_quiet(this, ip.edit, KX2field_bus_format_ip(n));
}

void TKX2Frame_field_bus::BitBtn_prf_ip_addressClick()
{
    const auto n = KX2field_bus_parse_ip(ip.edit->displayText());
    const QString text = KX2field_bus_format_ip(n);
    if (!ip_valid(n)) {
        ui_message_box(this, QStringLiteral("IP address Error: ") + text, msg3(msg_caption_attention), UI_ICON_NONE,
                       UI_OK);
        // The image keeps the last valid address, since nothing is stored on this path.
        set_text_quiet(this, ip.edit, text);
        return;
    }
    store_ip(image, n);
    set_text_quiet(this, ip.edit, text);
    // For a drive file or without a connection the address stays in the image, with no write and
    // no red confirmation.
    if (image == 0 && link_connected()) {
        confirm_saved(this, ip.edit);
        KX2com_write_par_cfg(KX2page_image(0).raw + OFF_IP);
    }
}

void TKX2Frame_field_bus::Timer_comTimer()
{
    if (image != 0)
        return;
    refresh(this);
    const std::uint32_t now = std::uint32_t(clock_now_ms());
    // The unsigned difference stays right when the 32-bit clock wraps: now = 5 and last_request =
    // 0xFFFFFFF0 give 21, which is still within the 25 ms.
    if (std::uint32_t(now - last_request) <= REQUEST_MS)
        return;
    if (colour_count == 0) {
        // Runs once the count is down to 0. Just the confirmation colour is reset, so grey or
        // other state colours are left alone.
        for (QWidget* w : {name.edit, ip.edit, prf_name.edit})
            if (ui_font_color(w) == CL_RED)
                ui_set_font_color(w, CL_BLACK);
    } else {
        --colour_count;
    }
    bool done = false;
    // Requests take turns: one pass sends command 7, the next polls the device name, so neither
    // crowds out the other.
    if (toggle == 0) {
        // Sent when the image is ready and the queue holds fewer than 10 entries, so a slow link
        // does not pile up repeats. The turn passes on even when nothing is sent.
        if (KX2page_line() != 2 && (L().image_flags.load() & IMG_READY) && L().link_mode.load() == 1 &&
            KX2com_queue_count() < 10)
            KX2com_send_cmd(7);
        toggle = 1;
        done = true;
    } else if (toggle == 1) {
        // If the read is not accepted, last_request stays as it was and the following tick goes
        // straight on with the other request.
        done = KX2com_read_obj(&name_req, name_req.cls);
        toggle = 0;
    } else {
        toggle = 0;
    }
    if (done)
        last_request = now;
}

// ---- page ------------------------------------------------------------------------------------

void TKX2Frame_field_bus::on_show()
{
    TKX2Frame_field_bus* f = this;
    show_groups(f);
    const _Kx2_Par& par = KX2page_image(image);
    f->name.edit->setText(KX2field_bus_name_text(par.raw + OFF_NAME, NAME_SIZE));
    f->prf_name.edit->setText(KX2field_bus_name_text(par.raw + OFF_PRF_NAME, PRF_NAME_SIZE));
    fill_control_type(f, image);
    set_combo(f->ComboBox_mode_addr_bit_rate, flag(image, 0) ? 1 : 0);
    set_combo(f->ComboBox_modbus_parity, *KX2page_field16(image, OFF_PARITY));
    set_combo(f->modbus.bit_rate, *KX2page_field16(image, OFF_MDB_RATE));
    show_serial(f, f->modbus, modbus_sheet);
    set_combo(f->canopen.bit_rate, *KX2page_field16(image, OFF_CAN_RATE));
    show_canopen(f);
    f->profibus_addr->show_value();
    f->ip.edit->setText(KX2field_bus_format_ip(ip_of_image(image)));
    show_bus_tab(f, *KX2page_field16(image, OFF_TYPE));
    const bool live = image == 0;
    // The name request must be resolved before the timer starts polling with it, and the selector
    // word loaded before the panels are filled from it.
    if (live) {
        resolve_name();
        last_selector = selector_word();
    }
    fill_selector_panels(f, live);
    // Saving goes to a connected drive, so for a drive file the frames around the buttons are
    // hidden, which leaves no empty strip.
    for (QPushButton* b : {f->name.save, f->prf_name.save, f->ip.save})
        b->parentWidget()->setVisible(live);
    f->run_timer(live);
    // Comes last, since the rows hidden and shown above change the height the page needs.
    f->fit_height();
}

void TKX2Frame_field_bus::on_texts()
{
    TKX2Frame_field_bus* f = this;
    show_groups(f);
    f->GroupBox_device_name->setTitle(msg3(txt_device_name));
    // The limit counts UTF-16 units, up to two per character, so it is twice the field size;
    // limit_name makes the exact cut by characters.
    f->name.edit->setMaxLength(int(2 * NAME_SIZE));
    f->name.edit->setToolTip(msg3(txt_max) + QStringLiteral(": 12 Bytes"));
    show_name_caption(f, image);
    for (QPushButton* b : {f->name.save, f->prf_name.save, f->ip.save})
        b->setText(msg3(msg_save));
    f->Panel_bus_control_type->setText(msg3(msg_type));
    f->Panel_mode_addr_bit_rate->setText(msg3(txt_mode));
    // Clearing the combo to change its language loses the selection, so set_combo restores it from
    // the image after the items are added. The combos below follow the same pattern.
    f->ComboBox_mode_addr_bit_rate->clear();
    for (const auto& t : txt_sources)
        f->ComboBox_mode_addr_bit_rate->addItem(tr3(t));
    set_combo(f->ComboBox_mode_addr_bit_rate, flag(image, 0) ? 1 : 0);
    for (QWidget* w : {f->modbus.address->parent, static_cast<QWidget*>(f->modbus.address_selector),
                       f->profibus_addr->parent, static_cast<QWidget*>(f->Panel_prfb_addr_selector)})
        ui_set_caption(w, msg3(msg_address));
    for (QLabel* l : {f->modbus.bit_rate_caption, f->modbus.bit_rate_selector})
        l->setText(msg3(txt_bit_rate) + QStringLiteral("[Bits/s]"));
    for (QLabel* l : {f->canopen.bit_rate_caption, f->canopen.bit_rate_selector})
        l->setText(msg3(txt_bit_rate) + QStringLiteral("[Kbits/s]"));
    ui_set_caption(f->canopen.address->parent, QStringLiteral("Node ID"));
    f->canopen.address_selector->setText(QStringLiteral("Node ID"));
    f->modbus.bit_rate->clear();
    for (unsigned r : mdb_rates)
        f->modbus.bit_rate->addItem(QString::number(r));
    set_combo(f->modbus.bit_rate, *KX2page_field16(image, OFF_MDB_RATE));
    f->canopen.bit_rate->clear();
    for (unsigned r : can_rates)
        f->canopen.bit_rate->addItem(QString::number(r));
    set_combo(f->canopen.bit_rate, *KX2page_field16(image, OFF_CAN_RATE));
    f->Panel_modbus_parity->setText(msg3(txt_parity));
    f->ComboBox_modbus_parity->clear();
    for (const auto& t : txt_parities)
        f->ComboBox_modbus_parity->addItem(tr3(t));
    set_combo(f->ComboBox_modbus_parity, *KX2page_field16(image, OFF_PARITY));
    fill_control_type(f, image);
    for (KX2field_bus_serial* s : {&f->modbus, &f->canopen}) {
        s->timeout_group->setTitle(msg3(txt_timeout_group));
        ui_set_caption(s->timeout->parent, QStringLiteral("Timeout [ms]"));
        s->timeout_enable.box->setText(msg3(txt_timeout_enable));
    }
    ui_set_caption(f->station_alias->parent, QStringLiteral("Config Station alias"));
    f->Panel_ecat_addr_selector->setText(QStringLiteral("Config Station alias"));
    f->GroupBox_prf_namedev->setTitle(msg3(txt_device_name) + QStringLiteral("[ProfiNet]"));
    // Left empty because the title of its group already names the entry.
    f->prf_name.caption->setText(QString());
    f->prf_name.edit->setMaxLength(int(2 * PRF_NAME_SIZE));
    f->prf_name.edit->setToolTip(msg3(txt_max) + QStringLiteral(": 32 Bytes"));
    f->ip.caption->setText(msg3(txt_ip));
}

void TKX2Frame_field_bus::show_edit_state(std::uint8_t edit_state)
{
    // Enabling and colouring controls must not pass for user input, so the page counts as busy
    // throughout.
    Filling guard(this);
    TKX2Frame_field_bus* f = this;
    std::uint8_t f1 = 0, f2 = 0;
    std::uint32_t c1 = 0, c2 = 0;
    KX2main_get_edit_state(edit_state, f1, f2, c1, c2);
    const std::uint8_t e = A().edit_state;
    // The field states are taken from the connected drive's image, even on a page that shows a
    // drive file.
    _Kx2_Par& par = KX2page_image(0);
    ui_set_font_color(f->Panel_bus_control_type, c1);
    f->ComboBox_bus_control_type->setEnabled(f1);
    ui_set_font_color(f->ComboBox_bus_control_type, c1);
    utxgraph_set_par_state_label(par.raw + OFF_FLAGS, f->ComboBox_mode_addr_bit_rate, f->Panel_mode_addr_bit_rate, e);

    QLabel* selector_panels[] = {
        f->modbus.address_selector,      f->modbus.address_selector_dat,   f->modbus.bit_rate_selector,
        f->modbus.bit_rate_selector_dat, f->canopen.address_selector,      f->canopen.address_selector_dat,
        f->canopen.bit_rate_selector,    f->canopen.bit_rate_selector_dat, f->Panel_ecat_addr_selector,
        f->Panel_ecat_addr_selector_dat, f->Panel_prfb_addr_selector,      f->Panel_prfb_addr_selector_dat};
    // A group's title is green and bold when its values are the ones in use and bit 0 of the edit
    // state is set, otherwise grey and plain.
    auto mark = [e](QGroupBox* g, bool active) {
        const bool on = active && (e & 1);
        ui_set_font_color(g, on ? CL_GREEN : CL_GRAY);
        QFont font = g->font();
        font.setBold(on);
        g->setFont(font);
    };
    const bool memory_mode = KX2page_line() == 2 || flag(0, 0);
    // In memory mode the values in memory are edited and the selectors grey; otherwise
    // the other way round.
    const std::uint32_t memory_colour = memory_mode ? c1 : CL_GRAY;
    // Both conditions are needed: the values in memory must be the active source and the edit
    // state must allow editing.
    const bool memory_enabled = memory_mode && f1;
    for (KX2field_bus_serial* s : {&f->modbus, &f->canopen}) {
        KX2fieldbus_set_editor_state(s->address, memory_colour, memory_enabled);
        s->bit_rate->setEnabled(memory_enabled);
        ui_set_font_color(s->bit_rate, memory_colour);
        ui_set_font_color(s->bit_rate_caption, memory_colour);
    }
    for (QLabel* l : selector_panels)
        ui_set_font_color(l, memory_mode ? CL_GRAY : c2);
    KX2fieldbus_set_editor_state(f->station_alias, memory_mode ? c1 : CL_GRAY, f1);
    KX2fieldbus_set_editor_state(f->profibus_addr, memory_mode ? c1 : CL_GRAY, f1);
    for (std::size_t k : {0u, 1u, 3u}) {
        mark(f->memory[k], memory_mode);
        mark(f->selector[k], !memory_mode);
    }

    utxgraph_set_par_state_label(par.raw + OFF_NAME, f->name.edit, f->name.caption, e);
    utxgraph_set_par_state(par.raw + OFF_NAME, f->name.save, e);
    utxgraph_set_par_state(par.raw + OFF_PRF_NAME, f->prf_name.save, e);
    utxgraph_set_par_state(par.raw + OFF_IP, f->ip.save, e);
    utxgraph_set_par_state_label(par.raw + OFF_PRF_NAME, f->prf_name.edit, f->prf_name.caption, e);
    utxgraph_set_par_state_label(par.raw + OFF_IP, f->ip.edit, f->ip.caption, e);

    ui_set_font_color(f->Panel_modbus_parity, c1);
    f->ComboBox_modbus_parity->setEnabled(f1);
    ui_set_font_color(f->ComboBox_modbus_parity, c1);
    // The timeouts have no counterpart on the selector, so they follow the edit state alone and
    // not the memory mode.
    for (KX2field_bus_serial* s : {&f->modbus, &f->canopen}) {
        KX2fieldbus_set_editor_state(s->timeout, c1, f1);
        s->timeout_enable.box->setEnabled(f1);
        ui_set_font_color(s->timeout_enable.box, c1);
    }
}

TKX2Frame_field_bus* KX2field_bus_frame(int image) { return KX2page_get<TKX2Frame_field_bus>(image); }
