#pragma once
// EEPROM checksum-error dialog: the drive's stored parameters are damaged. The user
// rewrites the whole parameter set with the KX2 defaults or a drive file, keeping the
// drive's own size; the drive-size list shows the sizes with the drive's own marked.
// Closing while the error persists disconnects the drive.
#include <QDialog>
#include <cstdint>

#include "service/Svcwin.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TKX2Grid;
class QWidget;

class TKX2Form_e2p_chks : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_e2p_chks(QWidget* owner);
    ~TKX2Form_e2p_chks() override;

    QGroupBox* GroupBox_attenzione;
    QGroupBox* GroupBox_assistenza;
    QPlainTextEdit* Memo_indirizzo;
    QLabel* Label_internet;
    QLabel* Label_sito_internet;
    QLabel* Panel_str_e2p_chk_er;
    QGroupBox* GroupBox_parametri;
    QGroupBox* GroupBox_lista_taglia_correnti;
    QLabel* Panel_taglia_impostata;
    QLabel* Panel_num_taglia_impostata;
    QLabel* Panel_nome_taglia_impostata;
    QWidget* Panel_taglia_corrente;
    TKX2Grid* StringGrid_taglia_corrente;
    QPushButton* BitBtn_conferma_taglia;
    QPushButton* BitBtn_load_dati_drive;
    QPushButton* BitBtn_carica_default;
    QPushButton* BitBtn_close;
    QGroupBox* GroupBox_password_parametri;
    QLineEdit* Edit_Password;
    QPushButton* BitBtn_verifica;
    QTimer* Timer_com;  // 30 ms

    void FormShow();
    void Timer_comTimer();
    void BitBtn_closeClick();
    void BitBtn_verificaClick();
    void BitBtn_carica_defaultClick();
    void BitBtn_load_dati_driveClick();
    void BitBtn_conferma_tagliaClick();
    void Label_sito_internetClick();
    void done(int result) override;  // FormClose

protected:
    void showEvent(QShowEvent* e) override;

private:
    void draw_cell(QPainter& p, int col, int row, const struct GRect& r, bool selected);
    void show_size(int position);  // sorted position, or -1 for none
    void start_send(const char* const (&title)[3]);
    SvcBlink blink_;
    SvcSupport support_;
    friend void KX2e2p_set_texts(TKX2Form_e2p_chks* form);
};

// Set while the dialog is shown.
extern TKX2Form_e2p_chks* KX2Form_e2p_chks;

void KX2e2p_set_texts(TKX2Form_e2p_chks* form);
// Completion of the block write: the written image becomes image 0 and 2, the page
// and the status display show it, and the drive's head block is read back.
void KX2e2p_send_done();
// "T. Max" of a size record for a voltage class; classes above 1 read as class 1.
std::uint16_t KX2e2p_size_t_max(const struct _Size_Rec& rec, std::uint8_t voltage_class);
