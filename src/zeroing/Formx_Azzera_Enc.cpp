/*
 * Shows the offset, the electrical angle and the hall inputs during a zeroing, comparing every
 * reading with the cached one to skip redraws that would change nothing. The base class is steered
 * by the enc_kind record, whose three function pointers lead back here and find the window through
 * Form_Azzera_Enc. FormShow and the loss hook spoil cached_hall on purpose, so that the next
 * azzera_enc_show_values refreshes everything. FormShow also creates the hall offset edit,
 * azzera_enc_monitor_step follows its value and lock state, and FormClose gives it up.
 */
#include "zeroing/Formx_Azzera_Enc.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QShowEvent>
#include <algorithm>

#include "platform/Uimage.h"
#include "platform/Uix.h"
#include "zeroing/Azzera_msg.h"
#include "zeroing/Azzera_picture.h"

TForm_Azzera_Enc* Form_Azzera_Enc = nullptr;

namespace {
// The hooks ignore their argument and go through Form_Azzera_Enc, which is still null while the
// base constructor runs; that is why each path tests the pointer before using it.
void show_values(TForm_Azzera_Base&) { azzera_enc_show_values(); }
void after_loss(TForm_Azzera_Base&)
{
    // The complement differs from the present hall value in every bit, so the next comparison
    // cannot match: hall 5 gives 65530. The hall label and the grid are then filled again even if
    // the inputs did not move.
    if (Form_Azzera_Enc)
        Form_Azzera_Enc->cached_hall = std::uint16_t(~Form_Azzera_Enc->family.drive().hall);
}
void after_tick(TForm_Azzera_Base&)
{
    if (Form_Azzera_Enc)
        azzera_enc_monitor_step(*Form_Azzera_Enc);
}

// Start 7/1, Stop 0/0, Close 7/0, query 8, running while the drive reports 5, in
// position from step 4.
const AzzeraKind enc_kind{7, 0, 7, 8, 5, 4, show_values, after_loss, after_tick};
}  // namespace

TForm_Azzera_Enc::TForm_Azzera_Enc(QWidget* owner, const AzzeraFamily& f) : TForm_Azzera_Base(owner, enc_kind, f)
{
    Form_Azzera_Enc = this;
    setObjectName("Form_Azzera_Enc");
    StringGrid_encoder_and_hall_indice_hall = new QTableWidget(2, 3, Panel_buttons);
    QTableWidget* grid = StringGrid_encoder_and_hall_indice_hall;
    grid->setObjectName("StringGrid_encoder_and_hall_indice_hall");
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // The minimum section size has to be lowered before the widths and heights are set, because a
    // header may otherwise hold the small cells at its larger style default.
    grid->horizontalHeader()->setMinimumSectionSize(10);
    grid->verticalHeader()->setMinimumSectionSize(10);
    grid->setColumnWidth(0, 21);
    grid->setColumnWidth(1, 22);
    grid->setColumnWidth(2, 20);
    grid->setRowHeight(0, 18);
    grid->setRowHeight(1, 18);
    grid->setFrameShape(QFrame::NoFrame);
    // The header lengths are the sums of the sections, also while the headers are hidden: 21 + 22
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
    // Both widgets go into the base's button column at fixed positions, so the indices 3 and 4
    // depend on what the base put there before. If that layout is not a box layout they stay
    // children of the panel without being laid out.
    if (auto* col = qobject_cast<QBoxLayout*>(Panel_buttons->layout())) {
        col->insertWidget(3, grid, 0, Qt::AlignHCenter);
        col->insertWidget(4, Panel_encoder_and_hall_indice_hall);
    }
    FlowPanel_encoder_offset_only_halls = new Upanel(GroupBox_azzera);
    FlowPanel_encoder_offset_only_halls->setObjectName("FlowPanel_encoder_offset_only_halls");
    GroupBox_azzera->layout()->addWidget(FlowPanel_encoder_offset_only_halls);
    setFixedSize(441, f.enc_height);
    FormCreate();
}

TForm_Azzera_Enc::~TForm_Azzera_Enc()
{
    // FormClose has usually run already through done, so everything it calls must tolerate a
    // second run.
    FormClose();
    // The test keeps the pointer of a newer window intact when an older one is destroyed after it.
    if (Form_Azzera_Enc == this)
        Form_Azzera_Enc = nullptr;
}

void TForm_Azzera_Enc::FormCreate() { running = false; }

void TForm_Azzera_Enc::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; they must not set up the texts, the size and the baselines again.
    if (!e->spontaneous())
        FormShow();
}

void TForm_Azzera_Enc::FormShow()
{
    azzera_enc_set_texts(*this);
    Panel_debx->hide();
    show_common();
    // Spoiling the cache has to come directly before the refresh: otherwise a reading equal to the
    // cached one would return early and leave the labels, the grid and the picture unfilled.
    cached_hall = std::uint16_t(~family.drive().hall);
    azzera_enc_show_values();
    const AzzeraFields f = family.fields();
    if (!edit_hall_offset) {
        edit_hall_offset = new MemoUpDwx<std::uint16_t>(FlowPanel_encoder_offset_only_halls, f.hall_offset, 0, 36000, 0,
                                                        2, 70, 0, family.write_par);
        edit_hall_offset->set_caption_par(0);
    }
    // The edit's row is as high as the edit (which the layout counts only once shown):
    // without it the window is shorter by that height, without the offset row by its own.
    const int flow_height =
        std::max(FlowPanel_encoder_offset_only_halls->sizeHint().height(), edit_hall_offset->memo->height());
    int height = family.enc_height;
    // Type 2 swaps the sensor offset row for the edit row; the other types do the reverse. The
    // height of the hidden row is taken off enc_height, so the two branches subtract different
    // amounts.
    if (*f.feedback_type == 2) {
        FlowPanel_encoder_offset_only_halls->show();
        Panel_offset_sensor->hide();
        height -= Panel_offset_sensor->sizeHint().height();
    } else {
        FlowPanel_encoder_offset_only_halls->hide();
        Panel_offset_sensor->show();
        height -= flow_height;
    }
    setFixedSize(441, height);
    // A state byte lies between 0 and 255, so -1 makes the next monitor step colour the edit
    // whatever the state is.
    edit_state_shown = -1;
    offset_at_open = *f.hall_offset;
}

