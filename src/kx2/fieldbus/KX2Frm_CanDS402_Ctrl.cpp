// CANopen (and EtherCAT) DS402 Control page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Ctrl.h"

#include <QSignalBlocker>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Pagestyle.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "model/Kx2tables.h"
#include "platform/Uix.h"

namespace {
constexpr std::size_t OFF_MODE = 7128;  // 6060h

constexpr Pagedesc page_desc = KX2fb_hand_page("TKX2Frame_CanDS402_Ctrl", "GroupBox_control", kx2text::control, 660,
                                               560, KX2FB_DICT_DS402, KX2fb_coe_bus);

// An item's position is the mode index used by the combo and by the bit-name tables: index 4 is
// homing, and row 4 of cw_bits holds its start bit. Reordering the items means reordering those
// tables and KX2can_modes too.
const char* const mode_items[10] = {
    "[1]Position Mode",
    "[2]Velocity Mode",
    "[3]Prof. Vel. Mode",
    "[4]Torque Mode",
    "[6]Homing Mode",
    "[7]Interpolated Mode",
    "[8]Cyclic Sync Position Mode",
    "[9]Cyclic Sync Velocity Mode",
    "[10]Cyclic Sync Torque Mode",
    "[-1]GearBox Mode",
};

// ---- bit names ----
struct Name {
    const char *it, *en, *fr;
};
// For names that are alike in all three languages. The three members share one pointer, which the
// used test in Tables relies on.
Name same(const char* t) { return {t, t, t}; }
const Name reserved_cw = {"Riservato", "Reserved", "R\u00e9serv\u00e9e"}, reserved = same("Reserved"),
           manufac = same("Manufac. specific"), target = {"Obiettivo raggiunto", "Target reached", "Objectif atteint"},
           zero_speed = {"Velocit\u00e0 zero", "Zero Speed", "Vitesse Z\u00e9ro"};

void put(_Bit_Name& b, const Name& n, bool used) { KX2fb_bit_name(b, n.it, n.en, n.fr, used); }

// Bit names of the control and status words for each of the ten mode indexes. Filled in layers:
// defaults and bits common to all modes first, then the bits whose meaning depends on the mode.
struct Tables {
    _Bit_Name cw[10][16], sw[10][16];
    Tables()
    {
        for (int m = 0; m < 10; ++m) {
            // Bits 4 to 10 are first marked reserved, then 7, 8 and the mode's own bits are
            // written over them. The order matters: run later, this loop would wipe the real
            // names. In velocity mode (index 1), bits 4, 5 and 6 end up named while 9 and 10 stay
            // reserved.
            for (int b = 4; b <= 10; ++b)
                put(cw[m][b], reserved_cw, false);
            for (int b = 11; b < 16; ++b)
                put(cw[m][b], manufac, false);
            put(cw[m][0], same("Switch On"), true);
            put(cw[m][1], same("Enable Voltage"), true);
            put(cw[m][2], same("Quick stop"), true);
            put(cw[m][3], same("Enable Operation"), true);
            put(cw[m][7], same("Fault reset"), true);
            put(cw[m][8], same("Halt"), true);

            // These eleven bits mean the same in every mode. The other five, 8, 10, 12, 13 and 14,
            // come from sw_bits below, so all sixteen are set.
            put(sw[m][0], same("Ready to switch on"), true);
            put(sw[m][1], same("Switched on"), true);
            put(sw[m][2], same("Operation enable"), true);
            put(sw[m][3], same("Fault"), true);
            put(sw[m][4], same("Voltage enabled"), true);
            put(sw[m][5], same("Quick stop"), true);
            put(sw[m][6], same("Switch on disabled"), true);
            put(sw[m][7], same("Warning"), true);
            put(sw[m][9], same("Remote"), true);
            put(sw[m][11], same("Inter. limit active"), true);
            put(sw[m][15], {"Misura posizione", "Measuring position", "Position de mesure"}, true);
        }
        // One row per mode index. An empty entry has null pointers and leaves the default name in
        // place.
        const Name cw_bits[10][4] = {
            {{"Nuovo set-point", "New set-point", "Nouvelle consigne"},
             {"Modifica immediata set", "Change set immediately", "Modifier aussit\u00f4t mis en"},
             {"Assoluto / relativo", "Absolute / relative", "Absolu / relatif"},
             {}},
            {{"Abilita funzione rampe", "Enable ramp function", "Activez la fonct. rampe"},
             {"Sbocca funzione rampe", "Ramp function unlock", "Unlock la fonct. rampe"},
             {"Abilita rif. rampe", "Enable reference ramp", "Activer rampe r\u00e9f\u00e9rence"},
             {}},
            {},
            {},
            {same("Homing start"), {}, {}, {}},
            {same("Enable ip mode"), {}, {}, {}},
            {},
            {},
            {},
            {{"Abilita asse", "Enable axis", "Activer l'axe"},
             {"Azzera encoder", "Reset encoder", "R\u00e9initial. encoder"},
             {"Azzera Posizione", "Reset position", "R\u00e9initial. position"},
             {"Sfasa", "Shift", "D\u00e9phasage"}},
        };
        // Translates a column of cw_bits into a bit number. The last column is bit 9, not 7, since
        // 7 and 8 are common to all modes: "Shift" of the gear box row lands on bit 9.
        static constexpr int cw_bit_of[4] = {4, 5, 6, 9};
        for (int m = 0; m < 10; ++m)
            for (int k = 0; k < 4; ++k)
                if (cw_bits[m][k].it)
                    put(cw[m][cw_bit_of[k]], cw_bits[m][k], true);

        // Status word bits 8, 10, 12, 13, 14 by mode index; reserved and
        // manufacturer-specific rows are not in use.
        const Name sw_bits[10][5] = {
            {zero_speed,
             target,
             same("Set-point acknow."),
             same("Following error"),
             {"Pos-Input1 raggiunto", "Pos-Input1 reached", "Pos-Input1 atteint"}},
            {manufac, reserved, reserved, reserved, manufac},
            {manufac, target, zero_speed, manufac, manufac},
            {manufac, target, reserved, reserved, manufac},
            {manufac,
             target,
             {"Homing raggiunta", "Homing attained", "Homing atteint"},
             {"Errore homing", "Homing error", "Erreur homing"},
             manufac},
            {manufac, target, same("Ip mode active"), reserved, manufac},
            {manufac, reserved, same("Target Pos used/ignored"), same("Following error"), manufac},
            {manufac, reserved, same("Target Vel used/ignored"), reserved, manufac},
            {manufac, reserved, same("Target Trq used/ignored"), reserved, manufac},
            {manufac, same("Halt State"), same("Gear box enabled"), same("Following error"), manufac},
        };
        // Column to bit number for sw_bits: "Homing attained" is column 2 of row 4, so it names
        // bit 12 in homing mode.
        static constexpr int sw_bit_of[5] = {8, 10, 12, 13, 14};
        for (int m = 0; m < 10; ++m)
            for (int k = 0; k < 5; ++k) {
                const Name& n = sw_bits[m][k];
                // Compares pointers, not text. It works because the table entries are copies of
                // `reserved` and `manufac` and carry their pointers; an entry written as a fresh
                // literal with the same words could count as used.
                const bool used = n.it != reserved.it && n.it != manufac.it;
                put(sw[m][sw_bit_of[k]], n, used);
            }
    }
};

// Built at the first call and kept for the rest of the program, so the pointers handed out by the
// bit-name functions stay valid.
const Tables& tables()
{
    static const Tables t;
    return t;
}

// Sends anything outside 0..9 to index 0, including the -1 that KX2can_mode_item returns for an
// unknown mode.
int table_index(int index) { return index >= 0 && index < 10 ? index : 0; }

// The byte is signed: 0xFF is mode -1, not 255.
std::int8_t image_mode(int image) { return std::int8_t(KX2page_image(image).raw[OFF_MODE]); }

// Bit names follow the mode of the image; a mode without an item shows those of index 0.
int image_mode_index(int image) { return table_index(KX2can_mode_item(image_mode(image))); }

// Divides by 1000 and keeps three decimals, so no digit is lost: 325400 shows as 325.400.
QString dc_bus_text(std::uint32_t millivolts) { return QString::number(millivolts / 1000.0, 'f', 3); }

}  // namespace

