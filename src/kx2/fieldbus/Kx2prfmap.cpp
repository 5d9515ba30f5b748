// Profidrive telegram maps: editing operations and grid drawing.
#include "kx2/fieldbus/Kx2prfmap.h"

#include <algorithm>

#include "core/Messaggi.h"
#include "kx2/fieldbus/Kx2pdomap.h"
#include "model/Kx2busx.h"
#include "model/Kx2tables.h"
#include "platform/Uix.h"

namespace {

const _Bus_Dict& profinet() { return KX2bus_dicts[KX2_DICT_PROFINET]; }

Msg3 txt_name = {"Nome Parametro", "Parameter Name", "Nom Param\u00e8tre"};
Msg3 txt_len = {"Len", "size", "long"};

QString dashes() { return QStringLiteral("---"); }

// The range test comes first, so an entry outside the list is never read.
bool occupied(const KX2prfnet_map_side& s, int p) { return p >= 0 && p < KX2PRF_MAP_ENTRIES && s.list()[p] != 0; }

// Marks every object of that PNU.
void mark_pnu(KX2prfnet_map_side& s, std::uint16_t pnu, bool on)
{
    // The loop goes on after a match, since rows that differ only in subindex would share the
    // index.
    for (_Map_Obj& o : s.objs)
        if (o.row >= 0 && profinet().tpl[o.row].index == pnu)
            o.mapped = on ? 1 : 0;
}

// Closes the gaps of a list: the occupied entries move up in their order, the empty
// ones gather at the end. Returns the number of occupied entries.
std::uint16_t close_gaps(std::uint16_t* list)
{
    // std::remove keeps the order but leaves the tail unspecified, hence the fill: 967, 0, 5, 7
    // becomes 967, 5, 7, 0 and, with the rest empty, gives 3.
    std::uint16_t* end = std::remove(list, list + KX2PRF_MAP_ENTRIES, std::uint16_t(0));
    std::fill(end, list + KX2PRF_MAP_ENTRIES, std::uint16_t(0));
    return std::uint16_t(end - list);
}

}  // namespace

int KX2prfnet_pnu_row(std::uint16_t pnu)
{
    // 0 marks an empty entry, so it is never looked up as a PNU.
    if (pnu == 0)
        return -1;
    return KX2find_bus_ob_index(pnu, 0, profinet().tpl, profinet().count);
}

unsigned KX2prfnet_pnu_bytes(std::uint16_t pnu)
{
    const int row = KX2prfnet_pnu_row(pnu);
    return row < 0 ? 0u : obj_size(profinet().tpl[row].attribute);
}

std::uint16_t KX2prfnet_map_length(const std::uint16_t* list, int n)
{
    unsigned sum = 0;
    for (int k = 0; k < n; ++k)
        sum += KX2prfnet_pnu_bytes(list[k]);
    return std::uint16_t(sum);
}

bool KX2prfnet_map_contains(std::uint16_t pnu, const std::uint16_t* list, int n)
{
    // A negative n counts as an empty range. Searching for 0 would find an empty entry.
    return std::find(list, list + std::max(n, 0), pnu) != list + std::max(n, 0);
}

int KX2prfnet_map_find_obj(std::uint16_t pnu, const _Map_Obj* objs, int n)
{
    for (int k = 0; k < n; ++k)
        if (objs[k].row >= 0 && profinet().tpl[objs[k].row].index == pnu)
            return k;
    return -1;
}

std::vector<_Map_Obj> KX2prfnet_map_objects(bool setpoint)
{
    std::vector<_Map_Obj> out;
    for (int row = 0; row < int(profinet().count); ++row) {
        const _Obj_Rec& r = profinet().tpl[row];
        // The flag is reduced to a bool before the comparison, so each mappable row lands on
        // exactly one side; rows without the setpoint flag go to the actual values.
        if ((r.attribute & OBJ_ATTR_MAPPABLE) && ((r.flags & OBJ_FLG_SETPOINT) != 0) == setpoint)
            out.push_back(_Map_Obj{row, 0});
    }
    return out;
}

std::uint16_t KX2prfnet_map_side::obj_pnu(int o) const
{
    if (o < 0 || o >= int(objs.size()) || objs[std::size_t(o)].row < 0)
        return 0;
    return profinet().tpl[objs[std::size_t(o)].row].index;
}

void KX2prfnet_map_bind(KX2prfnet_map_side& s, _Tlg_Map& map, bool setpoint)
{
    // The direction and map must be set before list() is used, and the objects listed before they
    // are marked. The side keeps a pointer to the map, which must outlive it and is edited in
    // place.
    s.setpoint = setpoint;
    s.map = &map;
    s.objs = KX2prfnet_map_objects(setpoint);
    s.max_length = KX2PRF_MAP_MAX_LENGTH;
    s.length = KX2prfnet_map_length(s.list(), KX2PRF_MAP_ENTRIES);
    KX2prfnet_map_mark(s);
}

