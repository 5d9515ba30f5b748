// Profinet communication data page.
#include "kx2/fieldbus/KX2Frm_PrfNet_ComDat.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "controls/Pagestyle.h"
#include "core/Clock.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

using kx2::L;

namespace {

// The read of the whole block (general object 527, from the IP address on). It lives as
// long as the program: a read the link has in hand may answer after the page is gone.
_Obj_Req com_req = KX2fb_block_req(KX2pn_com_block(), KX2pn_com_landing(), kx2pn::SIZE);

Msg3 txt_mac = {"Indirizzi Mac", "Mac addresses", "Adresses Mac"};
Msg3 txt_ip = {"Indirizzi IP", "IP addresses", "Adresses IP"};
const char* const title[3] = {"Profinet", "Profinet", "Profinet"};

// Takes the image index, as on_show asks for the page's own image while on_tick asks for image 0.
bool profinet(int image) { return KX2page_bus_type(image) == KX2_BUS_PROFINET; }

constexpr Pagedesc com_desc = KX2fb_hand_page("TKX2Frame_PrfNet_ComDat", "GroupBox_Profinet", title, 600, 560);

QLineEdit* add_ip_edit(Upanel* host, const char* name)
{
    auto* e = new QLineEdit(host);
    e->setObjectName(QString::fromUtf8(name));
    // Read-only: the page shows what the drive reports, each number right-aligned in its
    // three places (an input mask would move the blanks behind the digits).
    e->setReadOnly(true);
    // Together with read-only this also keeps the field out of the tab order and free of a cursor.
    e->setFocusPolicy(Qt::NoFocus);
    QFont mono(QStringLiteral("Courier New"));
    // If Courier New is not installed, Qt picks another fixed-width font, so the columns still
    // line up.
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(15);
    e->setFont(mono);  // the blanks keep the numbers in their columns
    e->setFixedWidth(170);
    e->setAlignment(Qt::AlignCenter);
    host->addRight(e);
    return e;
}

}  // namespace

// The block spans several members, from pn_ip on, so the pointer is formed from the start of the
// whole record and not from a single member. The members must stay in the order of the drive's
// block and cover kx2pn::SIZE bytes without a gap.
std::uint8_t* KX2pn_com_block() { return reinterpret_cast<std::uint8_t*>(&KX2rt) + offsetof(_Kx2_Rt, pn_ip); }
// The landing area must hold a full kx2pn::SIZE bytes, as on_show copies that many into it.
std::uint8_t* KX2pn_com_landing() { return reinterpret_cast<std::uint8_t*>(&KX2rt) + offsetof(_Kx2_Rt, pn_com_l); }

