#pragma once
// Feedback page: how the drive measures the motor's position (incremental encoder
// with or without halls, halls only, absolute SSI encoder, sensorless, resolver), the
// settings of each kind on its own sheet, the sensor's live state, and the commands
// that start the encoder zeroing and the cogging acquisition and viewer.
#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <memory>
#include <vector>

#include "kx2/pages/Kx2page.h"

using Kx2EditU32 = MemoUpDwx<std::uint32_t>;
using Kx2EditI32 = MemoUpDwx<std::int32_t>;

// A combo box row: caption panel, combo and (for flag words) the word in hexadecimal.
struct KX2fb_combo_row {
    Upanel* panel = nullptr;
    QComboBox* combo = nullptr;
    QLabel* hex = nullptr;
};

// The bar above a sheet: zeroing button (sheets 1 and 3), cogging acquisition and data
// buttons and the cogging-compensation check box.
struct KX2fb_cog_bar {
    QFrame* bar = nullptr;
    QPushButton* zero = nullptr;
    QPushButton* acquire = nullptr;
    QPushButton* data = nullptr;
    KX2page_on_off check;
};

class TKX2Frame_mot_feedback : public TKX2Frame_page {
public:
    explicit TKX2Frame_mot_feedback(int image);

    void on_show() override;
    void on_texts() override;
    void show_edit_state(std::uint8_t edit_state) override;
    // Captions first, then values, then (image 0) the edit state.
    void refresh_all() override { refresh_texts_first(); }

    Upanel* Panel_motor_type = nullptr;
    QLabel* Panel_motor_type_dat = nullptr;
    QGroupBox* GroupBox_feedback_selection = nullptr;
    KX2fb_combo_row feedback_type;  // Panel_feedback_type, ComboBox_feedback_type
    QStackedWidget* PageControl_feedback_type = nullptr;
    QWidget* sheet[6] = {};
    KX2page_on_off reverse;  // Panel1: CheckBox_feedback_reverse

    // Sheet 0, encoder without halls.
    KX2fb_cog_bar cog0;
    std::unique_ptr<Kx2EditU32> pulses0;  // FlowPanel_encoder_imp_increment_only
    Upanel* Panel_resolution0 = nullptr;
    QLabel* Panel_resolution0_dat = nullptr;
    KX2fb_combo_row phasing;  // ComboBox_modo_fasa_mot_enc
    Upanel* Panel_encoder_autofasa = nullptr;
    QLabel* Panel_encoder_autofasa_dat = nullptr;
    QPushButton* BitBtn_reset_encoder_autofasa = nullptr;
    KX2fb_combo_row input_no_hall;  // ComboBox_enc_type_input_no_hall

    // Sheet 1, encoder with halls.
    KX2fb_cog_bar cog1;
    std::unique_ptr<Kx2EditU32> pulses1;  // FlowPanel_encoder_imp_increment_and_halls
    Upanel* Panel_resolution1 = nullptr;
    QLabel* Panel_resolution1_dat = nullptr;
    Kx2Edit* offset1 = nullptr;  // FlowPanel_encoder_offset_increment_and_halls
    KX2fb_combo_row input_hall;  // ComboBox_enc_type_input_hall
    QLabel* Image_encoder_and_hall = nullptr;
    Upanel* Panel_encoder_and_hall_indice_hall = nullptr;
    QTableWidget* StringGrid_encoder_and_hall_indice_hall = nullptr;
    QLabel* Panel_encoder_and_hall_indice_hall_dat = nullptr;
    Upanel* Panel_angolo_elettrico = nullptr;
    QLabel* Panel_angolo_elettrico_dat = nullptr;

    // Sheet 2, halls only.
    QFrame* ToolBar_azzera_only_hall = nullptr;
    QPushButton* BitBtn_azzera_encoder_only_hall = nullptr;
    Kx2Edit* offset2 = nullptr;  // FlowPanel_encoder_offset_only_halls
    QLabel* Image_hall_only = nullptr;
    QGroupBox* GroupBox_indice_hall = nullptr;
    QTableWidget* StringGrid_encoder_hall_only = nullptr;
    QLabel* Panel_hall_only_dat = nullptr;

