// Modbus main speed page.
#include "kx2/fieldbus/KX2Frm_mdb_speed_main.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "kx2/blocks/Kx2blocks.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

// Byte offsets into the page image. A 32-bit field takes two consecutive 16-bit items, so the read
// lists name both OFF_FS and OFF_FS + 2. OFF_KIND is the same 1592 that kind() in the header
// reads, so the two must change together.
constexpr std::size_t OFF_INPUT_SET = 1360, OFF_FS = 1544, OFF_OFFSET = 1548, OFF_INTERNAL = 1552, OFF_PULSES = 1588,
                      OFF_FLAGS = 1590, OFF_KIND = 1592, OFF_FILTER = 1596;
// Byte offsets inside one table record, added to the record's start by KX2mdb_table_offset(). The
// drawing code and the column set-up both use them, so a change here moves what is shown and what
// is edited together.
constexpr std::size_t REC_SPEED = 0, REC_ACC = 8, REC_DEC = 12, REC_FLAGS = 18;
// Held as double, which represents every 32-bit integer exactly, so the edit limits suffer no
// rounding.
constexpr double MAX32 = 2147483647.0, MIN32 = -2147483648.0;

// The read list of each reference kind (a read group each): analog, internal,
// frequency, and the table, whose halves are read in turn with it.
_Obj_Item speed_lo() { return KX2fb_rt_half(&KX2rt.meas_speed, &KX2rt.meas_speed_l, 0); }
_Obj_Item speed_hi() { return KX2fb_rt_half(&KX2rt.meas_speed, &KX2rt.meas_speed_l, 1); }
// Each of the four lists starts with OFF_KIND, so a change of kind made in the drive is noticed
// whichever list is being read. The lengths are repeated by hand in the add_lists() call and must
// agree with it.
const _Obj_Item list_a[10] = {
    KX2page_item(OFF_KIND),
    KX2page_item(OFF_INPUT_SET),
    KX2page_item(OFF_FS),
    KX2page_item(OFF_FS + 2),
    KX2page_item(OFF_OFFSET),
    KX2page_item(OFF_OFFSET + 2),
    KX2page_item(OFF_FILTER),
    KX2page_item(OFF_FLAGS),
    speed_lo(),
    speed_hi(),
};
const _Obj_Item list_b[5] = {KX2page_item(OFF_KIND), KX2page_item(OFF_INTERNAL), KX2page_item(OFF_INTERNAL + 2),
                             speed_lo(), speed_hi()};
const _Obj_Item list_c[5] = {KX2page_item(OFF_KIND), KX2page_item(OFF_PULSES), KX2page_item(OFF_FLAGS), speed_lo(),
                             speed_hi()};
// The table kind needs the full scale because rows that follow the analog input are scaled by it.
// The last item brings the index of the row the drive has selected, which on_tick() compares with
// the copy already shown.
const _Obj_Item list_d[6] = {KX2page_item(OFF_KIND),
                             KX2page_item(OFF_FS),
                             KX2page_item(OFF_FS + 2),
                             speed_lo(),
                             speed_hi(),
                             KX2fb_rt_item(&KX2rt.mdb_0314, &KX2rt.mdb_0314_l)};

const char* const txt_title[3] = {"Velocit\u00e0 Principale", "Main Speed", "Vitesse Principal"};
constexpr Pagedesc page_desc =
    KX2fb_mdb_table_page("TKX2Frame_mdb_speed_main", "GroupBox_rif_speed", txt_title, 404, 400);

// The order is that of kinds 0 to 2, since layout_kind() uses the kind directly as the tab index.
Msg3 txt_tabs[3] = {{"Analogica", "Analog", "Analogique"},
                    {"Interna", "Inside", "Int\u00e9rieure"},
                    {"Frequenza", "Frequency", "Fr\u00e9quence"}};
// The position is the value stored in OFF_KIND. The fourth entry, value 3, is the table kind that
// the layout, the page size and the poll group test for.
Msg3 items_kind[4] = {{"Analogica", "Analog", "Analogique"},
                      {"Interna", "Inside", "Int\u00e9rieure"},
                      {"Frequenza", "Frequency", "Fr\u00e9quence"},
                      {"Tab-Vel", "Tab-Speed", "Tab-Vitesse"}};
