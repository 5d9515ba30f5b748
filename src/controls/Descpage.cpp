// The generic parameter page of both families.
#include "controls/Descpage.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <map>
#include <mutex>

#include "controls/Pagestyle.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Setdat.h"
#include "link/Comx.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "model/Kx2busx.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

namespace {
constexpr int TICK_MS = 10;
constexpr std::uint32_t KX2_POLL_MS = 50;
constexpr std::uint32_t KX1_POLL_MS = 100;
constexpr int KX1_PANEL_WIDTH = 440;

// Object lists live as long as the program: a list read the link has in hand may
// answer after its page is gone, and it writes into the list's entries.
struct Lists {
    std::vector<_Obj_Item> kx2;
    std::vector<_Kx1_Obj_Item> kx1;
};
// One list per description and read group.
using List_key = std::pair<const Pagedesc*, int>;
std::map<List_key, Lists>& lists()
{
    static std::map<List_key, Lists> l;
    return l;
}

Upanel* row_panel(QWidget* into, const Pagerow& row, Vpage::Family family)
{
    auto* panel = new Upanel(into);
    panel->setObjectName(QString::fromUtf8(row.host));
    if (family == Vpage::KX2) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setFont(ui_arial_px(15));
        panel->setMinimumHeight(30);
        ui_set_font_color(panel, CL_BLACK);  // not the title's navy
        if (row.span > 0)
            panel->setMinimumWidth(row.span);
    } else {
        panel->setMinimumSize(row.span > 0 ? row.span : KX1_PANEL_WIDTH, 26);
    }
    return panel;
}

QLabel* value_label(QWidget* parent, const Pagerow& row, int px)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromUtf8(row.ctl ? row.ctl : row.host));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (px > 0) {
        l->setAlignment(Qt::AlignCenter);
        l->setMinimumWidth(row.width > 0 ? row.width : 110);
        l->setFont(ui_arial_px(px));
    } else {
        l->setMinimumWidth(row.width > 0 ? row.width : 90);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return l;
}

template <class T>
std::unique_ptr<Parctl> new_edit(const Pagerow& row, int image, Vpage::Family family, QWidget* panel,
                                 void (*write)(void*))
{
    return std::make_unique<Paredit<T>>(row, image, family, panel, write);
}

std::unique_ptr<Parctl> make_edit(const Pagerow& row, int image, Vpage::Family family, QWidget* panel,
                                  void (*write)(void*))
{
    switch (row.type) {
    case Valtype::U8:
    case Valtype::I8: return new_edit<std::uint8_t>(row, image, family, panel, write);
    case Valtype::I16: return new_edit<std::int16_t>(row, image, family, panel, write);
    case Valtype::U16: return new_edit<std::uint16_t>(row, image, family, panel, write);
    case Valtype::I32: return new_edit<std::int32_t>(row, image, family, panel, write);
    case Valtype::U32: return new_edit<std::uint32_t>(row, image, family, panel, write);
    }
    return nullptr;
}

bool reserved_access() { return (Qx.cm.access & ACCESS_RESERVED) != 0; }
void kx2_write(void* field) { KX2com_write_par_cfg(field); }
void kx1_write(void* field) { KX1ser_write_par_cfg(field); }
// Reserved rows reach the drive only with the service access, whatever the controls'
// enabled state.
void kx2_write_reserved(void* field)
{
    if (reserved_access())
        KX2com_write_par_cfg(field);
}
void kx1_write_reserved(void* field)
{
    if (reserved_access())
        KX1ser_write_par_cfg(field);
}
}  // namespace

Vpage* descpage_new(const Pagedesc& desc, int image) { return new Descpage(desc, image); }

Descpage::Descpage(const Pagedesc& d, int image) : Vpage(image, d.family), desc_(d)
{
    setObjectName(QString::fromUtf8(desc_.name));
    controls_.resize(desc_.row_count);
    hosts_.resize(desc_.row_count, nullptr);
    sheet_of_.resize(desc_.row_count, -1);
    build();
}

Descpage::~Descpage()
{
    if (timer_)
        timer_->stop();
    if (image() == 0 && family() == KX1 && list_ready_)
        KX1ser_cancel_obj_list(lists()[{&desc_, list_group_}].kx1.data());
    // The controls let go of their widgets while the widgets still exist.
    controls_.clear();
}

bool Descpage::service_access() { return reserved_access(); }

