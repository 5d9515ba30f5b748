// The cam editor window: cam files, sending the block, reloading it, the watch of the
// drive's block, the changed marks, the status bar, closing and the read-only switch.
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "cam/CMxGraph.h"
#include "cam/KX2Camx.h"
#include "cam/Kx2cam.h"
#include "core/Clock.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "core/Stbarx.h"
#include "core/Utx.h"
#include "kx2/files/KX2send_drive.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

// Moves the 2,064-byte cam block between the editor, the parameter images, cam files and the
// drive. Image 0 holds the drive's block, image 1 the drive file's, image 2 the drive's stored
// copy, and image 4 receives the watch's reads. The editor keeps its own block plus a working copy
// of the current cam, so KX2cam_store_cam has to run before the block leaves the editor and
// KX2cam_load_cam after a new block has come in. Each timer tick polls the drive when the window
// is read-only, then looks for edits to mark. Image contents are copied or compared under the
// link's data_lock.
std::uint8_t KX2cam_changed = 0;
_Kx2_Cam_File_Hooks KX2cam_file_hooks;

namespace {
_AppCam& C() { return Qx.kx2.app.cam; }
_Kx2_Link& link() { return Qx.kx2.link; }

Msg3 t_saved = {"Dati Salvati", "Data Saved", "Donn\u00e9es Enregistr\u00e9es"};
Msg3 t_reload = {"Ripristinare i Dati Camme?", "Do you want to reload the Cams Datas?",
                 "Do you want to reload the Cames Datas?"};
Msg3 t_quit = {"I dati sono diversi rispeto a quelli del drive! Uscire?",
               "The data are different from those of the drive! Quit?",
               "The data are different from those of the drive! Quit?"};
Msg3 t_send_title = {"Invia dati camma", "Send cam datas", "Send cam datas"};
Msg3 t_send_warning = {"I dati camma saranno riscritti!", "Cam datas will be rewritten!",
                       "Cam datas will be rewritten!"};
Msg3 t_modified = {"Modificato", "Modified", "Modifi\u00e9"};
Msg3 t_open = {"Apri", "Open", "Ouvrir"};

constexpr std::size_t BLOCK = sizeof(_Cam_Blk);
// Blocks are compared and copied here as raw bytes, and the three watch reads add up to exactly
// this size, so a change of layout has to stop the build.
static_assert(BLOCK == 2064);

// Gives an address only. Callers take data_lock before they read or write the bytes behind it;
// KX2cam_resolve_watch merely records addresses and needs no lock.
std::uint8_t* image_block(int image) { return Qx.kx2.par[image].raw + KX2CAM_IMAGE_OFF; }

// The watch's three reads outlive the window: the link keeps the address of a pending
// read until its reply has landed.
_Obj_Req watch_objs[3];
bool watch_known[3] = {};  // the active dictionary has the object
// Offsets and lengths belong together and leave no gap: 0 + 1000 = 1000, 1000 + 1000 = 2000, 2000
// + 64 = 2064, the size of the block.
constexpr std::uint16_t watch_offsets[3] = {0, 1000, 2000};
constexpr std::uint16_t watch_lengths[3] = {1000, 1000, 64};

// Writes no text; stands in for the link and alarm cells when their drawing hooks are not set.
void blank_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index) { StbCellPaint c(image, cells, index); }

void draw_changed(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    StbCellPaint c(image, cells, index);
    if (!KX2cam_changed)
        return;
    GRect r = c.r;
    c.p.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top - 2), ui_color(0xE9E9E9));
    c.text(msg3(t_modified), CL_RED, true, 2);
}

void draw_file_name(Uimage* image, _Stb_Cell** cells, std::uint16_t index)
{
    StbCellPaint c(image, cells, index);
    if (KX2Form_Camx && !KX2Form_Camx->cam_file_name.isEmpty())
        c.text("File: " + QFileInfo(KX2Form_Camx->cam_file_name).fileName(), CL_BLACK, false, 0);
}

// The position in the array below is the index passed to redraw_cell: 2 is the changed mark, 3 the
// file name. Reordering the cells means changing those calls too.
_Stb_Cell cell_com{0, 0, 0, 130, blank_cell};
_Stb_Cell cell_alarm{0, 0, 0, 140, blank_cell};
_Stb_Cell cell_changed{0, 0, 0, 100, draw_changed};
_Stb_Cell cell_file{0, 0, 0, 1000, draw_file_name};
_Stb_Cell* cells[5] = {&cell_com, &cell_alarm, &cell_changed, &cell_file, nullptr};

