// Shared parts of the fieldbus pages.
#include "kx2/fieldbus/Kx2fbpage.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QTabWidget>
#include <mutex>

#include "controls/Pagestyle.h"
#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Linkedit.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "model/Kx2rt.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

using kx2::L;

namespace {
// Provides the frame that fieldbus pages build on, together with free helpers for rows, tabs,
// timed list reads and guarded writes. The constructor makes the panel and its title group, the
// add methods then append captioned rows, boxes and combo boxes to a container, and finish_layout
// and fit_height close the layout. Combo boxes made by add_combo are kept in a shared list, which
// take_shared uses to refresh them after a polled value was taken. The timer drives tick and runs
// only for image 0, once start_timer is called.
QFont arial(int pixels, bool bold = false) { return ui_arial_px(pixels, bold); }
}  // namespace

QLabel* TKX2Frame_fbus::add_state_rows(Uimage*& diagram, Upanel*& state_caption, QLabel*& control_word,
                                       const char* control_name, QLabel*& status_word, const char* status_name)
{
    diagram = new Uimage(group);
    diagram->setObjectName(QStringLiteral("Image_block_control"));
    diagram->setMinimumSize(380, 330);
    diagram->setCenter(true);
    KX2fb_add_row(group, diagram);
    QLabel* state = add_value(group, "Panel_state_machine_str", "Panel_state_machine_dat", &state_caption);
    state->setMinimumWidth(200);
    QGroupBox* words = add_box(group, "Panel_CW_SW");
    control_word = add_value(words, "Panel_prf_nome_control_word", control_name);
    status_word = add_value(words, "Panel_prf_nome_status_word", status_name);
    // add_value creates each label as a child of its caption panel, so the parent is the panel to
    // caption.
    ui_set_caption(control_word->parentWidget(), QStringLiteral("Control Word[Hex]"));
    ui_set_caption(status_word->parentWidget(), QStringLiteral("Status Word[Hex]"));
    return state;
}

void TKX2Frame_fbus::add_input_live_rows(QWidget* box, QLabel*& initial, Upanel*& initial_str, QLabel*& final_pos,
                                         Upanel*& final_str, QLabel*& delta, Upanel*& delta_str, QWidget*& adc_panel,
                                         QLabel* (&adc)[3], Upanel* (&adc_str)[3], QLabel*& inputs, Upanel*& inputs_str)
{
    KX2fb_add_input_live_rows(group, box, initial, initial_str, final_pos, final_str, delta, delta_str, adc_panel, adc,
                              adc_str, inputs, inputs_str);
}

void KX2fb_add_row(QWidget* into, QWidget* row)
{
    auto* rows = qobject_cast<QBoxLayout*>(into->layout());
    // Without a box layout the row is not placed at all and the caller is not told, so a container
    // needs its layout before its first row.
    if (!rows)
        return;
    // A container whose rows are closed already (a description page's title group): the
    // row goes above the stretch.
    const int n = rows->count();
    // With four items and the stretch at index 3, the new row takes index 3 and the stretch moves
    // to 4. The test of n keeps itemAt from being asked for index -1, which would return null.
    if (n > 0 && rows->itemAt(n - 1)->spacerItem())
        rows->insertWidget(n - 1, row);
    else
        rows->addWidget(row);
}

QWidget* KX2fb_add_tab(QTabWidget* pages, const char* name)
{
    auto* w = new QWidget;
    w->setObjectName(QString::fromUtf8(name));
    // Gives the sheet the box layout that KX2fb_add_row looks for; the layout attaches itself to
    // its parent, so no pointer is kept.
    new QVBoxLayout(w);
    pages->addTab(w, QString());
    return w;
}

QLabel* KX2fb_add_word_panel(Upanel* host, const char* name, int min_width)
{
    auto* l = new QLabel(host);
    l->setObjectName(QString::fromUtf8(name));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(min_width);
    host->addRight(l);
    return l;
}

// ---- frame -------------------------------------------------------------------------------

TKX2Frame_fbus::TKX2Frame_fbus(int img, int width, int height, const char* group_name)
    : Vpage(img, Vpage::KX2), image(std::uint8_t(img == 1 ? 1 : 0))
{
    // Here image is already 0 or 1, since any img other than 1 counts as 0, while Vpage was given
    // img unchanged. This call also sets group, which the row methods use as their container.
    Panel_frm = kx2style_frame(this, width, height, width - 3, height - 3, group_name, &group);
    Timer_com = new QTimer(this);
    Timer_com->setInterval(100);  // as designed; show_values sets the one that runs
    connect(Timer_com, &QTimer::timeout, this, [this] { tick(); });
}

