/*
 * Runs the zeroing window for encoders with halls and for halls only, on top of a base form that
 * receives its command numbers and three callbacks through enc_kind. Values flow from the drive's
 * monitor data through KX2azzera_enc_show_values into labels, hall grid and picture, but only when
 * offset, angle or hall index differ from the cached ones. FormShow therefore spoils the hall
 * cache before the first display. Parameters come from image 0, whose feedback type selects the
 * layout and the way the degrees are found.
 */
#include "kx2/zeroing/KX2Formx_Azzera_Enc.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QShowEvent>

#include "core/Globvar.h"
#include "kx2/zeroing/KX2azzera.h"
#include "kx2/zeroing/KX2azzera_msg.h"
#include "kx2/zeroing/KX2azzera_picture.h"
#include "link/Comx.h"
#include "platform/Uimage.h"
#include "platform/Uix.h"

TKX2Form_Azzera_Enc* KX2Form_Azzera_Enc = nullptr;

namespace {
_Kx2_Par& P0() { return Qx.kx2.par[0]; }
void write_par(void* v) { KX2com_write_par_cfg(v); }

void show_values(TKX2Form_Azzera_Base&) { KX2azzera_enc_show_values(); }
void after_loss(TKX2Form_Azzera_Base&)
{
    // The complement of a hall index lies outside 0..7 (5 becomes 65530), so the next display call
    // cannot take the values for unchanged and redraws everything.
    if (KX2Form_Azzera_Enc)
        KX2Form_Azzera_Enc->cached_hall = std::uint16_t(~KX2azzera_hall_index());
}
void after_tick(TKX2Form_Azzera_Base&)
{
    if (KX2Form_Azzera_Enc)
        KX2azzera_enc_monitor_step(*KX2Form_Azzera_Enc);
}

// Start 7/1, Stop 0/0, Close 7/0, query 8, running while the drive reports 5, in
// position from step 4.
const KX2AzzeraKind enc_kind{7, 0, 7, 8, 5, 4, show_values, after_loss, after_tick};
}  // namespace

unsigned KX2azzera_hall_index() { return (KX2com_get_status().pos_row >> 4) & 7u; }

TKX2Form_Azzera_Enc::TKX2Form_Azzera_Enc(QWidget* owner) : TKX2Form_Azzera_Base(owner, enc_kind)
{
    KX2Form_Azzera_Enc = this;
    setObjectName("KX2Form_Azzera_Enc");
    StringGrid_encoder_and_hall_indice_hall = new QTableWidget(2, 3, Panel_buttons);
    QTableWidget* grid = StringGrid_encoder_and_hall_indice_hall;
    grid->setObjectName("StringGrid_encoder_and_hall_indice_hall");
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // The style's own minimum section size could be larger than the 18 to 22 pixels set below and
    // would widen the cells, so it is lowered first.
    grid->horizontalHeader()->setMinimumSectionSize(10);
    grid->verticalHeader()->setMinimumSectionSize(10);
    grid->setColumnWidth(0, 21);
    grid->setColumnWidth(1, 22);
    grid->setColumnWidth(2, 20);
    grid->setRowHeight(0, 18);
    grid->setRowHeight(1, 18);
    grid->setFrameShape(QFrame::NoFrame);
    // The hidden headers still know the section sizes, so the grid fits its cells exactly: 21 + 22
    // + 20 + 1 = 64 wide and 18 + 18 + 1 = 37 high.
    grid->setFixedSize(grid->horizontalHeader()->length() + 1, grid->verticalHeader()->length() + 1);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setEnabled(false);
    Panel_encoder_and_hall_indice_hall = new Upanel(Panel_buttons);
    Panel_encoder_and_hall_indice_hall->setObjectName("Panel_encoder_and_hall_indice_hall");
    Panel_encoder_and_hall_indice_hall_dat = new QLabel(Panel_encoder_and_hall_indice_hall);
    Panel_encoder_and_hall_indice_hall_dat->setObjectName("Panel_encoder_and_hall_indice_hall_dat");
    Panel_encoder_and_hall_indice_hall_dat->setFixedWidth(24);
    Panel_encoder_and_hall_indice_hall_dat->setAlignment(Qt::AlignCenter);
    Panel_encoder_and_hall_indice_hall_dat->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel_encoder_and_hall_indice_hall->addRight(Panel_encoder_and_hall_indice_hall_dat);
    // The grid goes in at position 3 and the hall panel at 4, directly below it; the order of the
    // two inserts matters.
    if (auto* col = qobject_cast<QBoxLayout*>(Panel_buttons->layout())) {
        col->insertWidget(3, grid, 0, Qt::AlignHCenter);
        col->insertWidget(4, Panel_encoder_and_hall_indice_hall);
    }
    FlowPanel_encoder_offset_only_halls = new Upanel(GroupBox_azzera);
    FlowPanel_encoder_offset_only_halls->setObjectName("FlowPanel_encoder_offset_only_halls");
    GroupBox_azzera->layout()->addWidget(FlowPanel_encoder_offset_only_halls);
    resize(441, 547);
    FormCreate();
}