// The bar goes away when the editor closes, while a finished send may still ask for a redraw;
// without a bar the request is dropped.
void redraw_cell(std::uint16_t i)
{
    if (Qx.kx2.stb[8])
        Qx.kx2.stb[8]->redraw_cell(i);
}

// Bits used here: 0x01 the drive answers, 0x02 it is enabled, 0x08 the PC controls it.
std::uint8_t edit_state() { return Qx.kx2.app.edit_state; }
bool has_bus() { return Qx.kx2.app.bus_type[0] != 0; }
}  // namespace

// Worked out afresh at each call. On image 0 with a fieldbus, state 0x01 gives true, 0x09 gives
// false because the PC has control, and 0x00 gives false because the drive does not answer.
bool KX2cam_read_only()
{
    return Qx.kx2.cur_image == 0 && (edit_state() & 0x01) && !(edit_state() & 0x08) && has_bus();
}

Kx2CamEnable KX2cam_enable_mode()
{
    // Tested first because a read-only state also meets the Drive condition below; in the other
    // order ReadOnly would never be returned.
    if (KX2cam_read_only())
        return Kx2CamEnable::ReadOnly;
    if (Qx.kx2.cur_image == 0 && (edit_state() & 0x01))
        return Kx2CamEnable::Drive;
    return Kx2CamEnable::Other;
}

// The state argument is ignored: the mode comes from the global edit state. The ready test keeps
// this off a window that is still opening or has already been torn down by FormClose.
void KX2cam_set_enable(TKX2Form_Camx* f, std::uint8_t)
{
    if (!f || !f->ready || f != KX2Form_Camx)
        return;
    const Kx2CamEnable mode = KX2cam_enable_mode();
    const bool editable = mode != Kx2CamEnable::ReadOnly;
    _AppCam& c = C();
    if (c.graph) {
        c.graph->point_edit = editable ? 1 : 0;
        c.graph->Redraw();
    }
    if (editable) {
        f->edit_count->enable();
    } else {
        f->edit_count->disable();
        ui_set_font_color(f->FlowPanel_cam_num_punti, CL_NAVY);
    }
    f->BitBtn_open->setEnabled(editable);
    f->BitBtn_cam_load->setEnabled(editable);
    // Being editable is not enough for sending: a drive file can be edited but has no drive to go
    // to, and an enabled drive (0x02) must not get a new block.
    f->BitBtn_cam_send->setEnabled(mode == Kx2CamEnable::Drive && !(edit_state() & 0x02));
    f->CheckBox_cam_index_fz_enable->setEnabled(editable);
    // Passes on the stored choice instead of a plain 1, so leaving read-only does not switch on
    // curves the user had off.
    f->enable_curves(editable ? c.curves_enabled : 0);
    f->StringGrid_cam->setEnabled(editable);
    f->StringGrid_cam->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                                      QAbstractItemView::AnyKeyPressed
                                                : QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < f->StringGrid_cam->rowCount(); ++i)
        if (QTableWidgetItem* it = f->StringGrid_cam->item(i, 1))
            it->setForeground(ui_color(editable ? CL_BLACK : CL_GRAY));
    f->StringGrid_cam->viewport()->update();
}

// Compares in two stages, because edits to the current cam stay in the working copy until
// KX2cam_store_cam puts them into the block. First the editor's block against the image, then the
// working copy against its own place in the block. With no points in the working copy the first
// answer stands.
bool KX2cam_differs(int image)
{
    const _AppCam& c = C();
    bool differs;
    {
        std::lock_guard<std::mutex> g(link().data_lock);
        differs = std::memcmp(&c.block, image_block(image), BLOCK) != 0;
    }
    if (differs || c.count == 0)
        return differs;
    const std::uint16_t k = std::min<std::uint16_t>(c.current, 7);
    // A changed length settles it without looking at points: 100 stored and 101 in the working
    // copy already differ.
    if (c.block.count[k] != c.count)
        return true;
    // Both limits keep the comparison inside the pool. A start at or past its end leaves n = 0,
    // and comparing zero bytes reports no difference.
    const std::size_t start = std::min<std::size_t>(c.cam_start, KX2CAM_POOL);
    const std::size_t n = std::min<std::size_t>(c.count, KX2CAM_POOL - start);
    return std::memcmp(c.block.point + start, c.points, n * sizeof(std::uint16_t)) != 0;
}

