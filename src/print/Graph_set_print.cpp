/*
 * Lets the user pick a printer and one of two print modes, then hands both back through the
 * references given to the constructor. The constructor builds and wires the widgets without
 * captions; showing the dialog runs FormShow, which refills the printer list, resets the mode and
 * sets texts and button positions. A click on a radio button writes the mode at once, while the
 * printer chosen in the list reaches the context only on acceptance. The context and the mode byte
 * must outlive the dialog.
 */
#include "print/Graph_set_print.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Globvar.h"
#include "platform/Printerx.h"
#include "print/Print_msg.h"

namespace {
// The order is Italian, English, French; msg3 picks one when FormShow runs.
Msg3 t_displayed = {"Grafico Visulizzato", "Graphic Displayed", "Graphique Affich\u00e9"};
Msg3 t_complete = {"Grafico Completo", "Graphic Complete", "Graphique Complet"};
}  // namespace

// The look is copied, but its two Msg3 members are references, so the texts they name must still
// exist when FormShow reads them.
TForm_Graph_Set_Print::TForm_Graph_Set_Print(QWidget* owner, _Prw_Dat& context, std::uint8_t& mode,
                                             const _Graph_Set_Print_Look& look)
    : QDialog(owner), c_(context), mode_(mode), look_(look)
{
    setFixedSize(388, 225);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(6, 6, 6, 0);
    GroupBox_printer = new QGroupBox(this);
    GroupBox_printer->setObjectName("GroupBox_printer");
    auto* g = new QVBoxLayout(GroupBox_printer);
    auto* row = new QHBoxLayout;
    Panel_name = new QLabel(GroupBox_printer);
    Panel_name->setObjectName("Panel_name");
    ComboBox_list_printer = new QComboBox(GroupBox_printer);
    ComboBox_list_printer->setObjectName("ComboBox_list_printer");
    row->addWidget(Panel_name);
    row->addWidget(ComboBox_list_printer, 1);
    g->addLayout(row);
    GroupBox_mode = new QGroupBox(GroupBox_printer);
    GroupBox_mode->setObjectName("GroupBox_mode");
    auto* m = new QHBoxLayout(GroupBox_mode);
    RadioButton_grafico_visualiz = new QRadioButton(GroupBox_mode);
    RadioButton_grafico_visualiz->setObjectName("RadioButton_grafico_visualiz");
    RadioButton_grafico_completo = new QRadioButton(GroupBox_mode);
    RadioButton_grafico_completo->setObjectName("RadioButton_grafico_completo");
    m->addWidget(RadioButton_grafico_visualiz);
    m->addWidget(RadioButton_grafico_completo);
    g->addWidget(GroupBox_mode);
    top->addWidget(GroupBox_printer);
    top->addStretch();
    // This panel has no layout of its own: FormShow positions its buttons by hand, which works
    // because the dialog's size is fixed.
    Panel_button = new QWidget(this);
    Panel_button->setObjectName("Panel_button");
    Panel_button->setFixedHeight(44);
    BitBtn_print = new QPushButton(Panel_button);
    BitBtn_print->setObjectName("BitBtn_print");
    BitBtn_preview = new QPushButton(Panel_button);
    BitBtn_preview->setObjectName("BitBtn_preview");
    BitBtn_cancel = new QPushButton(Panel_button);
    BitBtn_cancel->setObjectName("BitBtn_cancel");
    top->addWidget(Panel_button);
    StatusBar_print = new QStatusBar(this);
    StatusBar_print->setSizeGripEnabled(false);
    top->addWidget(StatusBar_print);

    // The clicked signal comes from the user, not from setChecked, so FormShow has to set mode_
    // itself next to the radio buttons.
    connect(RadioButton_grafico_visualiz, &QRadioButton::clicked, this,
            &TForm_Graph_Set_Print::RadioButton_grafico_visualizClick);
    connect(RadioButton_grafico_completo, &QRadioButton::clicked, this,
            &TForm_Graph_Set_Print::RadioButton_grafico_completoClick);
    connect(BitBtn_print, &QPushButton::clicked, this, &TForm_Graph_Set_Print::BitBtn_printClick);
    connect(BitBtn_preview, &QPushButton::clicked, this, &TForm_Graph_Set_Print::BitBtn_previewClick);
    // Cancel skips BitBtn_printClick, so the selection in the list is dropped; a mode already
    // clicked stays in mode_.
    connect(BitBtn_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm_Graph_Set_Print::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TForm_Graph_Set_Print::FormShow()
{
    // Without printers the context's index keeps its earlier value and the list stays empty, with
    // nothing selected.
    c_.printer_count = prn_printer_count();
    if (c_.printer_count > 0)
        c_.printer_index = prn_current_index();
    ComboBox_list_printer->clear();
    for (int i = 0; i < c_.printer_count; ++i)
        ComboBox_list_printer->addItem(prn_printer_name(i));
    ComboBox_list_printer->setCurrentIndex(c_.printer_index);
    mode_ = 0;
    RadioButton_grafico_visualiz->setChecked(true);
    RadioButton_grafico_completo->setChecked(false);

    setWindowTitle(msg3(msg_print));
    GroupBox_printer->setTitle(msg3(look_.printer_setting));
    Panel_name->setText(msg3(msg_name));
    GroupBox_mode->setTitle(msg3(msg_mode));
    RadioButton_grafico_visualiz->setText(msg3(t_displayed));
    RadioButton_grafico_completo->setText(msg3(t_complete));
    BitBtn_preview->setText(msg3(look_.preview));
    BitBtn_print->setText(msg3(msg_print));
    BitBtn_cancel->setText(msg3(msgp_cancel));

    // The command's own button a third of its width from the left, Cancel a third
    // from the right, both centred in the panel.
    layout()->activate();
    // The layout has just been activated so that Panel_button has its real width, which the Cancel
    // position below depends on.
    const int bw = look_.button_width, bh = 28;
    const int by = (Panel_button->height() - bh) / 2;
    // A preview_flag of 1 selects Preview; any other value selects Print.
    QPushButton* shown = c_.preview_flag == 1 ? BitBtn_preview : BitBtn_print;
    QPushButton* hidden = c_.preview_flag == 1 ? BitBtn_print : BitBtn_preview;
    hidden->hide();
    shown->show();
    shown->setDefault(true);
    // With a button width of 90 and a panel of 376 (388 less two margins of 6), this button starts
    // at 30 and Cancel at 376 - 90 - 30 = 256, leaving 30 on both sides.
    shown->setGeometry(bw / 3, by, bw, bh);
    BitBtn_cancel->setGeometry(Panel_button->width() - bw - bw / 3, by, bw, bh);
}

void TForm_Graph_Set_Print::RadioButton_grafico_visualizClick() { mode_ = 0; }
void TForm_Graph_Set_Print::RadioButton_grafico_completoClick() { mode_ = 1; }

void TForm_Graph_Set_Print::BitBtn_printClick()
{
    // An empty list reports -1, which becomes 0. The index is stored before accept() so that it is
    // there when exec() returns.
    c_.printer_index = std::max(0, ComboBox_list_printer->currentIndex());
    accept();
}

// Both buttons just accept; the dialog itself neither prints nor previews.
void TForm_Graph_Set_Print::BitBtn_previewClick() { BitBtn_printClick(); }
