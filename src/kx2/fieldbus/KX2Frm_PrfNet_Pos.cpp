// Profinet positioning page: Pos-MDI set-point, Pos-Prog traversing-block table.
#include "kx2/fieldbus/KX2Frm_PrfNet_Pos.h"

#include <QApplication>
#include <QPainter>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/KX2Frm_mdb_pos.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/fieldbus/Kx2prfdrv.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

// Shows and edits a drive's Profinet positioning settings, either as one set-point (Pos-MDI) or as
// a table of traversing blocks (Pos-Prog), and bit 15 of SATZANW decides which panel is visible.
// Polled values arrive in landing copies; on each tick refresh() moves them into the held image
// and variables under the data lock, updates the widgets, and then poll() requests the next read.
// Operator changes go the other way: a handler stores into the held value first and then has it
// written to the drive. Handlers return at once while a Filling guard is active, so values set by
// the page itself are not taken as operator input.
Kx2fb_program_marks KX2prfnet_pos_programs[2];
// Slot 1 belongs to image 1 and slot 0 to image 0. draw_cell() reads the cached marks and never
// derives them, so KX2prfnet_pos_group_programs() has to run after a change to the table's
// continuation bits and before the next repaint.
int KX2prfnet_pos_last_program[2] = {};

namespace {

// Byte offsets into the raw image. The edits, the combos, the poll lists and the direct word reads
// all address the same field through these constants, so one moved offset changes display, polling
// and writing together.
constexpr std::size_t OFF_POS = 1728, OFF_SPEED = 1732, OFF_ACC = 1736, OFF_DEC = 1740, OFF_JERK = 1744,
                      OFF_ROUNDING = 1780, OFF_PROFILE = 1784, OFF_SMOOTH = 1786, OFF_SATZANW = 7330;
// Byte offsets inside one table record, added to the record's start by KX2mdb_table_offset(). The
// mode word at REC_MODE carries two columns: bit 0 is the relative/absolute choice and bits 2 and
// 3 are the setting.
constexpr std::size_t REC_POS = 0, REC_SPEED = 4, REC_ACC = 8, REC_DEC = 12, REC_TIME = 16, REC_MODE = 18;
// SATZANW and AKTSATZ are split the same way: 0x8005 has bit 15 set, so Pos-MDI, and block number
// 5 in bits 0 to 9. Writers must keep the bits between the two masks.
constexpr std::uint16_t BLOCK_BITS = 0x03FF, MDI_BIT = 0x8000;
constexpr unsigned ROUNDING_TIME_BIT = 3;
constexpr double MAX32 = 2147483647.0, MIN32 = -2147483648.0;
constexpr std::uint32_t POLL_SPACING = 25;
constexpr std::uint32_t LIGHT_YELLOW = 0xCBFEFD;  // red 253, green 254, blue 203
constexpr int ROW_HEIGHT = 26, DESIGN_ROWS = 10;
constexpr int COMPACT_ROW = 26;  // rows of the set-point panel
// One width per Col entry, in the same order. The enum, these widths and the list returned by
// columns() are matched by position, so a column added or moved in one has to be added or moved in
// all three.
const std::vector<int> design_widths = {59, 105, 104, 104, 106, 80, 80, 157};
enum Col { C_INDEX, C_POS, C_SPEED, C_ACC, C_DEC, C_TIME, C_ABS, C_SETTING };

constexpr Pagedesc pos_desc = KX2fb_hand_page("TKX2Frame_PrfNet_Pos", "GroupBox_posizionatore", kx2text::positioner,
                                              440, 490, -1, &KX2prfnet_bus);
Msg3 txt_mdi = {"Pos-MDI", "Pos-MDI", "Pos-MDI"};
Msg3 txt_prog = {"Pos-Prog", "Pos-Prog", "Pos-Prog"};
Msg3 txt_table = {"Tabella", "Table", "Table"};
Msg3 items_mode[2] = {{"[0]Pos-Prog", "[0]Pos-Prog", "[0]Pos-Prog"}, {"[1]Pos-MDI", "[1]Pos-MDI", "[1]Pos-MDI"}};
Msg3 items_profile[2] = {{"[0] Profilo \"S\"", "[0] Profile \"S\"", "[0] Profil \"S\""},
                         {"[1] Profilo Trap.", "[1] Profile Trap.", "[1] Profil Trap."}};
Msg3 txt_satzanw_mode = {"SATZANW [b15]", "SATZANW [b15]", "SATZANW [b15]"};
Msg3 txt_button[2] = {{"Pos-Relativa", "Pos-Relative", "Pos-R\u00e9lative"},
                      {"Pos-Assoluta", "Pos-Absolute", "Pos-Absolue"}};

#define RT(name) &KX2rt.name, &KX2rt.name##_l
// The object lists outlive the pages: a read in the link's hands may answer after its
// page is gone.
_Obj_Item list_mdi[14] = {
    KX2page_item(OFF_ROUNDING),
    KX2page_item(OFF_SATZANW),
    KX2fb_rt_item(RT(prf_803)),
    KX2fb_rt_item(RT(prf_804)),
    KX2page_item(OFF_PROFILE),
    KX2page_item(OFF_POS),
    KX2page_item(OFF_SPEED),
    KX2page_item(OFF_ACC),
    KX2page_item(OFF_DEC),
    KX2page_item(OFF_JERK),
    KX2page_item(OFF_SMOOTH),
    KX2fb_rt_item(RT(prf_88)),
    KX2fb_rt_item(RT(position_error)),
    KX2fb_rt_item(RT(prf_128)),
};
// Has no set-point fields and no Mdi Mod word, which are polled in Pos-MDI only, but adds prf_237,
// the number of the block being executed. The lengths 14 and 10 are repeated in poll() and
// on_show() and must change with the lists.
_Obj_Item list_prog[10] = {
    KX2page_item(OFF_ROUNDING), KX2page_item(OFF_SATZANW),
    KX2fb_rt_item(RT(prf_803)), KX2page_item(OFF_PROFILE),
    KX2page_item(OFF_JERK),     KX2page_item(OFF_SMOOTH),
    KX2fb_rt_item(RT(prf_88)),  KX2fb_rt_item(RT(position_error)),
    KX2fb_rt_item(RT(prf_128)), KX2fb_rt_item(RT(prf_237)),
};
#undef RT

std::uint16_t w16(int image, std::size_t off) { return KX2fb_word(image, off); }
std::uint32_t u32(int image, std::size_t off) { return KX2fb_long(image, off); }
std::uint16_t block_mode(int image, int block) { return w16(image, KX2mdb_table_offset(block, REC_MODE)); }

bool link_up() { return (kx2::A().edit_state & 1) != 0; }
void write_par(void* field) { KX2com_write_par_cfg(field); }

QStringList texts(Msg3* items, int n)
{
    QStringList l;
    for (int i = 0; i < n; ++i)
        l << msg3(items[i]);
    return l;
}

// Builds the column descriptions in Col order; the first entry is the plain index column. The item
// texts are wrapped in functions rather than stored as strings, so they are looked up when the
// table asks for them. The shift and mask pairs (0, 1) and (2, 3) must agree with the way
// draw_cell() decodes the mode word.
std::vector<Kx2fb_table_col> columns()
{
    Kx2fb_table_col setting = Kx2fb_table_col::bits(REC_MODE, 2, 3, [] { return texts(KX2mdb_pos_setting_items, 3); });
    setting.write_always = false;  // written only when the continuation changes
    return {
        Kx2fb_table_col{},
        Kx2fb_table_col::number(Kx2fb_table_col::I32, REC_POS, MIN32, MAX32),
        Kx2fb_table_col::number(Kx2fb_table_col::U32, REC_SPEED, 1, MAX32),
        Kx2fb_table_col::number(Kx2fb_table_col::U32, REC_ACC, 1, 6000000),
        Kx2fb_table_col::number(Kx2fb_table_col::U32, REC_DEC, 1, 6000000),
        Kx2fb_table_col::number(Kx2fb_table_col::U16, REC_TIME, 0, 60000),
        Kx2fb_table_col::bits(REC_MODE, 0, 1, [] { return texts(KX2mdb_pos_abs_items, 2); }),
        setting,
    };
}

// A plain container of rows (or, with `across`, of columns) inside a row container.
QWidget* plain(QWidget* into, const char* name, bool across = false)
{
    auto* w = new QWidget(into);
    w->setObjectName(QString::fromUtf8(name));
    QBoxLayout* l = across ? static_cast<QBoxLayout*>(new QHBoxLayout(w)) : new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    KX2fb_add_widget_row(into, w);
    return w;
}

// A group box of the fieldbus look as a row of `into`; its rows share the box's height.
QGroupBox* box(QWidget* into, const char* name)
{
    QGroupBox* b = kx2style_group(into, name, 15);
    KX2fb_add_widget_row(into, b);
    return b;
}

// A live value shown twice (in the MDI and in the table panel).
void show_live(void* held, void* landing, QLabel* first, QLabel* second)
{
    if (utxgraph_update_value_text(held, landing, first, 4))
        ui_set_caption(second, first->text());
}

}  // namespace

