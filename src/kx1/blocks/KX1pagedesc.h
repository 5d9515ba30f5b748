#pragma once
// The description of a KX1 page: its object name, title group box and three-language
// title, its rows, the order of its object list by image offset (none: the polled rows
// in row order) and whether the image's fieldbus shows it now (none: always).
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
template <std::size_t R, std::size_t P>
constexpr Pagedesc kx1_desc(const char* name, const char* group, const char* const* title, const Pagerow (&rows)[R],
                            const std::uint16_t (&poll)[P], Kx1active active = nullptr)
{
    Pagedesc d = kx1_desc(name, group, title, rows, active);
    d.poll = poll;
    d.poll_count = std::uint8_t(P);
    return d;
}
