#pragma once
// Rows that the KX2 fieldbus pages with behaviour of their own (drawings, grids, state
// pages) build by hand on the description page, in the look of the described rows.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/Messaggi.h"

class Kx2fb_edit;
class QComboBox;
struct Kx2fb_combo;
class QGroupBox;
class QLabel;
class QTabWidget;
class QWidget;
class Uimage;
class Upanel;
struct _Bit_Name;

// Shortest time between two reads of a page, and the dashes the file window shows in
// place of a value of the drive (four: the words of a drive that does not answer).
constexpr std::uint32_t KX2FB_SPACING = 50;
inline const char* const KX2FB_DASH5 = "-----";
inline const char* const KX2FB_DASH4 = "----";

// The drive's status record and the link, as the pages with behaviour of their own read
// them.
// The link thread runs and a drive is connected (first-kind refresh runs live).
bool KX2fb_live();
// From a page's tick that found the drive not live: true the first time after it was
// (`live` is then 0), when the page draws its offline look.
inline bool KX2fb_dropped(std::uint8_t& live) { return std::exchange(live, std::uint8_t(0)) != 0; }
// A drive is connected.
bool KX2fb_connected();
// Status record words: status word (bytes 8-9), control word (bytes 10-11), mode (byte 3).
std::uint16_t KX2fb_status_word();
std::uint16_t KX2fb_control_word();
std::int8_t KX2fb_mode_byte();

// A working mode of the drive page changed: the main window's fieldbus buttons follow,
// or without a fieldbus its input/output panels.
void KX2fb_main_window_follows();
// The main window redraws its input/output panels (nothing without it).
void KX2fb_refresh_io_panels();

// A widget as a row of a box's vertical layout, above the stretch that closes its rows
// when it has one.
void KX2fb_add_widget_row(QWidget* box, QWidget* row);
// A plain container `name` (no frame, no margins) as a row of `box`, its own rows in a
// vertical layout; a page shows or hides a set of rows with it.
QWidget* KX2fb_add_plain_row(QWidget* box, const char* name);
// A caption panel `name` as a row of `box`, its controls added at its right by the caller.
Upanel* KX2fb_add_host_row(QWidget* box, const char* name);
// A caption panel `caption` with a sunken value panel `value` at its right, as a row of
// `box`; the caption panel in *host when asked for.
QLabel* KX2fb_add_value_row(QWidget* box, const char* caption, const char* value, Upanel** host = nullptr);
// A group box of the fieldbus look as a row of `box`, its own rows closed by a stretch.
QGroupBox* KX2fb_add_box(QWidget* box, const char* name);
// The control-word and status-word group boxes side by side in one row of `group`
// (the row "Panel47", the boxes "GroupBox11" and "GroupBox10").
void KX2fb_add_word_columns(QWidget* group, QGroupBox*& control, QGroupBox*& status);
// A bit's names in Italian, English and French, each cut to its field, and whether the
// bit has a meaning (a bit without one is drawn grey).
void KX2fb_bit_name(_Bit_Name& b, const char* it, const char* en, const char* fr, bool used);
// A word drawn bit by bit, as a row of `into`.
Uimage* KX2fb_add_bit_image(QWidget* into, const char* name, int min_width);
// A live word of the drive drawn bit by bit with its names (active while the drive
// answers) and shown in hexadecimal in its value panel.
void KX2fb_draw_word(Uimage* image, QLabel* hex, std::uint16_t word, const _Bit_Name* names, bool online);
// The same when the word differs from `shadow`, which takes it, or on a redraw.
void KX2fb_update_word(Uimage* image, QLabel* hex, std::uint16_t word, std::uint16_t& shadow, bool redraw,
                       const _Bit_Name* names, bool online);
// The tab control of a page's sheets as one that a value picks a sheet of: its tabs
// hidden, each sheet's rows at its top. Returns the control.
QTabWidget* KX2fb_value_sheets(QWidget* page, const char* name);
// A numeric edit of the field at `offset` of image `image` (`type` 's' short, 'S' unsigned
// short, 'l' long, 'L' unsigned long) at the right of a caption panel `name` made a row
// of `box`, showing the raw value / 10^decimals; a user's edit of image 0 is written to
// the drive.
std::unique_ptr<Kx2fb_edit> KX2fb_add_edit(QWidget* box, const char* name, char type, int image, std::size_t offset,
                                           double min, double max, int width, unsigned decimals = 0);
// A combo box `combo` of `width` pixels on the field at `offset` of image `image` (see
// Kx2fb_combo: `bit` -1 the whole field) at the right of a caption panel `name` made a
// row of `box`; the page connects its choices.
std::unique_ptr<Kx2fb_combo> KX2fb_add_combo(QWidget* box, const char* name, const char* combo, int image,
                                             std::size_t offset, int bit, const Msg3* items, int count, int width);

// A combo box of the fieldbus look (Arial of the controls' size, black, fixed width) at
// the right of a caption panel.
QComboBox* KX2fb_add_combo_box(Upanel* host, const char* name, int width);
// A sunken value panel `name` of `width` pixels at the right of a caption panel.
QLabel* KX2fb_add_right_panel(Upanel* host, const char* name, int width);

// A combo box with its caption panel, bound to a 16-bit field (or a byte, size 1) of the
// page's image: the item index is the whole value, or (bit >= 0) one bit of a field
// shared with other pages, which the page changes alone before it writes the whole field.
struct Kx2fb_combo {
    Upanel* panel = nullptr;
    QComboBox* box = nullptr;
    std::size_t offset = 0;
    int bit = -1;
    int size = 2;
    const Msg3* items = nullptr;
    int count = 0;
    std::uint8_t image = 0;

    std::uint16_t word() const;
    int value() const { return bit < 0 ? int(word()) : int((word() >> bit) & 1u); }
    // The item of the image value (none for a value without an item); no change reported.
    void select() const;
    // Items again in the current language, then select().
    void fill() const;
    // The user chose an item: store it (whole value or its own bit) and, for image 0,
    // send the field. False when nothing was chosen.
    bool store() const;
    // Image 0: the polled field (whole, also for a bit combo) taken when it differs, then
    // select(); true when it changed. Other controls of the same field are the caller's.
    bool take_polled() const;
    // Caption panel: the object's label, or its bracketed index followed by a text.
    void label(int image) const;
    void label_text(int image, Msg3& text) const;
    // Colours and enabled state by the edit-state byte.
    void set_state(std::uint8_t edit_state) const;
    void* field() const;
    // The combo of caption panel `row` and its box `combo` on the field at `offset` of
    // image `image` (`bit` as above), with `count` of `items`.
    static Kx2fb_combo on(Upanel* row, QComboBox* combo, std::size_t offset, int bit, const Msg3* items, int count,
                          int image);
};

// The three ADC values side by side (panels "Panel_adc1_dat".. with their captions) in a
// row `name` of `group`. Returns the row.
QWidget* KX2fb_add_adc_row(QWidget* group, const char* name, QLabel* (&adc)[3], Upanel* (&adc_str)[3]);
