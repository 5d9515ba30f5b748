/*
 * Lets the user pick a printer and one of several print sets, leaving the sets themselves to a
 * derived class. Each show runs FormShow, which reloads the printer list, calls the derived
 * fill_items and re-arms the closing step. fill_items passes its texts to set_items, which builds
 * the radio buttons; a button's position in items is the index that set_of_item later turns into a
 * print set. The buttons and the window's close box end in done, where the results go to the
 * shared print context.
 */
#include "print/Set_print_form.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "platform/Printerx.h"

namespace {
Msg3 txt_printer_setting = {"Imposta Stampante", "Printer Setting", "Configurer Imprimante"};
Msg3 txt_preview = {"Anteprima", "Preview", "Pr\u00e9visualisation"};
Msg3 txt_cancel = {"Annulla", "Cancel", "Annuler"};
const char* const txt_select = "Selezione Stampa";
}  // namespace

TSet_Print_Form::TSet_Print_Form(QWidget* owner, _Prw_Dat& context, const char* form_name) : QDialog(owner), c_(context)
{
    setObjectName(form_name);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(430);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 0);

    GroupBox_printer = new QGroupBox(this);
    auto* pl = new QHBoxLayout(GroupBox_printer);
    Panel_nome = new QLabel(GroupBox_printer);
    ComboBox_list_printer = new QComboBox(GroupBox_printer);
    ComboBox_list_printer->setObjectName("ComboBox_list_printer");
    pl->addWidget(Panel_nome);
    pl->addWidget(ComboBox_list_printer, 1);
    top->addWidget(GroupBox_printer);

    GroupBox_print_select = new QGroupBox(QString::fromUtf8(txt_select), this);
    auto* gl = new QVBoxLayout(GroupBox_print_select);
    RadioGroup_print_list_select = new QWidget(GroupBox_print_select);
    RadioGroup_print_list_select->setObjectName("RadioGroup_print_list_select");
    new QVBoxLayout(RadioGroup_print_list_select);
    gl->addWidget(RadioGroup_print_list_select);
    top->addWidget(GroupBox_print_select);

    Panel_button = new QWidget(this);
    Panel_button->setFixedHeight(48);
    auto* bl = new QHBoxLayout(Panel_button);
    BitBtn_print = new QPushButton(Panel_button);
    BitBtn_print->setObjectName("BitBtn_print");
    BitBtn_preview = new QPushButton(Panel_button);
    BitBtn_preview->setObjectName("BitBtn_preview");
    BitBtn_cancel = new QPushButton(Panel_button);
    BitBtn_cancel->setObjectName("BitBtn_cancel");
    for (QPushButton* b : {BitBtn_print, BitBtn_preview, BitBtn_cancel})
        b->setMinimumSize(120, 30);
    bl->addWidget(BitBtn_print);
    bl->addWidget(BitBtn_preview);
    bl->addStretch();
    bl->addWidget(BitBtn_cancel);
    top->addWidget(Panel_button);

    StatusBar_print = new QStatusBar(this);
    StatusBar_print->setSizeGripEnabled(false);
    top->addWidget(StatusBar_print);

    connect(BitBtn_print, &QPushButton::clicked, this, [this] { BitBtn_printClick(); });
    connect(BitBtn_preview, &QPushButton::clicked, this, [this] { BitBtn_previewClick(); });
    connect(BitBtn_cancel, &QPushButton::clicked, this, [this] { BitBtn_cancelClick(); });
}

void TSet_Print_Form::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

void TSet_Print_Form::FormShow()
{
    c_.printer_count = prn_printer_count();
    c_.printer_index = prn_current_index();
    ComboBox_list_printer->clear();
    for (int i = 0; i < c_.printer_count; ++i)
        ComboBox_list_printer->addItem(prn_printer_name(i));
    ComboBox_list_printer->setCurrentIndex(c_.printer_index);

    setWindowTitle(msg3(msg_print));
    GroupBox_printer->setTitle(msg3(txt_printer_setting));
    Panel_nome->setText(msg3(msg_name));
    BitBtn_print->setText(msg3(msg_print));
    BitBtn_preview->setText(msg3(txt_preview));
    BitBtn_cancel->setText(msg3(txt_cancel));
    // Called here and not in the constructor, because a virtual call during base construction
    // cannot reach the derived override.
    fill_items();

    const bool preview = c_.preview_flag == 1;
    BitBtn_preview->setVisible(preview);
    BitBtn_print->setVisible(!preview);
    (preview ? BitBtn_preview : BitBtn_print)->setDefault(true);
    // The last done left this guard set; clearing it lets the new showing store its results again.
    closed_ = false;
    adjustSize();
}

void TSet_Print_Form::set_items(const std::vector<QString>& texts, const std::vector<int>& ids, int height_per_item)
{
    // Deleting a widget also takes it out of its parent's layout, so the new buttons do not queue
    // behind the old ones. items must be cleared next, as its pointers are dangling by then.
    for (QRadioButton* r : items)
        delete r;
    items.clear();
    auto* group = new QButtonGroup(RadioGroup_print_list_select);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto* r = new QRadioButton(texts[i], RadioGroup_print_list_select);
        // ids may be shorter than texts: with ids {4, 7} and three texts the names end in 4, 7 and
        // 2, the last taken from its position.
        r->setObjectName(QStringLiteral("RadioButton_set%1").arg(i < ids.size() ? ids[i] : int(i)));
        group->addButton(r);
        RadioGroup_print_list_select->layout()->addWidget(r);
        r->show();  // the dialog may already be visible
        items.push_back(r);
    }
    if (!items.empty())
        items.front()->setChecked(true);
    // Three items at 20 give 3 x 20 + 22 = 82. Zero or less leaves the height as it was, including
    // one fixed by an earlier call.
    if (height_per_item > 0)
        GroupBox_print_select->setFixedHeight(int(items.size()) * height_per_item + 22);
}

int TSet_Print_Form::item_index() const
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->isChecked())
            return int(i);
    return -1;
}

void TSet_Print_Form::done(int result)
{
    // A second done in the same showing writes nothing to the context, so the first result stands.
    if (!closed_) {
        closed_ = true;
        // With no printers the combo box index is -1, and printer_index keeps the value FormShow
        // read.
        if (result == QDialog::Accepted && ComboBox_list_printer->currentIndex() >= 0)
            c_.printer_index = ComboBox_list_printer->currentIndex();
        // Stored on cancel too. With no item checked set_of_item receives -1, so an override has
        // to cope with that value.
        c_.print_set = set_of_item(item_index());
    }
    QDialog::done(result);
}
