#pragma once
// The numeric edit of a fieldbus page's hand-built rows (any field width, bound to its
// image field), the containers those rows go in, the page's list read with its own
// spacing and the words of the image a page reads.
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

// A tab control `name` as a row of `into`, and a tab sheet of it with a row layout, its
// caption set later with the page's texts.
QTabWidget* KX2fb_add_tabs(QWidget* into, const char* name);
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
// A 32-bit field of an image.
inline std::uint32_t KX2fb_long(int image, std::size_t offset)
{
    std::uint32_t v;
    std::memcpy(&v, KX2page_image(image).raw + offset, 4);
    return v;
}
inline std::uint16_t KX2fb_polled_word(std::size_t offset)
{
    std::uint16_t v;
    std::memcpy(&v, KX2page_landing(offset), 2);
    return v;
}
// Image 0 takes the polled copy of the `n` bytes at `offset` when they differ; true when
// it did. The caller holds the link's data lock.
inline bool KX2fb_take_polled(std::size_t offset, std::size_t n)
{
    std::uint8_t* own = KX2page_image(0).raw + offset;
    const std::uint8_t* polled = KX2page_landing(offset);
    if (std::memcmp(own, polled, n) == 0)
        return false;
    std::memcpy(own, polled, n);
    return true;
}
// The fixed list entry for a runtime value and its landing companion.
inline _Obj_Item KX2fb_rt_item(void* variable, void* landing)
{
    _Obj_Item item;
    item.variable = variable;
    item.landing = landing;
    return item;
}
// A read of `length` bytes from `variable` (its reply lands at `landing`) in one request.
inline _Obj_Req KX2fb_block_req(void* variable, void* landing, std::size_t length)
{
    _Obj_Req r;
    r.variable = variable;
    r.landing = landing;
    r.length = std::uint16_t(length);
    return r;
}
// The entry of the low (half 0) or the high (half 1) 16 bits of a 32-bit runtime value
// that the drive serves as two registers.
inline _Obj_Item KX2fb_rt_half(void* variable, void* landing, int half)
{
    return KX2fb_rt_item(static_cast<std::uint8_t*>(variable) + 2 * half,
                         static_cast<std::uint8_t*>(landing) + 2 * half);
}
