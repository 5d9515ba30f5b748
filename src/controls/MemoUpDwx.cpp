/*
 * Holds the part of the numeric edits that does not depend on the value type, so the template in
 * the header can share it. A raw value divided by its scale goes through format_value to become
 * the memo's text, and text_to_raw turns typed text back into a raw number. The event filter sits
 * before the memo and turns focus and key events into the callbacks that each edit installs. The
 * label and colour lookups are one pair for the whole program and stay null until they are set.
 */
#include "controls/MemoUpDwx.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QTableWidget>

#include "link/Busx.h"

namespace memoupdwx {
namespace {
ParLabelFn label_lookup = nullptr;
ParColorFn color_lookup = nullptr;
}  // namespace

void set_par_lookups(ParLabelFn label, ParColorFn color)
{
    label_lookup = label;
    color_lookup = color;
}
ParLabelFn par_label_lookup() { return label_lookup; }
ParColorFn par_color_lookup() { return color_lookup; }

// The three tables keep one order of languages: Italian, English, French.
const char* const msg_zero_excluded[3] = {"Zero escluso!", "Zero excluded", "Z\u00e9ro exclus!"};
const char* const msg_exit_range[3] = {
    "Il valore deve essere compreso tra : ", "Value must be between : ", "La valeur doit \u00eatre comprise entre: "};
// These texts start with a space because commit_text puts the parameter's caption in front of
// them.
const char* const msg_enter_range[3] = {
    " deve essere tra : ", " must be between : ", " doit \u00eatre compris entre : "};

QChar decimal_separator()
{
    const QString sep = QLocale().decimalPoint();
    return sep.isEmpty() ? QChar('.') : sep.at(0);
}

// With two decimals 12.34 gives "12,34" in a locale with a decimal comma. QString::number writes a
// point in any locale, hence the replacement at the end.
QString format_value(double shown, unsigned decimals)
{
    QString text = QString::number(shown, 'f', int(decimals));
    // For example -0.004 with two decimals rounds to "-0.00" and is shown as "0.00".
    if (text.startsWith("-") && text.mid(1).toDouble() == 0)
        text.remove(0, 1);  // no "-0.00"
    return text.replace('.', decimal_separator());
}

// The separator is skipped when the digits are summed, so the text must first have exactly the
// wanted number of fraction digits. With two decimals "12,5" is padded to "12,50" and gives 1250,
// while "12,345" is cut to "12,34" and gives 1234, without rounding. An empty text gives 0.
double text_to_raw(const QString& input, unsigned decimals)
{
    QString text = input.left(29);
    const QChar sep = decimal_separator();
    const qsizetype p = text.indexOf(sep);
    if (decimals > 0) {
        if (p < 0) {
            // A text without separator is a whole number: "7" with three decimals becomes "7000".
            text += QString(int(decimals), '0');
        } else {
            const qsizetype fraction = text.size() - p - 1;
            if (fraction < qsizetype(decimals))
                text += QString(int(decimals - fraction), '0');
            else
                text.truncate(p + 1 + decimals);
        }
        text = text.left(29);
    }
    // A wide accumulator: a long text can never wrap into the range.
    double sum = 0, weight = 1;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c >= '0' && c <= '9') {
            sum += (c.unicode() - '0') * weight;
            weight *= 10;
        } else if (c == '-') {
            // Negates only the digits to its right, so the minus has to lead: "5-3" would give 47.
            // on_memo_change moves a typed minus to the front.
            sum = -sum;
        }
    }
    return sum;
}
}  // namespace memoupdwx

// Returning true keeps the event from the memo. Focus changes and key releases are passed on after
// their callback has run.
bool MemoUpDwxEvents::eventFilter(QObject* o, QEvent* e)
{
    switch (e->type()) {
    // Only focus moves between controls count: a message box or another window taking
    // the focus is not a change of control.
    case QEvent::FocusIn:
        // The window gives the focus before it hands the press to the memo.
        clicked_in_ = static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason;
        if (on_enter && static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason &&
            static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            on_enter();
        break;
    case QEvent::FocusOut:
        // Cleared for any loss of focus, even one that on_exit is not told about, so that no old
        // press state is left for the next visit.
        clicked_in_ = selecting_ = false;
        if (on_exit && static_cast<QFocusEvent*>(e)->reason() != Qt::ActiveWindowFocusReason &&
            static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            on_exit();
        break;
    case QEvent::MouseButtonPress:
        // The first click into the memo selects the whole value instead of placing the
        // caret; later clicks place it as usual.
        if (clicked_in_) {
            // Cleared before the button is tested: a right click also uses up the first click, and
            // the next left click places the caret.
            clicked_in_ = false;
            auto* memo = qobject_cast<QLineEdit*>(o);
            if (memo && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                memo->selectAll();
                selecting_ = true;
                // The memo must not see this press, or it would place the caret and drop the
                // selection just made.
                return true;
            }
        }
        break;
    case QEvent::MouseMove:
        // A hand that moves a little while it clicks does not narrow the selection.
        if (selecting_)
            return true;
        break;
    case QEvent::MouseButtonRelease: selecting_ = false; break;
    case QEvent::KeyPress:
        if (on_key && on_key(static_cast<QKeyEvent*>(e)))
            return true;
        break;
    case QEvent::KeyRelease:
        if (on_key_up)
            on_key_up(static_cast<QKeyEvent*>(e));
        break;
    default: break;
    }
    return QObject::eventFilter(o, e);
}

void busx_install_edit_lookups() { memoupdwx::set_par_lookups(busx_get_bus_ob_str, busx_get_bus_ob_color); }

// Walks the cells row by row, skips the fixed ones and wraps at both ends. With 5 rows and 4
// columns, one of each fixed, Tab goes from (2,3) to (3,1) and from (4,3) to (1,1), and back from
// (1,1) to (4,3).
void memoupdwx_grid_tab(QTableWidget* grid, bool back)
{
    // A grid without these properties yields 0, so it has no fixed cells.
    const int fixed_rows = grid->property("fixedRows").toInt();
    const int fixed_cols = grid->property("fixedCols").toInt();
    int row = grid->currentRow(), col = grid->currentColumn();
    const int rows = grid->rowCount(), cols = grid->columnCount();
    if (!back) {
        if (col + 1 < cols) {
            ++col;
        } else {
            col = fixed_cols;
            row = row + 1 < rows ? row + 1 : fixed_rows;
        }
    } else {
        if (col - 1 >= fixed_cols) {
            --col;
        } else {
            col = cols - 1;
            row = row - 1 >= fixed_rows ? row - 1 : rows - 1;
        }
    }
    grid->setCurrentCell(row, col);
}
