// Modbus electronic cam page.
#include "kx2/fieldbus/KX2Frm_mdb_cam.h"

#include <QGroupBox>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <mutex>

#include "cam/KX2Camx.h"
#include "cam/Kx2cam.h"
#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Graph_draw.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

// Shows the cam block as a grid with the encoder fields, the position and the selected cam beside
// it. On the drive image, read_list() alternates between the polled list and two block reads,
// whose answers arrive in landing buffers. on_tick() then copies them into the image under
// data_lock and repaints what changed, while edits in the grid are sent through write_par(). The
// block requests must be named with KX2get_bus_ob() on the page's own fieldbus before they are
// read, which list_active keeps track of. The drive file image shows dashes for the live values.
constexpr std::uint8_t SPACING = 25;       // request spacing of the read turns
constexpr std::uint16_t MAX_POINTS = 912;  // largest point count of one cam
constexpr int CAMS = 8;

Msg3 txt_title = {"Camma Elettronica", "Eletronic Cam", "Eletronic Cam"};
Msg3 txt_freq_mode = {"Frequenza Modo", "Frequency Mode", "Fr\u00e9quence Mode"};
Msg3 items_freq[2] = {{"Canale A - B", "Channel A - B", "Canal A - B"},
                      {"Frequenza direzione", "Freqency direction", "Fr\u00e9quence direction"}};
Msg3 txt_cols[6] = {{"N\u00b0", "N\u00b0", "N\u00b0"},
                    {"Punti cam", "Cam points", "Cam points"},
                    {"Modulo master", "Master module", "Master module"},
                    {"Modulo slave", "Slave module", "Slave module"},
                    {"Num. camme", "Num. cams", "Num. cams"},
                    {"Modo cam", "Mode cam", "Mode cam"}};
Msg3 items_mode[2] = {{"Aciclico", "Acyclic", "Acyclic"}, {"Ciclico", "Cyclic", "Cyclic"}};

// Each time the page is shown, its first read waits one spacing.
constexpr Pagedesc page_desc = [] {
    Pagedesc d =
        KX2fb_hand_page("TKX2Frame_mdb_cam", "GroupBox_camma_elettronica", txt_title, 700, 600, -1, KX2fb_mdb_bus);
    d.spacing = SPACING;
    d.first_read_waits = true;
    return d;
}();

void write_par(void* field) { KX2com_write_par_cfg(field); }

// The page of image 0 that the cam editor's send repaints.
TKX2Frame_mdb_cam* live_page = nullptr;
// The hook takes no argument, so the page to repaint is found through live_page, which is null
// when no drive page exists.
void repaint_live_page()
{
    if (live_page)
        live_page->table->repaint();
}

bool link_up() { return (kx2::A().edit_state & 1) != 0; }
std::uint16_t selection() { return KX2rt_get<std::uint16_t>(&KX2rt.mdb_0316); }

std::uint16_t word(int image, std::size_t offset) { return *KX2page_field16(image, offset); }
std::uint32_t u32_at(int image, std::size_t offset) { return KX2fb_long(image, offset); }

// Gives the image byte of a cell. Cam 2 has its master module at 3180 + 16 = 3196 and its slave
// module at 3200. The mode column returns the same offset for each cam, because all modes share
// one word and the cam number picks the bit.
std::size_t cell_offset(int cam, int col)
{
    switch (col) {
    case 1: return KX2MDB_CAM_COUNTS + 2 * std::size_t(cam);
    case 2: return KX2MDB_CAM_MODULES + 8 * std::size_t(cam);
    case 3: return KX2MDB_CAM_MODULES + 8 * std::size_t(cam) + 4;
    case 4: return KX2MDB_CAM_NCAMS + 2 * std::size_t(cam);
    default: return KX2MDB_CAM_MODES;
    }
}
}  // namespace

void (*KX2mdb_cam_editor)(QWidget*, std::uint16_t) = &KX2camx_edit;

// Checks each count first and then the total, so counts of 912 and 112 with the rest zero fill the
// pool of 1,024 exactly and pass, while 912 and 113 fail. The bytes are copied out with memcpy, so
// the buffer needs no alignment.
bool KX2mdb_cam_counts_valid(const std::uint8_t* counts)
{
    unsigned sum = 0;
    for (int k = 0; k < CAMS; ++k) {
        std::uint16_t c;
        std::memcpy(&c, counts + 2 * k, 2);
        if (c > MAX_POINTS)
            return false;
        sum += c;
    }
    return sum <= KX2CAM_POOL;
}

