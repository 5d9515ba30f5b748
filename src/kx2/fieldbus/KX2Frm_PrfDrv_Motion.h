#pragma once
// The Profidrive speed, torque and moving-average pages: numeric edits of one parameter
// each, live measured values and (moving average) one combo box. Each page is a table of
// its rows; the shared page below fills, captions, colours and refreshes them, and its
// object list is the description page's.
// The positioning pages add combo boxes on a bit of a flag field, check boxes on the
// bits of one flag field and panels that show that field in hexadecimal.
#include <QCheckBox>
#include <vector>

#include "controls/Descpage.h"
#include "kx2/fieldbus/Kx2fbedit.h"

// Whether the image's fieldbus is Profinet (4) or Profibus (5); a page of another bus
// names, resolves and polls nothing.
bool KX2prf_bus(int image);

// One numeric edit: parent panel, field type, image offset, raw range, memo width.
struct Prf_edit_row {
    const char* host;
    char type;  // 's' short, 'S' unsigned short, 'l' long, 'L' unsigned long
    std::uint16_t offset;
    double min, max;
    int width;
};

// One live value: caption panel, value panel, runtime variable and its landing field,
// width in bytes, shown unsigned (else signed decimal), fixed caption text (null: the
// parameter label).
struct Prf_live_row {
    const char* str;
    const char* dat;
    void* variable;
    void* landing;
    int width;
    bool is_unsigned;
    const Msg3* text;
};

class TKX2Frame_prf_motion : public Descpage {
public:
    Kx2fb_edit* edit(std::size_t i) const { return edits_[i].get(); }
    QLabel* live_panel(std::size_t i) const { return lives_[i].dat; }
    Kx2fb_combo* combo(std::size_t i) const { return combos_[i].get(); }
    QCheckBox* check(std::size_t i) const { return checks_[i].box; }
    QLabel* on_off(std::size_t i) const { return checks_[i].on_off; }
    QLabel* hex_panel(std::size_t i) const { return hex_[i]; }
    // A click on check box i (public for tests; the box's clicked signal calls it).
    void check_click(std::size_t i);

protected:
    // `desc` names the page, its title and size, the bus it serves (active), the spacing
    // of its reads and whether the first read waits a spacing.
    TKX2Frame_prf_motion(const Pagedesc& desc, int image);
    // A group box of the title group with its caption.
    QGroupBox* add_group(const char* name, const Msg3* caption);
    void add_edits(QWidget* into, const Prf_edit_row* rows, std::size_t n);
    void add_lives(QWidget* into, const Prf_live_row* rows, std::size_t n);
    // A combo box on a field (see Kx2fb_combo) whose caption is the object's label, or
    // with `text` its bracketed index followed by the text. A choice stores the field
    // and redraws the hexadecimal panels.
    Kx2fb_combo* add_prf_combo(QWidget* into, const char* panel, const char* box, std::size_t offset, int size, int bit,
                               const Msg3* items, int count, int box_width, const Msg3* text);
    // The flag field (`size` 1 or 2 bytes) of the check boxes and hexadecimal panels;
    // with `take_whole` a drive-side change of any of its bits is taken over whole.
    void set_flag_field(std::size_t offset, int size, bool take_whole);
    // A check box row (box, its on/off companion) on bit `bit` of the flag field, or
    // (bit -1) on the whole field as 0 or 1; its caption the field's bracketed index
    // followed by `text`. Returns the row for more panels.
    Upanel* add_check(QWidget* into, const char* row, const char* box, const char* on_off, int bit, const Msg3* text);
    // A panel at the right of `row` showing the flag field in hexadecimal.
    QLabel* add_hex(Upanel* row, const char* name);
    // The user chose an item of a combo box of add_prf_combo.
    void combo_change(const Kx2fb_combo* c);
    // The object list: image fields of the edits (and combo) in this order, then the lives.
    void set_list(const _Obj_Item* list, std::uint16_t count);
    void done();

    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;