// The position is the value of bits 0 and 1 of the flag word. Those bits can also hold 3, which
// has no entry here; select_freq() then shows no choice.
Msg3 items_freq[3] = {{"Canale A - B", "Channel A - B", "Canal A - B"},
                      {"Frequenza direz.", "Freq. direction", "Fr\u00e9quence direct."},
                      {"Impulsi CW/CCW", "Impulses CW/CCW", "Impulsions CW/CCW"}};
Msg3 txt_freq_mode = {"Freq. Modo", "Freq. Mode", "Fr\u00e9q. Mode"};
Msg3 txt_reference = {"Riferimento", "Reference", "R\u00e9f\u00e9rence"};
Msg3 txt_index = {"Indice", "Index", "Index"};
// Captions of grid columns 1 to 4, so draw_cell() indexes with the column less one. Column 0 takes
// txt_index.
Msg3 txt_cols[4] = {{"Velocit\u00e0", "Velocity", "Vitesse"},
                    {"Accel.", "Accel.", "Acc\u00e9l."},
                    {"Decel.", "Decel.", "D\u00e9c\u00e9l."},
                    {"Impost. vel.", "Setting speed", "Config. vit."}};

// Reads the same 32 bits as a signed number: FFFFFFFFh comes back as -1. Callers that need an
// unsigned value cast it back without losing a bit.
std::int32_t i32_at(int image, std::size_t offset) { return std::int32_t(KX2fb_long(image, offset)); }

bool link_up() { return (kx2::A().edit_state & 1) != 0; }

// The row index the page has already taken over, not the one last received. on_tick() copies the
// received index here when the two differ.
std::uint16_t selection() { return KX2rt_get<std::uint16_t>(&KX2rt.mdb_0314); }

// Bit 1 of the record's flag word decides: 0002h gives true, 0001h gives false. The record must be
// below KX2MDB_TABLE_RECORDS, which callers check before they pass the drive's index.
bool row_from_analog(int image, int record)
{
    return (KX2fb_word(image, KX2mdb_table_offset(record, REC_FLAGS)) >> 1) & 1u;
}

// Copies two bytes at offset 30 of the status block under data_lock. The lock is not recursive, so
// this must not be called with data_lock held; on_tick() calls it only after its locked block has
// ended.
std::int16_t analog_reading()
{
    std::lock_guard<std::mutex> g(kx2::L().data_lock);
    std::int16_t v;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&kx2::L().stat) + 30, 2);
    return v;
}

// on_tick() calls this with data_lock held in one place, so nothing here may take that lock.
void show_words(TKX2Frame_mdb_speed_main* f)
{
    ui_set_caption(f->Panel_flgx_set_input_an0, KX2page_hex_word(KX2fb_word(f->image(), OFF_INPUT_SET)));
    ui_set_caption(f->Panel_par_cm_vel_flg_dat_freq_modo, KX2page_hex_word(KX2fb_word(f->image(), OFF_FLAGS)));
}

// Shows bits 0 and 1 of the flag word: 0006h selects entry 2, while 0003h clears the choice. The
// signal blocker matters, because setCurrentIndex() would otherwise run
// ComboBox_rif_freq_modoChange() and send the drive's own value back to it. It also runs under
// data_lock from on_tick().
void select_freq(TKX2Frame_mdb_speed_main* f)
{
    const QSignalBlocker b(f->rif_freq_modo->box);
    const int v = KX2fb_word(f->image(), OFF_FLAGS) & 3;
    f->rif_freq_modo->box->setCurrentIndex(v < 3 ? v : -1);
}

void fill_combos(TKX2Frame_mdb_speed_main* f)
{
    // The entries depend on the product line, so the list is chosen before fill() puts it into the
    // box.
    f->set_input_an0->items = KX2page_line() == 2 ? kx2text::an1_items_qem : kx2text::an1_items;
    f->set_input_an0->fill();
    f->rif_main_vel->fill();
    f->rif_freq_modo->fill();
    select_freq(f);
}

}  // namespace

std::int32_t KX2mdb_speed_analog_ref(std::int16_t reading, std::uint32_t full_scale, unsigned line)
{
    const float scale = float(full_scale) * (line == 2 ? 1.0f / 32768.0f : 1.0f / 2048.0f);
    return std::int32_t(std::trunc(float(reading) * scale));
}

void KX2mdb_redraw_io_images()
{
    std::uint8_t now;
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        now = reinterpret_cast<const std::uint8_t*>(&kx2::L().stat)[2];
    }
    // The complement differs from the present status byte in every bit, for example F0h for 0Fh,
    // so a comparison of the copy with that byte finds a change.
    kx2::A().stat_copy[2] = std::uint8_t(~now);
}

