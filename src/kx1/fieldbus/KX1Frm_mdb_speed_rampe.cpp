// Modbus ramps page ("Ramps"): acceleration and deceleration for CW and CCW, the jerk
// of the S ramps, the ramps and S-ramps enables (bits 3 and 4 of the ramp word 0500h)
// and the drawing of the ramp, redrawn with the changed part emphasised.
#include <QGroupBox>
#include <QCheckBox>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/Rampdraw.h"
#include "kx1/blocks/Kx1blocks.h"
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"
#include "platform/Uimage.h"

namespace {
using T3 = const char* const[3];
T3 t_title = {"Rampe", "Ramps", "Rampes"};
T3 t_cw = {"CW", "CW", "CW"};
T3 t_ccw = {"CCW", "CCW", "CCW"};
T3 t_type_s = {"Tipo S", "Type S", "Type S"};
T3 t_enable = {"Abilita Rampe", "Enable Ramp", "Activer Rampes"};
T3 t_enable_s = {"Abilita Rampe S", "Enable Ramp S", "Activer Rampes S"};

constexpr std::uint16_t OFF_ACC_CW = 572, OFF_DEC_CW = 576, OFF_ACC_CCW = 580, OFF_DEC_CCW = 584, OFF_JERK = 588,
                        OFF_WORD = 594;
constexpr unsigned BIT_RAMPS = 3, BIT_S = 4;
// Rows of the description.
constexpr int ROW_ACC_CW = 1, ROW_DEC_CW = 2, ROW_ACC_CCW = 5, ROW_DEC_CCW = 6, ROW_JERK = 9, ROW_CHECK_S = 10,
              ROW_CHECK_RAMPS = 12;

constexpr Pagerow ramp(const char* host, std::uint16_t offset, double min)
{
    return kx1fb::pair_edit(host, offset, Valtype::U32, min, 100);
}
constexpr Pagerow check(const char* host, const char* box, const char* on_off, const char* hex, unsigned bit,
                        const char* const* text)
{
    return pagerow_check(host, box, on_off, hex, OFF_WORD, std::uint8_t(bit), text, ROW_INDEX_CAPTION | ROW_WHOLE);
}
constexpr Pagerow rows[] = {
    kx1_sheet("TabSheet_rampe_CW", "PageControl_rampe", t_cw),
    ramp("FlowPanel_accel_cw", OFF_ACC_CW, 1),
    ramp("FlowPanel_decel_cw", OFF_DEC_CW, 1),
    {.kind = Rowkind::End},
    kx1_sheet("TabSheet_rampe_CCW", "PageControl_rampe", t_ccw),
    ramp("FlowPanel_accel_ccw", OFF_ACC_CCW, 1),
    ramp("FlowPanel_decel_ccw", OFF_DEC_CCW, 1),
    {.kind = Rowkind::End},
    kx1_sheet("TabSheet_rampe_S", "PageControl_rampe", t_type_s),
    ramp("FlowPanel_jerk", OFF_JERK, 2),
    check("Panel_enable_rampe_S", "CheckBox_enable_rampe_S", "Panel_enable_rampe_S_on_off",
          "Panel_par_cm_vel_flg_dat_enable_rampe_S", BIT_S, t_enable_s),
    {.kind = Rowkind::End},
    check("Panel55", "CheckBox_enable_rampe", "Panel_enable_rampe_on_off", "Panel_par_cm_vel_flg_dat_enable_rampe",
          BIT_RAMPS, t_enable),
};
// The read group: the five register pairs, then the ramp word.
constexpr std::uint16_t poll_order[] = {OFF_ACC_CW, OFF_DEC_CW, OFF_ACC_CCW, OFF_DEC_CCW, OFF_JERK, OFF_WORD};
constexpr Pagedesc page_desc =
    kx1_desc("TKX1Frame_mdb_speed_rampe", "GroupBox_rampe", t_title, rows, poll_order, &kx1fb::modbus_page);

// The drawing's state per image: kept when the page goes, zero at program start.
KX2mdb_ramp_draw shadows[2];

class Mdb_ramps_page : public Descpage {
public:
    explicit Mdb_ramps_page(int image) : Descpage(page_desc, image)
    {
        PageControl_rampe = findChild<QTabWidget*>(QStringLiteral("PageControl_rampe"));
        Image_ramp = new Uimage(title_group());
        Image_ramp->setObjectName(QStringLiteral("Image_ramp"));
        Image_ramp->setFixedSize(375, 211);
        static_cast<QVBoxLayout*>(title_group()->layout())->insertWidget(0, Image_ramp);
        // The ramps enable stands below the group box.
        QWidget* row55 = host("Panel55");
        title_group()->layout()->removeWidget(row55);
        static_cast<QVBoxLayout*>(layout())->insertWidget(1, row55);
        CheckBox_enable_rampe = check_row(ROW_CHECK_RAMPS)->box;
        CheckBox_enable_rampe_S = check_row(ROW_CHECK_S)->box;
        // After each row's own store of its bit.
        connect(CheckBox_enable_rampe, &QCheckBox::clicked, this, [this] {
            if (filling() || !CheckBox_enable_rampe->isEnabled())
                return;
            show_words();
            KX1blk_refresh_control();
        });
        connect(CheckBox_enable_rampe_S, &QCheckBox::clicked, this, [this] {
            if (filling() || !CheckBox_enable_rampe_S->isEnabled())
                return;
            show_words();
            draw(shadow().acc, shadow().dec, shadow().direction, 0);
        });
        connect(PageControl_rampe, &QTabWidget::currentChanged, this, [this](int tab) { tab_shown(tab); });
        tick_on_file();
    }

