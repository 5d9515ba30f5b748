#pragma once
// KX1 outputs page: the function of each digital output (out 0, out 1 and, on the
// second drive line, out 2) and the parameters of the zero-speed signal, the motor
// brake, the 1 kHz frequency output and the position-frequency divider.
#include <cstdint>

#include "kx1/pages/KX1Frm_util.h"

class QComboBox;
class QTabWidget;
class Upanel;
template <class T>
class MemoUpDwx;

class KX1output_page : public KX1hand_page {
public:
    explicit KX1output_page(int image);
    ~KX1output_page() override;

    void show_values() override;
    void set_texts() override;

    Upanel* Panel_outset[3] = {};  // Panel_out0set .. Panel_out2set
    QComboBox* ComboBox_outset[3] = {};
    QTabWidget* PageControl_output = nullptr;
    QWidget* TabSheet_speed0 = nullptr;
    QWidget* TabSheet_motbrake = nullptr;
    QWidget* TabSheet_freq_1kHz = nullptr;
    QWidget* TabSheet_pos_freq = nullptr;
    // Zero-speed threshold and time, brake on and off times, deceleration, brake speed,
    // speed at 1 kHz.
    Upanel* FlowPanel[7] = {};
    MemoUpDwx<std::uint16_t>* edit[7] = {};
    Upanel* Panel_freq_pos_div_out = nullptr;
    QComboBox* ComboBox_freq_pos_div_out = nullptr;

protected:
    void on_edit_state(std::uint8_t edit_state) override;
    // One tick of the page timer (drive page): copies polled values, then polls the
    // fields of the tab shown.
    void on_tick() override;

private:
    void show_tab_edits(int tab);
    void select_function(int out);
    void select_divider();
    void function_change(int out, int index);
    void divider_change(int index);
    void refresh();

    std::int64_t last_read_ = 0;
    bool list_ready_ = false;
};

Vpage* KX1output_make(const _Page_Node* node, int image);
// The page shown for an image, or null.
KX1output_page* KX1output_of(int image);
