#pragma once
// System-state window: one row per alarm or warning set in the drive's alarm word,
// with name, code and kind, and the alarm panel that the main window's status step
// writes ("DRIVE - OK", the blinking alarm, "COM - ER", "COM - OFF"). The main window
// creates it once and shows it from its state button; closing hides it.
#include <QDialog>
#include <cstdint>

#include "model/Kx2alarm.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class TKX2Grid;

extern _Alarm_List KX2allarmi_list;

class TKX2Form_allarmi : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_allarmi(QWidget* owner);
    ~TKX2Form_allarmi() override;

    QGroupBox* GroupBox_stato;
    QLabel* Panel_alarm;
    TKX2Grid* StringGrid_alarm;
    QPushButton* BitBtn_close;
    QTimer* Timer_monitor_seriale;  // 100 ms

    void set_texts();
    // Rebuilds the list when the alarm word changed (visible, compatible drive only).
    void refresh_list();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool sized_ = false;
    void draw_cell(QPainter& p, int col, int row, const struct GRect& r);
};

// Set while the window exists.
extern TKX2Form_allarmi* KX2Form_allarmi;

void KX2allarmi_create();
void KX2allarmi_show();
void KX2allarmi_destroy();
// The alarm panel's text and colour (kept for a window created later).
void KX2allarmi_set_alarm_panel(const QString& text, std::uint32_t colour);
// The main window's offline cleanup: the list is emptied (rows stay until the next rebuild).
void KX2allarmi_clear_list();
