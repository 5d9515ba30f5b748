#pragma once
// Modbus Control page: the control word, the status word and the auxiliary status
// word drawn bit by bit with the bit names of the drive's control mode.
#include <QTabWidget>

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Kx2fbpage.h"
#include "platform/Uimage.h"

class TKX2Frame_mdb_ctrl : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_ctrl(int image);
    QGroupBox* GroupBox_control = nullptr;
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
    void Timer_comTimer();
};

// Bit names of the three words for a control-mode number (0..8; 9 shows those of 0).
const _Bit_Name* KX2mdb_ctrl_word_bits(unsigned mode);
const _Bit_Name* KX2mdb_status_word_bits(unsigned mode);
const _Bit_Name* KX2mdb_status_aux_bits(unsigned mode);

void KX2mdb_ctrl_create(int image, QWidget* parent);
void KX2mdb_ctrl_destroy(int image);
void KX2mdb_ctrl_show_values(int image);
void KX2mdb_ctrl_set_texts(int image);
void KX2mdb_ctrl_set_edit_state(std::uint8_t edit_state);
void KX2mdb_ctrl_get_size(int image, _Page_Size* size);
TKX2Frame_mdb_ctrl* KX2mdb_ctrl_frame(int image);
