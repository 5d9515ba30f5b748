#pragma once
// Position loop page: the position regulator's gain, the sensor that closes the
// position loop (the motor's own feedback or an external encoder, SSI encoder or
// resolver) with its settings, the gear ratio between the external sensor and the
// motor, the end-position mode, the position-control diagram that follows them, the
// two measured positions and the resolver state.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "kx2/pages/Kx2page.h"
#include "platform/Uimage.h"

using Kx2Edit32 = MemoUpDwx<std::uint32_t>;

class TKX2Frame_pid_pos : public TKX2Frame_page {
public:
    explicit TKX2Frame_pid_pos(int image);

    void on_show() override;
    void on_texts() override;
    void show_edit_state(std::uint8_t edit_state) override;

    Kx2Edit* kp = nullptr;           // FlowPanel_PID_kp_pos
    Kx2Edit* single_turn = nullptr;  // FlowPanel_encoder_bit_single_turn
    Kx2Edit* multi_turn = nullptr;   // FlowPanel_encoder_bit_multi_turn
    std::unique_ptr<Kx2Edit32> pulses, gear_num, gear_den;

    QGroupBox* GroupBox_feedback_position_loop = nullptr;
    Upanel* Panel_type_feedback_pos = nullptr;
    QComboBox* ComboBox_type_feedback_pos = nullptr;
    QFrame* Panel_Image_block_control = nullptr;
    Uimage* Image_block_control = nullptr;
    QFrame* Panel_pos_estern_sensor_par = nullptr;
    QGroupBox* GroupBox_estern_sensor = nullptr;
    QTabWidget* PageControl_pos_ext_sensor = nullptr;
    QWidget* TabSheet_pos_ext_encoder = nullptr;
    QWidget* TabSheet_pos_ext_encod_SSI = nullptr;
    QWidget* TabSheet_pos_ext_resolv = nullptr;
    Upanel* Panel_enc_rif_freq_mode = nullptr;
    QComboBox* ComboBox_encder_freq_mode = nullptr;
    QLabel* Panel_par_cm_vel_flg_dat_freq_modo = nullptr;
    QLabel* Panel_encoder_risoluzione_giro_dat = nullptr;
    Upanel* Panel_enc_type_input_hall = nullptr;
    QComboBox* ComboBox_enc_type_input_hall = nullptr;
    QLabel* Panel_par_mot_flg_enc_type_input_hall = nullptr;
    QPushButton* BitBtn_resolver_setting = nullptr;
    QPushButton* BitBtn_reset_resolver = nullptr;
    Upanel* Panel_resolv_stato_str = nullptr;
    QLabel* Panel_resolv_stato_dat = nullptr;
    Upanel* Panel_resolver_cp = nullptr;
    QComboBox* ComboBox_resolver_cp = nullptr;
    Upanel* Panel_resolv_pos_resolution = nullptr;
    QComboBox* ComboBox_resolv_pos_resolution = nullptr;
    QLabel* Panel_par_mot_flg_resolv_pos_resolution = nullptr;
    Upanel* Panel_mode_end_quota = nullptr;
    QComboBox* ComboBox_mode_end_quota = nullptr;
    QLabel* Panel_flgx_mode_end_quota = nullptr;
    QGroupBox* GroupBox_gear_ratio_sensor_external = nullptr;
    Upanel* Panel_pos_mis_mot_str = nullptr;
    QLabel* Panel_pos_mis_mot_dat = nullptr;
    Upanel* Panel_pos_mis_ext_str = nullptr;
    QLabel* Panel_pos_mis_ext_dat = nullptr;
    QTimer* Timer_chk = nullptr;

    // State kept between calls.
    std::uint16_t freq_mode_shown = 0;
    std::uint32_t pulses_shown = 0;
    unsigned pos_mode = 255, pos_mode_laid = 255;
    std::uint8_t flag = 0;
    // Inputs of the last drawing of the diagram.
    struct Drawn {
        std::uint8_t flag = 0;
        std::uint16_t kp = 0;
        std::uint8_t feedback_low = 0;
        QString feedback_text;
        unsigned pos_mode = 255;
        std::uint32_t num = 0, den = 0;
    } drawn;
    std::uint16_t resolver_shown = 0;
    // How often the diagram was drawn.
    unsigned draws = 0;

    void Timer_comTimer();
    void Timer_chkTimer();
    void ComboBox_type_feedback_posChange();
    void ComboBox_enc_retroaz_freq_modeChange();
    void ComboBox_mode_end_quotaChange();
    void ComboBox_enc_type_input_hallChange();
    void ComboBox_resolver_cpChange();
    void ComboBox_resolv_pos_resolutionChange();
    void TabSheet_pos_ext_encoderShow();
    void TabSheet_pos_ext_encod_SSIShow();
    void BitBtn_reset_resolverClick();
    void BitBtn_resolver_settingClick();

    // Fits Panel_frm and the frame to the rows shown.
    void fit();
};

// The page shown for an image index, or null.
TKX2Frame_pid_pos* KX2pid_pos_frame(int image);

// Shows or hides the external-sensor settings by the position feedback source (word
// 1510) and the end-position row by the positioning mode; returns the diagram flag.
std::uint8_t KX2pid_pos_layout(TKX2Frame_pid_pos* f, int image, unsigned mode);
// Whether the diagram shows the external path: 0 when the source is the device the
// motor's feedback already uses (or, in gear and cam modes, the reference encoder).
std::uint8_t KX2pid_pos_sensor_flag(int image, unsigned mode);

// What the page asks of the main window, which sits above the pages; filled while it
// exists, null otherwise.
struct _Kx2_Pid_Pos_Hooks {
    // The main window's live speed and position values are shown again from scratch.
    void (*invalidate_live_values)() = nullptr;
};
extern _Kx2_Pid_Pos_Hooks KX2pid_pos_hooks;

// The object list the page polls (19 entries without fieldbus or with Modbus, 14 with
// the others) and its length.
const _Obj_Item* KX2pid_pos_poll_list(std::uint16_t* count);
