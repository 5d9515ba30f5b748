// EtherCAT SyncManager register page.
#include "kx2/fieldbus/KX2Frm_Ecat_SyncManager.h"

#include <QGroupBox>
#include <QVBoxLayout>
#include <cstring>

#include "controls/Pagestyle.h"
#include "kx2/fieldbus/Kx2ecatctrl.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {
using P = TKX2Frame_Ecat_SyncManager;

// Each value panel: its name after "Panel_SMn_", the register offset within the sync
// manager, the label prefix part after the address and the label text.
struct Row {
    // Middle part of the widget names: "bit_direction" in sync manager 2 gives
    // "Panel_SM2_bit_direction_str" and "Panel_SM2_bit_direction_dat".
    const char* name;
    // Used for the address in the caption only. show_sm has its own offsets for reading the
    // values, so a change here must be made there too.
    unsigned reg;
    const char* part;
    Msg3 label;
};
// Indexed by Field, so the entries must stand in the order of that enum. A row moved on its own
// would give a value the caption of another field. Bit rows repeat the offset of the register they
// are cut from.
Row rows[P::FIELDS] = {
    {"address", 0, "[Reg] ", {"Indirizzo", "Address", "Adresse"}},
    {"lenght", 2, "[Reg] ", {"Lunghezza", "Lenght", "Taille"}},
    {"Control_Register", 4, "[Reg] ", {"Registro controllo", "Control register", "Registre de contr\u00f4le"}},
    {"bit_operation_mode", 4, "[Bit1:0] ", {"Modo operativo", "Operation mode", "Mode de fonctionnement"}},
    {"bit_direction", 4, "[Bit3:2] ", {"Direzione", "Direction", "Direction"}},
    {"bit_Interrupt_ECAT_Event_Request_Reg",
     4,
     "[Bit4] ",
     {"Interrupt ECAT Event Request Reg", "Interrupt ECAT Event Request Reg", "Interrupt ECAT Event Request Reg"}},
    {"bit_Interrupt_PDI_Event_Request_Reg",
     4,
     "[Bit5] ",
     {"Interrupt PDI Event Request Reg", "Interrupt PDI Event Request Reg", "Interrupt PDI Event Request Reg"}},
    {"bit_Watchdog_Trigger_Enable",
     4,
     "[Bit6] ",
     {"Watchdog Trigger Abilita", "Watchdog Trigger Enable", "Watchdog Trigger Activer"}},
    {"Status_Register", 5, "[Reg] ", {"Registro Stato", "Status Register", "Status Register"}},
    {"Activate_SyncManager", 6, "[Reg] ", {"Attivazione SyncManager", "Activate SyncManager", "Activer SyncManager"}},
    {"bit_SyncManager_Enable_Disable",
     6,
     "[Bit0] ",
     {"SyncManager Abilita/Disabilita", "SyncManager Enable/Disable", "SyncManager Activer/D\u00e9sactiver"}},
    {"bit_Repeat_Request", 6, "[Bit1] ", {"Richiesta Ripetizione", "Repeat Request", "R\u00e9p\u00e9ter Requ\u00eate"}},
    {"PDI_Control_SyncManage",
     7,
     "[Reg] ",
     {"PDI Control SyncManager", "PDI Control SyncManager", "PDI Control SyncManager"}},
    {"bit_Deactivate_SyncManager",
     7,
     "[Bit0] ",
     {"Disattivazione SyncManager", "Deactivate SyncManager", "D\u00e9sactivation SyncManager"}},
    {"bit_Repeat_Ack", 7, "[Bit1] ", {"Ripeti Ack", "Repeat Ack", "R\u00e9p\u00e9ter Ack"}},
};

// The group titles are the same on the four tabs; what tells the sync managers apart is the
// address in each row caption.
Msg3 txt_address_lenght = {"Indirizzo/Lunghezza", "Address/Lenght", "Adresse/Taille"};
Msg3 txt_control = {"Registro controllo", "Control register", "Registre de contr\u00f4le"};
Msg3 txt_activate = {"Attivazione SyncManager", "Activate SyncManager", "Activer SyncManager"};
Msg3 txt_pdi_control = {"PDI Control SyncManager", "PDI Control SyncManager", "PDI Control SyncManager"};

Msg3 txt_sync_manager = {"Sync Manager", "Sync Manager", "Sync Manager"};

constexpr Pagedesc page_desc =
    KX2fb_hand_page("TKX2Frame_Ecat_SyncManager", "GroupBox_SyncManager", txt_sync_manager, 660, 810, KX2_DICT_GENERAL);

// One read group per sync manager: start address, length, control, status, activate and
// PDI control, parameters 0107h + 6n .. 010Ch + 6n of the general dictionary.
constexpr unsigned SM_REGISTERS = 6;
// Offsets 1 and 3 are left out because they are the second bytes of the 16-bit address and length.
constexpr unsigned SM_OFFSETS[SM_REGISTERS] = {0, 2, 4, 5, 6, 7};

