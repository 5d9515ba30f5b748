#pragma once
// The KX1 drive reports a current-offset error (alarm bit 1) or a memory error (bit 20):
// the dialog only tells the user to contact support; closing it disconnects the drive.
#include <cstdint>

#include "service/Svcoffset.h"

class QTimer;
class QWidget;

class TKX1Form_e2p_offset_er : public Svc_offset_form {
    Q_OBJECT
public:
    explicit TKX1Form_e2p_offset_er(QWidget* owner);
    ~TKX1Form_e2p_offset_er() override;

protected:
    std::uint32_t drive_alarms() const override;
    bool drive_linked() const override;
    void disconnect_drive() override;
};

// Set while the dialog is shown.
extern TKX1Form_e2p_offset_er* KX1Form_e2p_offset_er;

// The control timer's step: a drive answering in normal mode with alarm bit 1 or 20 gets
// the offset dialog, else with bit 0 the checksum dialog (modal; the timer waits); the
// drive line follows the drive first. Without such a drive the alarm word is cleared.
void KX1e2p_check_alarms(QWidget* owner, QTimer* ctrl_timer);
// Closes an open EEPROM dialog when the drive no longer answers.
void KX1e2p_close_if_link_lost();