void Descpage::build()
{
    QVBoxLayout* rows = nullptr;
    if (family() == KX2) {
        panel_ = kx2style_frame(this, desc_.width, desc_.height, desc_.panel_width, desc_.panel_height, desc_.group,
                                &group_);
    } else {
        panel_ = this;
        group_ = kx1style_title(this, desc_.group, &rows);
        // The page is first sized before its group titles and captions are in: the room
        // they take later came out of the rows, which overlapped or vanished. It grows to
        // what its rows need instead.
        layout()->setSizeConstraint(QLayout::SetMinimumSize);
    }
    if (!rows)
        rows = static_cast<QVBoxLayout*>(group_->layout());

    // Containers open at a row: the widget rows go into and its layout.
    struct Open {
        QWidget* into;
        QLayout* rows;
        QTabWidget* tabs;   // a sheet's tab control
        std::int8_t sheet;  // the sheet of the first tab control the rows are on, -1 none
    };
    std::vector<Open> stack{{group_, rows, nullptr, -1}};
    QTabWidget* last_tabs = nullptr;  // consecutive sheets share one tab control
    for (int i = 0; i < desc_.row_count; ++i) {
        const Pagerow& row = desc_.rows[i];
        Open& top = stack.back();
        if (row.kind == Rowkind::End) {
            if (stack.size() > 1) {
                last_tabs = stack.back().tabs;
                stack.pop_back();
            }
            continue;
        }
        if (row.kind == Rowkind::Group) {
            QGroupBox* box = nullptr;
            if (family() == KX2) {
                box = kx2style_group(top.into, row.host, 15);
            } else {
                box = new QGroupBox(top.into);
                box->setObjectName(QString::fromUtf8(row.host));
                new QVBoxLayout(box);
            }
            top.rows->addWidget(box);
            hosts_[i] = box;
            stack.push_back({box, box->layout(), nullptr, top.sheet});
            last_tabs = nullptr;
            continue;
        }
        if (row.kind == Rowkind::Sheet) {
            QTabWidget* tabs = last_tabs;
            if (!tabs) {
                tabs = new QTabWidget(top.into);
                tabs->setObjectName(QString::fromUtf8(row.ctl ? row.ctl : "PageControl"));
                top.rows->addWidget(tabs);
            }
            auto* sheet = new QWidget;
            sheet->setObjectName(QString::fromUtf8(row.host));
            new QVBoxLayout(sheet);
            tabs->addTab(sheet, QString());
            if (!tabs_)
                tabs_ = tabs;
            hosts_[i] = sheet;
            const std::int8_t index = tabs == tabs_ ? std::int8_t(tabs->indexOf(sheet)) : top.sheet;
            stack.push_back({sheet, sheet->layout(), tabs, index});
            last_tabs = nullptr;
            continue;
        }
        last_tabs = nullptr;
        sheet_of_[std::size_t(i)] = top.sheet;
        hosts_[i] = add_row(i, top.into, top.rows);
    }
    if (desc_.sheet_groups && tabs_)
        connect(tabs_, &QTabWidget::currentChanged, this, [this] { reselect_poll(); });
    if (family() == KX2)
        kx2style_finish(group_);

    // The object list: the description's order, or the polled rows in row order.
    if (desc_.poll_rows) {
        for (int k = 0; k < desc_.poll_count; ++k)
            if (controls_[desc_.poll_rows[k]])
                poll_rows_.push_back(desc_.poll_rows[k]);
    } else if (desc_.poll) {
        for (int k = 0; k < desc_.poll_count; ++k)
            for (int i = 0; i < desc_.row_count; ++i)
                if (desc_.rows[i].offset == desc_.poll[k] && controls_[i]) {
                    poll_rows_.push_back(i);
                    break;
                }
    } else {
        for (int i = 0; i < desc_.row_count; ++i)
            if ((desc_.rows[i].flags & ROW_POLL) && controls_[i])
                poll_rows_.push_back(i);
    }
    for (int i : poll_rows_)
        follows_ = follows_ || (desc_.rows[i].flags & ROW_FOLLOW);
    if (!poll_rows_.empty())
        use_timer();
}

void Descpage::use_timer()
{
    if (timer_)
        return;
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer_com"));
    timer_->setInterval(TICK_MS);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
}

void Descpage::add_rt_poll(void* variable, void* landing)
{
    rt_poll_.push_back({variable, landing});
    use_timer();
}

