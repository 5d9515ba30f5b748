#pragma once
// Shared part of the factor result dialogs: the three factors computed from the
// factor-tool record of the current image index, and their update into the image and,
// for the connected drive, into the drive (six writes, then a wait for the queue).
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "kx2/fieldbus/Factor_tool.h"

class TKX2Form_fct_tool : public QDialog {
public:
    // Captions, then the three factors (a factor that cannot be formed shows its
    // overflow text and blocks the update).
    void FormShow();
    void Timer_monitor_serialeTimer();
    void BitBtn_aggiornaClick();
    void BitBtn_closeClick() { reject(); }

    // Whether the update may run now: every factor formed and, for the connected
    // drive, its image read and the six factor fields writable under the edit state.
    bool update_allowed() const;

    QLabel* values[6] = {};  // numerator and divisor of position, velocity, acceleration
    QPushButton *BitBtn_aggiorna = nullptr, *BitBtn_close = nullptr;
    QTimer* Timer_monitor_seriale = nullptr;
    bool formed[3] = {};

protected:
    // The page's group box goes on top of `rows`; the derived constructor calls FormShow().
    explicit TKX2Form_fct_tool(QWidget* owner);
    void showEvent(QShowEvent* e) override;
    // Window and group captions in the current language for image index i.
    virtual void set_captions(int i) = 0;
    // The page after an update: image 1 after storing; image 0 after the writes,
    // when `redraw_page_after_send()` says the page's refresh would not show them.
    virtual void redraw_page(int image) = 0;
    virtual bool redraw_page_after_send() const = 0;

    QVBoxLayout* rows = nullptr;

private:
    bool shown_ = false;
};

// The KX2 family's factor results.
_Fct_Res& KX2fct_results();
// The image index the factor dialogs work on.
int KX2fct_current_image();