// Recomputes which blocks belong together for one image and keeps the result for painting. Any
// image number other than 1 uses slot 0. It runs when the page is shown, after a polled table
// change and after a setting is stored.
void KX2prfnet_pos_group_programs(int image)
{
    const int i = image == 1 ? 1 : 0;
    KX2prfnet_pos_last_program[i] = Kx2fb_table_programs(image, KX2prfnet_pos_programs[i]);
}

// edits_ owns the object and the caller gets a plain pointer that is valid as long as the page
// keeps it there. Being in edits_ is also what gets the edit its value, caption and state colour
// in the loops of on_show(), on_texts() and on_edit_state().
Kx2fb_edit* TKX2Frame_PrfNet_Pos::add_edit(QWidget* box, const char* name, char type, std::size_t offset, double min,
                                           double max, int width)
{
    edits_.push_back(KX2fb_add_edit(box, name, type, image(), offset, min, max, width));
    return edits_.back().get();
}

// Ownership is as in add_edit(), but combos_ is not what the later loops walk: on_show(),
// on_texts() and on_edit_state() name the combos one by one, so a new combo has to be added to
// each of those lists. `bit` picks a single bit of the field, or is -1 for the profile, which is
// not a bit choice.
Kx2fb_combo* TKX2Frame_PrfNet_Pos::add_combo(QWidget* box, const char* name, const char* combo, std::size_t offset,
                                             int bit, const Msg3* items, int width)
{
    combos_.push_back(KX2fb_add_combo(box, name, combo, image(), offset, bit, items, 2, width));
    return combos_.back().get();
}

// Builds the same rounding group for both panels; `tab` ("one" or "tab") only makes the object
// names distinct. Both groups address the same image fields, so a change in one has to be shown in
// the other, which rounding_changed() and refresh() do. The order of the returned tuple must match
// the std::tie calls in the constructor.
std::tuple<QGroupBox*, Kx2fb_combo*, QLabel*, Kx2fb_edit*, Kx2fb_edit*>
TKX2Frame_PrfNet_Pos::add_rounding(QWidget* into, const char* name, const std::string& tab)
{
    QGroupBox* group = box(into, name);
    Kx2fb_combo* mode =
        add_combo(group, ("Panel_rounding_mode_" + tab).c_str(), ("ComboBox_pos_jerk_time_" + tab).c_str(),
                  OFF_ROUNDING, int(ROUNDING_TIME_BIT), kx2text::rounding_items, 90);
    QLabel* flags = KX2fb_add_word_panel(mode->panel, ("Panel_flgx_pos_jerk_time_" + tab).c_str());
    return {group, mode, flags, add_edit(group, ("FlowPanel_pos_jerk_" + tab).c_str(), 'L', OFF_JERK, 1, 6000000, 110),
            add_edit(group, ("FlowPanel_pos_time_smooth_" + tab).c_str(), 'S', OFF_SMOOTH, 1, 65535, 70)};
}

