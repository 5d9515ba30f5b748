#pragma once
// I/O control page ("Tipo Controllo"), root of the subtree of a drive commanded through
// its inputs and outputs: the control-mode selector and the clickable control diagram of
// the chosen mode. All drawing and mouse logic is the block-diagram view's. The page
// fills the page area of its window.
#include <QComboBox>
#include <QFrame>
#include <QScrollArea>
#include <cstdint>

#include "core/Vpage.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"

struct _Blk_Diag;

class TKX2Frame_inout_control : public Vpage {
    Q_OBJECT

public:
    explicit TKX2Frame_inout_control(int image);
    // The diagram view lets go of the page's widgets and takes its default cursor.
    ~TKX2Frame_inout_control() override;

    // Follows the page area it is shown in and hands its widgets to the diagram view,
    // then fills; the diagram is drawn once, not for every resize on the way.
    void refresh_all() override;
    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;

    QWidget* ControlBar1 = nullptr;
    QWidget* ToolBar3 = nullptr;
    Upanel* Panel_type_control = nullptr;
    QComboBox* ComboBox_type_control = nullptr;
    QScrollArea* ScrollBox_Block = nullptr;
    Uimage* Image_block_control = nullptr;

    // The control-mode word of the page's image and its diagram (null outside 0..4).
    std::uint16_t mode() const;
    _Blk_Diag* diagram() const;
    void draw();

    void ComboBox_type_controlChange();
    void ScrollBox_BlockResize();
    void Image_block_controlClick();
    void Image_block_controlMouseMove(int x, int y);
    void Image_block_controlDblClick();
    // Takes the size of the page area it fills.
    void fit_parent();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool after_dbl_click_ = false;
};

// The page shown for an image index, or null.
TKX2Frame_inout_control* KX2inout_control_frame(int image);