void KX2prfnet_map_mark(KX2prfnet_map_side& s)
{
    for (_Map_Obj& o : s.objs)
        o.mapped = o.row >= 0 && KX2prfnet_map_contains(profinet().tpl[o.row].index, s.list(), KX2PRF_MAP_ENTRIES);
}

void KX2prfnet_map_open(_Tlg_Map& map)
{
    KX2prfnet_map_side side;
    for (bool setpoint : {true, false}) {
        side.setpoint = setpoint;
        side.map = &map;
        // Tested before the gaps are closed: a list 0, 967 would otherwise move 967 to the front
        // and pass, whereas here it is replaced by the default.
        if (side.list()[0] != side.first())
            KX2prfnet_map_load_default(side);
        side.count() = close_gaps(side.list());
    }
}

void KX2prfnet_map_load_default(KX2prfnet_map_side& s)
{
    const _Prf_Telegram& t = KX2prfdrv_telegrams;
    const std::uint16_t* from = s.setpoint ? t.setpoint : t.actual;
    // The byte count of the telegram is halved to get the number of 16-bit list entries to copy;
    // it must not exceed the 24 entries.
    const int n = (s.setpoint ? t.setpoint_bytes : t.actual_bytes) / 2;
    std::uint16_t* list = s.list();
    std::fill(list, list + KX2PRF_MAP_ENTRIES, std::uint16_t(0));
    std::copy(from, from + n, list);
    s.count() = std::uint16_t(n);
    s.length = KX2prfnet_map_length(list, KX2PRF_MAP_ENTRIES);
    // The temporary side in KX2prfnet_map_open has no objects, so there is nothing to mark.
    if (!s.objs.empty())
        KX2prfnet_map_mark(s);
}

KX2prfnet_insert KX2prfnet_map_insert(KX2prfnet_map_side& s, int o, int p, int* row)
{
    if (o < 0 || p < 0 || o >= int(s.objs.size()) || p >= KX2PRF_MAP_ENTRIES)
        return KX2prfnet_insert::refused;
    const std::uint16_t pnu = s.obj_pnu(o);
    const unsigned bytes = obj_size(profinet().tpl[s.objs[std::size_t(o)].row].attribute);
    // Requiring a free entry also means that, in a contiguous list, entry 23 is empty and the
    // shift below loses nothing. Refusing a mapped object keeps a PNU from being inserted twice.
    if (s.count() >= KX2PRF_MAP_ENTRIES || s.objs[std::size_t(o)].mapped)
        return KX2prfnet_insert::refused;
    // Nothing has been changed yet, so an overflow leaves the map intact. With 30 bytes used, a
    // 2-byte object still fits and a 4-byte one does not.
    if (s.length + bytes > s.max_length)
        return KX2prfnet_insert::overflow;
    std::uint16_t* list = s.list();
    if (p == 0)
        p = 1;
    if (list[p] != 0) {
        // Runs from the end so that each entry is copied before it is overwritten.
        for (int k = KX2PRF_MAP_ENTRIES - 2; k >= p; --k)
            list[k + 1] = list[k];
    } else {
        // Keeps the list contiguous: with entries 0..3 occupied, an insert at 10 lands at 4.
        while (p > 1 && list[p - 1] == 0)
            --p;
    }
    list[p] = pnu;
    s.length = std::uint16_t(s.length + bytes);
    mark_pnu(s, pnu, true);
    ++s.count();
    // Grid row 0 is the title, so entry p is shown in row p + 1.
    if (row)
        *row = p + 1;
    return KX2prfnet_insert::done;
}

bool KX2prfnet_map_up(KX2prfnet_map_side& s, int p, int* row)
{
    *row = -1;
    // Entry 1 may not move up, as it would displace the fixed entry 0. After the swap the moved
    // entry is p - 1, shown in row p.
    if (p > 1 && occupied(s, p)) {
        std::swap(s.list()[p - 1], s.list()[p]);
        *row = p;
        return true;
    }
    // Even when nothing moves, the selection steps up one row.
    if (p >= 1 && p < KX2PRF_MAP_ENTRIES)
        *row = p;
    return false;
}

bool KX2prfnet_map_down(KX2prfnet_map_side& s, int p, int* row)
{
    *row = -1;
    bool moved = false;
    // Entry p + 1 must be occupied too, otherwise the swap would open a gap.
    if (p > 0 && p < KX2PRF_MAP_ENTRIES - 1 && occupied(s, p) && occupied(s, p + 1)) {
        std::swap(s.list()[p], s.list()[p + 1]);
        moved = true;
    }
    // Row p + 2 shows entry p + 1, so the selection follows the moved entry, or just steps down
    // when nothing moved. For p = 23 it would be row 25, past the grid, and -1 stays.
    if (p >= 0 && p + 2 < KX2PRF_MAP_ROWS)
        *row = p + 2;
    return moved;
}

