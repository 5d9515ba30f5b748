// Profidrive Control pages of both buses.
#include "kx2/fieldbus/KX2Frm_PrfNet_Ctrl.h"

#include <QSignalBlocker>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Pagestyle.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "model/Kx2busx.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2prfdrv.h"
#include "link/Comx.h"
#include "model/Busstm.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {
// Byte offsets into the raw bytes of an image page. KX2page_landing takes the same offsets, so an
// object and its landing copy are always addressed with the same constant. Both objects are moved
// as 2 bytes.
constexpr std::size_t OFF_MODE = 7328, OFF_TELEGRAM = 7334;  // PNU 930, 922

constexpr Pagedesc net_desc =
    KX2fb_hand_page("TKX2Frame_PrfNet_Ctrl", "GroupBox_control", kx2text::control, 700, 600, -1, &KX2prfnet_bus);
constexpr Pagedesc bus_desc =
    KX2fb_hand_page("TKX2Frame_PrfBus_Ctrl", "GroupBox_control", kx2text::control, 700, 570, -1, &KX2prfbus_bus);
// The order is fixed by the mode numbers: item 0 is mode 1 and item 1 is mode 2, because the
// change handler stores the picked index plus 1.
Msg3 items_net[2] = {
    {"[1]Velocit\u00e0", "[1]Speed", "[1]Vitesse"},
    {"[2]Posizionatore", "[2]Positioner", "[2]Positionneur"},
};

bool image_loaded() { return (kx2::L().image_flags.load() & IMG_READY) != 0; }
}  // namespace

// The description is chosen from the parameter b, not from the member bus, because the base class
// is constructed before bus gets its value.
TKX2Frame_Prf_Ctrl::TKX2Frame_Prf_Ctrl(int img, std::uint16_t b)
    : Kx2fb_mode_page(b == KX2_BUS_PROFINET ? net_desc : bus_desc, img, OFF_MODE), bus(b)
{
    QGroupBox* group = GroupBox_control = title_group();
    add_mode_row(group);
    if (profinet()) {
        // Only the Profinet page has this row. On the Profibus page both telegram pointers stay
        // null, so code that uses them first tests profinet() or the pointer.
        Panel_telegram_dat =
            KX2fb_add_value_row(group, "Panel_telegram_str", "Panel_telegram_dat", &Panel_telegram_str);
        add_rt_poll(KX2page_image(0).raw + OFF_TELEGRAM, KX2page_landing(OFF_TELEGRAM));
    }
    add_rt_poll(&KX2rt.prf_801, &KX2rt.prf_801_l);

    KX2fb_add_word_columns(group, GroupBox_control_word, GroupBox_status_word);
    GroupBox_control_word->setTitle(QStringLiteral("Control Word"));
    GroupBox_status_word->setTitle(QStringLiteral("Status Word"));
    Image_control_word = KX2fb_add_bit_image(GroupBox_control_word, "Image_control_word", 300);
    PageControl_status_word = KX2fb_add_tabs(GroupBox_status_word, "PageControl_status_word");
    TabSheet_status_word = KX2fb_add_tab(PageControl_status_word, "TabSheet_status_word");
    TabSheet_status_word_aux = KX2fb_add_tab(PageControl_status_word, "TabSheet_status_word_aux");
    // Tabs are titled by index, so these two calls depend on the order in which the tabs were
    // added above.
    PageControl_status_word->setTabText(0, QStringLiteral("Status word 1"));
    PageControl_status_word->setTabText(1, QStringLiteral("Status word 2"));
    Image_status_word1 = KX2fb_add_bit_image(TabSheet_status_word, "Image_status_word1", 300);
    Image_status_word2 = KX2fb_add_bit_image(TabSheet_status_word_aux, "Image_status_word2", 300);

    Panel_control_word_dat =
        KX2fb_add_value_row(group, "Panel_control_word_str", "Panel_control_word_dat", &Panel_control_word_str);
    Panel_status_word1_dat =
        KX2fb_add_value_row(group, "Panel_status_word1_str", "Panel_status_word1_dat", &Panel_status_word1_str);
    Panel_status_word2_dat =
        KX2fb_add_value_row(group, "Panel_status_word2_str", "Panel_status_word2_dat", &Panel_status_word2_str);
    Panel_control_word_str->setCaption(QStringLiteral("Control Word[Hex]"));
    Panel_status_word1_str->setCaption(QStringLiteral("Status Word1[Hex]"));
    Panel_status_word2_str->setCaption(QStringLiteral("Status Word2[Hex]"));
    if (Panel_telegram_str)
        Panel_telegram_str->setCaption(QStringLiteral("Telegram active"));
    kx2style_fit(this, panel());
}

bool TKX2Frame_Prf_Ctrl::profinet() const { return bus == KX2_BUS_PROFINET; }

std::int16_t TKX2Frame_Prf_Ctrl::image_mode(int img) const
{
    std::int16_t m;
    // Copied with memcpy because raw is a byte buffer: reading it through a cast pointer could
    // break the alignment and aliasing rules.
    std::memcpy(&m, KX2page_image(img).raw + OFF_MODE, 2);
    return m;
}

