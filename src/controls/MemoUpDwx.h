#pragma once
// The numeric parameter edit of every page: a caption control, a right-aligned memo
// and an up-down, bound to a value of type T (usually a field of a parameter image).
// It shows the raw value divided by 10^decimals, checks typed values against a raw
// range, and for image index 0 calls a change callback that sends the value to the
// drive. Only the user's edits call it; values set by the program never do.
// The parameter's label and access colours come from the link's family dispatch,
// handed in through memoupdwx::set_par_lookups (busx_install_edit_lookups).
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

#include "core/Globvar.h"
#include "core/Graph_draw.h"
#include "core/Linkedit.h"
#include "core/Messaggi.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

class QTableWidget;

// Event plumbing of the memo (templates cannot be Qt objects). The click that brings
// the focus into the memo selects its whole text, so that typing replaces the value.
class MemoUpDwxEvents : public QObject {
public:
    std::function<void()> on_enter, on_exit;
    std::function<bool(QKeyEvent*)> on_key;  // true: the key is consumed
    std::function<void(QKeyEvent*)> on_key_up;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool clicked_in_ = false;  // the focus came with a mouse press not yet seen
    bool selecting_ = false;   // that press selected the text; its button is still down
};

// Texts shared by every instance.
namespace memoupdwx {
extern const char* const msg_zero_excluded[3];
extern const char* const msg_exit_range[3];
extern const char* const msg_enter_range[3];
// Value shown with the mask of the decimals, with the locale's separator.
QString format_value(double shown, unsigned decimals);
QChar decimal_separator();
// Raw value of a decimal text (the digits read from the right, '-' negates).
double text_to_raw(const QString& text, unsigned decimals);

// Lookups of the parameter behind a bound field. Label: writes the label of the image
// field's parameter into buf ("" without a dictionary row) and returns buf. Colour:
// caption colour, value colour and enabled flag for a window's edit-state byte, false
// (outputs untouched) without a dictionary row.
using ParLabelFn = const char* (*)(const void* var, int image_index, char* buf, unsigned size);
using ParColorFn = bool (*)(const void* var, std::uint8_t edit_state, std::uint32_t& caption, std::uint32_t& value,
                            bool& enabled);
// Set by the layer that owns the family dispatch before any edit asks; until then an
// edit gets no label and keeps its colours.
void set_par_lookups(ParLabelFn label, ParColorFn color);
ParLabelFn par_label_lookup();
ParColorFn par_color_lookup();
}  // namespace memoupdwx

// Hands the family dispatch's label and colour lookups (busx_get_bus_ob_str,
// busx_get_bus_ob_color) to every edit. Each family main window calls it when created.
void busx_install_edit_lookups();

// Moves the grid's current cell one step for Tab (backwards with Shift).
void memoupdwx_grid_tab(QTableWidget* grid, bool back);

template <class T>
class MemoUpDwx {
    static_assert(std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int16_t> ||
                  std::is_same_v<T, std::uint16_t> || std::is_same_v<T, std::int32_t> ||
                  std::is_same_v<T, std::uint32_t>);

public:
    using ChangeFn = void (*)(void* bound);
    using RangeFn = bool (*)(void* bound, double candidate, std::int16_t image_index, double max, double min);
    using Hook = std::function<void()>;

    // basic
    MemoUpDwx(QWidget* parent, T* bound, std::int16_t image_index, double max, double min, unsigned decimals,
              ChangeFn change)
    {
        create_controls(parent, bound, image_index, max, min, decimals, 0, 0, change, nullptr, 0);
    }
    // sized
    MemoUpDwx(QWidget* parent, T* bound, std::int16_t image_index, double max, double min, unsigned decimals, int width,
              int height, ChangeFn change)
    {
        create_controls(parent, bound, image_index, max, min, decimals, width, height, change, nullptr, 0);
    }
    // sized with range check
    MemoUpDwx(QWidget* parent, T* bound, std::int16_t image_index, double max, double min, unsigned decimals, int width,
              int height, ChangeFn change, RangeFn range)
    {
        create_controls(parent, bound, image_index, max, min, decimals, width, height, change, range, 0);
    }
    // sized with zero exclusion
    MemoUpDwx(QWidget* parent, T* bound, std::int16_t image_index, double max, double min, unsigned decimals, int width,
              int height, ChangeFn change, std::uint8_t zero_excluded)
    {
        create_controls(parent, bound, image_index, max, min, decimals, width, height, change, nullptr, zero_excluded);
    }
    MemoUpDwx(const MemoUpDwx&) = delete;
    MemoUpDwx& operator=(const MemoUpDwx&) = delete;
    ~MemoUpDwx()
    {
        // The event plumbing goes first: a memo that has the focus loses it while it is
        // destroyed, and that focus change must not reach an edit half gone.
        delete events_;
        delete memo;
        delete updown;
    }