// Builds two alternative bodies under the kind combo: a tab control for kinds 0 to 2 and a table
// group for kind 3, of which layout_kind() shows one. The signals are connected last, when every
// widget their handlers touch exists.
TKX2Frame_mdb_speed_main::TKX2Frame_mdb_speed_main(int img) : Kx2fb_table_page(page_desc, img, 3)
{
    QGroupBox* group = title_group();
    rif_main_vel = add_combo(group, "Panel_tipo_main_speed", "ComboBox_rif_main_vel", OFF_KIND, -1, items_kind, 4, 150);
    rif_main_vel->panel->setFixedWidth(370);

    Panel_TabSheet_velx = KX2fb_add_plain_row(group, "Panel_TabSheet_velx");
    PageControl_rif_main_vel = KX2fb_add_tabs(Panel_TabSheet_velx, "PageControl_rif_main_vel");
    TabSheet_vel_analog = KX2fb_add_tab(PageControl_rif_main_vel, "TabSheet_vel_analog");
    TabSheet_vel_interno = KX2fb_add_tab(PageControl_rif_main_vel, "TabSheet_vel_interno");
    TabSheet_frequenza = KX2fb_add_tab(PageControl_rif_main_vel, "TabSheet_frequenza");
    set_input_an0 = add_combo(TabSheet_vel_analog, "Panel_set_input_an0", "ComboBox_set_input_an0", OFF_INPUT_SET, 2,
                              kx2text::an1_items, 2, 140);
    Panel_flgx_set_input_an0 = KX2fb_add_word_panel(set_input_an0->panel, "Panel_flgx_set_input_an0");
    // Edits the same field as FS_speed_analog_tab in the table group. The minimum of 1 keeps a
    // zero full scale from being entered.
    vel_main_analog_FS = add_edit(TabSheet_vel_analog, "FlowPanel_vel_main_analog_FS", 'L', OFF_FS, 1, MAX32, 100);
    vel_main_analog_Offset =
        add_edit(TabSheet_vel_analog, "FlowPanel_vel_main_analog_Offset", 'l', OFF_OFFSET, MIN32, MAX32, 100, 1);
    filtro_PB = add_edit(TabSheet_vel_analog, "FlowPanel_filtro_PB", 'S', OFF_FILTER, 0, 1000, 70, 3);
    Panel_vel_speed_ang_mis_dat = KX2fb_add_value_row(TabSheet_vel_analog, "Panel_vel_speed_ang_mis_str",
                                                      "Panel_vel_speed_ang_mis_dat", &Panel_vel_speed_ang_mis_str);
    vel_main_interna =
        add_edit(TabSheet_vel_interno, "FlowPanel_vel_main_interna", 'l', OFF_INTERNAL, MIN32, MAX32, 100);
    // This combo covers only two bits of a word that holds others, so its handler merges the bits
    // itself instead of calling store() as the other two do.
    rif_freq_modo = add_combo(TabSheet_frequenza, "Panel_rif_freq_modo", "ComboBox_rif_freq_modo", OFF_FLAGS, -1,
                              items_freq, 3, 150);
    Panel_par_cm_vel_flg_dat_freq_modo =
        KX2fb_add_word_panel(rif_freq_modo->panel, "Panel_par_cm_vel_flg_dat_freq_modo");
    freq_main_imp_giro = add_edit(TabSheet_frequenza, "FlowPanel_freq_main_imp_giro", 'S', OFF_PULSES, 128, 16384, 0);
    for (QWidget* sheet : {TabSheet_vel_analog, TabSheet_vel_interno, TabSheet_frequenza})
        static_cast<QVBoxLayout*>(sheet->layout())->addStretch(1);

    Panel_TabSheet_tab = KX2fb_add_plain_row(group, "Panel_TabSheet_tab");
    GroupBox_table = kx2style_group(Panel_TabSheet_tab, "GroupBox_table", 15);
    KX2fb_add_widget_row(Panel_TabSheet_tab, GroupBox_table);
    GroupBox_table->setTitle(QStringLiteral("Tabella"));
    // A second editor for OFF_FS. layout_kind() reloads whichever body it shows, so a value
    // entered in the other one appears here after a change of kind.
    FS_speed_analog_tab = add_edit(GroupBox_table, "FlowPanel_FS_speed_analog_tab", 'L', OFF_FS, 1, MAX32, 80);
    Panel_index_select_dat = KX2fb_add_value_row(GroupBox_table, "Panel_index_select_str", "Panel_index_select_dat",
                                                 &Panel_index_select_str);
    Panel_vel_speed_tab_rif_dat = KX2fb_add_value_row(GroupBox_table, "Panel_vel_speed_tab_rif_str",
                                                      "Panel_vel_speed_tab_rif_dat", &Panel_vel_speed_tab_rif_str);
    Panel_vel_speed_tab_mis_dat = KX2fb_add_value_row(GroupBox_table, "Panel_vel_speed_tab_mis_str",
                                                      "Panel_vel_speed_tab_mis_dat", &Panel_vel_speed_tab_mis_str);
    add_table(GroupBox_table, "StringGrid_vel_dati", 26, 20);
    table->draw = [this](QPainter& p, int c, int r, const QRect& rect) { draw_cell(p, c, r, rect); };
    // Image 1 can be edited without a link; image 0 only while the link is up. draw_cell() uses
    // the same condition to choose black or gray text, so the two should stay in step.
    table->editable = [this] { return image() == 1 || link_up(); };
    // The column order must match the one draw_cell() paints. Column 0 is left default because
    // draw_cell() paints the row number there. The second list gives one width for each of the
    // five columns.
    table->set_columns(
        {Kx2fb_table_col{}, Kx2fb_table_col::number(Kx2fb_table_col::I32, REC_SPEED, MIN32, MAX32),
         Kx2fb_table_col::number(Kx2fb_table_col::U32, REC_ACC, 1, MAX32),
         Kx2fb_table_col::number(Kx2fb_table_col::U32, REC_DEC, 1, MAX32),
         Kx2fb_table_col::bits(
             REC_FLAGS, 1, 1,
             [] {
                 return QStringList{msg3(kx2text::table_speed_items[0]), msg3(kx2text::table_speed_items[1])};
             })},
        {42, 120, 135, 149, 141});

    // The position of a list is the kind value that poll_group() returns, so reordering them would
    // poll the wrong fields.
    add_lists({{list_a, 10}, {list_b, 5}, {list_c, 5}, {list_d, 6}});

    connect(rif_main_vel->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_rif_main_velChange(); });
    connect(set_input_an0->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_set_input_an0Change(); });
    connect(rif_freq_modo->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_rif_freq_modoChange(); });
    // Opening a tab only reloads the edits on it from the image; it does not change the reference
    // kind, which is set by the combo alone.
    connect(PageControl_rif_main_vel, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0) {
            vel_main_analog_FS->show_value();
            vel_main_analog_Offset->show_value();
            filtro_PB->show_value();
        } else if (i == 1) {
            vel_main_interna->show_value();
        } else {
            freq_main_imp_giro->show_value();
        }
    });
}

