#pragma once
// KX1 voltage-threshold page (Reserved Setup): the DC-bus over- and under-voltage
// thresholds with their hystereses and, on the second drive line, the braking-voltage
// threshold; the ranges follow the drive line and the drive's voltage class.
#include <cstdint>

#include "controls/Descpage.h"

class QGroupBox;
class QLabel;
class Upanel;

class KX1soglie_tensione_page : public Descpage {
public:
    explicit KX1soglie_tensione_page(int image);

    // Edit k: over-voltage, its hysteresis, under-voltage, its hysteresis, braking
    // voltage, its hysteresis.
    MemoUpDwx<std::uint16_t>* threshold_edit(int k) const;
    Upanel* threshold_panel(int k) const;

    QLabel* Panel_tens_rete = nullptr;
    QLabel* Panel_tensione_drive = nullptr;
    QGroupBox* GroupBox_soglie_tensioni_res_fren = nullptr;

protected:
    void on_show() override;
    void on_texts() override;
};

Vpage* KX1soglie_tensione_make(const _Page_Node* node, int image);
