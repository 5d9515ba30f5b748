// DS402 touch probe page (CANopen and EtherCAT).
#include "kx2/fieldbus/KX2Frm_CanDS402_TouchProbe.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <cstring>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Linkedit.h"
#include "core/Utx.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/pages/Kx2iohooks.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "platform/Uix.h"

namespace {

// Byte offset of the 16-bit function word, used by the one-argument constructor. The other
// constructor takes the offset as a parameter, so the same page can work on a word stored
// elsewhere.
constexpr std::size_t OFF_FUNCTION = 7154;

Msg3 txt_probe = {"Touch probe", "Touch probe", "Touch probe"};
Msg3 txt_position[2] = {{"Posizione touch probe 1", "Touch probe 1 position", "Position touch probe 1"},
                        {"Posizione touch probe 2", "Touch probe 2 position", "Position touch probe 2"}};
Msg3 txt_enable = {"Abilita touch probe", "Touch probe enable", "Touch probe activer"};
Msg3 txt_trigger_mode = {"Modo trigger", "Trigger mode", "Mode de d\u00e9clench."};
Msg3 txt_setting = {"Impostazioni", "Setting", "Configurations"};
Msg3 txt_pos_edge = {"Abilita sampling sul fronte positivo", "Enable sampling at positive edge",
                     "Activer l'\u00e9chantillonnage au bord positif"};
Msg3 txt_neg_edge = {"Abilita sampling sul fronte negativo", "Enable sampling at negative edge",
                     "Activer l'\u00e9chantillonnage au bord n\u00e9gatif"};
// First index is the probe, second the item. Each pair stands for the two states of one bit in the
// function word: bit 2 for probe 1, bit 10 for probe 2.
Msg3 items_setting[2][2] = {
    {{"Trigger touch probe 1 input", "Trigger touch probe 1 input", "Trigger touch probe 1 input"},
     {"Trigger zero impulse encoder", "Trigger zero impulse encoder", "Trigger zero impulse encoder"}},
    {{"Trigger touch probe 2 input", "Trigger touch probe 2 input", "Trigger touch probe 2 input"},
     {"Trigger zero impulse encoder", "Trigger zero impulse encoder", "Trigger zero impulse encoder"}},
};
// Fixed text, the same in every language: the trigger-mode rows show it whatever the function word
// holds.
const char* const first_event = "Trigger first event";

// The title is set with the texts.
constexpr Pagedesc page_desc = KX2fb_hand_page("TKX2Frame_CanDS402_TouchProbe", "GroupBox_touch_probe", nullptr, 660,
                                               400, KX2FB_DICT_DS402, KX2fb_coe_bus);

// Reads the image anew at each call, so a caller sees the word as last edited or polled.
std::uint16_t function_word(int image, std::size_t offset) { return *KX2page_field16(image, offset); }

// Pads to four digits and adds the "h" after toUpper(), so it stays lower case: 0x3F becomes
// "003Fh".
QString hex4(std::uint16_t v) { return QStringLiteral("%1").arg(v, 4, 16, QChar('0')).toUpper() + "h"; }

}  // namespace

// Expands to two initialisers, the name triple and the 0 after it, so it has to stand inside the
// braces of one table entry. The named status bits carry 1 in that second place.
#define TP_RESERVED {"Riservato", "Reserved", "R\u00e9serv\u00e9e"}, 0
#define TP_USER {"User-defined", "User-defined", "D\u00e9fini par l'utilisateur"}, 0
// The index is the bit number, so entries may not be moved or left out. Probe 2 repeats the layout
// of probe 1 eight bits higher: entries 0 to 2 match entries 8 to 10.
const _Bit_Name KX2ds402_probe_bits[16] = {
    {{"Touch Probe 1 On/Off", "Touch probe 1 On/Off", "Touch probe 1 On/Off"}, 1},
    {{"Touch Probe 1 pos edge value stored", "Touch Probe 1 pos edge value stored",
      "Touch Probe 1 pos edge value stored"},
     1},
    {{"Touch Probe 1 neg edge value stored", "Touch Probe 1 neg edge value stored",
      "Touch Probe 1 neg edge value stored"},
     1},
    {TP_RESERVED},
    {TP_RESERVED},
    {TP_RESERVED},
    {TP_USER},
    {TP_USER},
    {{"Touch Probe 2 On/Off", "Touch probe 2 On/Off", "Touch probe 2 On/Off"}, 1},
    {{"Touch Probe 2 pos edge value stored", "Touch Probe 2 pos edge value stored",
      "Touch Probe 2 pos edge value stored"},
     1},
    {{"Touch Probe 2 neg edge value stored", "Touch Probe 2 neg edge value stored",
      "Touch Probe 2 neg edge value stored"},
     1},
    {TP_RESERVED},
    {TP_RESERVED},
    {TP_RESERVED},
    {TP_USER},
    {TP_USER},
};
#undef TP_RESERVED
#undef TP_USER