    QWidget* parent = nullptr;
    QLineEdit* memo = nullptr;
    Uupdown* updown = nullptr;
    QTableWidget* grid = nullptr;
    Qt::KeyboardModifiers shift_state;
    std::int16_t image_index = 0;
    T* bound = nullptr;
    T last_value{};
    double raw_max = 0;
    double raw_min = 0;
    std::uint8_t zero_excluded = 0;
    ChangeFn on_par_change = nullptr;
    RangeFn on_range_check = nullptr;
    Hook on_text_hook, on_enter_hook, on_exit_hook, on_return_hook, on_step_hook;
    std::uint32_t scale = 1;
    int max_length = 0;  // characters the memo holds (the longer limit text)
    std::uint8_t change_armed = 1;
    std::uint8_t decimals = 0;
    QString format_mask;

    void show_value() { set_text(value()); }

    void update_from_drive(void* target, const void* source, int width)
    {
        if (!target || !source || (width != 1 && width != 2 && width != 4))
            return;
        if (link_take_value(target, source, std::size_t(width)))
            show_value();
    }

    void set_caption_par(int image)
    {
        const memoupdwx::ParLabelFn label = memoupdwx::par_label_lookup();
        if (!label)
            return;
        char buf[50];
        label(bound, image, buf, sizeof buf);
        ui_set_caption(parent, QString::fromUtf8(buf));
    }

    void set_state_color(std::uint8_t edit_state)
    {
        std::uint32_t cap = 0, val = 0;
        bool enabled = false;
        const memoupdwx::ParColorFn color = memoupdwx::par_color_lookup();
        if (!color || !color(bound, edit_state, cap, val, enabled))
            return;
        ui_set_font_color(parent, cap);
        set_memo_colour(val);
        memo->setEnabled(enabled);
        updown->setEnabled(enabled);
    }

    void update_hint()
    {
        const QString min_text = limit_text(raw_min), max_text = limit_text(raw_max);
        // The memo holds as many characters as the longer limit. Typing stops one
        // character further, so that a number typed too long reaches the range check; a
        // longer text (typed, pasted or dropped) stays whole and is refused with the
        // range message, never cut to a number that was not meant.
        max_length = int(std::max(min_text.size(), max_text.size()));
        memo->setToolTip("Range: [" + min_text + QString::fromUtf8(" \u00f7 ") + max_text + "]");
        show_value();
    }

    void notify_change()
    {
        if (on_par_change && image_index == 0)
            on_par_change(bound);
    }

    // The memo's text is longer than it holds. Fraction digits beyond the decimals do
    // not count: the value drops them anyway.
    bool too_long() const
    {
        QString text = memo->text();
        const qsizetype sep = decimals > 0 ? text.indexOf(memoupdwx::decimal_separator()) : -1;
        if (sep >= 0 && text.size() - sep - 1 > decimals)
            text.truncate(sep + 1 + decimals);
        return text.size() > max_length;
    }

    bool out_of_range(double x) const
    {
        if (x < raw_min || x > raw_max || (zero_excluded && x == 0))
            return true;
        return on_range_check && on_range_check(bound, x, image_index, raw_max, raw_min);
    }

