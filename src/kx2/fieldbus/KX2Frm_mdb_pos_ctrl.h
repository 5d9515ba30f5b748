#pragma once
// Modbus position setting page: the following-error supervision (maximum position
// error and the time it may last). Also the drive's own page without fieldbus.
#include <cstdint>

#include "core/Vpage.h"

// Sets or clears one bit of the positioner input word 0600h of an image, leaving the
// others as they are; image 0 commits it under the link's lock and sends the word.
// Returns the new word.
std::uint16_t KX2mdb_pos_set_flag(int image, unsigned bit, bool on);

// Factory of the page's tree node.
Vpage* KX2mdb_pos_ctrl_make(const _Page_Node* node, int image);
