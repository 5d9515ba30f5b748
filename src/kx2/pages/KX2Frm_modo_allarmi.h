#pragma once
// Alarm modes page: how the drive reacts to its voltage, I2t, secure-disable, 24 V,
// mains-loss and phase-loss alarms (bits of the alarm flag word at 1362) and the I2t
// alarm time (1464).
#include <QComboBox>
#include <array>

#include "kx2/pages/Kx2page.h"

// One combo row of the page: its panel, combo, flag panel and the bit it sets.
struct KX2modo_combo_row {
    QWidget* row = nullptr;
    QLabel* caption = nullptr;
    QComboBox* combo = nullptr;
    QLabel* hex = nullptr;
    unsigned bit = 0;
};

class TKX2Frame_modo_allarmi : public TKX2Frame_page {
public:
    explicit TKX2Frame_modo_allarmi(int image);

    void show_values() override;
    void set_texts() override;
    void show_edit_state(std::uint8_t edit_state) override;

    QGroupBox* GroupBox_alarm_tensioni = nullptr;
    QGroupBox* GroupBox_mancanza_tens_fase_fault = nullptr;
    QGroupBox* GroupBox_alarm_I2t = nullptr;
    QGroupBox* GroupBox_alarm_secure_disable = nullptr;
    QWidget* Panel_modo_al_mancanza_24V = nullptr;
    QLabel* Panel_modo_mancanza_tensione_disable = nullptr;
    // Combos: over-voltage (bit 0), under-voltage (1), I2t drive (2), secure disable (3),
    // mains loss (7).
    KX2modo_combo_row overvolt, undervolt, i2t_drive, secure_disable, mancanza_tensione;
    // Check boxes: I2t enable (5), 24 V (6), phase loss (8), voltage fault (9).
    KX2page_on_off enable_i2t, enable_24v, mancanza_fase, enable_mancanza_tensione;
    Kx2Edit* time_al_i2t = nullptr;  // FlowPanel_time_al_i2t (1464)

    std::array<KX2modo_combo_row*, 5> combos()
    {
        return {&overvolt, &undervolt, &i2t_drive, &secure_disable, &mancanza_tensione};
    }

    void ComboChange(KX2modo_combo_row& row);
    void CheckClick(KX2page_on_off& row, unsigned bit);
    void Timer_comTimer();
};

// The page shown for an image index, or null.
TKX2Frame_modo_allarmi* KX2modo_allarmi_frame(int image);
