// Shared parts of the KX2 parameter pages.
#include "kx2/pages/Kx2page.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <algorithm>
#include <cstring>
#include <vector>
#include <mutex>

#include "controls/Descpage.h"
#include "controls/Pagestyle.h"
#include "core/Clock.h"
#include "core/Linkedit.h"
#include "link/Comx.h"
#include "model/Kx2size.h"
#include "platform/Uix.h"

using kx2::A;
using kx2::L;

namespace {
QFont arial(int pixels, bool bold = false) { return ui_arial_px(pixels, bold); }

// The cast is unchecked: the group must already have a column layout.
QVBoxLayout* rows_of(QGroupBox* box) { return static_cast<QVBoxLayout*>(box->layout()); }

}  // namespace

KX2page_main_hooks KX2page_main;

// The position in the table equals the number in brackets, so the entries must stay in this order.
Msg3 KX2page_control_modes[5] = {
    {"[0]Velocit\u00e0", "[0]Speed", "[0]Vitesse"},
    {"[1]Coppia", "[1]Torque", "[1]Couple"},
    {"[2]Asse Elettrico", "[2]Electric Axis", "[2]Axe \u00c9lectrique"},
    {"[3]Posizionatore", "[3]Position", "[3]Positionneur"},
    {"[4]Camma Elettr.", "[4]Electr. Cam", "[4]Cam \u00c9lectrique"},
};

const char* KX2page_class_name(unsigned line, unsigned voltage_class)
{
    static const char* const names[2][2] = {{"60 V", "60 V"}, {"230 V", "460 V"}};
    return names[line == 0 ? 0 : 1][voltage_class & 1u];
}

QString KX2page_voltage_text(int image, const char* unknown)
{
    const unsigned cls = KX2page_voltage_class(image);
    if (cls >= 2)
        return QString::fromUtf8(unknown);
    return QString::fromUtf8(KX2page_class_name(KX2page_line(), cls)) + QStringLiteral(" ");
}

const char* KX2page_size_name(int image)
{
    // Image byte 1 is an index into the active size table. Null comes back when no table is active
    // or the index is past its end, so callers must test the result before they show it.
    const std::uint8_t s = KX2page_image(image).raw[1];
    if (!KX2size_active.table || s >= KX2size_active.count)
        return nullptr;
    return KX2size_active.table[s].name;
}

std::uint16_t KX2page_bus_type(int image) { return image == 1 ? KX2get_bus_type(1) : A().bus_type[0]; }

bool KX2page_refresh_allowed() { return page_refresh_allowed(Vpage::KX2); }

void KX2page_poll(const _Obj_Item* list, std::uint16_t count, std::uint32_t& last_request, int selector,
                  std::uint32_t spacing)
{
    const std::uint32_t now = std::uint32_t(clock_now_ms());
    // The unsigned difference stays right when the 32-bit clock wraps: from 0xFFFFFFF0 to
    // 0x00000010 counts as 32 ms. A gap exactly equal to the spacing still waits.
    if (std::uint32_t(now - last_request) <= spacing)
        return;
    // The time is noted only when the request was accepted, so a refused one is tried again at the
    // next call instead of after a full spacing. A negative selector means the dictionary of the
    // connected drive's bus.
    if (KX2com_read_obj_list(list, count, selector >= 0 ? std::uint8_t(selector) : KX2get_bus_dict(A().bus_type[0])))
        last_request = now;
}

void KX2page_resolve(_Obj_Item* list, std::uint16_t count)
{
    // The link thread reads the entries of a pending list when its reply comes: the
    // entries change under its lock, but the lookup (which may show a message box) runs
    // on a copy outside it.
    std::vector<_Obj_Item> copy(list, list + count);
    KX2get_bus_ob_list(copy.data(), count);
    std::lock_guard<std::mutex> g(L().data_lock);
    std::copy(copy.begin(), copy.end(), list);
}

QString KX2page_hex_word(std::uint16_t word) { return parctl_hex_word(word); }

std::uint16_t KX2page_set_bit(int image, std::size_t offset, unsigned bit, bool on)
{
    // This points into the image itself, so the change takes effect there at once; the new word is
    // returned for display. Setting bit 3 of 0x0001 gives 0x0009, and clearing it gives 0x0001
    // again. Bits from 16 up would be lost in the cast.
    std::uint16_t* w = KX2page_field16(image, offset);
    *w = std::uint16_t(on ? (*w | (1u << bit)) : (*w & ~(1u << bit)));
    return *w;
}

bool KX2page_take_field(std::size_t offset, std::size_t size)
{
    // Works on image 0 only, with the offset in bytes from its start. Any size other than 1 is
    // taken as a 16-bit field.
    return link_take_value(KX2page_image(0).raw + offset, KX2page_landing(offset), size == 1 ? 1 : 2);
}

