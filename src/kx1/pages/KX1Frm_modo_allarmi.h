#pragma once
// KX1 alarm mode page: how the drive reacts to over-voltage, under-voltage, drive I2t
// and secure-disable alarms (bits of the alarm option word), the I2t alarm switch and
// the I2t alarm time.
#include <cstdint>

#include "kx1/pages/KX1Frm_util.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class Upanel;
template <class T>
class MemoUpDwx;

class KX1modo_allarmi_page : public KX1hand_page {
public:
    explicit KX1modo_allarmi_page(int image);
    ~KX1modo_allarmi_page() override;

    void show_values() override;
    void set_texts() override;

    QGroupBox* GroupBox_alarm_tensioni = nullptr;
    QGroupBox* GroupBox_alarm_I2t = nullptr;
    QGroupBox* GroupBox_alarm_secure_disable = nullptr;
    // Over-voltage, under-voltage, I2t drive, secure disable: label panel, combo and
    // the panel of the option word in hexadecimal.
    Upanel* Panel_modo_al[4] = {};
    QComboBox* ComboBox_modo_al[4] = {};
    QLabel* Panel_par_cm_var_alflg[5] = {};  // the four above, then the I2t switch
    QCheckBox* CheckBox_enable_alarm_i2t = nullptr;
    QLabel* Panel_enable_alarm_i2t_on_off = nullptr;
    Upanel* FlowPanel_time_al_i2t = nullptr;
    MemoUpDwx<std::uint16_t>* edit_time = nullptr;

protected:
    void on_edit_state(std::uint8_t edit_state) override;
    // One tick of the page timer (drive page): copies polled bits and the time, then polls.
    void on_tick() override;

private:
    void show_flags();
    void select_combos();
    void combo_change(int which, int index);
    void i2t_click();
    void refresh();

    std::int64_t last_read_ = 0;
    bool list_ready_ = false;
};

Vpage* KX1modo_allarmi_make(const _Page_Node* node, int image);
// The page shown for an image, or null.
KX1modo_allarmi_page* KX1modo_allarmi_of(int image);
