// Profidrive telegram mapping editor.
#include "kx2/fieldbus/KX2Formx_PrfNet_Map.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "core/Linkedit.h"
#include "core/Messaggi.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "platform/Uix.h"

// The open editor, or null. The free functions below work on this form, so they do nothing when no
// editor is open.
TKX2Form_PrfNet_Map* KX2Form_PrfNet_Map = nullptr;

namespace {

Msg3 txt_caption = {"Mappatura custom", "Custom map", "Map personnalis\u00e9e"};
Msg3 txt_length = {"Lunghezza", "Lenght", "Taille"};
Msg3 txt_close = {"Chiudi", "Close", "Fermer"};
Msg3 txt_send = {"Invia", "Send", "Envoyer"};
Msg3 txt_default = {"Carica Default", "Load Default", "Charger par D\u00e9faut"};
Msg3 txt_attention = {"Attenzione", "Attention", "Attention"};
Msg3 txt_not_writable = {
    "La mappatura non pu\u00f2 essere inviata: il drive \u00e8 abilitato o controllato dal master del bus.",
    "The map cannot be sent: the drive is enabled or controlled by the fieldbus master.",
    "La map ne peut pas \u00eatre envoy\u00e9e : le variateur est activ\u00e9 ou command\u00e9 par le ma\u00eetre du bus."};

// Pixel widths of the object grid's columns: position, object index, name and size.
const std::vector<int> object_columns = {36, 50, 166, 40};
constexpr int ROW_HEIGHT = 18;

// The row is an index into the Profinet template, as kept in _Map_Obj::row; it is not a grid row
// and is not range-checked here.
const _Obj_Rec& profinet_row(int row) { return KX2bus_dicts[KX2_DICT_PROFINET].tpl[row]; }

TKX2Grid* make_grid(QWidget* parent, const char* name, const std::vector<int>& widths, int rows)
{
    auto* g = new TKX2Grid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setColumnWidths(widths);
    g->setRowHeight(ROW_HEIGHT);
    g->setRowCount(rows);
    g->setFont(ui_arial_px(13));
    // The size is fixed from the columns, row height and row count set above. Anyone who changes
    // the row count later must fix the size again, as FormShow() does for the object grids.
    g->setFixedSize(g->sizeHint());
    return g;
}

QScrollArea* grid_scroll(QWidget* parent, TKX2Grid* grid)
{
    auto* area = new QScrollArea(parent);
    area->setWidget(grid);
    area->setWidgetResizable(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Horizontal scrolling is off, so the area must hold the full grid width, the bar that is
    // always shown and both frame edges: 300 + 16 + 2 * 1 = 318 pixels.
    area->setFixedWidth(grid->width() + area->verticalScrollBar()->sizeHint().width() + 2 * area->frameWidth());
    area->setMinimumHeight(120);
    return area;
}

QPushButton* tool_button(QWidget* parent, const char* name, QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setFixedSize(34, 30);
    return b;
}

QLabel* value_panel(QWidget* parent, const char* name, int width)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedWidth(width);
    l->setFont(ui_arial_px(14));
    return l;
}

}  // namespace

