#pragma once
// Rows that the KX2 fieldbus pages with behaviour of their own (drawings, grids, state
// pages) build by hand on the description page, in the look of the described rows.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/Messaggi.h"

class Kx2fb_edit;
struct Kx2fb_combo;
class QGroupBox;
class QLabel;
class QTabWidget;
class QWidget;
class Uimage;
class Upanel;

// Shortest time between two reads of a page, and the dashes the file window shows in
// place of a value of the drive.
constexpr std::uint32_t KX2FB_SPACING = 50;
inline const char* const KX2FB_DASH5 = "-----";
inline const char* const KX2FB_DASH4 = "----";

// The drive's status record and the link, as the pages with behaviour of their own read
// them.
// The link thread runs and a drive is connected (first-kind refresh runs live).
bool KX2fb_live();
// Status record words: status word (bytes 8-9), control word (bytes 10-11), mode (byte 3).
std::uint16_t KX2fb_status_word();
std::uint16_t KX2fb_control_word();
std::int8_t KX2fb_mode_byte();

// A widget as a row of a box's vertical layout, above the stretch that closes its rows
// when it has one.
void KX2fb_add_widget_row(QWidget* box, QWidget* row);
// A caption panel `name` as a row of `box`, its controls added at its right by the caller.
Upanel* KX2fb_add_host_row(QWidget* box, const char* name);
// A caption panel `caption` with a sunken value panel `value` at its right, as a row of
// `box`; the caption panel in *host when asked for.
QLabel* KX2fb_add_value_row(QWidget* box, const char* caption, const char* value, Upanel** host = nullptr);
// A group box of the fieldbus look as a row of `box`, its own rows closed by a stretch.
QGroupBox* KX2fb_add_box(QWidget* box, const char* name);
// The rows of a drive-profile state page in its title group: the state diagram, the
// state's name (returned) and, in a box, the control and status words in hexadecimal.
QLabel* KX2fb_add_state_rows(QGroupBox* group, Uimage*& diagram, Upanel*& state_caption, QLabel*& control_word,
                             const char* control_name, QLabel*& status_word, const char* status_name);
// The control-word and status-word group boxes side by side in one row of `group`
// (the row "Panel47", the boxes "GroupBox11" and "GroupBox10").
void KX2fb_add_word_columns(QWidget* group, QGroupBox*& control, QGroupBox*& status);
// A word drawn bit by bit, as a row of `into`.
Uimage* KX2fb_add_bit_image(QWidget* into, const char* name, int min_width);
// The tab control of a page's sheets as one that a value picks a sheet of: its tabs
// hidden, each sheet's rows at its top. Returns the control.
QTabWidget* KX2fb_value_sheets(QWidget* page, const char* name);
// A numeric edit of the field at `offset` of image `image` (`type` 's' short, 'S' unsigned
// short, 'l' long, 'L' unsigned long) at the right of a caption panel `name` made a row
// of `box`; a user's edit of image 0 is written to the drive.
std::unique_ptr<Kx2fb_edit> KX2fb_add_edit(QWidget* box, const char* name, char type, int image, std::size_t offset,
                                           double min, double max, int width);
// A combo box `combo` of `width` pixels on the field at `offset` of image `image` (see
// Kx2fb_combo: `bit` -1 the whole field) at the right of a caption panel `name` made a
// row of `box`; the page connects its choices.
std::unique_ptr<Kx2fb_combo> KX2fb_add_combo(QWidget* box, const char* name, const char* combo, int image,
                                             std::size_t offset, int bit, const Msg3* items, int count, int width);
