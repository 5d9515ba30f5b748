#pragma once
// What every fieldbus page (DS301, DS402, EtherCAT, Modbus) adds to the KX2 page
// frame: numeric edits of any field width, combo boxes bound to a field or to one bit
// of a shared word, caption panels with a value panel, the drive status words, and the
// list-read tick with the page's own spacing.
//
// A fieldbus page derives from TKX2Frame_fbus, which is the page itself (a Vpage): the
// KX2 page frame (Panel_frm holding the title group box) and Timer_com, whose timeout
// runs the page's tick(). The page overrides show_values (filling its controls under
// the filling() guard and starting the timer), set_texts, set_edit_state and tick
// (image 0: take the polled values, then KX2fb_poll with the page's spacing).
#include <QComboBox>
#include <QLabel>
#include <cstring>
#include <memory>
#include <variant>
#include <vector>

#include "core/Messaggi.h"
#include "core/Vpage.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "kx2/pages/Kx2page.h"

class QTabWidget;
class Uimage;

constexpr std::uint32_t KX2FB_SPACING_SLOW = 100;

// A numeric edit of a fieldbus page: MemoUpDwx of the field's type (unsigned char,
// short, unsigned short, 32-bit signed or unsigned), bound to its image field.
class Kx2fb_edit {
public:
    template <class T>
    explicit Kx2fb_edit(std::unique_ptr<MemoUpDwx<T>> e, std::size_t off) : edit_(std::move(e)), offset(off)
    {}

    void show_value()
    {
        std::visit([](auto& e) { e->show_value(); }, edit_);
    }
    void set_caption_par(int image)
    {
        std::visit([image](auto& e) { e->set_caption_par(image); }, edit_);
    }
    void set_state_color(std::uint8_t edit_state)
    {
        std::visit([edit_state](auto& e) { e->set_state_color(edit_state); }, edit_);
    }
    // Plainly enabled (black caption and memo) or disabled (grey, memo and arrows off).
    void set_active(bool on)
    {
        std::visit(
            [on](auto& e) {
                if (on)
                    e->enable();
                else
                    e->disable();
            },
            edit_);
    }
    // Refuses 0 with its own message (a divisor or factor that cannot be zero).
    void set_zero_excluded(bool on)
    {
        std::visit([on](auto& e) { e->zero_excluded = std::uint8_t(on); }, edit_);
    }
    // The polled value of image 0 (landing in image copy 4) taken when it differs.
    void update_from_drive()
    {
        std::visit(
            [this](auto& e) {
                e->update_from_drive(KX2page_image(0).raw + offset, KX2page_landing(offset), int(sizeof *e->bound));
            },
            edit_);
    }
    QWidget* host() const
    {
        return std::visit([](auto& e) -> QWidget* { return e->parent; }, edit_);
    }
    QLineEdit* memo() const
    {
        return std::visit([](auto& e) -> QLineEdit* { return e->memo; }, edit_);
    }

private:
    std::variant<std::unique_ptr<MemoUpDwx<std::uint8_t>>, std::unique_ptr<MemoUpDwx<std::int16_t>>,
                 std::unique_ptr<MemoUpDwx<std::uint16_t>>, std::unique_ptr<MemoUpDwx<std::int32_t>>,
                 std::unique_ptr<MemoUpDwx<std::uint32_t>>>
        edit_;

public:
    std::size_t offset;
};

// Base of the fieldbus pages.

class TKX2Frame_fbus : public Vpage {
    Q_OBJECT

public:
    TKX2Frame_fbus(int image, int width, int height, const char* group_name);
    ~TKX2Frame_fbus() override;

    // Pages without edits (the live status pages) keep no edit state.
    void set_edit_state(std::uint8_t) override {}
    // Panel_frm's height and width, dialog border.
    _Page_Size page_size() const override;
    // One tick of Timer_com (public for tests, which drive time themselves).
    virtual void tick() {}

    QFrame* Panel_frm = nullptr;
    QGroupBox* group = nullptr;  // the page title
    QTimer* Timer_com = nullptr;
    std::uint8_t image = 0;          // the page's image index, as image()
    std::uint32_t last_request = 0;  // time of the last accepted list read

    // Stretches below the rows of the title group and of its direct group boxes.
    void finish_layout();
    // Panel_frm and the page at least as high as the rows they show need.
    void fit_height();

    std::vector<std::unique_ptr<Kx2fb_edit>> fedits;
    std::vector<std::unique_ptr<Kx2fb_combo>> combos;

