#include "cam/KX2Camx_print_forms.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "cam/KX2Camx_print.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "platform/Printerx.h"
#include "print/Print_list.h"
#include "print/Print_msg.h"

TKX2Form_Camx_Set_Print* Form_Camx_Set_Print = nullptr;
TKX2Form_Camx_printer_data* Form_Camx_printer_data = nullptr;
TForm_Camx_print_preview* Form_Camx_print_preview = nullptr;

namespace {
Msg3 t_printer_setting = {"Imposta Stampante", "Printer Setting", "Configurer Imprimante"};
Msg3 t_displayed = {"Grafico Visulizzato", "Graphic Displayed", "Graphique Affich\u00e9"};
Msg3 t_complete = {"Grafico Completo", "Graphic Complete", "Graphique Complet"};
Msg3 t_preview = {"Anteprima", "Preview", "Pr\u00e9visualisation"};
Msg3 t_range = {"Intervallo di Stampa", "Print Range", "\u00c9tendue d\u2019Impression"};
Msg3 t_to = {"a:", "to:", "\u00e0"};
Msg3 t_wrong_range = {"Intervallo di Stampa errato!", "Wrong Range Print!",
                      "\u00c9tendue d\u2019Impression Erron\u00e9e!"};

_Prw_Dat& context() { return Qx.kx2.app.cam.prw; }
}  // namespace

// ---- set-up dialog -----------------------------------------------------------------------------

TKX2Form_Camx_Set_Print::TKX2Form_Camx_Set_Print(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX2Form_Camx_Set_Print");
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

    connect(RadioButton_grafico_visualiz, &QRadioButton::clicked, this,
            &TKX2Form_Camx_Set_Print::RadioButton_grafico_visualizClick);
    connect(RadioButton_grafico_completo, &QRadioButton::clicked, this,
            &TKX2Form_Camx_Set_Print::RadioButton_grafico_completoClick);
    connect(BitBtn_print, &QPushButton::clicked, this, &TKX2Form_Camx_Set_Print::BitBtn_printClick);
    connect(BitBtn_preview, &QPushButton::clicked, this, &TKX2Form_Camx_Set_Print::BitBtn_previewClick);
    connect(BitBtn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QObject::destroyed, [] { Form_Camx_Set_Print = nullptr; });
    Form_Camx_Set_Print = this;
}

void TKX2Form_Camx_Set_Print::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TKX2Form_Camx_Set_Print::FormShow()
{
    _Prw_Dat& c = context();
    c.printer_count = prn_printer_count();
    if (c.printer_count > 0)
        c.printer_index = prn_current_index();
    ComboBox_list_printer->clear();
    for (int i = 0; i < c.printer_count; ++i)
        ComboBox_list_printer->addItem(prn_printer_name(i));
    ComboBox_list_printer->setCurrentIndex(c.printer_index);
    KX2cam_print_mode = 0;
    RadioButton_grafico_visualiz->setChecked(true);
    RadioButton_grafico_completo->setChecked(false);

    setWindowTitle(msg3(msg_print));
    GroupBox_printer->setTitle(msg3(t_printer_setting));
    Panel_name->setText(msg3(msg_name));
    GroupBox_mode->setTitle(msg3(msg_mode));
    RadioButton_grafico_visualiz->setText(msg3(t_displayed));
    RadioButton_grafico_completo->setText(msg3(t_complete));
    BitBtn_preview->setText(msg3(t_preview));
    BitBtn_print->setText(msg3(msg_print));
    BitBtn_cancel->setText(msg3(msgp_cancel));

    // The command's own button a third of its width from the left, Cancel a third
    // from the right, both centred in the panel.
    layout()->activate();
    const int bw = 110, bh = 28;
    const int by = (Panel_button->height() - bh) / 2;
    QPushButton* shown = c.preview_flag == 1 ? BitBtn_preview : BitBtn_print;
    QPushButton* hidden = c.preview_flag == 1 ? BitBtn_print : BitBtn_preview;
    hidden->hide();
    shown->show();
    shown->setDefault(true);
    shown->setGeometry(bw / 3, by, bw, bh);
    BitBtn_cancel->setGeometry(Panel_button->width() - bw - bw / 3, by, bw, bh);
}

void TKX2Form_Camx_Set_Print::RadioButton_grafico_visualizClick() { KX2cam_print_mode = 0; }
void TKX2Form_Camx_Set_Print::RadioButton_grafico_completoClick() { KX2cam_print_mode = 1; }

void TKX2Form_Camx_Set_Print::BitBtn_printClick()
{
    context().printer_index = std::max(0, ComboBox_list_printer->currentIndex());
    accept();
}

void TKX2Form_Camx_Set_Print::BitBtn_previewClick() { BitBtn_printClick(); }

// ---- printer dialog ----------------------------------------------------------------------------

TKX2Form_Camx_printer_data::TKX2Form_Camx_printer_data(QWidget* owner) : TForm_printer_data(owner, context())
{
    setObjectName("KX2Form_Camx_printer_data");
    text_range_ = t_range;
    text_to_ = t_to;
    text_wrong_range_ = t_wrong_range;
    connect(this, &QObject::destroyed, [] { Form_Camx_printer_data = nullptr; });
    Form_Camx_printer_data = this;
}

// ---- preview -----------------------------------------------------------------------------------

TForm_Camx_print_preview::TForm_Camx_print_preview(QWidget* owner) : TForm_print_preview(owner, context())
{
    setObjectName("Form_Camx_print_preview");
    connect(this, &QObject::destroyed, [] { Form_Camx_print_preview = nullptr; });
    Form_Camx_print_preview = this;
}

void TForm_Camx_print_preview::render_page()
{
    KX2cam_print_render(c_, std::uint32_t(std::max(1, c_.cur_page)), KX2CAM_RENDER_PAGE);
    ++drawings_;
}

void TForm_Camx_print_preview::print_pages()
{
    TKX2Form_Camx_printer_data dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        KX2cam_print_job(c_, Qx.kx2.app.cam.print_graph);
}
