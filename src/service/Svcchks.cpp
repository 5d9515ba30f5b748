// The frame of both families' stored-data checksum dialogs.
#include "service/Svcchks.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Messaggi.h"
#include "service/Ownergrid.h"

namespace {
Msg3 t_caption = {"Errore checksum e2p", "E2p checksum error", "checksum error e2p"};
// The octal escapes spell UTF-8 bytes: \303\250 is è. An octal escape ends after three digits, so
// the letters that follow cannot be drawn into it, as they could with a hex escape.
Msg3 t_password = {"Password parametri", "Password parameters", "Param\303\250tres de mot de passe"};
Msg3 t_parameters = {"Parametri", "Parameters", "Param\303\250tres"};
Msg3 t_sizes = {"Lista Taglie Correnti", "Currents Sizes List", "Liste Type Courants"};
Msg3 t_verify = {"Verifica", "Verifing", "V\303\251rification"};
Msg3 t_confirm = {"Conferma taglia", "Size confirmation", "Taille de confirm."};
Msg3 t_load_file = {"Carica File", "Load File", "Charger Fichier"};
Msg3 t_load_default = {"Carica Default", "Load Default", "Charger par D\303\251faut"};

// Push buttons in a QDialog are auto-default unless told otherwise, so Return in the password
// field would click one of them.
QPushButton* button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setAutoDefault(false);  // Return confirms nothing by accident
    return b;
}

QGroupBox* group(QWidget* parent, const char* name)
{
    auto* g = new QGroupBox(parent);
    g->setObjectName(name);
    return g;
}
}  // namespace

// A const array at namespace scope is local to its file unless an extern declaration comes first,
// so other files can use these five texts only while such a declaration is included here.
const char* const svc_chks_set_size[3] = {"Taglia impostata", "Set size", "Set de taille"};
const char* const svc_chks_probe[3] = {"Sonda", "Probe", "Sonde"};
const char* const svc_chks_send_default[3] = {"Carica Dati Default", "Load Data Default",
                                              "Charger Donn\303\251es par D\303\251faut"};
const char* const svc_chks_send_file[3] = {"Carica dati da file", "Load data from file",
                                           "Charger Donn\303\251es du Fichier"};
const char* const svc_chks_rewritten[3] = {"Tutti i dati saranno riscritti!", "All data will be rewritten!",
                                           "Toutes les donn\303\251es vont \303\252tre r\303\251\303\251crites!"};

