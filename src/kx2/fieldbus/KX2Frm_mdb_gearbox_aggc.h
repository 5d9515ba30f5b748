#pragma once
// Modbus gear box Engaging page: how the axis couples to the master. Its DS402 twin
// (CANopen and EtherCAT) has the same fields with the DS402 ranges, one object per list
// entry, and names and polls nothing on a drive of another fieldbus.
#include "controls/Descpage.h"
#include "kx2/fieldbus/Kx2fbdesc.h"

// The engaging and disengaging modes: immediate, velocity, position (3 x 3 texts).
extern const char* const KX2gearbox_mode_items[9];

// The description of a gear box page (Engaging, Disengaging) of one dictionary: 470
// pixels wide, its object list in `poll` order, the first list read one spacing after
// the page shows.
constexpr Pagedesc KX2gearbox_desc(const char* name, const char* group, const char* const* title, std::int16_t height,
                                   const Pagerow* rows, std::uint16_t count, const std::uint16_t* poll,
                                   std::uint8_t poll_count, bool (*active)(int))
{
    return {.name = name,
            .group = group,
            .title = title,
            .width = 470,
            .height = height,
            .panel_width = 467,
            .panel_height = std::int16_t(height - 3),
            .rows = rows,
            .row_count = count,
            .poll = poll,
            .poll_count = poll_count,
            .control_px = KX2FB_CONTROL_PX,
            .first_read_waits = true,
            .active = active};
}

// A gear box page (Engaging, Disengaging): its rows, then the master encoder's measured
// position polled but not shown, as two Modbus registers (low word first) or one object.
class KX2gearbox_page : public Descpage {
public:
    KX2gearbox_page(const Pagedesc& desc, int image, bool reg_pairs);
};

// Factory of the page's tree node.
Vpage* KX2mdb_gearbox_aggc_make(const _Page_Node* node, int image);
