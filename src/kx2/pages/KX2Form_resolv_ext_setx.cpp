// Resolver settings dialog.
#include "kx2/pages/KX2Form_resolv_ext_setx.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <mutex>

#include "controls/Pagestyle.h"
#include "core/Globvar.h"
#include "core/Messaggi.h"
#include "feedback/Fblive.h"
#include "kx2/pages/Kx2build.h"
#include "kx2/pages/Kx2page.h"
#include "kx2/pages/Kx2texts.h"
#include "link/Busx.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"

using kx2::A;
using kx2::L;

namespace {
// QPointer turns null by itself when the dialog is destroyed, so KX2resolv_dialog() returns null
// again once KX2resolv_open has deleted it, with no clearing by hand.
QPointer<TKX2Form_resolv_ext_set> shown_dialog;

// The tick looks at values that have already landed; the pace of new requests is handed to
// KX2page_poll separately as POLL_MS, so the display can follow faster than the link is loaded.
constexpr int TIMER_MS = 20;
constexpr std::uint32_t POLL_MS = 50;
constexpr std::uint8_t CMD_RESET_RESOLVER = 11;

// One index ties three arrays together: edit_defs[i] describes edits[i], which sits in panels[i].
// The offset is the byte position of the 16-bit field in the parameter image.
struct EditDef {
    std::size_t offset;
    unsigned decimals;
    double min, max;
};
const EditDef edit_defs[3] = {{60, 2, 28, 50}, {62, 0, 0, 100}, {64, 1, 20, 200}};

// Phase and status, in this order.
_Obj_Item obj_list[2] = {
    [] {
        // An entry pairs the drive variable with its landing copy; refresh() reads the landing
        // copy and leaves the variable itself alone.
        _Obj_Item i;
        i.variable = &KX2rt.resolver_phase;
        i.landing = &KX2rt.resolver_phase_l;
        return i;
    }(),
    [] {
        _Obj_Item i;
        i.variable = &KX2rt.resolver_state;
        i.landing = &KX2rt.resolver_state_l;
        return i;
    }(),
};

void write_par(void* field) { KX2com_write_par_cfg(field); }

Upanel* flow_panel(QWidget* parent, const char* name) { return KX2page_row(parent, name, 14, 28); }

// Shows one phase value twice, as the raw number and in degrees, so both panels are set together
// and cannot disagree.
void show_phase(TKX2Form_resolv_ext_set* d, bool blank)
{
    d->Panel_res_posx_dat->setText(QString::number(d->shown_phase));
    d->Panel_res_posx_dat_deg->setText(fblive_degrees_text(d->shown_phase, blank));
}
}  // namespace