namespace {
// Entries of the object list: one per polled row (two for a register pair) and the
// run-time values.
std::size_t list_entries(const Pagedesc& d, const std::vector<int>& rows, std::size_t rt)
{
    std::size_t n = rt;
    for (int i : rows)
        n += (d.rows[i].flags & ROW_REG_PAIR) ? 2 : 1;
    return n;
}
}  // namespace

QWidget* Descpage::add_row(int i, QWidget* into, QLayout* rows)
{
    const Pagerow& row = desc_.rows[i];
    void (*write)(void*) = desc_.write ? desc_.write : family() == KX2 ? kx2_write : kx1_write;
    if (row.flags & ROW_RESERVED)
        write = family() == KX2 ? kx2_write_reserved : kx1_write_reserved;
    QWidget* host = nullptr;
    switch (row.kind) {
    case Rowkind::Edit: {
        Upanel* panel = row_panel(into, row, family());
        rows->addWidget(panel);
        controls_[i] = make_edit(row, image(), family(), panel, write);
        host = panel;
        break;
    }
    case Rowkind::Combo: {
        Upanel* panel = row_panel(into, row, family());
        rows->addWidget(panel);
        auto* box = new QComboBox(panel);
        box->setObjectName(QString::fromUtf8(row.ctl ? row.ctl : row.host));
        if (desc_.control_px > 0) {
            box->setFont(ui_arial_px(desc_.control_px));
            box->setFixedWidth(row.width);
            ui_set_font_color(box, CL_BLACK);
        } else if (row.width > 0) {
            box->setMinimumWidth(row.width);
        }
        panel->addRight(box);
        auto combo = std::make_unique<Parcombo>(row, image(), family(), panel, box, write);
        Parcombo* c = combo.get();
        connect(box, qOverload<int>(&QComboBox::activated), this, [this, c](int index) {
            if (!filling())
                c->picked(index);
        });
        controls_[i] = std::move(combo);
        host = panel;
        break;
    }
    case Rowkind::Check: {
        QWidget* frame = nullptr;
        QCheckBox* box = nullptr;
        QLabel* on_off = nullptr;
        QLabel* hex = nullptr;
        if (desc_.control_px > 0) {
            // The fieldbus look: the word in hex, the on/off panel and the box at the
            // right of a caption panel.
            Upanel* panel = row_panel(into, row, family());
            if (row.flags & ROW_HEX) {
                // The row's width is the hex panel's, when it has one.
                hex = pagestyle_value_panel(panel, row.aux2 ? row.aux2 : "Panel_hex", row.width > 0 ? row.width : 50);
                panel->addRight(hex);
            }
            on_off = pagestyle_value_panel(panel, row.aux ? row.aux : "Panel_on_off", 50);
            panel->addRight(on_off);
            box = new QCheckBox(panel);
            panel->addRight(box);
            frame = panel;
        } else {
            frame = new QFrame(into);
            frame->setObjectName(QString::fromUtf8(row.host));
            auto* line = new QHBoxLayout(frame);
            if (family() == KX2) {
                static_cast<QFrame*>(frame)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                frame->setFont(ui_arial_px(15));
                ui_set_font_color(frame, CL_BLACK);
                line->setContentsMargins(6, 2, 6, 2);
            } else {
                line->setContentsMargins(0, 0, 0, 0);
            }
            box = new QCheckBox(frame);
            line->addWidget(box, 1);
            on_off = new QLabel(frame);
            on_off->setObjectName(QString::fromUtf8(row.aux ? row.aux : "Panel_on_off"));
            on_off->setMinimumWidth(34);
            line->addWidget(on_off);
            if (row.flags & ROW_HEX) {
                hex = new QLabel(frame);
                hex->setObjectName(QString::fromUtf8(row.aux2 ? row.aux2 : "Panel_hex"));
                hex->setFrameStyle(QFrame::Panel | QFrame::Sunken);
                hex->setMinimumWidth(60);
                hex->setAlignment(Qt::AlignCenter);
                line->addWidget(hex);
            }
        }
        box->setObjectName(QString::fromUtf8(row.ctl ? row.ctl : row.host));
        rows->addWidget(frame);
        auto check = std::make_unique<Parcheck>(row, image(), family(), frame, box, on_off, hex, write);
        check->caption_on_off = desc_.control_px > 0;
        Parcheck* c = check.get();
        connect(box, &QCheckBox::clicked, this, [this, c, i] {
            if (!filling()) {
                c->clicked();
                show_same_field(i);
            }
        });
        controls_[i] = std::move(check);
        host = frame;
        break;
    }
    case Rowkind::Hex:
    case Rowkind::Live: {
        Upanel* panel = row_panel(into, row, family());
        rows->addWidget(panel);
        QLabel* label = value_label(panel, row, desc_.control_px);
        panel->addRight(label);
        controls_[i] = std::make_unique<Parvalue>(row, image(), family(), label);
        host = panel;
        break;
    }
    case Rowkind::Text: {
        auto* label = new QLabel(into);
        label->setObjectName(QString::fromUtf8(row.host));
        if (row.width > 0)
            label->setMinimumWidth(row.width);
        rows->addWidget(label);
        controls_[i] = std::make_unique<Partext>(row, image(), family(), label);
        host = label;
        break;
    }
    case Rowkind::Group:
    case Rowkind::Sheet:
    case Rowkind::End: break;
    }
    return host;
}

