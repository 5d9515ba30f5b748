#pragma once
// The KX1 control diagrams: the KX1 family of the block engine (its image, editability
// rule and parameter write), the twenty block records, the four diagrams by control-type
// word (speed, torque, electric axis, positioner) and the view state with the operations
// the pages forward their image events to.
#include "blocks/Blkview.h"

class QScrollArea;
class Uimage;

extern const Blk_family KX1blk_family;

extern _Blk_Rec KX1blk_aux_speed, KX1blk_main_speed, KX1blk_ramps, KX1blk_ref_sum, KX1blk_speed_sum, KX1blk_speed_limit,
    KX1blk_speed_reg, KX1blk_current_limit, KX1blk_notch, KX1blk_iq_filter, KX1blk_current_sum, KX1blk_current_reg,
    KX1blk_power, KX1blk_motor, KX1blk_encoder, KX1blk_positioner, KX1blk_position_sum, KX1blk_position_reg,
    KX1blk_gear_box, KX1blk_torque;

// Image fields the diagrams read (PC byte order).
enum : std::uint16_t {
    KX1BLK_BUS_TYPE = 110,
    KX1BLK_IO_CONTROL = 118,
    KX1BLK_MDB_CONTROL = 466,
    KX1BLK_FILTERS = 182,         // bit 0 notch, bit 1 current low-pass
    KX1BLK_SPEED_SWITCHES = 594,  // bit 2 auxiliary input on, bit 3 ramps
    KX1BLK_MAIN_SOURCE = 596,
    KX1BLK_AUX_USE = 598,        // 2: torque limit
    KX1BLK_TORQUE_SOURCE = 792,  // bit 0
};

constexpr int KX1BLK_DIAGRAMS = 4;
extern _Blk_Diag KX1blk_diagrams[KX1BLK_DIAGRAMS];
// The diagram of a control-type word, or null for a word above 3 (from a drive or a
// file), which shows no diagram.
_Blk_Diag* KX1blk_diagram_of(std::uint32_t type);

int KX1blk_draw_speed(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index, int ox,
                      int oy, bool draw);
int KX1blk_draw_torque(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index, int ox,
                       int oy, bool draw);
int KX1blk_draw_gear_box(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index,
                         int ox, int oy, bool draw);
int KX1blk_draw_position(QPainter* c, _Blk_Rec** list, std::uint16_t count, const std::uint8_t* image, int index,
                         int ox, int oy, bool draw);

// The pages a double-click on a block opens, as the page tree holds them.
struct KX1blk_page_set {
    const _Page_Node *aux_speed, *main_speed, *ramps, *limits, *speed_reg, *notch, *iq_filter, *current_reg, *motor,
        *positioner, *position_reg, *gear_box, *torque;
};
void KX1blk_bind_data_pages(const KX1blk_page_set& pages);

// ---- view -------------------------------------------------------------------------------
extern Blk_view_state KX1blk_view;
void KX1blk_view_reset();
void KX1blk_draw_diagram(Uimage* image, QScrollArea* box, _Blk_Diag* diag, int index);
void KX1blk_click(Uimage* image, QScrollArea* box, _Blk_Diag* diag, int index);
void KX1blk_mouse_move(Uimage* image, _Blk_Diag* diag, int x, int y);
void KX1blk_dbl_click(Uimage* image);
void KX1blk_draw_selection(Uimage* image, bool track);
// Redraws the control diagram of the current image index on the page that shows it by
// the image's fieldbus type: type 0 the I/O control page, type 1 the Modbus control page.
void KX1blk_refresh_control();
// The pages that host a control diagram register its image and scroll box per image
// index while their frame exists: host 0 the I/O control page, host 1 the Modbus control
// page; a null image unregisters.
void KX1blk_set_control_host(int host, int image, Uimage* control, QScrollArea* box);
// The block-data dialog a double-click opens (the family's own, set by the page unit).
extern void (*KX1blk_open_block_page)(const _Page_Node* node, int image);
