/*
 * Lets the user narrow a paginated list to a page range and writes it to first_page and last_page
 * of the shared print context. The constructor builds the widgets; each show event runs FormShow,
 * which fills in the texts and resets the choice to all pages. Clicks on the radio buttons go
 * through select, which keeps them exclusive and enables the page fields for an interval alone.
 * Typed keys are filtered before the fields see them, but the deciding check is in
 * BitBtn_printClick, which accepts the dialog or leaves it open.
 */
#include "print/Printer_data.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "platform/Printerx.h"
#include "platform/Uix.h"
#include "print/Print_msg.h"

namespace {
constexpr int row_height = 28;

// Digits a page field holds.
constexpr int PAGE_DIGITS = 6;

// A page number as typed: empty is 0, anything but digits, or more digits than the
// field holds (a pasted text is kept whole, not cut), is no number (-1).
int page_number(const QString& s)
{
    // Zero counts as a number here but fails the start >= 1 test in BitBtn_printClick, so an empty
    // start field is refused there.
    if (s.isEmpty())
        return 0;
    // Tested before the conversion: six digits reach at most 999999, so toInt below cannot
    // overflow. Leading zeros count, so "000012" gives 12 and "0000012" gives -1.
    if (s.size() > PAGE_DIGITS)
        return -1;
    for (QChar ch : s)
        if (ch < '0' || ch > '9')
            return -1;
    return s.toInt();
}
}  // namespace

