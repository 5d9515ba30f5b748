#pragma once
// What the KX1 positioning pages of both buses share: the homing-method and rounding-mode
// items and texts, and the flag field whose whole value some pages take from the drive.
#include <cstddef>
#include <cstdint>

#include "controls/Descpage.h"
#include "model/Homing.h"

// The 32 homing methods in list order, three languages each (item i, language l at
// 3 * i + l); the item of a stored code and the code of an item are in model/Homing.
extern const char* const KX1homing_items[96];
// Rounding mode items (jerk, time).
extern const char* const KX1rounding_items[6];
extern const char* const KX1rounding_caption[3];  // "Modo arrotondamento", after the value text
extern const char* const KX1rounding_group[3];    // "Arrotondamento"

namespace kx1fb {
// The homing-method combo of the code field at `offset`.
constexpr Pagerow homing_combo(const char* host, const char* ctl, std::uint16_t offset, Valtype type)
{
    return {.kind = Rowkind::Combo,
            .host = host,
            .ctl = ctl,
            .offset = offset,
            .type = type,
            .width = 200,
            .items = KX1homing_items,
            .item_count = 32,
            .item_of = &KX1get_homing_index,
            .value_of = &KX1get_homing_method,
            .flags = ROW_POLL | ROW_PAR_CAPTION};
}
// The rounding-mode combo (bit `bit` of the flags field) and the flags field in hex.
constexpr Pagerow rounding_combo(std::uint16_t offset, Valtype type, std::uint8_t bit)
{
    return {.kind = Rowkind::Combo,
            .host = "Panel_rounding_mode",
            .ctl = "ComboBox_pos_jerk_time",
            .offset = offset,
            .type = type,
            .width = 120,
            .bit = bit,
            .text = KX1rounding_caption,
            .items = KX1rounding_items,
            .item_count = 2,
            .flags = ROW_POLL | ROW_BIT | ROW_INDEX_CAPTION};
}
constexpr Pagerow rounding_hex(std::uint16_t offset, Valtype type)
{
    return {.kind = Rowkind::Hex,
            .host = "Panel_flgx_pos",
            .ctl = "Panel_flgx_pos_jerk_time",
            .offset = offset,
            .type = type,
            .width = 60};
}

// Takes the whole polled flag field (not just the bits of its rows) into image 0 when it
// differs, and shows the rows bound to it; true when it changed. Runs under the page's
// live-values condition.
bool take_whole_field(Descpage* page, std::size_t offset, std::size_t size, std::initializer_list<int> rows);
}  // namespace kx1fb
