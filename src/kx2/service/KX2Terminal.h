#pragma once
// The terminal on the drive's text console: keys typed are sent to the drive one by
// one, the text the drive sends (the link's 2,048-byte ring) is appended; beside it
// five live values and, in the status bar, the reply rate of the link. The main window
// creates it once, hidden; closing only hides it.
#include <QDialog>
#include <array>
#include <cstdint>

#include "core/Kx2stat.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class Stbarx;
class Uimage;
struct _Stb_Cell;

class TKX2Form_terminal : public QDialog {
    Q_OBJECT
public:
    explicit TKX2Form_terminal(QWidget* owner);
    ~TKX2Form_terminal() override;

    QPlainTextEdit* RichEdit_ser_rx;
    QToolButton* SpeedButton8;  // close
    QToolButton* SpeedButton9;  // clear
    std::array<QToolButton*, 7> F{};
    QLabel* Panel_vel_disp;
    QLabel* Panel_corr_disp;
    QLabel* Panel_volt_disp;
    QLabel* Panel_giri_disp;
    QLabel* Panel_offset_giro_disp;
    std::array<QLabel*, 8> d{};
    QWidget* PanelTermStb;

    // Read-outs and the unread text of the ring (the drive must answer).
    void refresh();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// Set while the window exists.
extern TKX2Form_terminal* KX2Form_terminal;
// Set while the main window shows it (cleared when it is closed).
extern bool KX2terminal_shown;

// Creates the hidden terminal when there is none.
void KX2terminal_create();
// Shows it (menu item, terminal buttons).
void KX2terminal_show();
void KX2terminal_destroy();
// The main window's 20 ms hook: status-bar rate cell and, while the drive answers, the
// read-outs and the text (the ring is drained whether the window is visible or not).
void KX2terminal_poll();
// Moves at most 499 unread bytes of the ring into out (then a NUL), wrapping at the
// end of the ring, and advances the read index; returns the count (0: ring empty).
int KX2terminal_take_chunk(_Text_Ring& ring, char (&out)[500]);
// Lines the text area keeps; older lines are dropped.
constexpr int KX2TERMINAL_MAX_LINES = 3000;
// Draw callback of the reply-rate cell.
void KX2terminal_draw_rate_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