TKX2Form_resolv_ext_set::TKX2Form_resolv_ext_set(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TKX2Form_resolv_ext_set"));
    setModal(true);
    setFixedSize(570, 324);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);

    kx2build::button_bar(this, "ControlBar_resolv", "BitBtn_reset_resolver", 4, 2, ControlBar_resolv,
                         BitBtn_reset_resolver)
        ->addStretch(1);
    v->addWidget(ControlBar_resolv);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(4, 0, 4, 0);
    GroupBox_resolver_setup = new QGroupBox(this);
    GroupBox_resolver_setup->setObjectName(QStringLiteral("GroupBox_resolver_setup"));
    auto* rows = new QVBoxLayout(GroupBox_resolver_setup);
    FlowPanel_resolv_amplitude = flow_panel(GroupBox_resolver_setup, "FlowPanel_resolv_amplitude");
    FlowPanel_resolv_balancing = flow_panel(GroupBox_resolver_setup, "FlowPanel_resolv_balancing");
    FlowPanel_resolv_freq = flow_panel(GroupBox_resolver_setup, "FlowPanel_resolv_freq");
    Panel_res_posx_str = flow_panel(GroupBox_resolver_setup, "Panel_res_posx_str");
    Panel_res_posx_dat_deg = pagestyle_value_panel(Panel_res_posx_str, "Panel_res_posx_dat_deg", 70);
    Panel_res_posx_str->addRight(Panel_res_posx_dat_deg);
    Panel_res_posx_dat = pagestyle_value_panel(Panel_res_posx_str, "Panel_res_posx_dat", 60);
    Panel_res_posx_str->addRight(Panel_res_posx_dat);
    rows->addStretch(1);
    middle->addWidget(GroupBox_resolver_setup, 1);
    GroupBox_resolver_stato = new QGroupBox(this);
    GroupBox_resolver_stato->setObjectName(QStringLiteral("GroupBox_resolver_stato"));
    GroupBox_resolver_stato->setFixedWidth(234);
    auto* grid_box = new QVBoxLayout(GroupBox_resolver_stato);
    StringGrid_resolver_stato = fblive_make_resolver_grid(GroupBox_resolver_stato);
    grid_box->addWidget(StringGrid_resolver_stato);
    grid_box->addStretch(1);
    middle->addWidget(GroupBox_resolver_stato);
    v->addLayout(middle, 1);

    Panel_close = new QFrame(this);
    Panel_close->setObjectName(QStringLiteral("Panel_close"));
    auto* close_line = new QHBoxLayout(Panel_close);
    close_line->addStretch(1);
    BitBtn_close = new QPushButton(Panel_close);
    BitBtn_close->setObjectName(QStringLiteral("BitBtn_close"));
    close_line->addWidget(BitBtn_close);
    close_line->addStretch(1);
    v->addWidget(Panel_close);
    StatusBar_Com = new QStatusBar(this);
    StatusBar_Com->setObjectName(QStringLiteral("StatusBar_Com"));
    StatusBar_Com->setSizeGripEnabled(false);
    v->addWidget(StatusBar_Com);

    Timer_com = new QTimer(this);
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
    connect(BitBtn_reset_resolver, &QPushButton::clicked, this, [this] { BitBtn_reset_resolverClick(); });
    // Closing through done() reaches the override that stops the timer and frees the edits. Result
    // 2 is neither Rejected (0) nor Accepted (1); KX2resolv_open ignores it.
    connect(BitBtn_close, &QPushButton::clicked, this, [this] { done(2); });
}

// Harmless after done() has already run FormClose, because resetting an empty unique_ptr does
// nothing.
TKX2Form_resolv_ext_set::~TKX2Form_resolv_ext_set() { FormClose(); }

void TKX2Form_resolv_ext_set::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. They must not rebuild the edits or restart the timer.
    if (!e->spontaneous())
        FormShow();
}

void TKX2Form_resolv_ext_set::done(int result)
{
    // The timer stops before the edits go, so no tick runs a poll for a dialog that is closing.
    Timer_com->stop();
    FormClose();
    QDialog::done(result);
}

void TKX2Form_resolv_ext_set::FormShow()
{
    // An index other than 1 counts as the connected drive, the same rule as in set_texts() and
    // KX2resolv_open.
    const int image = image_index == 1 ? 1 : 0;
    Upanel* panels[3] = {FlowPanel_resolv_amplitude, FlowPanel_resolv_balancing, FlowPanel_resolv_freq};
    for (int i = 0; i < 3; ++i) {
        const EditDef& d = edit_defs[i];
        // The edits are made here and not in the constructor because their field address depends
        // on image_index, which the opener sets after construction.
        edits[i] =
            std::make_unique<MemoUpDwx<std::uint16_t>>(panels[i], KX2page_field16(image, d.offset), std::int16_t(image),
                                                       d.max, d.min, d.decimals, 55, 0, write_par);
    }
    set_texts();
    for (auto& e : edits)
        e->show_value();
    const bool service = KX2page_service_access();
    // A drive file has no running converter: phase and degrees show dashes, the timer stays off,
    // and the edits open with the service access whatever the edit state is.
    if (image != 0) {
        Panel_res_posx_dat->setText(QStringLiteral("-----"));
        Panel_res_posx_dat_deg->setText(QStringLiteral("-----"));
        for (auto& e : edits) {
            e->memo->setEnabled(service);
            e->updown->setEnabled(service);
        }
        Timer_com->stop();
    } else {
        // Has to come before the timer starts, since the tick polls these entries using
        // obj_list[0].cls.
        KX2page_resolve(obj_list, 2);
        {
            std::lock_guard<std::mutex> g(L().data_lock);
            KX2rt.resolver_phase_l = shown_phase;
            status_copy = KX2rt.resolver_state_l;
        }
        show_phase(this, true);
        for (auto& e : edits) {
            // Without the service access the edits are locked outright; with it the general edit
            // state decides.
            if (service) {
                e->set_state_color(A().edit_state);
            } else {
                e->memo->setEnabled(false);
                e->updown->setEnabled(false);
            }
        }
        Timer_com->setInterval(TIMER_MS);
        Timer_com->start();
    }
    // The last argument tells the grid whether the bits are live, which holds for the connected
    // drive and not for a drive file.
    fblive_paint_resolver_grid(StringGrid_resolver_stato, status_copy, image == 0);
}