    double parse_text() const
    {
        const QString text = memo->text();
        const QChar sep = memoupdwx::decimal_separator();
        int seps = 0, minus = 0;
        for (QChar c : text) {
            if ((c >= '0' && c <= '9') || c == QChar(8))
                continue;
            if (c == sep) {
                if (scale == 1 || ++seps > 1)
                    return value();
                continue;
            }
            if (c == '-') {
                if (raw_min >= 0 || ++minus > 1)
                    return value();
                continue;
            }
            return value();
        }
        return text_to_raw(text);
    }

    double text_to_raw(const QString& text) const { return memoupdwx::text_to_raw(text, decimals); }

    // Enter: store the typed value, or warn and keep the text.
    void commit_text(const QString& caption)
    {
        if (too_long()) {
            warn(caption + msg_text(memoupdwx::msg_enter_range, 0) + range_text());
            return;
        }
        const double x = typed_value();
        if (out_of_range(x)) {
            if (zero_refused(x))
                warn(msg_text(memoupdwx::msg_zero_excluded, 0));
            else if (x < raw_min || x > raw_max)
                warn(caption + msg_text(memoupdwx::msg_enter_range, 0) + range_text());
            return;
        }
        set_text(x);
        store(to_T(x));
        flash(10);
    }

    void set_grid(QTableWidget* g) { grid = g; }

    void rebind(T* new_bound, unsigned new_decimals, double max, double min)
    {
        bound = new_bound;
        last_value = load();
        raw_max = max;
        raw_min = min;
        set_decimals(new_decimals, true);
        update_hint();
    }

    void set_range(double max, double min)
    {
        raw_max = max;
        raw_min = min;
        update_hint();
    }

    void enable()
    {
        ui_set_font_color(parent, CL_BLACK);
        set_memo_colour(CL_BLACK);
        memo->setEnabled(true);
        updown->setEnabled(true);
    }

    void disable()
    {
        ui_set_font_color(parent, CL_GRAY);
        set_memo_colour(CL_GRAY);
        memo->setEnabled(false);
        updown->setEnabled(false);
    }

    // Event handlers (public so that windows and tests drive them as the controls do).
    void on_memo_change()
    {
        if (!change_armed)
            return;
        QString text = memo->text();
        const qsizetype minus = text.indexOf('-');
        if (minus > 0) {
            text = "-" + text.left(minus) + text.mid(minus + 1);
            const bool armed = change_armed;
            change_armed = 0;
            memo->setText(text);
            change_armed = armed;
        }
        if (text.contains('-') && on_text_hook)
            on_text_hook();
    }

    void on_memo_enter()
    {
        set_memo_font(CL_BLUE, true);
        if (on_enter_hook)
            on_enter_hook();
    }

    void on_memo_exit()
    {
        double x = typed_value();
        if (too_long()) {
            warn(msg_text(memoupdwx::msg_exit_range, 0) + range_text());
            x = value();
        } else if (out_of_range(x)) {
            if (zero_refused(x))
                warn(msg_text(memoupdwx::msg_zero_excluded, 0));
            else if (x < raw_min || x > raw_max)
                warn(msg_text(memoupdwx::msg_exit_range, 0) + range_text());
            x = value();
        } else {
            store(to_T(x));
        }
        notify_change();
        if (on_exit_hook)
            on_exit_hook();
        set_text(x);
        flash(25);
        set_memo_font(CL_BLACK, false);
    }

    // Returns true when the key is consumed (not passed to the memo).
    bool on_memo_key_press(QKeyEvent* e);

    void on_updown_changing(bool up)
    {
        if (too_long()) {
            // Not a number the memo can hold: refused, the stored value shown again.
            warn(msg_text(memoupdwx::msg_exit_range, 0) + range_text());
            set_text(value());
            return;
        }
        change_armed = 0;
        if (memo->isEnabled() && memo->isVisible())
            memo->setFocus();
        if (!memo_is_blue())
            set_memo_font(CL_BLUE, true);
        double x = typed_value();
        if (up) {
            if (x < raw_max)
                x = (zero_excluded && x + 1 == 0) ? x + 2 : x + 1;
        } else {
            if (x > raw_min)
                x = (zero_excluded && x - 1 == 0) ? x - 2 : x - 1;
        }
        if (x > raw_max)
            x = raw_max;
        if (x < raw_min)
            x = raw_min;
        if (on_range_check && on_range_check(bound, x, image_index, raw_max, raw_min))
            x = value();
        store(to_T(x));
        set_text(x);
        notify_change();
        if (on_step_hook)
            on_step_hook();
        flash(1);
        change_armed = 1;
    }

private:
    MemoUpDwxEvents* events_ = nullptr;
    QTimer* flash_timer_ = nullptr;  // belongs to the memo
    bool tabbing_ = false;           // Tab has left the memo and moves the grid's cell
    std::uint32_t settled_colour_ = 0;