void KX2cam_resolve_watch()
{
    // Cleared before the early return, so that after a switch to another dictionary no object of
    // the previous one is still asked for.
    std::fill(std::begin(watch_known), std::end(watch_known), false);
    // The cam block's registers are in the Modbus dictionary (fieldbus types 0 and 1)
    // only: another dictionary is not asked for them.
    if (Qx.kx2.cur_image != 0 || Qx.kx2.app.bus_type[0] > 1)
        return;
    for (int i = 0; i < 3; ++i) {
        _Obj_Req& r = watch_objs[i];
        r = _Obj_Req{};
        r.variable = image_block(0) + watch_offsets[i];
        // Replies land in image 4, not image 0, so a partly read or invalid block never replaces
        // the last good one before it has been checked.
        r.landing = image_block(4) + watch_offsets[i];
        r.length = watch_lengths[i];
        watch_known[i] = KX2get_bus_ob(&r);
    }
}

// Runs from the timer. Step 0 first examines what earlier reads left in image 4, then each call
// asks for one of the three parts in turn.
void KX2cam_watch_drive(TKX2Form_Camx* f)
{
    if (!f || f != KX2Form_Camx || !KX2cam_read_only())
        return;
    const std::int64_t now = clock_now_ms();
    // Counts from the last accepted request: accepted at 1000 ms, a tick at 1025 still returns and
    // one at 1026 goes on.
    if (now - f->last_watch <= 25)
        return;
    _AppCam& c = C();
    if (f->watch_step == 0) {
        _Cam_Blk landed;
        bool take = false;
        {
            std::lock_guard<std::mutex> g(link().data_lock);
            std::memcpy(&landed, image_block(4), BLOCK);
            // The second test compares the counts noted at the last takeover, so the editor is
            // also reloaded when image 0 already equals the landed block but those counts do not.
            take = std::memcmp(&landed, image_block(0), BLOCK) != 0 ||
                   std::memcmp(c.drive_counts, landed.count, sizeof c.drive_counts) != 0;
            // A block whose counts break the pool is no cam block: the last good one stays.
            take = take && KX2cam_block_valid(landed);
            if (take)
                std::memcpy(image_block(0), &landed, BLOCK);
        }
        // Works from the local copy with the lock released, so the link is not held up while the
        // cam is reloaded.
        if (take) {
            std::memcpy(c.drive_counts, landed.count, sizeof c.drive_counts);
            c.block = landed;
            KX2cam_load_cam(c.current);
        }
    }
    const int step = f->watch_step;
    // The step moves on even if the read is refused; that part then waits for the next round.
    // Since last_watch is set only on acceptance, a refusal does not delay the next request.
    f->watch_step = std::uint8_t((step + 1) % 3);
    // A dictionary without the cam block's objects is asked nothing.
    if (watch_known[step] && KX2com_read_obj(&watch_objs[step], watch_objs[step].cls))
        f->last_watch = now;
}

// Only ever sets a mark, never clears it. Once a mark is set the block comparison is skipped on
// later ticks.
void KX2cam_mark_modified(TKX2Form_Camx* f)
{
    if (!f || f != KX2Form_Camx)
        return;
    if (Qx.kx2.cur_image == 1) {
        if (KX2cam_file_hooks.unchanged && KX2cam_file_hooks.unchanged() && KX2cam_differs(1)) {
            if (KX2cam_file_hooks.mark_changed)
                KX2cam_file_hooks.mark_changed();
            redraw_cell(2);
        }
        return;
    }
    // Under a fieldbus master the block may change without any edit here, so a difference from
    // image 0 is not marked as the user's.
    const bool watching = (edit_state() & 0x08) == 0 && has_bus();
    if (link().link_state.load() != 2 || !(link().flags.load() & LNK_CONNECTED) ||
        !(link().image_flags.load() & IMG_READY) || KX2cam_changed || watching)
        return;
    if (KX2cam_differs(0)) {
        KX2cam_changed = 1;
        redraw_cell(2);
    }
}

// Fills the whole transfer record under xfer_lock, so nobody holding that lock sees it half set.
// The current cam is stored first; otherwise its latest edits would be missing from what is sent.
void KX2cam_prepare_send()
{
    _AppCam& c = C();
    _Xfer_Rec& x = link().xfer;
    std::lock_guard xl(link().xfer_lock);
    x.flags = 0x01;  // the last chunk stores; no generic-data option
    std::memset(x.image, 0, sizeof x.image);
    KX2cam_store_cam(c.current);
    std::memcpy(x.image + KX2CAM_IMAGE_OFF, &c.block, BLOCK);
    // The block sits at the same offset as in the parameter images, and the range is half open:
    // end minus start is 2064, equal to total and expected.
    x.start = KX2CAM_IMAGE_OFF;
    x.current = KX2CAM_IMAGE_OFF;
    x.end = KX2CAM_IMAGE_OFF + BLOCK;
    x.total = BLOCK;
    x.expected = BLOCK;
    x.done = 0;
    x.on_done = KX2cam_send_done;
}

