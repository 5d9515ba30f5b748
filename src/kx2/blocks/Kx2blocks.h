#pragma once
// The KX2 side of the block engine: its family (image, editability, parameter write, the
// gain and ratio blocks only its diagrams show), the five control diagrams by
// control-mode word and the main window's hook of the speed source.
#include "blocks/Blkengine.h"

extern const Blk_family KX2blk_family;

// The five control diagrams by control-mode word: speed, torque, gear box, position, cam.
constexpr int KX2BLK_DIAGRAMS = 5;
extern _Blk_Diag KX2blk_diagrams[KX2BLK_DIAGRAMS];
// The diagram of a control-mode word, or null for a word outside 0..4 (from a drive or a
// file): such a word shows an empty diagram and never indexes the table.
_Blk_Diag* KX2blk_diagram_of(std::uint32_t mode);

// Whether a KX2 selector may be edited (the engine's rule with the KX2 link).
bool KX2blk_edit_allowed(const _Blk_Rec* b, int image);
// Change callback of the main speed selector: stores the row, updates the main window's
// bus buttons on a Modbus drive and writes the parameter.
void KX2blk_set_speed_ref(_Blk_Rec* b, int image);

// Hooks of the main window: KX2main_update_bus_buttons for the main speed source.
struct KX2blk_hook_set {
    void (*update_bus_buttons)() = nullptr;
};
extern KX2blk_hook_set KX2blk_hooks;

void KX2blk_draw_gain_block(QPainter& c, _Blk_Rec* b, int image, const GRect& r);
void KX2blk_draw_ratio_block(QPainter& c, _Blk_Rec* b, int image, const GRect& r);

// Start-up fill: picture lengths and the list capacities of the five diagrams.
void KX2blk_init_tables();