TKX2Frame_CanDS402_TouchProbe::TKX2Frame_CanDS402_TouchProbe(int img)
    : TKX2Frame_CanDS402_TouchProbe(img, page_desc, OFF_FUNCTION)
{}

// Builds the widgets by hand, top to bottom: function word, the two probe boxes, the two position
// boxes, status word and its picture. Captions and values are left to on_texts() and on_show().
// The polls are registered last.
TKX2Frame_CanDS402_TouchProbe::TKX2Frame_CanDS402_TouchProbe(int img, const Pagedesc& desc, std::size_t function_offset)
    : Descpage(desc, img), off_function(function_offset)
{
    QGroupBox* group = title_group();
    Panel_touch_probe_function_dat = KX2fb_add_value_row(
        group, "Panel_touch_probe_function_str", "Panel_touch_probe_function_dat", &Panel_touch_probe_function_str);

    // Three boxes per probe in the order enable, positive edge, negative edge, so box k belongs to
    // probe k / 3. CHECK_BITS, on_offs and check_rows use the same k; for example k = 4 is the
    // positive edge of probe 2.
    static const char* const check_names[6][2] = {
        {"CheckBox_tp1_enable", "Panel_tp1_enable_on_off"},
        {"CheckBox_tp1_ena_smp_pos_edge", "Panel_tp1_ena_smp_pos_edge_on_off"},
        {"CheckBox_tp1_ena_smp_neg_edge", "Panel_tp1_ena_smp_neg_edge_on_off"},
        {"CheckBox_tp2_enable", "Panel_tp2_enable_on_off"},
        {"CheckBox_tp2_ena_smp_pos_edge", "Panel_tp2_ena_smp_pos_edge_on_off"},
        {"CheckBox_tp2_ena_smp_neg_edge", "Panel_tp2_ena_smp_neg_edge_on_off"},
    };
    // k is captured by value in the click handler, which runs long after this call has ended.
    // clicked comes from the user's action and not from setChecked(), so filling the boxes does
    // not store anything.
    auto check_row = [this](QWidget* into, unsigned k) {
        const QByteArray row_name = QByteArray(check_names[k][0]) + "_row";
        Upanel* row = KX2fb_add_host_row(into, row_name.constData());
        check_rows[k] = row;
        on_offs[k] = KX2fb_add_right_panel(row, check_names[k][1], 44);
        checks[k] = new QCheckBox(row);
        checks[k]->setObjectName(QString::fromUtf8(check_names[k][0]));
        row->addRight(checks[k]);
        connect(checks[k], &QCheckBox::clicked, this, [this, k] { CheckBoxClick(k); });
    };
    auto* probes = new QWidget(group);
    // A vertical layout despite its name: the probes stand one below the other, with equal
    // stretch.
    auto* probe_row = new QVBoxLayout(probes);
    probe_row->setContentsMargins(0, 0, 0, 0);
    KX2fb_add_widget_row(group, probes);
    for (unsigned n = 0; n < 2; ++n) {
        const char d = char('1' + n);
        const QByteArray box = QByteArray("GroupBox_touch_probe_") + d;
        auto* col = new QWidget(probes);
        auto* col_rows = new QVBoxLayout(col);
        col_rows->setContentsMargins(0, 0, 0, 0);
        probe_row->addWidget(col, 1);
        GroupBox_touch_probe_n[n] = KX2fb_add_box(col, box.constData());
        QGroupBox* g = GroupBox_touch_probe_n[n];
        // The order of the calls in this loop is the order of the rows: enable, trigger mode,
        // setting, then the two edges.
        check_row(g, 3 * n);
        const QByteArray mode = QByteArray("Panel_tp") + d + "_trigger_mode";
        const QByteArray mode_dat = mode + "_dat";
        Panel_trigger_mode_dat[n] =
            KX2fb_add_value_row(g, mode.constData(), mode_dat.constData(), &Panel_trigger_mode[n]);
        Panel_trigger_mode_dat[n]->setMinimumWidth(170);
        const QByteArray set_panel = QByteArray("Panel_tp") + d + "_setting";
        const QByteArray set_box = QByteArray("ComboBox_tp") + d + "_setting";
        // A reference into the page's own array, because setting[n] keeps its address for as long
        // as the page lives; a local copy would leave a dangling pointer.
        Kx2fb_combo& c = setting_combo[n];
        c.panel = KX2fb_add_host_row(g, set_panel.constData());
        c.box = KX2fb_add_combo_box(c.panel, set_box.constData(), 210);
        c.offset = off_function;
        // Gives bit 2 for n = 0 and bit 10 for n = 1.
        c.bit = int(2 + 8 * n);
        c.items = items_setting[n];
        c.count = 2;
        c.image = std::uint8_t(image());
        setting[n] = &c;
        // currentIndexChanged also fires when code changes the index, unlike activated.
        // ComboBox_settingChange therefore leaves at once while filling() is true.
        connect(setting[n]->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, n](int) { ComboBox_settingChange(n); });
        check_row(g, 3 * n + 1);
        check_row(g, 3 * n + 2);
    }
    for (unsigned n = 0; n < 2; ++n) {
        const char d = char('1' + n);
        const QByteArray pos_box = QByteArray("GroupBox_touch_probe_") + d + "_position";
        GroupBox_touch_probe_position[n] = KX2fb_add_box(group, pos_box.constData());
        static const char* const pos_names[4][2] = {
            {"Panel_touch_probe_pos1_pos_val_str", "Panel_touch_probe_pos1_pos_val_dat"},
            {"Panel_touch_probe_pos1_neg_val_str", "Panel_touch_probe_pos1_neg_val_dat"},
            {"Panel_touch_probe_pos2_pos_val_str", "Panel_touch_probe_pos2_pos_val_dat"},
            {"Panel_touch_probe_pos2_neg_val_str", "Panel_touch_probe_pos2_neg_val_dat"},
        };
        for (unsigned e = 0; e < 2; ++e) {
            // Probe n and edge e (0 positive, 1 negative) give q: probe 2 positive is 2 * 1 + 0 =
            // 2. The position arrays in on_show() and on_texts() and the updates in on_tick() keep
            // this order.
            const unsigned q = 2 * n + e;
            Panel_pos_dat[q] = KX2fb_add_value_row(GroupBox_touch_probe_position[n], pos_names[q][0], pos_names[q][1],
                                                   &Panel_pos_str[q]);
            Panel_pos_dat[q]->setMinimumWidth(100);
        }
    }
    Panel_touch_probe_status_dat = KX2fb_add_value_row(group, "Panel_touch_probe_status_str",
                                                       "Panel_touch_probe_status_dat", &Panel_touch_probe_status_str);
    Image_touch_probe_status = new Uimage(group);
    Image_touch_probe_status->setObjectName(QStringLiteral("Image_touch_probe_status"));
    Image_touch_probe_status->setFont(ui_arial_px(12));
    // The height is 18 + 1 + 288 + 1 = 308 pixels, of which 16 * 18 = 288 are for the sixteen
    // status bits.
    Image_touch_probe_status->setFixedSize(400, 18 + 1 + 16 * 18 + 1);
    // Takes its size from the widget, so it has to follow setFixedSize().
    Image_touch_probe_status->setPictureSize(Image_touch_probe_status->size());
    KX2fb_add_widget_row(group, Image_touch_probe_status);
    kx2style_fit(this, panel());
    std::uint8_t* raw = KX2page_image(0).raw;
    // Polls work on image 0 whichever image the page shows. The polled word arrives in the landing
    // copy, and on_tick() decides whether it may replace the one in the image.
    add_rt_poll(raw + off_function, KX2page_landing(off_function));
    add_rt_poll(&KX2rt.tp_status, &KX2rt.tp_status_l);
    add_rt_poll(&KX2rt.tp_pos1_pos, &KX2rt.tp_pos1_pos_l);
    add_rt_poll(&KX2rt.tp_pos1_neg, &KX2rt.tp_pos1_neg_l);
    add_rt_poll(&KX2rt.tp_pos2_pos, &KX2rt.tp_pos2_pos_l);
    add_rt_poll(&KX2rt.tp_pos2_neg, &KX2rt.tp_pos2_neg_l);
}

