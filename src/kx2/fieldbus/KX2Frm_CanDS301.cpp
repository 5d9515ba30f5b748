// DS301 identity page.
#include "kx2/fieldbus/KX2Frm_CanDS301.h"

#include <cstring>
#include <mutex>

#include <QGroupBox>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

// Identity list read spacing, and the drive queries of the device name and software version.
constexpr std::uint32_t IDENT_SPACING = 200;
constexpr std::uint8_t QUERY_NAME = 4, QUERY_VERSION = 5;

// The list lives as long as the program: a read the link has in hand may answer after
// the page is gone.
_Obj_Item ident_list[4] = {
    {.variable = &KX2rt.can_device_type, .landing = &KX2rt.can_device_type_l},
    {.variable = &KX2rt.can_vendor_id, .landing = &KX2rt.can_vendor_id_l},
    {.variable = &KX2rt.can_product_code, .landing = &KX2rt.can_product_code_l},
    {.variable = &KX2rt.can_revision, .landing = &KX2rt.can_revision_l},
};

Msg3 txt_ds301 = {"DS 301", "DS 301", "DS 301"};
constexpr Pagedesc page_desc =
    KX2fb_hand_page("TKX2Frame_CanDS301", "GroupBox_DS301", txt_ds301, 560, 330, -1, KX2fb_coe_bus);

// The field is reached by address only, so the caller must pass one that is at least four bytes
// wide.
std::uint32_t rt32(const void* field) { return KX2rt_get<std::uint32_t>(field); }
// Placeholder for the four values that on_show() fills only for image 0.
QString dashes() { return QStringLiteral("-----"); }

// A landing text that differs from the shown one is taken and shown.
constexpr std::size_t TEXT = sizeof KX2rt.can_device_name;
// Called with data_lock held, since the link may write the landing side meanwhile. The copy takes
// all TEXT bytes whatever the text length, so both buffers must be that large, for the software
// version as well as for the device name.
void take_text(char* shown, const char* landing, QLabel* panel)
{
    // The comparison stops at the first terminator, so differing bytes behind it cause no repaint:
    // "AB" followed by different leftovers counts as equal.
    if (std::strncmp(shown, landing, TEXT) == 0)
        return;
    std::memcpy(shown, landing, TEXT);
    ui_set_caption(panel, ds301_text(shown));
}

}  // namespace

TKX2Frame_CanDS301::TKX2Frame_CanDS301(int img) : Descpage(page_desc, img)
{
    GroupBox_DS301 = title_group();
    struct Row {
        const char *caption, *value;
        Upanel** panel;
        QLabel** dat;
    } rows[] = {
        {"Panel_can_device_type_srt", "Panel_can_device_type_dat", &Panel_can_device_type_srt,
         &Panel_can_device_type_dat},
        {"Panel_can_device_name_str", "Panel_can_device_name_dat", &Panel_can_device_name_str,
         &Panel_can_device_name_dat},
        {"Panel_can_software_version", "Panel_can_software_version_dat", &Panel_can_software_version,
         &Panel_can_software_version_dat},
        {"Panel_can_vendor_ID_srt", "Panel_can_vendor_ID_dat", &Panel_can_vendor_ID_srt, &Panel_can_vendor_ID_dat},
        {"Panel_can_product_code_srt", "Panel_can_product_code_dat", &Panel_can_product_code_srt,
         &Panel_can_product_code_dat},
        {"Panel_can_revision_number_srt", "Panel_can_revision_number_dat", &Panel_can_revision_number_srt,
         &Panel_can_revision_number_dat},
        {"Panel_can_serial_number_srt", "Panel_can_serial_number_dat", &Panel_can_serial_number_srt,
         &Panel_can_serial_number_dat},
    };
    // Each pass fills two members: the value label is stored through r.dat and the caption panel
    // comes back through r.panel. The lines after the loop use those panels, so they must stay
    // behind it.
    for (Row& r : rows) {
        *r.dat = KX2fb_add_value_row(GroupBox_DS301, r.caption, r.value, r.panel);
        (*r.dat)->setFixedWidth(290);  // a device name of 31 characters fits
        (*r.dat)->setStyleSheet(QStringLiteral("background-color: white;"));
    }
    // The serial number is kept but never shown.
    Panel_can_serial_number_srt->setVisible(false);
    // These captions are the starting text. on_texts() later labels the same panels from the
    // parameters, except the hidden serial number, and only while the bus is active.
    Panel_can_device_type_srt->setCaption(QStringLiteral("Device type"));
    Panel_can_device_name_str->setCaption(QStringLiteral("Device name"));
    Panel_can_software_version->setCaption(QStringLiteral("Software_version"));
    Panel_can_vendor_ID_srt->setCaption(QStringLiteral("Vendor ID"));
    Panel_can_product_code_srt->setCaption(QStringLiteral("Product code"));
    Panel_can_revision_number_srt->setCaption(QStringLiteral("Revision number"));
    Panel_can_serial_number_srt->setCaption(QStringLiteral("Serial number"));
    kx2style_fit(this, panel());
    use_timer();
}