void KX2main_get_edit_state3(std::uint8_t e, std::uint8_t& a, std::uint8_t& b, std::uint8_t& c, std::uint32_t& ca,
                             std::uint32_t& cb, std::uint32_t& cc)
{
    if (Qx.kx2.cur_image != 0) {
        a = b = c = 1;
        ca = cb = cc = CL_WINDOWTEXT;
        return;
    }
    if (!(e & 1)) {
        a = b = c = 0;
        ca = cb = cc = CL_GRAY;
        return;
    }
    c = 1;
    // Bit 2 counts only together with bit 1: state 3 gives 0, 1, 1, state 7 gives 0, 0, 1, and
    // state 5 gives 1, 1, 1.
    if (e & 2) {
        a = 0;
        b = (e & 4) ? 0 : 1;
    } else {
        a = b = 1;
    }
    ca = a ? CL_WINDOWTEXT : CL_GRAY;
    cb = b ? CL_WINDOWTEXT : CL_GRAY;
    cc = CL_WINDOWTEXT;
}

void KX2main_get_edit_state(std::uint8_t e, std::uint8_t& a, std::uint8_t& b, std::uint32_t& ca, std::uint32_t& cb)
{
    if (Qx.kx2.cur_image != 0) {
        a = b = 1;
        ca = cb = CL_WINDOWTEXT;
        return;
    }
    b = e & 1;
    // State 1 turns both flags on, state 3 only the second, and state 2 neither, because bit 0 is
    // required for both.
    a = (e & 1) && !(e & 2);
    ca = a ? CL_WINDOWTEXT : CL_GRAY;
    cb = b ? CL_WINDOWTEXT : CL_GRAY;
}

// ---- frame -------------------------------------------------------------------------------

TKX2Frame_page::TKX2Frame_page(int img, int width, int height, int panel_width, int panel_height,
                               const char* group_name, Msg3& title)
    : Vpage(img, Vpage::KX2), image(std::uint8_t(img == 1 ? 1 : 0)), title_(title)
{
    // Also fills in `group`, which set_texts, finish_layout and the pages' own rows rely on, so it
    // has to run before any of them.
    Panel_frm = kx2style_frame(this, width, height, panel_width, panel_height, group_name, &group);
}

void TKX2Frame_page::show_values()
{
    // While the guard lives the page counts as being filled, so handlers that check for this don't
    // treat the values written by on_show as user input.
    Filling guard(this);
    on_show();
}

void TKX2Frame_page::set_texts()
{
    Filling guard(this);
    group->setTitle(QString::fromUtf8(title_[set_language()]));
    on_texts();
}

TKX2Frame_page::~TKX2Frame_page()
{
    // The edits delete their memos and up-downs while the panels still exist.
    edits.clear();
}

// The height comes before the width here, and both are taken from the inner panel rather than from
// the page widget.
_Page_Size TKX2Frame_page::page_size() const { return {Panel_frm->height(), Panel_frm->width(), 3}; }

void TKX2Frame_page::show_edits()
{
    for (auto& e : edits)
        e->show_value();
}

void TKX2Frame_page::caption_edits()
{
    for (auto& e : edits)
        e->set_caption_par(image);
}

void TKX2Frame_page::colour_edits(std::uint8_t edit_state)
{
    for (auto& e : edits)
        e->set_state_color(edit_state);
}

QGroupBox* TKX2Frame_page::add_group(QGroupBox* into, const char* name)
{
    QGroupBox* box = kx2style_group(into, name, 15);
    rows_of(into)->addWidget(box);
    return box;
}

Kx2Edit* TKX2Frame_page::add_edit(QGroupBox* into, const KX2page_edit_def& def, Kx2Edit::ChangeFn change)
{
    Upanel* panel = KX2page_row(into, def.panel, 15, 30);  // black, not the title's navy
    // The edit works on the image word at def.offset through a pointer, so the image must outlive
    // it. Note that the maximum is passed before the minimum.
    edits.push_back(std::make_unique<Kx2Edit>(panel, KX2page_field16(image, def.offset), image, def.max, def.min,
                                              def.decimals, def.width, 0, change));
    // The vector holds unique_ptrs, so this pointer stays valid when later edits make the vector
    // grow; it ends when the edits are cleared in the destructor.
    return edits.back().get();
}

KX2page_on_off TKX2Frame_page::add_on_off(QGroupBox* into, const char* row_name, const char* box_name,
                                          const char* on_off_name, const char* hex_name)
{
    KX2page_on_off r = KX2page_on_off_row(into, row_name, box_name, on_off_name, hex_name, 15);
    // KX2page_on_off_row builds the row, and its place at the end of the group's column is settled
    // here. A page that wants it elsewhere calls the builder itself and inserts the row.
    rows_of(into)->addWidget(r.row);
    return r;
}