    // Sheet 3, SSI encoder.
    KX2fb_cog_bar cog3;
    Kx2Edit* single_turn = nullptr;  // FlowPanel_encoder_bit_single_turn
    Kx2Edit* multi_turn = nullptr;   // FlowPanel_encoder_bit_multi_turn
    Kx2Edit* offset3 = nullptr;      // FlowPanel_encoder_offset_serial_ssi
    QGroupBox* GroupBox_offset_applicazione = nullptr;
    Upanel* Panel_pos_encoder_mis_str = nullptr;
    QLabel* Panel_pos_encoder_mis_dat = nullptr;
    std::unique_ptr<Kx2EditI32> app_offset;  // FlowPanel_offset_multigiro
    QPushButton* home = nullptr;             // image 0 only

    // Sheet 4, sensorless.
    QTabWidget* PageControl_klm = nullptr;
    QWidget* TabSheet_covar_noise = nullptr;
    QWidget* TabSheet_parametri_start = nullptr;
    QWidget* TabSheet_impostazioni = nullptr;
    QGroupBox* GroupBox_vel_start = nullptr;
    QGroupBox* GroupBox_cor_start = nullptr;
    QGroupBox* GroupBox_impostazioni = nullptr;
    Kx2Edit* klm[12] = {};       // 520, 522, 524, 526, 530, 532, 536, 538, 540, 544, 542, 534
    KX2fb_combo_row zero_cross;  // ComboBox_zero_cross, Panel_par_cm_klm_zero_cross

    // Sheet 5, resolver.
    KX2fb_cog_bar cog5;              // BitBtn10, BitBtn11
    Kx2Edit* offset5 = nullptr;      // FlowPanel_resolver_offset
    KX2fb_combo_row enc_resolution;  // ComboBox_resolv_enc_resolution
    KX2fb_combo_row pos_resolution;  // ComboBox_resolv_pos_resolution
    KX2fb_combo_row pole_pairs;      // ComboBox_resolver_cp
    KX2page_on_off reverse_sim;      // CheckBox_reverse_enc_simulato
    QGroupBox* GroupBox_resolver_setup = nullptr;
    Kx2Edit* resolver[3] = {};  // 60, 62, 64
    Upanel* Panel_res_posx_str = nullptr;
    QLabel* Panel_res_posx_dat = nullptr;
    QLabel* Panel_res_posx_dat_deg = nullptr;
    QGroupBox* GroupBox_resolver_stato = nullptr;
    QTableWidget* StringGrid_resolver_stato = nullptr;

    QTimer* Timer_chk = nullptr;
    std::vector<QLabel*> flag_panels;  // every Panel_par_mot_flg panel (word 216)

    // The edit bound to the u16 field at an image offset (null when the page has none).
    Kx2Edit* edit_at(std::size_t offset) const;

    void ComboBox_feedback_typeChange();
    void ComboBox_enc_typeChange(QComboBox* combo);
    void ComboBox_modo_fasa_mot_encChange();
    void ComboBox_resolv_pos_resolutionChange();
    void ComboBox_resolv_enc_resolutionChange();
    void ComboBox_resolver_cpChange();
    void ComboBox_zero_crossChange();
    void CheckBox_feedback_reverseClick();
    void CheckBox_cogging_compensaClick(KX2page_on_off& box);
    void CheckBox_reverse_enc_simulatoClick();
    void BitBtn_reset_encoder_autofasaClick();
    void BitBtn_azzeraClick();
    void BitBtn_cmp_cogClick();
    void BitBtn_cog_datClick();
    void TabSheet_show(int sheet);
    void Timer_comTimer();
    void Timer_chkTimer();
};

// Redisplays only the offset edit of the halls-only sheet (the encoder zeroing changes
// the offset while it runs).
void KX2mot_feedback_show_hall_offset(int image);
// Redraws the hall discs, grids and panels of the image-0 frame when the hall code,
// the electrical angle or the hall offset changed.
void KX2mot_feedback_show_hall_state(TKX2Frame_mot_feedback* frame);

TKX2Frame_mot_feedback* KX2mot_feedback_frame(int image);
// The object list the next poll asks for (by fieldbus set, feedback type and, for the
// sensorless type, the visible sub-sheet); null when nothing is polled.
const _Obj_Item* KX2mot_feedback_poll_list(std::uint16_t* count);
