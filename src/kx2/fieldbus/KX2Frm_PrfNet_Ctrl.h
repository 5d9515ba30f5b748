#pragma once
// Profidrive Control pages of both buses: the operating mode (PNU 930) to choose and
// the drive's STW1, ZSW1 and status word 2 drawn bit by bit with the bit names of the
// mode; the Profinet page also shows the active telegram (PNU 922).
#include <QTabWidget>

#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Kx2fbstate.h"

class TKX2Frame_Prf_Ctrl : public Kx2fb_mode_page {
public:
    TKX2Frame_Prf_Ctrl(int image, std::uint16_t bus);
    QGroupBox* GroupBox_control = nullptr;
    QGroupBox* GroupBox_control_word = nullptr;
    QGroupBox* GroupBox_status_word = nullptr;
    Upanel* Panel_telegram_str = nullptr;  // Profinet only
    QLabel* Panel_telegram_dat = nullptr;
    Uimage* Image_control_word = nullptr;
    QTabWidget* PageControl_status_word = nullptr;
    QWidget* TabSheet_status_word = nullptr;
    QWidget* TabSheet_status_word_aux = nullptr;
    Uimage* Image_status_word1 = nullptr;
    Uimage* Image_status_word2 = nullptr;
    Upanel *Panel_control_word_str = nullptr, *Panel_status_word1_str = nullptr, *Panel_status_word2_str = nullptr;
    QLabel *Panel_control_word_dat = nullptr, *Panel_status_word1_dat = nullptr, *Panel_status_word2_dat = nullptr;
    void ComboBox_modes_of_operationChange() override;
    // The bit tables drawn last (tests).
    const _Bit_Name* drawn_control_bits() const { return drawn_cw; }

protected:
    void on_show() override;
    void on_texts() override;
    void on_tick() override;

private:
    bool profinet() const;
    std::int16_t image_mode(int img) const;
    void select_mode();
    void draw_offline();
    // The drive's values are not shown: words drawn off, dashes in their panels.
    void show_offline();
    const _Bit_Name* ctrl_bits() const;
    const _Bit_Name* status1_bits() const;
    const _Bit_Name* status2_bits() const;
    const std::uint16_t bus;
    const _Bit_Name* drawn_cw = nullptr;
};

// Factories of the pages' tree nodes.
Vpage* KX2prfnet_ctrl_make(const _Page_Node* node, int image);
Vpage* KX2prfbus_ctrl_make(const _Page_Node* node, int image);