bool Descpage::shown(int row) const
{
    return bus_active() && row_visible(row) && (!(desc_.rows[row].flags & ROW_IMAGE0) || image() == 0);
}

Parctl* Descpage::control(int row) const
{
    return row >= 0 && row < int(controls_.size()) ? controls_[std::size_t(row)].get() : nullptr;
}

QWidget* Descpage::host(const char* name) const
{
    for (int i = 0; i < desc_.row_count; ++i)
        if (hosts_[std::size_t(i)] && desc_.rows[i].host && qstrcmp(desc_.rows[i].host, name) == 0)
            return hosts_[std::size_t(i)];
    return nullptr;
}

void Descpage::show_values()
{
    Filling guard(this);
    for (int i = 0; i < desc_.row_count; ++i) {
        const Pagerow& row = desc_.rows[i];
        const bool visible = shown(i);
        if (QWidget* h = hosts_[std::size_t(i)])
            if (row.kind != Rowkind::Sheet)
                h->setVisible(visible);
        if (Parctl* c = control(i); c && visible) {
            // A caption can follow the image (a speed's unit follows the motor type).
            if (row.kind == Rowkind::Edit)
                c->set_texts();
            c->show_value();
        }
    }
    fit();
    if (image() == 0 && timer_) {
        resolve_list();
        timer_->start();
    } else if (timer_) {
        if (file_ticks_)
            timer_->start();
        else
            timer_->stop();
    }
    on_show();
}

void Descpage::set_texts()
{
    Filling guard(this);
    if (desc_.title)
        ui_set_caption(group_, QString::fromUtf8(desc_.title[set_language()]));
    QTabWidget* tabs = nullptr;
    for (int i = 0; i < desc_.row_count; ++i) {
        const Pagerow& row = desc_.rows[i];
        QWidget* h = hosts_[std::size_t(i)];
        if (row.kind == Rowkind::Group && h && row.text)
            ui_set_caption(h, QString::fromUtf8(row.text[set_language()]));
        if (row.kind == Rowkind::Sheet && h && row.text) {
            tabs = qobject_cast<QTabWidget*>(h->parentWidget() ? h->parentWidget()->parentWidget() : nullptr);
            if (tabs)
                tabs->setTabText(tabs->indexOf(h), QString::fromUtf8(row.text[set_language()]));
        }
        if (Parctl* c = control(i); c && shown(i))
            c->set_texts();
    }
    on_texts();
}

void Descpage::set_edit_state(std::uint8_t edit_state)
{
    if (image() != 0)
        return;
    const bool access = service_access();
    for (int i = 0; i < desc_.row_count; ++i)
        if (Parctl* c = control(i); c && shown(i))
            c->set_state(edit_state, access || !(desc_.rows[i].flags & ROW_RESERVED));
    on_edit_state(edit_state);
}

_Page_Size Descpage::page_size() const { return {panel_->height(), panel_->width(), 3}; }

void Descpage::fit()
{
    // Rows that come and go: Panel_frm and the page at least as high as the rows shown need.
    // Only a panel whose rows need more room grows (with the page): a page whose rows fit
    // keeps the size it was given.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    panel_->layout()->activate();
    const QSize wanted = panel_->layout()->sizeHint();
    if (family() == KX2) {
        if (wanted.height() > panel_->height())
            kx2style_fit(this, panel_);
        return;
    }
    // A KX1 page is its own panel, sized when first shown: it grows with rows shown later.
    if (wanted.height() > height() || wanted.width() > width())
        resize(std::max(width(), wanted.width()), std::max(height(), wanted.height()));
}

