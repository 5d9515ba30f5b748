/*
 * Lets the user rewrite a drive's whole parameter image, either with defaults computed for its
 * size and voltage class or with the contents of a drive file. Both ways copy 8,184 bytes into the
 * link's transfer record under xfer_lock, complete it with prepare_transfer and then open the send
 * dialog through a hook. The record names KX2e2p_send_done as its completion routine, which takes
 * the sent image over as the program's own and starts reading from the drive again. Meanwhile a
 * timer shows the link and checksum state, and a table lists the known sizes with the drive's own
 * one selected.
 */
#include "kx2/service/KX2e2p_chks.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "core/Accesscode.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Graph_draw.h"
#include "core/Maker.h"
#include "core/Messaggi.h"
#include "core/Password.h"
#include "kx2/service/Kx2grid.h"
#include "kx2/service/Kx2svc.h"
#include "link/Comx.h"
#include "model/Kx2init.h"
#include "model/Kx2size.h"
#include "platform/Uix.h"
#include "service/Svcwin.h"

TKX2Form_e2p_chks* KX2Form_e2p_chks = nullptr;

using kx2::A;
using kx2::L;

namespace {

// Both conditions are needed: the link state must be 2 and the connected flag set.
bool linked() { return L().link_state.load() == 2 && (L().flags.load() & LNK_CONNECTED); }
bool checksum_error() { return KX2com_get_status().alarms & 0x01; }

// The whole image with the drive's own size, from 0 to 8,184, ending in the given routine.
void prepare_transfer(_Xfer_Rec& x)
{
    x.flags = 0x03;  // store and option; no generic-data choice
    // Must follow the copy of the image, because it replaces byte 1 with the size code of the
    // drive, whatever the file or the defaults had there. Callers hold xfer_lock.
    x.image[1] = A().size_code;
    x.start = 0;
    x.current = 0;
    x.end = 8184;
    x.total = 8184;
    x.expected = 8184;
    x.done = 0;
    x.on_done = KX2e2p_send_done;
}
}  // namespace

// There is one limit for class 0 and one for all higher classes: class 3 reads t_max[1].
std::uint16_t KX2e2p_size_t_max(const _Size_Rec& rec, std::uint8_t voltage_class)
{
    return rec.t_max[voltage_class > 1 ? 1 : voltage_class];
}

TKX2Form_e2p_chks::TKX2Form_e2p_chks(QWidget* owner)
    : Svc_chks_form(owner, "KX2Form_e2p_chks", {25, 60, 55, 51, 45, 48, 25})
{}

// The global is cleared only if it still points to this dialog, so a newer one stays registered.
TKX2Form_e2p_chks::~TKX2Form_e2p_chks()
{
    if (KX2Form_e2p_chks == this)
        KX2Form_e2p_chks = nullptr;
}

// p is a position in the sorted list, counted from 0 and shown from 1. Anything outside the list,
// such as the -1 from FormShow for an unknown size, shows dashes.
void TKX2Form_e2p_chks::show_size(int p)
{
    const _Size_List& list = KX2size_active;
    if (p >= 0 && p < list.count) {
        Panel_nome_taglia_impostata->setText(QString::fromUtf8(list.sorted[p].rec.name) + " ");
        Panel_num_taglia_impostata->setText(QStringLiteral(" [ %1\u00B0 ] ").arg(p + 1));
    } else {
        Panel_nome_taglia_impostata->setText("---");
        Panel_num_taglia_impostata->setText("------");
    }
}

