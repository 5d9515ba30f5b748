#pragma once
// Braking resistor page: resistance, nominal power and overload time.
#include "kx2/pages/Kx2page.h"

class TKX2Frame_resistenza_fren : public TKX2Frame_page {
public:
    explicit TKX2Frame_resistenza_fren(int image);
    void Timer_comTimer();
};

void KX2res_fren_create(int image, QWidget* parent);
void KX2res_fren_destroy(int image);
void KX2res_fren_show_values(int image);
void KX2res_fren_set_texts(int image);
void KX2res_fren_set_edit_state(std::uint8_t edit_state);
void KX2res_fren_get_size(int image, _Page_Size* size);
TKX2Frame_resistenza_fren* KX2res_fren_frame(int image);