TKX2Frame_PrfNet_Pos::TKX2Frame_PrfNet_Pos(int img) : Descpage(pos_desc, img)
{
    Filling guard(this);
    QGroupBox* group = title_group();
    pos_mode = add_combo(group, "Panel_pos_mode", "ComboBox_pos_mode", OFF_SATZANW, 15, items_mode, 140);
    Panel_pos_mode_fb_dat =
        KX2fb_add_value_row(group, "Panel_pos_mode_fb", "Panel_pos_mode_fb_dat", &Panel_pos_mode_fb);

    // Pos-MDI.
    Panel_TabSheet_one = plain(group, "Panel_TabSheet_one");
    GroupBox_singola_quota = box(Panel_TabSheet_one, "GroupBox_singola_quota");
    pos_rif = add_edit(GroupBox_singola_quota, "FlowPanel_pos_rif", 'l', OFF_POS, MIN32, MAX32, 110);
    pos_speed = add_edit(GroupBox_singola_quota, "FlowPanel_pos_speed", 'L', OFF_SPEED, 1, MAX32, 110);
    pos_accel = add_edit(GroupBox_singola_quota, "FlowPanel_pos_accel", 'L', OFF_ACC, 1, 65535, 110);
    pos_decel = add_edit(GroupBox_singola_quota, "FlowPanel_pos_decel", 'L', OFF_DEC, 1, 65535, 110);
    Panel_mdi_mod_str = KX2fb_add_host_row(GroupBox_singola_quota, "Panel_mdi_mod_str");
    SpeedButton_prf_pos_ass_relativ = new QPushButton(Panel_mdi_mod_str);
    SpeedButton_prf_pos_ass_relativ->setObjectName(QStringLiteral("SpeedButton_prf_pos_ass_relativ"));
    SpeedButton_prf_pos_ass_relativ->setCheckable(true);
    SpeedButton_prf_pos_ass_relativ->setFixedWidth(120);
    Panel_mdi_mod_str->addRight(SpeedButton_prf_pos_ass_relativ);
    Panel_mdi_mod_dat = KX2fb_add_word_panel(Panel_mdi_mod_str, "Panel_mdi_mod_dat");
    profile_one = add_combo(GroupBox_singola_quota, "Panel_pos_profile_type_one", "ComboBox_pos_profile_type_one",
                            OFF_PROFILE, -1, items_profile, 170);
    std::tie(GroupBox_rounding_one, rounding_one, Panel_flgx_pos_jerk_time_one, pos_jerk_one, pos_time_smooth_one) =
        add_rounding(GroupBox_singola_quota, "GroupBox_rounding", "one");
    Panel_pos_one_mis_dat = KX2fb_add_value_row(GroupBox_singola_quota, "Panel_pos_one_mis_str",
                                                "Panel_pos_one_mis_dat", &Panel_pos_one_mis_str);
    Panel_pos_one_error_dat = KX2fb_add_value_row(GroupBox_singola_quota, "Panel_pos_one_error_str",
                                                  "Panel_pos_one_error_dat", &Panel_pos_one_error_str);
    Panel_velocity_actual_value_one_dat =
        KX2fb_add_value_row(GroupBox_singola_quota, "Panel_velocity_actual_value_one_str",
                            "Panel_velocity_actual_value_one_dat", &Panel_velocity_actual_value_one_str);

    // The set-point panel holds fourteen rows in a 490-pixel frame: its rows and the rows
    // above it sit closer than on the other pages.
    for (QGroupBox* box : {GroupBox_singola_quota, GroupBox_rounding_one}) {
        box->layout()->setContentsMargins(8, 4, 8, 2);
        box->layout()->setSpacing(2);
        // Only direct children are taken, so each pass of the loop touches the rows of its own
        // box; the rounding box nested in the set-point box gets its turn separately.
        for (Upanel* row : box->findChildren<Upanel*>(QString(), Qt::FindDirectChildrenOnly))
            row->setMinimumHeight(COMPACT_ROW);
    }
    group->layout()->setSpacing(2);
    for (Upanel* row : {pos_mode->panel, Panel_pos_mode_fb})
        row->setMinimumHeight(COMPACT_ROW);

    // Pos-Prog: settings and live values side by side above the table.
    Panel_TabSheet_tab = plain(group, "Panel_TabSheet_tab");
    GroupBox_tabella_quote = box(Panel_TabSheet_tab, "GroupBox_tabella_quote");
    QWidget* top = plain(GroupBox_tabella_quote, "Panel_select_cicli", true);
    QWidget* left = new QWidget(top);
    QWidget* right = new QWidget(top);
    for (QWidget* c : {left, right}) {
        auto* rows = new QVBoxLayout(c);
        rows->setContentsMargins(0, 0, 0, 0);
        top->layout()->addWidget(c);
    }
    FlowPanel_pos_num_set = KX2fb_add_host_row(left, "FlowPanel_pos_num_set");
    pos_num_set = std::make_unique<MemoUpDwx<std::uint16_t>>(FlowPanel_pos_num_set, &num_set, std::int16_t(image()), 64,
                                                             0, 0, 60, 0, nullptr);
    // Return, leaving the field and stepping all end in the same commit. Leaving without a new
    // number is therefore normal, and block_number_committed() stops before writing when the word
    // has not changed.
    for (MemoUpDwx<std::uint16_t>::Hook* h :
         {&pos_num_set->on_return_hook, &pos_num_set->on_exit_hook, &pos_num_set->on_step_hook})
        *h = [this] { block_number_committed(); };
    Panel_pos_prog_num = KX2fb_add_value_row(left, "FlowPanel_pos_num", "Panel_pos_prog_num", &FlowPanel_pos_num);
    Panel_pos_num_dat = KX2fb_add_value_row(left, "Panel_pos_num_str", "Panel_pos_num_dat", &Panel_pos_num_str);
    profile_tab = add_combo(left, "Panel_pos_profile_type_tab", "ComboBox_pos_profile_type_tab", OFF_PROFILE, -1,
                            items_profile, 170);
    std::tie(GroupBox_rounding_tab, rounding_tab, Panel_flgx_pos_jerk_time_tab, pos_jerk_tab, pos_time_smooth_tab) =
        add_rounding(right, "GroupBox_rounding_tab", "tab");
    Panel_pos_tab_mis_dat =
        KX2fb_add_value_row(right, "Panel_pos_tab_mis_str", "Panel_pos_tab_mis_dat", &Panel_pos_tab_mis_str);
    Panel_pos_tab_error_dat =
        KX2fb_add_value_row(right, "Panel_pos_tab_error_str", "Panel_pos_tab_error_dat", &Panel_pos_tab_error_str);
    Panel_velocity_actual_value_tab_dat =
        KX2fb_add_value_row(right, "Panel_velocity_actual_value_tab_str", "Panel_velocity_actual_value_tab_dat",
                            &Panel_velocity_actual_value_tab_str);
    for (QWidget* c : {left, right})
        static_cast<QVBoxLayout*>(c->layout())->addStretch(1);
    for (QGroupBox* b : {GroupBox_rounding_one, GroupBox_rounding_tab})
        b->setTitle(QStringLiteral("Arrotondamento"));  // the form's caption, in every language

    GroupBox_table = box(GroupBox_tabella_quote, "GroupBox_table");
    table = std::make_unique<Kx2fb_table>(GroupBox_table, "StringGrid_pos_dati", image(), ROW_HEIGHT, &write_par);
    table->FlowPanel_rifpw_grid->setObjectName(QStringLiteral("FlowPanel_pos_grid"));
    table->hint_bus = KX2_BUS_PROFINET;
    table->set_records(KX2MDB_TABLE_RECORDS);
    table->set_columns(columns(), design_widths);
    table->grid->setFixedHeight(table->height_for(DESIGN_ROWS + 3));
    KX2fb_add_widget_row(GroupBox_table, table->grid);
    table->draw = [this](QPainter& p, int c, int r, const QRect& rect) { draw_cell(p, c, r, rect); };
    // Image 1 can be edited at any time, while image 0 needs the link because its edits go to the
    // drive.
    table->editable = [this] { return image() == 1 || link_up(); };
    // Refuses setting item 1 on the last record, which has no record after it to continue into.
    // With N records that is block N - 1; the same item on block N - 2, or any other item or
    // column, is accepted.
    table->accept = [this](int c, int block, int item) {
        if (c != C_SETTING || item != 1 || block != KX2MDB_TABLE_RECORDS - 1)
            return true;
        // The message box runs its own event loop, so the guard keeps the page's handlers from
        // storing anything, for example on a focus change, until it is closed.
        Filling refusing(this);
        ui_message_box(table->ComboBox_grid, msg3(KX2mdb_pos_refused), msg_qtext(msg_caption_attention, 0),
                       UI_ICON_WARNING, UI_OK);
        return false;
    };
    // Only the setting column affects how blocks are grouped, so edits of positions, speeds or
    // times leave the cached marks as they are.
    table->stored = [this](int c, int, bool) {
        if (c == C_SETTING)
            KX2prfnet_pos_group_programs(image());
    };
    // The highlight follows the block being executed.
    connect(table->Timer_chk, &QTimer::timeout, this, [this] {
        if (image() != 0)
            return;
        const std::uint16_t number = KX2rt_get<std::uint16_t>(&KX2rt.prf_237);
        if (number != seen_pos_number_) {
            seen_pos_number_ = number;
            table->repaint();
        }
    });

    connect(pos_mode->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int) { ComboBox_pos_modeChange(); });
    // Each pair is connected in both directions, so whichever combo the operator uses updates its
    // twin. The captures are written c = c and other = other because structured bindings cannot be
    // captured by plain name before C++20.
    for (auto [c, other] : {std::pair{profile_one, profile_tab}, std::pair{profile_tab, profile_one}})
        connect(c->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, c = c, other = other](int) { profile_changed(c, other); });
    for (auto [c, other] : {std::pair{rounding_one, rounding_tab}, std::pair{rounding_tab, rounding_one}})
        connect(c->box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, c = c, other = other](int) { rounding_changed(c, other); });
    connect(SpeedButton_prf_pos_ass_relativ, &QPushButton::clicked, this,
            [this] { SpeedButton_prf_pos_ass_relativClick(); });
    use_timer();
    // The generic page fits the frame before the page's values choose the mode's panel:
    // only the smaller one takes part then.
    Panel_TabSheet_tab->hide();
}