void TKX2Form_e2p_chks::FormShow()
{
    set_texts();
    GroupBox_password_parametri->setVisible(false);
    BitBtn_conferma_taglia->setVisible(false);
    Panel_taglia_corrente->setEnabled(false);
    BitBtn_load_dati_drive->setEnabled(true);
    BitBtn_carica_default->setEnabled(true);
    const _Size_List& list = KX2size_active;
    // One row more than there are sizes, for the heading; this is also why the selected row is p +
    // 1.
    StringGrid_taglia_corrente->setRowCount(list.count + 1);
    StringGrid_taglia_corrente->setMinimumSize(StringGrid_taglia_corrente->sizeHint());
    StringGrid_taglia_corrente->setSelectedRow(-1);
    int p = -1;
    // p stays -1 when the size code is beyond the list or the search returns an index that is not
    // below the count; no row is selected then.
    if (A().size_code < list.count) {
        const std::uint16_t found = KX2size_find_index(list, A().size_code);
        if (found < list.count)
            p = found;
    }
    show_size(p);
    if (p >= 0)
        StringGrid_taglia_corrente->setSelectedRow(p + 1);
    Edit_Password->setText("*********");
    Panel_str_e2p_chk_er->clear();
    blink_ = {};
    Timer_com->start();
    adjustSize();
}

// Row 1 shows entry 0. Currents are stored in hundredths of an ampere and temperatures in tenths
// of a degree: 1250 is drawn as "12.50 A", 850 as "85.0" with a degree sign.
void TKX2Form_e2p_chks::draw_cell(QPainter& p, int col, int row, const GRect& r, bool selected)
{
    if (row == 0) {
        // The two null entries are the translated headings; columns 1 and 2 are handled before the
        // array is read.
        static const char* const fixed[7] = {"N\302\260", nullptr, nullptr, "I(pk)", "I(Nom)", "T. Max", "ID"};
        QFont f("Arial", 10);
        p.setFont(f);
        p.setPen(ui_color(CL_NAVY));
        const QString text = col == 1   ? msg3(msg_name)
                             : col == 2 ? msg3(svc_chks_probe)
                                        : QString::fromUtf8(fixed[col]);
        graph_draw_text_rect(p, r, 2, text);
        return;
    }
    const _Size_List& list = KX2size_active;
    if (row - 1 >= list.count)
        return;
    p.setFont(QFont("Arial", 8));
    p.setPen(ui_color(selected ? CL_WHITE : CL_BLACK));
    const _Size_Rec& rec = list.table[row - 1];
    auto amps = [](std::uint16_t v) { return QString::number(v * 0.01, 'f', 2) + " A"; };
    QString text;
    int align = 1;
    switch (col) {
    case 0:
        p.setPen(ui_color(CL_BLUE));
        text = QString::number(row);
        align = 2;
        break;
    // The length is bounded by the field, so a name that fills it without a closing NUL is not
    // read past its end.
    case 1: text = QString::fromUtf8(rec.name, int(strnlen(rec.name, sizeof rec.name))); break;
    case 2: text = amps(rec.probe); break;
    case 3: text = amps(rec.peak); break;
    case 4: text = amps(rec.nominal); break;
    case 5: text = QString::number(KX2e2p_size_t_max(rec, A().voltage_class) * 0.1, 'f', 1) + "\u00B0"; break;
    default: text = QString::number(list.sorted[row - 1].index); break;
    }
    graph_draw_text_rect(p, r, align, text);
}

// The checksum alarm counts only while linked; without a link the status is not even queried.
void TKX2Form_e2p_chks::Timer_comTimer()
{
    svc_e2p_status_step(Panel_str_e2p_chk_er, linked(), linked() && checksum_error(), blink_, false);
}

void TKX2Form_e2p_chks::start_send(Msg3& title)
{
    if (KX2svc_hooks.send_dialog)
        KX2svc_hooks.send_dialog(this, msg3(title), QStringLiteral("      ") + msg3(svc_chks_rewritten));
}

void TKX2Form_e2p_chks::BitBtn_carica_defaultClick()
{
    if (!(L().flags.load() & LNK_CONNECTED))
        return;
    _Xfer_Rec& x = L().xfer;
    // The defaults are built in a zeroed local image, so the lock is needed just for the copy. It
    // is released before start_send and is not held while the send dialog is opened.
    _Kx2_Par defaults{};
    KX2init_axis_blocks(&defaults, A().size_code, A().voltage_class);
    {
        std::lock_guard xl(L().xfer_lock);
        std::memcpy(x.image, defaults.raw, sizeof x.image);
        prepare_transfer(x);
    }
    start_send(svc_chks_send_default);
}

