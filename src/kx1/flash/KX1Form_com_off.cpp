/*
 * Builds and runs the modal dialog for a program and a drive whose major versions do not match.
 * KX1com_off_show creates the form, the constructor lays out the widgets and a two-cell status
 * bar, and each show event fills in the texts, the maker's details and the bar. The advice text
 * comes from comparing the two major versions. The disconnect button, the window's close button
 * and Escape all end in closeEvent, which drops a connection that is still flagged and then ends
 * the modal loop. The free functions reach the open form through a global pointer.
 */
#include "kx1/flash/KX1Form_com_off.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Globvar.h"
#include "core/Maker.h"
#include "core/Messaggi.h"
#include "kx1/flash/KX1FlashSH.h"
#include "link/Sercom.h"
#include "model/Kx1init.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

using kx1::L;

// Set by the constructor and passed to ui_forget in the destructor; KX1com_off_set_texts treats
// null as no open dialog.
TKX1Form_com_off* KX1Form_com_off = nullptr;

namespace {

Msg3 t_caption = {"Firmware drive incompatibile!", "Incompatible firmware drive!", "Firmware drive incompatible!"};
Msg3 t_disconnect = {"Disconnetti", "Disconnect", "D\u00e9connecter"};
Msg3 t_attention = {"Attenzione", "Attention", "Attention"};
// The strings from here to t_f are fragments that KX1com_off_text joins around the program title
// and a version number, so the spaces at their ends matter.
Msg3 t_a = {"Versione", "Version", "Version"};
Msg3 t_b = {" e drive  incompatibili!\n", " e drive, incompatible!\n", " et variateur, incompatibles!\n"};
Msg3 t_c = {"Eseguire aggiornamento firmware a versione: ", "Perform firmware update to version: ",
            "Effectuer firmware \u00e0 la version: "};
Msg3 t_d = {"Eseguire aggiornamento ", "Perform ", "Effectuer "};
Msg3 t_e = {" alla versione: ", " update to version: ", " \u00e0 la version: "};
Msg3 t_f = {"Controllare aggiornamenti sul sito internet.", "Check updating on internet site.",
            "Verifier la mise \u00e0 jour sur le site internet"};
Msg3 t_cell_pc = {"Ver. software", "Ver. software", "Ver. logiciel"};
Msg3 t_cell_drive = {"Ver. firmware drive", "Ver. firmware drive", "Ver. firmware variateur"};

// Blue sits in the highest of the three bytes, the reverse of the usual RRGGBB order, so Qt
// colours must be made through ui_color.
constexpr std::uint32_t NAVY = 0x800000, BLUE = 0xFF0000, GREY = 0x808080;

// Needs both the transmit state 2 and the connected flag; either one alone does not count as a
// link.
bool linked() { return L().tx_state.load() == 2 && (L().flags.load() & KX1_LINK_CONNECTED); }
unsigned drive_major() { return KX1ser_ident().ver_major; }

// Shared painter of both cells: a plain label, then the major version in bold blue, for example
// "3.xx" for major 3, or grey dashes while there is no link.
void draw_version_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index, Msg3& label, unsigned major)
{
    StbCellPaint p(image, cells, index);
    const QString head = msg3(label) + ": ";
    p.text(head, 0, false, 0);
    GRect rest = p.r;
    // The value starts 2 units after the measured label, so labels of different length per
    // language need no fixed column.
    rest.left += p.text_width(head, false) + 2;
    if (linked())
        p.text(QString::number(major) + ".xx", BLUE, true, 0, rest);
    else
        p.text("-----", GREY, false, 0, rest);
}

}  // namespace

// The side with the lower major gets the update. Program 5 against drive 3 advises firmware
// version 5; program 3 against drive 5 advises program version 5. Equal numbers would also take
// the program branch.
QString KX1com_off_text(unsigned l, unsigned pc_major, unsigned drv_major)
{
    // The first title entry serves every language, while the text around it follows l.
    const QString title = QString::fromUtf8(msg_program_title[0]);
    QString s = "\n" + msg3(t_a, l) + " " + title + msg3(t_b, l);
    if (pc_major > drv_major)
        s += msg3(t_c, l) + QString::number(pc_major);
    else
        s += msg3(t_d, l) + title + msg3(t_e, l) + QString::number(drv_major);
    return s + "\n" + msg3(t_f, l);
}

void KX1com_off_set_texts()
{
    TKX1Form_com_off* w = KX1Form_com_off;
    if (!w)
        return;
    w->setWindowTitle(msg3(t_caption));
    w->BitBtn_disconnect->setText(msg3(t_disconnect));
    w->BitBtn_disconnect->setToolTip(msg3(t_disconnect));
    w->GroupBox_attenzione->setTitle(msg3(t_attention));
    w->RichEdit_dialog->setTextColor(ui_color(NAVY));
    w->RichEdit_dialog->setPlainText(KX1com_off_text(set_language(), KX1ver_pc_version().major, drive_major()));
    // Colour and alignment act on the selection, so the whole text is selected first; otherwise
    // only the paragraph at the cursor would be centred.
    w->RichEdit_dialog->selectAll();
    w->RichEdit_dialog->setTextColor(ui_color(NAVY));
    w->RichEdit_dialog->setAlignment(Qt::AlignCenter);
    // Drops the selection, so the text does not stay highlighted, and shows it from the top.
    w->RichEdit_dialog->moveCursor(QTextCursor::Start);
}

void KX1com_off_draw_pc_version_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    draw_version_cell(image, cells, index, t_cell_pc, KX1ver_pc_version().major);
}