_Page_Size TKX2Frame_mdb_speed_main::page_size() const
{
    // Height comes first here, then width: 750 and 731 correspond to setFixedSize(731, 750) in
    // layout_kind(). Both places must change together.
    if (kind() == 3)
        return {750, 731, 2};
    return {400, rif_main_vel->panel->width() + 34, 3};
}

// Reads the kind from the image, so the new value has to be stored there first. In both layouts
// the frame is 3 pixels smaller than the page in each direction, for example 728 by 747 inside 731
// by 750.
void TKX2Frame_mdb_speed_main::layout_kind()
{
    const std::uint16_t k = kind();
    QWidget* frame = panel();
    if (k == 3) {
        Panel_TabSheet_velx->hide();
        Panel_TabSheet_tab->show();
        FS_speed_analog_tab->show_value();
        setFixedSize(731, 750);
        frame->setGeometry(0, 0, 728, 747);
        // Placed after the group is shown and the page has its size, as the in-cell editors are
        // positioned over the grid.
        table->place();
    } else {
        Panel_TabSheet_tab->hide();
        // Puts away the in-cell editors along with the grid they belong to.
        table->hide_editors();
        Panel_TabSheet_velx->show();
        // A kind above 3 matches no tab, so the current one stays. The blocker keeps the tab
        // handler quiet, since the loop below reloads the edits of all three tabs anyway.
        if (k < 3) {
            const QSignalBlocker b(PageControl_rif_main_vel);
            PageControl_rif_main_vel->setCurrentIndex(k);
        }
        for (Kx2fb_edit* e :
             {vel_main_analog_FS, vel_main_analog_Offset, filtro_PB, vel_main_interna, freq_main_imp_giro})
            e->show_value();
        setFixedSize(rif_main_vel->panel->width() + 34, 400);
        frame->setGeometry(0, 0, rif_main_vel->panel->width() + 31, 397);
    }
    kx2style_fit(this, frame);
    table->fit_page(this, frame);
}

