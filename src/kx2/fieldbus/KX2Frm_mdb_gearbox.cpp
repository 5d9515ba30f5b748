// Modbus GearBox Mode page and its DS402 twin.
#include "kx2/fieldbus/KX2Frm_mdb_gearbox.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QPushButton>

#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/KX2Frm_CanDS402_GearBox.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "link/Comx.h"

namespace {
// Builds two gear box pages, Modbus and DS402, from one page class and a shared set of row
// constants. Rows that differ between the dictionaries come from small functions taking a Modbus
// flag; each page then has its own row table, poll list and description. The page class lets the
// base create the controls, then rebuilds the phase shift row to put a send button beside it. A
// click goes through the same write check that enables the button and then hands the parameter's
// address to the link.
const char* const title[3] = {"Asse Elettrico", "GearBox Mode", "Axe \u00c9lectrique"};
const char* const txt_shift_402[3] = {"Sfasamento", "Sfasamento", "Sfasamento"};
const char* const txt_shift_hint[3] = {"Sfasamento", "Phase Shift", "D\u00e9phasage"};
const char* const items_enc[9] = {"Canale A - B",     "Channel A - B",   "Canal A - B",
                                  "Frequenza direz.", "Freq. direction", "Fr\u00e9quence direct.",
                                  "Impulsi CW/CCW",   "Impulses CW/CCW", "Impulsions CW/CCW"};

// Shared by the phase shift row and the send button, so both act on the same parameter.
constexpr std::uint16_t OFF_SHIFT = 1456;

// Modbus serves a 32-bit value as two registers, the low word first.
constexpr std::uint16_t pairs(bool modbus) { return modbus ? ROW_REG_PAIR : 0; }
constexpr Pagerow enc_master(bool modbus)
{
    // OR-ing the flags yields an int; the cast brings it back to the 16-bit flag type.
    return KX2fb_live_row("Panel_grbx_enc_master_str", "Panel_grbx_enc_master_dat", &KX2rt.meas_imp_encoder,
                          &KX2rt.meas_imp_encoder_l, Valtype::I32, std::uint16_t(ROW_FILE_DASH | pairs(modbus)));
}
constexpr Pagerow enc_imp(bool modbus)
{
    // The upper limit is 2^28 on Modbus and 2^16 on DS402. Even the smaller one, 65536, is one
    // more than a U16 can hold, so the row is U32 in both.
    Pagerow r = KX2fb_edit_row("FlowPanel_grbx_enc_imp", 1676, Valtype::U32, 0, 100, modbus ? 268435456 : 65536, 0);
    r.flags |= pairs(modbus);
    return r;
}
constexpr Pagerow imp_sfasa(bool modbus)
{
    Pagerow r = KX2fb_edit_row("FlowPanel_grbx_imp_sfasa", OFF_SHIFT, Valtype::I32, 0, -16777215, 16777215, 0);
    r.flags |= pairs(modbus);
    return r;
}
// The sign of the ratio is carried by the numerator alone: -1 over 2 turns the ratio negative,
// while the divisor starts at 1 and so excludes zero.
constexpr Pagerow ratio_num = KX2fb_edit_row("FlowPanel_grbx_ratio_num", 1666, Valtype::I16, 0, -32768, 32767, 80);
constexpr Pagerow ratio_den = KX2fb_edit_row("FlowPanel_grbx_ratio_den", 1668, Valtype::U16, 0, 1, 32767, 80);
constexpr Pagerow mode_enc =
    KX2fb_combo_row("Panel_grbx_mode_enc", "ComboBox_grbx_mode_enc", 1674, Valtype::U16, 170, items_enc, 3);
constexpr Pagerow sfasa_vel = KX2fb_edit_row("FlowPanel_grbx_sfasa_vel", 1460, Valtype::U16, 0, 1, 200, 70);
constexpr Pagerow sfasa_acc = KX2fb_edit_row("FlowPanel_grbx_sfasa_acc", 1462, Valtype::U16, 0, 1, 60000, 70);
constexpr Pagerow shift_group(const char* const* text)
{
    return {.kind = Rowkind::Group, .host = "GroupBox_Sfasamento", .text = text};
}

// mdb_poll refers to these rows by position, so inserting or moving one means renumbering it. It
// leaves out 6 and 10, the Group and End rows, which hold no parameter.
constexpr Pagerow mdb_rows[] = {
    enc_master(true),
    ratio_num,
    ratio_den,
    mode_enc,
    enc_imp(true),
    KX2fb_edit_row("FlowPanel_pos_reach", 1708, Valtype::U16, 0, 1, 65535, 0),
    shift_group(kx2text::phase_shift),
    imp_sfasa(true),
    sfasa_vel,
    sfasa_acc,
    {.kind = Rowkind::End},
};
// The DS402 page also shows the measured position and the position error.
constexpr Pagerow can_rows[] = {
    KX2fb_pos_mis_row, KX2fb_pos_error_row,        enc_master(false), ratio_num, ratio_den, mode_enc,
    enc_imp(false),    shift_group(txt_shift_402), imp_sfasa(false),  sfasa_vel, sfasa_acc, {.kind = Rowkind::End},
};
// The object lists: the parameters, then the live values (Modbus: the pulses of
// position reached last).
constexpr std::uint8_t mdb_poll[] = {1, 2, 3, 4, 7, 8, 9, 0, 5};
// Positions in can_rows: 3 is the ratio numerator, 8 the phase shift, and 7 and 11 are skipped as
// the Group and End rows. The count in the description is a literal 10 and must follow any change
// here.
constexpr std::uint8_t can_poll[] = {3, 4, 5, 6, 8, 9, 10, 2, 0, 1};

constexpr Pagedesc mdb_desc =
    KX2fb_page("TKX2Frame_mdb_gearbox", "GroupBox_mdb_gearbox", title, 470, 560, mdb_rows, pagedesc_count(mdb_rows),
               nullptr, Kx2fb_reads{.poll_rows = mdb_poll, .poll_count = 9, .first_read_waits = true});
constexpr Pagedesc can_desc = KX2fb_page(
    "TKX2Frame_CanDS402_GearBox", "GroupBox_DS402_GearBox", title, 470, 500, can_rows, pagedesc_count(can_rows),
    &KX2fb_coe_bus, Kx2fb_reads{.poll_rows = can_poll, .poll_count = 10, .first_read_waits = true});

// The phase shift has a button at its left that sends it again, even unchanged; the
// file window has no button.
class Gearbox_mode_page : public Descpage {
public:
    Gearbox_mode_page(const Pagedesc& d, int image) : Descpage(d, image)
    {
        // The base constructor has already built the rows, so they can be looked up by name and
        // rearranged. The cast below is unchecked and relies on the group box having a box layout.
        QWidget* box = host("GroupBox_Sfasamento");
        QWidget* shift = host("FlowPanel_grbx_imp_sfasa");
        auto* rows = static_cast<QBoxLayout*>(box->layout());
        // Taken before the row is removed, so that the new panel can go back to the same place,
        // above the speed and acceleration of the shift.
        const int at = rows->indexOf(shift);
        rows->removeWidget(shift);
        auto* panel3 = new QWidget(box);
        panel3->setObjectName(QStringLiteral("Panel3"));
        auto* row = new QHBoxLayout(panel3);
        row->setContentsMargins(0, 0, 0, 0);
        // The button has a panel of its own, so hiding that panel gives its width to the shift
        // row, the only one with a stretch factor.
        send_panel_ = new QWidget(panel3);
        send_panel_->setObjectName(QStringLiteral("Panel_invia_sfasa"));
        auto* button_row = new QHBoxLayout(send_panel_);
        button_row->setContentsMargins(0, 0, 0, 0);
        send_ = new QPushButton(QStringLiteral("\u25b6"), send_panel_);
        send_->setObjectName(QStringLiteral("BitBtn_invia_sfasamento"));
        send_->setFixedSize(30, 28);
        button_row->addWidget(send_);
        row->addWidget(send_panel_);
        auto* shift_host = new QWidget(panel3);
        auto* shift_rows = new QVBoxLayout(shift_host);
        shift_rows->setContentsMargins(0, 0, 0, 0);
        // The existing control is moved, not created again, so it remains the one the base class
        // built for this row.
        shift->setParent(shift_host);
        shift_rows->addWidget(shift);
        row->addWidget(shift_host, 1);
        rows->insertWidget(at, panel3);
        panel3->lower();  // first among the box's children, as the row it stands in
        // With the page as context object, the connection ends when the page is destroyed.
        connect(send_, &QPushButton::clicked, this, [this] { send(); });
    }
    void refresh_all() override
    {
        Descpage::refresh_all();
        // Set after the base refresh. Image 0 is also the only one send() accepts, since field()
        // points into par[0].
        send_panel_->setVisible(image() == 0);
    }

protected:
    void on_texts() override
    {
        // The two pages are told apart by the address of their description. Only the DS402 page
        // gets this hint, because its group caption is the same word in all three languages.
        if (&desc() == &can_desc)
            host("GroupBox_Sfasamento")->setToolTip(QString::fromUtf8(txt_shift_hint[set_language()]));
        send_->setToolTip(QString::fromUtf8(kx2text::send_shift[set_language()]));
    }
    void on_edit_state(std::uint8_t edit_state) override
    {
        // While the bus is inactive the button keeps its last state, so send() tests the bus
        // again.
        if (bus_active())
            send_->setEnabled(utxgraph_par_writable(field(), edit_state));
    }

private:
    void* field() const { return Qx.kx2.par[0].raw + OFF_SHIFT; }
    // Sent only while the colour rule lets the user change the phase shift (checked
    // again at the click: the state may have changed since the button was drawn).
    void send()
    {
        // Uses the current edit state, not the one last passed to on_edit_state(). The call takes
        // the address of the stored value, so no edit is needed to send it.
        if (image() == 0 && bus_active() && utxgraph_par_writable(field(), Qx.kx2.app.edit_state))
            KX2com_write_par_cfg(field());
    }
    QWidget* send_panel_ = nullptr;
    QPushButton* send_ = nullptr;
};
}  // namespace

Vpage* KX2mdb_gearbox_make(const _Page_Node*, int image) { return new Gearbox_mode_page(mdb_desc, image); }
Vpage* KX2can_gearbox_make(const _Page_Node*, int image) { return new Gearbox_mode_page(can_desc, image); }
