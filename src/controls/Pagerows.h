#pragma once
// Row makers for page descriptions of both families: the numeric edit of a 16-bit field
// and the switch (a bit of a flags word with its on/off and hex panels), the two rows
// most of the small pages are made of.
#include "controls/Pagedesc.h"

// A numeric edit in its panel; polled by default, ROW_RESERVED for the service rows.
constexpr Pagerow pagerow_edit(const char* host, std::uint16_t offset, double min, double max,
                               std::uint8_t decimals = 0, std::int16_t width = 0, std::uint16_t flags = ROW_POLL,
                               Valtype type = Valtype::U16)
{
    return {.kind = Rowkind::Edit,
            .host = host,
            .offset = offset,
            .type = type,
            .decimals = decimals,
            .min = min,
            .max = max,
            .width = width,
            .flags = flags};
}

// A check box `box` of bit `bit` of the field at `offset` in panel `host`, with its on/off
// panel and the word in hex (polled), captioned from `text` when there is one.
constexpr Pagerow pagerow_check(const char* host, const char* box, const char* on_off, const char* hex,
                                std::uint16_t offset, std::uint8_t bit, const char* const* text, std::uint16_t flags,
                                Valtype type = Valtype::U16)
{
    return {.kind = Rowkind::Check,
            .host = host,
            .ctl = box,
            .aux = on_off,
            .aux2 = hex,
            .offset = offset,
            .type = type,
            .bit = bit,
            .text = text,
            .flags = std::uint16_t(ROW_POLL | ROW_HEX | flags)};
}

// A polled switch: check box `box` of bit `bit` in panel `host`, with the on/off panel
// and the word in hex; captioned from `text` when there is one, coloured by its value.
// Its word is a flag word the drive's other settings (and the fieldbus master) share: a
// poll takes it whole, so that a click writes the drive's other bits, never stale ones.
constexpr Pagerow pagerow_switch(const char* host, const char* box, const char* on_off, const char* hex,
                                 std::uint16_t offset, std::uint8_t bit, const char* const* text = nullptr)
{
    return pagerow_check(host, box, on_off, hex, offset, bit, text,
                         std::uint16_t(ROW_VALUE_COLOUR | ROW_WHOLE | (text ? ROW_INDEX_CAPTION : 0)));
}
