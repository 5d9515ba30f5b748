#pragma once
// The position-control diagram of the position loop page: velocity and position
// references, the position regulator with its gain, a switch that routes the velocity
// command directly or through the gear ratio, the velocity control, and a second switch
// that takes the position feedback from the motor's own device or from an external
// sensor. A display only: no block reacts to the mouse.
#include <QString>

#include "kx2/blocks/Kx2blocks.h"

class Uimage;

constexpr std::uint16_t KX2BLK_POS_CTRL_COUNT = 20;
extern _Blk_Rec* KX2blk_pos_ctrl_list[KX2BLK_POS_CTRL_COUNT];

// The blocks of the diagram, in list order (the position junction is the shared one of
// the control-loop diagrams).
extern _Blk_Rec KX2blk_pc_vel_ref, KX2blk_pc_pos_ref, KX2blk_pc_pos_reg, KX2blk_pc_switch, KX2blk_pc_direct,
    KX2blk_pc_gear_contact, KX2blk_pc_gear_ratio, KX2blk_pc_join, KX2blk_pc_vel_control, KX2blk_pc_fb_junction,
    KX2blk_pc_motor_contact, KX2blk_pc_motor_fb, KX2blk_pc_motor, KX2blk_pc_sensor_contact, KX2blk_pc_encoder_fb,
    KX2blk_pc_ext_sensor;

// Name of a motor feedback type (image word 242) without its leading number, in the
// current language; "----------" for a type without a name.
QString KX2blk_motor_feedback_name(std::uint16_t type);

// Places (and with draw set, draws) the diagram of an image index. External feedback 1
// routes the velocity command through the gear ratio and takes the position feedback
// from the external sensor, 0 the direct path and the motor's feedback. Positioning
// types 2, 3 and 4 draw the command path green, any other grey and without the arrow
// into the velocity control. Returns the number of blocks placed (17).
int KX2blk_layout_pos_ctrl(QPainter* canvas, _Blk_Rec** list, std::uint16_t count, int ox, int oy, int image, bool draw,
                           std::uint8_t external, const QString& sensor_text, std::uint16_t pos_type);

// Draws the diagram centred in the picture control (at its left or top edge when the
// picture is smaller than the diagram).
void KX2blk_show_pos_ctrl(Uimage* picture, int image, std::uint8_t external, const QString& sensor_text,
                          std::uint16_t pos_type);
