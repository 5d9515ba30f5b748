// Modbus auxiliary speed page.
#include "kx2/fieldbus/KX2Frm_mdb_speed_aux.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx2/blocks/Kx2blocks_view.h"
#include "kx2/fieldbus/KX2Frm_mdb_speed_main.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
constexpr std::uint16_t OFF_INPUT_SET = 1360, OFF_FS = 1556, OFF_OFFSET = 1560, OFF_INTERNAL = 1564, OFF_FLAGS = 1590,
                        OFF_KIND = 1594, OFF_TRQ_FS = 1598, OFF_TRQ_OFFSET = 1600;
// The two bits live in different words: BIT_AUX in the speed flag word at OFF_FLAGS, BIT_INPUT in
// the input word at OFF_INPUT_SET.
constexpr unsigned BIT_AUX = 2, BIT_INPUT = 3;
constexpr double MAX32 = 2147483647.0, MIN32 = -2147483648.0;

const char* const title[3] = {"Velocit\u00e0 Aux", "Aux Speed", "Vitesse Aux"};
Msg3 txt_enable = {"Abilita", "Enable", "Activer"};
const char* const txt_analog[3] = {"Analogica", "Analog", "Analogique"};
const char* const txt_internal[3] = {"Interna", "Inside", "Int\u00e9rieure"};
const char* const txt_torque[3] = {"Limite coppia", "Torque limit", "Limite de la couple"};
// The item order is also the sheet order: the picked index goes straight to the tab control, so
// items and Sheet rows must be reordered together.
const char* const items_kind[3 * 3] = {
    "Velocit\u00e0 Analogica", "Analog Speed",  "Vitesse Analogique", "Velocit\u00e0  Interna", "Inside Speed",
    "Vitesse Int\u00e9rieure", "Limite coppia", "Torque limit",       "Limite de la couple",
};
// Flat table with three languages per item: item i in language l sits at i * 3 + l, so the second
// item starts at index 3.
const char* const items_input[2 * 3] = {
    "Analogico 2", "Analog 2", "Analog. 2", "In. Digitale 7", "Digital Input 7", "Entr\u00e9es Num\u00e9r. 7",
};
// The second item on the product line whose digital input is the ninth.
const char* const item_input_9[3] = {"In. Digitale 9", "Digital Input 9", "Entr\u00e9es Num\u00e9r. 9"};

// A 32-bit value, polled as its two registers, the low word first.
constexpr Pagerow pair(const char* host, std::uint16_t offset, Valtype type, std::uint8_t decimals, double min)
{
    Pagerow r = KX2fb_edit_row(host, offset, type, decimals, min, MAX32, 100);
    r.flags |= ROW_REG_PAIR;
    return r;
}

// The kind: a pick of the kind stored only shows its sheet.
constexpr Pagerow kind_row()
{
    Pagerow r =
        KX2fb_combo_row("Panel_tipo_aux_speed", "ComboBox_rif_aux_vel", OFF_KIND, Valtype::U16, 180, items_kind, 3);
    r.flags |= ROW_PICK_CHANGE;
    return r;
}

constexpr Pagerow rows[] = {
    kind_row(),
    {.kind = Rowkind::Sheet,
     .host = "TabSheet_rif_aux_speed_analog",
     .ctl = "PageControl_rif_aux_vel",
     .text = txt_analog},
    pair("FlowPanel_vel_aux_analog_FS", OFF_FS, Valtype::U32, 0, 1),
    pair("FlowPanel_vel_aux_analog_Offset", OFF_OFFSET, Valtype::I32, 1, MIN32),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Sheet, .host = "TabSheet_rif_aux_speed_interno", .text = txt_internal},
    pair("FlowPanel_vel_aux_interna", OFF_INTERNAL, Valtype::I32, 0, MIN32),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Sheet, .host = "TabSheet_rif_aux_lim_coppia", .text = txt_torque},
    KX2fb_edit_row("FlowPanel_coppia_lim_FS", OFF_TRQ_FS, Valtype::U16, 1, 0, 2500, 70),
    KX2fb_edit_row("FlowPanel_coppia_lim_Offset", OFF_TRQ_OFFSET, Valtype::I16, 1, -1000, 1000, 70),
    {.kind = Rowkind::End},
    // Below the title group (moved there when the page is built).
    KX2fb_combo_text_row("Panel_set_type_input_7", "ComboBox_set_type_input_7", OFF_INPUT_SET, Valtype::U16, 150,
                         items_input, 2, kx2text::input_an2, ROW_BIT | ROW_WHOLE, BIT_INPUT),
};
// Indexes count each entry of rows, Sheet and End included: the last End is 11, so the input combo
// is 12. Inserting or moving a row means renumbering these and the poll list below.
constexpr int ROW_KIND = 0, ROW_INPUT = 12;
// The kind, the input word, the visible sheet's values; the flag word comes last.
constexpr std::uint8_t poll[] = {ROW_KIND, ROW_INPUT, 2, 3, 6, 9, 10};
constexpr Pagedesc page_desc = KX2fb_page(
    "TKX2Frame_mdb_speed_aux", "GroupBox_rif_speed", title, 430, 330, rows, pagedesc_count(rows), &KX2fb_mdb_bus,
    Kx2fb_reads{.poll_rows = poll, .poll_count = std::uint8_t(std::size(poll)), .sheet_groups = true});

