#pragma once
// KX1 voltage-threshold page (Reserved Setup): the DC-bus over- and under-voltage
// thresholds with their hystereses and, on the second drive line, the braking-voltage
// threshold; the ranges follow the drive line and the drive's voltage class.
#include <cstdint>

#include "core/Pagenode.h"

class QGroupBox;
class QLabel;
class QWidget;
class Upanel;
template <class T>
class MemoUpDwx;

struct TKX1Frame_soglie_tensione {
    QWidget* frame = nullptr;
    QGroupBox* GroupBox_soglie = nullptr;
    QLabel* Panel_tens_rete = nullptr;
    QLabel* Panel_tensione_drive = nullptr;
    QGroupBox* GroupBox_soglie_tensioni_DCBUS = nullptr;
    QGroupBox* GroupBox_soglie_tensioni_res_fren = nullptr;
    // Over-voltage, its hysteresis, under-voltage, its hysteresis, braking voltage, its hysteresis.
    Upanel* FlowPanel[6] = {};
    MemoUpDwx<std::uint16_t>* edit[6] = {};
};

void KX1soglie_tensione_create(int image, QWidget* parent);
void KX1soglie_tensione_destroy(int image);
void KX1soglie_tensione_show_values(int image);
void KX1soglie_tensione_set_texts(int image);
void KX1soglie_tensione_set_edit_state(std::uint8_t edit_state);
void KX1soglie_tensione_get_size(int image, _Page_Size* size);
TKX1Frame_soglie_tensione* KX1soglie_tensione_frame(int image);
