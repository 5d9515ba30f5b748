#pragma once
// Modbus state page ("ModBus", root of the Modbus page tree): the Modbus state
// diagram with the live control and status words of the drive status record. It polls
// nothing.
#include "kx2/fieldbus/Kx2fbpage.h"
#include "platform/Uimage.h"

class TKX2Frame_mdb_stm : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_stm(int image);
    QGroupBox* GroupBox_state_machine = nullptr;
    Uimage* Image_block_control = nullptr;
    Upanel* Panel_state_machine_str = nullptr;
    QLabel* Panel_state_machine_dat = nullptr;
    QLabel* Panel_mdb_control_word = nullptr;
    QLabel* Panel_mdb_status_word = nullptr;
    void Timer_comTimer();
};

// State name (0..7) in the current language.
QString KX2mdb_stm_state_name(int state);

void KX2mdb_stm_create(int image, QWidget* parent);
void KX2mdb_stm_destroy(int image);
void KX2mdb_stm_show_values(int image);
void KX2mdb_stm_set_texts(int image);
void KX2mdb_stm_set_edit_state(std::uint8_t edit_state);
void KX2mdb_stm_get_size(int image, _Page_Size* size);
TKX2Frame_mdb_stm* KX2mdb_stm_frame(int image);
