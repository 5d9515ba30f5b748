#pragma once
// What the positioning tests of both families share: the controls they are built of,
// the marker of the executing row, the unit factors of the take-over, and a sequence of
// timed steps in place of blocking pauses.
#include <QObject>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QWidget;
class Upanel;

Upanel* calib_panel(QWidget* parent, const char* name);
// A sunken, right-aligned value panel showing "-----".
QLabel* calib_readout(QWidget* parent, const char* name, int width);
QToolButton* calib_toggle(QWidget* parent, const char* name, const QString& text);
QPushButton* calib_button(QWidget* parent, const char* name, const QString& text);

// The marker of the executing row: a yellow right-pointing triangle, bevelled in grey
// below, with a red edge inside its left side, drawn in a square of `side` pixels.
QPixmap calib_row_marker(int side);

// Unit factors of the positioning test (position, velocity and acceleration numerator and
// denominator): a linear motor reads 0.01 mm and 0.1 mm/s from its pole pitch, a rotary
// motor counts (65,536 per turn) and rpm.
void calib_unit_factors(bool linear, std::uint32_t pole_pitch, std::uint32_t out[6]);

// Steps run one after the other on the GUI thread, each after the pause given with it,
// so the window stays live where the drive needs time between two writes. A step added
// while others wait runs after them; clear() drops those not run yet.
class CalibSteps : public QObject {
public:
    explicit CalibSteps(QObject* parent);
    void add(int pause_ms, std::function<void()> step);
    void clear();
    bool busy() const { return !steps_.empty(); }

private:
    void next();
    struct Step {
        int pause_ms;
        std::function<void()> run;
    };
    std::vector<Step> steps_;
    QTimer* timer_;
};
