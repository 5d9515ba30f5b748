#pragma once
// KX1 voltage-threshold page (Reserved Setup): the DC-bus over- and under-voltage
// thresholds with their hystereses and, on the second drive line, the braking-voltage
// threshold; the ranges follow the drive line and the drive's voltage class.
#include <cstdint>
#include <memory>

#include "controls/MemoUpDwx.h"
#include "core/Vpage.h"

class QGroupBox;
class QLabel;
class Upanel;

class KX1soglie_tensione_page : public Vpage {
public:
    explicit KX1soglie_tensione_page(int image);

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;

    QGroupBox* GroupBox_soglie = nullptr;
    QLabel* Panel_tens_rete = nullptr;
    QLabel* Panel_tensione_drive = nullptr;
    QGroupBox* GroupBox_soglie_tensioni_DCBUS = nullptr;
    QGroupBox* GroupBox_soglie_tensioni_res_fren = nullptr;
    // Over-voltage, its hysteresis, under-voltage, its hysteresis, braking voltage, its hysteresis.
    Upanel* FlowPanel[6] = {};
    // Members go before the page's widgets: the edits let go of theirs while they exist.
    std::unique_ptr<MemoUpDwx<std::uint16_t>> edit[6];
};

Vpage* KX1soglie_tensione_make(const _Page_Node* node, int image);