// Brings the text, the six boxes and the two combos in line with the function word in the image.
// Runs when the page is shown and after a poll has changed the word.
void TKX2Frame_CanDS402_TouchProbe::show_function()
{
    const std::uint16_t w = function_word(image(), off_function);
    Panel_touch_probe_function_dat->setText(hex4(w));
    for (unsigned k = 0; k < 6; ++k) {
        // Keeps the box silent while it is set from the word; ends with each pass of the loop.
        const QSignalBlocker block(checks[k]);
        utx_set_on_off(checks[k], on_offs[k], (w >> CHECK_BITS[k]) & 1);
    }
    // No word is passed on: each combo was given its own offset, bit and image in the constructor.
    for (Kx2fb_combo* c : setting)
        c->select();
}

// Records what is drawn, so that on_tick() can skip the drawing while neither the word nor the
// online state has changed.
void TKX2Frame_CanDS402_TouchProbe::draw_status(std::uint16_t word, bool online)
{
    shown_status = word;
    shown_online = online;
    utxgraph_draw_probe_bits(Image_touch_probe_status, word, KX2ds402_probe_bits, online);
    Panel_touch_probe_status_dat->setText(hex4(word));
}

// Image 0 shows the live values, any other image an offline picture and dashes. The function word
// is shown for both, since each image holds one.
void TKX2Frame_CanDS402_TouchProbe::on_show()
{
    show_function();
    if (image() == 0) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        const void* pos[4] = {&KX2rt.tp_pos1_pos, &KX2rt.tp_pos1_neg, &KX2rt.tp_pos2_pos, &KX2rt.tp_pos2_neg};
        void* land[4] = {&KX2rt.tp_pos1_pos_l, &KX2rt.tp_pos1_neg_l, &KX2rt.tp_pos2_pos_l, &KX2rt.tp_pos2_neg_l};
        for (int q = 0; q < 4; ++q) {
            // Setting the landing copy equal to the value shown keeps an old landing value from
            // being taken for fresh data at the next tick.
            std::memcpy(land[q], pos[q], sizeof(std::int32_t));
            Panel_pos_dat[q]->setText(QString::number(KX2rt_get<std::int32_t>(pos[q])));
        }
        KX2rt.tp_status_l = KX2rt.tp_status;
        if (kx2::L().flags.load() & LNK_CONNECTED)
            draw_status(KX2rt.tp_status, true);
        else
            draw_status(0, false);
        // Arms the offline branch of on_tick(), which acts only while live is set.
        live = true;
    } else {
        // Draws directly and not through draw_status(), which would put 0000h in the status panel
        // where the dashes belong.
        utxgraph_draw_probe_bits(Image_touch_probe_status, 0, KX2ds402_probe_bits, false);
        Panel_touch_probe_status_dat->setText(QString::fromLatin1(KX2FB_DASH5));
        for (QLabel* l : Panel_pos_dat)
            l->setText(QString::fromLatin1(KX2FB_DASH5));
    }
    // Repeated after the constructor's fit because the panels now hold their real texts.
    kx2style_fit(this, panel());
}

