#pragma once
// What the KX1 parameter pages share: rows with a numeric edit bound to a 16-bit
// image field, the object list of polled fields and
// its read at most every 100 ms, and the small lookups of image, drive line and access.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/Globvar.h"

class QGroupBox;
class QLabel;
class QTimer;
class QLayout;
class QVBoxLayout;
class QWidget;
class Upanel;
template <class T>
class MemoUpDwx;

namespace kx1pg {
inline _Kx1_Par& par(int image) { return Qx.kx1.par[image == 0 ? 0 : 1]; }
std::uint8_t* img(int image);
// A 16-bit field of image 0 or 1, or of the polled copy (image 4).
std::uint16_t* u16(int image, std::size_t offset);
std::uint16_t* polled16(std::size_t offset);
// Drive line of the settings: 0 the first, any other value the second.
unsigned drive_line();
// The service access of the password dialog.
bool service_access();
// Connected to a drive that answers (the link runs and the drive is there).
bool drive_connected();

// A captioned row added to a layout.
Upanel* flow_panel(QWidget* parent, QLayout* layout, const char* name, int min_width = 440);
// Names a hand-built page and makes the titled group box its rows go in.
QGroupBox* page_frame(QWidget* page, const char* name, const char* group, QVBoxLayout** rows);
// A group box added to a layout, and the column its own rows go in.
QGroupBox* sub_group(QWidget* parent, QLayout* layout, const char* name, QVBoxLayout** rows);
// A plain value panel (label with a sunken frame).
QLabel* value_panel(QWidget* parent, const char* name, int min_width = 90);
// The numeric edit of a row, bound to a 16-bit field of the image.
MemoUpDwx<std::uint16_t>* edit16(Upanel* panel, int image, std::size_t offset, double min, double max,
                                 unsigned decimals, int width);
// Presets an object list with the fields of image 0 and their landing fields in the
// polled copy, then fills index, subindex and attributes from the dictionary.
void fill_list(_Kx1_Obj_Item* list, const std::size_t* offsets, std::size_t count);
// The poll step: more than 100 ms after the last accepted read, asks for the list.
void poll(_Kx1_Obj_Item* list, std::uint8_t count, std::int64_t& last_read);
// The tick timer "Timer_com" of a page, calling `tick` (100 ms until the page is shown).
QTimer* page_timer(QWidget* page, std::function<void()> tick);
// The page shown: the drive page ticks every 10 ms, the file page does not tick.
void run_page_timer(QTimer* timer, int image);
}  // namespace kx1pg