// Releases the table first and then the block number field, while the page's child widgets still
// exist; Qt deletes those later, in the base class destructor.
TKX2Frame_PrfNet_Pos::~TKX2Frame_PrfNet_Pos()
{
    table.reset();
    pos_num_set.reset();
}

// Reads the image rather than the combo, so the layout follows the stored mode even if the combo
// has not been reselected yet.
bool TKX2Frame_PrfNet_Pos::mdi() const { return (w16(image(), OFF_SATZANW) & MDI_BIT) != 0; }

// Switches to the panel of the stored mode and resizes the page to it. The visible panel's edits
// are reloaded from the image, since they may have gone stale while hidden. Open table editors are
// closed on the way to Pos-MDI so that none stays behind on the hidden grid.
void TKX2Frame_PrfNet_Pos::layout_mode()
{
    if (mdi()) {
        Panel_TabSheet_tab->hide();
        table->hide_editors();
        Panel_TabSheet_one->show();
        for (Kx2fb_edit* e : {pos_rif, pos_speed, pos_accel, pos_decel})
            e->show_value();
        setFixedSize(440, 490);
        panel()->setGeometry(0, 0, 437, 487);
    } else {
        // The columns have to be set before the grid's width is read, because the page is sized
        // from it: a grid 795 pixels wide gives a page of 855 and an inner panel of 852.
        table->set_columns(columns(), design_widths);
        Panel_TabSheet_one->hide();
        Panel_TabSheet_tab->show();
        const int w = table->grid->width() + 60;
        setFixedSize(w, 760);
        panel()->setGeometry(0, 0, w - 3, 757);
        for (Kx2fb_edit* e : {pos_jerk_tab, pos_time_smooth_tab})
            e->show_value();
        pos_num_set->show_value();
        table->supervise();
    }
    kx2style_fit(this, panel());
    if (!mdi())
        table->fit_page(this, panel());
}

