#pragma once
// The KX1 motor-data window: one 60-byte motor section, the motor working copy, edited
// apart from any parameter image (nominal data, poles, pole pitch, feedback with its
// encoder settings and, in a small dialog, the current-loop gains); it opens and saves
// motor files and sends the set to the connected drive.
//
// The main window fills the working copy (defaults or a motor file), copies it into
// the reference copy, then shows the window modally and deletes it. The working copy
// outlives the window.
#include <QDialog>
#include <cstdint>

#include "core/Messaggi.h"
#include "kx1/files/Kx1files.h"
#include "kx1/files/KX1filewin.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class Uimage;
class Upanel;
struct _Stb_Cell;
template <class T>
class MemoUpDwx;

// The motor working copy and its reference (the copy as last loaded, defaulted or
// saved), both in the PC's byte order.
extern _Kx1_Mot KX1mot_work;
extern _Kx1_Mot KX1mot_ref;
// The default motor section into a working copy (the other bits of its flag word kept).
void KX1lmot_default_data(_Kx1_Mot& m);

// Texts of the motor's feedback settings, which the drive's feedback page shows too: the
// motor types, the feedback types and the captions of the feedback selection, encoder
// input, reverse, cogging compensation and application offset.
extern Msg3 KX1mot_types[3], KX1mot_feedbacks[5];
extern Msg3 KX1mot_feedback_sel, KX1mot_enc_input, KX1mot_reverse, KX1mot_cogging, KX1mot_app_offset;

class TKX1Form_PID_corrente : public KX1first_show<QDialog> {
    Q_OBJECT
public:
    explicit TKX1Form_PID_corrente(QWidget* owner);
    ~TKX1Form_PID_corrente() override;

    QGroupBox* GroupBox_PID_corr;
    Upanel* FlowPanel_PID_corr_kp;
    Upanel* FlowPanel_PID_corr_ki;
    Upanel* FlowPanel_PID_corr_kd;
    QPushButton* BitBtn_chiudi;
    MemoUpDwx<std::uint16_t>* edit[3] = {};

    void FormShow() override;
};

class TKX1Form_load_motor : public KX1file_window<QDialog> {
    Q_OBJECT
public:
    explicit TKX1Form_load_motor(QWidget* owner);
    ~TKX1Form_load_motor() override;

    QMenuBar* MainMenu;
    QAction* Menu_Nuovo;
    QAction* Menu_Open;
    QAction* Menu_Save;
    QAction* Menu_Save_as;
    QAction* Menu_Chiudi;
    QMenu* Menu_PID_Corrente;
    QAction* Menu_Visualizza;
    QPushButton* BitBtn_open_dati_motor_def;
    QPushButton* BitBtn_load_dati_motor;
    QPushButton* BitBtn_salva_dati_motor;
    QPushButton* BitBtn_invia;

    QGroupBox* GroupBox_dati_motore;
    Upanel* Panel_motor_type;
    QComboBox* ComboBox_motor_type;
    Upanel* FlowPanel_vel_nom;
    Upanel* FlowPanel_corr_nom;
    Upanel* FlowPanel_corr_picco;
    Upanel* FlowPanel_corr_stallo;
    Upanel* FlowPanel_volt_nom;
    Upanel* Panel_poli_motore;
    QComboBox* ComboBox_poli_motore_rotativo;
    QLabel* Panel_poli_motore_linear;
    Upanel* FlowPanel_resist_fase;
    Upanel* FlowPanel_indutt_sincrona;
    Upanel* FlowPanel_I2t_time;
    Upanel* FlowPanel_passo_polare;