// Builds both halves of the editor over a private copy of the map. The cells stay blank until
// FormShow() has built the object lists and set `shown`.
TKX2Form_PrfNet_Map::TKX2Form_PrfNet_Map(QWidget* owner, int img)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      image(std::uint8_t(img == 1 ? 1 : 0))
{
    setObjectName(QStringLiteral("KX2Form_PrfNet_Map"));
    setModal(true);
    setSizeGripEnabled(true);
    resize(724, 666);
    // The working copy: the image's map, each list valid and counted.
    link_commit_edit(&map, KX2page_image(image).raw + KX2PRF_MAP_OFFSET, sizeof map);
    KX2prfnet_map_open(map);
    // Both sides are bound to `map`, so what the buttons change through side[s] is what Send later
    // commits.
    KX2prfnet_map_bind(side[0], map, true);
    KX2prfnet_map_bind(side[1], map, false);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(6, 6, 6, 6);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    split->setChildrenCollapsible(false);
    rows->addWidget(split, 1);
    // Side 0 holds the setpoints, side 1 the actual values. Both get the same layout and handlers
    // and differ in names and data only.
    for (int s = 0; s < 2; ++s) {
        const bool set = s == 0;
        auto* box = new QGroupBox(split);
        box->setObjectName(QString::fromLatin1(set ? "GroupBox_MapSet" : "GroupBox_MapMis"));
        box->setFont(ui_arial_px(15, true));
        ui_set_font_color(box, CL_NAVY);
        split->addWidget(box);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(6, 14, 6, 6);
        auto* h = new QHBoxLayout;
        v->addLayout(h, 1);
        // One row more than the objects, for the title. FormShow() sets the count again once the
        // lists are built.
        TKX2Grid* all = make_grid(box, set ? "StringGrid_AllParSet" : "StringGrid_AllParMis", object_columns,
                                  int(side[s].objs.size()) + 1);
        TKX2Grid* mapped = make_grid(box, set ? "StringGrid_MapParSet" : "StringGrid_MapParMis", KX2prfnet_map_columns,
                                     KX2PRF_MAP_ROWS);
        h->addWidget(grid_scroll(box, all));
        auto* buttons = new QVBoxLayout;
        QPushButton* right =
            tool_button(box, set ? "BitBtn_MapSet_Right" : "BitBtn_MapMis_Right", QStyle::SP_ArrowRight);
        QPushButton* def = tool_button(box, set ? "BitBtn_MapSet_def" : "BitBtn_MapMis_def", QStyle::SP_BrowserReload);
        QPushButton* up = tool_button(box, set ? "BitBtn_MapSet_Up" : "BitBtn_MapMis_Up", QStyle::SP_ArrowUp);
        QPushButton* dw = tool_button(box, set ? "BitBtn_MapSet_Dw" : "BitBtn_MapMis_Dw", QStyle::SP_ArrowDown);
        QPushButton* canc =
            tool_button(box, set ? "BitBtn_MapSet_Canc" : "BitBtn_MapMis_Canc", QStyle::SP_DialogDiscardButton);
        buttons->addStretch(1);
        for (QPushButton* b : {right, def, up, dw, canc})
            buttons->addWidget(b);
        buttons->addStretch(1);
        h->addLayout(buttons);
        h->addWidget(grid_scroll(box, mapped));
        h->addStretch(1);
        auto* len = new QHBoxLayout;
        v->addLayout(len);
        auto* caption = new Upanel(box);
        caption->setObjectName(QString::fromLatin1(set ? "Panel_LenMapSet_str" : "Panel_LenMapMis_str"));
        caption->setFont(ui_arial_px(14));
        caption->setFixedSize(120, 26);
        QLabel* now = value_panel(box, set ? "Panel_LenMapSet_dat" : "Panel_LenMapMis_dat", 60);
        QLabel* max = value_panel(box, set ? "Panel_LenMaxSet_dat" : "Panel_LenMaxMis_dat", 80);
        len->addWidget(caption);
        len->addWidget(now);
        len->addWidget(max);
        len->addStretch(1);

        // `s` is captured by value because the loop variable is gone by the time the grid paints
        // or a button is clicked.
        all->setDrawCell([this, s](QPainter& p, int col, int row, const GRect& r, bool selected) {
            draw_object_cell(s, p, col, row, r, selected);
        });
        mapped->setDrawCell([this, s](QPainter& p, int col, int row, const GRect& r, bool selected) {
            if (shown)
                KX2prfnet_draw_map_cell(p, side[s].list(), col, row, r, selected, true);
        });
        connect(right, &QPushButton::clicked, this, [this, s] { insert(s); });
        connect(def, &QPushButton::clicked, this, [this, s] { load_default(s); });
        connect(up, &QPushButton::clicked, this, [this, s] { move_up(s); });
        connect(dw, &QPushButton::clicked, this, [this, s] { move_down(s); });
        connect(canc, &QPushButton::clicked, this, [this, s] { remove(s); });
        // The local pointers are kept under each side's own member names, which FormShow(),
        // show_length() and the text function rely on.
        if (set) {
            GroupBox_MapSet = box;
            StringGrid_AllParSet = all;
            StringGrid_MapParSet = mapped;
            BitBtn_MapSet_Right = right;
            BitBtn_MapSet_def = def;
            BitBtn_MapSet_Up = up;
            BitBtn_MapSet_Dw = dw;
            BitBtn_MapSet_Canc = canc;
            Panel_LenMapSet_str = caption;
            Panel_LenMapSet_dat = now;
            Panel_LenMaxSet_dat = max;
        } else {
            GroupBox_MapMis = box;
            StringGrid_AllParMis = all;
            StringGrid_MapParMis = mapped;
            BitBtn_MapMis_Right = right;
            BitBtn_MapMis_def = def;
            BitBtn_MapMis_Up = up;
            BitBtn_MapMis_Dw = dw;
            BitBtn_MapMis_Canc = canc;
            Panel_LenMapMis_str = caption;
            Panel_LenMapMis_dat = now;
            Panel_LenMaxMis_dat = max;
        }
    }
    auto* bottom = new QHBoxLayout;
    rows->addLayout(bottom);
    BitBtn_invia = new QPushButton(this);
    BitBtn_invia->setObjectName(QStringLiteral("BitBtn_invia"));
    BitBtn_close = new QPushButton(this);
    BitBtn_close->setObjectName(QStringLiteral("BitBtn_close"));
    for (QPushButton* b : {BitBtn_invia, BitBtn_close}) {
        b->setFont(ui_arial_px(14, true));
        b->setMinimumSize(110, 30);
    }
    BitBtn_invia->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    BitBtn_close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    bottom->addStretch(1);
    bottom->addWidget(BitBtn_invia);
    bottom->addWidget(BitBtn_close);
    connect(BitBtn_invia, &QPushButton::clicked, this, [this] { BitBtn_inviaClick(); });
    // Close only ends the dialog; it never sends.
    connect(BitBtn_close, &QPushButton::clicked, this, &QDialog::accept);
    // Send follows the drive's state while the editor is open.
    Timer_state = new QTimer(this);
    Timer_state->setInterval(100);
    connect(Timer_state, &QTimer::timeout, this, [this] { update_send(); });
    // Gives Send its proper state before the timer, started in showEvent(), first fires.
    update_send();
}

