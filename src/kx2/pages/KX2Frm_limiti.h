#pragma once
// Limits page: current limit (in % x 10 at 1376, or in % at 7890 for a Profibus drive)
// and speed limit.
#include "kx2/pages/Kx2page.h"

class TKX2Frame_limiti : public TKX2Frame_page {
public:
    explicit TKX2Frame_limiti(int image);
    Kx2Edit* current = nullptr;       // FlowPanel_limite_corrente (1376)
    Kx2Edit* current_pbus = nullptr;  // FlowPanel_limite_corrente_pbus (7890)
    Kx2Edit* speed = nullptr;         // FlowPanel_limite_vel (1374)
    void Timer_comTimer();
};

void KX2limiti_create(int image, QWidget* parent);
void KX2limiti_destroy(int image);
void KX2limiti_show_values(int image);
void KX2limiti_set_texts(int image);
void KX2limiti_set_edit_state(std::uint8_t edit_state);
void KX2limiti_get_size(int image, _Page_Size* size);
TKX2Frame_limiti* KX2limiti_frame(int image);
