#pragma once
// The frame of the stored-data checksum dialog both families show when the drive's
// stored parameters are damaged: the support group and the blinking status line, the
// size list with the set size, the support-code group and the four commands. Each
// family fills the list and rewrites its drive.
#include <QDialog>
#include <initializer_list>

#include "service/Svcwin.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QTimer;
class TOwnerGrid;
struct GRect;

class Svc_chks_form : public QDialog {
    Q_OBJECT
public:
    // columns: the widths of the size list's seven columns.
    Svc_chks_form(QWidget* owner, const char* object_name, std::initializer_list<int> columns);

    QGroupBox* GroupBox_attenzione;
    SvcSupport support;
    QLabel* Panel_str_e2p_chk_er;
    QGroupBox* GroupBox_parametri;
    QGroupBox* GroupBox_lista_taglia_correnti;
    QLabel* Panel_taglia_impostata;
    QLabel* Panel_num_taglia_impostata;
    QLabel* Panel_nome_taglia_impostata;
    QWidget* Panel_taglia_corrente;
    TOwnerGrid* StringGrid_taglia_corrente;
    QGroupBox* GroupBox_password_parametri;
    QLineEdit* Edit_Password;
    QPushButton* BitBtn_verifica;
    QPushButton* BitBtn_conferma_taglia;
    QPushButton* BitBtn_load_dati_drive;
    QPushButton* BitBtn_carica_default;
    QPushButton* BitBtn_close;
    QTimer* Timer_com;  // 30 ms

    void set_texts();
    virtual void FormShow() = 0;
    virtual void Timer_comTimer() = 0;
    virtual void BitBtn_verificaClick() = 0;
    virtual void BitBtn_conferma_tagliaClick() = 0;
    virtual void BitBtn_carica_defaultClick() = 0;
    virtual void BitBtn_load_dati_driveClick() = 0;
    virtual void BitBtn_closeClick() = 0;

protected:
    void showEvent(QShowEvent* e) override;
    virtual void draw_cell(QPainter& p, int col, int row, const GRect& r, bool selected) = 0;
    SvcBlink blink_;
};

// The dialog's own texts that the families' messages reuse.
extern const char* const svc_chks_set_size[3];      // "Taglia impostata"
extern const char* const svc_chks_probe[3];         // "Sonda"
extern const char* const svc_chks_send_default[3];  // "Carica Dati Default"
extern const char* const svc_chks_send_file[3];     // "Carica dati da file"
extern const char* const svc_chks_rewritten[3];     // "Tutti i dati saranno riscritti!"