TKX2Form_PrfNet_Map::~TKX2Form_PrfNet_Map()
{
    // Leaves the pointer alone if it already names another editor.
    if (KX2Form_PrfNet_Map == this)
        KX2Form_PrfNet_Map = nullptr;
}

void TKX2Form_PrfNet_Map::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs once per editor, so showing it again keeps the edits and the selected rows.
    if (!shown)
        FormShow();
    Timer_state->start();
}

void TKX2Form_PrfNet_Map::FormShow()
{
    // The text and list functions below act on the global form, so it is pointed at this one for
    // the two calls. Afterwards an editor that was already registered gets its place back; if
    // there was none, this one stays registered.
    TKX2Form_PrfNet_Map* const open = KX2Form_PrfNet_Map;
    KX2Form_PrfNet_Map = this;
    KX2prfnet_map_set_texts();
    // Must come before the loop, which takes the grid row counts from the rebuilt object lists.
    KX2prfnet_map_build_lists();
    KX2Form_PrfNet_Map = open ? open : this;
    for (int s = 0; s < 2; ++s) {
        show_length(s);
        (s == 0 ? Panel_LenMaxSet_dat : Panel_LenMaxMis_dat)
            ->setText(QStringLiteral("Max: ") + QString::number(side[s].max_length));
        // With 40 objects the grid gets 41 rows, counting the title. Its size was fixed for the
        // old count, so it is fixed again to let the scroll area reach the last row.
        objects_grid(s)->setRowCount(int(side[s].objs.size()) + 1);
        objects_grid(s)->setFixedSize(objects_grid(s)->sizeHint());
        map_grid(s)->setRowCount(KX2PRF_MAP_ROWS);
        // Row 0 is the title, so row 1 is the first entry.
        objects_grid(s)->setSelectedRow(1);
        map_grid(s)->setSelectedRow(1);
    }
    update_send();
    // Set only now that lists and sizes agree; until then the cell painters return early. The
    // repaints after it fill in the cells that were left blank.
    shown = true;
    repaint_side(0);
    repaint_side(1);
}

// The label does not follow side[s].length by itself; call this after each change to it.
void TKX2Form_PrfNet_Map::show_length(int s)
{
    (s == 0 ? Panel_LenMapSet_dat : Panel_LenMapMis_dat)->setText(QString::number(side[s].length));
}

void TKX2Form_PrfNet_Map::repaint_side(int s)
{
    objects_grid(s)->update();
    map_grid(s)->update();
}