// Call this only once the new kind is in the image: both the layout and poll_group() read it from
// there.
void TKX2Frame_mdb_speed_main::kind_changed()
{
    layout_kind();
    reselect_poll();
}

// The kind doubles as the index of its read list. A value above 3 has no list and gives -1 instead
// of an index past the end.
int TKX2Frame_mdb_speed_main::poll_group() const
{
    const std::uint16_t k = kind();
    return k <= 3 ? int(k) : -1;
}

// Grid row 0 is the heading, so record 0 is on grid row 1. If the drive selects record 5, grid row
// 6 is marked and its number reads 5.
void TKX2Frame_mdb_speed_main::draw_cell(QPainter& p, int c, int r, const QRect& rect)
{
    const bool live = image() == 1 || link_up();
    if (r == 0) {
        p.setFont(ui_arial_px(13, true));
        p.setPen(ui_color(CL_BLUE));
        p.drawText(rect, Qt::AlignCenter, c == 0 ? msg3(txt_index) : msg3(txt_cols[std::min(c, 4) - 1]));
        return;
    }
    const int record = r - 1;
    if (c == 0) {
        // The marked row applies to image 0 only. The row counts as selected only with the link
        // up, but its number stays red without it. An index past the table marks nothing.
        const std::uint16_t sel = selection();
        const bool selected = image() == 0 && link_up() && sel < KX2MDB_TABLE_RECORDS && r == sel + 1;
        Kx2fb_draw_row_number(p, rect, selected, QString::number(r - 1),
                              image() == 0 && sel < KX2MDB_TABLE_RECORDS && r == sel + 1 ? CL_RED : CL_NAVY);
        return;
    }
    p.fillRect(rect, Qt::white);
    p.setFont(ui_arial_px(13));
    p.setPen(ui_color(live ? CL_BLACK : CL_GRAY));
    const QRect text = rect.adjusted(2, 0, -4, 0);
    const std::size_t off = KX2mdb_table_offset(record, 0);
    if (c == 1) {
        p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, QString::number(i32_at(image(), off + REC_SPEED)));
    } else if (c == 2 || c == 3) {
        // Acceleration and deceleration are unsigned; the cast back from the signed read restores
        // the same bits.
        const std::uint32_t v = std::uint32_t(i32_at(image(), off + (c == 2 ? REC_ACC : REC_DEC)));
        p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    } else {
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   msg3(kx2text::table_speed_items[row_from_analog(image(), record) ? 1 : 0]));
    }
}

// Shows the index and, where it can, the row's reference. An index past the table gives dashes. A
// row driven by the analog input has no stored speed to show, so ref_stale leaves the caption to
// on_tick(), which has the reading. The final repaint moves the mark to the new row.
void TKX2Frame_mdb_speed_main::show_selection()
{
    const std::uint16_t sel = selection();
    ui_set_caption(Panel_index_select_dat, QString::number(sel));
    if (sel >= KX2MDB_TABLE_RECORDS) {
        ui_set_caption(Panel_vel_speed_tab_rif_dat, QString::fromUtf8(KX2FB_DASH5));
        ref_stale = true;
    } else if (row_from_analog(0, sel)) {
        ref_stale = true;
    } else {
        shown_ref = i32_at(0, KX2mdb_table_offset(sel, REC_SPEED));
        ui_set_caption(Panel_vel_speed_tab_rif_dat, QString::number(shown_ref));
        ref_stale = false;
    }
    table->repaint();
}

void TKX2Frame_mdb_speed_main::ComboBox_rif_main_velChange()
{
    // filling() stops changes that come from loading the combo rather than from the user. store()
    // must succeed before kind_changed(), which reads the kind back from the image.
    if (filling() || !rif_main_vel->store())
        return;
    kind_changed();
    if (image() == 0)
        KX2fb_main_window_follows();
}