// The index is the sync manager number, shared with TAB_CAPTIONS. The object names carry no order
// of their own: "TabSheet7" is sync manager 2, the tab captioned "PD Write".
const char* const TAB_NAMES[4] = {"TabSheet_SyncM_MB_Write", "TabSheet_MB_Read", "TabSheet7", "TabSheet1"};
const char* const TAB_CAPTIONS[4] = {"MBox Write", "MBox Read", "PD Write", "PD Read"};

// digits is a minimum width padded with zeros, so 26h in four digits reads "0026h". The suffix is
// added after the upper-casing and stays small.
QString hex(unsigned v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QChar('0')).toUpper() + "h"; }
QString bit(unsigned v, unsigned n) { return QString::number((v >> n) & 1u); }
void set(QLabel* l, const QString& text) { ui_set_caption(l, text); }

// Takes `width` landing bytes of a sync manager register when they differ.
bool take(unsigned offset, unsigned width)
{
    // offset counts from the start of the mirror, not from one sync manager: the control register
    // of sync manager 2 is at 8 * 2 + 4 = 20.
    return KX2ecat_take(&KX2rt.esc_sm[offset], &KX2rt.esc_sm_l[offset], width);
}
}  // namespace

// Builds the four tabs in one loop, each with its groups, its rows and its six polls. Captions and
// titles are left to on_texts, values to on_show and on_tick.
TKX2Frame_Ecat_SyncManager::TKX2Frame_Ecat_SyncManager(int img) : Kx2ecat_tabpage(page_desc, img)
{
    QGroupBox* group = GroupBox_SyncManager = title_group();
    PageControl_SM = KX2fb_add_tabs(group, "PageControl_SM");
    PageControl_SM->setFont(ui_arial_px(14));
    for (int n = 0; n < 4; ++n) {
        Sm& s = sm[n];
        // Created without a parent; addTab below hands it to the tab widget, which then owns it.
        s.tab = new QWidget;
        s.tab->setObjectName(QString::fromLatin1(TAB_NAMES[n]));
        auto* rows_layout = new QVBoxLayout(s.tab);
        rows_layout->setContentsMargins(6, 6, 6, 6);
        rows_layout->setSpacing(4);
        PageControl_SM->addTab(s.tab, QString::fromLatin1(TAB_CAPTIONS[n]));
        const QString sm_name = QStringLiteral("SM%1").arg(n);
        // Creates a group and appends it to the tab's layout, so the order of the calls is the
        // order on screen. The converted name is a temporary that lives only until kx2style_group
        // returns.
        auto box = [&](const char* what) {
            QGroupBox* b = kx2style_group(s.tab, ("GroupBox_" + sm_name + "_" + what).toLatin1().constData(), 15);
            rows_layout->addWidget(b);
            return b;
        };
        s.address_lenght = box("address_lenght");
        s.control = box("Control_Register");
        s.activate = box("Activate_SyncManager");
        s.pdi_control = box("PDI_Control_SyncManager");
        // The status row sits between the control register and the activate groups.
        rows_layout->removeWidget(s.activate);
        // removeWidget only takes the group out of the layout. It remains a child of the tab and
        // is put back in the row loop.
        rows_layout->removeWidget(s.pdi_control);
        for (int f = 0; f < FIELDS; ++f) {
            // Chooses the parent by ranges of Field, so the enum order matters here too: 0 and 1
            // go to the address group, 2 to 7 to control, 8 straight onto the tab, 9 to 11 to
            // activate and the rest to PDI control.
            QWidget* into = f <= LENGTH             ? static_cast<QWidget*>(s.address_lenght)
                            : f <= WATCHDOG_TRIGGER ? static_cast<QWidget*>(s.control)
                            : f == STATUS           ? s.tab
                            : f <= REPEAT_REQUEST   ? static_cast<QWidget*>(s.activate)
                                                    : static_cast<QWidget*>(s.pdi_control);
            // By now the status row, field 8, has been added to the tab, so the two groups put
            // back here land below it.
            if (f == ACTIVATE) {
                rows_layout->addWidget(s.activate);
                rows_layout->addWidget(s.pdi_control);
            }
            const QString base = "Panel_" + sm_name + "_" + rows[f].name;
            s.dat[f] = KX2fb_add_value_row(into, (base + "_str").toLatin1().constData(),
                                           (base + "_dat").toLatin1().constData(), &s.str[f]);
            s.dat[f]->setMinimumWidth(130);
        }
        // Takes up the spare height, so the groups stay together at the top of the tab.
        rows_layout->addStretch(1);
        // Adds the polls of one sync manager as an unbroken run of six. Register k of sync manager
        // n is thus poll 6n + k, for instance 14 for the control register of sync manager 2.
        for (unsigned k = 0; k < SM_REGISTERS; ++k)
            add_rt_poll(&KX2rt.esc_sm[8 * n + SM_OFFSETS[k]], &KX2rt.esc_sm_l[8 * n + SM_OFFSETS[k]]);
    }
    kx2style_fit(this, panel());
    // Relies on the runs of six made above: tab n goes with polls 6n to 6n + 5. A further poll for
    // just one tab would shift the groups of the tabs after it.
    poll_by_tab(PageControl_SM, SM_REGISTERS);
}