    Kx2fb_combo* media = nullptr;  // moving-average page only

private:
    struct Live {
        Prf_live_row row;
        Upanel* str = nullptr;
        QLabel* dat = nullptr;
    };
    struct Check {
        QCheckBox* box = nullptr;
        QLabel* on_off = nullptr;
        int bit = -1;
        const Msg3* text = nullptr;
    };
    void show_live_values();
    std::uint32_t flags() const;
    void* flag_field(int img) const { return KX2page_image(img).raw + flag_offset_; }
    void show_flags();
    void show_hex();
    std::vector<std::unique_ptr<Kx2fb_edit>> edits_;
    std::vector<std::unique_ptr<Kx2fb_combo>> combos_;
    std::vector<std::pair<QGroupBox*, const Msg3*>> groups_;
    std::vector<Live> lives_;
    std::vector<const Msg3*> combo_texts_;  // by combo, null: the object's label
    std::vector<Check> checks_;
    std::vector<QLabel*> hex_;
    std::size_t flag_offset_ = 0;
    int flag_size_ = 0;  // 0: no flag field
    bool take_whole_flags_ = false;
};

// The description of a Profidrive motion page: the fieldbus look at a fixed size, its
// objects in the image's Profidrive dictionary (`active`), read every `spacing` ms.
constexpr Pagedesc KX2prf_motion_page(const char* name, const char* group, const char* const* title, std::int16_t width,
                                      std::int16_t height, bool (*active)(int image), bool first_read_waits = false,
                                      std::uint8_t spacing = 0)
{
    Pagedesc d = KX2fb_hand_page(name, group, title, width, height, -1, active);
    d.spacing = spacing;
    d.first_read_waits = first_read_waits;
    return d;
}
// Profinet velocity mode.
class TKX2Frame_PrfNet_Vel_Mode : public TKX2Frame_prf_motion {
public:
    explicit TKX2Frame_PrfNet_Vel_Mode(int image);
};
// The Profibus speed pages: a reference group (`rif`) and a live row of their own, the
// speed tolerance and zero-speed groups both share.
class TKX2Frame_prfbus_speed : public TKX2Frame_prf_motion {
protected:
    TKX2Frame_prfbus_speed(int image, const Pagedesc& desc, const Prf_edit_row (&rif)[3], const Prf_live_row& live,
                           const _Obj_Item (&list)[8]);
};
// Profibus digital speed.
class TKX2Frame_PrfBus_Vel_Digit : public TKX2Frame_prfbus_speed {
public:
    explicit TKX2Frame_PrfBus_Vel_Digit(int image);
};
// Profibus analog speed.
class TKX2Frame_PrfBus_Vel_Analog : public TKX2Frame_prfbus_speed {
public:
    explicit TKX2Frame_PrfBus_Vel_Analog(int image);
};
// Profibus torque.
class TKX2Frame_PrfBus_Torque : public TKX2Frame_prf_motion {
public:
    explicit TKX2Frame_PrfBus_Torque(int image);
};
// Profibus moving average: the filter length (2^n values) and ten measured values.
class TKX2Frame_PrfBus_Media : public TKX2Frame_prf_motion {
public:
    explicit TKX2Frame_PrfBus_Media(int image);
    Kx2fb_combo* combo() const { return media; }
    void ComboBox_media_datChange();
};

// Moving-average item <-> stored value (0..7; another value selects no item).
int KX2prfbus_media_item(std::uint16_t value);

// Factories of the tree nodes.
Vpage* KX2prfnet_vel_make(const _Page_Node* node, int image);
Vpage* KX2prfbus_vel_dig_make(const _Page_Node* node, int image);
Vpage* KX2prfbus_vel_an_make(const _Page_Node* node, int image);
Vpage* KX2prfbus_torque_make(const _Page_Node* node, int image);
Vpage* KX2prfbus_avg_make(const _Page_Node* node, int image);
