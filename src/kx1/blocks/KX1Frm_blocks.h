#pragma once
// The KX1 pages of the control diagrams: the I/O control page (control type and its
// diagram), the notch filter and Iq filter pages (also the data pages of their blocks),
// and the block-data dialog a double-click on a block opens.
#include <QDialog>

#include "core/Vpage.h"

class QComboBox;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QGroupBox;
class QLabel;
class Uimage;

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