void azzera_enc_set_texts(TForm_Azzera_Enc& w)
{
    azzera_set_common_texts(w);
    w.Panel_encoder_and_hall_indice_hall->setCaption(msg3(msgz_hall_index));
}

void azzera_enc_monitor_step(TForm_Azzera_Enc& w)
{
    const std::uint16_t offset = *w.family.fields().hall_offset;
    // Despite its name the baseline moves along with the field, so each new offset is reported
    // once. It takes the value read before the callback: a change made during the callback is
    // noticed on the next step.
    if (offset != w.offset_at_open) {
        if (w.family.show_hall_offset)
            w.family.show_hall_offset(0);
        w.offset_at_open = offset;
    }
    // The offset edit is locked as on the pages: a parameter the drive refuses while it
    // is enabled or under fieldbus control cannot be changed here either.
    if (!w.family.edit_state || !w.edit_hall_offset)
        return;
    const std::uint8_t state = w.family.edit_state();
    if (state != w.edit_state_shown) {
        w.edit_state_shown = state;
        w.edit_hall_offset->set_state_color(state);
    }
}

// Fills the grid from cached_hall, which the caller must have updated first. Bit 2 goes under C,
// bit 1 under B and bit 0 under A: hall 6 shows 1, 1, 0. The table owns its items and deletes the
// old one when setItem replaces it, so repeated calls do not pile up.
void TForm_Azzera_Enc::StringGrid_encoder_and_hall_indice_hallDrawCell()
{
    QTableWidget* g = StringGrid_encoder_and_hall_indice_hall;
    const char* names[3] = {"C", "B", "A"};
    QFont head(QStringLiteral("Arial"));
    head.setPointSize(9);
    head.setBold(true);
    QFont data(QStringLiteral("Arial"));
    data.setPointSize(9);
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

void azzera_enc_show_values()
{
    TForm_Azzera_Enc* w = Form_Azzera_Enc;
    if (!w)
        return;
    const AzzeraMonitor m = w->monitor();
    const unsigned hall = w->family.drive().hall;
    if (m.offset == w->cached_offset && m.angle == w->cached_angle && hall == w->cached_hall)
        return;
    w->cached_angle = m.angle;
    w->cached_offset = m.offset;
    if (hall != w->cached_hall) {
        w->cached_hall = std::uint16_t(hall);
        w->Panel_encoder_and_hall_indice_hall_dat->setText(QString::number(hall));
        w->StringGrid_encoder_and_hall_indice_hallDrawCell();
    }
    // With type 1 both angles come from the reported counts. Otherwise the offset in degrees is
    // derived from the hall sector, and a fixed angle replaces the reported one in the text, the
    // count and the picture.
    if (*w->family.fields().feedback_type == 1) {
        w->Panel_offset_pos_sensor_grad->setText(azzera_degrees_text(azzera_offset_degrees(w->cached_offset)));
        w->Panel_angolo_elettrico_grad->setText(azzera_degrees_text(azzera_angle_degrees(w->cached_angle)));
    } else {
        w->cached_angle = 49152;
        double g = azzera_hall_sector_degrees(hall);
        // Offsets above half the 16-bit range are shown as negative angles: a sector of 300
        // degrees reads -60 with offset 40000 but stays 300 with offset 32768.
        if (m.offset > 32768)
            g -= 360;
        w->Panel_offset_pos_sensor_grad->setText(azzera_degrees_text(g));
        w->Panel_angolo_elettrico_grad->setText(azzera_degrees_text(azzera_angle_degrees(w->cached_angle)));
    }
    w->Panel_offset_pos_sensor_count->setText(QString::number(w->cached_offset));
    w->Panel_angolo_elettrico_count->setText(QString::number(w->cached_angle));
    azzera_enc_paint(*w, hall, w->cached_angle, w->cached_offset, true);
}

void azzera_enc_paint(TForm_Azzera_Enc& w, unsigned hall_index, std::uint16_t angle, std::uint16_t offset,
                      bool highlight)
{
    // The picture is drawn off screen first; update then merely schedules the repaint, which Qt
    // carries out from the event loop.
    azzera_enc_draw_picture(w.Image_encoder_and_hall->picture(), hall_index, angle, offset,
                            *w.family.fields().feedback_type, highlight, w.family.hall_ring_turned);
    w.Image_encoder_and_hall->update();
}

void TForm_Azzera_Enc::done(int result)
{
    // The edit is given up before the base ends the dialog. The monitor step tests
    // edit_hall_offset for null, and FormShow builds a new edit when it finds null.
    FormClose();
    TForm_Azzera_Base::done(result);
}

void TForm_Azzera_Enc::FormClose()
{
    close_common();
    azzera_delete_edit(edit_hall_offset);
}
