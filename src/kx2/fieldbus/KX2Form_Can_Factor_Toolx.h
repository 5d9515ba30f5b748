#pragma once
// Result dialog of the DS402 factor page: the three factors computed from the factor-tool
// record of the current image index, and their update into the image and, for the
// connected drive, into the drive.
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "kx2/fieldbus/Factor_tool.h"
#include "platform/Ucontrols.h"

class TKX2Form_can_factor_tool : public QDialog {
public:
    explicit TKX2Form_can_factor_tool(QWidget* owner);

    // Captions, then the three factors (a factor that cannot be formed shows its
    // overflow text and blocks the update).
    void FormShow();
    void Timer_monitor_serialeTimer();
    void BitBtn_aggiornaClick();
    void BitBtn_closeClick() { reject(); }

    // Whether the update may run now: every factor formed and, for the connected
    // drive, its image read and the six factor objects writable under the edit state.
    bool update_allowed() const;

    QGroupBox* GroupBox_DS402_Factor = nullptr;
    Upanel *Panel_position_factor = nullptr, *Panel_vel_enc_factor = nullptr, *Panel_accel_factor = nullptr;
    QLabel* values[6] = {};  // numerator and divisor of position, velocity, acceleration
    QPushButton *BitBtn_aggiorna = nullptr, *BitBtn_close = nullptr;
    QTimer* Timer_monitor_seriale = nullptr;
    bool formed[3] = {};

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool shown_ = false;
};

// The KX2 family's factor results.
_Fct_Res& KX2can_factor_results();