void TKX2Form_e2p_chks::BitBtn_load_dati_driveClick()
{
    UiFileRequest r;
    r.caption = msg3(msg_open);
    r.folder = QString::fromStdString(Qx.cm.drive_folder);
    r.filter = "Inverter files (*.ivt)";
    const QString name = ui_file_dialog(this, r);
    if (name.isEmpty() || !QFileInfo::exists(name) || !KX2svc_hooks.load_drive_file)
        return;
    _Xfer_Rec& x = L().xfer;
    // Loading goes to a local buffer first, so a failed load leaves the transfer record as it was.
    std::uint8_t loaded[8184];
    if (!KX2svc_hooks.load_drive_file(this, name, loaded))
        return;
    {
        std::lock_guard xl(L().xfer_lock);
        std::memcpy(x.image, loaded, sizeof x.image);
        prepare_transfer(x);
    }
    start_send(svc_chks_send_file);
}

void TKX2Form_e2p_chks::BitBtn_verificaClick()
{
    const bool ok = accesscode_is(ACCESS_LEVEL_SERVICE, Edit_Password->text());
    if (ok) {
        ui_message_box(this, msg3(msg_password_ok), msg3(msg_caption_attention), UI_ICON_INFO);
        BitBtn_conferma_taglia->setEnabled(true);
    } else {
        ui_message_box(this, msg3(msg_password_wrong), msg3(msg_caption_attention), UI_ICON_WARNING);
        Edit_Password->setFocus();
    }
}

void TKX2Form_e2p_chks::BitBtn_conferma_tagliaClick()
{
    const int r = StringGrid_taglia_corrente->selectedRow();
    const _Size_List& list = KX2size_active;
    // Row 0 is the heading and -1 means no selection; row r stands for entry r - 1.
    if (r < 1 || r > list.count)
        return;
    show_size(r - 1);
    ui_message_box(this, msg3(svc_chks_set_size) + ": " + QString::fromUtf8(list.table[r - 1].name),
                   msg3(msg_caption_attention), UI_ICON_INFO);
    BitBtn_load_dati_drive->setEnabled(true);
    BitBtn_carica_default->setEnabled(true);
}

void TKX2Form_e2p_chks::BitBtn_closeClick() { close(); }

void TKX2Form_e2p_chks::Label_sito_internetClick() { maker_open_web(); }

// The alarm is read again at closing time, so a drive whose checksum alarm has cleared in the
// meantime stays connected.
void TKX2Form_e2p_chks::done(int result)
{
    // FormClose, however the dialog ends (Close, the window's close button, Escape).
    Timer_com->stop();
    // A drive with damaged parameters is not kept connected.
    if ((L().flags.load() & LNK_CONNECTED) && checksum_error() && KX2svc_hooks.disconnect)
        KX2svc_hooks.disconnect();
    QDialog::done(result);
}

void KX2e2p_send_done()
{
    {
        std::lock_guard<std::mutex> g(L().data_lock);
        // Images 0 and 2 are set under one lock, so code that takes data_lock never sees one
        // updated without the other.
        std::memcpy(Qx.kx2.par[0].raw, L().xfer.image, sizeof Qx.kx2.par[0].raw);
        Qx.kx2.par[2] = Qx.kx2.par[0];
    }
    A().main_flags = std::uint8_t(A().main_flags & ~0x40);
    KX2svc_redraw_main_bar();
    if (KX2svc_hooks.reshow_page)
        KX2svc_hooks.reshow_page();
    // The status display counts everything as changed and redraws.
    const _Drv_Stat st = KX2com_get_status();
    A().stat_copy[0] = 0xFF;
    // Inverting makes every bit differ from the current status: 0x0012 is stored as 0xFFED. A
    // fixed value could happen to match.
    const std::uint16_t bus_status = std::uint16_t(~st.bus_status);
    std::memcpy(A().stat_copy + offsetof(_Drv_Stat, bus_status), &bus_status, sizeof bus_status);
    L().image_flags.fetch_or(IMG_READ_DONE);
    KX2com_read_image_head();
}
