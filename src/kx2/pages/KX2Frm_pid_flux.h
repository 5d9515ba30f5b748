#pragma once
// Flux regulator page: the gains of the flux loop and of the field weakening.
#include "kx2/pages/Kx2page.h"

class TKX2Frame_pid_flux : public TKX2Frame_page {
public:
    explicit TKX2Frame_pid_flux(int image);
    QGroupBox* GroupBox_pid_in_flux = nullptr;
    QGroupBox* GroupBox_pid_in_deflux = nullptr;
    void Timer_comTimer();
};

void KX2pid_flux_create(int image, QWidget* parent);
void KX2pid_flux_destroy(int image);
void KX2pid_flux_show_values(int image);
void KX2pid_flux_set_texts(int image);
void KX2pid_flux_set_edit_state(std::uint8_t edit_state);
void KX2pid_flux_get_size(int image, _Page_Size* size);
TKX2Frame_pid_flux* KX2pid_flux_frame(int image);