bool KX2prfnet_map_delete(KX2prfnet_map_side& s, int p)
{
    if (p < 1 || p >= KX2PRF_MAP_ENTRIES || !occupied(s, p))
        return false;
    std::uint16_t* list = s.list();
    const std::uint16_t pnu = list[p];
    int k = p;
    // Stops at the first empty entry; the last occupied one is then left twice and cleared after
    // the loop.
    while (k + 1 < KX2PRF_MAP_ENTRIES && list[k + 1] != 0) {
        list[k] = list[k + 1];
        ++k;
    }
    list[k] = 0;
    const unsigned bytes = KX2prfnet_pnu_bytes(pnu);
    // Clamped at 0 because the unsigned difference would wrap. A PNU unknown to the dictionary
    // takes off 0 bytes, just as it added none.
    s.length = std::uint16_t(s.length >= bytes ? s.length - bytes : 0);
    // Another entry of the same PNU (a map read from a file may have one) keeps it mapped.
    mark_pnu(s, pnu, KX2prfnet_map_contains(pnu, list, KX2PRF_MAP_ENTRIES));
    // Guards a stored count of 0, which would wrap to 65535.
    if (s.count() > 0)
        --s.count();
    return true;
}

// ---- grids -------------------------------------------------------------------------------

const std::vector<int> KX2prfnet_map_columns = {34, 52, 176, 42};

QString KX2prfnet_map_title(int col)
{
    switch (col) {
    case 0: return QStringLiteral("N\u00b0");
    case 1: return QStringLiteral("PNU");
    case 2: return msg3(txt_name);
    case 3: return msg3(txt_len);
    default: return QString();
    }
}

QString KX2prfnet_map_cell_text(std::uint16_t pnu, int col, bool raw)
{
    const int row = KX2prfnet_pnu_row(pnu);
    // In raw mode an unknown PNU shows its number, and an empty entry shows 0.
    if (row < 0)
        return raw && col == 1 ? QString::number(pnu) : dashes();
    const _Obj_Rec& r = profinet().tpl[row];
    switch (col) {
    case 1: return QString::number(r.index);
    case 2: {
        // A dictionary row may lack a name in the current language.
        const char* name = r.name[set_language()];
        return name ? QString::fromUtf8(name) : dashes();
    }
    case 3: return QString::number(obj_size(r.attribute));
    default: return QString();
    }
}

void KX2prfnet_draw_title_cell(QPainter& p, int col, const GRect& r)
{
    KX2pdo_draw_title(p, r, KX2prfnet_map_title(col));
}

void KX2prfnet_draw_position_cell(QPainter& p, const GRect& r, int number)
{
    // The painter is shared between cells, so bold left on by a data cell is switched off here.
    QFont f = p.font();
    f.setBold(false);
    p.setFont(f);
    can_draw_raised_box(p, GRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, QString::number(number), CL_NAVY);
}

void KX2prfnet_draw_data_text(QPainter& p, const GRect& r, const QString& text, bool bold_blue, bool selected,
                              int alignment)
{
    QFont f = p.font();
    f.setBold(bold_blue);
    p.setFont(f);
    // Selection takes precedence over the blue of a mapped object, though the text stays bold.
    p.setPen(ui_color(selected ? CL_WHITE : bold_blue ? CL_BLUE : CL_BLACK));
    graph_draw_text_rect(p, GRect{r.left + 2, r.top, r.right - 4, r.bottom}, alignment, text);
}

void KX2prfnet_draw_map_cell(QPainter& p, const std::uint16_t* list, int col, int row, const GRect& r, bool selected,
                             bool raw)
{
    if (row == 0) {
        KX2prfnet_draw_title_cell(p, col, r);
        return;
    }
    // The fixed column numbers the entries from 0, so row 1 carries 0, the fixed entry.
    if (col == 0) {
        KX2prfnet_draw_position_cell(p, r, row - 1);
        return;
    }
    // A selected cell is not filled, so the background already painted there stays visible behind
    // the white text.
    if (!selected)
        p.fillRect(QRect(r.left, r.top, r.width(), r.height()), Qt::white);
    // The null test and the limit come before the list is read; rows past entry 23 show dashes.
    const QString text =
        list && row - 1 < KX2PRF_MAP_ENTRIES ? KX2prfnet_map_cell_text(list[row - 1], col, raw) : dashes();
    KX2prfnet_draw_data_text(p, r, text, false, selected, col == 2 ? 0 : 1);
}
