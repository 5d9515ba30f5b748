#pragma once
// Motor data editor: prepares the motor section of a KX2 drive offline in the working
// motor block (image bytes 196..1279), opens and saves motor files (.mot), and sends
// the whole block to the drive. Nothing reaches the drive while the user edits.
//
// The main window fills the working motor block (defaults or a file), copies it into
// the saved motor block, sets or clears the current motor file name, then creates the
// editor, shows it modally and deletes it.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "controls/MemoUpDwx.h"
#include "core/Stbarx.h"

constexpr std::size_t KX2MOTOR_BLOCK_START = 196;
constexpr std::size_t KX2MOTOR_BLOCK_SIZE = 1084;
constexpr std::size_t KX2MOTOR_FILE_SIZE = 1112;

class TKX2Form_load_motor : public QDialog {
public:
    explicit TKX2Form_load_motor(QWidget* owner);
    ~TKX2Form_load_motor() override;

    QMenuBar* MainMenu_Motor = nullptr;
    QAction* Menu_Nuovo = nullptr;
    QAction* Menu_Apri = nullptr;
    QAction* Menu_Save = nullptr;
    QAction* Menu_Save_as = nullptr;
    QAction* Menu_Chiudi = nullptr;
    QAction* Menu_Visualizza = nullptr;
    QPushButton* BitBtn_open_dati_motor_def = nullptr;
    QPushButton* BitBtn_load_dati_motor = nullptr;
    QPushButton* BitBtn_salva_dati_motor = nullptr;
    QPushButton* BitBtn_invia = nullptr;

    QGroupBox* GroupBox_dati_motore = nullptr;
    Upanel* Panel_motor_type = nullptr;
    QComboBox* ComboBox_motor_type = nullptr;
    QTabWidget* PageControl_mot = nullptr;
    QWidget* TabSheet_set_dati_I = nullptr;
    QWidget* TabSheet_set_dati_II = nullptr;
    Upanel* Panel_poli_motore = nullptr;
    QComboBox* ComboBox_poli_motore_rotativo = nullptr;
    QLabel* Panel_poli_motore_linear = nullptr;
    QWidget* Panel_async_par_cm = nullptr;
    QGroupBox* GroupBox_salti_frequenza = nullptr;
    QTabWidget* PageControl_asincrono = nullptr;
    QWidget* TabSheet_Asincrono_FOC = nullptr;
    QWidget* TabSheet_Asincrono_V_Hz = nullptr;

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox_feedback_selection = nullptr;
    Upanel* Panel_feedback = nullptr;
    QComboBox* ComboBox_feedback_type = nullptr;
    QCheckBox* CheckBox_feedback_reverse = nullptr;
    QLabel* Panel_feedback_reverse_on_off = nullptr;
    QTabWidget* PageControl_feedback_type = nullptr;
    QLabel* Panel_encoder_risoluzione_giro_dat_increment_only = nullptr;
    QLabel* Panel_encoder_risoluzione_giro_dat_increment_and_halls = nullptr;
    Upanel* Panel_encoder_risoluzione_giro_increment_only = nullptr;
    Upanel* Panel_encoder_risoluzione_giro_increment_and_halls = nullptr;
    QTabWidget* PageControl_klm = nullptr;
    QWidget* TabSheet_covar_noise = nullptr;
    QWidget* TabSheet_parametri_start = nullptr;
    QWidget* TabSheet_impostazioni = nullptr;
    QGroupBox* GroupBox_start_current = nullptr;
    QGroupBox* GroupBox_start_speed = nullptr;
    QGroupBox* GroupBox_impostazioni = nullptr;
    Upanel* Panel_zero_cross = nullptr;
    QComboBox* ComboBox_zero_cross = nullptr;
    Upanel* Panel_resolv_pos_resolution = nullptr;
    QComboBox* ComboBox_resolv_pos_resolution = nullptr;
    Upanel* Panel_resolv_enc_resolution = nullptr;
    QComboBox* ComboBox_resolv_enc_resolution = nullptr;
    QCheckBox* CheckBox_reverse_enc_simulato = nullptr;
    QLabel* Panel_reverse_enc_simulato_on_off = nullptr;
    QLabel* Panel_par_mot_flg_dat_feedback_reverse = nullptr;
    QLabel* Panel_par_mot_flg_resolv_pos_resolution = nullptr;
    QLabel* Panel_par_mot_flg_resolv_enc_resolution = nullptr;
    QLabel* Panel_par_mot_flg_reverse_enc_simulato = nullptr;

