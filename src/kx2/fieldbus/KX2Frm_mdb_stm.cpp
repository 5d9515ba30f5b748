// Modbus state page.
#include "kx2/fieldbus/KX2Frm_mdb_stm.h"

#include "kx2/blocks/Kx2blocks_stm.h"
#include "model/Busstm.h"
#include "platform/Uix.h"

namespace {
struct Unit : KX2page_unit<TKX2Frame_mdb_stm> {
    std::uint8_t live = 1;
    std::uint8_t redraw = 1;
    std::uint16_t shadow_status = 0, shadow_control = 0;
} unit;

Msg3 txt_state_machine = {"Macchina Stati", "State Machine", "State Machine"};
Msg3 txt_states[8] = {
    {"Start", "Start", "Start"},
    {"Potenza Off", "Switch on disabled", "Switch on disabled"},
    {"Potenza On", "Switched on", "Switched on"},
    {"Modo Operativo On", "Operation enabled", "Op\u00e9ration a permis \u00e0"},
    {"Rampa decelerazione", "Ramp stop active", "Rampe stop actif"},
    {"Rampa Halt", "Ramp halt active", "Rampe arr\u00eater actif"},
    {"Fault reaction", "Fault reaction", "R\u00e9action d\u00e9faut"},
    {"Fault", "Fault", "Fault"},
};

bool connected() { return (kx2::L().flags.load() & LNK_CONNECTED) != 0; }

void offline(TKX2Frame_mdb_stm* f)
{
    KX2blk_show_mdb_state(f->Image_block_control, 0, 0);
    ui_set_caption(f->Panel_mdb_control_word, QString::fromLatin1(KX2FB_DASH5));
    ui_set_caption(f->Panel_mdb_status_word, QString::fromLatin1(KX2FB_DASH5));
    ui_set_caption(f->Panel_state_machine_dat, QString::fromLatin1(KX2FB_DASH5));
}
}  // namespace

QString KX2mdb_stm_state_name(int state) { return state >= 0 && state < 8 ? msg3(txt_states[state]) : QString(); }

TKX2Frame_mdb_stm::TKX2Frame_mdb_stm(int img) : TKX2Frame_fbus(img, 420, 540, "GroupBox_state_machine")
{
    setObjectName(QStringLiteral("TKX2Frame_mdb_stm"));
    GroupBox_state_machine = group;
    Image_block_control = new Uimage(group);
    Image_block_control->setObjectName(QStringLiteral("Image_block_control"));
    Image_block_control->setMinimumSize(380, 330);
    Image_block_control->setCenter(true);
    KX2fb_add_row(group, Image_block_control);
    Panel_state_machine_dat =
        add_value(group, "Panel_state_machine_str", "Panel_state_machine_dat", &Panel_state_machine_str);
    Panel_state_machine_dat->setMinimumWidth(200);
    QGroupBox* words = add_box(group, "Panel_CW_SW");
    Panel_mdb_control_word = add_value(words, "Panel_prf_nome_control_word", "Panel_mdb_control_word");
    Panel_mdb_status_word = add_value(words, "Panel_prf_nome_status_word", "Panel_mdb_status_word");
    ui_set_caption(Panel_mdb_control_word->parentWidget(), QStringLiteral("Control Word[Hex]"));
    ui_set_caption(Panel_mdb_status_word->parentWidget(), QStringLiteral("Status Word[Hex]"));
    connect(Timer_com, &QTimer::timeout, this, [this] { Timer_comTimer(); });
    finish_layout();
    fit_height();
}

void TKX2Frame_mdb_stm::Timer_comTimer()
{
    TKX2Frame_mdb_stm* f = unit.get(0);
    if (image != 0 || !f)
        return;
    if (!KX2fb_live()) {
        if (unit.live) {
            unit.live = 0;
            offline(f);
        }
        return;
    }
    unit.live = 1;
    const std::uint16_t sw = KX2fb_status_word();
    const std::uint16_t cw = KX2fb_control_word();
    if (sw != unit.shadow_status || unit.redraw) {
        unit.shadow_status = sw;
        const int state = KX2mdb_stm_state(sw);
        KX2blk_show_mdb_state(Image_block_control, std::uint16_t(state), 1);
        ui_set_caption(Panel_mdb_status_word, KX2page_hex_word(sw));
        ui_set_caption(Panel_state_machine_dat, KX2mdb_stm_state_name(state));
    }
    if (cw != unit.shadow_control || unit.redraw) {
        unit.shadow_control = cw;
        ui_set_caption(Panel_mdb_control_word, KX2page_hex_word(cw));
    }
    unit.redraw = 0;
}

void KX2mdb_stm_create(int image, QWidget* parent)
{
    unit.create(image, parent, KX2mdb_stm_show_values, KX2mdb_stm_set_texts, KX2mdb_stm_set_edit_state);
}

void KX2mdb_stm_destroy(int image) { unit.destroy(image); }

void KX2mdb_stm_show_values(int image)
{
    TKX2Frame_mdb_stm* f = unit.get(image);
    if (!f)
        return;
    unit.ready = 0;
    if (image == 0) {
        const std::uint16_t sw = KX2fb_status_word(), cw = KX2fb_control_word();
        ui_set_caption(f->Panel_mdb_control_word, KX2page_hex_word(cw));
        ui_set_caption(f->Panel_mdb_status_word, KX2page_hex_word(sw));
        unit.shadow_status = std::uint16_t(~sw);
        unit.shadow_control = std::uint16_t(~cw);
        if (!connected())
            KX2blk_show_mdb_state(f->Image_block_control, 0, 0);
        unit.live = 1;
        unit.redraw = 1;
    } else {
        offline(f);
    }
    f->start_timer(KX2PAGE_TIMER_MS);
    unit.ready = 1;
}

void KX2mdb_stm_set_texts(int image)
{
    TKX2Frame_mdb_stm* f = unit.get(image);
    if (!f)
        return;
    f->GroupBox_state_machine->setTitle(msg3(txt_state_machine));
    f->Panel_state_machine_str->setCaption(msg3(txt_state_machine));
    unit.redraw = 1;
}

void KX2mdb_stm_set_edit_state(std::uint8_t) {}

void KX2mdb_stm_get_size(int image, _Page_Size* size) { unit.get_size(image, size); }

TKX2Frame_mdb_stm* KX2mdb_stm_frame(int image) { return unit.get(image); }
