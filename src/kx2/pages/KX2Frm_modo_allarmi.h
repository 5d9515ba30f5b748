#pragma once
// Alarm modes page: how the drive reacts to its voltage, I2t, secure-disable, 24 V,
// mains-loss and phase-loss alarms (bits of the alarm flag word at 1362) and the I2t
// alarm time (1464).
#include <QComboBox>
#include <array>

#include "kx2/pages/Kx2page.h"

// One combo row of the page (in its panel): its caption, combo and flag panel.
struct KX2modo_combo_row {
    QLabel* caption = nullptr;
    QComboBox* combo = nullptr;
    QLabel* hex = nullptr;
};

// The page's groups, combo rows and check-box rows, each in page order.
enum KX2modo_group { KX2MODO_VOLTAGE, KX2MODO_MAINS, KX2MODO_I2T, KX2MODO_SECURE, KX2MODO_24V };
enum KX2modo_combo { KX2MODO_OVERVOLT, KX2MODO_UNDERVOLT, KX2MODO_MAINS_MODE, KX2MODO_I2T_DRIVE, KX2MODO_SECURE_MODE };
enum KX2modo_check { KX2MODO_PHASE_FAULT, KX2MODO_VOLTAGE_FAULT, KX2MODO_I2T_ENABLE, KX2MODO_24V_CHECK };

class TKX2Frame_modo_allarmi : public TKX2Frame_page {
public:
    explicit TKX2Frame_modo_allarmi(int image);

    void on_show() override;
    void on_texts() override;
    void show_edit_state(std::uint8_t edit_state) override;

    // GroupBox_alarm_tensioni, GroupBox_mancanza_tens_fase_fault, GroupBox_alarm_I2t,
    // GroupBox_alarm_secure_disable and the 24 V panel Panel_modo_al_mancanza_24V.
    std::array<QGroupBox*, 5> groups{};
    // Over-voltage (bit 0), under-voltage (1), mains loss (7), I2t drive (2), secure
    // disable (3); beside the mains-loss combo, the text shown while the option is off.
    std::array<KX2modo_combo_row, 5> combos{};
    QLabel* Panel_modo_mancanza_tensione_disable = nullptr;
    // Phase loss (8), voltage fault (9), I2t enable (5), 24 V (6).
    std::array<KX2page_on_off, 4> checks{};
    Kx2Edit* time_al_i2t = nullptr;  // FlowPanel_time_al_i2t (1464)

    // A pick in combo k, a click of check box k.
    void ComboChange(int k);
    void CheckClick(int k);
    void Timer_comTimer();
};

// The page shown for an image index, or null.
TKX2Frame_modo_allarmi* KX2modo_allarmi_frame(int image);