// Returns the position of a mode in KX2can_modes. A result of -1 means no such item and must not
// be confused with mode number -1.
int KX2can_mode_item(int mode)
{
    for (int i = 0; i < 10; ++i)
        if (KX2can_modes[i] == mode)
            return i;
    return -1;
}

// The index is brought into range first, so callers get a valid row of sixteen names for any
// number.
const _Bit_Name* KX2can_ctrl_word_bits(int index) { return tables().cw[table_index(index)]; }
const _Bit_Name* KX2can_status_word_bits(int index) { return tables().sw[table_index(index)]; }

// Places the two word images side by side, with the mode row and the four value rows under them.
// The mode's offset goes to the base class.
TKX2Frame_CanDS402_Ctrl::TKX2Frame_CanDS402_Ctrl(int img) : Kx2fb_mode_page(page_desc, img, OFF_MODE)
{
    QGroupBox* group = GroupBox_control = title_group();
    KX2fb_add_word_columns(group, GroupBox11, GroupBox10);
    Image_control_word = KX2fb_add_bit_image(GroupBox11, "Image_control_word", 300);
    Image_status_word = KX2fb_add_bit_image(GroupBox10, "Image_status_word", 300);

    add_mode_row(group);
    Panel_modes_of_operation_display =
        KX2fb_add_value_row(group, "Panel_str_modes_of_operation_display", "Panel_modes_of_operation_display",
                            &Panel_str_modes_of_operation_display);
    Panel_control_word_dat =
        KX2fb_add_value_row(group, "Panel_control_word_str", "Panel_control_word_dat", &Panel_control_word_str);
    Panel_status_word_dat =
        KX2fb_add_value_row(group, "Panel_status_word_str", "Panel_status_word_dat", &Panel_status_word_str);
    Panel_DC_Bus_dat = KX2fb_add_value_row(group, "Panel_DC_Bus_str", "Panel_DC_Bus_dat", &Panel_DC_Bus_str);
    kx2style_fit(this, panel());
    // Only these two objects are added here; on_tick gets the control word, status word and mode
    // from the KX2fb_ functions.
    add_rt_poll(&KX2rt.can_6061, &KX2rt.can_6061_l);
    add_rt_poll(&KX2rt.can_6079, &KX2rt.can_6079_l);
}

