// Modbus control-word page ("Control"): the drive's control, status and aux status
// words bit by bit, named by the control type the drive runs.
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/Parctl.h"
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"
#include "model/Kx1busx.h"
#include "platform/Uimage.h"

namespace {
// The control type stored in the image. It names the bits while no live data is drawn; with the
// link up the type comes from stat_type() instead.
constexpr std::size_t OFF_MDB_CONTROL = 466;
// A period of 40 ms gives about 25 refreshes a second.
constexpr int TIMER_MS = 40;

constexpr Pagedesc page_desc = kx1_desc("TKX1Frame_mdb_ctrl", "GroupBox_control", kx1fb::control_title);

// The page has no editable rows. Each tick compares the three words and the control type with
// shadow copies and redraws only what changed, or all three words when redraw_ is set. live_
// remembers whether live values or the offline picture is on display.
class Mdb_ctrl_page : public Descpage {
public:
    explicit Mdb_ctrl_page(int image) : Descpage(page_desc, image)
    {
        QGroupBox* group = title_group();
        // c is an output argument reused by the three caption_value() calls, so its value must be
        // saved in a member before the next call overwrites it.
        QWidget* c = nullptr;
        Panel_control_word_dat = kx1fb::caption_value(group, "Panel_control_word_str", "Panel_control_word_dat", &c);
        Panel_control_word_str = c;
        Image_control_word = kx1fb::bit_image(group, "Image_control_word");
        PageControl_rif_main_vel = new QTabWidget(group);
        PageControl_rif_main_vel->setObjectName(QStringLiteral("PageControl_rif_main_vel"));
        group->layout()->addWidget(PageControl_rif_main_vel);
        // Each sheet gets its own layout, which the constructor call installs on the widget, and
        // an empty tab title that on_texts() fills in later.
        auto sheet = [this](const char* name) {
            auto* s = new QWidget;
            s->setObjectName(QString::fromUtf8(name));
            new QVBoxLayout(s);
            PageControl_rif_main_vel->addTab(s, QString());
            return s;
        };
        TabSheet_status_word = sheet("TabSheet_status_word");
        Panel_status_word_dat =
            kx1fb::caption_value(TabSheet_status_word, "Panel_status_word_str", "Panel_status_word_dat", &c);
        Panel_status_word_str = c;
        Image_status_word = kx1fb::bit_image(TabSheet_status_word, "Image_status_word");
        TabSheet_status_word_aux = sheet("TabSheet_status_word_aux");
        Panel_status_word_aux_dat = kx1fb::caption_value(TabSheet_status_word_aux, "Panel_status_word_aux_str",
                                                         "Panel_status_word_aux_dat", &c);
        Panel_status_word_aux_str = c;
        Image_status_word_aux = kx1fb::bit_image(TabSheet_status_word_aux, "Image_status_word_aux");
        // Only the aux word is registered for polling here; the control and status words are
        // obtained through stat_control_word() and stat_status_word().
        add_rt_poll(&KX1rt.status_word_aux, &KX1rt.status_word_aux_l);
    }