bool KX2page_enter_key(const QEvent* e)
{
    // Event filters see events of every kind, so the type must be checked before the cast to a key
    // event below.
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(e)->key();
    // Qt reports the main key as Key_Return and the one on the keypad as Key_Enter.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

Upanel* KX2page_row(QWidget* into, const char* name, int pixels, int min_height)
{
    auto* panel = new Upanel(into);
    panel->setObjectName(QString::fromUtf8(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFont(arial(pixels));
    panel->setMinimumHeight(min_height);
    ui_set_font_color(panel, CL_BLACK);
    if (into->layout())
        into->layout()->addWidget(panel);
    return panel;
}

QFrame* KX2page_sunken(QWidget* parent, const char* name)
{
    auto* frame = new QFrame(parent);
    if (name)
        frame->setObjectName(QString::fromUtf8(name));
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return frame;
}

QLabel* KX2page_text_panel(QWidget* parent, const char* name, int min_width)
{
    QLabel* l = pagestyle_value_panel(parent, name, min_width);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

Upanel* KX2page_selector(QWidget* parent, const QString& name, QComboBox*& box, const QString& box_name, int width)
{
    auto* panel = new Upanel(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setMinimumHeight(28);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The combo is handed back through `box`; its position in the panel, and the panel's in the
    // parent, are left to the caller.
    box = new QComboBox(panel);
    box->setObjectName(box_name);
    box->setFixedWidth(width);
    return panel;
}

KX2page_on_off KX2page_on_off_row(QWidget* parent, const char* row_name, const char* box_name, const char* on_off_name,
                                  const char* hex_name, int pixels)
{
    KX2page_on_off r;
    QFrame* row = nullptr;
    QHBoxLayout* line = KX2page_box_row<QHBoxLayout>(parent, row_name, &row);
    row->setFont(arial(pixels));
    ui_set_font_color(row, CL_BLACK);
    r.row = row;
    r.box = new QCheckBox(row);
    r.box->setObjectName(QString::fromUtf8(box_name));
    // The stretch gives the check box all spare width, which keeps the state label and the
    // optional hex panel at the right edge.
    line->addWidget(r.box, 1);
    r.on_off = new QLabel(row);
    r.on_off->setObjectName(QString::fromUtf8(on_off_name));
    r.on_off->setMinimumWidth(34);
    line->addWidget(r.on_off);
    // A null name means a row without a hex panel; r.hex is then left as it was initialised.
    if (hex_name) {
        r.hex = pagestyle_value_panel(row, hex_name, 60);
        line->addWidget(r.hex);
    }
    return r;
}

void TKX2Frame_page::set_edit_state(std::uint8_t edit_state)
{
    // The edit state describes the connected drive, so a page on image 1 ignores it and keeps its
    // colours.
    if (image == 0)
        show_edit_state(edit_state);
}

void TKX2Frame_page::refresh_texts_first()
{
    // This outer guard spans all the steps, including the colouring, which has no guard of its
    // own; set_texts and show_values nest theirs inside it.
    Filling guard(this);
    set_texts();
    show_values();
    if (image == 0)
        set_edit_state(A().edit_state);
}

void TKX2Frame_page::run_timer(bool on)
{
    // A page without a polling timer leaves this null, and the call then does nothing.
    if (!Timer_com)
        return;
    if (on)
        Timer_com->start();
    else
        Timer_com->stop();
}

void TKX2Frame_page::finish_layout() { kx2style_finish(group); }

void TKX2Frame_page::fit_height() { kx2style_fit(this, Panel_frm); }

QGroupBox* TKX2Frame_page::add_frame_group(const char* name)
{
    QGroupBox* box = kx2style_group(Panel_frm, name, 15);
    // Goes into the frame panel's own layout, next to the titled main group, whereas add_group
    // nests a box inside an existing group.
    Panel_frm->layout()->addWidget(box);
    return box;
}

std::vector<Kx2Edit*> KX2page_edits(Vpage* page)
{
    // The page keeps ownership of the edits, so the pointers are good only while it exists. A null
    // page, or one of neither kind, gives an empty list.
    std::vector<Kx2Edit*> edits;
    if (auto* frame = qobject_cast<TKX2Frame_page*>(page)) {
        for (auto& e : frame->edits)
            edits.push_back(e.get());
    } else if (auto* d = dynamic_cast<Descpage*>(page)) {
        // The index counts rows, not edits, and rows without a 16-bit edit are skipped: the I2t
        // test page has its edits at rows 1, 2, 5 and 6, so it yields four.
        for (int i = 0; i < d->desc().row_count; ++i)
            if (Kx2Edit* e = d->edit<std::uint16_t>(i))
                edits.push_back(e);
    }
    return edits;
}
