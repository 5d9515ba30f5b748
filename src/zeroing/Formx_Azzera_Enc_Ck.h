#pragma once
// Settings dialog shown before every encoder zeroing: the motor's nominal current,
// the encoder's resolution (impulses per turn, or single-turn and multi-turn bits)
// and the pole count, with the warning that the rotor must turn freely. Continua is
// released only after the user confirmed the current. Every edit writes its value to
// the drive at once, whichever button then closes the dialog; an edit whose parameter
// the drive refuses in its present state (enabled, fieldbus control) is locked.
// The family record names the image fields, the write and the motor page to refresh.
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <cstdint>

#include "controls/MemoUpDwx.h"
#include "platform/Ucontrols.h"
#include "zeroing/Azzera.h"

class TForm_Azzera_Enc_Ck : public QDialog {
    Q_OBJECT
public:
    TForm_Azzera_Enc_Ck(QWidget* owner, const AzzeraFamily& family);
    ~TForm_Azzera_Enc_Ck() override;

    QGroupBox* GroupBox_impostazioni;
    Upanel* Panel_poli_motore;
    QComboBox* ComboBox_poli_motore_rotativo;
    Upanel* FlowPanel_corr_nom;
    QStackedWidget* PageControl_feedback_type;
    QWidget* TabSheet_mot_feedback_encoder_increment;
    Upanel* FlowPanel_encoder_imp;
    Upanel* Panel_encoder_risoluzione_giro_increment;
    QLabel* Panel_encoder_risoluzione_giro_dat_increment;
    QWidget* TabSheet_mot_feedback_encoder_serial_ssi;
    Upanel* FlowPanel_encoder_bit_single_turn;
    Upanel* FlowPanel_encoder_bit_multi_turn;
    QPushButton* BitBtn_conferma_corrente;
    QGroupBox* GroupBox_attenzione;
    QTextEdit* RichEdit_dialog;
    QWidget* Panel_bottom;
    QPushButton* BitBtn_close;
    QPushButton* BitBtn_continua;
    QTimer* Timer_monitor_seriale;  // 50 ms
    QTimer* Timer_chk;              // 50 ms, started by a refused bit count

    MemoUpDwx<std::uint16_t>* edit_current = nullptr;
    MemoUpDwx<std::uint32_t>* edit_impulses = nullptr;
    MemoUpDwx<std::uint16_t>* edit_single_turn = nullptr;
    MemoUpDwx<std::uint16_t>* edit_multi_turn = nullptr;

    const AzzeraFamily& family;

    void FormCreate();
    void FormShow();
    void FormClose();
    void BitBtn_conferma_correnteClick();
    void BitBtn_closeClick();
    void Timer_monitor_serialeTimer();
    void Timer_chkTimer();

    // The bit-sum message as the dialog shows it in the current language.
    QString bit_sum_message() const;
    // Colours and locks the edits for the family's edit state (when it changed).
    void apply_edit_state();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    std::uint16_t seen_current_ = 0;
    std::uint32_t seen_impulses_ = 0;
    int edit_state_shown_ = -1;
    bool closed_ = false;
};

// Set while the dialog exists.
extern TForm_Azzera_Enc_Ck* Form_Azzera_Enc_Ck;

void azzera_ck_set_texts(TForm_Azzera_Enc_Ck* form);
// Range checks of the edits (true refuses the candidate).
bool azzera_ck_show_resolution(void* value, double x, std::int16_t image, double max, double min);
bool azzera_ck_check_single_turn(void* value, double x, std::int16_t image, double max, double min);
bool azzera_ck_check_multi_turn(void* value, double x, std::int16_t image, double max, double min);