// Shows what earlier reads left in the landing fields first and asks for new values afterwards, so
// a value requested in this tick is shown by a later one.
void TKX2Frame_CanDS301::on_tick()
{
    if (!bus_active())
        return;
    // Only the display depends on KX2fb_live(); the list read further down is tried either way.
    if (KX2fb_live()) {
        // One lock spans all six compare-and-take steps, so the link cannot change a landing field
        // halfway. It ends with this block, before the calls that queue new requests.
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        utxgraph_update_value_hex(&KX2rt.can_device_type, &KX2rt.can_device_type_l, Panel_can_device_type_dat, 4);
        utxgraph_update_value_hex(&KX2rt.can_vendor_id, &KX2rt.can_vendor_id_l, Panel_can_vendor_ID_dat, 4);
        utxgraph_update_value_hex(&KX2rt.can_product_code, &KX2rt.can_product_code_l, Panel_can_product_code_dat, 4);
        utxgraph_update_value_hex(&KX2rt.can_revision, &KX2rt.can_revision_l, Panel_can_revision_number_dat, 4);
        take_text(KX2rt.can_device_name, KX2rt.can_device_name_l, Panel_can_device_name_dat);
        take_text(KX2rt.can_sw_version, KX2rt.can_sw_version_l, Panel_can_software_version_dat);
    }
    const std::uint32_t now = std::uint32_t(clock_now_ms());
    // The unsigned difference stays right when the 32-bit millisecond count wraps: with read_time
    // 0xFFFFFFF0 and now 0x100 it is 272, which is above 200, so the read goes ahead. A difference
    // of exactly 200 still waits.
    if (std::uint32_t(now - read_time) <= IDENT_SPACING)
        return;
    // The name and version queries ride on an accepted list read only: while another
    // list read is pending nothing more is queued.
    if (KX2com_read_obj_list(ident_list, 4, ident_list[0].cls)) {
        // The time is noted only when the list was accepted. After a refusal read_time stays old,
        // so the next tick tries again at once instead of waiting out another spacing.
        read_time = now;
        KX2com_send_cmd(QUERY_NAME);
        KX2com_send_cmd(QUERY_VERSION);
    }
}

// Fills the labels from the values already held, without waiting for a read. Device type and
// vendor ID are shown for either kind of image, the other four only for image 0.
void TKX2Frame_CanDS301::on_show()
{
    if (!bus_active())
        return;
    ui_set_caption(Panel_can_device_type_dat, ds301_hex32(rt32(&KX2rt.can_device_type)));
    ui_set_caption(Panel_can_vendor_ID_dat, ds301_hex32(rt32(&KX2rt.can_vendor_id)));
    if (image() == 0) {
        // The initialisers of the list set only the variable and landing addresses. It is resolved
        // here for the reads of on_tick(), which also pass the cls field of its first entry.
        KX2page_resolve(ident_list, 4);
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        ui_set_caption(Panel_can_product_code_dat, ds301_hex32(rt32(&KX2rt.can_product_code)));
        ui_set_caption(Panel_can_revision_number_dat, ds301_hex32(rt32(&KX2rt.can_revision)));
        // Taking the landing texts unconditionally makes both copies equal, so take_text() stays
        // quiet until the drive delivers a different text.
        std::memcpy(KX2rt.can_device_name, KX2rt.can_device_name_l, sizeof KX2rt.can_device_name);
        std::memcpy(KX2rt.can_sw_version, KX2rt.can_sw_version_l, sizeof KX2rt.can_sw_version);
        ui_set_caption(Panel_can_device_name_dat, ds301_text(KX2rt.can_device_name));
        ui_set_caption(Panel_can_software_version_dat, ds301_text(KX2rt.can_sw_version));
    } else {
        for (QLabel* l : {Panel_can_product_code_dat, Panel_can_revision_number_dat, Panel_can_device_name_dat,
                          Panel_can_software_version_dat})
            ui_set_caption(l, dashes());
    }
}

void TKX2Frame_CanDS301::on_texts()
{
    if (!bus_active())
        return;
    const int image = this->image();
    // The parameter is identified by the address of its runtime field, not by its value, so each
    // address must belong to the panel beside it.
    utxgraph_set_par_label(&KX2rt.can_device_type, Panel_can_device_type_srt, image);
    utxgraph_set_par_label(&KX2rt.can_vendor_id, Panel_can_vendor_ID_srt, image);
    utxgraph_set_par_label(&KX2rt.can_product_code, Panel_can_product_code_srt, image);
    utxgraph_set_par_label(&KX2rt.can_revision, Panel_can_revision_number_srt, image);
    utxgraph_set_par_label(&KX2rt.can_device_name, Panel_can_device_name_str, image);
    utxgraph_set_par_label(&KX2rt.can_sw_version, Panel_can_software_version, image);
}

// The page is allocated here and handed out as a plain pointer; nothing in this function keeps or
// frees it. The tree node is not used.
Vpage* KX2can_ds301_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS301(image); }