// The three text pointers are read in FormShow and BitBtn_printClick, not here, so a derived class
// can still replace them in its own constructor.
TForm_printer_data::TForm_printer_data(QWidget* owner, _Prw_Dat& context)
    : QDialog(owner), text_range_(msgp_print_range), text_to_(msgp_to), text_wrong_range_(msgp_wrong_range), c_(context)
{
    setObjectName("Form_printer_data");
    setFixedSize(383, 283);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 0);

    GroupBox_printer = new QGroupBox(this);
    auto* pl = new QHBoxLayout(GroupBox_printer);
    Panel_name_printer = new QLabel(GroupBox_printer);
    Panel_printer = new QLabel(GroupBox_printer);
    Panel_printer->setFrameShape(QFrame::StyledPanel);
    pl->addWidget(Panel_name_printer);
    pl->addWidget(Panel_printer, 1);
    top->addWidget(GroupBox_printer);

    GroupBox_print_interval = new QGroupBox(this);
    auto* il = new QVBoxLayout(GroupBox_print_interval);
    il->setSpacing(0);
    auto row = [&](QWidget*& panel, QRadioButton*& radio) {
        panel = new QWidget(GroupBox_print_interval);
        auto* l = new QHBoxLayout(panel);
        l->setContentsMargins(4, 0, 4, 0);
        radio = new QRadioButton(panel);
        // Each button sits in its own panel, and Qt's automatic exclusivity works among buttons of
        // one parent, so select does that job instead. With it off, a click on a checked button
        // unchecks it, which is why the click handlers check it again.
        radio->setAutoExclusive(false);
        l->addWidget(radio);
        panel->setFixedHeight(row_height);
        il->addWidget(panel);
        return l;
    };
    row(Panel_pages_all, RadioButton_pages_all)->addStretch();
    row(Panel_page_current, RadioButtonl_page_current)->addStretch();
    QHBoxLayout* l = row(Panel_page_interval, RadioButtonl_page_interval);
    auto page_field = [&] {
        auto* e = new QLineEdit(Panel_page_interval);
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(60);
        e->installEventFilter(this);
        return e;
    };
    Memo_page_start = page_field();
    Panel_page_tol = new QLabel(Panel_page_interval);
    Memo_page_end = page_field();
    l->addWidget(Memo_page_start);
    l->addWidget(Panel_page_tol);
    l->addWidget(Memo_page_end);
    l->addStretch();
    Panel_prn_dummy = new QWidget(GroupBox_print_interval);
    il->addWidget(Panel_prn_dummy);
    top->addWidget(GroupBox_print_interval);
    top->addStretch();

    Panel_button = new QWidget(this);
    Panel_button->setFixedHeight(44);
    BitBtn_print = new QPushButton(Panel_button);
    BitBtn_cancel = new QPushButton(Panel_button);
    BitBtn_print->setDefault(true);
    top->addWidget(Panel_button);
    StatusBar_print = new QStatusBar(this);
    StatusBar_print->setSizeGripEnabled(false);
    top->addWidget(StatusBar_print);

    connect(RadioButton_pages_all, &QRadioButton::clicked, this, [this] { RadioButton_pages_allClick(); });
    connect(RadioButtonl_page_current, &QRadioButton::clicked, this, [this] { RadioButtonl_page_currentClick(); });
    connect(RadioButtonl_page_interval, &QRadioButton::clicked, this, [this] { RadioButtonl_page_intervalClick(); });
    connect(BitBtn_print, &QPushButton::clicked, this, [this] { BitBtn_printClick(); });
    connect(BitBtn_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_printer_data::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TForm_printer_data::FormShow()
{
    const int bw = 90, bh = 28;
    // Panel_button has no layout, so its buttons are placed by hand once its width is known. At
    // 371 by 44 (383 less two margins of 6), Print starts at x 30 and Cancel at 371 - 90 - 30 =
    // 251, both at y (44 - 28) / 2 = 8.
    BitBtn_print->setGeometry(bw / 3, (Panel_button->height() - bh) / 2, bw, bh);
    BitBtn_cancel->setGeometry(Panel_button->width() - bw - bw / 3, (Panel_button->height() - bh) / 2, bw, bh);
    Panel_printer->setText(" " + prn_printer_name(c_.printer_index));
    select(RadioButton_pages_all);
    c_.first_page = 1;
    c_.last_page = c_.page_count;
    Memo_page_start->setText("1");
    Memo_page_end->setText(QString::number(c_.page_count));

    setWindowTitle(msg3(msg_print));
    BitBtn_print->setText(msg3(msg_print));
    BitBtn_cancel->setText(msg3(msgp_cancel));
    GroupBox_printer->setTitle(msg3(msgp_printer));
    Panel_name_printer->setText(msg3(msg_name) + ":");
    GroupBox_print_interval->setTitle(QString::fromUtf8(text_range_[set_language()]));
    RadioButton_pages_all->setText(msg3(msgp_all));
    RadioButtonl_page_current->setText(msg3(msgp_current_page));
    RadioButtonl_page_interval->setText(msg3(msgp_pages_from));
    Panel_page_tol->setText(QString::fromUtf8(text_to_[set_language()]));

    // The current page exists only in a print started as a preview.
    if (c_.preview_flag == 1) {
        // The dummy row and the current-page row add up to 28 in both branches, 0 + 28 here and 14
        // + 14 below, so the rows take the same total height either way.
        Panel_prn_dummy->setFixedHeight(0);
        Panel_page_current->setFixedHeight(row_height);
        RadioButtonl_page_current->setVisible(true);
    } else {
        Panel_prn_dummy->setFixedHeight(row_height / 2);
        Panel_page_current->setFixedHeight(row_height / 2);
        RadioButtonl_page_current->setVisible(false);
    }
    layout()->activate();  // the rows take the sizes of their new texts at once
}

// Makes chosen the one checked button. setChecked does not emit clicked, so the click handlers are
// not entered again from here.
void TForm_printer_data::select(QRadioButton* chosen)
{
    for (QRadioButton* r : {RadioButton_pages_all, RadioButtonl_page_current, RadioButtonl_page_interval})
        r->setChecked(r == chosen);
    const bool interval = chosen == RadioButtonl_page_interval;
    Memo_page_start->setEnabled(interval);
    Memo_page_end->setEnabled(interval);
}

void TForm_printer_data::RadioButton_pages_allClick()
{
    if (RadioButton_pages_all->isChecked())
        select(RadioButton_pages_all);
    else
        RadioButton_pages_all->setChecked(true);  // a selected button stays selected
}

void TForm_printer_data::RadioButtonl_page_currentClick()
{
    if (RadioButtonl_page_current->isChecked())
        select(RadioButtonl_page_current);
    else
        RadioButtonl_page_current->setChecked(true);
}

void TForm_printer_data::RadioButtonl_page_intervalClick()
{
    if (RadioButtonl_page_interval->isChecked())
        select(RadioButtonl_page_interval);
    else
        RadioButtonl_page_interval->setChecked(true);
}

namespace {
// Digits only, and none beyond what the field holds (a selection they replace makes room).
bool swallow(const QLineEdit* field, QChar key)
{
    // Tested before the cast to char, which would cut a wider code down and could turn it into a
    // digit: U+0131 would become 0x31, which is '1'.
    if (key.unicode() > 0x7F)
        return true;
    char k = char(key.unicode());
    utx_filter_key_digits(k);
    // The selection is subtracted because the new digit replaces it: six digits with two selected
    // count as 4 and the key passes, while with none selected it is swallowed.
    if (k >= '0' && k <= '9' && field->text().size() - field->selectedText().size() >= PAGE_DIGITS)
        return true;
    return k == 0;
}
}  // namespace

bool TForm_printer_data::Memo_page_startKeyPress(QChar key) { return swallow(Memo_page_start, key); }
bool TForm_printer_data::Memo_page_endKeyPress(QChar key) { return swallow(Memo_page_end, key); }

// Returning true ends the key press here, so the field does not insert the character. It works
// through the installEventFilter calls in the constructor.
bool TForm_printer_data::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (watched == Memo_page_start || watched == Memo_page_end)) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        // Keys without a character (arrows, Delete) are editing keys, not typed text.
        if (t.size() == 1 && t[0].isPrint())
            return watched == Memo_page_start ? Memo_page_startKeyPress(t[0]) : Memo_page_endKeyPress(t[0]);
    }
    return QDialog::eventFilter(watched, e);
}

void TForm_printer_data::BitBtn_printClick()
{
    if (RadioButton_pages_all->isChecked()) {
        c_.first_page = 1;
        c_.last_page = c_.page_count;
        accept();
        return;
    }
    if (RadioButtonl_page_current->isChecked()) {
        c_.first_page = c_.last_page = c_.cur_page;
        accept();
        return;
    }
    // Pasted text gets past the key filter: anything but digits is no valid interval.
    const int start = page_number(Memo_page_start->text());
    const int end = page_number(Memo_page_end->text());
    // end is at least start and so at least 1, which means a -1 from either field fails. With 12
    // pages, 3 to 12 is stored, while 3 to 15 and 5 to 4 are refused and the context keeps its
    // range.
    if (start >= 1 && start <= end && end <= c_.page_count) {
        c_.first_page = start;
        c_.last_page = end;
        accept();
        return;
    }
    ui_message_box(this, QString::fromUtf8(text_wrong_range_[set_language()]), msg3(msg_caption_attention),
                   UI_ICON_WARNING, UI_OK);
}