    // The bound value may sit unaligned in a packed record (settings, images); in an
    // image the link thread writes too, so both ways take the link's image lock.
    T load() const
    {
        T v;
        link_commit_edit(&v, bound, sizeof v);
        return v;
    }
    void store(T v) { link_commit_edit(bound, &v, sizeof v); }

    void create_controls(QWidget* p, T* b, std::int16_t image, double max, double min, unsigned dec, int width,
                         int height, ChangeFn change, RangeFn range, std::uint8_t zero)
    {
        parent = p;
        bound = b;
        last_value = load();
        image_index = image;
        on_par_change = change;
        on_range_check = range;
        raw_max = max;
        raw_min = min;
        zero_excluded = zero;
        change_armed = 1;
        set_decimals(dec, false);

        updown = new Uupdown(p);
        memo = new QLineEdit(p);
        memo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        memo->setFont(p->font());
        updown->setFixedWidth(18);
        if (auto* panel = qobject_cast<Upanel*>(p)) {
            panel->addRight(updown);
            panel->addRight(memo);
        }
        int cw = 0, ch = 0;
        graph_draw_text_size("0", memo->font(), cw, ch);
        cw += 5;
        ch += 6;
        auto digits = [](double v) { return v > 0 ? int(std::floor(std::log10(std::fabs(v)))) : 1; };
        const int d = std::max(digits(max), digits(min));
        int w = (d + 1) * cw + ((max < 0 || min < 0) ? cw / 2 : 0);
        if (width > 0)
            w = width;
        if (height > 0)
            ch = height;
        memo->setFixedSize(w, ch);
        updown->setFixedHeight(ch);

        events_ = new MemoUpDwxEvents;
        events_->on_enter = [this] { on_memo_enter(); };
        events_->on_exit = [this] {
            if (!tabbing_)
                on_memo_exit();
        };
        events_->on_key = [this](QKeyEvent* e) {
            shift_state = e->modifiers();
            return on_memo_key_press(e);
        };
        events_->on_key_up = [this](QKeyEvent* e) { shift_state = e->modifiers(); };
        memo->installEventFilter(events_);
        QObject::connect(memo, &QLineEdit::textChanged, events_, [this] { on_memo_change(); });
        QObject::connect(updown, &Uupdown::changing, events_, [this](bool up) { on_updown_changing(up); });
        update_hint();
    }

    void set_decimals(unsigned dec, bool keep_other_masks)
    {
        const std::uint32_t new_scale = std::uint32_t(std::pow(10.0, dec) + 0.5);
        decimals = std::uint8_t(dec);
        scale = new_scale;
        if (new_scale == 1 || new_scale == 10 || new_scale == 100 || new_scale == 1000 || new_scale == 10000)
            format_mask = msg_number_masks[dec];
        else if (!keep_other_masks || format_mask.isEmpty())
            format_mask = "0";
    }

    unsigned mask_decimals() const
    {
        const qsizetype dot = format_mask.indexOf('.');
        return dot < 0 ? 0u : unsigned(format_mask.size() - dot - 1);
    }

