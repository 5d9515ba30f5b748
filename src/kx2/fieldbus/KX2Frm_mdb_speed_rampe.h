#pragma once
// Modbus ramps page: acceleration and deceleration ramps of the speed reference for
// CW and CCW motion, ramps and S shape on or off (bits 3 and 4 of the speed flag word
// 0500h), the jerk of the S shape, and a drawing of the resulting speed profile that
// emphasises the segment the last change affected.
#include <QCheckBox>
#include <QTabWidget>

#include "controls/Descpage.h"
#include "controls/Rampdraw.h"
#include "platform/Uimage.h"

class TKX2Frame_mdb_speed_rampe : public Descpage {
public:
    explicit TKX2Frame_mdb_speed_rampe(int image);
    QTabWidget* PageControl_rampe = nullptr;
    MemoUpDwx<std::uint32_t>*accel_cw = nullptr, *decel_cw = nullptr, *accel_ccw = nullptr, *decel_ccw = nullptr,
    *jerk = nullptr;
    QCheckBox *CheckBox_enable_rampe = nullptr, *CheckBox_enable_rampe_S = nullptr;
    Uimage* Image_ramp = nullptr;
    KX2mdb_ramp_draw drawing;

    void draw();
    void change_watch();

protected:
    void on_show() override;
    void on_tick() override;

private:
    // A tab sheet shown: its direction drawn without emphasis.
    void sheet_shown(int index);
};

// Factory of the page's tree node.
Vpage* KX2mdb_speed_rampe_make(const _Page_Node* node, int image);