// Bit 3 of the rounding word selects which edit is visible: 0x0008 shows the smoothing time and
// hides the jerk, 0x0000 does the reverse. Both panels are updated, and hidden edits are reloaded
// too, so they are current when they reappear.
void TKX2Frame_PrfNet_Pos::show_rounding()
{
    const bool time = (w16(image(), OFF_ROUNDING) >> ROUNDING_TIME_BIT) & 1u;
    for (Kx2fb_edit* e : {pos_time_smooth_one, pos_time_smooth_tab}) {
        e->host()->setVisible(time);
        e->show_value();
    }
    for (Kx2fb_edit* e : {pos_jerk_one, pos_jerk_tab}) {
        e->host()->setVisible(!time);
        e->show_value();
    }
    const QString hex = KX2page_hex_word(w16(image(), OFF_ROUNDING));
    ui_set_caption(Panel_flgx_pos_jerk_time_one, hex);
    ui_set_caption(Panel_flgx_pos_jerk_time_tab, hex);
}

// Bit 0 of the held Mdi Mod word drives the button's checked state and text, and the whole word is
// shown in hex next to it. The signal blocker keeps setChecked() from announcing the change as if
// it were new input.
void TKX2Frame_PrfNet_Pos::show_mdi_mod()
{
    const std::uint16_t word = KX2rt_get<std::uint16_t>(&KX2rt.prf_804);
    const bool absolute = word & 1u;
    const QSignalBlocker b(SpeedButton_prf_pos_ass_relativ);
    SpeedButton_prf_pos_ass_relativ->setChecked(absolute);
    SpeedButton_prf_pos_ass_relativ->setText(msg3(txt_button[absolute ? 1 : 0]));
    ui_set_caption(Panel_mdi_mod_dat, KX2page_hex_word(word));
}

// store() moves the choice into the image and returns false when there is nothing to do, in which
// case the layout stays. It must come before layout_mode(), which reads the mode back from the
// image. The guard keeps the reloaded fields from being taken as input.
void TKX2Frame_PrfNet_Pos::ComboBox_pos_modeChange()
{
    if (filling() || !pos_mode->store())
        return;
    Filling guard(this);
    layout_mode();
}

// Both profile combos stand for one image field, so after a successful store the other one is
// reselected from the value just stored.
void TKX2Frame_PrfNet_Pos::profile_changed(Kx2fb_combo* chosen, Kx2fb_combo* other)
{
    if (filling() || !chosen->store())
        return;
    other->select();
}

void TKX2Frame_PrfNet_Pos::rounding_changed(Kx2fb_combo* chosen, Kx2fb_combo* other)
{
    if (filling() || !chosen->store())
        return;
    other->select();
    show_rounding();
}

// Qt has already toggled the button when clicked arrives, so isChecked() is the new choice. Only
// bit 0 is changed: with 0x0012 held, choosing absolute gives 0x0013. The held word is updated
// before the write call, which is handed that word's address. Image 1 has no such word, so the
// click does nothing there.
void TKX2Frame_PrfNet_Pos::SpeedButton_prf_pos_ass_relativClick()
{
    if (filling() || image() != 0)
        return;
    std::uint16_t word = KX2rt_get<std::uint16_t>(&KX2rt.prf_804);
    word = std::uint16_t(SpeedButton_prf_pos_ass_relativ->isChecked() ? (word | 1u) : (word & ~1u));
    std::memcpy(&KX2rt.prf_804, &word, 2);
    show_mdi_mod();
    KX2com_write_par(&KX2rt.prf_804, false, false);
}

void TKX2Frame_PrfNet_Pos::block_number_committed()
{
    if (filling())
        return;
    const std::uint16_t old = w16(image(), OFF_SATZANW);
    // Replaces the low ten bits only, so the mode and the bits between survive: 0x8005 with block
    // 12 entered becomes 0x800C.
    const std::uint16_t word = std::uint16_t((old & ~BLOCK_BITS) | (num_set & BLOCK_BITS));
    // Recorded even when nothing is written, so that refresh() does not treat the operator's own
    // number as a change from the drive and reload the field.
    shown_block_ = num_set & BLOCK_BITS;
    if (word == old)
        return;  // left or refused without a new value
    // The drive file keeps the block number too; only the drive is written.
    KX2page_commit16(image(), OFF_SATZANW, word);
    if (image() == 0)
        KX2com_write_par_cfg(KX2page_image(0).raw + OFF_SATZANW);
}

