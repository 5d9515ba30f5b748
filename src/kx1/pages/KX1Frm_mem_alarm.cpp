// KX1 alarm memory page.
#include "kx1/pages/KX1Frm_mem_alarm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

#include "controls/Utxgraph.h"
#include "core/Clock.h"
#include "core/Linkedit.h"
#include "core/Messaggi.h"
#include "core/Utx.h"
#include "kx1/KX1Allarmi.h"
#include "kx1/KX1page.h"
#include "kx1/KX1tree.h"
#include "kx1/pages/KX1Frm_util.h"
#include "link/Sercom.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

namespace {
Msg3 t_group = {"Lista Allarmi", "Alarms List", "Liste Alarmes"};
Msg3 t_clear = {"Canc. Allarmi", "Canc. Allarmi", "Effacer Alarmes"};
Msg3 t_save = {"Salva alarmi", "Alarms save", "Alarms enregistrer"};
constexpr std::size_t OPT = KX1_OFF(loop_flags);  // the alarm option word
constexpr std::uint16_t BIT_SAVE = 0x10;

// The object list lives as long as the program: a read the link has in hand may answer
// after the page is gone.
_Kx1_Obj_Item list[1];
// The alarm memory last drawn, and whether the grids show a connected drive.
std::uint8_t snapshot[16] = {};
bool link_shown = false;

void repaint_all()
{
    for (int image : {0, 1})
        if (KX1mem_alarm_page* p = KX1mem_alarm_of(image))
            p->repaint_grid();
}
}  // namespace

KX1mem_alarm_page::KX1mem_alarm_page(int image) : KX1hand_page(image, "KX1Frame_mem_alarm", "GroupBox_lista_alarm")
{
    QVBoxLayout* box = rows();
    static const int widths[4] = {30, 168, 80, 90};
    StringGrid_alarm = KX1alarm_make_grid(title_group(), "StringGrid_alarm", widths, 18);
    StringGrid_alarm->setRowCount(16);
    StringGrid_alarm->setMinimumHeight(17 * 19 + 6);
    box->addWidget(StringGrid_alarm);
    ControlBar_mem_alarm = ui_named<QWidget>("ControlBar_mem_alarm", title_group());
    auto* h = new QHBoxLayout(ControlBar_mem_alarm);
    BitBtn_canc_mem_alarm = ui_named<QPushButton>("BitBtn_canc_mem_alarm", ControlBar_mem_alarm);
    BitBtn_canc_mem_alarm->setMinimumWidth(120);
    h->addWidget(BitBtn_canc_mem_alarm);
    CheckBox_enable_alarm_save = ui_named<QCheckBox>("CheckBox_enable_alarm_save", ControlBar_mem_alarm);
    CheckBox_enable_alarm_save->setMinimumWidth(150);
    h->addWidget(CheckBox_enable_alarm_save);
    Panel_enable_alarm_save_on_off = ui_named<QLabel>("Panel_enable_alarm_save_on_off", ControlBar_mem_alarm);
    h->addWidget(Panel_enable_alarm_save_on_off);
    h->addStretch(1);
    box->addWidget(ControlBar_mem_alarm);
    use_timer();
    // The drive's command that clears its alarm memory; the grid follows its next reply.
    connect(BitBtn_canc_mem_alarm, &QPushButton::clicked, this, [] { KX1ser_send_cmd_val(1, 1); });
    connect(CheckBox_enable_alarm_save, &QCheckBox::clicked, this, [this] { save_click(); });
}

KX1mem_alarm_page::~KX1mem_alarm_page()
{
    if (image() == 0)
        KX1ser_cancel_obj_list(list);
}

Vpage* KX1mem_alarm_make(const _Page_Node*, int image) { return new KX1mem_alarm_page(image); }

KX1mem_alarm_page* KX1mem_alarm_of(int image)
{
    return static_cast<KX1mem_alarm_page*>(page_of(&KX1node_mem_alarm, image));
}

unsigned KX1mem_alarm_entry_of_row(unsigned newest, unsigned row)
{
    const unsigned back = row - 1;
    return newest >= back ? newest - back : newest + 16 - back;
}

