// DS402 control page ("Control"): the modes of operation, the modes of operation
// display and the drive's controlword and statusword bit by bit, named by the mode.
#include <QComboBox>
#include <QGroupBox>
#include <QSignalBlocker>

#include "controls/Parctl.h"
#include "core/Linkedit.h"
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"
#include "kx1/fieldbus/Kx1fbpage.h"
#include "model/Kx1busx.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"

namespace {
// Offset of the modes of operation byte. The combo, its label and edit state, the polled copy and
// the value taken from the drive all use this one byte.
constexpr std::size_t OFF_MODES = 2052;
// The position in this list is the combo index that KX1can_index_to_mode turns into a mode, so the
// order has to agree with that function. Index and mode number differ: the item marked [6] is at
// index 4 and the one marked [-1] at index 6.
const char* const mode_items[7] = {"[1]Position Mode", "[2]Velocity Mode",     "[3]Prof. Vel. Mode", "[4]Torque Mode",
                                   "[6]Homing Mode",   "[7]Interpolated Mode", "[-1]GearBox Mode"};

constexpr Pagedesc page_desc = kx1_desc("TKX1Frame_CanDS402_Ctrl", "GroupBox_control", kx1fb::control_title);

// The image holds raw bytes, so the cast restores the sign: 0xFF reads as -1, the gearbox mode,
// and not as 255.
std::int8_t modes(int image) { return std::int8_t(kx1fb::img(image)[OFF_MODES]); }

// A chosen mode goes through commit into the image; a mode reported by the drive comes back
// through on_tick. The mode also picks the bit names of both words, so a mode change has to redraw
// them even when their values stay the same. redraw_ carries that request to the next tick.
class Ds402_ctrl_page : public Descpage {
public:
    // The widgets are added in display order. Each caption_value call overwrites c with the
    // caption widget it made, so c has to be saved before the next call.
    explicit Ds402_ctrl_page(int image) : Descpage(page_desc, image)
    {
        QGroupBox* group = title_group();
        auto* panel = new Upanel(group);
        panel->setObjectName(QStringLiteral("Panel_modes_of_operation"));
        panel->setMinimumSize(440, 26);
        ComboBox_modes_of_operation = new QComboBox(panel);
        ComboBox_modes_of_operation->setObjectName(QStringLiteral("ComboBox_modes_of_operation"));
        ComboBox_modes_of_operation->setMinimumWidth(180);
        panel->addRight(ComboBox_modes_of_operation);
        group->layout()->addWidget(panel);
        Panel_modes_of_operation = panel;
        QWidget* c = nullptr;
        Panel_modes_of_operation_display =
            kx1fb::caption_value(group, "Panel_str_modes_of_operation_display", "Panel_modes_of_operation_display", &c);
        Panel_str_modes_of_operation_display = c;
        Panel_control_word_dat = kx1fb::caption_value(group, "Panel_control_word_str", "Panel_control_word_dat", &c);
        Panel_control_word_str = c;
        Image_control_word = kx1fb::bit_image(group, "Image_control_word");
        Panel_status_word_dat = kx1fb::caption_value(group, "Panel_status_word_str", "Panel_status_word_dat", &c);
        Panel_status_word_str = c;
        Image_status_word = kx1fb::bit_image(group, "Image_status_word");
        // activated fires only for a choice made by the user, so select() can move the combo
        // without committing a mode.
        connect(ComboBox_modes_of_operation, qOverload<int>(&QComboBox::activated), this,
                [this](int index) { ComboBox_modes_of_operationChange(index); });
        add_rt_poll(&KX1rt.modes_display, &KX1rt.modes_display_l);
    }

    // Converts the index to a mode and commits that single byte. Image 0 gets its new bit names on
    // the next tick through redraw_; the other images redraw their empty words here.
    void ComboBox_modes_of_operationChange(int index)
    {
        // A negative index means that the combo has no current item, so there is no mode to
        // convert.
        if (filling() || index < 0)
            return;
        const auto mode = std::int8_t(KX1can_index_to_mode(index));
        kx1fb::commit(image(), OFF_MODES, &mode, 1);
        if (image() != 0)
            draw_all_zero();
        redraw_ = true;
    }