    QWidget *Panel_control_word_str, *Panel_status_word_str, *Panel_status_word_aux_str;
    QLabel *Panel_control_word_dat, *Panel_status_word_dat, *Panel_status_word_aux_dat;
    Uimage *Image_control_word, *Image_status_word, *Image_status_word_aux;
    QTabWidget* PageControl_rif_main_vel;
    QWidget *TabSheet_status_word, *TabSheet_status_word_aux;

protected:
    void on_texts() override
    {
        // Tab numbers follow the order of the sheet() calls in the constructor.
        PageControl_rif_main_vel->setTabText(0, QStringLiteral("Status word"));
        PageControl_rif_main_vel->setTabText(1, QStringLiteral("Status word aux"));
        utxgraph_set_par_label(&KX1rt.control_word, Panel_control_word_str, image());
        utxgraph_set_par_label(&KX1rt.status_word, Panel_status_word_str, image());
        utxgraph_set_par_label(&KX1rt.status_word_aux, Panel_status_word_aux_str, image());
        // The bit pictures contain texts too. An unchanged word would otherwise keep its old
        // drawing after the captions were set again.
        redraw_ = true;
    }
    void on_show() override
    {
        // Another image has no running drive behind it, so it gets zero bits and dashes, named by
        // the control type stored in that image.
        if (image() != 0) {
            draw_all_zero(kx1fb::rd16(image(), OFF_MDB_CONTROL));
            return;
        }
        if (tick_timer())
            tick_timer()->setInterval(TIMER_MS);
        // Each shadow is set to the complement of the present value, so the next comparison is
        // sure to differ: 0237h becomes FDC8h. The casts are needed because ~ works on int and
        // would leave the upper bits set.
        shadow_type_ = std::uint8_t(~kx1fb::stat_type());
        shadow_status_ = std::uint16_t(~kx1fb::stat_status_word());
        shadow_control_ = std::uint16_t(~kx1fb::stat_control_word());
        shadow_aux_ = std::uint16_t(~kx1fb::landed(KX1rt.status_word_aux_l));
        if (!kx1fb::link_up())
            draw_all_zero(kx1fb::rd16(0, OFF_MDB_CONTROL));
        // live_ is set even when the link is down. The first tick then sees a change to offline,
        // draws the zero picture once more and clears the flag.
        live_ = true;
        redraw_ = true;
    }
    void on_tick() override
    {
        if (!kx1fb::link_up()) {
            // The offline picture is drawn once when the link drops; later ticks find live_ false
            // and return without drawing.
            if (live_) {
                live_ = false;
                draw_all_zero(kx1fb::rd16(0, OFF_MDB_CONTROL));
            }
            return;
        }
        live_ = true;
        const std::uint8_t type = kx1fb::stat_type();
        // The bit names depend on the control type, so a new type redraws all three words even
        // when their values are the same.
        if (type != shadow_type_) {
            shadow_type_ = type;
            redraw_ = true;
        }
        // The comparison above uses the raw type, while the names are looked up with the limited
        // one.
        const std::uint16_t t = KX1mdb_limit_ctrl_type(type);
        const std::uint16_t cw = kx1fb::stat_control_word();
        if (cw != shadow_control_ || redraw_) {
            shadow_control_ = cw;
            draw(0, t, Image_control_word, Panel_control_word_dat, cw, true);
        }
        const std::uint16_t sw = kx1fb::stat_status_word();
        if (sw != shadow_status_ || redraw_) {
            shadow_status_ = sw;
            // The value just drawn is also stored in KX1rt, so the status word there agrees with
            // the display. The aux word is treated the same way below.
            KX1rt.status_word = sw;
            draw(1, t, Image_status_word, Panel_status_word_dat, sw, true);
        }
        const std::uint16_t aux = kx1fb::landed(KX1rt.status_word_aux_l);
        if (aux != shadow_aux_ || redraw_) {
            shadow_aux_ = aux;
            KX1rt.status_word_aux = aux;
            draw(2, t, Image_status_word_aux, Panel_status_word_aux_dat, aux, true);
        }
        // The flag is cleared only after the three words have tested it; clearing it earlier would
        // leave the later ones with their old names.
        redraw_ = false;
    }

private:
    // The word number selects the set of names: 0 for control, 1 for status and 2 for aux status.
    // With live false the bits are still drawn, but the label shows dashes instead of a number.
    void draw(int word, std::uint16_t type, Uimage* image, QLabel* panel, std::uint16_t value, bool live)
    {
        // One name for each bit of the 16-bit word, filled anew on each call because word and type
        // vary.
        _Bit_Name names[16];
        KX1mdb_word_names(word, type, names);
        utxgraph_draw_word_bits(image, value, names, live, live && kx1fb::link_up());
        panel->setText(live ? parctl_hex_word(value) : QString::fromLatin1(kx1fb::DASH4));
    }
    // The three words are drawn together, so no live value is left next to an offline one.
    void draw_all_zero(std::uint16_t type)
    {
        draw(0, type, Image_control_word, Panel_control_word_dat, 0, false);
        draw(1, type, Image_status_word, Panel_status_word_dat, 0, false);
        draw(2, type, Image_status_word_aux, Panel_status_word_aux_dat, 0, false);
    }

    bool live_ = false, redraw_ = true;
    std::uint8_t shadow_type_ = 0;
    std::uint16_t shadow_status_ = 0, shadow_control_ = 0, shadow_aux_ = 0;
};
}  // namespace

Vpage* KX1mdb_ctrl_make(const _Page_Node*, int image) { return new Mdb_ctrl_page(image); }
