// Modbus position setting page.
#include "kx2/fieldbus/KX2Frm_mdb_pos_ctrl.h"

#include <cstring>

#include "core/Linkedit.h"
#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"
#include "kx2/pages/Kx2page.h"
#include "link/Comx.h"

namespace {

constexpr Pagerow error_max()
{
    // Polled as its two registers, the low word first.
    Pagerow r = KX2fb_edit_row("FlowPanel_error_max", 1344, Valtype::U32, 0, 1, 2147483647.0, 120);
    r.flags |= ROW_REG_PAIR;
    return r;
}

constexpr Pagerow rows[] = {
    error_max(),
    KX2fb_edit_row("FlowPanel_error_time", 1352, Valtype::U16, 0, 10, 10000, 0),
};
constexpr Pagedesc desc = KX2fb_page("TKX2Frame_mdb_pos_ctrl", "GroupBox_pos_set", kx2text::pos_setting, 480, 200, rows,
                                     pagedesc_count(rows), &KX2fb_mdb_bus);
}  // namespace

std::uint16_t KX2mdb_pos_set_flag(int image, unsigned bit, bool on)
{
    constexpr std::size_t OFF_FLAGS = 1780;
    // The field is addressed as raw bytes and copied with memcpy, which needs no 16-bit alignment
    // of the pointer.
    std::uint8_t* field = KX2page_image(image).raw + OFF_FLAGS;
    std::uint16_t w;
    std::memcpy(&w, field, 2);
    // With bit 3, a word of 0x0005 becomes 0x000D when set and returns to 0x0005 when cleared. The
    // bit must be 0 to 15: a higher one is lost in the cast.
    w = std::uint16_t(on ? (w | (1u << bit)) : (w & ~(1u << bit)));
    // The commit comes before the write because the write is given the field's address, not the
    // new value. Other images change in memory only.
    if (image == 0) {
        link_commit_edit(field, &w, 2);
        KX2com_write_par_cfg(field);
    } else {
        std::memcpy(field, &w, 2);
    }
    return w;
}

Vpage* KX2mdb_pos_ctrl_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