    QGroupBox* GroupBox_feedback_selection;
    Upanel* Panel_feedback;
    QComboBox* ComboBox_feedback_type;
    QCheckBox* CheckBox_feedback_reverse;
    QLabel* Panel_feedback_reverse_on_off;
    QLabel* Panel_par_mot_flg_dat_feedback_reverse;
    QStackedWidget* PageControl_feedback_type;  // one page per feedback type, no tabs
    // page 0: incremental encoder without Halls
    Upanel* FlowPanel_encoder_imp_increment_only;
    Upanel* Panel_risoluzione_increment_only;
    QLabel* Panel_encoder_risoluzione_giro_dat_increment_only;
    Upanel* Panel_enc_type_input_no_hall;
    QComboBox* ComboBox_enc_type_input_no_hall;
    QLabel* Panel_par_mot_flg_enc_type_input_no_hall;
    QCheckBox* CheckBox_cogging_compensa_encoder_only;
    QLabel* Panel_cogging_encoder_only_on_off;
    QLabel* Panel_par_mot_flg_dat_cogging_compensa_encoder_only;
    // page 1: incremental encoder with Halls
    Upanel* FlowPanel_encoder_imp_increment_and_halls;
    Upanel* Panel_risoluzione_increment_and_halls;
    QLabel* Panel_encoder_risoluzione_giro_dat_increment_and_halls;
    Upanel* FlowPanel_encoder_offset_increment_and_halls;
    Upanel* Panel_enc_type_input_hall;
    QComboBox* ComboBox_enc_type_input_hall;
    QLabel* Panel_par_mot_flg_enc_type_input_hall;
    QCheckBox* CheckBox_cogging_compensa_encoder_and_hall;
    QLabel* Panel_cogging_encoder_and_hall_on_off;
    QLabel* Panel_par_mot_flg_dat_cogging_compensa_encoder_and_hall;
    // page 3: SSI encoder
    Upanel* FlowPanel_encoder_offset_serial_ssi;
    Upanel* FlowPanel_encoder_bit_single_turn;
    Upanel* FlowPanel_encoder_bit_multi_turn;
    Upanel* FlowPanel_offset_multigiro;
    QCheckBox* CheckBox_cogging_compensa_SSI;
    QLabel* Panel_cogging_SSI_on_off;
    QLabel* Panel_par_mot_flg_dat_cogging_compensa_SSI;

    QWidget* Panel_Load_dat_MOTSBar;
    QTimer* Timer_run;  // 50 ms
    QTimer* Timer_chk;  // 50 ms, started by the turn-bit check

    // The sixteen edits, in the order of their rows.
    MemoUpDwx<std::uint16_t>* edit_vel_nom = nullptr;
    MemoUpDwx<std::uint16_t>* edit_corr_nom = nullptr;
    MemoUpDwx<std::uint16_t>* edit_corr_picco = nullptr;
    MemoUpDwx<std::uint16_t>* edit_corr_stallo = nullptr;
    MemoUpDwx<std::uint16_t>* edit_volt_nom = nullptr;
    MemoUpDwx<std::uint16_t>* edit_resist_fase = nullptr;
    MemoUpDwx<std::uint16_t>* edit_indutt_sincrona = nullptr;
    MemoUpDwx<std::uint16_t>* edit_I2t_time = nullptr;
    MemoUpDwx<std::uint32_t>* edit_passo_polare = nullptr;
    MemoUpDwx<std::uint32_t>* edit_imp_increment_only = nullptr;
    MemoUpDwx<std::uint32_t>* edit_imp_increment_and_halls = nullptr;
    MemoUpDwx<std::uint16_t>* edit_offset_increment_and_halls = nullptr;
    MemoUpDwx<std::uint16_t>* edit_offset_serial_ssi = nullptr;
    MemoUpDwx<std::uint16_t>* edit_bit_single_turn = nullptr;
    MemoUpDwx<std::uint16_t>* edit_bit_multi_turn = nullptr;
    MemoUpDwx<std::int32_t>* edit_offset_multigiro = nullptr;

    bool filling = false;  // the controls are being filled: the change handlers do nothing

    void FormShow() override;
    bool FormClose() override;
    void Timer_runTimer();
    void Timer_chkTimer();
    void BitBtn_open_dati_motor_defClick();
    void BitBtn_load_dati_motorClick();
    void BitBtn_salva_dati_motorClick();
    void Menu_Save_asClick();
    void BitBtn_inviaClick();
    void Menu_VisualizzaClick();
    void ComboBox_motor_typeChange();
    void ComboBox_poli_motore_rotativoChange();
    void ComboBox_feedback_typeChange();
    void CheckBox_feedback_reverseClick();
    void CheckBox_coggingClick(QCheckBox* box);
    void ComboBox_enc_typeChange(QComboBox* combo);

private:
    void create_edits();
    void delete_edits();
};

// Set while the window exists.
extern TKX1Form_load_motor* KX1Form_load_motor;

void KX1lmot_show_values();
void KX1lmot_show_feedback();
void KX1lmot_show_motor_type();
void KX1lmot_show_flags();
void KX1lmot_set_texts();
// The save question (Yes/No/Cancel): UI_ID_NO when nothing changed; Cancel also when
// Yes found no file written, so that the edits are neither written nor forgotten.
int KX1lmot_ask_save();
void KX1lmot_reset_modified();
void KX1lmot_check_modified();
// Send is enabled while a compatible drive answers and is not powered.
void KX1lmot_update_send_button();
void KX1lmot_draw_modified(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX1lmot_draw_file_name(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
