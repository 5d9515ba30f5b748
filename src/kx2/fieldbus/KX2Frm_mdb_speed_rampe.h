#pragma once
// Modbus ramps page: acceleration and deceleration ramps of the speed reference for
// CW and CCW motion, ramps and S shape on or off (bits 3 and 4 of the speed flag word
// 0500h), the jerk of the S shape, and a drawing of the resulting speed profile that
// emphasises the segment the last change affected.
#include <QCheckBox>
#include <QPainter>
#include <QTabWidget>

#include "kx2/fieldbus/Kx2fbpage.h"
#include "platform/Uimage.h"

// A painter with a current pen position (the ramp drawing is a chain of lines).
struct KX2mdb_canvas {
    QPainter* painter = nullptr;
    QPoint pen;
};

// A line from the current pen position to (x0 + xoff, y0 - yoff) for direction 1, to
// (x0 + xoff, y0 + yoff + 1) for any other; the pen ends there.
void KX2mdb_draw_ramp_segment(KX2mdb_canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t xoff,
                              std::int32_t yoff, std::uint8_t direction);

// What the drawing of one image shows.
struct KX2mdb_ramp_draw {
    std::uint32_t seen_cw_acc = 0, seen_cw_dec = 0, seen_ccw_acc = 0, seen_ccw_dec = 0, seen_jerk = 0;
    std::uint8_t emphasis = 0;  // 0 none, 1 acceleration, 2 deceleration, 3 jerk
    std::uint32_t acc = 0, dec = 0;
    std::uint8_t direction = 1;  // 1 CW, 2 CCW
};

// Draws the speed profile into an image of any size.
void KX2mdb_draw_ramp(QImage& picture, std::uint32_t acc, std::uint32_t dec, std::uint32_t jerk, std::uint8_t emphasis,
                      std::uint8_t direction, bool s_shape);

class TKX2Frame_mdb_speed_rampe : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_speed_rampe(int image);
    QGroupBox* GroupBox_rampe = nullptr;
    QTabWidget* PageControl_rampe = nullptr;
    QWidget *TabSheet_rampe_CW = nullptr, *TabSheet_rampe_CCW = nullptr, *TabSheet_rampe_S = nullptr;
    Kx2fb_edit *accel_cw = nullptr, *decel_cw = nullptr, *accel_ccw = nullptr, *decel_ccw = nullptr, *jerk = nullptr;
    QCheckBox *CheckBox_enable_rampe = nullptr, *CheckBox_enable_rampe_S = nullptr;
    QLabel *Panel_enable_rampe_on_off = nullptr, *Panel_enable_rampe_S_on_off = nullptr;
    QLabel *Panel_par_cm_vel_flg_dat_enable_rampe = nullptr, *Panel_par_cm_vel_flg_dat_enable_rampe_S = nullptr;
    Uimage* Image_ramp = nullptr;
    KX2mdb_ramp_draw drawing;

    void draw();
    void change_watch();
    void CheckBox_enable_rampeClick();
    void CheckBox_enable_rampe_SClick();
    void TabSheet_rampe_CWShow();
    void TabSheet_rampe_CCWShow();
    void TabSheet_rampe_SShow();
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;
};

// Factory of the page's tree node.
Vpage* KX2mdb_speed_rampe_make(const _Page_Node* node, int image);
