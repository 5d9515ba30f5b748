#pragma once
// The blocks of the control-loop diagrams and their layout routines. A block shown in
// several diagrams is one record, placed by whichever layout ran last.
#include "kx2/blocks/Kx2blocks.h"

extern _Blk_Rec KX2blk_aux_speed, KX2blk_main_speed, KX2blk_ramps, KX2blk_ref_junction, KX2blk_speed_junction,
    KX2blk_speed_limit, KX2blk_speed_reg, KX2blk_current_limit, KX2blk_notch, KX2blk_iq_filter, KX2blk_current_junction,
    KX2blk_current_reg, KX2blk_power, KX2blk_motor, KX2blk_derivative, KX2blk_positioner, KX2blk_pos_junction,
    KX2blk_pos_control, KX2blk_gear_box, KX2blk_cam, KX2blk_torque;

int KX2blk_layout_speed(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index, int ox,
                        int oy, bool draw);
int KX2blk_layout_torque(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index,
                         int ox, int oy, bool draw);
int KX2blk_layout_gear_box(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index,
                           int ox, int oy, bool draw);
int KX2blk_layout_position(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index,
                           int ox, int oy, bool draw);
int KX2blk_layout_cam(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index, int ox,
                      int oy, bool draw);

// The main speed selector with its four sources, 110 x 125; run before every speed
// layout and by the main window when a product line is applied.
void KX2blk_set_speed_ref_block();

// The pages a double-click on a block opens, as the page tree holds them.
struct KX2blk_page_set {
    const _Page_Node *aux_speed, *main_speed, *ramps, *limits, *speed_reg, *notch, *iq_filter, *current_reg, *motor,
        *positioner, *position_loop, *gear_box, *cam, *torque;
};
void KX2blk_bind_data_pages(const KX2blk_page_set& pages);
