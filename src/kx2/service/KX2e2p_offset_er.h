#pragma once
// EEPROM offset-error dialog: the drive reports a current-offset error or an error of
// the EEPROM that holds the offset data. It only informs; closing it disconnects the
// drive.
#include <cstdint>

#include "service/Svcoffset.h"

class QLabel;
class QPlainTextEdit;

class TKX2Form_e2p_offset_er : public Svc_offset_form {
    Q_OBJECT
public:
    explicit TKX2Form_e2p_offset_er(QWidget* owner);
    ~TKX2Form_e2p_offset_er() override;

    QGroupBox*& GroupBox_assistenza = support.GroupBox_assistenza;
    QPlainTextEdit*& Memo_indirizzo = support.Memo_indirizzo;
    QLabel*& Label_internet = support.Label_internet;
    QLabel*& Label_sito_internet = support.Label_sito_internet;

    void BitBtn_closeClick();

protected:
    std::uint32_t drive_alarms() const override;
    bool drive_linked() const override;
    void disconnect_drive() override;
};

// Set while the dialog is shown.
extern TKX2Form_e2p_offset_er* KX2Form_e2p_offset_er;

// "Error: <what>. Contact support!" for an alarm word (bit 1 offset currents, bit 20 EEPROM).
QString KX2e2p_offset_error_text(std::uint32_t alarms);
