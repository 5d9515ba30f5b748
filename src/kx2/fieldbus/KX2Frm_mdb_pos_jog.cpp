// Modbus jog page.
#include "kx2/fieldbus/KX2Frm_mdb_pos_jog.h"

#include "kx2/fieldbus/Kx2fbdesc.h"
#include "kx2/fieldbus/Kx2fbtexts.h"

namespace {

// Each 32-bit value is polled as its two registers, the low word first.
constexpr Pagerow jog_edit(const char* host, std::uint16_t offset, Valtype type)
{
    // The lower bound of 1 holds for the signed jog speed too, so zero and negative speeds are out
    // of range. The unsigned values stop at the signed 32-bit maximum.
    Pagerow r = KX2fb_edit_row(host, offset, type, 0, 1, 2147483647.0, 0);
    r.flags |= ROW_REG_PAIR;
    return r;
}

constexpr Pagerow rows[] = {
    jog_edit("FlowPanel_pos_jog_rif", 1328, Valtype::I32),
    jog_edit("FlowPanel_pos_jog_acc", 1336, Valtype::U32),
    jog_edit("FlowPanel_pos_jog_dec", 1340, Valtype::U32),
};
constexpr Pagedesc desc = KX2fb_page("TKX2Frame_mdb_pos_jog", "GroupBox_pos_jog", kx2text::jog, 500, 200, rows,
                                     pagedesc_count(rows), &KX2fb_mdb_bus);
}  // namespace

// Shares the test the page descriptor uses for being active, so callers and the page agree.
bool KX2mdb_own_bus(int image) { return KX2fb_mdb_bus(image); }

Vpage* KX2mdb_pos_jog_make(const _Page_Node*, int image) { return descpage_new(desc, image); }
