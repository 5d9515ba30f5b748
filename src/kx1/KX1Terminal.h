#pragma once
// The KX1 drive's text console: the text the drive sends (the link's 4,200-byte ring)
// is appended, every key typed goes to the drive, five live values of the drive state
// beside it and, in the status bar, the answered frames per second. The main window
// creates it with itself and shows it from its "Terminal" item; closing only hides it.
#include <QByteArray>
#include <QDialog>
#include <array>
#include <cstdint>

class QLabel;
class QPlainTextEdit;
class QToolButton;
class Stbarx;
class Uimage;
struct _Stb_Cell;

class TKX1Form_terminal : public QDialog {
    Q_OBJECT
public:
    explicit TKX1Form_terminal(QWidget* owner);
    ~TKX1Form_terminal() override;

    QToolButton* SpeedButton8;  // closes the window
    QToolButton* SpeedButton9;  // clears the text
    std::array<QToolButton*, 7> F{};
    QLabel* Panel_vel_disp;
    QLabel* Panel_corr_disp;
    QLabel* Panel_volt_disp;
    QLabel* Panel_giri_disp;
    QLabel* Panel_offset_giro_disp;
    std::array<QLabel*, 8> Panel_deb{};
    QPlainTextEdit* RichEdit_ser_rx;
    QWidget* PanelTermStb;
    Stbarx* stb = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

// Set while the window exists; the shown flag while the main window shows it.
extern TKX1Form_terminal* KX1Form_terminal;
extern bool KX1term_shown;

// The main window's creation and destruction; the "Terminal" item.
void KX1term_create();
void KX1term_destroy();
void KX1term_show();

// Lines the text area keeps; older lines go first.
constexpr int KX1TERM_MAX_LINES = 1000;
// Longest piece of text moved at once.
constexpr int KX1TERM_CHUNK = 490;
// Shown where text was lost because the drive wrote faster than the window read.
extern const char KX1TERM_GAP_MARK[];

// Moves the next piece of unread text of the ring into `out`: up to a zero byte (taken,
// not copied), the write position or 490 characters. When the drive's text overtook the
// read position, reading first resumes at the oldest byte still in the ring and `gap`
// is set. False when nothing is unread.
bool KX1term_take_chunk(QByteArray& out, bool& gap);
// Reading starts at the current write position (nothing older is shown).
void KX1term_reset_read();
// Frames per second from the answered frames counted over `elapsed_ms`, to the nearest.
std::uint16_t KX1term_rate(std::uint32_t frames, std::uint32_t elapsed_ms);
std::uint16_t KX1term_current_rate();

// Every main-window tick (30 ms): the frame rate and, while the terminal is visible and
// the drive answers, its values and text.
void KX1term_tick();
void KX1term_refresh();
// Status-bar painter of the frame-rate cell, and a redraw of the terminal's bar.
void KX1term_draw_rate_cell(Uimage* image, _Stb_Cell** cells, std::uint16_t index);
void KX1term_redraw_bar();