// Sets the fixed captions first, for they need no bus; the parameter labels come after the bus
// check.
void TKX2Frame_CanDS402_TouchProbe::on_texts()
{
    const int image = this->image();
    title_group()->setTitle(msg3(txt_probe));
    for (unsigned n = 0; n < 2; ++n) {
        GroupBox_touch_probe_n[n]->setTitle(msg3(txt_probe) + QChar('1' + n));
        GroupBox_touch_probe_position[n]->setTitle(msg3(txt_position[n]));
        ui_set_caption(Panel_trigger_mode[n], msg3(txt_trigger_mode));
        Panel_trigger_mode_dat[n]->setText(QString::fromLatin1(first_event));
        ui_set_caption(check_rows[3 * n], msg3(txt_enable));
        ui_set_caption(check_rows[3 * n + 1], msg3(txt_pos_edge));
        ui_set_caption(check_rows[3 * n + 2], msg3(txt_neg_edge));
        setting[n]->fill();
        ui_set_caption(setting[n]->panel, msg3(txt_setting));
    }
    if (!bus_active())
        return;
    std::uint8_t* raw = KX2page_image(image).raw;
    // The parameter is identified by the address of its variable, so a label has to be asked for
    // with the same address the poll uses.
    utxgraph_set_par_label(raw + off_function, Panel_touch_probe_function_str, image);
    utxgraph_set_par_label(&KX2rt.tp_status, Panel_touch_probe_status_str, image);
    const void* pos[4] = {&KX2rt.tp_pos1_pos, &KX2rt.tp_pos1_neg, &KX2rt.tp_pos2_pos, &KX2rt.tp_pos2_neg};
    for (int q = 0; q < 4; ++q)
        utxgraph_set_par_label(pos[q], Panel_pos_str[q], image);
}