// Profinet looks its names up by the mode number itself, Profibus by the index of the mode in its
// list, hence the conversion. The two status functions below work the same way.
const _Bit_Name* TKX2Frame_Prf_Ctrl::ctrl_bits() const
{
    const std::int16_t m = image_mode(image());
    return profinet() ? KX2prfnet_ctrl_bits(m) : KX2prfbus_ctrl_bits(KX2prfbus_mode_to_index(m));
}
const _Bit_Name* TKX2Frame_Prf_Ctrl::status1_bits() const
{
    const std::int16_t m = image_mode(image());
    return profinet() ? KX2prfnet_status1_bits(m) : KX2prfbus_status1_bits(KX2prfbus_mode_to_index(m));
}
const _Bit_Name* TKX2Frame_Prf_Ctrl::status2_bits() const
{
    const std::int16_t m = image_mode(image());
    return profinet() ? KX2prfnet_status2_bits(m) : KX2prfbus_status2_bits(KX2prfbus_mode_to_index(m));
}

void TKX2Frame_Prf_Ctrl::select_mode()
{
    // setCurrentIndex emits the combo box's change signals; blocked, a selection made by the
    // program is not taken for a choice of the user.
    const QSignalBlocker block(ComboBox_modes_of_operation);
    const std::int16_t m = image_mode(image());
    // A Profinet mode other than 1 or 2 has no item: none is selected.
    ComboBox_modes_of_operation->setCurrentIndex(profinet() ? KX2prfnet_mode_to_index(m) : KX2prfbus_mode_to_index(m));
}

// Draws all three words as 0, with the bit names of the mode stored in the page's own image, so
// the names stay right without a drive.
void TKX2Frame_Prf_Ctrl::draw_offline()
{
    drawn_cw = ctrl_bits();
    utxgraph_draw_word_bits(Image_control_word, 0, drawn_cw, false, false);
    utxgraph_draw_word_bits(Image_status_word1, 0, status1_bits(), false, false);
    utxgraph_draw_word_bits(Image_status_word2, 0, status2_bits(), false, false);
}

void TKX2Frame_Prf_Ctrl::show_offline()
{
    draw_offline();
    for (QLabel* l : {Panel_control_word_dat, Panel_status_word1_dat, Panel_status_word2_dat, Panel_telegram_dat})
        if (l)
            ui_set_caption(l, QStringLiteral("---"));
}

// Each tick first takes over the new values under the lock, then adopts a mode changed by the
// drive, and last draws the words that changed. The order matters: the bit names used for drawing
// come from the mode in the image.
void TKX2Frame_Prf_Ctrl::on_tick()
{
    if (!bus_active())
        return;
    if (image_loaded()) {
        live = 1;
        const std::uint16_t zsw1 = KX2fb_status_word(), stw1 = KX2fb_control_word();
        const std::int16_t drive_mode = KX2fb_mode_byte();
        std::uint16_t aux;
        bool aux_changed, status_changed;
        {
            // The lock covers the landing copies and the comparisons with them. The change flags
            // and the copy of status word 2 are carried out of the block, so the words are drawn
            // after the lock is released.
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            std::memcpy(KX2page_landing(OFF_MODE), &drive_mode, 2);
            if (profinet())
                utxgraph_update_value_num(KX2page_image(0).raw + OFF_TELEGRAM, KX2page_landing(OFF_TELEGRAM),
                                          Panel_telegram_dat, 2);
            // The comparison has to come before the assignment, otherwise a change would never be
            // seen. The same holds for status word 2 below.
            status_changed = KX2rt.prf_968 != zsw1;
            KX2rt.prf_968 = zsw1;
            aux_changed = KX2rt.prf_801 != KX2rt.prf_801_l;
            KX2rt.prf_801 = KX2rt.prf_801_l;
            aux = KX2rt.prf_801;
        }
        // While the PC does not control the drive, the list and the bit names follow the
        // mode the drive reports; nothing is written.
        if (!(Qx.kx2.app.edit_state & 0x08) && KX2page_bus_type(0) != KX2_BUS_NONE && image_mode(0) != drive_mode) {
            // The image is updated first because select_mode and the bit name functions read the
            // mode from it. If the image holds 1 and the drive reports 2, the image becomes 2, the
            // list moves to the second item, and redraw makes all three words appear with the new
            // names in this same tick.
            std::memcpy(KX2page_image(0).raw + OFF_MODE, &drive_mode, 2);
            select_mode();
            redraw = 1;
        }
        const bool online = KX2fb_connected();
        // The control word has no landing copy here; shadow_control remembers the word drawn last,
        // and an unchanged word is skipped unless redraw asks for everything.
        if (stw1 != shadow_control || redraw) {
            shadow_control = stw1;
            drawn_cw = ctrl_bits();
            KX2fb_draw_word(Image_control_word, Panel_control_word_dat, stw1, drawn_cw, online);
        }
        if (status_changed || redraw)
            KX2fb_draw_word(Image_status_word1, Panel_status_word1_dat, zsw1, status1_bits(), online);
        if (aux_changed || redraw)
            KX2fb_draw_word(Image_status_word2, Panel_status_word2_dat, aux, status2_bits(), online);
        // Cleared only after all three words have tested it, so one request redraws each of them.
        redraw = 0;
    } else if (KX2fb_dropped(live)) {
        show_offline();
        // Back online, every display is drawn again.
        redraw = 1;
    }
}

