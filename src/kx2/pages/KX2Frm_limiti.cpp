// Limits page.
#include "kx2/pages/KX2Frm_limiti.h"

#include "kx2/pages/Kx2desc.h"
#include "kx2/pages/Kx2page.h"

namespace {
// Describes three edit rows and leaves the rest to Descpage; the one choice made here is which of
// the two current limits is visible for the image's fieldbus.
const char* const title[3] = {"Limiti", "Limit", "Limites"};

// These are positions in rows[], so both must change together; poll[] has its own order and must
// not be indexed with them.
enum { ROW_CURRENT, ROW_CURRENT_PBUS, ROW_SPEED };
constexpr Pagerow rows[] = {
    pagerow_edit("FlowPanel_limite_corrente", KX2_OFF(current_limit), 0, 10000, 1, 70),
    pagerow_edit("FlowPanel_limite_corrente_pbus", KX2_OFF(pb_current_limit), 0, 250, 0, 70),
    pagerow_edit("FlowPanel_limite_vel", KX2_OFF(speed_limit), 0, 20000, 0, 70),
};

// The object list: the speed limit, then the current limit of the drive's fieldbus.
constexpr std::uint16_t poll[] = {KX2_OFF(speed_limit), KX2_OFF(current_limit), KX2_OFF(pb_current_limit)};

constexpr Pagedesc lim_desc = kx2desc("TKX2Frame_limiti", "GroupBox_limiti", title, {361, 324, 358, 321}, rows, poll);
}  // namespace

KX2limiti_page::KX2limiti_page(int image) : Descpage(lim_desc, image) {}

bool KX2limiti_page::row_visible(int row) const
{
    // Asked on each call for the page's own image. One row takes pbus and the other its opposite,
    // so exactly one current limit shows.
    const bool pbus = KX2page_bus_type(image()) == KX2_BUS_PROFIBUS;
    if (row == ROW_CURRENT)
        return !pbus;
    if (row == ROW_CURRENT_PBUS)
        return pbus;
    return true;
}

MemoUpDwx<std::uint16_t>* KX2limiti_page::current() const { return edit<std::uint16_t>(ROW_CURRENT); }
MemoUpDwx<std::uint16_t>* KX2limiti_page::current_pbus() const { return edit<std::uint16_t>(ROW_CURRENT_PBUS); }
MemoUpDwx<std::uint16_t>* KX2limiti_page::speed() const { return edit<std::uint16_t>(ROW_SPEED); }

Vpage* KX2limiti_make(const _Page_Node*, int image) { return new KX2limiti_page(image); }