void KX1com_off_draw_drive_version_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    draw_version_cell(image, cells, index, t_cell_drive, drive_major());
}

TKX1Form_com_off::TKX1Form_com_off(QWidget* owner) : QDialog(owner)
{
    setObjectName("KX1Form_com_off");
    KX1Form_com_off = this;
    auto* root = new QVBoxLayout(this);
    auto* top = new QWidget(this);
    auto* tl = new QVBoxLayout(top);
    auto* web = new QHBoxLayout;
    Label_internet = new QLabel(" Internet Site:", top);
    Label_sito_internet = ui_named<QLabel>("Label_sito_internet", top);
    Label_sito_internet->setCursor(Qt::PointingHandCursor);
    Label_sito_internet->setStyleSheet("color: blue; font-weight: bold;");
    // A QLabel has no clicked signal, so eventFilter turns a mouse release on it into opening the
    // site.
    Label_sito_internet->installEventFilter(this);
    web->addWidget(Label_internet);
    web->addWidget(Label_sito_internet);
    web->addStretch(1);
    tl->addLayout(web);
    RichEdit_indirizzo_ditta = ui_named<QTextEdit>("RichEdit_indirizzo_ditta", top);
    RichEdit_indirizzo_ditta->setReadOnly(true);
    RichEdit_indirizzo_ditta->setFixedHeight(80);
    RichEdit_indirizzo_ditta->setStyleSheet("background: palette(button);");
    tl->addWidget(RichEdit_indirizzo_ditta);
    root->addWidget(top);
    GroupBox_attenzione = ui_named<QGroupBox>("GroupBox_attenzione", this);
    auto* gl = new QVBoxLayout(GroupBox_attenzione);
    RichEdit_dialog = ui_named<QTextEdit>("RichEdit_dialog", GroupBox_attenzione);
    RichEdit_dialog->setReadOnly(true);
    RichEdit_dialog->setStyleSheet("background: #FFFFE1;");
    gl->addWidget(RichEdit_dialog);
    root->addWidget(GroupBox_attenzione, 1);
    auto* bottom = new QHBoxLayout;
    BitBtn_disconnect = ui_named<QToolButton>("BitBtn_disconnect", this);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn_disconnect);
    bottom->addStretch(1);
    root->addLayout(bottom);
    PanelCom_off_Stb = ui_named<QWidget>("PanelCom_off_Stb", this);
    PanelCom_off_Stb->setFixedHeight(22);
    root->addWidget(PanelCom_off_Stb);
    Timer_com = new QTimer(this);
    Timer_com->setInterval(30);
    resize(480, 330);
    connect(BitBtn_disconnect, &QToolButton::clicked, this, [this] { BitBtn_disconnectClick(); });

    // FormCreate: the two cells, half the panel each.
    const int half = width() / 2;
    // With the width of 480 set above, the cells get 240 and 238. They are members because the bar
    // receives pointers to them through cells_.
    cell_pc_ = {0, 0, 0, std::uint16_t(half), KX1com_off_draw_pc_version_cell};
    cell_drive_ = {0, 0, 0, std::uint16_t(half - 2), KX1com_off_draw_drive_version_cell};
    cells_[0] = &cell_pc_;
    cells_[1] = &cell_drive_;
    stb_ = new Stbarx(PanelCom_off_Stb, cells_, 0);
}

TKX1Form_com_off::~TKX1Form_com_off()
{
    // Covers a form destroyed without a close event; closeEvent makes the same call.
    stbar_delete_bar(&stb_);
    ui_forget(KX1Form_com_off, this);
}

void TKX1Form_com_off::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

void TKX1Form_com_off::FormShow()
{
    KX1com_off_set_texts();
    // The web label shows the configured address only; without one it stays hidden.
    const QString site = maker_web_label();
    Label_sito_internet->setText(site);
    Label_sito_internet->setVisible(!site.isEmpty());
    Label_internet->setVisible(!site.isEmpty());
    RichEdit_indirizzo_ditta->setPlainText(maker_postal_address());
    // The bar pointer is tested because closeEvent deletes the bar; the redraw brings the cells up
    // to the current link state.
    if (stb_)
        stb_->redraw();
}

bool TKX1Form_com_off::eventFilter(QObject* watched, QEvent* e)
{
    // A release of any mouse button counts. Returning true keeps the event from the label;
    // everything else takes the normal path.
    if (watched == Label_sito_internet && e->type() == QEvent::MouseButtonRelease) {
        maker_open_web();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TKX1Form_com_off::BitBtn_disconnectClick()
{
    // The hook is optional. It runs before close(), so closeEvent calls it again only if the
    // connected flag is still set.
    if (KX1flash_win_hooks.disconnect)
        KX1flash_win_hooks.disconnect();
    close();
}

void TKX1Form_com_off::closeEvent(QCloseEvent* e)
{
    if ((L().flags.load() & KX1_LINK_CONNECTED) && KX1flash_win_hooks.disconnect)
        KX1flash_win_hooks.disconnect();
    // The base closeEvent is not called, because it would go through reject(), which here leads
    // back to close().
    stbar_delete_bar(&stb_);
    e->accept();
    done(QDialog::Accepted);
}

// Escape reaches reject(), which in QDialog hides the window without a close event; going through
// close() makes sure the disconnect in closeEvent runs.
void TKX1Form_com_off::reject() { close(); }

void KX1com_off_show(QWidget* owner) { ui_exec_one(KX1Form_com_off, owner); }