// Makes the combo follow the image. Signals are blocked so that this is not taken for a user's
// choice, which would write the mode back. A mode without an item gives -1, which leaves the combo
// with nothing selected.
void TKX2Frame_CanDS402_Ctrl::select_mode()
{
    const QSignalBlocker block(ComboBox_modes_of_operation);
    ComboBox_modes_of_operation->setCurrentIndex(KX2can_mode_item(image_mode(image())));
}

// Draws both words as 0 with the bit names of the image's mode. With `dashes` set, the two word
// values are replaced as well: four dashes for image 0, five for another image.
void TKX2Frame_CanDS402_Ctrl::draw_offline(bool dashes)
{
    drawn_index = image_mode_index(image());
    utxgraph_draw_word_bits(Image_control_word, 0, KX2can_ctrl_word_bits(drawn_index), false, false);
    utxgraph_draw_word_bits(Image_status_word, 0, KX2can_status_word_bits(drawn_index), false, false);
    if (dashes)
        for (QLabel* l : {Panel_control_word_dat, Panel_status_word_dat})
            ui_set_caption(l, QString::fromLatin1(image() == 0 ? KX2FB_DASH4 : KX2FB_DASH5));
}

// Refreshes image 0 from the drive. Offline it draws the idle state when KX2fb_dropped reports it
// and keeps dashes in the voltage; online it moves the polled values over, follows the drive's
// mode if allowed, and updates both words.
void TKX2Frame_CanDS402_Ctrl::on_tick()
{
    if (!bus_active())
        return;
    if (!KX2fb_live()) {
        if (KX2fb_dropped(live)) {
            draw_offline(true);
        }
        // The text is compared first so that an offline page does not set the same caption on
        // every tick.
        if (Panel_DC_Bus_dat->text() != QLatin1String(KX2FB_DASH5))
            ui_set_caption(Panel_DC_Bus_dat, QString::fromLatin1(KX2FB_DASH5));
    } else {
        // Has to be taken before `live` is set, or the return of the link would go unnoticed.
        const bool back = !live;
        live = 1;
        const std::uint16_t sw = KX2fb_status_word(), cw = KX2fb_control_word();
        const std::int8_t mode_byte = KX2fb_mode_byte();
        bool dc_changed;
        std::uint32_t dc;
        {
            // Under the lock the polled values are moved over and copied to locals; the words and
            // the voltage are drawn from those after it is released.
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            *reinterpret_cast<std::int8_t*>(KX2page_landing(OFF_MODE)) = mode_byte;
            if (utxgraph_update_value_num(&KX2rt.can_6061, &KX2rt.can_6061_l, Panel_modes_of_operation_display, 1))
                redraw = 1;
            // The comparison must come before the copy, which makes the two values equal.
            dc_changed = KX2rt.can_6079 != KX2rt.can_6079_l;
            KX2rt.can_6079 = KX2rt.can_6079_l;
            dc = KX2rt.can_6079;
        }
        // While the fieldbus master controls the drive, the combo and the bit names
        // follow the drive's mode; otherwise they keep the user's choice.
        if ((Qx.kx2.app.edit_state & 0x08) == 0 && KX2page_bus_type(0) != KX2_BUS_NONE && image_mode(0) != mode_byte) {
            // The image is changed first because select_mode and image_mode_index both read the
            // mode from it.
            KX2page_image(0).raw[OFF_MODE] = std::uint8_t(mode_byte);
            select_mode();
            redraw = 1;
        }
        if (back)
            redraw = 1;
        // Worked out after the possible mode change above, so that the names drawn belong to the
        // new mode.
        const int index = image_mode_index(0);
        const bool online = KX2fb_connected();
        KX2fb_update_word(Image_status_word, Panel_status_word_dat, sw, shadow_status, redraw,
                          KX2can_status_word_bits(index), online);
        KX2fb_update_word(Image_control_word, Panel_control_word_dat, cw, shadow_control, redraw,
                          KX2can_ctrl_word_bits(index), online);
        drawn_index = index;
        // Cleared only after both words have been given the request; clearing it between the two
        // calls would leave the control word without its redraw.
        redraw = 0;
        // Back online the voltage is shown again even when it has not changed.
        if (dc_changed || back)
            ui_set_caption(Panel_DC_Bus_dat, dc_bus_text(dc));
    }
}