TKX2Form_Azzera_Enc::~TKX2Form_Azzera_Enc()
{
    // FormClose may already have run through done(), so everything in it has to bear a second
    // call.
    FormClose();
    if (KX2Form_Azzera_Enc == this)
        KX2Form_Azzera_Enc = nullptr;
}

void TKX2Form_Azzera_Enc::FormCreate() { running = false; }

void TKX2Form_Azzera_Enc::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only a showing by the program sets up the form; restoring a minimized window must not reset
    // the values and the offset baseline.
    if (!e->spontaneous())
        FormShow();
}

void TKX2Form_Azzera_Enc::FormShow()
{
    KX2azzera_enc_set_texts(*this);
    Panel_debx->hide();
    show_common();
    // Has to come before the display call below, which would otherwise return early when the
    // drive's values equal those left from the last showing.
    cached_hall = std::uint16_t(~KX2azzera_hall_index());
    KX2azzera_enc_show_values();
    // The full height has room for both offset panels. One of them is always hidden and its height
    // taken off: with a size hint of 40 the window becomes 507 high.
    int height = 547;
    if (P0().f.feedback_type == 2) {
        FlowPanel_encoder_offset_only_halls->show();
        Panel_offset_sensor->hide();
        height -= Panel_offset_sensor->sizeHint().height();
    } else {
        FlowPanel_encoder_offset_only_halls->hide();
        Panel_offset_sensor->show();
        height -= FlowPanel_encoder_offset_only_halls->sizeHint().height();
    }
    resize(441, height);
    // The edit works directly on the encoder offset inside image 0, so the image must outlive it.
    // It is created for either feedback type, but with type 1 its panel is hidden.
    if (!edit_hall_offset) {
        edit_hall_offset = new MemoUpDwx<std::uint16_t>(
            FlowPanel_encoder_offset_only_halls, reinterpret_cast<std::uint16_t*>(P0().raw + KX2_OFF(encoder_offset)),
            0, 36000, 0, 2, 70, 0, write_par);
        edit_hall_offset->set_caption_par(0);
    }
    // Baseline for KX2azzera_enc_monitor_step, which reports later changes of the offset.
    offset_at_open = P0().f.encoder_offset;
}

void KX2azzera_enc_set_texts(TKX2Form_Azzera_Enc& w)
{
    KX2azzera_set_common_texts(w);
    w.Panel_encoder_and_hall_indice_hall->setCaption(msg3(msgz_hall_index));
}

void KX2azzera_enc_monitor_step(TKX2Form_Azzera_Enc& w)
{
    // Each change of the offset in image 0 is passed on once, since the baseline then moves to the
    // new value, even when no hook is set.
    if (P0().f.encoder_offset != w.offset_at_open) {
        if (KX2azzera_hooks.show_hall_offset)
            KX2azzera_hooks.show_hall_offset(0);
        w.offset_at_open = P0().f.encoder_offset;
    }
}

