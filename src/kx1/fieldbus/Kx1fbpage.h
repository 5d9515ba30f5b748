#pragma once
// What the KX1 fieldbus pages share: image access, the link condition of the pages that
// show the drive's status words, the state pages (state drawing, state name, control
// and status words in hexadecimal) and the pages that draw the words bit by bit.
#include <QLabel>
#include <QLayout>
#include <cstdint>
#include <cstring>

#include "controls/Descpage.h"
#include "controls/Utxgraph.h"
#include "core/Globvar.h"

class Uimage;
class QGroupBox;

namespace kx1fb {
inline const char* const DASH5 = "-----";
inline const char* const DASH4 = "----";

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
// The index of the page image being shown (0 drive, 1 file).
inline int current_image() { return Qx.kx1.cur_image == 1 ? 1 : 0; }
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
}  // namespace kx1fb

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
