#pragma once
// Modbus Control Set page: the control type (register 0401h) and the clickable control
// diagram of that type. All drawing and mouse logic is the block-diagram view's.
#include <QComboBox>
#include <QFrame>
#include <QScrollArea>
#include <cstdint>

#include "core/Vpage.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"

struct _Blk_Diag;

class TKX2Frame_mdb_control : public Vpage {
    Q_OBJECT

public:
    explicit TKX2Frame_mdb_control(int image);
    ~TKX2Frame_mdb_control() override;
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
    void fit_parent();

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    // Each time the page is shown: it follows the size of the window's page area and
    // becomes the host of the control diagram of its image.
    void refresh_all() override;
    // One tick of Timer_com (public for tests, which drive time themselves).
    void tick();
    // Time of the page's last accepted list read.
    std::uint32_t last_request() const { return last_request_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool after_dbl_click_ = false;
    std::uint8_t diagram_ready_ = 1;
    std::uint32_t last_request_ = 0;
    std::uint16_t shadow_[5] = {};
};

// The Modbus digital input page refreshes the function captions of its inputs when the
// control type changes (installed by that page; null while it is not built).
extern void (*KX2mdb_input_refresh_captions_fn)(int image);

// Factory of the page's tree node.
Vpage* KX2mdb_control_make(const _Page_Node* node, int image);