void KX2cam_send_done()
{
    _AppCam& c = C();
    KX2cam_store_cam(c.current);
    {
        std::lock_guard<std::mutex> g(link().data_lock);
        std::memcpy(image_block(0), &c.block, BLOCK);
        // The drive stored the block: it is its stored copy too, so the main window's
        // unsaved mark does not come back for it.
        std::memcpy(image_block(2), &c.block, BLOCK);
    }
    Qx.kx2.app.main_flags = std::uint8_t(Qx.kx2.app.main_flags & ~0x40);
    KX2cam_changed = 0;
    if (Qx.kx2.stb[0])
        Qx.kx2.stb[0]->redraw();
    if (KX2cam_repaint_page)
        KX2cam_repaint_page();
    // The editor may be closed by the time the transfer completes; the images and marks above are
    // brought up to date either way.
    if (KX2Form_Camx) {
        link().xfer.done = 0;
        redraw_cell(2);
    }
}

// For image 1 the difference is ignored, which lets FormClose skip the comparison there.
Kx2CamClose KX2cam_close_action(int image, bool differs)
{
    if (image == 1)
        return Kx2CamClose::CopyToFile;
    return differs ? Kx2CamClose::Ask : Kx2CamClose::Close;
}

void KX2cam_make_status_bar(TKX2Form_Camx* f)
{
    // Chosen before the bar is built, so its first painting already uses the right functions.
    cell_com.draw = KX2send_hooks.draw_com_state ? KX2send_hooks.draw_com_state : blank_cell;
    cell_alarm.draw = KX2send_hooks.draw_alarm_state ? KX2send_hooks.draw_alarm_state : blank_cell;
    stbar_delete_bar(&Qx.kx2.stb[8]);
    Qx.kx2.stb[8] = new Stbarx(f->PanelCamxStb, cells, 1);
}

