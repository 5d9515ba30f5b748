#pragma once
// The KX2 block-diagram view: the shared view with the KX2 family and its state, the
// block data form a double-click opens, and the redraw of the current image's control
// diagram on behalf of other pages.
#include <QDialog>
#include <QTimer>

#include "blocks/Blkview.h"
#include "kx2/blocks/Kx2blocks.h"

class QPushButton;

using KX2blk_view_state = Blk_view_state;
extern Blk_view_state KX2blk_view;
// Back to the state at start-up (origins 0, nothing hovered, selectors untracked).
void KX2blk_view_reset();

void KX2blk_draw_diagram(Uimage* image, QScrollArea* box, _Blk_Diag* diag, int mode, int index);
void KX2blk_click(Uimage* image, QScrollArea* box, _Blk_Diag* diag, int mode, int index);
void KX2blk_mouse_move(Uimage* image, _Blk_Diag* diag, int x, int y);
void KX2blk_dbl_click(Uimage* image);
void KX2blk_draw_selection(Uimage* image, bool track);
void KX2blk_refresh_control();

// The pages that host a control diagram register its image and scroll box per image
// index while their frame exists: host 0 the I/O control page (no fieldbus), host 1 the
// Modbus control page; a null image unregisters.
void KX2blk_set_control_host(int host, int image, Uimage* control, QScrollArea* box);

// The block data form: the hosted page above the close button.
class TKX2Form_block_dat : public QDialog {
public:
    explicit TKX2Form_block_dat(QWidget* owner);
    QWidget* Panel_block_dat = nullptr;
    QWidget* GridPanel_close = nullptr;
    QPushButton* BitBtn_close = nullptr;
    QTimer* Timer_chk = nullptr;
    _Page_Size size_rec{321, 314, 0};
    std::int32_t border_style = 3;  // 2 sizeable, 3 dialog

    void FormShow();
    void FormClose();
    void Timer_chkTimer();
    // Takes the size record's style and fits the client area to the page and the button row.
    void apply_size(std::int32_t style);

protected:
    void showEvent(QShowEvent* e) override;
};