// Paints one cell directly from the image and the cached marks. Row 0 is the title row, so table
// row r shows record r - 1. The setting column takes title 7 instead of following the c - 1 rule
// of the columns before it.
void TKX2Frame_PrfNet_Pos::draw_cell(QPainter& p, int c, int r, const QRect& rect)
{
    if (c < 0 || c > C_SETTING)
        return;
    if (r == 0) {
        p.setFont(ui_arial_px(13, true));
        p.setPen(ui_color(CL_BLUE));
        const QString title = c == C_INDEX     ? QString::fromUtf8("Index/N\u00b0")
                              : c == C_SETTING ? msg3(KX2mdb_pos_col_titles[7])
                                               : msg3(KX2mdb_pos_col_titles[c - 1]);
        p.drawText(rect, Qt::AlignCenter, title);
        return;
    }
    const int block = r - 1;
    const int image = this->image();
    const bool connected = image == 1 || link_up();
    const Kx2fb_program_mark m = KX2prfnet_pos_programs[image == 1 ? 1 : 0][std::size_t(block)];
    if (c == C_INDEX) {
        // prf_237 counts blocks from 1, the same as the grid rows, so it is compared with r and
        // not with the record index. A value of 0 matches no row, and nothing is highlighted.
        const bool running = image == 0 && link_up() && r == KX2rt_get<std::uint16_t>(&KX2rt.prf_237);
        Kx2fb_draw_program_cell(p, rect, running, (m.mark & KX2FB_PROG_CONTINUES) ? -1 : m.seq, CL_RED, r,
                                running ? CL_RED : CL_NAVY);
        return;
    }
    p.fillRect(rect, ui_color((m.mark & KX2FB_PROG_PARITY) ? CL_WHITE : LIGHT_YELLOW));
    p.setFont(ui_arial_px(13));
    p.setPen(ui_color(connected ? CL_BLACK : CL_GRAY));
    const QRect right = rect.adjusted(0, 0, -4, 0), left = rect.adjusted(2, 0, 0, 0);
    const std::size_t off = KX2mdb_table_offset(block, 0);
    // One word feeds two columns: a mode of 0x0005 has bit 0 set, which picks item 1 of the
    // absolute/relative texts, and (5 >> 2) & 3 gives setting 1.
    const std::uint16_t mode = block_mode(image, block);
    switch (c) {
    case C_POS:
        // Positions are signed although the image is read as unsigned, so a stored 0xFFFFFFFF has
        // to be cast to appear as -1. The other numeric columns are shown unsigned.
        p.drawText(right, Qt::AlignRight | Qt::AlignVCenter, QString::number(std::int32_t(u32(image, off))));
        break;
    case C_SPEED:
    case C_ACC:
    case C_DEC: {
        const std::size_t f = c == C_SPEED ? REC_SPEED : c == C_ACC ? REC_ACC : REC_DEC;
        p.drawText(right, Qt::AlignRight | Qt::AlignVCenter, QString::number(u32(image, off + f)));
        break;
    }
    case C_TIME:
        p.drawText(right, Qt::AlignRight | Qt::AlignVCenter, QString::number(w16(image, off + REC_TIME)));
        break;
    case C_ABS: p.drawText(left, Qt::AlignLeft | Qt::AlignVCenter, msg3(KX2mdb_pos_abs_items[mode & 1u])); break;
    default: p.drawText(left, Qt::AlignLeft | Qt::AlignVCenter, KX2mdb_pos_setting_text((mode >> 2) & 3u)); break;
    }
}

// Values that have already landed are shown before the next read is requested. Refreshing waits
// until the image is ready, while polling needs only an active bus.
void TKX2Frame_PrfNet_Pos::on_tick()
{
    if (!bus_active())
        return;
    if (kx2::L().image_flags.load() & IMG_READY)
        refresh();
    poll();
}

// Works in two stages: under the data lock it takes the polled values and notes in flags what
// changed, then after releasing the lock it reselects combos, switches layout and repaints. This
// keeps the slower widget work from holding up whoever else needs the lock. The guard makes the
// handlers ignore the resulting signals.
void TKX2Frame_PrfNet_Pos::refresh()
{
    Filling guard(this);
    bool mode_changed = false, profile_changed_ = false, rounding_changed_ = false, table_changed = false,
         mdi_mod_changed = false, jerk_changed = false, smooth_changed = false;
    std::uint16_t aktsatz = 0;
    bool aktsatz_changed = false;
    {
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        // Gates the settings only. While it is false the held settings stay untouched, but the
        // actual block, position, error and velocity below are still updated.
        if (KX2page_refresh_allowed()) {
            // SATZANW is the fieldbus master's too: taken whole, so that a new block number
            // or mode writes the drive's other bits, never stale ones.
            const std::uint16_t own = w16(0, OFF_SATZANW);
            // The old word is saved first because taking the field overwrites it. The exclusive-or
            // isolates bit 15: going from 0x0005 to 0x8005 changes the mode, while 0x0005 to
            // 0x0007 changes only the block number, which the shown_block_ comparison further down
            // picks up.
            if (KX2page_take_field(OFF_SATZANW))
                mode_changed = ((own ^ w16(0, OFF_SATZANW)) & MDI_BIT) != 0;
            // Jerk and smoothing time each have an edit in both panels but only one image field.
            // The set-point panel's edit takes the polled value, and the before and after
            // comparison tells whether the table panel's edit must be reloaded too.
            const std::uint32_t jerk = u32(0, OFF_JERK);
            const std::uint16_t smooth = w16(0, OFF_SMOOTH);
            for (Kx2fb_edit* e : {pos_rif, pos_speed, pos_accel, pos_decel, pos_jerk_one, pos_time_smooth_one})
                e->update_from_drive();
            jerk_changed = jerk != u32(0, OFF_JERK);
            smooth_changed = smooth != w16(0, OFF_SMOOTH);
            profile_changed_ = KX2fb_take_polled(OFF_PROFILE, 2);
            // The flag word is shared with the position pages and the fieldbus master: taken
            // whole, so that a pick of the rounding kind writes the drive's other bits.
            rounding_changed_ = KX2page_take_field(OFF_ROUNDING);
            table_changed = KX2fb_take_polled(KX2MDB_TABLE_OFFSET, KX2MDB_TABLE_BYTES);
            // Mdi Mod is the fieldbus master's too: taken whole, so that the absolute/relative
            // button writes the drive's other bits, never stale ones.
            const std::uint16_t polled_mod = KX2rt_get<std::uint16_t>(&KX2rt.prf_804_l);
            if (polled_mod != KX2rt_get<std::uint16_t>(&KX2rt.prf_804)) {
                std::memcpy(&KX2rt.prf_804, &polled_mod, 2);
                mdi_mod_changed = true;
            }
        }
        // Copied to a local so that the captions can be set after the lock is released without
        // reading the landing value again.
        aktsatz = KX2rt_get<std::uint16_t>(&KX2rt.prf_803_l);
        if (aktsatz != KX2rt_get<std::uint16_t>(&KX2rt.prf_803)) {
            std::memcpy(&KX2rt.prf_803, &aktsatz, 2);
            aktsatz_changed = true;
        }
        show_live(&KX2rt.prf_88, &KX2rt.prf_88_l, Panel_pos_one_mis_dat, Panel_pos_tab_mis_dat);
        show_live(&KX2rt.position_error, &KX2rt.position_error_l, Panel_pos_one_error_dat, Panel_pos_tab_error_dat);
        show_live(&KX2rt.prf_128, &KX2rt.prf_128_l, Panel_velocity_actual_value_one_dat,
                  Panel_velocity_actual_value_tab_dat);
        utxgraph_update_value_text(&KX2rt.prf_237, &KX2rt.prf_237_l, Panel_pos_num_dat, 2);
    }
    // The block number shown follows SATZANW of the image (also at the first refresh).
    const std::uint16_t block = w16(0, OFF_SATZANW) & BLOCK_BITS;
    if (block != shown_block_) {
        shown_block_ = block;
        num_set = block;
        pos_num_set->show_value();
    }
    if (mode_changed) {
        // Reached only when bit 15 changed, because layout_mode() resizes the page and would be
        // disruptive for a mere change of block number.
        pos_mode->select();
        layout_mode();
    }
    if (jerk_changed)
        pos_jerk_tab->show_value();
    if (smooth_changed)
        pos_time_smooth_tab->show_value();
    if (profile_changed_) {
        profile_one->select();
        profile_tab->select();
    }
    if (rounding_changed_) {
        rounding_one->select();
        rounding_tab->select();
        show_rounding();
    }
    if (table_changed) {
        // The marks must be regrouped before the repaint, since draw_cell() takes backgrounds and
        // program numbers from them.
        KX2prfnet_pos_group_programs(0);
        table->repaint();
        table->place();
    }
    if (mdi_mod_changed)
        show_mdi_mod();
    if (aktsatz_changed) {
        ui_set_caption(Panel_pos_mode_fb_dat, msg3(items_mode[(aktsatz & MDI_BIT) ? 1 : 0]));
        ui_set_caption(Panel_pos_prog_num, QString::number(aktsatz & BLOCK_BITS));
    }
}