TKX2Frame_mdb_cam::TKX2Frame_mdb_cam(int img) : Descpage(page_desc, img)
{
    QGroupBox* group = title_group();
    GroupBox_camma_elettronica = group;

    Upanel* bar = KX2fb_add_host_row(group, "ToolBar_main");
    BitBtn_cam_table = new QPushButton(QStringLiteral("Tabella Camme"), bar);
    BitBtn_cam_table->setObjectName(QStringLiteral("BitBtn_cam_table"));
    BitBtn_cam_table->setFont(ui_arial_px(14));
    BitBtn_cam_table->setMinimumWidth(140);
    bar->addRight(BitBtn_cam_table);

    GroupBox_table = KX2fb_add_box(group, "GroupBox_table");
    GroupBox_table->setTitle(QStringLiteral("Tabella"));
    table = std::make_unique<Kx2fb_table>(GroupBox_table, "StringGrid_cam_dati", image(), 26, &write_par);
    table->set_records(CAMS);
    table->locate = [](int record, int col) { return cell_offset(record, col); };
    table->draw = [this](QPainter& p, int c, int r, const QRect& rect) { draw_cell(p, c, r, rect); };
    // The file image can be edited without a drive; the drive image needs bit 0 of the edit state.
    table->editable = [this] { return image() == 1 || link_up(); };
    Kx2fb_table_col mode = Kx2fb_table_col::bits(0, 0, 1, [] {
        return QStringList{msg3(items_mode[0]), msg3(items_mode[1])};
    });
    // Cam k uses bit k of the shared mode word, matching the shift in cell_text().
    mode.shift_by_record = true;
    // Left as a default column like the row number, without an editor of its own: a double click
    // on either of these two columns opens the cam editor instead.
    Kx2fb_table_col points;
    table->set_columns({Kx2fb_table_col{}, points, Kx2fb_table_col::number(Kx2fb_table_col::U32, 0, 0, 1048575),
                        Kx2fb_table_col::number(Kx2fb_table_col::U32, 0, 0, 4194303),
                        Kx2fb_table_col::number(Kx2fb_table_col::U16, 0, 1, 60000), mode},
                       {43, 82, 140, 151, 106, 113});
    // Eight rows fit: no scroll bar.
    table->grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sum repeats the six column widths given above, 635 pixels, plus the frame on both sides;
    // a changed column width must be changed here too.
    table->grid->setFixedWidth(43 + 82 + 140 + 151 + 106 + 113 + 2 * table->grid->frameWidth());
    table->grid->setFixedHeight(table->height_for(CAMS));
    KX2fb_add_widget_row(GroupBox_table, table->grid);

    GroupBox_encoder_master = KX2fb_add_box(group, "GroupBox_encoder_master");
    GroupBox_encoder_master->setTitle(QStringLiteral("Encoder Master"));
    freq_modo_master = KX2fb_add_combo(GroupBox_encoder_master, "Panel_freq_modo_master", "ComboBox_freq_modo_master",
                                       image(), KX2MDB_CAM_FLAGS, 0, items_freq, 2, 170);
    Panel_cam_flg_freq_modo_master = KX2fb_add_word_panel(freq_modo_master->panel, "Panel_cam_flg_freq_modo_master");
    cam_enc_num = KX2fb_add_edit(GroupBox_encoder_master, "FlowPanel_cam_enc_num", 's', image(), KX2MDB_CAM_NUM, -32768,
                                 32767, 70);
    // The lower limit of 1 keeps a zero denominator from being entered.
    cam_enc_den =
        KX2fb_add_edit(GroupBox_encoder_master, "FlowPanel_cam_enc_den", 'S', image(), KX2MDB_CAM_DEN, 1, 65535, 70);

    Panel_mdb_pos_mis_dat =
        KX2fb_add_value_row(group, "Panel_mdb_pos_mis_str", "Panel_mdb_pos_mis_dat", &Panel_mdb_pos_mis_str);
    Panel_index_select_dat =
        KX2fb_add_value_row(group, "Panel_index_select_str", "Panel_index_select_dat", &Panel_index_select_str);

    connect(freq_modo_master->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_freq_modo_masterChange(); });
    connect(BitBtn_cam_table, &QPushButton::clicked, this, [this] { BitBtn_cam_tableClick(); });
    // The grid counts its first cam as row 0, whereas the handler expects 0 to be the header, as
    // draw_cell() does; hence the added 1.
    connect(table->grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int col) { StringGrid_cam_datiDblClick(row + 1, col); });
    connect(table->Timer_chk, &QTimer::timeout, this, [this] { check_selection(); });
    // The list: the master frequency mode word, the cam mode bits, numerator, denominator,
    // the eight numbers of cams, the measured position (0306h whole value, 0305h its high
    // word) and the cam selection index. A changed module, number of cams or mode reaches
    // the drive through the editors; the points column follows what the editor sends.
    for (std::size_t off : {KX2MDB_CAM_FLAGS, KX2MDB_CAM_MODES, KX2MDB_CAM_NUM, KX2MDB_CAM_DEN, KX2MDB_CAM_NCAMS,
                            KX2MDB_CAM_NCAMS + 2, KX2MDB_CAM_NCAMS + 4, KX2MDB_CAM_NCAMS + 6, KX2MDB_CAM_NCAMS + 8,
                            KX2MDB_CAM_NCAMS + 10, KX2MDB_CAM_NCAMS + 12, KX2MDB_CAM_NCAMS + 14})
        add_rt_poll(KX2page_image(0).raw + off, KX2page_landing(off));
    add_rt_poll(&KX2rt.mdb_0305, &KX2rt.mdb_0305_l);
    add_rt_poll(reinterpret_cast<std::uint8_t*>(&KX2rt.mdb_0305) + 2,
                reinterpret_cast<std::uint8_t*>(&KX2rt.mdb_0305_l) + 2);
    add_rt_poll(&KX2rt.mdb_0316, &KX2rt.mdb_0316_l);
    // Point counts and modules are read as whole blocks of 16 and 64 bytes rather than as list
    // entries. Their bus objects are filled in later, by on_show() or on_tick(), once the page's
    // fieldbus is active.
    counts_req.variable = KX2page_image(0).raw + KX2MDB_CAM_COUNTS;
    counts_req.landing = KX2page_landing(KX2MDB_CAM_COUNTS);
    counts_req.length = 2 * CAMS;
    modules_req.variable = KX2page_image(0).raw + KX2MDB_CAM_MODULES;
    modules_req.landing = KX2page_landing(KX2MDB_CAM_MODULES);
    modules_req.length = 8 * CAMS;
    if (image() == 0) {
        live_page = this;
        KX2cam_repaint_page = &repaint_live_page;
    }
    kx2style_fit(this, panel());
}