// Sorts out the cell kinds in turn: title row, position column, rows past the list, then object
// data. The order matters, since row 0 has no object and must be gone before row - 1 is used as an
// index.
void TKX2Form_PrfNet_Map::draw_object_cell(int s, QPainter& p, int col, int row, const GRect& r, bool selected)
{
    if (!shown)
        return;
    if (row == 0) {
        KX2prfnet_draw_title_cell(p, col, r);
        return;
    }
    if (col == 0) {
        KX2prfnet_draw_position_cell(p, r, row);
        return;
    }
    const KX2prfnet_map_side& sd = side[s];
    // Grid row 1 shows objs[0]. With 40 objects row 40 is the last valid one, and row 41 would
    // read past the end.
    if (row - 1 >= int(sd.objs.size()))
        return;
    const _Map_Obj& o = sd.objs[std::size_t(row - 1)];
    const _Obj_Rec& rec = profinet_row(o.row);
    if (!selected)
        p.fillRect(QRect(r.left, r.top, r.width(), r.height()), Qt::white);
    QString text;
    if (col == 1) {
        text = QString::number(rec.index);
    } else if (col == 2) {
        const char* name = rec.name[set_language()];
        // An object may have no name in the current language; its cell is then empty.
        text = name ? QString::fromUtf8(name) : QString();
    } else {
        text = QString::number(obj_size(rec.attribute));
    }
    KX2prfnet_draw_data_text(p, r, text, o.mapped != 0, selected, col == 2 ? 0 : 1);
}

void TKX2Form_PrfNet_Map::insert(int s)
{
    KX2prfnet_map_side& sd = side[s];
    int row = -1;
    // Grid rows count from 1 and list entries from 0, so selected row 3 is passed as entry 2. On
    // success `row` is used directly as the grid row to select.
    const KX2prfnet_insert r =
        KX2prfnet_map_insert(sd, objects_grid(s)->selectedRow() - 1, map_grid(s)->selectedRow() - 1, &row);
    if (r == KX2prfnet_insert::done) {
        show_length(s);
        map_grid(s)->setSelectedRow(row);
        repaint_side(s);
    } else if (r == KX2prfnet_insert::overflow && s == 0) {
        ui_message_box(this, QStringLiteral("Buf overflow, Max: ") + QString::number(sd.max_length),
                       QStringLiteral("Attenzione"), UI_ICON_WARNING, UI_OK);
    }
}

// Replaces one side's list after the user agrees. The defaults land in the working copy only and
// reach the image or drive with Send.
void TKX2Form_PrfNet_Map::load_default(int s)
{
    if (ui_message_box(this, msg3(txt_default) + "?", msg3(txt_attention), UI_ICON_QUESTION, UI_YES_NO) != UI_ID_YES)
        return;
    KX2prfnet_map_load_default(side[s]);
    show_length(s);
    KX2prfnet_map_mark(side[0]);
    KX2prfnet_map_mark(side[1]);
    repaint_side(s);
}

void TKX2Form_PrfNet_Map::move_up(int s) { move(s, &KX2prfnet_map_up); }

void TKX2Form_PrfNet_Map::move_down(int s) { move(s, &KX2prfnet_map_down); }

// Shared by both directions; `step` is the list function that does the swap.
void TKX2Form_PrfNet_Map::move(int s, bool (*step)(KX2prfnet_map_side&, int, int*))
{
    int row = -1;
    if (step(side[s], map_grid(s)->selectedRow() - 1, &row))
        repaint_side(s);
    // Kept apart from the repaint test: `row` stays -1 unless the step sets it, and the selection
    // then stays where it was.
    if (row >= 1)
        map_grid(s)->setSelectedRow(row);
}

void TKX2Form_PrfNet_Map::remove(int s)
{
    if (!KX2prfnet_map_delete(side[s], map_grid(s)->selectedRow() - 1))
        return;
    show_length(s);
    // The object grid is repainted too, because it draws mapped objects differently from unmapped
    // ones.
    repaint_side(s);
}

void TKX2Form_PrfNet_Map::update_send() { BitBtn_invia->setEnabled(send_allowed()); }

bool TKX2Form_PrfNet_Map::send_allowed() const
{
    // Image 1 is not the connected drive's, so no drive state can forbid the change.
    if (image != 0)
        return true;
    const std::uint8_t e = Qx.kx2.app.edit_state;
    // The setpoint count field stands for the whole map in this test.
    if (!utxgraph_par_writable(KX2page_image(0).raw + KX2PRF_MAP_SET_COUNT, e))
        return false;
    // The telegram is the fieldbus master's while it controls the drive.
    return (e & 0x08) || !(KX2com_get_status().master & 0x02);
}

