#pragma once
// A small modal tool window filled by one progress bar, advanced by its own 30 ms
// timer until the wait it shows is over. The transfer and communication-check
// windows of both families are made of it; each gives its own tick.
#include <QDialog>

class QProgressBar;
class QTimer;

class TFormx_ProgressWait : public QDialog {
    Q_OBJECT
public:
    // The window's and the bar's object names, and the bar's minimum width.
    TFormx_ProgressWait(QWidget* owner, const char* name, const char* bar_name, int width);

    QProgressBar* bar = nullptr;
    QTimer* Timer_com = nullptr;  // 30 ms, started by the opener

    virtual void Timer_comTimer() = 0;
    // Sets the bar, clipped to its range.
    void set_position(long long position);
    // Stops the timer and closes the window with the result.
    void finish(int result);
};
