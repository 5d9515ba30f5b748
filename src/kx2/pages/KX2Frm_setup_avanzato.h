#pragma once
// Advanced setup page: the drive's size, voltage class and software version, and on
// product line 2 what the encoder output emits (bits 4-5 of the flags word at 1466).
#include <QComboBox>

#include "kx2/pages/Kx2page.h"

class TKX2Frame_setup_avanzato : public TKX2Frame_page {
public:
    explicit TKX2Frame_setup_avanzato(int image);

    // Showing the page takes the drive's identity as shown (the timer redraws it only
    // when the image's readiness changes).
    void refresh_all() override;
    void on_show() override;
    void on_texts() override;
    void show_edit_state(std::uint8_t edit_state) override;

    QLabel* Panel_taglia_drive = nullptr;
    QLabel* Panel_nome_taglia_corrente = nullptr;
    QLabel* Panel_taglia_tensione = nullptr;
    QLabel* Panel_nome_taglia_tensione = nullptr;
    QLabel* Panel_software_drive = nullptr;
    QLabel* Panel_VerSF = nullptr;
    QWidget* Panel_select_encoder_out_row = nullptr;
    QLabel* Panel_select_encoder_out = nullptr;
    QComboBox* ComboBox_select_encoder_out = nullptr;
    QLabel* Panel_flgx_select_encoder_out = nullptr;
    QTimer* Timer_monitor_seriale = nullptr;  // 300 ms, in every page

    std::uint8_t ident_shown = 0;  // size, voltage and version of the drive are shown

    void ComboBox_select_encoder_outChange();
    // Acts on the connected drive's page, whichever page's timer runs it.
    void Timer_monitor_serialeTimer();
};

// The page shown for an image index, or null.
TKX2Frame_setup_avanzato* KX2setup_avanzato_frame(int image);