bool page_refresh_allowed(Vpage::Family family)
{
    if (family == Vpage::KX2)
        return (kx2::L().image_flags.load() & IMG_READY) && !(kx2::A().edit_state & 0x08) && kx2::A().bus_type[0] != 0;
    // A page of the fieldbus the tree was built for polls nothing once the image names
    // another fieldbus (a drive on another bus is being read): its objects are not in
    // the new dictionary. The tree follows when the image is in (no tree built: no
    // such check).
    return (Qx.kx1.link.image_flags.load() & KX1_IMG_READY) && !(Qx.kx1.link.main_state.load() & 0x08) &&
           Qx.kx1.par[0].bus_type != 0 &&
           (Qx.kx1.main.tree_bus_type[0] == 0xFFFF || Qx.kx1.par[0].bus_type == Qx.kx1.main.tree_bus_type[0]);
}

void Descpage::show_same_field(int row)
{
    // Check boxes and combo boxes of other bits of the same word, and its hexadecimal rows,
    // show its new value too (a word taken whole changes their bits as well).
    const Pagerow& r = desc_.rows[row];
    const auto of_bits = [](const Pagerow& p) {
        return p.kind == Rowkind::Check || p.kind == Rowkind::Hex || (p.kind == Rowkind::Combo && (p.flags & ROW_BIT));
    };
    if (!of_bits(r))
        return;
    Filling guard(this);
    for (int i = 0; i < desc_.row_count; ++i) {
        if (i != row && of_bits(desc_.rows[i]) && desc_.rows[i].offset == r.offset && desc_.rows[i].rt == r.rt &&
            shown(i))
            control(i)->show_value();
    }
}

void* Descpage::landing_of(int row) const
{
    const Pagerow& r = desc_.rows[row];
    if (r.rt_landing)
        return r.rt_landing;
    return (family() == KX2 ? Qx.kx2.par[4].raw : kx1par_bytes(Qx.kx1.par[4])) + r.offset;
}

std::uint32_t Descpage::spacing() const
{
    if (desc_.spacing > 0)
        return desc_.spacing;
    return family() == KX2 ? KX2_POLL_MS : KX1_POLL_MS;
}

int Descpage::poll_group() const { return desc_.sheet_groups && tabs_ ? tabs_->currentIndex() : 0; }

bool Descpage::row_polled(int row) const
{
    const int sheet = sheet_of_[std::size_t(row)];
    return !desc_.sheet_groups || sheet < 0 || sheet == poll_group();
}

void Descpage::refresh_all()
{
    Vpage::refresh_all();
    if (desc_.first_read_waits)
        last_request_ = std::uint32_t(clock_now_ms());
}

void Descpage::reselect_poll()
{
    if (image() == 0 && timer_ && timer_->isActive())
        resolve_list();
}

