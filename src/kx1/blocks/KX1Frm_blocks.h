#pragma once
// The KX1 pages of the control diagrams: the I/O control page (control type and its
// diagram), the notch filter and Iq filter pages (also the data pages of their blocks),
// and the block-data dialog a double-click on a block opens.
#include <QDialog>

#include "controls/Descpage.h"
#include "core/Vpage.h"

class QComboBox;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QGroupBox;
class QLabel;
class Uimage;
struct _Blk_Diag;

// A page of a control type and its diagram: the combo "ComboBox_type_control" in
// "Panel_type_control" (a row of the description, bound to `type_field`) above the
// diagram of that type, which takes the room below. A click on a selector block, the
// hover frame and a double-click (the block's data page) reach the diagram engine; the
// page registers its diagram as control host `host` (0 the I/O control page, 1 the
// Modbus control page) while it exists.
class KX1blk_control_page : public Descpage {
public:
    KX1blk_control_page(const Pagedesc& desc, int image, std::uint16_t type_field, int host);
    ~KX1blk_control_page() override;

    QComboBox* combo() const;
    // The diagram of the image's control type (null for a type without one).
    _Blk_Diag* diagram() const;
    void draw();
    // The row's write has stored the picked type; the new diagram is drawn.
    void ComboBox_type_controlChange();

    QScrollArea* ScrollBox_Block;
    Uimage* Image_block_control;

protected:
    void on_show() override { draw(); }
    void on_texts() override;
    // The I/O control page's rule; other pages override it.
    void on_edit_state(std::uint8_t edit_state) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::uint16_t type_field_;
    int host_;
    bool diagram_ready_ = false;
    bool after_dbl_click_ = false;
};

Vpage* KX1inout_control_make(const _Page_Node* node, int image);
Vpage* KX1filtro_notch_make(const _Page_Node* node, int image);
Vpage* KX1FPB_iq_make(const _Page_Node* node, int image);

// Three enable states from the edit-state word: with the current image index not 0 all
// enabled; with bit 0 clear all disabled; else the third enabled, the first disabled
// when bit 1 is set, the second when bits 1 and 2 are both set.
void KX1inout_control_edit_flags(std::uint8_t edit_state, bool& first, bool& second, bool& third);

// The block-data dialog: the block's page above the close button.
class TKX1Form_block_dat : public QDialog {
public:
    explicit TKX1Form_block_dat(QWidget* owner);
    QWidget* Panel_block_dat = nullptr;
    QGroupBox* GroupBox_block_dat = nullptr;
    QPushButton* BitBtn_close = nullptr;

    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent* e) override;
};
// The open dialog, or null.
extern TKX1Form_block_dat* KX1Form_block_dat;
// Opens the page of a node in the dialog, modal, and deletes the dialog when it closes.
void KX1blk_open_data_page(const _Page_Node* node, int image);