TKX2Frame_PrfNet_ComDat::TKX2Frame_PrfNet_ComDat(int img) : Descpage(com_desc, img)
{
    QGroupBox* group = title_group();
    // Each entry holds the addresses of the page's member pointers, so the loops below create the
    // widgets and fill the members in one go.
    struct Row {
        const char *caption, *value;
        Upanel** panel;
        QLabel** dat;
        bool right;
    } rows[] = {
        {"Panel_VendorID", "Panel_VendorID_dat", &Panel_VendorID, &Panel_VendorID_dat, true},
        {"Panel_DeviceID", "Panel_DeviceID_dat", &Panel_DeviceID, &Panel_DeviceID_dat, true},
        {"Panel_StationName", "Panel_StationName_dat", &Panel_StationName, &Panel_StationName_dat, false},
        {"Panel_DeviceVendorType", "Panel_DeviceVendorType_dat", &Panel_DeviceVendorType, &Panel_DeviceVendorType_dat,
         false},
        {"Panel_Serialnumber", "Panel_Serialnumber_dat", &Panel_Serialnumber, &Panel_Serialnumber_dat, false},
        {"Panel_OrderId", "Panel_OrderId_dat", &Panel_OrderId, &Panel_OrderId_dat, false},
    };
    // The two numeric identifiers are right-aligned and the texts left-aligned, as the last column
    // of the table says.
    for (Row& r : rows) {
        *r.dat = KX2fb_add_value_row(group, r.caption, r.value, r.panel);
        (*r.dat)->setFixedWidth(290);  // a station name of 31 characters fits
        (*r.dat)->setAlignment((r.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        (*r.dat)->setIndent(4);
        (*r.dat)->setStyleSheet(QStringLiteral("background-color: white;"));
    }
    // The box has to exist before the loop below, which uses it as the host of its rows.
    GroupBox_Mac = KX2fb_add_box(group, "GroupBox_Mac");
    Row macs[] = {
        {"Panel_InterfaceMac", "Panel_InterfaceMac_dat", &Panel_InterfaceMac, &Panel_InterfaceMac_dat, false},
        {"Panel_Port1Mac", "Panel_Port1Mac_dat", &Panel_Port1Mac, &Panel_Port1Mac_dat, false},
        {"Panel_Port2Mac", "Panel_Port2Mac_dat", &Panel_Port2Mac, &Panel_Port2Mac_dat, false},
    };
    for (Row& r : macs) {
        *r.dat = KX2fb_add_value_row(GroupBox_Mac, r.caption, r.value, r.panel);
        (*r.dat)->setFixedWidth(180);
        (*r.dat)->setStyleSheet(QStringLiteral("background-color: white;"));
    }
    GroupBox_Ip = KX2fb_add_box(group, "GroupBox_Ip");
    Panel_IPAddress = KX2fb_add_host_row(GroupBox_Ip, "Panel_IPAddress");
    MaskEditIp_Address = add_ip_edit(Panel_IPAddress, "MaskEditIp_Address");
    Panel_SubnetMask = KX2fb_add_host_row(GroupBox_Ip, "Panel_SubnetMask");
    MaskEditSubnetMask = add_ip_edit(Panel_SubnetMask, "MaskEditSubnetMask");
    Panel_Gateway = KX2fb_add_host_row(GroupBox_Ip, "Panel_Gateway");
    MaskEditGateway = add_ip_edit(Panel_Gateway, "MaskEditGateway");
    group->setTitle(QStringLiteral("Profinet"));
    kx2style_fit(this, panel());
    // Started after all widgets exist, since a tick writes to them through show_block().
    use_timer();
}

// Formats the whole block first and then writes the fields. Callers pass their own copy, so no
// lock is held while the widgets change.
void TKX2Frame_PrfNet_ComDat::show_block(const std::uint8_t* block)
{
    const Kx2pn_com_texts t = KX2pn_com_format(block);
    ui_set_caption(Panel_VendorID_dat, t.vendor_id);
    ui_set_caption(Panel_DeviceID_dat, t.device_id);
    ui_set_caption(Panel_StationName_dat, t.station);
    ui_set_caption(Panel_DeviceVendorType_dat, t.device_type);
    ui_set_caption(Panel_Serialnumber_dat, t.serial);
    ui_set_caption(Panel_OrderId_dat, t.order_id);
    ui_set_caption(Panel_InterfaceMac_dat, t.mac[0]);
    ui_set_caption(Panel_Port1Mac_dat, t.mac[1]);
    ui_set_caption(Panel_Port2Mac_dat, t.mac[2]);
    MaskEditIp_Address->setText(t.ip[0]);
    MaskEditSubnetMask->setText(t.ip[1]);
    MaskEditGateway->setText(t.ip[2]);
    // Goes up once per block shown, whether on_show or on_tick brought it.
    ++shows;
}

void TKX2Frame_PrfNet_ComDat::on_show()
{
    // On another bus there is nothing to poll, so the timer stops and the fields are left as they
    // are.
    if (!profinet(image())) {
        tick_timer()->stop();
        return;
    }
    if (image() == 0) {
        KX2get_bus_ob(&com_req);
        // A local copy taken under the lock lets show_block() run after the lock is released.
        std::uint8_t shown[kx2pn::SIZE];
        {
            // the refresh waits for a new reply: the landing copy starts as the block
            std::lock_guard<std::mutex> g(L().data_lock);
            // With both areas equal, on_tick finds no difference until a reply changes the landing
            // copy.
            std::memcpy(KX2pn_com_landing(), KX2pn_com_block(), kx2pn::SIZE);
            std::memcpy(shown, KX2pn_com_block(), kx2pn::SIZE);
        }
        show_block(shown);
        return;
    }
    for (QLabel* l : {Panel_VendorID_dat, Panel_DeviceID_dat, Panel_StationName_dat, Panel_DeviceVendorType_dat,
                      Panel_Serialnumber_dat, Panel_OrderId_dat})
        ui_set_caption(l, QString::fromLatin1(KX2FB_DASH5));
    // Zeros go through the same formatters as real addresses, so the empty fields keep the usual
    // layout.
    const std::uint8_t zero[kx2pn::MAC_LEN] = {};
    for (QLabel* l : {Panel_InterfaceMac_dat, Panel_Port1Mac_dat, Panel_Port2Mac_dat})
        ui_set_caption(l, KX2pn_mac(zero));
    const std::uint8_t none[4] = {};
    for (QLineEdit* e : {MaskEditIp_Address, MaskEditSubnetMask, MaskEditGateway})
        e->setText(KX2pn_ip(none));
}

void TKX2Frame_PrfNet_ComDat::on_texts()
{
    GroupBox_Mac->setTitle(msg3(txt_mac));
    GroupBox_Ip->setTitle(msg3(txt_ip));
    // The box titles above need no drive; the row captions are looked up in the Profinet objects
    // and are left alone on another bus.
    if (!profinet(image()))
        return;
    // The address of the field identifies the object whose name becomes the caption, so panel and
    // field must be paired correctly.
    struct Caption {
        Upanel* panel;
        const void* field;
    } captions[] = {
        {Panel_VendorID, &KX2rt.pn_vendor_id},       {Panel_DeviceID, &KX2rt.pn_device_id},
        {Panel_StationName, &KX2rt.pn_station_name}, {Panel_DeviceVendorType, &KX2rt.pn_device_type},
        {Panel_Serialnumber, &KX2rt.pn_serial},      {Panel_OrderId, &KX2rt.pn_order_id},
        {Panel_InterfaceMac, &KX2rt.pn_mac_if},      {Panel_Port1Mac, &KX2rt.pn_mac_p1},
        {Panel_Port2Mac, &KX2rt.pn_mac_p2},          {Panel_IPAddress, &KX2rt.pn_ip},
        {Panel_SubnetMask, &KX2rt.pn_subnet},        {Panel_Gateway, &KX2rt.pn_gateway},
    };
    for (const Caption& c : captions) {
        // fromUtf8 copies the text, so the buffer can be a new local one in each pass.
        char name[81];
        KX2get_bus_ob_name(c.field, name, sizeof name, image());
        c.panel->setCaption(QString::fromUtf8(name));
    }
}

void TKX2Frame_PrfNet_ComDat::on_tick()
{
    // Asks for image 0 because the polled block belongs to the connected drive.
    if (!profinet(0))
        return;
    std::uint8_t fresh[kx2pn::SIZE];
    bool changed = false;
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        // One differing byte is enough to take the whole block, so the fields shown always come
        // from the same copy.
        if (std::memcmp(KX2pn_com_landing(), KX2pn_com_block(), kx2pn::SIZE) != 0) {
            std::memcpy(KX2pn_com_block(), KX2pn_com_landing(), kx2pn::SIZE);
            // Filled only together with the changed flag; without it the array stays uninitialised
            // and is not read.
            std::memcpy(fresh, KX2pn_com_block(), kx2pn::SIZE);
            changed = true;
        }
    }
    // Done outside the lock, so the link does not wait for the widgets.
    if (changed)
        show_block(fresh);
    // The block is one object of its own, read alone (not in a list).
    const std::uint32_t now = std::uint32_t(clock_now_ms());
    // The unsigned difference stays right when the 32-bit clock wraps: from FFFFFFF0h to 00000010h
    // it gives 32 ms. last_read moves only when the read was accepted, so a refused request is
    // tried again on the next tick.
    if (std::uint32_t(now - last_read) > KX2FB_SPACING && KX2com_read_obj(&com_req, com_req.cls))
        last_read = now;
}

Vpage* KX2prfnet_com_make(const _Page_Node*, int image) { return new TKX2Frame_PrfNet_ComDat(image); }