TKX2Frame_mdb_cam::~TKX2Frame_mdb_cam()
{
    // Another drive page may have registered itself since, and its hook must survive the
    // destruction of this one.
    if (live_page == this) {
        live_page = nullptr;
        KX2cam_repaint_page = nullptr;
    }
    // The table's callbacks capture this page, so the table goes first, while the other members
    // still exist.
    table.reset();
}

QString TKX2Frame_mdb_cam::cell_text(int col, int cam) const
{
    if (cam < 0 || cam >= CAMS)
        return {};
    switch (col) {
    case 1:
    case 4: return QString::number(word(image(), cell_offset(cam, col)));
    case 2:
    case 3: return QString::number(u32_at(image(), cell_offset(cam, col)));
    // Bit k decides the text of cam k: with a mode word of 0x0005, cams 0 and 2 read as cyclic and
    // the others as acyclic.
    case 5: return msg3(items_mode[(word(image(), KX2MDB_CAM_MODES) >> cam) & 1u]);
    default: return QString::number(cam + 1);
    }
}

void TKX2Frame_mdb_cam::draw_cell(QPainter& p, int c, int r, const QRect& rect)
{
    // Without a link the drive image's values are drawn gray; the file image counts as live.
    const bool live = image() == 1 || link_up();
    if (r == 0) {
        p.setFont(ui_arial_px(13, true));
        p.setPen(ui_color(CL_BLUE));
        p.drawText(rect, Qt::AlignCenter, msg3(txt_cols[std::clamp(c, 0, 5)]));
        return;
    }
    const int cam = r - 1;
    if (c == 0) {
        const std::uint16_t sel = selection();
        // The selection counts from 0 and row 0 is the header, so index 2 marks row 3. An index
        // above 7 matches no row, and no cam is marked.
        const bool selected = image() == 0 && link_up() && r == sel + 1;
        Kx2fb_draw_row_number(p, rect, selected, QString::number(r),
                              image() == 1 ? CL_GRAY
                              : selected   ? CL_RED
                                           : CL_NAVY);
        return;
    }
    p.fillRect(rect, Qt::white);
    p.setFont(ui_arial_px(13));
    // The points stay gray even when live, since they are not edited in place.
    p.setPen(ui_color(c != 1 && live ? CL_BLACK : CL_GRAY));
    if (c == 5)
        p.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, cell_text(c, cam));
    else
        p.drawText(rect.adjusted(2, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, cell_text(c, cam));
}