void TKX2Form_resolv_ext_set::set_texts()
{
    const int image = image_index == 1 ? 1 : 0;
    setWindowTitle(msg3(KX2txt_resolver_settings));
    GroupBox_resolver_setup->setTitle(msg3(KX2txt_resolver_settings));
    char buf[64];
    Upanel* panels[3] = {FlowPanel_resolv_amplitude, FlowPanel_resolv_balancing, FlowPanel_resolv_freq};
    for (int i = 0; i < 3; ++i) {
        KX2get_bus_ob_name(KX2page_field16(image, edit_defs[i].offset), buf, 50, std::uint16_t(image));
        QString caption = QString::fromUtf8(buf);
        // The third row is the excitation frequency; its unit is appended here, after the name
        // taken from the object dictionary.
        if (i == 2)
            caption += QStringLiteral(" [KHz]");
        panels[i]->setCaption(caption);
    }
    busx_get_bus_ob_str(&KX2rt.resolver_phase, image, buf, 50);
    Panel_res_posx_str->setCaption(QString::fromUtf8(buf));
    busx_get_bus_ob_str(&KX2rt.resolver_state, image, buf, 50);
    GroupBox_resolver_stato->setTitle(QString::fromUtf8(buf));
    BitBtn_close->setText(msg3(msg_close));
    BitBtn_reset_resolver->setText(QStringLiteral("Reset resolver"));
    BitBtn_reset_resolver->setToolTip(QStringLiteral("Reset resolver"));
}

void TKX2Form_resolv_ext_set::refresh()
{
    // Until the parameter image is ready the landing values are not taken over, so the panels keep
    // what they showed.
    if (!(L().image_flags.load() & IMG_READY))
        return;
    std::uint16_t status, phase;
    {
        // The lock covers just the two copies. Painting happens after it is released, so the link
        // is not held up by the user interface.
        std::lock_guard<std::mutex> g(L().data_lock);
        status = KX2rt.resolver_state_l;
        phase = KX2rt.resolver_phase_l;
    }
    // Repainting on a change alone keeps the 20 ms tick cheap; status_copy and shown_phase
    // remember what is on screen.
    if (status_copy != status) {
        status_copy = status;
        fblive_paint_resolver_grid(StringGrid_resolver_stato, status_copy, true);
    }
    if (shown_phase != phase) {
        shown_phase = phase;
        show_phase(this, false);
    }
}

void TKX2Form_resolv_ext_set::Timer_comTimer()
{
    // No edits means FormShow has not run yet or FormClose already has, so there is nothing to
    // refresh or poll for.
    if (!edits[0])
        return;
    refresh();
    KX2page_poll(obj_list, 2, last_request, obj_list[0].cls, POLL_MS);
}

void TKX2Form_resolv_ext_set::BitBtn_reset_resolverClick() { KX2com_send_cmd_val(CMD_RESET_RESOLVER, 1); }

void TKX2Form_resolv_ext_set::FormClose()
{
    for (auto& e : edits)
        e.reset();
}

void KX2resolv_open(QWidget* owner, int image)
{
    auto* d = new TKX2Form_resolv_ext_set(owner);
    // Must be set before exec(), because exec() shows the dialog and showEvent() runs FormShow,
    // which picks the image from it.
    d->image_index = std::uint8_t(image == 1 ? 1 : 0);
    shown_dialog = d;
    // Blocks until done() ends the modal loop; shown_dialog stays valid during that time, so other
    // code can reach the dialog.
    d->exec();
    delete d;
}

TKX2Form_resolv_ext_set* KX2resolv_dialog() { return shown_dialog.data(); }
