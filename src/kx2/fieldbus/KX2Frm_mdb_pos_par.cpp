// Modbus position parameters page.
#include "kx2/fieldbus/KX2Frm_mdb_pos_par.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

#include "controls/Pagestyle.h"
#include "core/Globvar.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "platform/Ucontrols.h"

namespace {
constexpr std::uint16_t OFF_FLAGS = 1780, OFF_POS_FLAGS = 1782;
// Bits of the positioner input word that this page sets.
constexpr std::uint8_t BIT_LIMITS = 1, BIT_TORQUE_LIMIT = 2, BIT_ROUNDING_TIME = 3;
constexpr double MAX32 = 2147483647.0, MIN32 = -2147483648.0;

const char* const title[3] = {"Parametri Posizione", "Position Parameters", "Param\u00e8tres Position"};
const char* const txt_tab_pos[3] = {"Par. Posizione", "Position Par.", "Par. Position"};
const char* const txt_tab_quote[3] = {"Par. Quote", "Positions Set.", "Conf. Positions"};
// The rounding and position-setting boxes keep their Italian titles in every language.
const char* const txt_rounding_box[3] = {"Arrotondamento", "Arrotondamento", "Arrotondamento"};
const char* const txt_setting_box[3] = {"Impostazione Quote", "Impostazione Quote", "Impostazione Quote"};
const char* const txt_limits_box[3] = {"Limiti posizione", "Position limits", "Limites de position"};
const char* const txt_limits[3] = {"Abilita limiti pos.", "Enable limits pos.", "Activer limites pos."};

const char* const items_profile[2 * 3] = {
    "[0] Profilo \"S\"", "[0] Profile \"S\"", "[0] Profil \"S\"",
    "[1] Profilo Trap.", "[1] Profile Trap.", "[1] Profil Trap.",
};
const char* const items_rounding[2 * 3] = {"Jerk", "Jerk", "Jerk", "Tempo", "Time", "Temps"};
const char* const items_restart[5 * 3] = {
    "Nessuna azione",          "No action",           "Pas d'action",
    "Aspetta Ricerca Origine", "Wait Home Position",  "Attendre Posit. Initiale",
    "Quota Corrente",          "Current Position",    "Position. Courant",
    "Quota Sucessiva",         "Next Position",       "Position Succ\u00e9ssif",
    "Azzera Origine",          "Reset Home Position", "Remettre Posit. Initiale",
};
const char* const items_end[4 * 3] = {
    "Stop immediato",      "Stop immediately",      "Arr\u00eatez imm\u00e9diate",
    "Decelerazione quota", "Position deceleration", "Position d\u00e9c\u00e9l\u00e9ration",
    "Termina quota",       "Ending position",       "Position de fin",
    "Termina ciclo",       "Ending cycle",          "Cycle sans fin",
};

// Each 32-bit value is polled as its two registers, the low word first.
constexpr Pagerow pair(Pagerow r)
{
    r.flags |= ROW_REG_PAIR;
    return r;
}
// The rounding mode is bit 3 of the shared word, captioned with its index; a poll takes
// the drive's whole word.
constexpr Pagerow rounding_row()
{
    return KX2fb_combo_text_row("Panel_rounding_mode", "ComboBox_pos_jerk_time", OFF_FLAGS, Valtype::U16, 110,
                                items_rounding, 2, kx2text::rounding_mode, ROW_BIT | ROW_WHOLE, BIT_ROUNDING_TIME);
}
constexpr Pagerow flag_row(const char* host, const char* box, const char* on_off, const char* hex, std::uint8_t bit,
                           const char* const* text)
{
    Pagerow r = KX2fb_flag_row(host, box, on_off, hex, OFF_FLAGS, Valtype::U16, bit, text);
    r.width = 60;
    return r;
}

constexpr Pagerow rows[] = {
    {.kind = Rowkind::Sheet, .host = "TabSheet_par_pos", .ctl = "PageControl_modo_position", .text = txt_tab_pos},
    /* 1 */
    KX2fb_combo_row("Panel_pos_profile_type", "ComboBox_pos_profile_type", 1784, Valtype::U16, 190, items_profile, 2),
    {.kind = Rowkind::Group, .host = "GroupBox_rounding", .text = txt_rounding_box},
    /* 3 */ rounding_row(),
    /* 4 */ pair(KX2fb_edit_row("FlowPanel_pos_jerk", 1744, Valtype::U32, 0, 1, MAX32, 110)),
    /* 5 */ KX2fb_edit_row("FlowPanel_pos_time_smooth", 1786, Valtype::U16, 0, 1, 65535, 0),
    {.kind = Rowkind::End},
    pair(KX2fb_edit_row("FlowPanel_pos_home_offset", 1752, Valtype::I32, 0, MIN32, MAX32, 0)),
    /* 8 */
    flag_row("Panel_pos_torque_limit_row", "CheckBox_pos_torque_limit", "Panel_pos_torque_limit",
             "Panel_par_pos_flg_dat_enable_torque_limit", BIT_TORQUE_LIMIT, kx2text::enable_pos_torque),
    {.kind = Rowkind::Group, .host = "GroupBox_limiti_pos", .text = txt_limits_box},
    pair(KX2fb_edit_row("FlowPanel_pos_limit_max", 1760, Valtype::I32, 0, MIN32, MAX32, 0)),
    pair(KX2fb_edit_row("FlowPanel_pos_limit_min", 1756, Valtype::I32, 0, MIN32, MAX32, 0)),
    /* 12 */
    flag_row("Panel_limit_pos_row", "CheckBox_limit_pos", "Panel_enable_limit_pos_on_off",
             "Panel_par_pos_flg_dat_enable_limit_pos", BIT_LIMITS, txt_limits),
    {.kind = Rowkind::End},
    {.kind = Rowkind::End},
    {.kind = Rowkind::Sheet, .host = "TabSheet_par_quote", .text = txt_tab_quote},
    {.kind = Rowkind::Group, .host = "GroupBox_quote_setting", .text = txt_setting_box},
    /* 17 */
    KX2fb_combo_row("Panel_mode_restart_quota", "ComboBox_mode_restart_quota", 1794, Valtype::U16, 220, items_restart,
                    5),
    /* 18 */ KX2fb_combo_row("Panel_mode_end_quota", "ComboBox_mode_end_quota", 1796, Valtype::U16, 220, items_end, 4),
    pair(KX2fb_edit_row("FlowPanel_delta_pos_reached", 1776, Valtype::U32, 0, 1, MAX32, 120)),
    {.kind = Rowkind::End},
    {.kind = Rowkind::End},
    // The positioner's own flag word is read with this page's registers, for the
    // positioner page; nothing of it is shown here, nor taken into the image.
    /* 22 */ {.kind = Rowkind::Text, .host = "Panel_pos_flags_read", .offset = OFF_POS_FLAGS},
};
constexpr int ROW_PROFILE = 1, ROW_ROUNDING = 3, ROW_JERK = 4, ROW_TIME = 5, ROW_TORQUE = 8, ROW_LIMITS = 12,
              ROW_RESTART = 17, ROW_END = 18, ROW_POS_FLAGS = 22;
// The drive's Modbus map order (the shared word is read through the rounding row).
constexpr std::uint16_t poll[] = {1784, OFF_FLAGS, OFF_POS_FLAGS, 1744, 1786, 1752, 1760, 1756, 1794, 1796, 1776};
constexpr Pagedesc par_desc =
    KX2fb_page("TKX2Frame_mdb_pos_par", "GroupBox_pos_par", title, 640, 600, rows, pagedesc_count(rows), &KX2fb_mdb_bus,
               Kx2fb_reads{.poll = poll, .poll_count = std::uint8_t(std::size(poll))});

// The word's hex panel beside the rounding combo follows its picks, the check boxes'
// clicks and polls; jerk rounds the profile while bit 3 is clear, the smoothing time
// while it is set, the other edit greyed out.
class Pos_par_page : public Descpage {
public:
    explicit Pos_par_page(int image) : Descpage(par_desc, image)
    {
        for (const char* sheet : {"TabSheet_par_pos", "TabSheet_par_quote"})
            static_cast<QBoxLayout*>(host(sheet)->layout())->addStretch(1);
        // The tab pages take the page's height (their rows would be squeezed otherwise).
        tabs_ = findChild<QTabWidget*>(QStringLiteral("PageControl_modo_position"));
        static_cast<QBoxLayout*>(title_group()->layout())->setStretchFactor(tabs_, 10);
        auto* rounding = static_cast<Parcombo*>(control(ROW_ROUNDING));
        auto* caption = static_cast<Upanel*>(host("Panel_rounding_mode"));
        flags_hex_ = KX2fb_add_right_panel(caption, "Panel_flgx_pos_jerk_time", 60);
        // A value without an item shows dashes instead of a blank box.
        for (int row : {ROW_PROFILE, ROW_ROUNDING, ROW_RESTART, ROW_END})
            static_cast<Parcombo*>(control(row))->box->setPlaceholderText(QString::fromLatin1(KX2FB_DASH5));
        // Connected after the page's own handlers: the word is stored by then.
        connect(rounding->box, qOverload<int>(&QComboBox::activated), this, [this] {
            if (!filling())
                show_word();
        });
        for (int row : {ROW_TORQUE, ROW_LIMITS})
            connect(static_cast<Parcheck*>(control(row))->box, &QCheckBox::clicked, this, [this] {
                if (!filling())
                    show_word();
            });
        kx2style_fit(this, panel());
    }

protected:
    void on_show() override
    {
        control(ROW_POS_FLAGS)->host()->hide();
        show_word();
    }
    void on_texts() override { tabs_->setCurrentIndex(0); }
    void on_edit_state(std::uint8_t) override { rounding_rule(); }
    void on_tick() override
    {
        if (!bus_active() || !page_refresh_allowed(KX2))
            return;
        // Taken whole by the rounding row, or by another page of the word first.
        if (flags_hex_->text() != word_text()) {
            Filling guard(this);
            for (int row : {ROW_ROUNDING, ROW_TORQUE, ROW_LIMITS})
                control(row)->show_value();
            show_word();
        }
    }

private:
    QString word_text() const
    {
        return parctl_hex(parctl_read(control(ROW_ROUNDING)->field(), Valtype::U16), Valtype::U16);
    }
    void show_word()
    {
        flags_hex_->setText(word_text());
        rounding_rule();
    }
    void rounding_rule()
    {
        const bool by_time = (parctl_read(control(ROW_ROUNDING)->field(), Valtype::U16) >> BIT_ROUNDING_TIME) & 1;
        MemoUpDwx<std::uint32_t>* jerk = edit<std::uint32_t>(ROW_JERK);
        MemoUpDwx<std::uint16_t>* time = edit<std::uint16_t>(ROW_TIME);
        if (by_time) {
            jerk->disable();
            time->enable();
            if (image() == 0)
                time->set_state_color(Qx.kx2.app.edit_state);
        } else {
            time->disable();
            jerk->enable();
            if (image() == 0)
                jerk->set_state_color(Qx.kx2.app.edit_state);
        }
    }

    QTabWidget* tabs_ = nullptr;
    QLabel* flags_hex_ = nullptr;
};
}  // namespace

Vpage* KX2mdb_pos_par_make(const _Page_Node*, int image) { return new Pos_par_page(image); }
