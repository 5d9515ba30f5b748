#include "kx2/print/KX2Set_Print.h"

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
#include "kx2/print/KX2prn_texts.h"
#include "platform/Printerx.h"
#include "print/Print_msg.h"

namespace {
Msg3 txt_printer_setting = {"Imposta Stampante", "Printer Setting", "Configurer Imprimante"};
Msg3 txt_preview = {"Anteprima", "Preview", "Pr\u00e9visualisation"};
Msg3 txt_cancel = {"Annulla", "Cancel", "Annuler"};
const char* const txt_select = "Selezione Stampa";
}  // namespace

TKX2Form_Set_Print::TKX2Form_Set_Print(QWidget* owner, _Prw_Dat& context, std::uint16_t image_index)
    : QDialog(owner), c_(context), image_(image_index)
{
    setObjectName("KX2Form_Set_Print");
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

void TKX2Form_Set_Print::showEvent(QShowEvent* e)
{
    FormShow();
    QDialog::showEvent(e);
}

void TKX2Form_Set_Print::FormShow()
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

    // The sets offered: every set for a drive file; for the drive, input/output control
    // and the sets of its option board (1 Modbus/CANopen, 3 EtherCAT).
    board_ = Qx.kx2.link.option_board.load();
    std::vector<int> sets{0};
    if (image_ != 0)
        sets = {0, 1, 2, 3};
    else if (board_ == 1)
        sets = {0, 1, 2};
    else if (board_ == 3)
        sets = {0, 3};
    for (QRadioButton* r : items)
        delete r;
    items.clear();
    auto* group = new QButtonGroup(RadioGroup_print_list_select);
    for (int s : sets) {
        auto* r = new QRadioButton(msg3(kx2prn::txt_set_names[s]), RadioGroup_print_list_select);
        r->setObjectName(QStringLiteral("RadioButton_set%1").arg(s));
        group->addButton(r);
        RadioGroup_print_list_select->layout()->addWidget(r);
        r->show();  // the dialog may already be visible
        items.push_back(r);
    }
    items.front()->setChecked(true);
    const int per_item = image_ != 0 ? 40 : 50;
    GroupBox_print_select->setFixedHeight(int(items.size()) * per_item + 22);

    const bool preview = c_.preview_flag == 1;
    BitBtn_preview->setVisible(preview);
    BitBtn_print->setVisible(!preview);
    (preview ? BitBtn_preview : BitBtn_print)->setDefault(true);
    closed_ = false;
    adjustSize();
}

int TKX2Form_Set_Print::item_index() const
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->isChecked())
            return int(i);
    return -1;
}

std::int16_t TKX2Form_Set_Print::set_of_item(int item) const
{
    if (item < 0)
        return 0;
    if (image_ != 0)
        return std::int16_t(item);
    if (board_ == 1)
        return std::int16_t(item);
    if (board_ == 3)
        return item == 1 ? 3 : 0;
    return 0;
}

void TKX2Form_Set_Print::done(int result)
{
    if (!closed_) {
        closed_ = true;
        if (result == QDialog::Accepted && ComboBox_list_printer->currentIndex() >= 0)
            c_.printer_index = ComboBox_list_printer->currentIndex();
        c_.print_set = set_of_item(item_index());
    }
    QDialog::done(result);
}