// Commits the working copy to the image and, for image 0, also writes it to the drive. The editor
// stays open afterwards, so further edits can be sent again.
void TKX2Form_PrfNet_Map::BitBtn_inviaClick()
{
    // The drive's state may have changed since the button was drawn.
    if (!send_allowed()) {
        BitBtn_invia->setEnabled(false);
        ui_message_box(this, msg3(txt_not_writable), msg3(txt_attention), UI_ICON_WARNING, UI_OK);
        return;
    }
    std::uint8_t* raw = KX2page_image(image).raw;
    // Both lists and their counts go over in one commit, so the image does not hold a new list
    // with an old count. It must precede the writes below, which are given addresses inside the
    // image.
    link_commit_edit(raw + KX2PRF_MAP_OFFSET, &map, sizeof map);
    if (image != 0)
        return;
    // The polled copy too: the custom map page would otherwise take the map read before
    // back into image 0 until the drive's answer to its next read comes.
    link_commit_edit(KX2page_landing(KX2PRF_MAP_OFFSET), &map, sizeof map);
    // Each list is handed over before its count, so the count is written only after the entries it
    // covers. Lists go as blocks with their size in bytes, counts as single parameters.
    KX2com_write_block_store(raw + KX2PRF_MAP_SET_LIST, sizeof map.setpoint);
    KX2com_write_par_cfg(raw + KX2PRF_MAP_SET_COUNT);
    KX2com_write_block_store(raw + KX2PRF_MAP_ACT_LIST, sizeof map.actual);
    KX2com_write_par_cfg(raw + KX2PRF_MAP_ACT_COUNT);
    // The hook may be unset; the function then returns without waiting.
    if (KX2page_main.wait_send)
        KX2page_main.wait_send(1);
}

// Returns only when the user closes the editor, since exec() runs its own event loop. The form is
// owned here and deleted afterwards, so no pointer to it may be kept beyond this call.
void KX2prfnet_map_edit(QWidget* owner, int image)
{
    auto* form = new TKX2Form_PrfNet_Map(owner, image);
    // Set before exec(), so that the free functions find the form during its whole run.
    KX2Form_PrfNet_Map = form;
    form->exec();
    delete form;
    KX2Form_PrfNet_Map = nullptr;
}

// Rewrites the captions, button texts and tool tips in the current language without touching the
// map or the lists.
void KX2prfnet_map_set_texts()
{
    TKX2Form_PrfNet_Map* f = KX2Form_PrfNet_Map;
    if (!f)
        return;
    f->setWindowTitle(msg3(txt_caption));
    f->GroupBox_MapSet->setTitle(msg3(kx2text::map_set));
    f->GroupBox_MapMis->setTitle(msg3(kx2text::map_act));
    f->Panel_LenMapSet_str->setCaption(msg3(txt_length));
    f->Panel_LenMapMis_str->setCaption(msg3(txt_length));
    f->BitBtn_close->setText(msg3(txt_close));
    f->BitBtn_invia->setText(msg3(txt_send));
    f->BitBtn_MapSet_def->setToolTip(msg3(txt_default));
    f->BitBtn_MapMis_def->setToolTip(msg3(txt_default));
}

void KX2prfnet_map_build_lists()
{
    TKX2Form_PrfNet_Map* f = KX2Form_PrfNet_Map;
    if (!f)
        return;
    for (KX2prfnet_map_side& s : f->side) {
        // The list is replaced as a whole, so its mapped marks have to be worked out again right
        // after.
        s.objs = KX2prfnet_map_objects(s.setpoint);
        KX2prfnet_map_mark(s);
    }
}

namespace {

// Replaces one side's list in the open editor. A null list or no open editor leaves everything
// unchanged.
void load_list(int s, const std::uint16_t* list, int n)
{
    TKX2Form_PrfNet_Map* f = KX2Form_PrfNet_Map;
    if (!f || !list)
        return;
    KX2prfnet_map_side& sd = f->side[s];
    // A negative n gives an empty list, and one above KX2PRF_MAP_ENTRIES is cut to that limit,
    // which keeps the copy inside the side's array.
    n = std::clamp(n, 0, KX2PRF_MAP_ENTRIES);
    // Clears the whole list first so no old entries remain behind a shorter new one. For the same
    // reason `list` must not point into this side's own list: it would be zeroed before the copy.
    std::fill(sd.list(), sd.list() + KX2PRF_MAP_ENTRIES, std::uint16_t(0));
    std::copy(list, list + n, sd.list());
    sd.count() = std::uint16_t(n);
    // Length and marks are derived from the list, so both are renewed after it has changed.
    sd.length = KX2prfnet_map_length(sd.list(), KX2PRF_MAP_ENTRIES);
    KX2prfnet_map_mark(sd);
}

}  // namespace

// Both loaders change the editor's working copy only; nothing reaches the image or the drive
// before Send.
void KX2prfnet_map_load_set(const std::uint16_t* list, int n) { load_list(0, list, n); }
void KX2prfnet_map_load_act(const std::uint16_t* list, int n) { load_list(1, list, n); }
