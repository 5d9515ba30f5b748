// Modbus cam sync and phase-shift page.
#include "kx2/fieldbus/KX2Frm_mdb_cam_set.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbedit.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "platform/Uix.h"

namespace {

constexpr std::uint16_t OFF_FLAGS = 3164, OFF_SHIFT = 1456;
constexpr double MAX_PHASE = 4194303.0;

const char* const txt_title[3] = {"Sync/Sfasa", "Sync/Shift", "Sync/D\u00e9calage"};
const char* const txt_sync[3] = {"Sincronismo", "Synchronism", "Synchronism"};
const char* const txt_slave[3] = {"Modulo slave", "Slave module", "Slave module"};
const char* const txt_enable_sync[3] = {"Abilita Sincronismo", "Enable Synchronism", "Eanble Synchronism"};
const char* const txt_enable_slave[3] = {"Correz. mod. slave", "Correc. slave mod.", "Mod. esclave de correc."};

// A 32-bit value polled as its two registers, the low word first.
constexpr Pagerow pair(Pagerow r)
{
    r.flags |= ROW_REG_PAIR;
    return r;
}
// A flag of the cam flag word, the word in hex beside it.
constexpr Pagerow flag(const char* host, const char* box, const char* on_off, const char* hex, std::uint8_t bit,
                       const char* const* text)
{
    Pagerow r = KX2fb_flag_row(host, box, on_off, hex, OFF_FLAGS, Valtype::U16, bit, text);
    r.width = 60;
    return r;
}
constexpr Pagerow measured(const char* caption, const char* value, void* var, void* landing)
{
    return pair(KX2fb_live_row(caption, value, var, landing, Valtype::I32, ROW_FILE_DASH));
}

enum { ROW_SHIFT = 1, ROW_SYNC = 6, ROW_PHASE = 9 };
constexpr Pagerow rows[] = {
    {.kind = Rowkind::Group, .host = "GroupBox_Sfasamento", .text = kx2text::phase_shift},
    pair(KX2fb_edit_row("FlowPanel_imp_sfasa", OFF_SHIFT, Valtype::I32, 0, -16777215, 16777215, 0)),
    KX2fb_edit_row("FlowPanel_sfasa_vel", 1460, Valtype::U16, 0, 1, 200, 70),
    KX2fb_edit_row("FlowPanel_sfasa_acc", 1462, Valtype::U16, 0, 1, 60000, 70),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_sincronismo", .text = txt_sync},
    flag("Panel_enable_sync", "CheckBox_enable_sync", "Panel_enable_sync_on_off", "Panel_cam_flg_enable_sync", 3,
         txt_enable_sync),
    pair(KX2fb_edit_row("FlowPanel_sync_ctrl_max", 3112, Valtype::U32, 0, 10, MAX_PHASE, 0)),
    pair(KX2fb_edit_row("FlowPanel_fase_sync", 3108, Valtype::U32, 0, 0, MAX_PHASE, 0)),
    measured("Panel_cam_fase_sync_mis", "Panel_cam_dat_fase_sync_mis", &KX2rt.phase_sync_meas,
             &KX2rt.phase_sync_meas_l),
    {.kind = Rowkind::End},
    {.kind = Rowkind::Group, .host = "GroupBox_mod_slave", .text = txt_slave},
    flag("Panel_enable_sync_mod_slave", "CheckBox_enable_sync_mod_slave", "Panel_enable_sync_mod_slave_on_off",
         "Panel_cam_flg_enable_sync_mod_slave", 4, txt_enable_slave),
    measured("Panel_mod_slave_mis", "Panel_mod_slave_mis_dat", &KX2rt.slave_module_meas, &KX2rt.slave_module_meas_l),
    {.kind = Rowkind::End},
    measured("Panel_mdb_pos_mis_str", "Panel_mdb_pos_mis_dat", &KX2rt.mdb_0305, &KX2rt.mdb_0305_l),
};
static_assert(rows[ROW_SHIFT].offset == OFF_SHIFT && rows[ROW_SYNC].bit == 3 && rows[ROW_PHASE].kind == Rowkind::Live);
// The object list: the flag word (both flags), the phase, the sync window, the phase
// shift with its speed and ramp, then the measured phase, position and slave module.
constexpr std::uint8_t poll_rows[] = {ROW_SYNC, 8, 7, ROW_SHIFT, 2, 3, ROW_PHASE, 15, 13};

constexpr Pagedesc set_desc = KX2fb_page("TKX2Frame_mdb_cam_set", "GroupBox_sync_sfasa", txt_title, 560, 560, rows,
                                         pagedesc_count(rows), &KX2fb_mdb_bus, poll_rows);

bool sync_on(int image) { return (KX2fb_word(image, OFF_FLAGS) >> 3) & 1u; }

// The phase shift is sent on demand by a button at the right of its editor (the drive
// page only); the measured phase reads dashes while the synchronism is off.
class Set_page : public Descpage {
public:
    explicit Set_page(int image) : Descpage(set_desc, image)
    {
        QWidget* host = control(ROW_SHIFT)->host();
        auto* panel = new Upanel(host);
        panel->setObjectName(QStringLiteral("Panel_invia_sfasa"));
        panel->setFrameStyle(QFrame::NoFrame);
        send_ = new QPushButton(QStringLiteral(">>"), panel);
        send_->setObjectName(QStringLiteral("BitBtn_invia_sfasamento"));
        send_->setFixedWidth(40);
        panel->addRight(send_);
        panel->setFixedWidth(48);
        // right of the editor (the host lays its children out from the right)
        static_cast<QBoxLayout*>(host->layout())->insertWidget(0, panel);
        panel->setVisible(image == 0);
        connect(send_, &QPushButton::clicked, this, [] { KX2fb_write_if_writable(KX2page_image(0).raw + OFF_SHIFT); });
        // after the page's own handling of the click
        connect(static_cast<Parcheck*>(control(ROW_SYNC))->box, &QCheckBox::clicked, this, [this] { show_phase(); });
    }

protected:
    void on_show() override { show_phase(); }
    void on_tick() override { show_phase(); }
    void on_texts() override { send_->setToolTip(QString::fromUtf8(kx2text::send_shift[set_language()])); }
    void on_edit_state(std::uint8_t edit_state) override
    {
        if (bus_active())
            utxgraph_set_par_state(KX2page_image(0).raw + OFF_SHIFT, send_, edit_state);
    }

private:
    void show_phase()
    {
        if (image() != 0 || !bus_active())
            return;
        auto* value = static_cast<Parvalue*>(control(ROW_PHASE));
        const QString dashes = QString::fromUtf8(KX2FB_DASH5);
        if (!sync_on(0))
            ui_set_caption(value->label, dashes);
        else if (ui_caption(value->label) == dashes)
            value->show_value();
    }

    QPushButton* send_ = nullptr;
};

}  // namespace

Vpage* KX2mdb_cam_set_make(const _Page_Node*, int image) { return new Set_page(image); }