// Expects n from 0 to 3. Works register by register, and a register that is split into fields has
// its panels rewritten together.
void TKX2Frame_Ecat_SyncManager::show_sm(int n, bool all)
{
    Sm& s = sm[n];
    // Each sync manager takes eight bytes in the mirror, as in the controller's register map: for
    // n = 2 the base is 16, which is register 0810h.
    const unsigned base = 8u * unsigned(n);
    // Points into the mirror, not the landing bytes, so r may be read only after changed() has had
    // the chance to take the new bytes.
    const std::uint8_t* r = &KX2rt.esc_sm[base];
    // Each register is taken from its landing bytes when they differ (all: shown as
    // the mirror holds it, the landing bytes left for the next refresh).
    auto changed = [all, base](unsigned reg, unsigned width) { return all || take(base + reg, width); };
    if (changed(0, 2)) {
        std::uint16_t address;
        // Copied because r is a byte pointer with no promised alignment for 16 bits. The bytes are
        // used in host order, so on a little-endian machine 00h 10h reads as "1000h".
        std::memcpy(&address, r, 2);
        set(s.dat[ADDRESS], hex(address, 4));
    }
    if (changed(2, 2)) {
        std::uint16_t length;
        // The length is a byte count and is shown in decimal, unlike the other whole registers.
        std::memcpy(&length, r + 2, 2);
        set(s.dat[LENGTH], QString::number(length));
    }
    // Six panels come from this one byte. With 26h the mode field is 2, the direction field is 1,
    // bit 4 is 0, bit 5 is 1 and bit 6 is 0.
    if (changed(4, 1)) {
        set(s.dat[CONTROL], hex(r[4], 2));
        set(s.dat[MODE], KX2ecat_sm_mode_text(r[4]));
        set(s.dat[DIRECTION], KX2ecat_sm_direction_text(r[4]));
        set(s.dat[ECAT_EVENT], bit(r[4], 4));
        set(s.dat[PDI_EVENT], bit(r[4], 5));
        set(s.dat[WATCHDOG_TRIGGER], bit(r[4], 6));
    }
    if (changed(5, 1))
        set(s.dat[STATUS], hex(r[5], 2));
    if (changed(6, 1)) {
        set(s.dat[ACTIVATE], hex(r[6], 2));
        set(s.dat[ENABLE], bit(r[6], 0));
        set(s.dat[REPEAT_REQUEST], bit(r[6], 1));
    }
    // The low two bits are shown again on their own: 02h gives deactivate "0" and repeat ack "1".
    if (changed(7, 1)) {
        set(s.dat[PDI_CONTROL], hex(r[7], 2));
        set(s.dat[DEACTIVATE], bit(r[7], 0));
        set(s.dat[REPEAT_ACK], bit(r[7], 1));
    }
}

// Checks the four sync managers, not just the visible one, so bytes that land around a tab change
// are still shown. Without a live connection nothing is touched and the last texts stay.
void TKX2Frame_Ecat_SyncManager::on_tick()
{
    if (KX2fb_live())
        for (int n = 0; n < 4; ++n)
            show_sm(n, false);
}

void TKX2Frame_Ecat_SyncManager::on_show()
{
    for (int n = 0; n < 4; ++n) {
        // Image 0 shows the mirror at once, with all set, so that labels still holding dashes or
        // old texts are rewritten even when no register has changed. Other images get dashes in
        // all their value labels.
        if (image() == 0)
            show_sm(n, true);
        else
            for (QLabel* l : sm[n].dat)
                set(l, QStringLiteral("-----"));
    }
}

void TKX2Frame_Ecat_SyncManager::on_texts()
{
    for (int n = 0; n < 4; ++n) {
        Sm& s = sm[n];
        s.address_lenght->setTitle(msg3(txt_address_lenght));
        s.control->setTitle(msg3(txt_control));
        s.activate->setTitle(msg3(txt_activate));
        s.pdi_control->setTitle(msg3(txt_pdi_control));
        for (int f = 0; f < FIELDS; ++f) {
            // Sync manager 1 with offset 4 gives 800h + 8 + 4 = 80Ch, so the English caption reads
            // "[080Ch][Reg] Control register". Fields of the same register share the address and
            // differ in the part behind it.
            const unsigned address = 0x800u + 8u * unsigned(n) + rows[f].reg;
            s.str[f]->setCaption("[" + QStringLiteral("%1").arg(address, 4, 16, QChar('0')).toUpper() + "h]" +
                                 QString::fromLatin1(rows[f].part) + msg3(rows[f].label));
        }
    }
}

// Creates a new page at each call; the node plays no part in it.
Vpage* KX2ecat_sm_make(const _Page_Node*, int image) { return new TKX2Frame_Ecat_SyncManager(image); }
