#pragma once
// Modbus Control page: the control word, the status word and the auxiliary status
// word drawn bit by bit with the bit names of the drive's control mode.
#include <QTabWidget>

#include "controls/Descpage.h"
#include "controls/Utxgraph.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"

class TKX2Frame_mdb_ctrl : public Descpage {
public:
    explicit TKX2Frame_mdb_ctrl(int image);
    QGroupBox* GroupBox11 = nullptr;
    QGroupBox* GroupBox10 = nullptr;
    Uimage* Image_control_word = nullptr;
    QTabWidget* PageControl_rif_main_vel = nullptr;
    QWidget* TabSheet_status_word = nullptr;
    QWidget* TabSheet_status_word_aux = nullptr;
    Uimage* Image_status_word = nullptr;
    Uimage* Image_status_word_aux = nullptr;
    Upanel *Panel_control_word_str = nullptr, *Panel_status_word_str = nullptr, *Panel_status_word_aux_str = nullptr;
    QLabel *Panel_control_word_dat = nullptr, *Panel_status_word_dat = nullptr, *Panel_status_word_aux_dat = nullptr;

protected:
    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    void draw_offline(int image, bool dashes);
    std::uint8_t live = 1;
    std::uint8_t redraw = 1;
    std::uint16_t shadow_control = 0, shadow_status = 0, shadow_aux = 0;
    std::int8_t shadow_mode = 0;
};

// Bit names of the three words for a control-mode number (0..8; 9 shows those of 0).
const _Bit_Name* KX2mdb_ctrl_word_bits(unsigned mode);
const _Bit_Name* KX2mdb_status_word_bits(unsigned mode);
const _Bit_Name* KX2mdb_status_aux_bits(unsigned mode);

// Factory of the page's tree node.
Vpage* KX2mdb_ctrl_make(const _Page_Node* node, int image);
