// What the KX1 parameter pages share.
#include "kx1/pages/KX1Frm_util.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Clock.h"
#include "controls/MemoUpDwx.h"
#include "controls/Pagestyle.h"
#include "kx1/KX1main.h"
#include "link/Sercom.h"
#include "model/Kx1busx.h"
#include "platform/Ucontrols.h"
#include "platform/Uix.h"
#include "platform/Uiform.h"

namespace kx1pg {
// Image 0 gives the first parameter block and any other number the second. The polled copy in
// par[4] is therefore not reached from here but through polled16().
std::uint8_t* img(int image) { return kx1par_bytes(par(image)); }

// The offset counts bytes and is added before the cast: offset 6 is the fourth 16-bit word. It has
// to be even to keep the pointer aligned.
std::uint16_t* u16(int image, std::size_t offset) { return reinterpret_cast<std::uint16_t*>(img(image) + offset); }

std::uint16_t* polled16(std::size_t offset)
{
    return reinterpret_cast<std::uint16_t*>(kx1par_bytes(Qx.kx1.par[4]) + offset);
}

// Takes bits 3 and 4 of the flags, so the result is 0 to 3: flags of 0x10 give 2.
unsigned drive_line() { return (SetDat.kx1_flags >> 3) & 3u; }

bool service_access() { return (Qx.cm.access & ACCESS_RESERVED) != 0; }

// Both conditions must hold. They are two separate atomic loads, not one snapshot, so the state
// can change between them.
bool drive_connected() { return Qx.kx1.link.tx_state.load() == 2 && (Qx.kx1.link.flags.load() & KX1_LINK_CONNECTED); }

Upanel* flow_panel(QWidget* parent, QLayout* layout, const char* name, int min_width)
{
    auto* p = ui_named<Upanel>(name, parent);
    p->setMinimumSize(min_width, 26);
    layout->addWidget(p);
    return p;
}

QGroupBox* sub_group(QWidget* parent, QLayout* layout, const char* name, QVBoxLayout** rows)
{
    auto* g = ui_named<QGroupBox>(name, parent);
    layout->addWidget(g);
    *rows = new QVBoxLayout(g);
    // The new layout belongs to the group box it was built on; the caller only adds rows to it and
    // must not delete it.
    return g;
}

QLabel* value_panel(QWidget* parent, const char* name, int min_width)
{
    auto* l = ui_named<QLabel>(name, parent);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(min_width);
    return l;
}

MemoUpDwx<std::uint16_t>* edit16(Upanel* panel, int image, std::size_t offset, double min, double max,
                                 unsigned decimals, int width)
{
    // The maximum goes before the minimum here, the reverse of this function's own parameters.
    // Both are doubles, so the compiler would not notice a swap.
    return new MemoUpDwx<std::uint16_t>(panel, u16(image, offset), std::int16_t(image), max, min, decimals, width, 0,
                                        KX1ser_write_par_cfg);
}

void fill_list(_Kx1_Obj_Item* list, const std::size_t* offsets, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Clears whatever an earlier use left in the entry before the two addresses are set. Both
        // use the same offset, one in image 0 and one in the polled copy, so the two blocks must
        // share one layout.
        list[i] = {};
        list[i].var = img(0) + offsets[i];
        list[i].landing = kx1par_bytes(Qx.kx1.par[4]) + offsets[i];
    }
    // Comes after the loop because the lookup works on entries that already hold their addresses.
    KX1get_bus_ob_list(list, count);
}

void poll(_Kx1_Obj_Item* list, std::uint8_t count, std::int64_t& last_read)
{
    const std::int64_t now = clock_now_ms();
    // The time is tested first, so no request is made too early. The stamp moves only when the
    // request is accepted, so a refused one is tried again at the next tick. With a last read at
    // 1000, a tick at 1100 does nothing and one at 1110 asks.
    if (now - last_read > 100 && KX1ser_read_obj_list(list, count))
        last_read = now;
}

Access access(std::uint8_t edit_state)
{
    Access a;
    KX1main_get_edit_state(edit_state, a.enable_a, a.enable_b, a.colour_a, a.colour_b);
    return a;
}
}  // namespace kx1pg

KX1hand_page::KX1hand_page(int image, const char* name, const char* group) : Vpage(image, KX1)
{
    setObjectName(name);
    title_ = kx1style_title(this, group, &rows_);
}

KX1hand_page::~KX1hand_page()
{
    // Null in a page that never called use_timer().
    if (Timer_com)
        Timer_com->stop();
}

void KX1hand_page::set_edit_state(std::uint8_t edit_state)
{
    if (image() == 0)
        on_edit_state(edit_state);
}

void KX1hand_page::tick()
{
    // Checked here as well as in run_timer(), because tick() is public and can be called without
    // the timer.
    if (image() == 0)
        on_tick();
}

void KX1hand_page::use_timer()
{
    Timer_com = ui_named<QTimer>("Timer_com", this);
    Timer_com->setInterval(100);
    connect(Timer_com, &QTimer::timeout, this, [this] { tick(); });
}

// Needs use_timer() to have been called in the constructor: both branches use the timer without a
// null test.
void KX1hand_page::run_timer()
{
    if (image() == 0) {
        Timer_com->setInterval(10);
        Timer_com->start();
    } else {
        Timer_com->stop();
    }
}
