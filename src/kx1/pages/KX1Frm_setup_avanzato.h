#pragma once
// KX1 advanced setup page: size name, voltage class and software version of the
// connected drive, read only.
#include <cstdint>

#include "core/Pagenode.h"

class QGroupBox;
class QLabel;
class QTimer;
class QWidget;

struct TKX1Frame_setup_avanzato {
    QWidget* frame = nullptr;
    QGroupBox* GroupBox_setup = nullptr;
    QLabel* Panel_taglia_drive = nullptr;
    QLabel* Panel_nome_taglia_corrente = nullptr;
    QLabel* Panel_taglia_tensione = nullptr;
    QLabel* Panel_nome_taglia_tensione = nullptr;
    QLabel* Panel_software_drive = nullptr;
    QLabel* Panel_VerSF = nullptr;
    QTimer* Timer_monitor_seriale = nullptr;  // 300 ms
};

void KX1setup_avanzato_create(int image, QWidget* parent);
void KX1setup_avanzato_destroy(int image);
void KX1setup_avanzato_show_values(int image);
void KX1setup_avanzato_set_texts(int image);
void KX1setup_avanzato_set_edit_state(std::uint8_t edit_state);
void KX1setup_avanzato_get_size(int image, _Page_Size* size);
void KX1setup_avanzato_timer_tick();
TKX1Frame_setup_avanzato* KX1setup_avanzato_frame(int image);
