// KX1 DS301 identity page and the base of the DS301 pages.
#include "kx1/fieldbus/KX1Frm_CanDS301.h"

#include <QGroupBox>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "canopen/Ds301.h"
#include "controls/Descpage.h"
#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
// The timer is much faster than the identity reads: at 10 ms there are about twenty ticks in one
// 200 ms spacing, so an answer shows soon after it lands.
constexpr int TICK_MS = 10;
// Identity list read spacing, and the drive's device-name and software-version queries.
constexpr std::int64_t IDENT_SPACING = 200;
// The first two are the queries that are sent; QUERY_CMD is the command looked for in the send
// queue to see whether one is still waiting.
constexpr std::uint8_t QUERY_NAME = 4, QUERY_VERSION = 5, QUERY_CMD = 7;
// Size of the shown text buffers. Copies use it for the link's texts as well, so those buffers
// must be at least as long.
constexpr std::size_t TEXT = sizeof KX1rt.can_device_name;

// The list lives as long as the program: a read the link has in hand may answer after
// the page is gone.
_Kx1_Obj_Item ident_list[4];

// Stands for values that are not held for an image other than 0.
QString dashes() { return QStringLiteral("-----"); }

// A landing text that differs from the shown one is taken (32 bytes) and shown.
void take_text(char* shown, const char* landing, QLabel* panel)
{
    // The whole buffer is compared, so an unchanged text does not repaint its label at each 10 ms
    // tick.
    if (std::memcmp(shown, landing, TEXT) == 0)
        return;
    std::memcpy(shown, landing, TEXT);
    ui_set_caption(panel, ds301_text(shown));
}
}  // namespace

// ---- base ----------------------------------------------------------------------------

KX1ds301_page::KX1ds301_page(int image, const char* name, const char* group_name) : Vpage(image, KX1)
{
    setObjectName(QString::fromUtf8(name));
    group = kx1style_title(this, group_name, &rows);
    Timer_com = new QTimer(this);
    Timer_com->setObjectName(QStringLiteral("Timer_com"));
    Timer_com->setInterval(TICK_MS);
    connect(Timer_com, &QTimer::timeout, this, [this] { tick(); });
}

KX1ds301_page::~KX1ds301_page()
{
    // The timer stops first so that no tick can queue a new read, then the reads still waiting in
    // the link are cancelled. Pages of other images do not poll and have nothing to cancel.
    Timer_com->stop();
    if (image() == 0)
        for (const _Kx1_Obj_Item* l : lists_)
            KX1ser_cancel_obj_list(l);
}

bool KX1ds301_page::connected() { return (Qx.kx1.link.flags.load() & KX1_LINK_CONNECTED) != 0; }

// Stricter than connected(): the port must be open and the transmitter in state 2 as well.
bool KX1ds301_page::live_link() { return KX1ser_port_open() && Qx.kx1.link.tx_state.load() == 2 && connected(); }

bool KX1ds301_page::image_valid() { return (Qx.kx1.link.image_flags.load() & KX1_IMG_READY) != 0; }

bool KX1ds301_page::live_values() { return page_refresh_allowed(KX1); }

// Any index other than 0 gives image 1.
std::uint8_t* KX1ds301_page::img() const { return kx1par_bytes(Qx.kx1.par[image() == 0 ? 0 : 1]); }

std::uint8_t* KX1ds301_page::polled() { return kx1par_bytes(Qx.kx1.par[4]); }

// Adds one row, a caption panel with its value label at the right, and returns the label. The
// caption and value arguments are object names, not shown texts; the caption text is set later by
// set_texts(). Qt's parent chain owns both widgets.
QLabel* KX1ds301_page::add_value(QWidget* into, QVBoxLayout* into_rows, const char* caption, const char* value,
                                 Upanel** caption_panel)
{
    auto* panel = new Upanel(into);
    panel->setObjectName(QString::fromUtf8(caption));
    panel->setMinimumSize(440, 26);
    auto* label = new QLabel(panel);
    label->setObjectName(QString::fromUtf8(value));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(120);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);  // drive texts are shown as they are
    label->setAutoFillBackground(true);
    label->setStyleSheet(QStringLiteral("background-color: white;"));
    panel->addRight(label);
    into_rows->addWidget(panel);
    if (caption_panel)
        *caption_panel = panel;
    return label;
}

void KX1ds301_page::resolve_list(_Kx1_Obj_Item* list, void* (*vars)[2], std::size_t count)
{
    // The list is built in a private copy and moved over in one step under list_lock, so the link
    // does not meet half-filled entries and the lock is not held during the lookup. In each vars
    // pair the first pointer is the shown variable and the second its landing place.
    std::vector<_Kx1_Obj_Item> copy(count);
    for (std::size_t i = 0; i < count; ++i) {
        copy[i].var = vars[i][0];
        copy[i].landing = vars[i][1];
    }
    KX1get_bus_ob_list(copy.data(), count);
    std::lock_guard<std::mutex> g(Qx.kx1.link.list_lock);
    std::copy(copy.begin(), copy.end(), list);
}

void KX1ds301_page::start_timer()
{
    if (image() == 0)
        Timer_com->start(TICK_MS);
    else
        Timer_com->stop();
}

// Asks for a list read when more than spacing ms have passed. With last_read 1000 and spacing 200,
// a call at 1200 is still refused and one at 1201 goes through. last_read moves only when the link
// accepts the read, so a refused one is tried again at the next tick.
bool KX1ds301_page::poll(_Kx1_Obj_Item* list, std::uint8_t count, std::int64_t spacing)
{
    const std::int64_t now = clock_now_ms();
    if (now - last_read <= spacing || !KX1ser_read_obj_list(list, count))
        return false;
    last_read = now;
    return true;
}