void TKX2Frame_mdb_speed_main::ComboBox_set_input_an0Change()
{
    if (filling() || !set_input_an0->store())
        return;
    show_words(this);
    if (image() == 0)
        KX2fb_refresh_io_panels();
}

// Replaces bits 0 and 1 and keeps the rest: 0007h with entry 1 becomes 0005h, so bit 2 survives. A
// cleared choice, index -1, is ignored.
void TKX2Frame_mdb_speed_main::ComboBox_rif_freq_modoChange()
{
    const int sel = rif_freq_modo->box->currentIndex();
    if (filling() || sel < 0)
        return;
    std::uint16_t w = KX2fb_word(image(), OFF_FLAGS);
    w = std::uint16_t((w & ~3u) | (unsigned(sel) & 3u));
    // The image is updated before the write is requested, because the call below is given the
    // field's address in image 0, not the value.
    KX2page_commit16(image(), OFF_FLAGS, w);
    show_words(this);
    if (image() == 0)
        KX2com_write_par_cfg(KX2page_image(0).raw + OFF_FLAGS);
}

// Works in two stages once the image is ready. If refreshing is allowed, polled fields are taken
// into the image under data_lock, and the larger screen updates follow after the lock is released.
// The selected row, its reference and the measured speed are then updated even when refreshing is
// not allowed.
void TKX2Frame_mdb_speed_main::on_tick()
{
    if (kx2::L().image_flags.load() & IMG_READY) {
        if (KX2page_refresh_allowed()) {
            // These carry the results out of the locked block, so that relayout, hooks and
            // repaints run without holding data_lock.
            bool new_kind = false, inputs_changed = false, table_changed = false;
            {
                std::lock_guard<std::mutex> g(kx2::L().data_lock);
                new_kind = KX2fb_take_polled(OFF_KIND, 2);
                // The input set-up and speed flag words are shared with other pages and the
                // fieldbus master: taken whole, so that a write of the page's bits carries
                // the drive's other bits, never stale ones.
                inputs_changed = KX2page_take_field(OFF_INPUT_SET);
                if (KX2page_take_field(OFF_FLAGS)) {
                    select_freq(this);
                    show_words(this);
                }
                for (const auto& e : edits_)
                    e->update_from_drive();
                table_changed = KX2fb_take_polled(KX2MDB_TABLE_OFFSET, KX2MDB_TABLE_BYTES);
            }
            if (new_kind) {
                // The combo is brought in line with the image first, then the layout and read list
                // follow. The hook is optional and is tested before the call.
                rif_main_vel->select();
                if (KX2blk_hooks.update_bus_buttons)
                    KX2blk_hooks.update_bus_buttons();
                kind_changed();
            }
            if (inputs_changed) {
                set_input_an0->select();
                show_words(this);
                KX2fb_refresh_io_panels();
            }
            if (table_changed) {
                table->repaint();
                table->place();
                // The selected row may be among the changed ones, or may have switched between
                // stored speed and analog input, so its reference is shown again below.
                ref_stale = true;
            }
        }
        // The selected row, its reference and the measured speed.
        const std::uint16_t landed = KX2rt_get<std::uint16_t>(&KX2rt.mdb_0314_l);
        // The received index is copied over the shown one before show_selection() runs, since that
        // reads the shown one. The next tick then finds them equal until the drive selects another
        // row.
        if (landed != selection()) {
            std::memcpy(&KX2rt.mdb_0314, &landed, 2);
            show_selection();
        }
        const std::uint16_t sel = selection();
        if (sel < KX2MDB_TABLE_RECORDS) {
            if (row_from_analog(0, sel)) {
                const std::int16_t a = analog_reading();
                // Recomputes only for a new reading or when marked stale, which avoids rewriting
                // the caption at every tick.
                if (ref_stale || a != shown_analog) {
                    shown_analog = a;
                    shown_ref = KX2mdb_speed_analog_ref(a, std::uint32_t(i32_at(0, OFF_FS)), KX2page_line());
                    ui_set_caption(Panel_vel_speed_tab_rif_dat, QString::number(shown_ref));
                    ref_stale = false;
                }
            } else {
                const std::int32_t v = i32_at(0, KX2mdb_table_offset(sel, REC_SPEED));
                // Compares with shown_ref, which the analog branch also sets. ref_stale covers the
                // case where the number is equal but the caption shows something else, such as
                // dashes.
                if (ref_stale || v != shown_ref) {
                    shown_ref = v;
                    ui_set_caption(Panel_vel_speed_tab_rif_dat, QString::number(v));
                    ref_stale = false;
                }
            }
        }
        const std::int32_t speed = KX2rt_get<std::int32_t>(&KX2rt.meas_speed_l);
        // Same scheme as the row index: compare the received value with the shown copy, take it
        // over, then write it. Both captions are set because either body may be visible.
        if (speed != KX2rt_get<std::int32_t>(&KX2rt.meas_speed)) {
            std::memcpy(&KX2rt.meas_speed, &speed, 4);
            ui_set_caption(Panel_vel_speed_ang_mis_dat, QString::number(speed));
            ui_set_caption(Panel_vel_speed_tab_mis_dat, QString::number(speed));
        }
    }
}