// Requests one read at a time and chooses by mode: the fixed set-point list in Pos-MDI, otherwise
// a step of table_poll, which is given list_prog to read as well.
void TKX2Frame_PrfNet_Pos::poll()
{
    const std::uint32_t now = std::uint32_t(clock_now_ms());
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
    // 0x00000010 it gives 32, which is over 25. A gap of exactly 25 still waits.
    if (std::uint32_t(now - last_read_) <= POLL_SPACING)
        return;
    const bool accepted = (w16(0, OFF_SATZANW) & MDI_BIT) ? KX2com_read_obj_list(list_mdi, 14, list_mdi[0].cls)
                                                          : table_poll.step(list_prog, 10);
    if (accepted)
        last_read_ = now;
}

// Brings every widget in line with the image before the first tick. Image 1 has no live values and
// gets dashes and a disabled button; for image 0 the poll lists are resolved and the held and
// polled copies are made equal, so that old landing data is not mistaken for a change.
void TKX2Frame_PrfNet_Pos::on_show()
{
    const int image = this->image();
    pos_mode->select();
    for (Kx2fb_combo* c : {profile_one, profile_tab, rounding_one, rounding_tab})
        c->select();
    layout_mode();
    show_rounding();
    for (auto& e : edits_)
        e->show_value();
    num_set = w16(image, OFF_SATZANW) & BLOCK_BITS;
    pos_num_set->show_value();
    KX2prfnet_pos_group_programs(image);
    KX2fb_refresh_io_panels();
    if (image == 1) {
        for (QLabel* l :
             {Panel_pos_mode_fb_dat, Panel_pos_one_mis_dat, Panel_pos_tab_mis_dat, Panel_pos_one_error_dat,
              Panel_pos_tab_error_dat, Panel_velocity_actual_value_one_dat, Panel_velocity_actual_value_tab_dat})
            ui_set_caption(l, QString::fromUtf8(KX2FB_DASH5));
        for (QLabel* l : {Panel_pos_num_dat, Panel_mdi_mod_dat, Panel_pos_prog_num})
            ui_set_caption(l, QStringLiteral("---"));
        SpeedButton_prf_pos_ass_relativ->setText(QStringLiteral("Ass/Rel"));
        SpeedButton_prf_pos_ass_relativ->setEnabled(false);
    } else {
        if (bus_active()) {
            // Both lists are resolved whatever the current mode, because the mode can change while
            // the page is open and poll() then switches lists at once.
            KX2page_resolve(list_mdi, 14);
            KX2page_resolve(list_prog, 10);
            table_poll.resolve();
        }
        {
            std::lock_guard<std::mutex> g(kx2::L().data_lock);
            // The polled SATZANW starts as the image's: a value taken over is always
            // one the drive reported.
            std::memcpy(KX2page_landing(OFF_SATZANW), KX2page_image(0).raw + OFF_SATZANW, 2);
            std::memcpy(&KX2rt.prf_803_l, &KX2rt.prf_803, 2);
            // Mdi Mod is taken whole as well: its polled copy starts as the held word, so
            // the first refresh takes only what the drive answers next.
            std::memcpy(&KX2rt.prf_804_l, &KX2rt.prf_804, 2);
            std::memcpy(&KX2rt.prf_237_l, &KX2rt.prf_237, 2);
            // These three are copied the opposite way, from landing to held: they are measured
            // values with nothing to protect, so the latest polled number is the one to show.
            std::memcpy(&KX2rt.prf_88, &KX2rt.prf_88_l, 4);
            std::memcpy(&KX2rt.position_error, &KX2rt.position_error_l, 4);
            std::memcpy(&KX2rt.prf_128, &KX2rt.prf_128_l, 4);
            // Without this the first table comparison in refresh() could take old landing bytes
            // over the records held in the image.
            std::memcpy(KX2page_landing(KX2MDB_TABLE_OFFSET), KX2page_image(0).raw + KX2MDB_TABLE_OFFSET,
                        KX2MDB_TABLE_BYTES);
        }
        // The first refresh shows the block number again.
        shown_block_ = std::uint16_t(~num_set & BLOCK_BITS);
        const std::uint16_t aktsatz = KX2rt_get<std::uint16_t>(&KX2rt.prf_803);
        ui_set_caption(Panel_pos_mode_fb_dat, msg3(items_mode[(aktsatz & MDI_BIT) ? 1 : 0]));
        ui_set_caption(Panel_pos_prog_num, QString::number(aktsatz & BLOCK_BITS));
        ui_set_caption(Panel_pos_num_dat, QString::number(KX2rt_get<std::uint16_t>(&KX2rt.prf_237)));
        // Starts equal to the held number, so the table's timer repaints only for a block change
        // that happens after the page is shown.
        seen_pos_number_ = KX2rt_get<std::uint16_t>(&KX2rt.prf_237);
        const QString pos = QString::number(KX2rt_get<std::int32_t>(&KX2rt.prf_88));
        const QString error = QString::number(KX2rt_get<std::int32_t>(&KX2rt.position_error));
        const QString velocity = QString::number(KX2rt_get<std::int32_t>(&KX2rt.prf_128));
        ui_set_caption(Panel_pos_one_mis_dat, pos);
        ui_set_caption(Panel_pos_tab_mis_dat, pos);
        ui_set_caption(Panel_pos_one_error_dat, error);
        ui_set_caption(Panel_pos_tab_error_dat, error);
        ui_set_caption(Panel_velocity_actual_value_one_dat, velocity);
        ui_set_caption(Panel_velocity_actual_value_tab_dat, velocity);
        show_mdi_mod();
    }
    table->Timer_chk->start();
}

