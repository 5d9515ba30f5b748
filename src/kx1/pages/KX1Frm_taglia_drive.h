#pragma once
// KX1 drive-size page (Reserved Setup): the image's size and voltage class, the sizes
// of the active list from which a size can be set, and the drive's I2t time, I2t
// frequency limit and over-temperature alarm.
#include <QString>
#include <cstdint>

#include "core/Pagenode.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;
class Upanel;
template <class T>
class MemoUpDwx;

struct TKX1Frame_taglia_drive {
    QWidget* frame = nullptr;
    QGroupBox* GroupBox_taglia = nullptr;
    QLabel* Panel_taglia_drive = nullptr;
    QLabel* Panel_nome_taglia_corrente = nullptr;
    QLabel* Panel_num_taglia_corrente = nullptr;
    QLabel* Panel_tens_rete = nullptr;
    QLabel* Panel_tensione_drive = nullptr;
    QGroupBox* GroupBox_lista_taglia_correnti = nullptr;
    QWidget* Panel_taglia_corrente = nullptr;  // holds the grid
    QTableWidget* StringGrid_taglia_corrente = nullptr;
    QWidget* ControlBar_set_taglia_cor = nullptr;
    QPushButton* BitBtn_carica_drive = nullptr;
    QLabel* Panel_taglia_corrente_select = nullptr;
    QLabel* Panel_num_taglia_corrente_select = nullptr;
    Upanel* FlowPanel_time_i2t_drive = nullptr;
    Upanel* FlowPanel_lim_freq_I2t = nullptr;
    Upanel* FlowPanel_overtemp_alarm = nullptr;
    MemoUpDwx<std::uint16_t>* edit[3] = {};  // I2t time, I2t frequency limit, over-temperature
    QTimer* Timer_ctrl = nullptr;
};

void KX1taglia_create(int image, QWidget* parent);
void KX1taglia_destroy(int image);
void KX1taglia_show_values(int image);
void KX1taglia_set_texts(int image);
void KX1taglia_set_edit_state(std::uint8_t edit_state);
void KX1taglia_get_size(int image, _Page_Size* size);
// Sets the size of the grid's current row in the image of the current image index.
void KX1taglia_set_size();
// Voltage-class text of a drive line, empty for a class without one.
QString KX1taglia_voltage_text(unsigned line, unsigned voltage_class);
TKX1Frame_taglia_drive* KX1taglia_frame(int image);