// ---- identity page -------------------------------------------------------------------

TKX1Frame_CanDS301::TKX1Frame_CanDS301(int img) : KX1ds301_page(img, "TKX1Frame_CanDS301", "GroupBox_DS301")
{
    // Each entry ties the two object names to the members that receive the widgets; the loop below
    // fills those members through the pointers.
    struct Row {
        const char *caption, *value;
        Upanel** panel;
        QLabel** dat;
    } rows_of[] = {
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
    for (Row& r : rows_of) {
        *r.dat = add_value(group, rows, r.caption, r.value, r.panel);
        (*r.dat)->setFixedWidth(290);  // a device name of 32 characters fits
    }
    // The serial number is kept but never shown.
    Panel_can_serial_number_srt->setVisible(false);
    Panel_can_device_name_dat->setStyleSheet(QStringLiteral("background-color: white; color: blue;"));
    Panel_can_software_version_dat->setStyleSheet(QStringLiteral("background-color: white; color: blue;"));
    group->setTitle(QStringLiteral("DS 301"));
    forget_list(ident_list);
}

void TKX1Frame_CanDS301::show_values()
{
    Filling guard(this);
    ui_set_caption(Panel_can_device_type_dat, ds301_hex32(KX1rt.can_device_type));
    ui_set_caption(Panel_can_vendor_ID_dat, ds301_hex32(KX1rt.identity[0]));
    if (image() == 0) {
        void* vars[4][2] = {{&KX1rt.can_device_type, &KX1rt.can_device_type_l},
                            {&KX1rt.identity[0], &KX1rt.identity_l[0]},
                            {&KX1rt.identity[1], &KX1rt.identity_l[1]},
                            {&KX1rt.identity[2], &KX1rt.identity_l[2]}};
        // The list must be resolved before start_timer() below, because tick() polls it.
        resolve_list(ident_list, vars, 4);
        ui_set_caption(Panel_can_product_code_dat, ds301_hex32(KX1rt.identity[1]));
        ui_set_caption(Panel_can_revision_number_dat, ds301_hex32(KX1rt.identity[2]));
        // The texts are copied and shown without the comparison in take_text(): on a new page the
        // label is still empty even when the buffer already equals the link's text, and a
        // comparison would leave it so.
        const _Kx1_Drv_Data d = KX1ser_drv_data();
        std::memcpy(KX1rt.can_device_name, d.text1, TEXT);
        std::memcpy(KX1rt.can_sw_version, d.text2, TEXT);
        ui_set_caption(Panel_can_device_name_dat, ds301_text(KX1rt.can_device_name));
        ui_set_caption(Panel_can_software_version_dat, ds301_text(KX1rt.can_sw_version));
    } else {
        for (QLabel* l : {Panel_can_product_code_dat, Panel_can_revision_number_dat, Panel_can_device_name_dat,
                          Panel_can_software_version_dat})
            ui_set_caption(l, dashes());
    }
    start_timer();
}

// Captions are looked up by the address of the variable they describe, so these must be the same
// KX1rt variables the page shows. The serial number has no caption as its row is hidden.
void TKX1Frame_CanDS301::set_texts()
{
    utxgraph_set_par_label(&KX1rt.can_device_type, Panel_can_device_type_srt, image());
    utxgraph_set_par_label(&KX1rt.can_device_name, Panel_can_device_name_str, image());
    utxgraph_set_par_label(&KX1rt.can_sw_version, Panel_can_software_version, image());
    utxgraph_set_par_label(&KX1rt.identity[0], Panel_can_vendor_ID_srt, image());
    utxgraph_set_par_label(&KX1rt.identity[1], Panel_can_product_code_srt, image());
    utxgraph_set_par_label(&KX1rt.identity[2], Panel_can_revision_number_srt, image());
}

void TKX1Frame_CanDS301::tick()
{
    if (image() != 0)
        return;
    if (live_link()) {
        {
            // The lock covers the four landing values and ends with this block. std::mutex is not
            // recursive, so it must not be held across link calls that may take it themselves.
            std::lock_guard<std::mutex> g(Qx.kx1.link.list_lock);
            utxgraph_update_value_hex(&KX1rt.can_device_type, &KX1rt.can_device_type_l, Panel_can_device_type_dat, 4);
            utxgraph_update_value_hex(&KX1rt.identity[0], &KX1rt.identity_l[0], Panel_can_vendor_ID_dat, 4);
            utxgraph_update_value_hex(&KX1rt.identity[1], &KX1rt.identity_l[1], Panel_can_product_code_dat, 4);
            utxgraph_update_value_hex(&KX1rt.identity[2], &KX1rt.identity_l[2], Panel_can_revision_number_dat, 4);
        }
        const _Kx1_Drv_Data d = KX1ser_drv_data();
        take_text(KX1rt.can_device_name, d.text1, Panel_can_device_name_dat);
        take_text(KX1rt.can_sw_version, d.text2, Panel_can_software_version_dat);
    }
    // poll() makes the same test, but the text queries below need it too, or they would be tried
    // at each tick.
    if (clock_now_ms() - last_read <= IDENT_SPACING)
        return;
    // The result is not used. After a refused read last_read stays old and this point is reached
    // again 10 ms later, which is why the queue is checked before the text queries are added.
    poll(ident_list, 4, IDENT_SPACING);
    // The text queries go with every attempt, but never pile up in the send queue
    // while an earlier query still waits there.
    if (!KX1ser_queue_has_cmd(QUERY_CMD)) {
        KX1ser_send_cmd(QUERY_NAME);
        KX1ser_send_cmd(QUERY_VERSION);
    }
}

Vpage* KX1can_ds301_make(const _Page_Node*, int image) { return new TKX1Frame_CanDS301(image); }
