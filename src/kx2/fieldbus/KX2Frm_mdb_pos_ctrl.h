#pragma once
// Modbus position setting page: the following-error supervision (maximum position
// error and the time it may last). Also the drive's own page without fieldbus.
#include "kx2/fieldbus/Kx2fbpage.h"

class TKX2Frame_mdb_pos_ctrl : public TKX2Frame_fbus {
public:
    explicit TKX2Frame_mdb_pos_ctrl(int image);

    QGroupBox* GroupBox_pos_set = nullptr;
    Kx2fb_edit *error_max = nullptr, *error_time = nullptr;

    void show_values() override;
    void set_texts() override;
    void set_edit_state(std::uint8_t edit_state) override;
    void tick() override;
};

// Sets or clears one bit of the positioner input word 0600h of an image, leaving the
// others as they are; image 0 commits it under the link's lock and sends the word.
// Returns the new word.
std::uint16_t KX2mdb_pos_set_flag(int image, unsigned bit, bool on);

// Factory of the page's tree node.
Vpage* KX2mdb_pos_ctrl_make(const _Page_Node* node, int image);