    QWidget* Panel_Load_dat_MOTSBar = nullptr;
    QTimer* Timer_run = nullptr;
    QTimer* Timer_chk = nullptr;

    // The numeric edits, created by FormShow.
    std::vector<std::unique_ptr<MemoUpDwx<std::uint16_t>>> edits;
    std::vector<std::unique_ptr<MemoUpDwx<std::uint32_t>>> edits32;
    std::unique_ptr<MemoUpDwx<std::int32_t>> offset_multigiro;

    // The edit bound to the block field at an image offset (first one for shared fields).
    MemoUpDwx<std::uint16_t>* edit_at(std::size_t offset) const;
    MemoUpDwx<std::uint32_t>* edit32_at(std::size_t offset, int which = 0) const;
    Upanel* row(const char* name) const;

    void FormShow();
    void Timer_runTimer();
    void Timer_chkTimer();
    void BitBtn_open_dati_motor_defClick();
    void BitBtn_load_dati_motorClick();
    void BitBtn_salva_dati_motorClick();
    void Menu_Save_asClick();
    void Menu_ChiudiClick();
    void Menu_VisualizzaClick();
    void BitBtn_inviaClick();
    void ComboBox_motor_typeChange();
    void ComboBox_poli_motore_rotativoChange();
    void ComboBox_feedback_typeChange();
    void CheckBox_feedback_reverseClick();
    void ComboBox_resolv_pos_resolutionChange();
    void ComboBox_resolv_enc_resolutionChange();
    void CheckBox_reverse_enc_simulatoClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    std::unique_ptr<Stbarx> stb_;
    bool shown_ = false;
    bool closed_ = false;
    void form_close();
};

// The editor while it is open, else null.
TKX2Form_load_motor* KX2motor_editor();
// Whether the working block differs from the saved one since the last mark.
bool KX2motor_changed();

// Opens the editor on the working motor block, modally (the main window's motor
// commands), then redisplays the current page.
void KX2motor_run_editor(QWidget* owner);

// Reads a motor file into a buffer of `size` bytes: true when the file is exactly a
// motor file's size and all its bytes XOR to 0; version = file bytes 17 and 18.
bool KX2motor_read(const QString& name, std::uint8_t* buffer, std::size_t size, std::uint8_t version[2]);
// Verifies a motor file against the current drive identification and loads its motor
// block; shows the reason of a refusal and returns false then (the block unchanged).
bool KX2motor_open_file(QWidget* parent, const QString& name, std::uint8_t* block);
// Completion of the send: the block is in the drive's image and its stored copy.
void KX2motor_send_done();
void KX2motor_mark_saved();
void KX2motor_draw_changed_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX2motor_draw_file_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);

// Current-loop gains of the working motor block.
class TKX2Form_PID_corrente : public QDialog {
public:
    explicit TKX2Form_PID_corrente(QWidget* owner);
    ~TKX2Form_PID_corrente() override;
    QGroupBox* GroupBox_PID_corr = nullptr;
    Upanel* FlowPanel_PID_corr_kp = nullptr;
    Upanel* FlowPanel_PID_corr_ki = nullptr;
    Upanel* FlowPanel_PID_corr_kd = nullptr;
    QPushButton* BitBtn_chiudi = nullptr;
    std::unique_ptr<MemoUpDwx<std::uint16_t>> kp, ki, kd;
};
