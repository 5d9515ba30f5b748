#pragma once
// Modbus Control Set page: the control type (register 0401h) and the clickable control
// diagram of that type. All drawing and mouse logic is the block-diagram view's.
#include <QComboBox>
#include <QFrame>
#include <QScrollArea>
#include <cstdint>

#include "core/Pagenode.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"

struct _Blk_Diag;

class TKX2Frame_mdb_control : public QFrame {
    Q_OBJECT

public:
    explicit TKX2Frame_mdb_control(int image);
    QWidget* ControlBar1 = nullptr;
    QWidget* ToolBar3 = nullptr;
    Upanel* Panel_type_control = nullptr;
    QComboBox* ComboBox_type_control = nullptr;
    QScrollArea* ScrollBox_Block = nullptr;
    Uimage* Image_block_control = nullptr;
    QTimer* Timer_com = nullptr;
    std::uint8_t image = 0;

    std::uint16_t mode() const;
    _Blk_Diag* diagram() const;
    void draw();

    void ComboBox_type_controlChange();
    void ScrollBox_BlockResize();
    void Image_block_controlClick();
    void Image_block_controlMouseMove(int x, int y);
    void Image_block_controlDblClick();
    void Timer_comTimer();
    void fit_parent();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool after_dbl_click_ = false;
};

// The Modbus digital input page refreshes the function captions of its inputs when the
// control type changes (installed by that page; null while it is not built).
extern void (*KX2mdb_input_refresh_captions_fn)(int image);

void KX2mdb_control_create(int image, QWidget* parent);
void KX2mdb_control_destroy(int image);
void KX2mdb_control_show_values(int image);
void KX2mdb_control_set_texts(int image);
void KX2mdb_control_set_edit_state(std::uint8_t edit_state);
void KX2mdb_control_get_size(int image, _Page_Size* size);
TKX2Frame_mdb_control* KX2mdb_control_frame(int image);
