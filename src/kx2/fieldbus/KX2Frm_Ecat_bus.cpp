// EtherCAT state page.
#include "kx2/fieldbus/KX2Frm_Ecat_bus.h"

#include <QGroupBox>

#include "controls/Pagestyle.h"
#include "kx2/blocks/Kx2blocks_stm.h"
#include "kx2/fieldbus/Kx2ecatctrl.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "model/Kx2rt.h"
#include "platform/Uix.h"

namespace {

// AL control, AL status, AL status code: one list read of the general dictionary.
constexpr Pagedesc page_desc =
    KX2fb_hand_page("TKX2Frame_Ecat_bus", "GroupBox_state_machine", kx2text::state_machine, 560, 440, KX2_DICT_GENERAL);

// Set while the page shows values of a connected drive; shared by both frames, as
// the page's state outlives them.
std::uint8_t live = 1;

// Pads with zeros on the left to at least `digits` places, so 8 with two digits gives "08h"; a
// wider value is shown whole. The suffix is added after toUpper and stays lower case.
QString hex(unsigned v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QChar('0')).toUpper() + "h"; }

void set(QLabel* l, const QString& text) { ui_set_caption(l, text); }
}  // namespace

TKX2Frame_Ecat_bus::TKX2Frame_Ecat_bus(int img) : Descpage(page_desc, img)
{
    QGroupBox* group = GroupBox_state_machine = title_group();
    Image_block_control = new Uimage(group);
    Image_block_control->setObjectName(QStringLiteral("Image_block_control"));
    Image_block_control->setFixedSize(341, 224);
    Image_block_control->setCenter(true);
    KX2fb_add_widget_row(group, Image_block_control);
    Panel_AlStatusCode1_dat =
        KX2fb_add_value_row(group, "Panel_AlStatusCode1_str", "Panel_AlStatusCode1_dat", &Panel_AlStatusCode1_str);
    Panel_AlStatus_dat = KX2fb_add_value_row(group, "Panel_AlStatus_str", "Panel_AlStatus_dat", &Panel_AlStatus_str);
    // The state name shares the AL status row, to the right of its caption, and borrows the font
    // of the value panel, so Panel_AlStatus_dat has to exist first.
    Panel_state_machine_dat = pagestyle_value_panel(Panel_AlStatus_str, "Panel_state_machine_dat", 150);
    Panel_state_machine_dat->setFont(Panel_AlStatus_dat->font());
    Panel_AlStatus_str->addRight(Panel_state_machine_dat);
    Panel_AlControl_dat =
        KX2fb_add_value_row(group, "Panel_AlControl_str", "Panel_AlControl_dat", &Panel_AlControl_str);
    Panel_AlStatusCode2_dat =
        KX2fb_add_value_row(group, "Panel_AlStatusCode2_str", "Panel_AlStatusCode2_dat", &Panel_AlStatusCode2_str);
    Panel_AlStatusCode2_dat->setMinimumWidth(300);
    kx2style_fit(this, panel());
    // These are the variable and landing pairs that on_tick hands to KX2ecat_take; a register
    // added in one place needs the other too.
    add_rt_poll(&KX2rt.esc_al_control, &KX2rt.esc_al_control_l);
    add_rt_poll(&KX2rt.esc_al_status, &KX2rt.esc_al_status_l);
    add_rt_poll(&KX2rt.esc_al_status_code, &KX2rt.esc_al_status_code_l);
}

// Keeps the arguments in the public members before drawing, so they tell what the diagram was last
// asked to show.
void TKX2Frame_Ecat_bus::draw(int state, bool online)
{
    drawn_state = state;
    drawn_online = online;
    KX2blk_show_ecat_state(Image_block_control, std::uint16_t(state), online ? 1 : 0);
}

void TKX2Frame_Ecat_bus::show_status()
{
    const int state = KX2ecat_al_state_index(KX2rt.esc_al_status);
    set(Panel_AlStatus_dat, hex(KX2rt.esc_al_status, 2));
    set(Panel_state_machine_dat, KX2ecat_state_name(state));
    // Active with its state while the drive is connected, else the offline look.
    const bool connected = (kx2::L().flags.load() & LNK_CONNECTED) != 0;
    // Without a connection the diagram gets state 0 whatever the register holds, while the two
    // texts above still show the stored value.
    draw(connected ? state : 0, connected);
}

void TKX2Frame_Ecat_bus::show_code()
{
    set(Panel_AlStatusCode1_dat, hex(KX2rt.esc_al_status_code, 4));
    set(Panel_AlStatusCode2_dat, KX2ecat_al_status_code_text(KX2rt.esc_al_status_code));
}

// Resets the diagram and the five value panels together; the captions stay as they are.
void TKX2Frame_Ecat_bus::blank()
{
    draw(0, false);
    for (QLabel* l : {Panel_state_machine_dat, Panel_AlControl_dat, Panel_AlStatus_dat, Panel_AlStatusCode1_dat,
                      Panel_AlStatusCode2_dat})
        set(l, QStringLiteral("-----"));
}

void TKX2Frame_Ecat_bus::on_tick()
{
    if (KX2fb_live()) {
        // Coming back after the link stopped, the page redraws from the current values
        // even when the drive reports the same AL status as before.
        const bool again = !live;
        // The take stands left of the || so that it runs on each live tick, also when `again` is
        // true. `again` was read before the flag is set here, so the two tests below still see the
        // comeback and redraw their panels as well.
        if (KX2ecat_take(&KX2rt.esc_al_status, &KX2rt.esc_al_status_l, sizeof KX2rt.esc_al_status) || again) {
            live = 1;
            show_status();
        }
        if (KX2ecat_take(&KX2rt.esc_al_control, &KX2rt.esc_al_control_l, sizeof KX2rt.esc_al_control) || again)
            set(Panel_AlControl_dat, hex(KX2rt.esc_al_control, 2));
        if (KX2ecat_take(&KX2rt.esc_al_status_code, &KX2rt.esc_al_status_code_l, sizeof KX2rt.esc_al_status_code) ||
            again)
            show_code();
    } else if (KX2fb_dropped(live)) {
        blank();
    }
}

void TKX2Frame_Ecat_bus::on_show()
{
    // Image 0 is filled from the stored registers at once, without waiting for a tick; a page of
    // another image shows only dashes and the inactive diagram.
    if (image() == 0) {
        set(Panel_AlControl_dat, hex(KX2rt.esc_al_control, 2));
        show_code();
        show_status();
        // The panels are up to date now, so the next live tick redraws only what KX2ecat_take
        // reports as new.
        live = 1;
    } else {
        blank();
    }
}

void TKX2Frame_Ecat_bus::on_texts()
{
    Panel_AlControl_str->setCaption(QStringLiteral("[0120h] AL Control"));
    Panel_AlStatus_str->setCaption(QStringLiteral("[0130h] AL Status"));
    Panel_AlStatusCode1_str->setCaption(QStringLiteral("[0134h] AL Status Code"));
    // No address here: the row puts into words the value of 0134h that Panel_AlStatusCode1_dat
    // gives in hex.
    Panel_AlStatusCode2_str->setCaption(QStringLiteral("AL Status Code"));
}

Vpage* KX2ecat_bus_make(const _Page_Node*, int image) { return new TKX2Frame_Ecat_bus(image); }
