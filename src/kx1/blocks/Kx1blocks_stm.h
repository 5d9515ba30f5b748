#pragma once
// The KX1 state-machine drawings the fieldbus state pages show: the CANopen DS402 state
// machine (nine states) and the Modbus drive state machine (eight states). A show call
// re-colours every box for the state (grey while the drive is offline), places the
// boxes and draws them centred in the image; a state that matches no box lights none.
#include <cstdint>

#include "blocks/Blkstm.h"

class Uimage;

// The boxes, in the order of their keys (the state numbers).
extern _Stm_Box KX1blk_can_stm_boxes[9];
extern _Stm_Box KX1blk_mdb_stm_boxes[8];

void KX1blk_show_can_state(Uimage* image, std::uint16_t state, std::uint8_t online);
void KX1blk_show_mdb_state(Uimage* image, std::uint16_t state, std::uint8_t online);
