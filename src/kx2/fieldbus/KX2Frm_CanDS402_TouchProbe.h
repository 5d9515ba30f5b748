#pragma once
// DS402 touch probe page (CANopen and EtherCAT): the bits of the touch-probe function
// word 60B8h for probes 1 and 2, the live status word drawn bit by bit and the four
// captured positions.
#include <QCheckBox>

#include "controls/Descpage.h"
#include "controls/Utxgraph.h"
#include "kx2/fieldbus/Kx2fbrows.h"
#include "platform/Ucontrols.h"
#include "platform/Uimage.h"

class TKX2Frame_CanDS402_TouchProbe : public Descpage {
public:
    explicit TKX2Frame_CanDS402_TouchProbe(int image);

    // Check boxes of bits 0, 4, 5, 8, 12, 13 of 60B8h with their on/off panels.
    static constexpr unsigned CHECK_BITS[6] = {0, 4, 5, 8, 12, 13};
    QCheckBox* checks[6] = {};
    QLabel* on_offs[6] = {};
    Upanel* check_rows[6] = {};
    // Trigger source of probe 1 / 2 (bits 2 and 10).
    Kx2fb_combo* setting[2] = {};
    QGroupBox* GroupBox_touch_probe_n[2] = {};
    QGroupBox* GroupBox_touch_probe_position[2] = {};
    Upanel* Panel_trigger_mode[2] = {};
    QLabel* Panel_trigger_mode_dat[2] = {};
    Upanel* Panel_touch_probe_function_str = nullptr;
    QLabel* Panel_touch_probe_function_dat = nullptr;
    Upanel* Panel_touch_probe_status_str = nullptr;
    QLabel* Panel_touch_probe_status_dat = nullptr;
    Uimage* Image_touch_probe_status = nullptr;
    // Positions 60BAh .. 60BDh.
    Upanel* Panel_pos_str[4] = {};
    QLabel* Panel_pos_dat[4] = {};
    // The status word last drawn, and whether it was drawn online.
    std::uint16_t shown_status = 0;
    bool shown_online = false;
    bool live = false;

    void CheckBoxClick(unsigned k);
    void ComboBox_settingChange(unsigned probe);

protected:
    // A touch-probe page of another profile with the same bit layout: its description
    // (name, dictionary class and fieldbus types; the title group "GroupBox_touch_probe",
    // 660 x 400) and its function word at `function_offset`. The object list is the
    // function word, the status and the four positions.
    TKX2Frame_CanDS402_TouchProbe(int image, const Pagedesc& desc, std::size_t function_offset);

    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;

private:
    std::size_t off_function;
    Kx2fb_combo setting_combo[2];
    void show_function();
    void draw_status(std::uint16_t word, bool online);
};

// The status-bit names of the drawing (16 records).
extern const _Bit_Name KX2ds402_probe_bits[16];

// Factory of the page's tree node.
Vpage* KX2can_touch_make(const _Page_Node* node, int image);