// Sets every language-dependent text. The titles, combo items and button text need no bus, while
// the parameter labels are set only when it is active. AKTSATZ labels two rows and SATZANW two
// controls, each time with the bit range that the row stands for.
void TKX2Frame_PrfNet_Pos::on_texts()
{
    const int image = this->image();
    GroupBox_singola_quota->setTitle(msg3(txt_mdi));
    GroupBox_tabella_quote->setTitle(msg3(txt_prog));
    GroupBox_table->setTitle(msg3(txt_table));
    for (Kx2fb_combo* c : {pos_mode, profile_one, profile_tab, rounding_one, rounding_tab})
        c->fill();
    SpeedButton_prf_pos_ass_relativ->setText(QStringLiteral("Ass/Rel"));
    if (image == 0)
        show_mdi_mod();  // the drive's choice, named in the new language
    if (bus_active()) {
        pos_mode->label_text(image, txt_satzanw_mode);
        void* satzanw = KX2page_image(image).raw + OFF_SATZANW;
        utxgraph_set_par_index_text(satzanw, FlowPanel_pos_num_set, "SATZANW [b0..9]", nullptr, image);
        utxgraph_set_par_index_text(&KX2rt.prf_803, FlowPanel_pos_num, "AKTSATZ [b0..9]", nullptr, image);
        utxgraph_set_par_index_text(&KX2rt.prf_803, Panel_pos_mode_fb, "AKTSATZ [b15]", nullptr, image);
        rounding_one->label_text(image, kx2text::rounding_mode);
        rounding_tab->label_text(image, kx2text::rounding_mode);
        profile_one->label(image);
        profile_tab->label(image);
        for (auto& e : edits_)
            e->set_caption_par(image);
        const std::pair<void*, Upanel*> labels[] = {
            {&KX2rt.prf_804, Panel_mdi_mod_str},
            {&KX2rt.prf_88, Panel_pos_one_mis_str},
            {&KX2rt.prf_88, Panel_pos_tab_mis_str},
            {&KX2rt.position_error, Panel_pos_one_error_str},
            {&KX2rt.position_error, Panel_pos_tab_error_str},
            {&KX2rt.prf_128, Panel_velocity_actual_value_one_str},
            {&KX2rt.prf_128, Panel_velocity_actual_value_tab_str},
            {&KX2rt.prf_237, Panel_pos_num_str},
        };
        for (const auto& [var, panel] : labels)
            utxgraph_set_par_label(var, panel, image);
    }
    table->repaint();
    // The captions decide how high the rows are.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The argument is ignored and the state is read from the application data. The edits have to be
// updated before the block number field, which copies its colours and enabled state from the speed
// edit.
void TKX2Frame_PrfNet_Pos::on_edit_state(std::uint8_t)
{
    if (!bus_active())
        return;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    for (Kx2fb_combo* c : {pos_mode, profile_one, profile_tab, rounding_one, rounding_tab})
        c->set_state(e);
    utxgraph_set_par_state(&KX2rt.prf_804, SpeedButton_prf_pos_ass_relativ, e);
    for (auto& f : edits_)
        f->set_state_color(e);
    // The block number has no parameter of its own: it looks and acts as the velocity.
    ui_set_font_color(FlowPanel_pos_num_set, ui_font_color(pos_speed->host()));
    ui_set_font_color(pos_num_set->memo, ui_font_color(pos_speed->memo()));
    const bool on = pos_speed->memo()->isEnabled();
    pos_num_set->memo->setEnabled(on);
    pos_num_set->updown->setEnabled(on);
    // The mode field of the first record in image 0 stands in for the whole table when its state
    // is set, whichever image the page shows.
    table->set_state(e, KX2page_image(0).raw + KX2mdb_table_offset(0, REC_MODE));
}

// The node is not used. The page is created without a parent widget, so whoever receives the
// pointer has to place it or delete it.
Vpage* KX2prfnet_pos_make(const _Page_Node*, int image) { return new TKX2Frame_PrfNet_Pos(image); }
