/*
 * Gives a factor-tool record its default mechanics, units and label, overwriting what those fields
 * held before.
 */
#include "kx2/fieldbus/Factor_tool.h"

#include <cstring>

void factor_tool_init_settings(_Fct_Set& s)
{
    s.disc_diameter = 1000;
    s.roller_diameter = 1000;
    s.belt_pitch = 1000;
    s.d1 = 1000;
    s.d2 = 2000;
    s.screw_pitch = 1000;
    s.hollow_screw_pitch = 1000;
    s.gear_motor = 1;
    s.gear_load = 1;
    s.belt_teeth = 10;
    s.n1 = 10;
    s.n2 = 20;
    s.label_units = 1;
    s.label_turns = 1;
    s.pos_kind_rot = 2;
    s.vel_kind_rot = 11;
    s.acc_kind_rot = 11;
    s.pos_kind_lin = 2;
    s.vel_kind_lin = 2;
    s.acc_kind_lin = 2;
    s.app_kind = 0;
    s.lin_unit = 0;
    s.rot_pos_unit = 0;
    s.rot_vel_unit = 8;
    s.rot_acc_unit = 8;
    // Six bytes are the five letters and the closing zero; whatever follows them in the field is
    // left alone.
    std::memcpy(s.label, "label", 6);
}
