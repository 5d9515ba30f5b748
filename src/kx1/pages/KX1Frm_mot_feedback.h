#pragma once
// KX1 feedback page: the feedback type (incremental encoder without or with halls,
// halls only, SSI encoder, sensorless) with the settings of each type on its own sheet,
// the live hall state, electrical angle, encoder position and autophasing, and the
// buttons of the encoder zeroing, the cogging acquisition and the cogging viewer.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <cstdint>

#include "controls/Descpage.h"

class Upanel;

// A check box of one bit of the motor flags with its on/off panel and the word in hex.
struct KX1fb_flag_box {
    QCheckBox* box = nullptr;
    QLabel* on_off = nullptr;
    QLabel* hex = nullptr;
};

// The bar of a sheet: zeroing button (sheets 1 and 3), acquisition and data buttons and
// the cogging-compensation check box.
struct KX1fb_cog_bar {
    QWidget* bar = nullptr;
    QPushButton* zero = nullptr;
    QPushButton* acquire = nullptr;
    QPushButton* data = nullptr;
    KX1fb_flag_box check;
};

// A combo row: caption panel, combo and (for the flags word) the word in hex.
struct KX1fb_combo_row {
    Upanel* panel = nullptr;
    QComboBox* combo = nullptr;
    QLabel* hex = nullptr;
};

class TKX1Frame_mot_feedback : public Descpage {
public:
    explicit TKX1Frame_mot_feedback(int image);
    ~TKX1Frame_mot_feedback() override;

    Upanel* Panel_motor_type = nullptr;
    QLabel* Panel_motor_type_dat = nullptr;
    KX1fb_combo_row feedback_type;  // Panel_feedback_type, ComboBox_feedback_type
    KX1fb_flag_box reverse;         // CheckBox_feedback_reverse
    QTabWidget* PageControl_feedback_type = nullptr;

    // Sheet 0.
    KX1fb_cog_bar cog0;
    Upanel* Panel_resolution0 = nullptr;  // Panel_encoder_risoluzione_giro_increment_only
    QLabel* Panel_resolution0_dat = nullptr;
    KX1fb_combo_row phasing;        // ComboBox_modo_fasa_mot_enc
    KX1fb_combo_row input_no_hall;  // ComboBox_enc_type_input_no_hall
    Upanel* Panel_encoder_autofasa = nullptr;
    QLabel* Panel_encoder_autofasa_dat = nullptr;
    QPushButton* BitBtn_reset_encoder_autofasa = nullptr;

    // Sheet 1.
    KX1fb_cog_bar cog1;  // zero: BitBtn_azzera_encoder_and_hall
    Upanel* Panel_resolution1 = nullptr;
    QLabel* Panel_resolution1_dat = nullptr;
    KX1fb_combo_row input_hall;  // ComboBox_enc_type_input_hall
    QLabel* Image_encoder_and_hall = nullptr;
    Upanel* Panel_encoder_and_hall_indice_hall = nullptr;
    QLabel* Panel_encoder_and_hall_indice_hall_dat = nullptr;
    QTableWidget* StringGrid_encoder_and_hall_indice_hall = nullptr;
    Upanel* Panel_angolo_elettrico = nullptr;
    QLabel* Panel_angolo_elettrico_dat = nullptr;

    // Sheet 2.
    QWidget* ToolBar_azzera_only_hall = nullptr;
    QPushButton* BitBtn_azzera_encoder_only_hall = nullptr;
    QLabel* Image_hall_only = nullptr;
    QGroupBox* GroupBox_indice_hall = nullptr;
    QTableWidget* StringGrid_encoder_hall_only = nullptr;
    QLabel* Panel_hall_only_dat = nullptr;

    // Sheet 3.
    KX1fb_cog_bar cog3;  // zero: BitBtn_azzera_encoder_SSI
    Upanel* Panel_pos_encoder_mis_str = nullptr;
    QLabel* Panel_pos_encoder_mis_dat = nullptr;
    QPushButton* home = nullptr;  // image 0 only

    // Sheet 4.
    QTabWidget* PageControl_klm = nullptr;
    KX1fb_combo_row zero_cross;  // ComboBox_zero_cross, Panel_par_cm_klm_zero_cross

    QTimer* Timer_chk = nullptr;

    // The numeric edits (null when the page has none of that field).
    MemoUpDwx<std::uint32_t>* pulses_edit(int sheet) const;
    MemoUpDwx<std::uint16_t>* edit16(std::size_t offset, int nth = 0) const;
    MemoUpDwx<std::int32_t>* app_offset_edit() const;

    void ComboBox_feedback_typeChange();
    void CheckBox_feedback_reverseClick();
    void ComboBox_modo_fasa_mot_encChange();
    void ComboBox_enc_typeChange(QComboBox* combo);
    void CheckBox_cogging_compensaClick(KX1fb_flag_box& box);
    void ComboBox_zero_crossChange();
    void BitBtn_reset_encoder_autofasaClick();
    void home_click();
    void BitBtn_azzeraClick(bool absolute);
    void BitBtn_cmp_cogClick();
    void BitBtn_cog_datClick();
    void Timer_chkTimer();

    // One refresh from the polled values and one hall refresh (the steps of the tick).
    void refresh();
    void refresh_hall();
    // The object list the next poll asks for; null when nothing is polled.
    _Kx1_Obj_Item* poll_list(std::uint8_t* count) const;
    // Redisplays the offset edits of the hall sheets.
    void show_offsets();

protected:
    void on_show() override;
    void on_texts() override;
    void on_edit_state(std::uint8_t edit_state) override;
    void on_tick() override;
    bool row_visible(int row) const override;

private:
    void show_type();
    void show_flags();
    void show_resolution(std::uint32_t pulses);
    void show_autophasing();
    void set_captions();
    void set_flag_bits(unsigned bit, unsigned count, unsigned value);
};

Vpage* KX1mot_feedback_make(const _Page_Node* node, int image);
TKX1Frame_mot_feedback* KX1mot_feedback_frame(int image);
// The page's public refresh: other windows call it after they changed feedback fields
// of image 0 in the drive; nothing while the page is not shown.
void KX1mot_feedback_show_values(int image);
// The offset edits of the hall sheets (the zeroing wizard changes the offset).
void KX1mot_feedback_show_hall_offset(int image);