_Page_Size TKX2Frame_fbus::page_size() const { return {Panel_frm->height(), Panel_frm->width(), 3}; }

void TKX2Frame_fbus::finish_layout() { kx2style_finish(group); }

void TKX2Frame_fbus::fit_height() { kx2style_fit(this, Panel_frm); }

TKX2Frame_fbus::~TKX2Frame_fbus()
{
    // The edits delete their memos and up-downs while their panels still exist.
    fedits.clear();
}

// Makes no access check of its own; KX2fb_write_if_writable is the variant that does.
void TKX2Frame_fbus::write_field(void* field) { KX2com_write_par_cfg(field); }

// Returns the box without items, for the caller to fill. It is not entered in combos, so
// take_shared does not reselect it.
QComboBox* TKX2Frame_fbus::add_mode_combo(QWidget* into, Upanel*& host)
{
    host = add_host(into, "Panel_modes_of_operation");
    auto* box = new QComboBox(host);
    box->setObjectName(QStringLiteral("ComboBox_modes_of_operation"));
    box->setFont(ui_arial_px(14));
    box->setFixedWidth(240);
    ui_set_font_color(box, CL_BLACK);
    host->addRight(box);
    return box;
}

Upanel* TKX2Frame_fbus::add_host(QWidget* into, const char* name)
{
    auto* panel = new Upanel(into);
    panel->setObjectName(QString::fromUtf8(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFont(arial(15));
    panel->setMinimumHeight(30);
    ui_set_font_color(panel, CL_BLACK);
    KX2fb_add_row(into, panel);
    return panel;
}

QGroupBox* TKX2Frame_fbus::add_box(QWidget* into, const char* name)
{
    auto* box = new QGroupBox(into);
    box->setObjectName(QString::fromUtf8(name));
    box->setFont(arial(15, true));
    ui_set_font_color(box, CL_NAVY);
    // Must exist before rows are added to the box, because KX2fb_add_row places them through this
    // layout.
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(8, 14, 8, 8);
    rows->setSpacing(6);
    KX2fb_add_row(into, box);
    return box;
}

bool TKX2Frame_fbus::take_shared(std::size_t offset, std::size_t size)
{
    if (image != 0 || !KX2page_take_field(offset, size))
        return false;
    // Goes through the whole list, since several combo boxes can show different bits of one word.
    // Only the starting offset is compared: taking 4 bytes at 100 reselects boxes bound to 100,
    // not one bound to 102.
    for (const auto& c : combos)
        if (c->offset == offset)
            c->select();
    return true;
}

Kx2fb_combo* TKX2Frame_fbus::add_combo(QWidget* into, const char* panel, const char* box, std::size_t offset, int bit,
                                       const Msg3* items, int count, int box_width)
{
    combos.push_back(KX2fb_add_combo(into, panel, box, image, offset, bit, items, count, box_width));
    // The page keeps ownership; the returned pointer stays valid while the entry remains in
    // combos, even when the vector grows.
    return combos.back().get();
}

QLabel* TKX2Frame_fbus::add_value(QWidget* into, const char* panel, const char* value, Upanel** caption)
{
    Upanel* host = add_host(into, panel);
    auto* label = new QLabel(host);
    label->setObjectName(QString::fromUtf8(value));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(110);
    label->setFont(arial(14));
    host->addRight(label);
    if (caption)
        *caption = host;
    return label;
}

void TKX2Frame_fbus::start_timer(int ms)
{
    if (image == 0) {
        Timer_com->setInterval(ms);
        // Starting a running timer restarts its interval, so each call puts the next tick a full
        // `ms` away.
        Timer_com->start();
    } else {
        Timer_com->stop();
    }
}

// ---- tick and status ---------------------------------------------------------------------

void KX2fb_poll(const _Obj_Item* list, std::uint16_t count, std::uint32_t& last_request, std::uint32_t spacing)
{
    const std::uint32_t now = std::uint32_t(clock_now_ms());
    // The list is tested before its first entry is read below. The comparison is strict: with a
    // spacing of 100, a difference of 100 still waits and 101 reads.
    if (!list || !count || std::uint32_t(now - last_request) <= spacing)
        return;
    if (KX2com_read_obj_list(list, count, list[0].cls))
        last_request = now;
}

bool KX2fb_write_if_writable(void* field)
{
    if (!utxgraph_par_writable(field, Qx.kx2.app.edit_state))
        return false;
    // The result of this call is not looked at, so true means that the write was passed on, not
    // that the drive took it.
    KX2com_write_par_cfg(field);
    return true;
}
