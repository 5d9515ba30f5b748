#pragma once
// The fieldbus state-machine drawings (Modbus, EtherCAT, Profidrive, Profibus, DS402):
// one box per state, arrows for the transitions, the current state lit, all grey while
// the drive is not connected. The fieldbus pages call the show operations whenever the
// state changes, and once with online 0 when the link is lost or they show the file.
#include "blocks/Blkstm.h"
#include "kx2/blocks/Kx2blocks.h"

class Uimage;

extern _Stm_Box KX2blk_mdb_stm_boxes[8];
extern _Stm_Box KX2blk_ecat_stm_boxes[4];
extern _Stm_Box* const KX2blk_prfdrv_stm_boxes[8];
extern _Stm_Box* const KX2blk_prfbus_stm_boxes[9];
extern _Stm_Box KX2blk_can_stm_boxes[9];

void KX2blk_show_mdb_state(Uimage* picture, std::uint16_t state, std::uint8_t online);
void KX2blk_show_ecat_state(Uimage* picture, std::uint16_t state, std::uint8_t online);
void KX2blk_show_prfdrv_state(Uimage* picture, std::uint16_t state, std::uint16_t status, std::uint8_t online);
void KX2blk_show_prfbus_state(Uimage* picture, std::uint16_t state, std::uint16_t status, std::uint8_t online);
void KX2blk_show_can_state(Uimage* picture, std::uint16_t state, std::uint8_t online);

// The drawing kinds, for the colouring rule of their fault boxes.
enum class KX2stm { modbus, ethercat, profidrive, profibus, ds402 };
// Colours one box: grey offline; online lit (red frame, active inner, blue text, red for
// the fault boxes) or unlit (amber frame, white inside, navy or black text).
void KX2blk_colour_stm_box(KX2stm kind, _Stm_Box& box, std::uint16_t state, std::uint16_t status, std::uint8_t online);