    double value() const { return double(load()); }
    T to_T(double x) const { return static_cast<T>(static_cast<std::int64_t>(x)); }
    bool zero_refused(double x) const { return zero_excluded && x == 0; }
    QString limit_text(double raw) const { return memoupdwx::format_value(raw / scale, mask_decimals()); }
    QString range_text() const
    {
        return "[" + limit_text(raw_min) + msg_text(msg_and, 0) + limit_text(raw_max) + "]" + " !";
    }
    void set_text(double raw)
    {
        const bool armed = change_armed;
        memo->setText(memoupdwx::format_value(raw / scale, mask_decimals()));
        change_armed = armed;
    }
    double typed_value() const
    {
        const QString t = memo->text();
        if (t.isEmpty() || t == "-" || t == QString(memoupdwx::decimal_separator()))
            return value();
        return parse_text();
    }
    void warn(const QString& text)
    {
        ui_message_box(memo, text, msg_qtext(msg_caption_attention, 0), UI_ICON_WARNING, UI_OK);
    }
    void warn(const char* text) { warn(QString::fromUtf8(text)); }
    bool flashing() const { return flash_timer_ && flash_timer_->isActive(); }
    bool memo_is_blue() const { return (flashing() ? settled_colour_ : ui_font_color(memo)) == CL_BLUE; }
    // The memo's font colour; during a flash the colour it takes when the flash ends.
    void set_memo_colour(std::uint32_t colour)
    {
        if (flashing())
            settled_colour_ = colour;
        else
            ui_set_font_color(memo, colour);
    }
    void set_memo_font(std::uint32_t colour, bool bold)
    {
        QFont f = memo->font();
        f.setBold(bold);
        memo->setFont(f);
        set_memo_colour(colour);
    }
    // The red flash after a commit, an exit or a step: the memo shows red at once and,
    // ms later, the colour it is to have by then. A timer ends it, so the window thread
    // never waits for it (a page left while its edit had the focus would stall).
    void flash(int ms)
    {
        if (!flash_timer_) {
            flash_timer_ = new QTimer(memo);
            flash_timer_->setSingleShot(true);
            QObject::connect(flash_timer_, &QTimer::timeout, memo, [this] {
                if (ui_font_color(memo) == CL_RED)  // unless someone else coloured it meanwhile
                    ui_set_font_color(memo, settled_colour_);
            });
        }
        if (!flashing())
            settled_colour_ = ui_font_color(memo);
        ui_set_font_color(memo, CL_RED);
        ui_repaint_now(memo);
        flash_timer_->start(ms > 0 ? ms : 1);
    }
};

template <class T>
bool MemoUpDwx<T>::on_memo_key_press(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        commit_text(ui_caption(parent));
        notify_change();
        if (on_return_hook)
            on_return_hook();
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (grid) {
            on_memo_exit();
            // The exit is done: the focus this memo loses while the grid moves to the
            // next cell (whose editor may be another one) is no second exit.
            tabbing_ = true;
            memoupdwx_grid_tab(grid, key == Qt::Key_Backtab || (shift_state & Qt::ShiftModifier));
            tabbing_ = false;
        }
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        on_updown_changing(key == Qt::Key_Up);
        return true;
    }
    if (e->matches(QKeySequence::SelectAll)) {
        memo->selectAll();
        return true;
    }
    const QString text = e->text();
    if (text.isEmpty() || key == Qt::Key_Delete)
        return false;  // navigation and editing keys
    if (e->modifiers() & Qt::ControlModifier)
        return !(key == Qt::Key_C || key == Qt::Key_V || key == Qt::Key_Z);
    const QChar c = text.at(0);
    // Typing goes one character beyond what the memo holds, so that a number typed too
    // long is refused with the range message rather than cut; a character past that is
    // dropped (a selection it replaces makes room).
    const bool full = memo->text().size() - memo->selectedText().size() > max_length;
    if (c == ',' || c == '.') {
        const QChar sep = memoupdwx::decimal_separator();
        if (scale != 1 && !memo->text().contains(sep) && !full)
            memo->insert(sep);
        return true;
    }
    if (c == '-') {
        if (raw_min < 0) {
            QString t = memo->text();
            int pos = memo->cursorPosition();
            if (t.contains('-')) {
                t.remove(0, 1);
                pos = std::max(0, pos - 1);
            } else {
                t.prepend('-');
                ++pos;
            }
            memo->setText(t);
            memo->setCursorPosition(pos);
        }
        return true;
    }
    if (c >= '0' && c <= '9')
        return full;
    if (c == QChar(8))
        return false;
    return true;
}