    QComboBox* ComboBox_modes_of_operation;
    QWidget *Panel_modes_of_operation, *Panel_str_modes_of_operation_display, *Panel_control_word_str,
        *Panel_status_word_str;
    QLabel *Panel_modes_of_operation_display, *Panel_control_word_dat, *Panel_status_word_dat;
    Uimage *Image_control_word, *Image_status_word;

protected:
    // Refilling the combo loses its selection, so select() restores it from the image afterwards.
    // The bit names are requested again through redraw_.
    void on_texts() override
    {
        utxgraph_set_par_label(kx1fb::img(image()) + OFF_MODES, Panel_modes_of_operation, image());
        utxgraph_set_par_label(&KX1rt.modes_display, Panel_str_modes_of_operation_display, image());
        utxgraph_set_par_label(&KX1rt.control_word, Panel_control_word_str, image());
        utxgraph_set_par_label(&KX1rt.status_word, Panel_status_word_str, image());
        const QSignalBlocker block(ComboBox_modes_of_operation);
        ComboBox_modes_of_operation->clear();
        for (const char* item : mode_items)
            ComboBox_modes_of_operation->addItem(QString::fromUtf8(item));
        select();
        redraw_ = true;
    }
    // Images other than 0 get dashes and unlit words and return early. For image 0 the shadows are
    // prepared so that the first valid tick draws everything.
    void on_show() override
    {
        select();
        if (image() != 0) {
            draw_all_zero();
            Panel_modes_of_operation_display->setText(QString::fromLatin1(kx1fb::DASH4));
            return;
        }
        // The complement can never equal the value itself, so the next comparison sees a change
        // unless the value moves to exactly that complement: 0x0237 gives a shadow of 0xFDC8.
        // redraw_ covers even that case for the two words.
        shadow_status_ = std::uint16_t(~kx1fb::stat_status_word());
        shadow_control_ = std::uint16_t(~kx1fb::stat_control_word());
        shadow_display_ = std::int8_t(~kx1fb::landed(KX1rt.modes_display_l));
        Panel_modes_of_operation_display->setText(QString::number(KX1rt.modes_display));
        if (!kx1fb::link_up())
            draw_all_zero();
        // Set even when the link is down, so that a first tick without a ready image still clears
        // the words once.
        live_ = true;
        redraw_ = true;
    }
    void on_edit_state(std::uint8_t edit_state) override
    {
        utxgraph_set_par_state_label(kx1fb::img(0) + OFF_MODES, ComboBox_modes_of_operation, Panel_modes_of_operation,
                                     edit_state);
    }
    // Order matters here: the running mode is taken first, then the name index is computed from
    // image 0, then the words are drawn. Otherwise a mode change would draw one tick with the old
    // names.
    void on_tick() override
    {
        if (!kx1page_valid()) {
            // live_ works as a latch: the words are cleared on the first tick without a ready
            // image and left alone on the following ones.
            if (live_) {
                live_ = false;
                draw_all_zero();
            }
            return;
        }
        live_ = true;
        const auto running = std::int8_t(kx1fb::stat_type());
        // The polled copy follows the drive on each valid tick, even while page_refresh_allowed
        // keeps image 0 from being overwritten.
        kx1fb::polled()[OFF_MODES] = std::uint8_t(running);
        const std::int8_t display = kx1fb::landed(KX1rt.modes_display_l);
        if (display != shadow_display_) {
            shadow_display_ = display;
            KX1rt.modes_display = display;
            Panel_modes_of_operation_display->setText(QString::number(display));
            redraw_ = true;
        }
        // The mode the drive runs is what it holds: taken into image 0 and the drive's copy.
        if (page_refresh_allowed(KX1) && link_take_value(kx1fb::img(0) + OFF_MODES, &running, 1)) {
            select();
            redraw_ = true;
        }
        // Read from image 0 after the take above, so the names match the mode just accepted.
        const int index = KX1can_mode_to_index(modes(0));
        const std::uint16_t sw = kx1fb::stat_status_word();
        const bool answers = kx1fb::link_up();
        if (sw != shadow_status_ || redraw_) {
            shadow_status_ = sw;
            KX1rt.status_word = sw;
            draw(1, index, Image_status_word, Panel_status_word_dat, sw, true, answers);
        }
        const std::uint16_t cw = kx1fb::stat_control_word();
        if (cw != shadow_control_ || redraw_) {
            shadow_control_ = cw;
            draw(0, index, Image_control_word, Panel_control_word_dat, cw, true, answers);
        }
        // Cleared only after both words were tested, since one request has to redraw the
        // statusword and the controlword alike.
        redraw_ = false;
    }

private:
    static bool kx1page_valid() { return (Qx.kx1.link.image_flags.load() & KX1_IMG_READY) != 0; }
    void select()
    {
        // setCurrentIndex emits currentIndexChanged; the blocker keeps a selection made by the
        // program silent.
        const QSignalBlocker block(ComboBox_modes_of_operation);
        ComboBox_modes_of_operation->setCurrentIndex(KX1can_mode_to_index(modes(image())));
    }
    // word chooses the name set, 0 for the controlword and 1 for the statusword, and index chooses
    // the mode within it. Without live the panel shows dashes, so a missing value can't be
    // mistaken for a real 0x0000.
    void draw(int word, int index, Uimage* image, QLabel* panel, std::uint16_t value, bool live, bool answers)
    {
        _Bit_Name names[16];
        KX1can_word_names(word, index, names);
        utxgraph_draw_word_bits(image, value, names, live, answers);
        panel->setText(live ? parctl_hex_word(value) : QString::fromLatin1(kx1fb::DASH4));
    }
    void draw_all_zero()
    {
        const int index = KX1can_mode_to_index(modes(image()));
        draw(0, index, Image_control_word, Panel_control_word_dat, 0, false, false);
        draw(1, index, Image_status_word, Panel_status_word_dat, 0, false, false);
    }

    // redraw_ starts true so that the first valid tick draws both words whatever the shadows hold.
    bool live_ = false, redraw_ = true;
    std::int8_t shadow_display_ = 0;
    std::uint16_t shadow_status_ = 0, shadow_control_ = 0;
};
}  // namespace

Vpage* KX1ds402_ctrl_make(const _Page_Node*, int image) { return new Ds402_ctrl_page(image); }