    template <class T>
    Kx2fb_edit* add_fedit(QWidget* into, const char* panel, std::size_t offset, unsigned decimals, double min,
                          double max, int width)
    {
        Upanel* host = add_host(into, panel);
        auto e = std::make_unique<MemoUpDwx<T>>(host, reinterpret_cast<T*>(KX2page_image(image).raw + offset),
                                                std::int16_t(image), max, min, decimals, width, 0, &write_field);
        fedits.push_back(std::make_unique<Kx2fb_edit>(std::move(e), offset));
        return fedits.back().get();
    }
    // A caption panel with a combo box at its right.
    Kx2fb_combo* add_combo(QWidget* into, const char* panel, const char* box, std::size_t offset, int bit,
                           const Msg3* items, int count, int box_width);
    // The operating-mode combo of a control page, at the right of its caption panel.
    QComboBox* add_mode_combo(QWidget* into, Upanel*& host);
    // A caption panel with a sunken value panel at its right.
    QLabel* add_value(QWidget* into, const char* panel, const char* value, Upanel** caption = nullptr);
    // A plain row container inside a group box or another widget.
    Upanel* add_host(QWidget* into, const char* name);
    // A group box inside a group box or a plain widget.
    QGroupBox* add_box(QWidget* into, const char* name);
    // The live rows of an input page: the measured initial, final and delta positions in
    // `box`, the three ADC values side by side and the digital-input word.
    void add_input_live_rows(QWidget* box, QLabel*& initial, Upanel*& initial_str, QLabel*& final_pos,
                             Upanel*& final_str, QLabel*& delta, Upanel*& delta_str, QWidget*& adc_panel,
                             QLabel* (&adc)[3], Upanel* (&adc_str)[3], QLabel*& inputs, Upanel*& inputs_str);
    // The rows of a drive-profile state page: the state diagram, the state's name
    // (returned) and, in a box, the control and status words in hexadecimal.
    QLabel* add_state_rows(Uimage*& diagram, Upanel*& state_caption, QLabel*& control_word, const char* control_name,
                           QLabel*& status_word, const char* status_name);
    // Timer_com for image 0 at `ms`, stopped for image 1.
    void start_timer(int ms);
    // Image 0: a polled word (or byte) shared by several controls taken whole when it
    // differs, and every combo of the page bound to it selected again; true when it
    // changed (the page then shows its check boxes and hex panels of the word again).
    bool take_shared(std::size_t offset, std::size_t size = 2);

    static void write_field(void* field);
    // The page's image has the CANopen objects.
    bool coe_bus() const { return KX2fb_coe_bus(image); }
};

// The row layout of a container made by TKX2Frame_fbus (group box or page).
void KX2fb_add_row(QWidget* into, QWidget* row);

// A tab sheet with a row layout, its caption set later with the page's texts.
QWidget* KX2fb_add_tab(QTabWidget* pages, const char* name);
// A sunken panel at the right of a caption panel, showing a word (hexadecimal).
QLabel* KX2fb_add_word_panel(Upanel* host, const char* name, int min_width = 60);

// Queues the page's list read when more than `spacing` ms passed since the last
// accepted read (unsigned 32-bit difference), with the dictionary class of its first
// entry; an accepted read (also one dropped because no drive answers) stores the time,
// a refused one (another list read pending) is tried again on the next tick.
void KX2fb_poll(const _Obj_Item* list, std::uint16_t count, std::uint32_t& last_request, std::uint32_t spacing);

// A button's write of an image-0 field, sent only while the colour rule lets the user
// change that field (re-checked at the click, the state may have changed since the
// button was drawn); false when nothing was sent.
bool KX2fb_write_if_writable(void* field);

// A 16-bit field of an image / of the landing copy.
inline std::uint16_t KX2fb_word(int image, std::size_t offset)
{
    std::uint16_t v;
    std::memcpy(&v, KX2page_image(image).raw + offset, 2);
    return v;
}
inline std::uint16_t KX2fb_polled_word(std::size_t offset)
{
    std::uint16_t v;
    std::memcpy(&v, KX2page_landing(offset), 2);
    return v;
}
// The fixed list entry for a runtime value and its landing companion.
inline _Obj_Item KX2fb_rt_item(void* variable, void* landing)
{
    _Obj_Item item;
    item.variable = variable;
    item.landing = landing;
    return item;
}