std::uint16_t word(int image, std::uint16_t offset)
{
    return std::uint16_t(parctl_read(KX2page_image(image).raw + offset, Valtype::U16));
}
}  // namespace

// The base class has already built the described rows, so their controls can be looked up here.
// The constructor then adds what the rows do not describe: the switch with its hex panel, the
// moved input row and the handlers.
TKX2Frame_mdb_speed_aux::TKX2Frame_mdb_speed_aux(int img) : Descpage(page_desc, img)
{
    QGroupBox* group = title_group();
    rif_aux_vel = static_cast<Parcombo*>(control(ROW_KIND));
    set_type_input_7 = static_cast<Parcombo*>(control(ROW_INPUT));
    PageControl_rif_aux_vel = findChild<QTabWidget*>(QStringLiteral("PageControl_rif_aux_vel"));
    // The stretch takes the spare height of a sheet, so its few edits stay together at the top.
    for (const char* sheet :
         {"TabSheet_rif_aux_speed_analog", "TabSheet_rif_aux_speed_interno", "TabSheet_rif_aux_lim_coppia"})
        static_cast<QVBoxLayout*>(host(sheet)->layout())->addStretch(1);

    // The switch of the auxiliary reference, above the kind, in the title group's font.
    auto* row = new QFrame(group);
    row->setObjectName(QStringLiteral("Panel_enable_aux_speed"));
    row->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 2, 6, 2);
    CheckBox_enable_aux_speed = new QCheckBox(row);
    CheckBox_enable_aux_speed->setObjectName(QStringLiteral("CheckBox_enable_aux_speed"));
    line->addWidget(CheckBox_enable_aux_speed, 1);
    Panel_dato_enable_aux_on_off = new QLabel(row);
    Panel_dato_enable_aux_on_off->setObjectName(QStringLiteral("Panel_dato_enable_aux_on_off"));
    Panel_dato_enable_aux_on_off->setMinimumWidth(34);
    line->addWidget(Panel_dato_enable_aux_on_off);
    Panel_par_cm_vel_flg_dat_enable_aux_speed =
        pagestyle_value_panel(row, "Panel_par_cm_vel_flg_dat_enable_aux_speed", 60);
    line->addWidget(Panel_par_cm_vel_flg_dat_enable_aux_speed);
    static_cast<QVBoxLayout*>(group->layout())->insertWidget(0, row);
    // The flag word has no row in the descriptor, so its poll is registered by hand. It names
    // image 0 whichever image the page shows, and on_tick takes the polled word over.
    add_rt_poll(KX2page_image(0).raw + OFF_FLAGS, KX2page_landing(OFF_FLAGS));

    // The input of analog input 2 sits below the title group, its word beside it.
    auto* input = static_cast<Upanel*>(set_type_input_7->host());
    // The row leaves the group's layout before it gets its new parent, so that it is not managed
    // by two layouts.
    group->layout()->removeWidget(input);
    input->setParent(panel());
    panel()->layout()->addWidget(input);
    Panel_flgx_set_type_input_7 = KX2fb_add_right_panel(input, "Panel_flgx_set_type_input_7", 60);

    // The signal comes from user picks only, also when the same item is picked again. The sheet is
    // then brought up in either case, while the block view is refreshed only for a new kind: with
    // 0 shown, picking item 2 refreshes it, picking 2 once more does not.
    connect(rif_aux_vel->box, qOverload<int>(&QComboBox::activated), this, [this](int sel) {
        if (filling() || sel < 0)
            return;
        PageControl_rif_aux_vel->setCurrentIndex(sel);
        if (rif_aux_vel->value() != kind_shown)
            KX2blk_refresh_control();
        kind_shown = std::uint16_t(rif_aux_vel->value());
    });
    connect(set_type_input_7->box, qOverload<int>(&QComboBox::activated), this, [this] {
        if (filling())
            return;
        show_words();
        if (image() == 0)
            KX2fb_refresh_io_panels();
    });
    connect(CheckBox_enable_aux_speed, &QCheckBox::clicked, this, [this] { CheckBox_enable_aux_speedClick(); });
    kx2style_fit(this, panel());
}

