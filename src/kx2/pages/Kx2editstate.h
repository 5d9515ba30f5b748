#pragma once
// The KX2 main window's edit-state rules for controls that are not tied to one
// parameter (command boxes, test panels); pages and the main window share them.
#include <cstdint>

// Edit state of controls not tied to one parameter. For the drive file (current image
// 1) both flags are on in the window-text colour; with bit 0 clear (drive not
// answering) both are off in grey; otherwise the second flag (drive answers) is on and
// the first (drive answers and is not enabled) is off in grey while bit 1 is set.
void KX2main_get_edit_state(std::uint8_t edit_state, std::uint8_t& enable_a, std::uint8_t& enable_b,
                            std::uint32_t& colour_a, std::uint32_t& colour_b);
// Three flags: 1 off while bit 1 is set, 2 off while bits 1 and 2 are set, 3 on.
void KX2main_get_edit_state3(std::uint8_t edit_state, std::uint8_t& enable_a, std::uint8_t& enable_b,
                             std::uint8_t& enable_c, std::uint32_t& colour_a, std::uint32_t& colour_b,
                             std::uint32_t& colour_c);
