#pragma once
// What the KX1 fieldbus pages share: row makers and texts, image access, the link
// condition of the pages that show the drive's status words, the pages with live values
// and the pages whose tab chooses the read group, the state pages (state drawing, state
// name, control and status words in hexadecimal) and the pages that draw the words bit
// by bit.
#include <QLabel>
#include <QLayout>
#include <cstdint>
#include <cstring>
#include <vector>

#include "controls/Descpage.h"
#include "controls/Pagerows.h"
#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "core/Linkedit.h"
#include "kx1/blocks/KX1pagedesc.h"
#include "kx1/fieldbus/KX1fieldbus.h"

class Uimage;
class QGroupBox;

namespace kx1fb {
inline const char* const DASH5 = "-----";
inline const char* const DASH4 = "----";
// Texts the Modbus and DS402 pages of one function share: titles, captions and tabs.
inline const char* const state_machine_title[3] = {"Macchina Stati", "State Machine", "State Machine"};
inline const char* const control_title[3] = {"Controllo", "Control", "Commande"};
inline const char* const control_setting_title[3] = {"Impost. Controllo", "Control Setting", "R\u00e9glage commande"};
inline const char* const pos_setting_title[3] = {"Pos. Impostazioni", "Position Setting", "R\u00e9glage position"};
inline const char* const home_position_title[3] = {"Ricerca Origine", "Home Position", "Position Initiale"};
inline const char* const pos_torque_limit_text[3] = {"Abilita Pos-limite coppia", "Enable Pos-Torque limit",
                                                     "Activer Pos-Limite de couple"};
inline const char* const zero_speed_text[3] = {"Impostazione segnale velocit\u00e0 zero", "Zero speed setting signal",
                                               "Signal de r\u00e9glage de la vitesse z\u00e9ro"};
inline const char* const data_tab_text[3] = {"Dati", "Data", "Donn\u00e9es"};
inline const char* const analog_tab_text[3] = {"Analogica", "Analog", "Analogique"};
inline const char* const inside_tab_text[3] = {"Interna", "Inside", "Int\u00e9rieure"};

constexpr double MAX32 = 2147483647.0, MIN32 = -2147483648.0, MAXU32 = 4294967295.0;
// A polled edit of a 32-bit field up to MAX32, which Modbus reads as two registers (the
// high word first).
constexpr Pagerow pair_edit(const char* host, std::uint16_t offset, Valtype type, double min, std::int16_t width = 0,
                            std::uint8_t decimals = 0)
{
    return pagerow_edit(host, offset, min, MAX32, decimals, width, ROW_POLL | ROW_REG_PAIR, type);
}
// A polled combo of the field at `offset` holding `count` items of `items`, stored as the
// item's index or, with `codes`, as the item's code; captioned with the parameter's label,
// or with its index and `text` when there is one.
constexpr Pagerow combo(const char* host, const char* ctl, std::uint16_t offset, const char* const* items,
                        std::uint8_t count, std::int16_t width, const char* const* text = nullptr,
                        const std::int16_t* codes = nullptr, Valtype type = Valtype::U16)
{
    Pagerow r = kx1_combo(host, ctl, offset, items, count, width,
                          std::uint16_t(ROW_POLL | (text ? ROW_INDEX_CAPTION : ROW_PAR_CAPTION)), text, type);
    r.codes = codes;
    return r;
}
// A polled combo of `bits` bits from bit `bit` of a flags field, captioned with the
// field's index and `text`; the field in hex beside it (word_hex). The flags fields are
// shared with other pages and the fieldbus master: a poll takes the drive's whole field,
// so that a pick writes the drive's other bits, never stale ones.
constexpr Pagerow bit_combo(const char* host, const char* ctl, std::uint16_t offset, std::uint8_t bit,
                            const char* const* items, std::uint8_t count, std::int16_t width, const char* const* text,
                            Valtype type = Valtype::U16, std::uint8_t bits = 1)
{
    Pagerow r = kx1_combo(host, ctl, offset, items, count, width, ROW_POLL | ROW_BIT | ROW_INDEX_CAPTION | ROW_WHOLE,
                          text, type);
    r.bit = bit;
    r.bits = bits;
    return r;
}
// A flags field in hex, read only.
constexpr Pagerow word_hex(const char* host, const char* ctl, std::uint16_t offset, Valtype type = Valtype::U16)
{
    return {.kind = Rowkind::Hex, .host = host, .ctl = ctl, .offset = offset, .type = type, .width = 60};
}
// The engaging or disengaging mode combo of the gear-box pages.
constexpr Pagerow grbx_mode_combo(const char* host, const char* ctl, std::uint16_t offset, Valtype type)
{
    return combo(host, ctl, offset, KX1grbx_mode_items, 3, 170, nullptr, nullptr, type);
}
// A polled switch of bit `bit` of a flags field, with its on/off panel and the field in
// hex, captioned with the field's index and `text`; a poll takes the drive's whole field.
constexpr Pagerow flag_check(const char* host, const char* box, const char* on_off, const char* hex,
                             std::uint16_t offset, std::uint8_t bit, const char* const* text,
                             Valtype type = Valtype::U16)
{
    return pagerow_check(host, box, on_off, hex, offset, bit, text, ROW_INDEX_CAPTION | ROW_WHOLE, type);
}

inline std::uint8_t* img(int image) { return kx1par_bytes(Qx.kx1.par[image == 1 ? 1 : 0]); }
// The polled copy of image 0 (landing fields of the object lists).
inline std::uint8_t* polled() { return kx1par_bytes(Qx.kx1.par[4]); }
inline std::uint16_t rd16(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline std::uint16_t rd16(int image, std::size_t offset) { return rd16(img(image) + offset); }
// A value the link lands polled values in (a landing field of KX1rt), read under the lock
// the link writes it under.
template <class T>
T landed(const T& field)
{
    T v;
    link_commit_edit(&v, &field, sizeof v);
    return v;
}
// The index of the page image being shown (0 drive, 1 file).
inline int current_image() { return Qx.kx1.cur_image == 1 ? 1 : 0; }
// A motion page of the image's fieldbus: the Modbus pages serve Modbus and the drive
// without fieldbus, the DS402 pages CANopen.
inline bool modbus_page(int image) { return Qx.kx1.par[image == 1 ? 1 : 0].bus_type != 2; }
inline bool canopen_page(int image) { return Qx.kx1.par[image == 1 ? 1 : 0].bus_type == 2; }
// The serial port is open, the link runs and the drive answers.
bool link_up();
// Status record: the running control type or mode (byte 3), the status word (byte 8)
// and the control word (byte 10).
std::uint8_t stat_type();
std::uint16_t stat_status_word();
std::uint16_t stat_control_word();

// A sunken value panel.
QLabel* value_panel(QWidget* parent, const char* name, int min_width = 90);
// A caption panel with a value panel at its right, added to `layout_of`'s layout.
QLabel* caption_value(QWidget* into, const char* caption_name, const char* value_name, QWidget** caption,
                      int min_width = 90);
// A word drawn bit by bit.
Uimage* bit_image(QWidget* into, const char* name);
// Sets a widget's caption (group box title, label or panel text).
void caption(QWidget* w, const QString& text);
// Stores a value into an image field under the link's lock and, for image 0, writes it.
void commit(int image, std::size_t offset, const void* value, std::size_t size);

// A value shown beside a page's rows, never edited: a run-time value or a field of image
// 0 that the page polls after its rows. It shows the connected drive's value on either
// page; on the drive page it follows the polled value while the image is valid (also
// while the PC controls the drive).
struct Live {
    void* var = nullptr;
    void* landing = nullptr;
    QWidget* caption = nullptr;
    QLabel* panel = nullptr;
    int width = 4;  // bytes
    bool is_unsigned = false;
    int offset = -1;  // the image field's offset, -1 for a run-time value
};
// A caption and value row added to `into`'s layout for a value of the drive.
Live live_row(QWidget* into, const char* caption_name, const char* value_name, void* var, void* landing, int width = 4,
              bool is_unsigned = false);
// The value in decimal.
QString live_text(const Live& l);
void live_show(const Live& l);
// Takes a changed polled value into its field and shows it.
void live_update(const Live& l);
// The image has been read from the drive.
bool image_valid();
// After a pick in the combo of row `combo_row` (bits of a word), row `word_row` (the
// word in hex) shows the new word.
void follow_pick(Descpage* page, int combo_row, int word_row);
// A 32-bit field of an image.
std::uint32_t rd32(int image, std::size_t offset);
}  // namespace kx1fb

// A page with values of the drive beside its rows (kx1fb::Live): each is polled after
// the rows, shows image 0's value on either page and follows its polled value while the
// image is valid.
class Kx1fb_live_page : public Descpage {
public:
    using Descpage::Descpage;
    std::vector<kx1fb::Live> lives;

protected:
    // A caption and value row added to `into` for a value polled as one entry, or with
    // `pair` as two Modbus registers (the high word first); `group`: the read group
    // that polls it (-1 every group).
    kx1fb::Live& add_live(QWidget* into, const char* caption, const char* value, void* var, void* landing,
                          int width = 4, bool is_unsigned = false, bool pair = false, int group = -1);
    // The same for a field of image 0.
    kx1fb::Live& add_live_field(QWidget* into, const char* caption, const char* value, std::uint16_t offset,
                                int width = 4, bool is_unsigned = false, int group = -1);
    bool rt_polled(std::size_t k) const override
    {
        return poll_group() >= 0 && (k >= rt_groups_.size() || rt_groups_[k] < 0 || rt_groups_[k] == poll_group());
    }
    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    std::vector<int> rt_groups_;  // the group of each run-time entry
};

// A page whose read groups are the tabs of one tab control: the group is the tab shown;
// when another tab is shown its rows show their values (outside a fill) and the object
// list follows it.
class Kx1fb_tab_page : public Kx1fb_live_page {
public:
    Kx1fb_tab_page(const Pagedesc& desc, int image, const char* tabs_name);
    QTabWidget* tabs;

protected:
    // The tab of a row (the sheets of the description, in order; -1 before the first).
    int row_tab(int row) const;
    int poll_group() const override;
    bool row_polled(int row) const override { return row_tab(row) == poll_group(); }
};

// A state page: the state drawing, the state's name and the control and status words in
// hexadecimal, refreshed from the status record under the link condition (dashes and an
// offline drawing once when it is lost, and on the drive-file page).
class Kx1fb_state_page : public Descpage {
public:
    Kx1fb_state_page(const Pagedesc& desc, int image, const char* control_name, const char* status_name);

    Uimage* Image_block_control = nullptr;
    QWidget* Panel_state_machine_str = nullptr;
    QLabel* Panel_state_machine_dat = nullptr;
    QLabel* control_word = nullptr;
    QLabel* status_word = nullptr;
    QWidget* word_box = nullptr;

protected:
    virtual int state_of(std::uint16_t status) const = 0;
    virtual QString state_name(int state) const = 0;
    virtual void draw_state(int state, bool online) = 0;
    // Extra value panels that read dashes offline.
    virtual void offline_extra() {}

    void on_show() override;
    void on_texts() override;
    void on_tick() override;
    void offline();

    bool live_ = false;
    std::uint16_t shadow_status_ = 0, shadow_control_ = 0;
};