// Changes only the editor's block, never the image. Callers follow it with KX2cam_load_cam to
// bring the working copy in line. The warning is shown after the lock is released, since it waits
// for the user.
void KX2cam_take_image_block(QWidget* parent, int image)
{
    _AppCam& c = C();
    {
        std::lock_guard<std::mutex> g(link().data_lock);
        std::memcpy(&c.block, image_block(image), BLOCK);
    }
    if (KX2cam_block_valid(c.block))
        return;
    // Counts that break the pool: each cut to the drive's maximum and all together to
    // the pool, so that no cam reaches past it.
    unsigned sum = 0;
    for (std::uint16_t& n : c.block.count) {
        // A count of 1000 becomes 912, and later cams get what is left, down to 0. As no count
        // exceeds the remainder, sum stays within the pool and the unsigned subtraction cannot
        // wrap.
        n = std::uint16_t(std::min<unsigned>({unsigned(n), 912u, unsigned(KX2CAM_POOL) - sum}));
        sum += n;
    }
    ui_message_box(parent, msg3(msg_corrupt_file), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
}

// ---- the window's handlers -----------------------------------------------------------

void TKX2Form_Camx::tick()
{
    KX2cam_watch_drive(this);
    KX2cam_mark_modified(this);
    _AppCam& c = C();
    // Recalculates only when the point count has changed since the last display.
    if (c.count != 0 && c.count != c.shown_count) {
        c.free_points = KX2cam_block_free_points(c.block);
        // Free points are counted from the block, where the current cam still has its stored
        // length, so that length is given back and the working one taken off: 100 stored + 200
        // free - 120 now = 180.
        const int p = int(c.block.count[std::min<std::uint16_t>(c.current, 7)]) + int(c.free_points) - int(c.count);
        if (p >= 0)
            Panel_punti_disponibili_dat->setText(QString::number(p));
        c.shown_count = c.count;
    }
}

void TKX2Form_Camx::BitBtn_openClick()
{
    if (KX2cam_read_only())
        return;
    UiFileRequest rq;
    rq.caption = msg3(t_open);
    rq.filter = QStringLiteral("(*.cam)");
    rq.folder = QString::fromStdString(Qx.cm.working_folder);
    const QString name = ui_file_dialog(this, rq);
    if (name.isEmpty() || !QFileInfo::exists(name))
        return;
    std::vector<std::uint8_t> buf(KX2CAM_FILE_SIZE);
    if (!KX2cam_load_file(this, name, buf.data()))
        return;
    _Cam_Blk b;
    std::memcpy(&b, buf.data() + KX2CAM_FILE_BLOCK, BLOCK);
    // Checked before the editor's block is touched, so a bad file leaves everything as it was;
    // unlike an image's block, it is refused rather than cut to fit.
    if (!KX2cam_block_valid(b)) {
        ui_message_box(this, msg3(msg_corrupt_file), msg3(msg_caption_attention), UI_ICON_WARNING, UI_OK);
        return;
    }
    C().block = b;
    KX2cam_load_cam(C().current);
    cam_file_name = name;
    redraw_cell(3);
}

// Also works in read-only mode, as it changes nothing in the drive. The file name in the status
// bar remains that of the last file opened.
void TKX2Form_Camx::BitBtn_saveClick()
{
    UiFileRequest rq;
    rq.save = true;
    rq.filter = QStringLiteral("camma files (*.cam)");
    rq.folder = QString::fromStdString(Qx.cm.working_folder);
    QString name = ui_file_dialog(this, rq);
    if (name.isEmpty())
        return;
    name = ui_with_default_suffix(name, rq.filter);
    KX2cam_store_cam(C().current);
    // A failed write has shown its own error; no "saved" box then.
    if (!KX2cam_write_file(name, C().block))
        return;
    ui_message_box(this, msg3(t_saved) + " !", msg3(msg_caption_attention), UI_ICON_INFO, UI_OK);
}

void TKX2Form_Camx::BitBtn_cam_sendClick()
{
    // The button's rule, checked again: the drive, answering, not enabled, not under
    // the fieldbus master.
    if (Qx.kx2.cur_image != 0 || !(link().flags.load() & LNK_COMPATIBLE) ||
        KX2cam_enable_mode() != Kx2CamEnable::Drive || (edit_state() & 0x02))
        return;
    // The record has to be complete before the dialog opens, because the dialog sends what it
    // finds there.
    KX2cam_prepare_send();
    KX2send_drive_show(this, msg3(t_send_title), QStringLiteral("      "), msg3(t_send_warning));
}

void TKX2Form_Camx::BitBtn_cam_loadClick()
{
    if (KX2cam_read_only())
        return;
    if (ui_message_box(this, msg3(t_reload), msg3(msg_caption_attention), UI_ICON_QUESTION, UI_YES_NO) != UI_ID_YES)
        return;
    KX2cam_take_image_block(this, Qx.kx2.cur_image == 1 ? 1 : 0);
    // If the counts had to be cut, the block still differs from the image and a later tick can set
    // the mark again.
    KX2cam_changed = 0;
    redraw_cell(2);
    KX2cam_load_cam(C().current);
}

bool TKX2Form_Camx::FormClose()
{
    // A repeated close must not ask again or repeat the teardown.
    if (closing_done)
        return true;
    _AppCam& c = C();
    const int image = Qx.kx2.cur_image == 1 ? 1 : 0;
    switch (KX2cam_close_action(image, image == 0 && KX2cam_differs(0))) {
    case Kx2CamClose::CopyToFile: {
        KX2cam_store_cam(c.current);
        std::lock_guard<std::mutex> g(link().data_lock);
        std::memcpy(image_block(1), &c.block, BLOCK);
        break;
    }
    case Kx2CamClose::Ask:
        // Answering no returns before anything is torn down, so the timer, graph and status bar
        // carry on.
        if (ui_message_box(this, msg3(t_quit), msg3(msg_caption_attention), UI_ICON_QUESTION, UI_YES_NO) != UI_ID_YES)
            return false;
        break;
    case Kx2CamClose::Close: break;
    }
    // Stopped first, so that no tick runs against a status bar or graph that is being deleted.
    Timer_monitor->stop();
    closing_done = true;
    ready = 0;
    stbar_delete_bar(&Qx.kx2.stb[8]);
    delete c.graph;
    // The graph pointer lives in the shared application state and outlasts the window; null tells
    // KX2cam_set_enable there is nothing to redraw.
    c.graph = nullptr;
    // The spline curve's fixed scale follows the straight line's.
    SetDat.cam_curve[1].scale_max = SetDat.cam_curve[0].scale_max;
    SetDat.cam_curve[1].scale_min = SetDat.cam_curve[0].scale_min;
    utx_save_settings();
    return true;
}

// Closing by the title bar, Escape or "Chiudi" comes here (the dialog's close event
// rejects it); a close that is refused leaves the window open.
void TKX2Form_Camx::closeEvent(QCloseEvent* e) { QDialog::closeEvent(e); }

void TKX2Form_Camx::reject()
{
    // The dialog is dismissed only once FormClose has agreed and released what the window used.
    if (FormClose())
        QDialog::reject();
}
