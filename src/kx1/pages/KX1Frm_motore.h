#pragma once
// KX1 motor page: motor type, nominal speed, currents, voltage, pole pairs, phase
// resistance, synchronous inductance, magnet flux, I2t time and, for linear motors,
// the pole pitch. The page of the tree node "Motor Data".
#include <cstdint>

#include "core/Pagenode.h"

class QComboBox;
class QWidget;
class QTimer;
class Upanel;
template <class T>
class MemoUpDwx;

// The page's frame for one image index (tests and the window reach its controls).
struct TKX1Frame_motore {
    QWidget* frame = nullptr;
    QWidget* GroupBox_dati_motore = nullptr;
    Upanel* Panel_motor_type = nullptr;
    QComboBox* ComboBox_motor_type = nullptr;
    Upanel* Panel_poli_motore = nullptr;
    QComboBox* ComboBox_poli_motore_rotativo = nullptr;
    QWidget* Panel_poli_motore_linear = nullptr;
    Upanel* FlowPanel_vel_nom = nullptr;
    Upanel* FlowPanel_corr_nom = nullptr;
    Upanel* FlowPanel_corr_picco = nullptr;
    Upanel* FlowPanel_corr_stallo = nullptr;
    Upanel* FlowPanel_volt_nom = nullptr;
    Upanel* FlowPanel_resist_fase = nullptr;
    Upanel* FlowPanel_indutt_sincrona = nullptr;
    Upanel* FlowPanel_flux_magnete = nullptr;
    Upanel* FlowPanel_I2t_time = nullptr;
    Upanel* FlowPanel_passo_polare = nullptr;
    // The nine 16-bit edits in the order of the table (speed, currents, voltage,
    // resistance, inductance, flux, I2t time) and the pole pitch.
    MemoUpDwx<std::uint16_t>* edit[9] = {};
    MemoUpDwx<std::uint32_t>* edit_pitch = nullptr;
    QTimer* Timer_com = nullptr;
};

// Node callbacks.
void KX1motore_create(int image, QWidget* parent);
void KX1motore_destroy(int image);
void KX1motore_show_values(int image);
void KX1motore_set_texts(int image);
void KX1motore_set_edit_state(std::uint8_t edit_state);
void KX1motore_get_size(int image, _Page_Size* size);

// The values of the ten numeric edits only.
void KX1motore_show_edits(int image);
// The page's frame of an image index, or null while it is not shown.
TKX1Frame_motore* KX1motore_frame(int image);
// One page-timer tick: live refresh and the read group (the timer calls it).
void KX1motore_timer_tick();
