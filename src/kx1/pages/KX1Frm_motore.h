#pragma once
// KX1 motor page: motor type, nominal speed, currents, voltage, pole pairs, phase
// resistance, synchronous inductance, magnet flux, I2t time and, for linear motors,
// the pole pitch. The page of the tree node "Motor Data".
#include <cstdint>

#include "kx1/pages/KX1Frm_util.h"

class QComboBox;
class Upanel;
template <class T>
class MemoUpDwx;

class KX1motore_page : public KX1hand_page {
public:
    explicit KX1motore_page(int image);
    ~KX1motore_page() override;

    void show_values() override;
    void set_texts() override;
    // The size of the group box.
    _Page_Size page_size() const override;

    // Redisplays the nine 16-bit edits and the encoder-pulses edit from the image.
    void show_edits();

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

protected:
    void on_edit_state(std::uint8_t edit_state) override;
    // One page-timer tick (drive page): live refresh and the read group.
    void on_tick() override;

private:
    void set_visibility();
    void select_combos();
    void motor_type_change(int index);
    void poles_change(int index);
    void refresh_live();

    std::int64_t last_request_ = 0;
    bool list_ready_ = false;
};

Vpage* KX1motore_make(const _Page_Node* node, int image);
// The page shown for an image, or null.
KX1motore_page* KX1motore_of(int image);
// Redisplays the edits of the page shown for an image (nothing without a page).
void KX1motore_show_edits(int image);
