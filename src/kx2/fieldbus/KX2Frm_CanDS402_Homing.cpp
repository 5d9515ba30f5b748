// CANopen (and EtherCAT) DS402 homing page.
#include "kx2/fieldbus/KX2Frm_CanDS402_Homing.h"

#include <QByteArray>
#include <array>

#include "core/Messaggi.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "model/Homing.h"

namespace {
// Describes the homing page as a row table and supplies the texts of its method list. The combo
// row points at method_items, which starts out empty and is filled at run time, because the texts
// from item 7 on are joined from a code and a shared phrase. The factory therefore fills it before
// it builds the page. Item numbers follow KX2homing_methods, which method_item searches to turn a
// code back into its item.
constexpr int METHODS = 36;

// Texts of items 0 to 6 with the code already written in them, so the first seven entries of
// KX2homing_methods must be -4 to 2 in this order.
Msg3 method_fixed[7] = {
    {"[-4]-Battuta Mec. CW", "[-4]-Mech. stop CW", "[-4]-Arr\u00eat m\u00e9c. CW"},
    {"[-3]-Battuta Mec. CCW", "[-3]-Mech. stop CCW", "[-3]-Arr\u00eat m\u00e9c. CCW"},
    {"[-2]-Battuta Mec. CW (t.z.)", "[-2]-Mech. stop CW (i.p.)", "[-2]-Arr\u00eat m\u00e9c. CW (i.p.)"},
    {"[-1]-Battuta Mec. CCW (t.z.)", "[-1]-Mech. stop CCW (i.p.)", "[-1]-Arr\u00eat m\u00e9c. CCW (i.p.)"},
    {"0-Niente", "0-No Homing", "0-No Homing"},
    {"1-Fine Corsa CCW (t.z.)", "1-Switch CCW (i.p.)", "1-Switch CCW (i.p.)"},
    {"2-Fine Corsa CW (t.z.)", "2-Switch CW (i.p.)", "2-Switch CW (i.p.)"},
};
Msg3 method_home_ip = {"Sensore Home (t.z.)", "Home Switch (i.p.)", "Home Switch (i.p.)"};
Msg3 method_17 = {"Fine Corsa CCW", "Switch CCW", "Switch CCW"};
Msg3 method_18 = {"Fine Corsa CW", "Switch CW", "Switch CW"};
Msg3 method_home = {"Sensore Home", "Home Switch", "Home Switch"};
Msg3 method_33 = {"Tacca Zero CCW", "Index Pulse CCW", "Index Pulse CCW"};
Msg3 method_34 = {"Tacca Zero CW", "Index Pulse CW", "Index Pulse CW"};
Msg3 method_35 = {"Posizione Attuale", "Current Pos", "Current Pos"};

QString method_text(int item, unsigned lang)
{
    // An item outside 0..35 gives an empty text; the check also keeps both table lookups below
    // within bounds.
    if (item < 0 || item >= METHODS)
        return QString();
    if (item < 7)
        return msg3(method_fixed[item], lang);
    const int code = KX2homing_methods[item];
    // The order of the tests matters: 17 and 18 must come before the range up to 30, which would
    // otherwise take them. Code 20 falls into that range and becomes "20-Home Switch" in English.
    Msg3* text = code <= 14   ? &method_home_ip
                 : code == 17 ? &method_17
                 : code == 18 ? &method_18
                 : code <= 30 ? &method_home
                 : code == 33 ? &method_33
                 : code == 34 ? &method_34
                              : &method_35;
    return QString::number(code) + "-" + msg3(*text, lang);
}

// The method list of the combo, made on first use; a code without an item selects none.
const char* method_items[METHODS * 3];
int method_item(int code)
{
    for (int i = 0; i < METHODS; ++i)
        if (KX2homing_methods[i] == code)
            return i;
    return -1;
}

// The End row closes the mechanical stop group, so the measured position stands outside it.
constexpr Pagerow rows[] = {
    KX2fb_combo_row("Panel_hp_homing_method", "ComboBox_hp_homing_method", 7152, Valtype::I8, 250, method_items,
                    METHODS, &method_item, &KX2get_homing_method),
    KX2fb_edit_row("FlowPanel_hp_pos", 1624, Valtype::I32, 0, -2147483648.0, 2147483647.0, 100),
    KX2fb_edit_row("FlowPanel_hp_speed_switch_search", 1628, Valtype::U32, 0, 1, 4294967295.0, 100),
    KX2fb_edit_row("FlowPanel_hp_speed_zero_search", 1632, Valtype::U32, 0, 1, 4294967295.0, 100),
    KX2fb_edit_row("FlowPanel_hp_accel", 1636, Valtype::U32, 0, 1, 4294967295.0, 100),
    {.kind = Rowkind::Group, .host = "GroupBox_battura_mec", .text = kx2text::mech_stop},
    KX2fb_edit_row("FlowPanel_hp_cor_bm", 1642, Valtype::U16, 1, 10, 950, 70),
    KX2fb_edit_row("FlowPanel_hp_time_bm", 1644, Valtype::U16, 0, 10, 10000, 70),
    {.kind = Rowkind::End},
    KX2fb_pos_mis_row,
};
constexpr Pagedesc desc = KX2fb_page("TKX2Frame_CanDS402_Homing", "GroupBox_DS402_Homing", kx2text::homing, 560, 390,
                                     rows, pagedesc_count(rows), &KX2fb_coe_bus);
}  // namespace

QString KX2homing_method_text(int item) { return method_text(item, set_language()); }

const char* const* KX2homing_method_items()
{
    // Built on the first call and kept until the program ends, because method_items points into
    // these byte arrays. Item 7 in English lands at 3 * 7 + 1 = 22.
    static const std::array<QByteArray, METHODS* 3> texts = [] {
        std::array<QByteArray, METHODS * 3> t;
        for (int i = 0; i < METHODS; ++i)
            for (unsigned lang = 0; lang < 3; ++lang)
                t[std::size_t(3 * i) + lang] = method_text(i, lang).toUtf8();
        return t;
    }();
    // A set first pointer marks the whole table as filled, so later calls leave it alone.
    if (!method_items[0])
        for (std::size_t k = 0; k < texts.size(); ++k)
            method_items[k] = texts[k].constData();
    return method_items;
}

Vpage* KX2can_homing_make(const _Page_Node*, int image)
{
    // Must run before the page is built, or the combo row would refer to a table of null pointers.
    KX2homing_method_items();
    return descpage_new(desc, image);
}