void Descpage::resolve_list()
{
    if (family() == KX1 && list_ready_ && poll_group() != list_group_)
        KX1ser_cancel_obj_list(lists()[{&desc_, list_group_}].kx1.data());
    list_group_ = poll_group();
    Lists& l = lists()[{&desc_, list_group_}];
    // Sized once per description (the same rows and run-time values every time); the
    // entries outlive the page, a pending read may still write into them.
    const std::size_t size = list_entries(desc_, poll_rows_, rt_poll_.size());
    if (family() == KX2) {
        if (l.kx2.size() < size)
            l.kx2.resize(size);
        // The link thread reads the entries of a pending list when its reply comes: the
        // entries change under its lock, but the lookup (which may show a message box)
        // runs on a copy outside it.
        std::vector<_Obj_Item> copy(l.kx2.size());
        std::size_t n = 0;
        for (int i : poll_rows_) {
            if (!shown(i) || !row_polled(i))
                continue;
            auto* field = static_cast<std::uint8_t*>(control(i)->field());
            auto* landing = static_cast<std::uint8_t*>(landing_of(i));
            const std::uint16_t flags = desc_.rows[i].flags;
            // KX2: each half of a register pair is a register of its own, landing in its
            // half; the low half first unless the row asks for the high one first.
            const int halves = (flags & ROW_REG_PAIR) ? 2 : 1;
            const int first = (flags & ROW_REG_PAIR) && (flags & ROW_HIGH_FIRST) ? 2 : 0;
            for (int h = 0; h < halves; ++h, ++n) {
                const int at = h == 0 ? first : 2 - first;
                copy[n].variable = field + at;
                copy[n].landing = landing + at;
            }
        }
        for (std::size_t k = 0; k < rt_poll_.size(); ++k) {
            if (!bus_active() || !rt_polled(k))
                continue;
            copy[n].variable = rt_poll_[k].variable;
            copy[n].landing = rt_poll_[k].landing;
            ++n;
        }
        KX2get_bus_ob_list(copy.data(), n);
        std::lock_guard<std::mutex> g(kx2::L().data_lock);
        std::copy(copy.begin(), copy.end(), l.kx2.begin());
        list_count_ = std::uint16_t(n);
    } else {
        if (l.kx1.size() < size)
            l.kx1.resize(size);
        // The reply of a pending read places its values through the entries under the
        // list lock: they are filled on a copy and changed under that lock.
        std::vector<_Kx1_Obj_Item> copy(l.kx1.size());
        std::size_t n = 0;
        auto add = [&](void* var, void* landing) {
            copy[n].var = var;
            copy[n].landing = landing;
            ++n;
        };
        for (int i : poll_rows_) {
            if (!shown(i) || !row_polled(i))
                continue;
            std::uint8_t* var = kx1par_bytes(Qx.kx1.par[0]) + desc_.rows[i].offset;
            std::uint8_t* landing = kx1par_bytes(Qx.kx1.par[4]) + desc_.rows[i].offset;
            if (desc_.rows[i].flags & ROW_REG_PAIR) {
                add(var, landing + 2);
                add(var + 2, landing);
            } else {
                add(var, landing);
            }
        }
        for (std::size_t k = 0; k < rt_poll_.size(); ++k)
            if (bus_active() && rt_polled(k))
                add(rt_poll_[k].variable, rt_poll_[k].landing);
        KX1get_bus_ob_list(copy.data(), n);
        std::lock_guard<std::mutex> g(Qx.kx1.link.list_lock);
        std::copy(copy.begin(), copy.end(), l.kx1.begin());
        list_count_ = std::uint16_t(n);
    }
    list_ready_ = true;
}

void Descpage::poll()
{
    // No row shown (a page of another fieldbus): nothing to ask for.
    if (list_count_ == 0 && list_group_ >= 0)
        return;
    const std::uint32_t now = std::uint32_t(clock_now_ms());
    if (list_group_ < 0) {
        // No group: nothing to ask for, and the tick counts as a request.
        if (std::uint32_t(now - last_request_) > spacing())
            last_request_ = now;
        return;
    }
    Lists& l = lists()[{&desc_, list_group_}];
    if (family() == KX2) {
        if (std::uint32_t(now - last_request_) <= spacing())
            return;
        const std::uint8_t cls =
            desc_.list_class >= 0 ? std::uint8_t(desc_.list_class) : KX2get_bus_dict(kx2::A().bus_type[0]);
        if (read_list(l.kx2.data(), list_count_, cls))
            last_request_ = now;
    } else {
        if (std::uint32_t(now - last_request_) <= spacing())
            return;
        if (KX1ser_read_obj_list(l.kx1.data(), std::uint8_t(list_count_)))
            last_request_ = now;
    }
}

bool Descpage::read_list(const _Obj_Item* list, std::uint16_t count, std::uint8_t cls)
{
    return KX2com_read_obj_list(list, count, cls);
}

void Descpage::tick()
{
    if (image() != 0) {
        if (file_ticks_)
            on_tick();
        return;
    }
    // Rows that follow the drive whoever controls it take their values once the image
    // is read; the others only while the PC does not edit the drive.
    const bool allowed = !poll_rows_.empty() && page_refresh_allowed(family());
    if (allowed || (follows_ && family() == KX2 && (kx2::L().image_flags.load() & IMG_READY))) {
        std::unique_lock<std::mutex> g;
        if (family() == KX2)
            g = std::unique_lock<std::mutex>(kx2::L().data_lock);
        for (int i : poll_rows_)
            if (shown(i) && row_polled(i) && (allowed || (desc_.rows[i].flags & ROW_FOLLOW)) &&
                control(i)->take_polled(landing_of(i)))
                show_same_field(i);
    }
    on_tick();
    if (skip_poll_) {
        skip_poll_ = false;
        return;
    }
    poll();
}
