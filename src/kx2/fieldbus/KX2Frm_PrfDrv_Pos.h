#pragma once
// The Profidrive positioner pages beside the Profinet positioning page: the Profibus
// positioning page (one set-point, profile, rounding by jerk or smoothing time), and the
// position settings and positioning-by-input pages, each one page for both buses whose
// flag field, bits, texts and object list come from the bus's table.
#include "kx2/fieldbus/KX2Frm_PrfDrv_Motion.h"

// Profibus positioning: target position, velocity, acceleration, deceleration, jerk and
// smoothing time, the profile type and the rounding choice (bit 2 of the byte at 7894).
class TKX2Frame_PrfBus_Pos : public TKX2Frame_prf_motion {
public:
    explicit TKX2Frame_PrfBus_Pos(int image);
    Kx2fb_combo* profile() const { return combo(0); }
    Kx2fb_combo* rounding() const { return combo(1); }
};

// What a page of flags below differs in: between its Profinet and Profibus twin, and
// between the settings and the input page.
struct Prf_pos_bus;

// A positioner page of edits and check boxes on the flag field of the bus, with the
// measured position and position error.
class TKX2Frame_prf_pos_flags : public TKX2Frame_prf_motion {
protected:
    TKX2Frame_prf_pos_flags(int image, const Prf_pos_bus& bus);
};

// Position settings: the position-error supervision, the software position limits with
// their enable, the position-torque limit enable and the home offset, on the flag field
// of the bus (the Profinet word at 1780, the Profibus byte at 7894).
class TKX2Frame_prf_pos_ctrl : public TKX2Frame_prf_pos_flags {
public:
    QCheckBox* CheckBox_enable_limit_pos() const { return check(0); }
    QCheckBox* CheckBox_pos_torque_limit() const { return check(1); }

protected:
    using TKX2Frame_prf_pos_flags::TKX2Frame_prf_pos_flags;
};
class TKX2Frame_PrfNet_Pos_Crtl : public TKX2Frame_prf_pos_ctrl {
public:
    explicit TKX2Frame_PrfNet_Pos_Crtl(int image);
};
class TKX2Frame_PrfBus_Pos_Crtl : public TKX2Frame_prf_pos_ctrl {
public:
    explicit TKX2Frame_PrfBus_Pos_Crtl(int image);
};

// Positioning by input: the target position of the move an input starts and its enable
// (Profinet bit 4 of the word at 1780, Profibus the byte at 7895 as 0 or 1); Profibus also
// the distance within which the input is ignored.
class TKX2Frame_prf_pos_inx : public TKX2Frame_prf_pos_flags {
public:
    QCheckBox* CheckBox_enable_inx_tac() const { return check(0); }

protected:
    using TKX2Frame_prf_pos_flags::TKX2Frame_prf_pos_flags;
};
class TKX2Frame_PrfNet_Pos_Inx_Tac : public TKX2Frame_prf_pos_inx {
public:
    explicit TKX2Frame_PrfNet_Pos_Inx_Tac(int image);
};
class TKX2Frame_PrfBus_Pos_Inx_Tac : public TKX2Frame_prf_pos_inx {
public:
    explicit TKX2Frame_PrfBus_Pos_Inx_Tac(int image);
};

// Factories of the tree nodes.
Vpage* KX2prfbus_pos_make(const _Page_Node* node, int image);
Vpage* KX2prfnet_pos_ctrl_make(const _Page_Node* node, int image);
Vpage* KX2prfbus_pos_ctrl_make(const _Page_Node* node, int image);
Vpage* KX2prfnet_pos_inx_make(const _Page_Node* node, int image);
Vpage* KX2prfbus_pos_inx_make(const _Page_Node* node, int image);