// The argument is ignored; the state comes from the application's edit_state.
void TKX2Frame_CanDS402_TouchProbe::on_edit_state(std::uint8_t)
{
    if (!bus_active())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    // All six boxes edit bits of one word, so they share that one parameter's state.
    for (QCheckBox* c : checks)
        utxgraph_set_par_state(KX2page_image(0).raw + off_function, c, e);
    for (Kx2fb_combo* c : setting)
        c->set_state(e);
}

// Changes one bit of the function word, stores the whole word in the page's image and, for image 0
// only, also passes it to KX2com_write_par_cfg.
void TKX2Frame_CanDS402_TouchProbe::CheckBoxClick(unsigned k)
{
    if (filling() || !checks[k]->isEnabled())
        return;
    const bool on = utx_check_on_off(checks[k], on_offs[k]) != 0;
    const int image = this->image();
    // The word is read afresh so that the bits of the other boxes and both combos are kept. With w
    // = 0x0011 and mask 0x0010, switching off leaves 0x0001.
    std::uint16_t w = function_word(image, off_function);
    const std::uint16_t mask = std::uint16_t(1u << CHECK_BITS[k]);
    // The operators work on int, where ~mask has its upper bits set as well; the cast brings the
    // result back to the 16 bits that are stored.
    w = std::uint16_t(on ? (w | mask) : (w & ~mask));
    link_commit_edit(KX2page_image(image).raw + off_function, &w, 2);
    Panel_touch_probe_function_dat->setText(hex4(w));
    if (image == 0)
        KX2com_write_par_cfg(KX2page_image(0).raw + off_function);
}

// store() returning false ends the handler with the text untouched.
void TKX2Frame_CanDS402_TouchProbe::ComboBox_settingChange(unsigned probe)
{
    if (filling() || !setting[probe]->store())
        return;
    // store() works on the image itself, so the new word is read back from there.
    Panel_touch_probe_function_dat->setText(hex4(function_word(image(), off_function)));
    if (image() == 0)
        KX2page_refresh_io_panels();
}

// Moves polled data from the landing copies to the screen while the image is ready, and draws the
// offline state once when it stops being so.
void TKX2Frame_CanDS402_TouchProbe::on_tick()
{
    if (!bus_active())
        return;
    bool io_changed = false;
    if (kx2::L().image_flags.load() & IMG_READY) {
        // show_function() below moves the combos, whose change signal would otherwise store the
        // polled value as if the user had picked it.
        Filling guard(this);
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        live = true;
        // Guards the function word alone, the one value here that can be edited; status and
        // positions are updated regardless.
        if (KX2page_refresh_allowed()) {
            const std::uint16_t polled = *KX2page_landing16(off_function);
            if (polled != function_word(0, off_function)) {
                std::memcpy(KX2page_image(0).raw + off_function, &polled, 2);
                show_function();
                // Only noted here: the refresh runs after the block, when data_lock is free again.
                // A std::mutex must not be locked twice by the same thread.
                io_changed = true;
            }
        }
        // Also after the link came back: the offline drawing goes even when the word is the same.
        if (KX2rt.tp_status_l != shown_status || !shown_online) {
            KX2rt.tp_status = KX2rt.tp_status_l;
            draw_status(KX2rt.tp_status, true);
        }
        // The 4 is the size in bytes of a position, a 32-bit integer.
        utxgraph_update_value_text(&KX2rt.tp_pos1_pos, &KX2rt.tp_pos1_pos_l, Panel_pos_dat[0], 4);
        utxgraph_update_value_text(&KX2rt.tp_pos1_neg, &KX2rt.tp_pos1_neg_l, Panel_pos_dat[1], 4);
        utxgraph_update_value_text(&KX2rt.tp_pos2_pos, &KX2rt.tp_pos2_pos_l, Panel_pos_dat[2], 4);
        utxgraph_update_value_text(&KX2rt.tp_pos2_neg, &KX2rt.tp_pos2_neg_l, Panel_pos_dat[3], 4);
    } else if (live) {
        // Cleared so that later ticks without a ready image do not draw again.
        live = false;
        draw_status(0, false);
    }
    if (io_changed)
        KX2page_refresh_io_panels();
}

Vpage* KX2can_touch_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_TouchProbe(image); }