// The combos are filled before anything is selected in them, and layout_kind() runs before the
// edits and the grid are refreshed. The table's timer starts last, when all contents are in place.
void TKX2Frame_mdb_speed_main::on_show()
{
    fill_combos(this);
    rif_main_vel->select();
    layout_kind();
    set_input_an0->select();
    show_words(this);
    for (const auto& e : edits_)
        e->show_value();
    table->repaint();
    // Image 1 has no live values, so the index, the reference and the measured speeds show dashes.
    if (image() == 1) {
        ui_set_caption(Panel_index_select_dat, QStringLiteral("---"));
        for (QLabel* l : {Panel_vel_speed_ang_mis_dat, Panel_vel_speed_tab_mis_dat, Panel_vel_speed_tab_rif_dat})
            ui_set_caption(l, QString::fromUtf8(KX2FB_DASH5));
    } else {
        resolve_table();
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            // Makes the received index equal to the shown one, so the next tick reacts only to an
            // index that arrives after the page opens. show_selection() draws the current one
            // directly.
            std::memcpy(&KX2rt.mdb_0314_l, &KX2rt.mdb_0314, 2);
        }
        show_selection();
        const std::int32_t speed = KX2rt_get<std::int32_t>(&KX2rt.meas_speed);
        ui_set_caption(Panel_vel_speed_ang_mis_dat, QString::number(speed));
        ui_set_caption(Panel_vel_speed_tab_mis_dat, QString::number(speed));
    }
    table->Timer_chk->start();
}

void TKX2Frame_mdb_speed_main::on_texts()
{
    for (int i = 0; i < 3; ++i)
        PageControl_rif_main_vel->setTabText(i, msg3(txt_tabs[i]));
    // The combo entries are texts in the current language, so they are filled again even when the
    // early return below leaves the parameter labels alone.
    fill_combos(this);
    if (!KX2fb_mdb_bus(image()))
        return;
    set_input_an0->label_text(image(), kx2text::input_an1);
    rif_main_vel->label(image());
    rif_freq_modo->label_text(image(), txt_freq_mode);
    for (const auto& e : edits_)
        e->set_caption_par(image());
    utxgraph_set_par_label(&KX2rt.meas_speed, Panel_vel_speed_ang_mis_str, image());
    utxgraph_set_par_label(&KX2rt.meas_speed, Panel_vel_speed_tab_mis_str, image());
    ui_set_caption(Panel_vel_speed_tab_rif_str, msg3(txt_reference));
    utxgraph_set_par_label(&KX2rt.mdb_0314, Panel_index_select_str, image());
    table->repaint();
}

void TKX2Frame_mdb_speed_main::on_edit_state(std::uint8_t)
{
    // The state comes from the application data; the argument is not used.
    const std::uint8_t e = Qx.kx2.app.edit_state;
    set_input_an0->set_state(e);
    rif_main_vel->set_state(e);
    rif_freq_modo->set_state(e);
    // A single combo serves the flag column for all rows, and its state is set from the address of
    // record 0's flag word.
    utxgraph_set_par_state_label(KX2page_image(0).raw + KX2mdb_table_offset(0, REC_FLAGS), table->ComboBox_grid,
                                 table->Panel_CombBox_grid, e);
    for (const auto& ed : edits_)
        ed->set_state_color(e);
    table->edit_i32->set_state_color(e);
    table->edit_u32->set_state_color(e);
    // Whether the grid can be edited depends on the link bit of the edit state, so the editors are
    // placed and the cells redrawn, black or gray, after each change.
    table->place();
    table->repaint();
}

Vpage* KX2mdb_speed_main_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_speed_main(image); }
