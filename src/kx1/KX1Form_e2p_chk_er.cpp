/*
 * Builds a complete parameter image for the connected drive and sends it, either from default
 * values or from a drive file. Both ways first settle the size and voltage class in size_to_write,
 * then place the image in par[5] under par_lock, and end in send, which makes the swapped copy
 * par[6] and starts the transfer. When the transfer completes, KX1e2p_reload_after_send takes
 * par[5] over as the current image. For a drive without a size the order is fixed: verify the
 * code, confirm a row of the list, then write.
 */
#include "kx1/KX1Form_e2p_chk_er.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>
#include <mutex>

#include "core/Accesscode.h"
#include "core/Globvar.h"
#include "core/Graph_draw.h"
#include "core/Messaggi.h"
#include "core/Password.h"
#include "kx1/KX1main.h"
#include "kx1/KX1send_dat.h"
#include "kx1/files/KX1send_drive.h"
#include "kx1/files/Kx1files.h"
#include "link/Sercom.h"
#include "model/Kx1init.h"
#include "model/Kx1size.h"
#include "platform/Uix.h"
#include "service/Ownergrid.h"
#include "platform/Uiform.h"

TKX1Form_e2p_chks* KX1Form_e2p_chks = nullptr;
std::function<bool(QWidget*, const QString&, _Kx1_Par&)> KX1e2p_read_drive_file =
    [](QWidget* parent, const QString& path, _Kx1_Par& image) {
        return KX1drvfile_load(parent, path, image, KX1drvfile_save_request());
    };

using kx1::L;
using kx1::M;

namespace {
Msg3 t_bad_size = {"Taglia o classe di tensione del drive non valida!", "Invalid drive size or voltage class!",
                   "Taille ou classe de tension du variateur non valide!"};

bool connected() { return L().flags.load() & KX1_LINK_CONNECTED; }
bool linked() { return L().tx_state.load() == 2 && connected(); }
bool checksum_error() { return KX1ser_stat().alarm & 0x01; }

// The count of this list also bounds the positions used with sorted(), which takes the same list
// number.
const _Kx1_Size_List& size_list() { return KX1size_tables[KX1e2p_size_list()]; }
const _Kx1_Size_Sorted* sorted() { return KX1size_sorted(KX1e2p_size_list()); }
// The voltage classes a size record has a maximum temperature for.
constexpr std::uint8_t voltage_classes = 2;

// The name field may be filled to its last byte with no terminator, so the length is limited to
// the field's size.
QString size_name(const _Kx1_Size_Rec& rec)
{
    return QString::fromLatin1(rec.name, int(strnlen(rec.name, sizeof rec.name)));
}
}  // namespace

unsigned KX1e2p_size_list() { return M().drive_type == 787544 ? 0 : 1; }

bool KX1e2p_size_lost() { return M().drive_type == 787544 && !(KX1ser_ident().flags & 0x02); }

// Works in place on an image in the program's byte order. The check byte is written last because
// it is computed from the image; a change to any byte after it would make it wrong.
void KX1e2p_make_own(_Kx1_Par& p, std::uint8_t size)
{
    std::uint8_t* b = kx1par_bytes(p);
    std::memset(b + 3, 0, 17);  // the alarm memory: its newest index and the 16 entries
    b[2] = size;
    b[1] = 0x55;
    p.marker_a5a5 = 0xA5A5;
    b[0] = kx1par_check(p);
}

TKX1Form_e2p_chks::TKX1Form_e2p_chks(QWidget* owner)
    : Svc_chks_form(owner, "KX1Form_e2p_chks", {25, 70, 55, 55, 55, 48, 25})
{}

TKX1Form_e2p_chks::~TKX1Form_e2p_chks() { ui_forget(KX1Form_e2p_chks, this); }

// Positions count from 0 but are shown from 1: position 0 appears as [ 1° ]. A position outside
// the list shows dashes, so -1 serves as "no size".
void TKX1Form_e2p_chks::show_size(int p)
{
    if (p >= 0 && p < size_list().count) {
        Panel_nome_taglia_impostata->setText(size_name(sorted()[p].rec) + " ");
        Panel_num_taglia_impostata->setText(QStringLiteral(" [ %1\u00B0 ] ").arg(p + 1));
    } else {
        Panel_num_taglia_impostata->setText("---");
        Panel_nome_taglia_impostata->setText("------");
    }
}