void TKX2Frame_mdb_cam::show_mode_word()
{
    ui_set_caption(Panel_cam_flg_freq_modo_master, KX2page_hex_word(word(image(), KX2MDB_CAM_FLAGS)));
}

void TKX2Frame_mdb_cam::show_selection()
{
    // Shows the raw index and the row number as the grid displays it: index 3 gives "3, [N° = 4]".
    const std::uint16_t i = selection();
    ui_set_caption(Panel_index_select_dat, QString::number(i) + ", [N\u00b0 = " + QString::number(i + 1) + "]");
}

// Called by the table's Timer_chk rather than by the page tick. drawn_selection remembers which
// index the grid was painted for, so an unchanged selection costs no repaint.
void TKX2Frame_mdb_cam::check_selection()
{
    if (image() != 0 || drawn_selection == selection())
        return;
    drawn_selection = selection();
    table->repaint();
}

void TKX2Frame_mdb_cam::open_editor(int cam)
{
    if (KX2mdb_cam_editor)
        KX2mdb_cam_editor(this, std::uint16_t(cam));
    table->repaint();
}

void TKX2Frame_mdb_cam::StringGrid_cam_datiDblClick(int row, int col)
{
    // Columns from 2 on are left to editing in place. A disabled table button blocks the double
    // click as well, so both ways into the editor open and close together.
    if (col > 1 || row < 1 || row > CAMS || !BitBtn_cam_table->isEnabled())
        return;
    open_editor(row - 1);
}

void TKX2Frame_mdb_cam::BitBtn_cam_tableClick() { open_editor(0); }

void TKX2Frame_mdb_cam::ComboBox_freq_modo_masterChange()
{
    // filling() is tested first, so a change made while the combo is being filled never reaches
    // store() and nothing is written.
    if (filling() || !freq_modo_master->store())
        return;
    show_mode_word();
}

void TKX2Frame_mdb_cam::on_tick()
{
    // Not on the drive's fieldbus now: nothing is taken or asked for.
    if (!bus_active()) {
        // Clearing this makes the first tick back on the fieldbus name the block requests again
        // before they are used.
        list_active = false;
        skip_poll();
        return;
    }
    if (kx2::L().image_flags.load() & IMG_READY) {
        bool changed = false, mode_changed = false;
        {
            // Held while landed bytes are checked and copied, so the block that passed the count
            // check is the one that is taken.
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            if (KX2page_refresh_allowed()) {
                mode_changed = KX2fb_take_polled(KX2MDB_CAM_FLAGS, 2);
                cam_enc_num->update_from_drive();
                cam_enc_den->update_from_drive();
                // The |= operator does not short-circuit, so each block is taken even when an
                // earlier one has already changed.
                changed |= KX2fb_take_polled(KX2MDB_CAM_MODULES, 8 * CAMS);
                // A count block that breaks the pool is not taken: the last good one stays.
                if (KX2mdb_cam_counts_valid(KX2page_landing(KX2MDB_CAM_COUNTS)))
                    changed |= KX2fb_take_polled(KX2MDB_CAM_COUNTS, 2 * CAMS);
                changed |= KX2fb_take_polled(KX2MDB_CAM_NCAMS, 2 * CAMS);
                changed |= KX2fb_take_polled(KX2MDB_CAM_MODES, 2);
            }
            // The selection and the position are not editable here, so they are followed even
            // while KX2page_refresh_allowed() holds back the image fields.
            const std::uint16_t landed = KX2rt_get<std::uint16_t>(&KX2rt.mdb_0316_l);
            if (landed != selection()) {
                std::memcpy(&KX2rt.mdb_0316, &landed, 2);
                show_selection();
            }
            utxgraph_update_value_text(&KX2rt.mdb_0305, &KX2rt.mdb_0305_l, Panel_mdb_pos_mis_dat, 4);
        }
        // The mode word is kept apart from the other changes because it belongs to the combo and
        // its hexadecimal panel, not to the grid.
        if (mode_changed) {
            freq_modo_master->select();
            show_mode_word();
        }
        if (changed) {
            table->repaint();
            table->place();
        }
    }
    // Back on the page's fieldbus: the reads are named in its dictionary again.
    if (!list_active) {
        list_active = true;
        KX2get_bus_ob(&counts_req);
        KX2get_bus_ob(&modules_req);
        reselect_poll();
    }
}