// Builds the widget tree, creates the timer and connects the signals, but leaves the captions to
// set_texts. Two boxes are stacked: the warning with the support group, then the parameters with
// the size list, the password row and the buttons. columns holds one width per grid column, so its
// length is also the column count.
Svc_chks_form::Svc_chks_form(QWidget* owner, const char* object_name, std::initializer_list<int> columns)
    : QDialog(owner)
{
    setObjectName(object_name);
    auto* v = new QVBoxLayout(this);

    GroupBox_attenzione = group(this, "GroupBox_attenzione");
    auto* va = new QVBoxLayout(GroupBox_attenzione);
    support = svc_support_group(GroupBox_attenzione);
    va->addWidget(support.GroupBox_assistenza);
    Panel_str_e2p_chk_er = svc_panel(GroupBox_attenzione, "Panel_str_e2p_chk_er");
    Panel_str_e2p_chk_er->setAlignment(Qt::AlignCenter);
    va->addWidget(Panel_str_e2p_chk_er);
    v->addWidget(GroupBox_attenzione);

    GroupBox_parametri = group(this, "GroupBox_parametri");
    auto* vp = new QVBoxLayout(GroupBox_parametri);
    GroupBox_lista_taglia_correnti = group(GroupBox_parametri, "GroupBox_lista_taglia_correnti");
    auto* vl = new QVBoxLayout(GroupBox_lista_taglia_correnti);
    // Created without a parent; addLayout below makes vl its owner. The stretch of 1 gives the
    // spare width of the row to the name panel.
    auto* set = new QHBoxLayout;
    Panel_taglia_impostata = svc_panel(GroupBox_lista_taglia_correnti, "Panel_taglia_impostata");
    Panel_num_taglia_impostata = svc_panel(GroupBox_lista_taglia_correnti, "Panel_num_taglia_impostata");
    Panel_nome_taglia_impostata = svc_panel(GroupBox_lista_taglia_correnti, "Panel_nome_taglia_impostata");
    set->addWidget(Panel_taglia_impostata);
    set->addWidget(Panel_num_taglia_impostata);
    set->addWidget(Panel_nome_taglia_impostata, 1);
    vl->addLayout(set);
    Panel_taglia_corrente = new QWidget(GroupBox_lista_taglia_correnti);
    Panel_taglia_corrente->setObjectName("Panel_taglia_corrente");
    auto* vg = new QVBoxLayout(Panel_taglia_corrente);
    vg->setContentsMargins(0, 0, 0, 0);
    StringGrid_taglia_corrente = new TOwnerGrid(Panel_taglia_corrente);
    StringGrid_taglia_corrente->setObjectName("StringGrid_taglia_corrente");
    StringGrid_taglia_corrente->setColumnWidths(columns);
    StringGrid_taglia_corrente->setRowHeight(18);
    // The grid is a descendant of this dialog and is destroyed with it, so the captured pointer
    // lasts as long as the drawer that uses it.
    StringGrid_taglia_corrente->setDrawCell(
        [this](QPainter& p, int c, int r, const GRect& g, bool s) { draw_cell(p, c, r, g, s); });
    vg->addWidget(StringGrid_taglia_corrente);
    vl->addWidget(Panel_taglia_corrente);
    vp->addWidget(GroupBox_lista_taglia_correnti);

    GroupBox_password_parametri = group(GroupBox_parametri, "GroupBox_password_parametri");
    auto* hpw = new QHBoxLayout(GroupBox_password_parametri);
    Edit_Password = new QLineEdit(GroupBox_password_parametri);
    Edit_Password->setObjectName("Edit_Password");
    // Masks the display alone; text() still returns what was typed.
    Edit_Password->setEchoMode(QLineEdit::Password);
    BitBtn_verifica = button(GroupBox_password_parametri, "BitBtn_verifica");
    hpw->addWidget(Edit_Password);
    hpw->addWidget(BitBtn_verifica);
    vp->addWidget(GroupBox_password_parametri);

    auto* buttons = new QHBoxLayout;
    BitBtn_conferma_taglia = button(GroupBox_parametri, "BitBtn_conferma_taglia");
    BitBtn_load_dati_drive = button(GroupBox_parametri, "BitBtn_load_dati_drive");
    BitBtn_carica_default = button(GroupBox_parametri, "BitBtn_carica_default");
    BitBtn_close = button(GroupBox_parametri, "BitBtn_close");
    for (QPushButton* b : {BitBtn_conferma_taglia, BitBtn_load_dati_drive, BitBtn_carica_default, BitBtn_close})
        buttons->addWidget(b);
    vp->addLayout(buttons);
    v->addWidget(GroupBox_parametri);

    // Repeats every 30 ms once running. It is not started here, so no tick arrives until something
    // calls start.
    Timer_com = new QTimer(this);
    Timer_com->setInterval(30);
    // The handlers are the family's; connected here, they run only once it is built.
    const auto on = [this](QPushButton* b, void (Svc_chks_form::*f)()) {
        // A call through a pointer to member still follows virtual dispatch, so this one lambda
        // can serve all five buttons. Passing this as the context object ends the connections with
        // the dialog.
        connect(b, &QPushButton::clicked, this, [this, f] { (this->*f)(); });
    };
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
    on(BitBtn_close, &Svc_chks_form::BitBtn_closeClick);
    on(BitBtn_verifica, &Svc_chks_form::BitBtn_verificaClick);
    on(BitBtn_conferma_taglia, &Svc_chks_form::BitBtn_conferma_tagliaClick);
    on(BitBtn_carica_default, &Svc_chks_form::BitBtn_carica_defaultClick);
    on(BitBtn_load_dati_drive, &Svc_chks_form::BitBtn_load_dati_driveClick);
}

// Writes captions and nothing else, so it can be called again, for instance after a language
// change. The panels for the set size's number and name are left as they are.
void Svc_chks_form::set_texts()
{
    setWindowTitle(msg3(t_caption));
    GroupBox_attenzione->setTitle(msg3(msg_caption_attention));
    svc_support_texts(support);
    GroupBox_password_parametri->setTitle(msg3(t_password));
    GroupBox_parametri->setTitle(msg3(t_parameters));
    GroupBox_lista_taglia_correnti->setTitle(msg3(t_sizes));
    BitBtn_verifica->setText(msg3(t_verify));
    BitBtn_conferma_taglia->setText(msg3(t_confirm));
    BitBtn_load_dati_drive->setText(msg3(t_load_file));
    BitBtn_carica_default->setText(msg3(t_load_default));
    BitBtn_close->setText(msg3(msg_close));
    Panel_taglia_impostata->setText(msg3(svc_chks_set_size));
}

void Svc_chks_form::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. FormShow is skipped then, so the dialog is not set up again in the middle of
    // its work; it runs when the program itself shows the dialog.
    if (!e->spontaneous())
        FormShow();
}