// Both panels show the whole stored word, not just this page's bit. input_shown keeps the last
// input word displayed, which on_tick compares to notice a change.
void TKX2Frame_mdb_speed_aux::show_words()
{
    input_shown = word(image(), OFF_INPUT_SET);
    ui_set_caption(Panel_flgx_set_type_input_7, KX2page_hex_word(input_shown));
    ui_set_caption(Panel_par_cm_vel_flg_dat_enable_aux_speed, KX2page_hex_word(word(image(), OFF_FLAGS)));
}

// Sets the box from the stored word, with its signals blocked so that this does not pass for user
// input. A word of 0x0004 gives on, 0x0003 gives off.
void TKX2Frame_mdb_speed_aux::set_check()
{
    const QSignalBlocker block(CheckBox_enable_aux_speed);
    utx_set_on_off(CheckBox_enable_aux_speed, Panel_dato_enable_aux_on_off, (word(image(), OFF_FLAGS) >> BIT_AUX) & 1u);
}

// Only the second item depends on the product line, so only it is rewritten, on showing and on a
// change of texts. The language index must be 0 to 2, as it indexes both tables directly.
void TKX2Frame_mdb_speed_aux::line_items()
{
    const unsigned lang = set_language();
    const QSignalBlocker block(set_type_input_7->box);
    set_type_input_7->box->setItemText(
        1, QString::fromUtf8(KX2page_line() == 2 ? item_input_9[lang] : items_input[3 + lang]));
}

void TKX2Frame_mdb_speed_aux::CheckBox_enable_aux_speedClick()
{
    if (filling() || !CheckBox_enable_aux_speed->isEnabled())
        return;
    // The bit goes into the image first, since the panels and views refreshed below must find the
    // new word. The write to the drive comes last and only for image 0.
    KX2page_set_bit(image(), OFF_FLAGS, BIT_AUX,
                    utx_check_on_off(CheckBox_enable_aux_speed, Panel_dato_enable_aux_on_off));
    show_words();
    KX2mdb_redraw_io_images();
    KX2blk_refresh_control();
    if (image() == 0)
        KX2com_write_par_cfg(KX2page_image(0).raw + OFF_FLAGS);
}

void TKX2Frame_mdb_speed_aux::on_tick()
{
    // The kind polled in keeps the visible sheet.
    kind_shown = std::uint16_t(rif_aux_vel->value());
    bool aux_changed = false;
    // The lock covers just the transfer of the word; the widgets are updated after it is released.
    // While refreshing is not allowed the stored word stays as it is and aux_changed remains
    // false.
    if (page_refresh_allowed(KX2)) {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        // The speed flag word is shared with other pages and the fieldbus master: taken
        // whole, so that a write of the switch carries the drive's other bits.
        aux_changed = KX2page_take_field(OFF_FLAGS);
    }
    // Must be saved before show_words, which overwrites input_shown; otherwise the comparison
    // below would never see a change.
    const std::uint16_t input_before = input_shown;
    show_words();
    if (input_shown != input_before)
        KX2fb_refresh_io_panels();
    if (aux_changed) {
        set_check();
        KX2mdb_redraw_io_images();
    }
}

void TKX2Frame_mdb_speed_aux::on_show()
{
    const int kind = int(rif_aux_vel->value());
    kind_shown = std::uint16_t(kind);
    {
        const QSignalBlocker block(PageControl_rif_aux_vel);
        // A stored kind without a sheet, such as 7, opens the first one, while kind_shown keeps
        // the 7.
        PageControl_rif_aux_vel->setCurrentIndex(kind >= 0 && kind < 3 ? kind : 0);
    }
    // The tab's signals were blocked above, so the poll list is matched to the visible sheet
    // explicitly, once that sheet is set.
    reselect_poll();
    line_items();
    show_words();
    set_check();
    KX2mdb_redraw_io_images();
}

void TKX2Frame_mdb_speed_aux::on_texts()
{
    line_items();
    // With the bus inactive the switch gets its plain caption; otherwise the caption is built from
    // the field's address, which identifies the parameter.
    if (!bus_active()) {
        CheckBox_enable_aux_speed->setText(msg3(txt_enable));
        return;
    }
    utxgraph_set_par_index_text(KX2page_image(image()).raw + OFF_FLAGS, CheckBox_enable_aux_speed,
                                msg3(txt_enable).toUtf8().constData(), nullptr, image());
}

// The switch is not a descriptor row, so its edit state is passed on here, and only while the
// page's bus is active.
void TKX2Frame_mdb_speed_aux::on_edit_state(std::uint8_t e)
{
    if (bus_active())
        utxgraph_set_par_state(KX2page_image(0).raw + OFF_FLAGS, CheckBox_enable_aux_speed, e);
}

Vpage* KX2mdb_speed_aux_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_speed_aux(image); }
