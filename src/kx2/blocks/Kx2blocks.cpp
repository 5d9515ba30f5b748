// The KX2 family of the block engine and the blocks only the KX2 diagrams draw.
#include "kx2/blocks/Kx2blocks.h"

#include <QPainter>
#include <cstring>

#include "controls/Utxgraph.h"
#include "core/Globvar.h"
#include "link/Comx.h"
#include "model/Kx2busx.h"
#include "platform/Uix.h"

using kx2::A;
using kx2::L;
using namespace blkpaint;

KX2blk_hook_set KX2blk_hooks;

namespace {
// Any stored value other than 1 counts as image 0, here and in image(), so the index into the two
// parameter images stays in range.
int current_image() { return Qx.kx2.cur_image == 1 ? 1 : 0; }
std::uint8_t* image(int index) { return Qx.kx2.par[index == 1 ? 1 : 0].raw; }
bool drive_editable(const std::uint8_t* field)
{
    // The link flag is tested first: without a compatible drive the answer is no and the field is
    // not looked up.
    return (L().flags.load() & LNK_COMPATIBLE) && utxgraph_par_writable(field, A().edit_state);
}
void write(void* field) { KX2com_write_par_cfg(field); }
void draw_other(QPainter& c, _Blk_Rec* b, int image_index, const GRect& r)
{
    // Blocks of other kinds draw nothing here.
    if (b->kind == BLK_GAIN)
        KX2blk_draw_gain_block(c, b, image_index, r);
    else if (b->kind == BLK_RATIO)
        KX2blk_draw_ratio_block(c, b, image_index, r);
}

std::uint32_t rd16(const std::uint8_t* p)
{
    // memcpy reads the word at any byte offset without alignment trouble. The result is
    // zero-extended, so 0xFFFF gives 65535, whereas rd32 keeps the sign.
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
std::int32_t rd32(const std::uint8_t* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
}  // namespace

const Blk_family KX2blk_family = {
    &current_image, &image, sizeof(Qx.kx2.par[0].raw), &drive_editable, &write, &draw_other,
};

bool KX2blk_edit_allowed(const _Blk_Rec* b, int image_index) { return blk_edit_allowed(b, image_index); }

void KX2blk_set_speed_ref(_Blk_Rec* b, int image_index)
{
    // The chosen row is stored in the image before the buttons are refreshed and the parameter is
    // sent. The refresh is limited to image 0 on a Modbus drive, and the hook is tested for null
    // before the bus type is asked for.
    blk_store_value(b, image_index, b->tracked);
    if (Qx.kx2.cur_image == 0 && KX2blk_hooks.update_bus_buttons && KX2get_bus_type(0) == KX2_BUS_MODBUS)
        KX2blk_hooks.update_bus_buttons();
    blk_send_value(b);
}

namespace {
// Frame and title bar of the gain and ratio blocks; returns the inner area.
GRect titled_frame(QPainter& c, _Blk_Rec* b, const GRect& r)
{
    // Pen, brush and font are left changed, so the callers wrap this in save and restore and set
    // their own font afterwards.
    pen(c, CL_BLACK);
    brush(c, CL_WHITE);
    rect(c, r);
    blk_frame_plain(c, r);
    const GRect in{r.left + 3, r.top + 3, r.right - 2, r.bottom - 2};
    font(c, "Arial", b->font_size + 1, true, CL_NAVY);
    const QString title = tr3(b->text1);
    title_bar(c, in, 16, title);
    // Space on each side of the title, less 4 pixels. An inner width of 100 and a title of 60 give
    // 16, and the white title box then starts 18 pixels from the left edge.
    const int m = (in.width() - text_width(c, title)) / 2 - 4;
    pen(c, CL_NAVY);
    text_on(c, GRect{in.left + m + 2, in.top + 2, in.right - m - 2, in.top + 14}, 2, title, CL_WHITE);
    return in;
}

void value_box(QPainter& c, _Blk_Rec* b, const GRect& box, std::uint32_t outline, const char* label, const QString& v)
{
    pen(c, outline);
    brush(c, CL_WHITE);
    c.drawRoundedRect(qr(box), 2.5, 2.5);
    font(c, "Arial", b->font_size, false, CL_BLACK);
    // The label is measured in the font just set; the value gets the rest of the box after it.
    const int lw = text_width(c, QString::fromLatin1(label));
    text(c, GRect{box.left + 2, box.top, box.left + 2 + lw + 2, box.bottom}, 0, QString::fromLatin1(label));
    pen(c, CL_BLUE);
    text(c, GRect{box.left + 2 + lw + 2, box.top, box.right - 2, box.bottom}, 1, v);
}
}  // namespace

void KX2blk_draw_gain_block(QPainter& c, _Blk_Rec* b, int image, const GRect& r)
{
    c.save();
    const GRect in = titled_frame(c, b, r);
    font(c, "Arial", b->font_size, false, CL_BLACK);
    // Measured after the font change, since titled_frame leaves the larger bold font active and
    // the box would come out too high.
    const int lh = text_height(c);
    const GRect box{in.left + 2, in.top + 18, in.right - 2, in.top + 18 + lh};
    const std::uint8_t* img = Qx.kx2.par[image == 1 ? 1 : 0].raw;
    value_box(c, b, box, CL_BLUE, "Kp", QString::number(rd16(img + 1370)));
    // Without curve data the block shows the Kp value alone.
    if (b->data1)
        blk_draw_chart(c, GRect{in.left + 3, box.bottom, in.right - 3, in.bottom - 2}, b->data1, b->data2, b->data3,
                       b->position_count);
    c.restore();
}

void KX2blk_draw_ratio_block(QPainter& c, _Blk_Rec* b, int image, const GRect& r)
{
    c.save();
    const GRect in = titled_frame(c, b, r);
    font(c, "Arial", b->font_size, false, CL_BLACK);
    const int lh = text_height(c);
    // Splits the area under the title into two halves with a 3-pixel bar between them. With in.top
    // 3, in.bottom 63 and a text height of 12, top is 20 and half is 21: the numerator starts at
    // 23, the bar covers 38 to 41 and the denominator starts at 45.
    const int top = in.top + 17, half = (in.bottom - top) / 2;
    const std::uint8_t* img = Qx.kx2.par[image == 1 ? 1 : 0].raw;
    const int ny = top + (half - 3 - lh) / 2;
    value_box(c, b, GRect{in.left + 2, ny, in.right - 2, ny + lh}, CL_RED, "Num", QString::number(rd32(img + 1468)));
    pen(c, CL_BLACK);
    brush(c, CL_BLUE);
    rect(c, GRect{in.left + 3, top + half - 3, in.right - 3, top + half});
    const int dy = top + half + (half - 3 - lh) / 2 + 1;
    value_box(c, b, GRect{in.left + 2, dy, in.right - 2, dy + lh}, CL_RED, "Den", QString::number(rd32(img + 1472)));
    c.restore();
}