bool TKX2Frame_mdb_cam::read_list(const _Obj_Item* list, std::uint16_t count, std::uint8_t cls)
{
    // Turns run 0, 1, 2 and back to 0. The step advances before the read is tried, so a read that
    // fails does not hold up the other two and comes round again three calls later.
    const std::uint8_t turn = step;
    step = std::uint8_t((step + 1) % 3);
    switch (turn) {
    case 0: return Descpage::read_list(list, count, cls);
    case 1: return KX2com_read_obj(&counts_req, counts_req.cls);
    default: return KX2com_read_obj(&modules_req, modules_req.cls);
    }
}

void TKX2Frame_mdb_cam::on_show()
{
    freq_modo_master->select();
    show_mode_word();
    cam_enc_num->show_value();
    cam_enc_den->show_value();
    if (image() == 1) {
        ui_set_caption(Panel_mdb_pos_mis_dat, QString::fromUtf8(KX2FB_DASH5));
        ui_set_caption(Panel_index_select_dat, QStringLiteral("---"));
    } else {
        list_active = bus_active();
        if (list_active) {
            KX2get_bus_ob(&counts_req);
            KX2get_bus_ob(&modules_req);
        }
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            // Starts the landing copies from the held values, so a tick before the first answer
            // finds no difference and cannot take a stale landing.
            std::memcpy(&KX2rt.mdb_0305_l, &KX2rt.mdb_0305, 4);
            std::memcpy(&KX2rt.mdb_0316_l, &KX2rt.mdb_0316, 2);
        }
        ui_set_caption(Panel_mdb_pos_mis_dat, QString::number(KX2rt_get<std::int32_t>(&KX2rt.mdb_0305)));
        // The inverted index differs from the real one, so the next check_selection() repaints the
        // grid.
        drawn_selection = std::uint16_t(~selection());
        show_selection();
    }
    table->repaint();
    table->place();
    table->Timer_chk->start();
}

void TKX2Frame_mdb_cam::on_texts()
{
    freq_modo_master->fill();
    table->repaint();
    // The labels below are looked up by parameter, so they are set only while the page's fieldbus
    // is active; the combo items and the grid have texts of their own and are renewed regardless.
    if (!bus_active())
        return;
    freq_modo_master->label_text(image(), txt_freq_mode);
    cam_enc_num->set_caption_par(image());
    cam_enc_den->set_caption_par(image());
    utxgraph_set_par_label(&KX2rt.mdb_0305, Panel_mdb_pos_mis_str, image());
    utxgraph_set_par_label(&KX2rt.mdb_0316, Panel_index_select_str, image());
}

void TKX2Frame_mdb_cam::on_edit_state(std::uint8_t)
{
    if (!bus_active())
        return;
    // The state comes from the application's record, not from the argument, which is unnamed.
    const std::uint8_t e = Qx.kx2.app.edit_state;
    freq_modo_master->set_state(e);
    // The grid's combo edits the mode column, so it takes its state from the mode word.
    utxgraph_set_par_state_label(KX2page_image(0).raw + KX2MDB_CAM_MODES, table->ComboBox_grid,
                                 table->Panel_CombBox_grid, e);
    cam_enc_num->set_state_color(e);
    cam_enc_den->set_state_color(e);
    table->edit_u32->set_state_color(e);
    table->edit_u16->set_state_color(e);
    table->place();
    table->repaint();
}

Vpage* KX2mdb_cam_make(const _Page_Node*, int image) { return new TKX2Frame_mdb_cam(image); }
