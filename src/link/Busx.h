#pragma once
// Family dispatch: code that serves both drive families asks here; the family byte
// of the settings picks the KX1 (0) or KX2 (1, 2) implementation.
#include <cstdint>

// Label of the image field's parameter ("" without a dictionary row); returns buf.
const char* busx_get_bus_ob_str(const void* var, int image_index, char* buf, unsigned size);
// Caption colour, value colour and enabled flag of the field for an edit-state byte;
// false (outputs untouched) without a dictionary row.
bool busx_get_bus_ob_color(const void* var, std::uint8_t edit_state, std::uint32_t& caption, std::uint32_t& value,
                           bool& enabled);
