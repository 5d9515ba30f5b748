#pragma once
// Drive size page (reserved): the size list of the active product line, loading a
// size into image byte 1 with its over-temperature threshold, the voltage class, the
// PWM frequency, the drive I2t time and frequency limit, the over-temperature alarm
// and, on product line 2, the mains-loss fault option.
#include <QPushButton>
#include <QTableWidget>

#include "kx2/pages/Kx2page.h"

// A size as the page shows it: its position in the sorted list and its name.
struct KX2taglia_size_panels {
    QLabel* number = nullptr;
    QLabel* name = nullptr;
};

class TKX2Frame_taglia_drive : public TKX2Frame_page {
public:
    explicit TKX2Frame_taglia_drive(int image);

    void on_show() override;
    void on_texts() override;
    void show_edit_state(std::uint8_t edit_state) override;

    QLabel* Panel_taglia_drive = nullptr;
    KX2taglia_size_panels current;                // Panel_num_taglia_corrente, Panel_nome_taglia_corrente
    QFrame* ControlBar_set_taglia_cor = nullptr;  // never shown: loading goes through Enter
    QPushButton* BitBtn_carica_drive = nullptr;
    KX2taglia_size_panels selected;  // Panel_num_taglia_corrente_select, Panel_taglia_corrente_select
    QTableWidget* StringGrid_taglia_corrente = nullptr;
    QLabel* Panel_tens_rete = nullptr;
    QLabel* Panel_tensione_drive = nullptr;
    // The edits: PWM frequency (54), drive I2t time (46), I2t frequency limit (36) and
    // over-temperature alarm (48), the one a loaded size sets.
    Kx2Edit* overtemp = nullptr;   // FlowPanel_overtemp_alarm
    KX2page_on_off fault;          // Panel_fault_mancanza_tensione: CheckBox_fault_mancanza_tensione
    QTimer* Timer_ctrl = nullptr;  // one warning box 30 ms after an unknown size was shown

    void StringGrid_taglia_correnteDrawCells();
    void StringGrid_taglia_correnteClick();
    void BitBtn_carica_driveClick();
    void Timer_ctrlTimer();
    void CheckBox_fault_mancanza_tensioneClick();
    // Loads the size of the grid's current row into the page's image (Enter in the grid).
    void load_size();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// The page shown for an image index, or null.
TKX2Frame_taglia_drive* KX2taglia_drive_frame(int image);