void TKX2Form_Azzera_Enc::StringGrid_encoder_and_hall_indice_hallDrawCell()
{
    QTableWidget* g = StringGrid_encoder_and_hall_indice_hall;
    const char* names[3] = {"C", "B", "A"};
    QFont head(QStringLiteral("Arial"));
    head.setPointSize(9);
    head.setBold(true);
    QFont data(QStringLiteral("Arial"));
    data.setPointSize(9);
    // Column k shows bit 2 - k, so a cached hall value of 5 gives C 1, B 0, A 1. The table owns
    // its items and deletes the old one on setItem, so making new ones on each call does not leak.
    for (int k = 0; k < 3; ++k) {
        auto* h = new QTableWidgetItem(names[k]);
        h->setFont(head);
        h->setForeground(QColor(0, 0, 255));
        h->setTextAlignment(Qt::AlignCenter);
        g->setItem(0, k, h);
        auto* d = new QTableWidgetItem(QString::number((cached_hall >> (2 - k)) & 1));
        d->setFont(data);
        d->setForeground(Qt::black);
        d->setBackground(Qt::white);
        d->setTextAlignment(Qt::AlignCenter);
        g->setItem(1, k, d);
    }
}

void KX2azzera_enc_show_values()
{
    TKX2Form_Azzera_Enc* w = KX2Form_Azzera_Enc;
    if (!w)
        return;
    const KX2AzzeraMonitor m = w->monitor();
    const unsigned hall = KX2azzera_hall_index();
    if (m.offset == w->cached_offset && m.angle == w->cached_angle && hall == w->cached_hall)
        return;
    w->cached_angle = m.angle;
    w->cached_offset = m.offset;
    if (hall != w->cached_hall) {
        // The cache must hold the new index before the grid is filled, because the grid reads its
        // bits from there.
        w->cached_hall = std::uint16_t(hall);
        w->Panel_encoder_and_hall_indice_hall_dat->setText(QString::number(hall));
        w->StringGrid_encoder_and_hall_indice_hallDrawCell();
    }
    if (P0().f.feedback_type == 1) {
        w->Panel_offset_pos_sensor_grad->setText(KX2azzera_degrees_text(KX2azzera_offset_degrees(w->cached_offset)));
        w->Panel_angolo_elettrico_grad->setText(KX2azzera_degrees_text(KX2azzera_angle_degrees(w->cached_angle)));
    } else {
        // With halls only, the reported angle is replaced by a fixed one; storing it in the cache
        // makes the degrees, the count and the picture agree.
        w->cached_angle = 49152;
        double g = KX2azzera_hall_sector_degrees(hall);
        // Offsets in the upper half of the 16-bit range are shown as negative degrees: a sector of
        // 300 becomes -60. An offset of exactly 32768 stays as it is.
        if (m.offset > 32768)
            g -= 360;
        w->Panel_offset_pos_sensor_grad->setText(KX2azzera_degrees_text(g));
        w->Panel_angolo_elettrico_grad->setText(KX2azzera_degrees_text(KX2azzera_angle_degrees(w->cached_angle)));
    }
    w->Panel_offset_pos_sensor_count->setText(QString::number(w->cached_offset));
    w->Panel_angolo_elettrico_count->setText(QString::number(w->cached_angle));
    KX2azzera_enc_paint(*w, hall, w->cached_angle, w->cached_offset, true);
}

void KX2azzera_enc_paint(TKX2Form_Azzera_Enc& w, unsigned hall_index, std::uint16_t angle, std::uint16_t offset,
                         bool highlight)
{
    KX2azzera_enc_draw_picture(w.Image_encoder_and_hall->picture(), hall_index, angle, offset, P0().f.feedback_type,
                               highlight);
    // Drawing changes only the stored picture; without the update the window would keep showing
    // the old one.
    w.Image_encoder_and_hall->update();
}

void TKX2Form_Azzera_Enc::done(int result)
{
    // Closing the dialog ends here too, since QDialog routes it through reject(), so the cleanup
    // runs however the user leaves.
    FormClose();
    TKX2Form_Azzera_Base::done(result);
}

void TKX2Form_Azzera_Enc::FormClose()
{
    // The common part is closed before the edit is deleted; FormShow makes a new edit only if it
    // finds the pointer null.
    close_common();
    KX2azzera_delete_edit(edit_hall_offset);
}
