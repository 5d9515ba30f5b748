#pragma once
// What the KX1 positioning pages of both buses share: the homing-method and rounding-mode
// items and texts, and the flag field whose whole value some pages take from the drive.
#include <cstddef>
#include <cstdint>

#include "controls/Descpage.h"
#include "kx1/fieldbus/Kx1fbpage.h"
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
    Pagerow r = kx1_combo(host, ctl, offset, KX1homing_items, 32, 200, ROW_POLL | ROW_PAR_CAPTION, nullptr, type);
    r.item_of = &KX1get_homing_index;
    r.value_of = &KX1get_homing_method;
    return r;
}
// The rounding-mode combo (bit `bit` of the flags field) and the flags field in hex.
constexpr Pagerow rounding_combo(std::uint16_t offset, Valtype type, std::uint8_t bit)
{
    return bit_combo("Panel_rounding_mode", "ComboBox_pos_jerk_time", offset, bit, KX1rounding_items, 2, 120,
                     KX1rounding_caption, type);
}
constexpr Pagerow rounding_hex(std::uint16_t offset, Valtype type)
{
    return word_hex("Panel_flgx_pos", "Panel_flgx_pos_jerk_time", offset, type);
}

// Takes the whole polled flag field (not just the bits of its rows) into image 0 when it
// differs, and shows the rows bound to it; true when it changed. Runs under the page's
// live-values condition.
bool take_whole_field(Descpage* page, std::size_t offset, std::size_t size, std::initializer_list<int> rows);
}  // namespace kx1fb