void TKX2Frame_Prf_Ctrl::on_show()
{
    select_mode();
    if (image() == 0 && bus_active()) {
        // The complement can never equal the word it was made from, so the first comparison finds
        // a difference: 0x047F gives 0xFB80. The cast cuts the int that ~ yields back to 16 bits.
        shadow_control = std::uint16_t(~KX2fb_control_word());
        if (profinet()) {
            std::uint16_t telegram;
            std::memcpy(&telegram, KX2page_image(0).raw + OFF_TELEGRAM, 2);
            {
                std::lock_guard<std::mutex> g(kx2::L().data_lock);
                // The landing copy starts out equal to the image, so it differs only once another
                // telegram number arrives. That is why the label is filled directly below.
                std::memcpy(KX2page_landing(OFF_TELEGRAM), &telegram, 2);
            }
            ui_set_caption(Panel_telegram_dat, QString::number(telegram));
        }
        if (!KX2fb_connected())
            draw_offline();
        live = 1;
        redraw = 1;
    } else {
        show_offline();
        // A page of the other image, or of a bus that is not active, has no live values to follow,
        // so its tick is stopped and dashes remain.
        tick_timer()->stop();
    }
}

void TKX2Frame_Prf_Ctrl::on_texts()
{
    if (bus_active()) {
        utxgraph_set_par_label(&KX2rt.prf_967, Panel_control_word_str, image());
        utxgraph_set_par_label(&KX2rt.prf_968, Panel_status_word1_str, image());
        utxgraph_set_par_label(&KX2rt.prf_801, Panel_status_word2_str, image());
        utxgraph_set_par_label(KX2page_image(image()).raw + OFF_MODE, Panel_modes_of_operation, image());
        if (profinet())
            utxgraph_set_par_label(KX2page_image(image()).raw + OFF_TELEGRAM, Panel_telegram_str, image());
    }
    {
        // clear and addItem also move the current index, so their signals are blocked as well.
        // Clearing loses the selection, which select_mode restores from the image afterwards.
        const QSignalBlocker block(ComboBox_modes_of_operation);
        ComboBox_modes_of_operation->clear();
        if (profinet()) {
            for (Msg3& item : items_net)
                ComboBox_modes_of_operation->addItem(msg3(item));
        } else {
            for (int i = 0; i < KX2PRFBUS_MODES; ++i)
                ComboBox_modes_of_operation->addItem(QString::fromUtf8(KX2prfbus_mode_name(i, set_language())));
        }
    }
    select_mode();
    // Image 1 gets no ticks, as on_show stops its timer, so its words are drawn at once. Image 0
    // is redrawn by the next tick through redraw.
    if (image() == 1)
        draw_offline();
    redraw = 1;
}

// Stores the picked mode in the page's own image first. For image 1 that is all, apart from new
// bit names; for image 0 with an active bus the mode is also sent to the drive.
void TKX2Frame_Prf_Ctrl::ComboBox_modes_of_operationChange()
{
    const int sel = picked_mode();
    if (sel < 0)
        return;
    // Read before the image is overwritten, since it decides below whether the mode really
    // changes. Picking the current mode again skips the clearing but still sends the parameter.
    const std::int16_t old_mode = image_mode(image());
    // On Profinet item 1 gives mode 2; Profibus modes do not follow the index this way and go
    // through their own table function.
    const std::int16_t mode = profinet() ? std::int16_t(sel + 1) : KX2prfbus_index_to_mode(sel);
    std::memcpy(KX2page_image(image()).raw + OFF_MODE, &mode, 2);
    if (image() == 1) {
        draw_offline();
    } else if (bus_active()) {
        // Another mode: the remote buttons of the old mode are released and the motion
        // bits of STW1 cleared before the drive changes its mode.
        if (mode != old_mode && KX2page_main.clear_bus_ctrl_word)
            KX2page_main.clear_bus_ctrl_word();
        // The parameter is named by its address in image 0, which already holds the new mode at
        // this point.
        KX2com_write_par_cfg(KX2page_image(0).raw + OFF_MODE);
    }
    redraw = 1;
}

Vpage* KX2prfnet_ctrl_make(const _Page_Node*, int image) { return new TKX2Frame_Prf_Ctrl(image, KX2_BUS_PROFINET); }
Vpage* KX2prfbus_ctrl_make(const _Page_Node*, int image) { return new TKX2Frame_Prf_Ctrl(image, KX2_BUS_PROFIBUS); }