void KX1mem_alarm_page::repaint_grid()
{
    QTableWidget* g = StringGrid_alarm;
    // The newest position (byte 3) and the 16-byte ring (4..19), copied under the lock
    // the link holds while it writes them (the drive's head after a send).
    std::uint8_t p[20];
    link_commit_edit(p + 3, kx1pg::img(image()) + 3, 17);
    const bool connected = kx1pg::drive_connected();
    for (int r = 0; r < 16; ++r) {
        if (!connected) {
            KX1alarm_set_grey_row(g, r);
            continue;
        }
        const std::uint8_t e = p[4 + KX1mem_alarm_entry_of_row(p[3] & 0x0F, unsigned(r + 1))];
        KX1alarm_set_row(g, r, e & 0x3Fu, e & 0x80, Qt::AlignRight);
    }
    ++repaints;
}

void KX1mem_alarm_page::save_click()
{
    const int k = image();
    if (filling() || !CheckBox_enable_alarm_save->isEnabled())
        return;
    std::uint16_t& w = *kx1pg::u16(k, OPT);
    const bool on = utx_check_on_off(CheckBox_enable_alarm_save, Panel_enable_alarm_save_on_off) != 0;
    w = std::uint16_t(on ? w | BIT_SAVE : w & ~BIT_SAVE);
    if (k == 0)
        KX1ser_write_par_cfg(kx1pg::u16(0, OPT));
}

void KX1mem_alarm_page::refresh_all()
{
    link_shown = false;
    Vpage::refresh_all();
}

void KX1mem_alarm_page::show_values()
{
    Filling guard(this);
    const int k = image();
    ControlBar_mem_alarm->setVisible(k == 0 && kx1pg::service_access());
    utx_set_on_off(CheckBox_enable_alarm_save, Panel_enable_alarm_save_on_off, (*kx1pg::u16(k, OPT) & BIT_SAVE) != 0);
    Qx.kx1.link.image_flags &= std::uint8_t(~KX1_IMG_HEAD);
    KX1ser_read_image_head();
    link_commit_edit(snapshot, kx1pg::img(0) + 4, 16);
    if (k == 0) {
        last_read_ = 0;
        constexpr std::size_t offsets[1] = {OPT};
        kx1pg::fill_list(list, offsets, 1);
    }
    run_timer();
    repaint_grid();
}

void KX1mem_alarm_page::set_texts()
{
    Filling guard(this);
    ui_set_caption(title_group(), msg3(t_group));
    BitBtn_canc_mem_alarm->setText(msg3(t_clear));
    CheckBox_enable_alarm_save->setText(msg3(t_save));
    KX1alarm_set_headers(StringGrid_alarm);
    repaint_grid();
}

void KX1mem_alarm_page::on_edit_state(std::uint8_t edit_state)
{
    utxgraph_set_par_state(kx1pg::u16(0, OPT), CheckBox_enable_alarm_save, edit_state);
}

void KX1mem_alarm_page::refresh()
{
    if (!kx1page_live_values())
        return;
    // The word is shared with the alarm mode page and the fieldbus master: taken whole
    // (into image 0 and the drive's copy, under the image lock the link writes both
    // fields with), so that a click writes the drive's other bits, never stale ones.
    if (link_take_value(kx1pg::u16(0, OPT), kx1pg::polled16(OPT), 2)) {
        std::uint16_t w;
        link_commit_edit(&w, kx1pg::u16(0, OPT), sizeof w);
        Filling guard(this);
        utx_set_on_off(CheckBox_enable_alarm_save, Panel_enable_alarm_save_on_off, (w & BIT_SAVE) != 0);
    }
}

void KX1mem_alarm_monitor()
{
    if (kx1pg::drive_connected()) {
        if (!link_shown) {
            link_shown = true;
            repaint_all();
        }
        if (Qx.kx1.link.link_mode.load() == 1 && KX1ser_queue_count() < 10)
            KX1ser_read_image_head();
    } else if (link_shown) {
        link_shown = false;
        repaint_all();
    }
    if (Qx.kx1.link.image_flags.load() & KX1_IMG_HEAD) {
        Qx.kx1.link.image_flags &= std::uint8_t(~KX1_IMG_HEAD);
        // Under the lock the receive thread holds while it writes the head.
        if (link_take_value(snapshot, kx1pg::img(0) + 4, 16))
            repaint_all();
    }
}

void KX1mem_alarm_page::on_tick()
{
    refresh();
    if (clock_now_ms() - last_read_ > 100) {
        KX1mem_alarm_monitor();
        kx1pg::poll(list, 1, last_read_);
    }
}
