#pragma once
// What the KX1 parameter pages share: rows with a numeric edit bound to a 16-bit
// image field, the object list of polled fields and its read at most every 100 ms, the
// small lookups of image, drive line and access, and the base of the pages built by hand.
#include <QTimer>
#include <cstddef>
#include <cstdint>

#include "core/Globvar.h"
#include "core/Vpage.h"

class QGroupBox;
class QLabel;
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
// What the window's edit state allows the two kinds of control: enabled and colour.
struct Access {
    bool enable_a = false, enable_b = false;
    std::uint32_t colour_a = 0, colour_b = 0;
};
Access access(std::uint8_t edit_state);
}  // namespace kx1pg

// A KX1 page built by hand (not from a description): its object name and titled group
// box, made first, and for a page that ticks the page timer "Timer_com". Edit states
// and ticks reach the drive page only: the file page's controls keep their state and
// nothing is polled for it.
class KX1hand_page : public Vpage {
public:
    KX1hand_page(int image, const char* name, const char* group);
    ~KX1hand_page() override;

    void set_edit_state(std::uint8_t edit_state) final;
    // One tick of the page timer (public for tests, which drive time themselves).
    void tick();

    QTimer* Timer_com = nullptr;

protected:
    virtual void on_edit_state(std::uint8_t edit_state) { (void)edit_state; }
    virtual void on_tick() {}
    QGroupBox* title_group() const { return title_; }
    // The column the page's rows go in.
    QVBoxLayout* rows() const { return rows_; }
    // Constructor only: the page ticks (100 ms until it is shown).
    void use_timer();
    // The page shown: the drive page ticks every 10 ms, the file page does not tick.
    void run_timer();

private:
    QGroupBox* title_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
};