// Brings the page to a defined state. For image 0 on an active bus it prepares a full refresh by
// the next tick; otherwise it shows dashes and stops ticking.
void TKX2Frame_CanDS402_Ctrl::on_show()
{
    select_mode();
    if (image() == 0 && bus_active()) {
        // The complement differs from the current word in every bit, so the shadow cannot match
        // it: a control word of 0x000F gives a shadow of 0xFFF0.
        shadow_control = std::uint16_t(~KX2fb_control_word());
        shadow_status = std::uint16_t(~KX2fb_status_word());
        std::int8_t mode_display;
        std::uint32_t dc;
        {
            // Both values are copied under one lock, and the captions are set after it is
            // released.
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            mode_display = KX2rt.can_6061;
            dc = KX2rt.can_6079;
        }
        ui_set_caption(Panel_modes_of_operation_display, QString::number(mode_display));
        ui_set_caption(Panel_DC_Bus_dat, dc_bus_text(dc));
        if (!KX2fb_connected())
            draw_offline(false);
        live = 1;
        redraw = 1;
    } else {
        draw_offline(true);
        // Comes after draw_offline, which may have put the shorter dashes in the two word labels;
        // here all four labels get the same five.
        for (QLabel* l :
             {Panel_control_word_dat, Panel_status_word_dat, Panel_modes_of_operation_display, Panel_DC_Bus_dat})
            ui_set_caption(l, QString::fromLatin1(KX2FB_DASH5));
        // With no drive data to follow there is nothing for on_tick to do.
        tick_timer()->stop();
    }
}

// Sets the parameter names and fills the combo anew. The names need an active bus, the combo does
// not.
void TKX2Frame_CanDS402_Ctrl::on_texts()
{
    const int image = this->image();
    if (bus_active()) {
        utxgraph_set_par_label(KX2page_image(image).raw + OFF_MODE, Panel_modes_of_operation, image);
        utxgraph_set_par_label(&KX2rt.can_6061, Panel_str_modes_of_operation_display, image);
        utxgraph_set_par_label(&KX2rt.can_6040, Panel_control_word_str, image);
        utxgraph_set_par_label(&KX2rt.can_6041, Panel_status_word_str, image);
        utxgraph_set_par_label(&KX2rt.can_6079, Panel_DC_Bus_str, image);
    }
    {
        // Clearing and refilling moves the current index, which would otherwise look like a choice
        // by the user. The selection is lost on the way, so select_mode restores it from the image
        // afterwards.
        const QSignalBlocker block(ComboBox_modes_of_operation);
        ComboBox_modes_of_operation->clear();
        for (const char* item : mode_items)
            ComboBox_modes_of_operation->addItem(QString::fromLatin1(item));
    }
    select_mode();
    // Image 1 gets no ticks, as on_show stops the timer, so its words are redrawn at once. For
    // image 0 the `redraw` flag below leaves this to the next tick.
    if (image == 1)
        draw_offline(false);
    redraw = 1;
}

// Puts the picked mode into the page's image. For image 1 that is all, apart from redrawing the
// bit names; for another image it is also written to the drive when the bus is active.
void TKX2Frame_CanDS402_Ctrl::ComboBox_modes_of_operationChange()
{
    // A negative result means there is no choice to act on, and the image stays as it was.
    const int sel = picked_mode();
    if (sel < 0)
        return;
    const int image = this->image();
    std::uint8_t* field = KX2page_image(image).raw + OFF_MODE;
    *field = std::uint8_t(std::int8_t(KX2can_index_to_mode(sel)));
    if (image == 1)
        draw_offline(false);
    else if (bus_active())
        KX2com_write_par_cfg(field);
    // The bit names depend on the mode, so both words must be drawn again even if their values
    // have not changed.
    redraw = 1;
}

Vpage* KX2can_ctrl_make(const _Page_Node*, int image) { return new TKX2Frame_CanDS402_Ctrl(image); }