void TKX1Form_e2p_chks::FormShow()
{
    set_texts();
    // A size confirmed in an earlier showing must not be written now, so a drive without a size
    // needs a new confirmation.
    confirmed_ = -1;
    // One row more than there are sizes, because row 0 holds the headings.
    StringGrid_taglia_corrente->setRowCount(size_list().count + 1);
    StringGrid_taglia_corrente->setMinimumSize(StringGrid_taglia_corrente->sizeHint());
    StringGrid_taglia_corrente->setSelectedRow(-1);
    const bool lost = KX1e2p_size_lost();
    // A drive that lost its size starts with the code and confirm controls shown and both write
    // buttons disabled; confirming a size enables them. A drive that knows its size can be written
    // at once and its row cannot be changed.
    GroupBox_password_parametri->setVisible(lost);
    BitBtn_conferma_taglia->setVisible(lost);
    BitBtn_conferma_taglia->setEnabled(false);  // until the support code was verified
    Panel_taglia_corrente->setEnabled(lost);
    BitBtn_load_dati_drive->setEnabled(!lost);
    BitBtn_carica_default->setEnabled(!lost);
    int p = -1;
    // The drive's size code is checked before the lookup and the position found after it. If
    // either is out of range, p stays -1, so dashes are shown and no row is selected.
    if (!lost && M().default_size < size_list().count) {
        const std::uint16_t found = KX1size_find_index(KX1e2p_size_list(), M().default_size);
        if (found < size_list().count)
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

// Row 0 paints the headings and row n the size at sorted position n - 1. Rows past the end of the
// list are left empty.
void TKX1Form_e2p_chks::draw_cell(QPainter& p, int col, int row, const GRect& r, bool selected)
{
    if (row == 0) {
        // The two null entries are columns 1 and 2, whose headings are taken from the translated
        // texts below.
        static const char* const fixed[7] = {"N\302\260", nullptr, nullptr, "I(pk)", "I(Nom)", "T. Max", "ID"};
        QFont f("Arial", 10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ui_color(CL_NAVY));
        const QString text = col == 1   ? msg3(msg_name)
                             : col == 2 ? msg3(svc_chks_probe)
                                        : QString::fromUtf8(fixed[col]);
        graph_draw_text_rect(p, r, 2, text);
        return;
    }
    if (row - 1 >= size_list().count)
        return;
    QFont f("Arial", 8);
    p.setPen(ui_color(selected ? CL_WHITE : CL_BLACK));
    const _Kx1_Size_Sorted& entry = sorted()[row - 1];
    const _Kx1_Size_Rec& rec = entry.rec;
    // Currents are kept in hundredths of an ampere: 1250 is shown as 12.50 A.
    auto amps = [](std::uint16_t v) { return QString::number(v * 0.01, 'f', 2) + " A"; };
    const std::uint8_t vclass = M().default_class;
    QString text;
    int align = 1;
    switch (col) {
    case 0:
        p.setPen(ui_color(CL_BLUE));
        text = QString::number(row);
        align = 2;
        break;
    case 1:
        f.setBold(true);
        text = size_name(rec);
        break;
    case 2: text = amps(rec.value[0]); break;
    // The columns do not follow the order of the record: column 3 shows value 2 and column 4 shows
    // value 1.
    case 3: text = amps(rec.value[2]); break;
    case 4: text = amps(rec.value[1]); break;
    // Temperatures are in tenths of a degree, one for each voltage class from value 8 on: class 1
    // with 850 in value 9 is shown as 85.0°.
    case 5:
        // A class the list has no temperature for is not read beyond the record.
        text = vclass < voltage_classes ? QString::number(rec.value[8 + vclass] * 0.1, 'f', 1) + "\u00B0" : "---";
        break;
    default: text = QString::number(entry.index); break;
    }
    p.setFont(f);
    graph_draw_text_rect(p, r, align, text);
}

void TKX1Form_e2p_chks::Timer_comTimer()
{
    // The checksum bit counts only while the drive is linked, so an alarm word left from before is
    // not shown as its present state.
    svc_e2p_status_step(Panel_str_e2p_chk_er, linked(), linked() && checksum_error(), blink_, true);
}

// A right code enables only the confirm button. The write buttons stay disabled until
// BitBtn_conferma_tagliaClick has stored a size.
void TKX1Form_e2p_chks::BitBtn_verificaClick()
{
    if (accesscode_is(ACCESS_LEVEL_SERVICE, Edit_Password->text())) {
        BitBtn_conferma_taglia->setEnabled(true);
        ui_message_box(this, msg3(msg_password_ok), msg3(msg_caption_attention), UI_ICON_INFO);
    } else {
        ui_message_box(this, msg3(msg_password_wrong), msg3(msg_caption_attention), UI_ICON_WARNING);
        Edit_Password->setFocus();
    }
}

void TKX1Form_e2p_chks::BitBtn_conferma_tagliaClick()
{
    const int r = StringGrid_taglia_corrente->selectedRow();
    // Row 0 is the heading and -1 means no selection; neither is a size.
    if (r < 1 || r > size_list().count)
        return;
    show_size(r - 1);
    // The size code is stored, not the row, because the list is sorted and the two differ: a row
    // whose ID column shows 7 stores 7 wherever it stands.
    confirmed_ = sorted()[r - 1].index;
    ui_message_box(this, msg3(svc_chks_set_size) + ": " + size_name(sorted()[r - 1].rec), msg3(msg_caption_attention),
                   UI_ICON_INFO);
    BitBtn_load_dati_drive->setEnabled(true);
    BitBtn_carica_default->setEnabled(true);
}

bool TKX1Form_e2p_chks::size_to_write(std::uint8_t& size, std::uint8_t& voltage_class)
{
    const bool lost = KX1e2p_size_lost();
    // With nothing confirmed the size becomes 0xFF, which the range test below turns down for a
    // list of up to 255 sizes, so the user gets the message and nothing is built.
    size = lost ? std::uint8_t(confirmed_ < 0 ? 0xFF : confirmed_) : M().default_size;
    voltage_class = M().default_class;
    // What the drive reports of a damaged block is checked before anything is built
    // from it: a size outside the list would index beyond it.
    if (size < size_list().count && voltage_class < voltage_classes)
        return true;
    ui_message_box(this, msg3(t_bad_size), msg3(msg_caption_attention), UI_ICON_WARNING);
    return false;
}

void TKX1Form_e2p_chks::send(Msg3& title)
{
    {
        std::lock_guard<std::mutex> g(L().par_lock);
        // The swap is done on a copy because par[5] must keep the program's byte order for
        // KX1e2p_reload_after_send. Copy and swap share one lock, so no other holder of it sees a
        // half-swapped image.
        Qx.kx1.par[6] = Qx.kx1.par[5];
        KX1swap_drive_data(Qx.kx1.par[6]);
    }
    KX1main_prepare_send_image(nullptr);
    KX1send_whole_image_show(this, msg3(title), {QStringLiteral("      "), msg3(svc_chks_rewritten)},
                             KX1e2p_reload_after_send);
}

void TKX1Form_e2p_chks::BitBtn_carica_defaultClick()
{
    if (!connected())
        return;
    std::uint8_t size = 0, vclass = 0;
    if (!size_to_write(size, vclass))
        return;
    {
        std::lock_guard<std::mutex> g(L().par_lock);
        KX1init_drive_data(Qx.kx1.par[5], size, vclass);
    }
    send(svc_chks_send_default);
}

void TKX1Form_e2p_chks::BitBtn_load_dati_driveClick()
{
    UiFileRequest req;
    req.caption = msg3(msg_open);
    req.folder = QString::fromStdString(Qx.cm.drive_folder);
    req.filter = "Drive files (*.ivt)";
    const QString name = ui_file_dialog(this, req);
    if (name.isEmpty() || !QFileInfo::exists(name) || !KX1e2p_read_drive_file)
        return;
    // The file is read into a local image, so a refused file or an invalid size leaves par[5] as
    // it was.
    _Kx1_Par image{};
    if (!KX1e2p_read_drive_file(this, name, image))
        return;
    std::uint8_t size = 0, vclass = 0;
    if (!size_to_write(size, vclass))
        return;
    // The size in the file is replaced by the drive's own, so a file saved from another size does
    // not change what the drive believes it is.
    KX1e2p_make_own(image, size);
    {
        std::lock_guard<std::mutex> g(L().par_lock);
        Qx.kx1.par[5] = image;
    }
    send(svc_chks_send_file);
}

void TKX1Form_e2p_chks::BitBtn_closeClick() { close(); }

void TKX1Form_e2p_chks::done(int result)
{
    Timer_com->stop();
    // A drive whose parameters are still damaged is not kept connected.
    if (connected() && checksum_error())
        KX1main_disconnect();
    // The base call comes last because it hides the dialog and ends its modal loop.
    QDialog::done(result);
}

void KX1e2p_reload_after_send()
{
    {
        std::lock_guard<std::mutex> g(L().par_lock);
        // Image 0 and copy 2 are made equal under one lock, so no holder of the lock finds them
        // differing halfway.
        Qx.kx1.par[0] = Qx.kx1.par[5];
        Qx.kx1.par[2] = Qx.kx1.par[0];
    }
    L().main_state &= std::uint8_t(~0x20);  // nothing changed since the store
    KX1main_redraw_status_bars();
    // The main window takes it as a newly read image: tree, page, displays and status.
    L().image_flags |= KX1_IMG_COMPLETE;
    KX1ser_read_image_head();
}
