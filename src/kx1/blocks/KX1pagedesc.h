#pragma once
// The description of a KX1 page: its object name, title group box and three-language
// title, its rows, the order of its object list by image offset (none: the polled rows
// in row order) and whether the image's fieldbus shows it now (none: always); and the
// makers of the combo and tab-sheet rows.
#include <array>
#include <cstddef>
#include <cstdint>

#include "controls/Pagedesc.h"

using Kx1active = bool (*)(int image);

constexpr Pagedesc kx1_desc(const char* name, const char* group, const char* const* title, Kx1active active = nullptr)
{
    return {.family = Vpage::KX1, .name = name, .group = group, .title = title, .active = active};
}
template <std::size_t R>
constexpr Pagedesc kx1_desc(const char* name, const char* group, const char* const* title, const Pagerow (&rows)[R],
                            Kx1active active = nullptr)
{
    return {.family = Vpage::KX1,
            .name = name,
            .group = group,
            .title = title,
            .rows = rows,
            .row_count = std::uint16_t(R),
            .active = active};
}
// A tab sheet of tab control `tabs`, captioned `text`; the rows up to its End go on it.
constexpr Pagerow kx1_sheet(const char* host, const char* tabs, const char* const* text)
{
    return {.kind = Rowkind::Sheet, .host = host, .ctl = tabs, .text = text};
}
// A combo box of the field at `offset` holding `count` items of `items` (item i in
// language l at items[3 * i + l]), at least `width` wide, captioned from `text` as
// `flags` say.
constexpr Pagerow kx1_combo(const char* host, const char* ctl, std::uint16_t offset, const char* const* items,
                            std::uint8_t count, std::int16_t width, std::uint16_t flags,
                            const char* const* text = nullptr, Valtype type = Valtype::U16)
{
    return {.kind = Rowkind::Combo,
            .host = host,
            .ctl = ctl,
            .offset = offset,
            .type = type,
            .width = width,
            .text = text,
            .items = items,
            .item_count = count,
            .flags = flags};
}
template <std::size_t R>
constexpr Pagedesc kx1_desc(const char* name, const char* group, const char* const* title,
                            const std::array<Pagerow, R>& rows, Kx1active active = nullptr)
{
    Pagedesc d = kx1_desc(name, group, title, active);
    d.rows = rows.data();
    d.row_count = std::uint16_t(R);
    return d;
}
template <std::size_t R, std::size_t P>
constexpr Pagedesc kx1_desc(const char* name, const char* group, const char* const* title, const Pagerow (&rows)[R],
                            const std::uint16_t (&poll)[P], Kx1active active = nullptr)
{
    Pagedesc d = kx1_desc(name, group, title, rows, active);
    d.poll = poll;
    d.poll_count = std::uint8_t(P);
    return d;
}