    QTabWidget* PageControl_rampe;
    Uimage* Image_ramp;
    QCheckBox* CheckBox_enable_rampe;
    QCheckBox* CheckBox_enable_rampe_S;

    KX2mdb_ramp_draw& shadow() const { return shadows[image() == 1 ? 1 : 0]; }

    // The change check of this page's image: redraws what changed since the last check.
    void KX1mdb_ramp_check()
    {
        KX2mdb_ramp_draw& d = shadow();
        const int changed = KX2mdb_ramp_check(d, values());
        if (changed == 0)
            return;
        if (changed < 3 && PageControl_rampe->currentIndex() != changed - 1) {
            const QSignalBlocker block(PageControl_rampe);
            PageControl_rampe->setCurrentIndex(changed - 1);
        }
        draw(d.acc, d.dec, d.direction, d.emphasis);
    }

protected:
    Parcheck* check_row(int row) const { return static_cast<Parcheck*>(control(row)); }
    Ramp_values values() const
    {
        const int i = image();
        return {kx1fb::rd32(i, OFF_ACC_CW), kx1fb::rd32(i, OFF_DEC_CW), kx1fb::rd32(i, OFF_ACC_CCW),
                kx1fb::rd32(i, OFF_DEC_CCW), kx1fb::rd32(i, OFF_JERK)};
    }
    void draw(std::uint32_t acc, std::uint32_t dec, std::uint8_t direction, std::uint8_t emphasis)
    {
        const bool s_shape = (kx1fb::rd16(image(), OFF_WORD) >> BIT_S) & 1u;
        KX1mdb_draw_ramp(Image_ramp, acc, dec, kx1fb::rd32(image(), OFF_JERK), emphasis, direction, s_shape);
    }
    // Both check rows show the word (each row shows it after its own change only).
    void show_words()
    {
        check_row(ROW_CHECK_RAMPS)->show_value();
        check_row(ROW_CHECK_S)->show_value();
        shown_word_ = kx1fb::rd16(image(), OFF_WORD);
    }
    void select_pair(int direction)
    {
        KX2mdb_ramp_draw& d = shadow();
        const Ramp_values v = values();
        d.direction = std::uint8_t(direction);
        d.acc = direction == 1 ? v.acc_cw : v.acc_ccw;
        d.dec = direction == 1 ? v.dec_cw : v.dec_ccw;
        draw(d.acc, d.dec, d.direction, 0);
    }
    void tab_shown(int tab)
    {
        if (tab == 0 || tab == 1) {
            control(tab == 0 ? ROW_ACC_CW : ROW_ACC_CCW)->show_value();
            control(tab == 0 ? ROW_DEC_CW : ROW_DEC_CCW)->show_value();
            select_pair(tab + 1);
        } else {
            control(ROW_JERK)->show_value();
            draw(shadow().acc, shadow().dec, shadow().direction, 0);
        }
    }
    void on_show() override
    {
        // The jerk's copy is not refreshed here: a jerk that differs from the one the
        // change check last drew is emphasised at the next check.
        KX2mdb_ramp_draw& d = shadow();
        const Ramp_values v = values();
        d.seen_cw_acc = v.acc_cw;
        d.seen_cw_dec = v.dec_cw;
        d.seen_ccw_acc = v.acc_ccw;
        d.seen_ccw_dec = v.dec_ccw;
        shown_word_ = kx1fb::rd16(image(), OFF_WORD);
        {
            const QSignalBlocker block(PageControl_rampe);
            PageControl_rampe->setCurrentIndex(0);
        }
        select_pair(1);
    }
    void on_tick() override
    {
        if (image() == 0 && page_refresh_allowed(Vpage::KX1)) {
            // The generic refresh took the word whole with the S row; the ramps row here when
            // that row did not run.
            check_row(ROW_CHECK_RAMPS)->take_polled(kx1fb::polled() + OFF_WORD);
            if (kx1fb::rd16(0, OFF_WORD) != shown_word_)
                show_words();
        }
        if (kx1fb::image_valid())
            KX1mdb_ramp_check();
    }

private:
    std::uint16_t shown_word_ = 0;
};
}  // namespace

void KX1mdb_draw_ramp(Uimage* image, std::uint32_t acc, std::uint32_t dec, std::uint32_t jerk, std::uint8_t emphasis,
                      std::uint8_t direction, bool s_shape)
{
    KX2mdb_draw_ramp(image->picture(), acc, dec, jerk, emphasis, direction, s_shape);
    image->update();
}

Vpage* KX1mdb_speed_rampe_make(const _Page_Node*, int image) { return new Mdb_ramps_page(image); }
