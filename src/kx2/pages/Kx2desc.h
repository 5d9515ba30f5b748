#pragma once
// The description of a KX2 page made of rows: its object names, title, size, rows and,
// for a page that polls, the object list.
#include "controls/Pagerows.h"

// The page's size, then that of the panel inside it.
struct Kx2descsize {
    std::int16_t width, height, panel_width, panel_height;
};

template <std::size_t R>
constexpr Pagedesc kx2desc(const char* name, const char* group, const char* const* title, Kx2descsize size,
                           const Pagerow (&rows)[R])
{
    return {.family = Vpage::KX2,
            .name = name,
            .group = group,
            .title = title,
            .width = size.width,
            .height = size.height,
            .panel_width = size.panel_width,
            .panel_height = size.panel_height,
            .rows = rows,
            .row_count = pagedesc_count(rows)};
}

template <std::size_t R, std::size_t P>
constexpr Pagedesc kx2desc(const char* name, const char* group, const char* const* title, Kx2descsize size,
                           const Pagerow (&rows)[R], const std::uint16_t (&poll)[P])
{
    Pagedesc desc = kx2desc(name, group, title, size, rows);
    desc.poll = poll;
    desc.poll_count = std::uint8_t(P);
    return desc;
}
