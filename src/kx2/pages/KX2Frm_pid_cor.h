#pragma once
// Current regulator page: the three current-loop gains.
#include "kx2/pages/Kx2page.h"

class TKX2Frame_pid_cor : public TKX2Frame_page {
public:
    explicit TKX2Frame_pid_cor(int image);
    void Timer_comTimer();
};

void KX2pid_cor_create(int image, QWidget* parent);
void KX2pid_cor_destroy(int image);
void KX2pid_cor_show_values(int image);
void KX2pid_cor_set_texts(int image);
void KX2pid_cor_set_edit_state(std::uint8_t edit_state);
void KX2pid_cor_get_size(int image, _Page_Size* size);
TKX2Frame_pid_cor* KX2pid_cor_frame(int image);
