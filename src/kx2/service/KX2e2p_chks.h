#pragma once
// EEPROM checksum-error dialog: the drive's stored parameters are damaged. The user
// rewrites the whole parameter set with the KX2 defaults or a drive file, keeping the
// drive's own size; the drive-size list shows the sizes with the drive's own marked.
// Closing while the error persists disconnects the drive.
#include <cstdint>

#include "service/Svcchks.h"

class QWidget;

class TKX2Form_e2p_chks : public Svc_chks_form {
    Q_OBJECT
public:
    explicit TKX2Form_e2p_chks(QWidget* owner);
    ~TKX2Form_e2p_chks() override;

    QGroupBox*& GroupBox_assistenza = support.GroupBox_assistenza;
    QPlainTextEdit*& Memo_indirizzo = support.Memo_indirizzo;
    QLabel*& Label_internet = support.Label_internet;
    QLabel*& Label_sito_internet = support.Label_sito_internet;

    void FormShow() override;
    void Timer_comTimer() override;
    void BitBtn_closeClick() override;
    void BitBtn_verificaClick() override;
    void BitBtn_carica_defaultClick() override;
    void BitBtn_load_dati_driveClick() override;
    void BitBtn_conferma_tagliaClick() override;
    void Label_sito_internetClick();
    void done(int result) override;  // FormClose

private:
    void draw_cell(QPainter& p, int col, int row, const GRect& r, bool selected) override;
    void show_size(int position);  // sorted position, or -1 for none
    void start_send(const char* const (&title)[3]);
};

// Set while the dialog is shown.
extern TKX2Form_e2p_chks* KX2Form_e2p_chks;

// Completion of the block write: the written image becomes image 0 and 2, the page
// and the status display show it, and the drive's head block is read back.
void KX2e2p_send_done();
// "T. Max" of a size record for a voltage class; classes above 1 read as class 1.
std::uint16_t KX2e2p_size_t_max(const struct _Size_Rec& rec, std::uint8_t voltage_class);
